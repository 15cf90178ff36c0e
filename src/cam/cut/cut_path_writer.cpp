#include "cam/cut/cut_path_writer.h"

#include <cstdio>

#include "cam/cut/cut_post.h"
#include "cam/nc_words.h"

namespace qz {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

}  // namespace

std::vector<std::string> CutPathLines(const ToolPath& path, const CutPost& post, const CutWords& words,
                                      const NcSettings& nc) {
  return CutPathLines(path, {}, post, words, nc);
}

std::vector<std::string> CutPathLines(const ToolPath& path, const std::vector<WireWords>& wire, const CutPost& post,
                                      const CutWords& words, const NcSettings& nc) {
  std::vector<std::string> lines;
  auto line = [&](const std::string& w) {
    if (!w.empty()) lines.push_back(w);
  };
  auto angle = [&](bool off) -> std::string {
    if (!words.AngleOn) return "";
    return "A" + FormatNcNumber(off ? 0.0 : words.Angle, nc.Format);
  };
  int motion = 1;
  auto code = [&](const ToolMove& m, int g) -> std::string {
    if (m.Code == ToolCodeWord::kNever) return "";
    if (m.Code == ToolCodeWord::kModal && motion == g) return "";
    motion = g;
    char buf[8];
    std::snprintf(buf, sizeof buf, "G%02d", g);
    return buf;
  };
  const WireWords none;
  // Where the program last put the wire, as printed.
  std::string lastX, lastY;
  for (std::size_t i = 0; i < path.Moves.size(); ++i) {
    const ToolMove& m = path.Moves[i];
    if (!m.Written) continue;
    const WireWords& ww = i < wire.size() ? wire[i] : none;
    const std::string turn = ww.TurnSide ? (ww.TurnLeft ? "G41" : "G42") : "";
    const std::string uv = ww.HasUV ? "U" + FormatNcNumber(ww.U, nc.Format) + "V" + FormatNcNumber(ww.V, nc.Format) : "";
    switch (m.Kind) {
      case ToolMoveKind::kRapid: line(NcRapidCode(post.WorkNoOut(), nc) + NcWordX(m.X, nc) + NcWordY(m.Y, nc)); break;
      case ToolMoveKind::kThread: line(post.ThreadCode()); break;
      case ToolMoveKind::kStop:
        if (ww.Option == 1 || ww.Option == 2) {
          std::string text = post.OptionText(ww.Option);
          if (!text.empty()) text.pop_back();
          line(text);
        } else {
          line(post.StopCode());
        }
        break;
      case ToolMoveKind::kWireCut: line(post.CutCode()); break;
      case ToolMoveKind::kLevel: motion = 1; break;
      case ToolMoveKind::kFeed:
        if (m.Comp == ToolComp::kOn) {
          line(std::string("G01") + (m.CompLeft ? "G41" : "G42") + NcWordX(m.X, nc) + NcWordY(m.Y, nc) + uv + angle(false) +
               NcWordInt("D", words.OffsetNumber));
          motion = 1;
        } else if (m.Comp == ToolComp::kOff) {
          line("G40" + code(m, 1) + NcWordX(m.X, nc) + NcWordY(m.Y, nc) + uv + angle(true));
        } else {
          line(turn + code(m, 1) + NcWordX(m.X, nc) + NcWordY(m.Y, nc) + uv);
        }
        break;
      case ToolMoveKind::kArc: {
        double sweep = m.A1 - m.A0;
        if (sweep <= 0) sweep += kTwoPi;
        // An arc whose printed end is its printed start again (a control
        // cuts a whole circle) or whose radius prints as nothing is
        // written as what it is: the straight move to its end, or nothing.
        if (sweep < kTwoPi - 1e-9) {
          const NcArcPrint form = PrintedArc(m.FromX, m.FromY, m.X, m.Y, m.Cx, m.Cy, m.Ccw, sweep, nc);
          const bool still = NcWordX(m.X, nc) == lastX && NcWordY(m.Y, nc) == lastY;
          if ((form == NcArcPrint::kNothing || (form == NcArcPrint::kLine && still)) && turn.empty() && uv.empty())
            break;
          if (form == NcArcPrint::kLine || form == NcArcPrint::kNothing) {
            line(turn + code(m, 1) + NcWordX(m.X, nc) + NcWordY(m.Y, nc) + uv);
            break;
          }
          if (form == NcArcPrint::kWholeCircle) sweep = kTwoPi;
        }
        // A whole circle is written by its centre alone (I and J, no end,
        // as the milling writer writes it): an end the same as the start
        // reads as no move to some controls and is an arc a control cuts
        // whole to the tests' readers. A taper keeps its end beside U and V.
        const bool whole = sweep >= kTwoPi - 1e-9;
        std::string w = turn + code(m, m.Ccw ? 3 : 2) +
                        (whole && uv.empty() ? std::string() : NcWordX(m.X, nc) + NcWordY(m.Y, nc));
        // A whole circle has no R form.
        if (post.ROut() && sweep < kTwoPi - 1e-9)
          w += NcWordR(sweep > kPi ? -m.R : m.R, nc);
        else
          w += NcWordI(m.Cx - m.FromX, nc) + NcWordJ(m.Cy - m.FromY, nc);
        line(w + uv);
        break;
      }
      default: break;
    }
    if (m.Kind == ToolMoveKind::kRapid || m.Kind == ToolMoveKind::kFeed || m.Kind == ToolMoveKind::kArc)
      lastX = NcWordX(m.X, nc), lastY = NcWordY(m.Y, nc);
  }
  return lines;
}

}  // namespace qz
