#pragma once
// The wire-cut writer: turns a tool path (cam/tool_path.h) into the stage's
// NC lines through the wire-cut post's settings (no tool prefix: a wire-cut
// program has no tool change).
#include <string>
#include <vector>

#include "cam/tool_path.h"

namespace qz {

class CutPost;

/// What the writer takes of the job besides the post.
struct CutWords {
  int OffsetNumber = 1;  ///< the D word's offset number
  bool AngleOn = false;  ///< an A word with the taper angle where the offset goes on, A0 where it goes off
  double Angle = 0;
};

/// The NC lines of a wire path: rapids with the post's work-offset code,
/// G41/G42 with the D word on, G40 off, modal G01-G03 (an arc by R where
/// the post asks for it, a whole circle by I and J), and the post's
/// threading, stop and cutting codes; a block with no words is left out.
std::vector<std::string> CutPathLines(const ToolPath& path, const CutPost& post, const CutWords& words);

}  // namespace qz
