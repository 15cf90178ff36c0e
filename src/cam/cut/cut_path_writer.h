#pragma once
// The wire-cut writer: turns a tool path (cam/tool_path.h) into the stage's
// NC lines through the wire-cut post's settings (no tool prefix: a wire-cut
// program has no tool change).
#include <string>
#include <vector>

#include "cam/nc_words.h"
#include "cam/tool_path.h"

namespace qz {

class CutPost;

/// What the writer takes of the job besides the post.
struct CutWords {
  int OffsetNumber = 1;  ///< the D word's offset number
  bool AngleOn = false;  ///< an A word with the taper angle where the offset goes on, A0 where it goes off
  double Angle = 0;
};

/// What a move of a wire path writes beyond the tool path's own words.
struct WireWords {
  /// G41 (`TurnLeft`) or G42 before the move's words: the travel turned
  /// back with the wire kept on the same side of the part.
  bool TurnSide = false;
  bool TurnLeft = true;
  /// A taper cut: the upper guide's offset from the program plane at the
  /// move's end, as U and V after the move's geometric words.
  bool HasUV = false;
  double U = 0, V = 0;
  /// A stop written as the post's option text 1 or 2 (its last character,
  /// the block end, left out) in place of its stop code.
  int Option = 0;
};

/// The NC lines of a wire path: rapids with the post's work-offset code,
/// G41/G42 with the D word on, G40 off, modal G01-G03 (an arc by R where
/// the post asks for it, a whole circle by I and J), and the post's
/// threading, stop and cutting codes; a block with no words is left out.
std::vector<std::string> CutPathLines(const ToolPath& path, const CutPost& post, const CutWords& words,
                                      const NcSettings& nc);
/// The same with the wire's own words of each move (`wire[i]` for the
/// path's move i; moves beyond the list have none).
std::vector<std::string> CutPathLines(const ToolPath& path, const std::vector<WireWords>& wire, const CutPost& post,
                                      const CutWords& words, const NcSettings& nc);

}  // namespace qz
