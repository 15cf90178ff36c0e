#include "cam/mill/mill_path_writer.h"

#include <cmath>
#include <cstdio>

#include "cam/mill/mill_post.h"
#include "cam/nc_words.h"

namespace qz {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

std::string Two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02i", n);
  return buf;
}

struct Out {
  std::string prefix;
  std::vector<std::string>& lines;
  void operator()(char marker, const std::string& words) { lines.push_back(prefix + marker + words); }
};

std::string Prefix(const MillToolWords& tool) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "10%.3d", tool.ToolIndex);
  return buf;
}

double Angle(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

std::string Axes(const ToolMove& m, const NcSettings& nc) {
  std::string s;
  if (m.Axes & kAxisX) s += NcWordX(m.X, nc);
  if (m.Axes & kAxisY) s += NcWordY(m.Y, nc);
  if (m.Axes & kAxisZ) s += NcWordZ(m.Z, nc);
  return s;
}

// The extent of an arc move in its sense of travel.
double ArcExtent(const ToolMove& m) {
  if (m.HasAngles) {
    double extent = std::fmod(m.A1 - m.A0, kTwoPi);
    if (extent < 0) extent += kTwoPi;
    return extent;
  }
  const double a0 = Angle(m.Cx, m.Cy, m.FromX, m.FromY), a1 = Angle(m.Cx, m.Cy, m.X, m.Y);
  double sweep = m.Ccw ? a1 - a0 : a0 - a1;
  if (sweep <= 0) sweep += kTwoPi;
  return sweep;
}

// Whether a rapid or line would be written with the very coordinates the
// tool was last written at: a block that moves nothing. The compensation's
// moves are kept; arcs are the printed arc's to say (`PrintedArc`).
bool MovesNothing(const ToolMove& m, const NcSettings& nc, const std::string& lastX, const std::string& lastY,
                  const std::string& lastZ) {
  if (m.Kind != ToolMoveKind::kRapid && m.Kind != ToolMoveKind::kFeed) return false;
  if (m.Comp != ToolComp::kNone || m.Axes == 0) return false;
  if ((m.Axes & kAxisX) && (lastX.empty() || NcWordX(m.X, nc) != lastX)) return false;
  if ((m.Axes & kAxisY) && (lastY.empty() || NcWordY(m.Y, nc) != lastY)) return false;
  if ((m.Axes & kAxisZ) && (lastZ.empty() || NcWordZ(m.Z, nc) != lastZ)) return false;
  return true;
}

// What an arc of the path prints as. A whole circle, or an arc from where
// the program has not said the tool stands, is written as given. An arc
// whose extent is a whole turn but is no whole circle runs from a point
// to itself: it has no extent.
NcArcPrint ArcPrint(const ToolMove& m, const NcSettings& nc, const std::string& lastX, const std::string& lastY) {
  if (m.WholeCircle || (m.Axes & kAxesXY) != kAxesXY || lastX.empty() || lastY.empty()) return NcArcPrint::kArc;
  double extent = ArcExtent(m);
  if (extent > kTwoPi - 1e-6) extent = 0;
  const NcArcPrint form = PrintedArc(m.FromX, m.FromY, m.X, m.Y, m.Cx, m.Cy, m.Ccw, extent, nc);
  // The compensation's words are written even where nothing moves.
  if (form == NcArcPrint::kNothing && m.Comp != ToolComp::kNone) return NcArcPrint::kLine;
  return form;
}

}  // namespace

std::vector<std::string> MillOpeningLines(const MillPost& post, const MillToolWords& tool, const NcSettings& nc,
                                          double ax, double ay, bool rapidZLine) {
  std::vector<std::string> lines;
  Out line{Prefix(tool), lines};
  const int slot = tool.ToolIndex;
  line('T', tool.T);
  for (int i = 0; i < 5; ++i) {
    const std::string c = post.ParmC(i);
    if (!c.empty()) line('{', c);
  }
  line('{', "(T" + Two(post.TCode(slot)) + " " + ToolDisplayName(post, slot) + " H" + Two(post.HCode(slot)) + ")");
  line('$', "G90" + NcRapidCode(post.WorkNoOut(), nc) + NcWordX(ax, nc) + NcWordY(ay, nc));
  if (post.AtcMode() == 0 || post.AtcMode() == 1)
    line('{', std::string(post.OkumaMode() ? "G56" : "G43") + NcWordZ(post.InitZ(), nc) +
                  NcWordInt("H", post.HCode(slot)) + (post.G43M01() ? "M01" : ""));
  else if (post.AtcMode() == 2)
    line('{', "G92" + NcWordZ(post.InitZ(), nc));
  const std::string m = NcMCodes(post.MCode(slot), post.M2(slot));
  if (post.ForwardM(slot) && !m.empty()) line('{', m);
  const int speed = post.Speed(slot, tool.Material);
  if (post.M03S()) {
    line('{', NcWordInt("S", speed) + "M03");
  } else {
    line('$', NcWordInt("S", speed));
    line('{', "M03");
  }
  if (!post.ForwardM(slot) && !m.empty()) line('{', m);
  if (rapidZLine) line('$', NcWordZ(tool.RapidZ, nc));
  return lines;
}

