#pragma once
// The mark tab's three finish texts (SiageEdit, SiageLoEdit, SiageHiEdit):
// typed before a finish mark is placed, copied from and written into finish
// marks by the mark commands; each has a clear button beside it.

namespace qz {

class TMainForm;

/// Makes the three fields on the mark tab's tool bar and connects the
/// window seams that read and write them.
void InstallFinishMarkFields(TMainForm& form);
/// Gives the clear buttons that found no picture their text ("クリア"); run
/// after the button pictures are installed.
void ShowFinishClearCaptions(TMainForm& form);

}  // namespace qz
