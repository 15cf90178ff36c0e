#pragma once
// The milling writer: turns a tool path (cam/tool_path.h) into the stage's
// NC lines through the post's settings. A line is "10" + the tool slot as
// "%.3d", a marker ("T" the tool line, "{" opening lines apart from the
// motion, "}" the post's closing lines, "$" motion) and the NC words.
#include <string>
#include <vector>

#include "cam/nc_words.h"
#include "cam/tool_path.h"

namespace qz {

class MillPost;

/// What the writer takes of the tool and the milling values.
struct MillToolWords {
  int ToolIndex = 0;    ///< the post's tool slot
  int Material = 0;     ///< the post's material column (the tool's S and F)
  std::string T;        ///< the tool line's text (the dialog's EditT)
  double RapidZ = 3;    ///< the R point: the opening block's rapid Z
  int ZFeed = 100;      ///< the plunge feed
  double Peck = 0;     ///< the pecking cycles' step (Q)
  double TapFeed = 0;  ///< the tapping cycle's feed (spindle speed x pitch); 0: the plunge feed
};

/// The opening block at (ax, ay): the tool line, the post's head lines, the
/// tool comment, the rapid to A, the length offset, the spindle and M codes,
/// and the rapid down to the R point when `rapidZLine`.
std::vector<std::string> MillOpeningLines(const MillPost& post, const MillToolWords& tool, const NcSettings& nc,
                                          double ax, double ay, bool rapidZLine);
/// The closing block: the tool up to the post's initial Z and its end lines.
std::vector<std::string> MillClosingLines(const MillPost& post, const MillToolWords& tool, const NcSettings& nc);

/// The NC lines of a path. Modal: a G word is written where the move's
/// code asks for it; the cutting feed goes on the first cut (line or arc)
/// of a level and after every plunge; a plunge carries the plunge feed.
/// A run of holes calls the tool's canned cycle (the post's cycle code, its
/// dwell, the R point, the peck, the plunge feed) once and ends it with G80
/// before anything else moves.
std::vector<std::string> MillPathLines(const ToolPath& path, const MillPost& post, const MillToolWords& tool,
                                       const NcSettings& nc);

}  // namespace qz
