#pragma once
// Language text ids shared by more than one command file; the ids used by a
// single file are named in that file.

namespace qz {

enum : int {
  kTextProgramTitle = 0x000010,
  kAskDimensionPosition = 0x140020,
  kMsgInvalidText = 0x150050,
  kMsgNoteTextTooLong = 0x150060,
  kMsgColourNotAuto = 0x171420,
  kTextDegreeSign = 0x190090,
};

}  // namespace qz