std::vector<std::string> MillClosingLines(const MillPost& post, const MillToolWords& tool, const NcSettings& nc) {
  std::vector<std::string> lines;
  Out line{Prefix(tool), lines};
  line('$', "G00" + NcWordZ(post.InitZ(), nc));
  for (int i = 0; i < 5; ++i) {
    const std::string d = post.ParmD(i);
    if (d.size() >= 3) line('}', d);
  }
  return lines;
}

std::vector<std::string> MillPathLines(const ToolPath& path, const MillPost& post, const MillToolWords& tool,
                                       const NcSettings& nc) {
  std::vector<std::string> lines;
  Out line{Prefix(tool), lines};
  const std::string feed = NcWordInt("F", post.Feed(tool.ToolIndex, tool.Material));
  const std::string zFeed = NcWordInt("F", tool.ZFeed);
  int motion = -1;
  bool needFeed = true;
  auto code = [&](const ToolMove& m, int g) -> std::string {
    if (m.Code == ToolCodeWord::kNever) return "";
    if (m.Code == ToolCodeWord::kModal && motion == g) return "";
    motion = g;
    char buf[8];
    std::snprintf(buf, sizeof buf, "G%02d", g);
    return buf;
  };
  auto cuttingFeed = [&]() -> std::string {
    if (!needFeed) return "";
    needFeed = false;
    return feed;
  };
  auto feedWord = [&](const ToolMove& m) -> std::string {
    switch (m.Feed) {
      case ToolFeedWord::kAuto: return cuttingFeed();
      case ToolFeedWord::kAlways: needFeed = false; return feed;
      case ToolFeedWord::kNone: break;
    }
    return "";
  };
  // The G word, or the compensation's words that stand for it.
  auto start = [&](const ToolMove& m, int g) -> std::string {
    if (m.Comp == ToolComp::kOn) {
      motion = g;
      return m.CompLeft ? "G41" : "G42";
    }
    if (m.Comp == ToolComp::kOff) return "G40" + code(m, g);
    return code(m, g);
  };
  auto dWord = [&](const ToolMove& m) -> std::string {
    return m.Comp == ToolComp::kOn ? NcWordInt("D", post.DCode(tool.ToolIndex)) : "";
  };
  bool inCycle = false;
  auto endCycle = [&] {
    if (!inCycle) return;
    line('$', "G80");
    inCycle = false;
    motion = -1;
  };
  // The coordinates as last written ("" where not known), so that a move
  // which would print as no move is left out here, whatever made the path.
  std::string lastX, lastY, lastZ;
  auto written = [&](const ToolMove& m) {
    if (m.Axes & kAxisX) lastX = NcWordX(m.X, nc);
    if (m.Axes & kAxisY) lastY = NcWordY(m.Y, nc);
    if (m.Axes & kAxisZ) lastZ = NcWordZ(m.Z, nc);
  };
  for (const ToolMove& m : path.Moves) {
    if (!m.Written) continue;
    if (MovesNothing(m, nc, lastX, lastY, lastZ)) continue;
    const NcArcPrint arcPrint = m.Kind == ToolMoveKind::kArc ? ArcPrint(m, nc, lastX, lastY) : NcArcPrint::kArc;
    if (arcPrint == NcArcPrint::kNothing) continue;
    if (m.Kind != ToolMoveKind::kDrill) endCycle();
    switch (m.Kind) {
      case ToolMoveKind::kOpening: {
        const bool rapidZ = (m.Axes & kAxisZ) != 0;
        const std::vector<std::string> open = MillOpeningLines(post, tool, nc, m.X, m.Y, rapidZ);
        lines.insert(lines.end(), open.begin(), open.end());
        lastX = NcWordX(m.X, nc), lastY = NcWordY(m.Y, nc);
        lastZ = rapidZ ? NcWordZ(tool.RapidZ, nc) : "";
        break;
      }
      case ToolMoveKind::kClosing: {
        const std::vector<std::string> close = MillClosingLines(post, tool, nc);
        lines.insert(lines.end(), close.begin(), close.end());
        lastZ = NcWordZ(post.InitZ(), nc);
        break;
      }
      case ToolMoveKind::kLevel:
        motion = -1;
        needFeed = true;
        break;
      case ToolMoveKind::kRapid:
        // A rapid may set the cutting feed for the cuts after it.
        line('$', code(m, 0) + Axes(m, nc) + (m.Feed == ToolFeedWord::kAlways ? feedWord(m) : ""));
        written(m);
        break;
      case ToolMoveKind::kDrill: {
        // The cycle ends at the R point or the initial level.
        lastX = NcWordX(m.X, nc), lastY = NcWordY(m.Y, nc), lastZ.clear();
        if (inCycle && m.Code != ToolCodeWord::kAlways) {
          line('$', NcWordX(m.X, nc) + NcWordY(m.Y, nc));
          break;
        }
        const int slot = tool.ToolIndex;
        const int cycle = HoleCycleCode(post, slot);
        std::string words = "G99G" + std::to_string(cycle) + NcWordX(m.X, nc) + NcWordY(m.Y, nc) + NcWordZ(m.Z, nc) +
                            NcWordR(tool.RapidZ, nc);
        if (cycle == 73 || cycle == 83) words += "Q" + FormatNcNumber(std::fabs(tool.Peck), nc.Format);
        if (cycle == 82 || cycle == 89) words += NcWordInt("P", post.U16(post.ToolBase(slot) + 168));
        // A drill cuts as it goes down: at its plunge feed, not the feed it
        // would mill sideways at; a tap at the feed its pitch makes of the
        // spindle speed, where the tool's description gives the pitch.
        std::string tapFeed;
        if (cycle == 84 && tool.TapFeed > 0)
          tapFeed = tool.TapFeed == std::floor(tool.TapFeed) && tool.TapFeed < 1e9
                        ? NcWordInt("F", static_cast<int>(tool.TapFeed))
                        : "F" + FormatNcNumber(tool.TapFeed, nc.Format);
        line('$', words + (tapFeed.empty() ? zFeed : tapFeed));
        inCycle = true;
        break;
      }
      case ToolMoveKind::kFeed:
        line('$', start(m, 1) + Axes(m, nc) + dWord(m) + feedWord(m));
        written(m);
        break;
      case ToolMoveKind::kArc: {
        if (arcPrint == NcArcPrint::kLine) {
          // Its ends lie within the last digit, or it turns round a point:
          // the straight move to its end is what it cuts.
          line('$', start(m, 1) + Axes(m, nc) + dWord(m) + feedWord(m));
          written(m);
          break;
        }
        if (arcPrint == NcArcPrint::kWholeCircle) {
          // Its ends print as one point and it goes round: a whole circle,
          // back to where it began.
          line('$', start(m, m.Ccw ? 3 : 2) + NcWordI(m.Cx - m.FromX, nc) + NcWordJ(m.Cy - m.FromY, nc) + dWord(m) +
                        feedWord(m));
          break;
        }
        std::string words = start(m, m.Ccw ? 3 : 2) + Axes(m, nc);
        bool longArc = false;
        if (m.HasAngles) {
          longArc = std::fabs(m.A1 - m.A0) > kPi;
        } else {
          const double a0 = Angle(m.Cx, m.Cy, m.FromX, m.FromY), a1 = Angle(m.Cx, m.Cy, m.X, m.Y);
          double sweep = m.Ccw ? a1 - a0 : a0 - a1;
          if (sweep <= 0) sweep += kTwoPi;
          longArc = sweep > kPi;
        }
        if (post.ROut() && !m.WholeCircle) words += NcWordR(longArc ? -m.R : m.R, nc);
        else words += NcWordI(m.Cx - m.FromX, nc) + NcWordJ(m.Cy - m.FromY, nc);
        // An arc that comes first after a plunge carries the cutting feed as
        // a line does; else it would cut at the plunge feed still in force.
        line('$', words + dWord(m) + feedWord(m));
        written(m);
        break;
      }
      case ToolMoveKind::kPlunge:
        line('$', code(m, 1) + Axes(m, nc) + zFeed);
        written(m);
        motion = 1;
        needFeed = true;
        break;
      case ToolMoveKind::kHelix:
        line('$', code(m, 1) + Axes(m, nc));
        written(m);
        break;
      default: break;  // marks and the wire-cut codes write nothing here
    }
  }
  endCycle();
  return lines;
}

}  // namespace qz
