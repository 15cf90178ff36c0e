// NC program import: one line at a time, whole lines, with the modal state
// of a simple two-axis controller.
#include "files/nc_import.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/binary_stream.h"
#include "platform/busy_cursor.h"

namespace qz {
namespace {

struct NcWord {
  char Letter;
  double Value;
};

enum Given : unsigned { kX = 1, kY = 2, kI = 4, kJ = 8, kR = 16 };

struct NcReaderState {
  std::vector<NcWord> words;
  unsigned given = 0;
  int motion = 0;
  bool absolute = true;
  double x = 0, y = 0, i = 0, j = 0, r = 0;
  double posX = 0, posY = 0;
  bool arcError = false;
};

bool IsDigitish(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

/// Splits one line (comment already cut) into its words.
void SplitNcWords(NcReaderState& st, std::string_view line) {
  st.words.clear();
  st.given = 0;
  st.x = st.y = st.i = st.j = st.r = 0;
  std::size_t k = 0;
  while (k < line.size()) {
    const char c = line[k++];
    if (c < 'A' || c > 'Z') continue;
    const std::size_t from = k;
    bool dot = false;
    while (k < line.size() && IsDigitish(line[k])) dot |= line[k++] == '.';
    double v = 0;
    const char* b = line.data() + from;
    const char* e = line.data() + k;
    if (b != e && std::from_chars(b, e, v).ec != std::errc()) v = 0;
    if (!std::isfinite(v)) v = 0;
    unsigned flag = 0;
    double* slot = nullptr;
    switch (c) {
      case 'X': flag = kX, slot = &st.x; break;
      case 'Y': flag = kY, slot = &st.y; break;
      case 'I': flag = kI, slot = &st.i; break;
      case 'J': flag = kJ, slot = &st.j; break;
      case 'R': flag = kR, slot = &st.r; break;
      default: break;
    }
    if (slot) {
      if (!dot) v *= 0.001;
      *slot = v;
      st.given |= flag;
    }
    st.words.push_back({c, v});
  }
}

/// How a line stands as text: whether a comment it opens is closed,
/// whether it holds bytes no program text holds (control characters other
/// than tab, CR and form feed, bytes above 0x7E outside its comments) or a
/// comment's closing bracket without its opening one, and whether its last
/// word lacks its value (a letter with no digit after it).
struct NcLineForm {
  bool OpenComment = false;
  bool Unreadable = false;
  bool LastWordBare = false;
  /// A letter (either case) right before a number: a word of a program.
  bool HasWord = false;
};

NcLineForm FormOfLine(std::string_view line) {
  NcLineForm f;
  bool inComment = false;
  int lastLetter = -1;  // where the last word's letter stands
  bool digitAfter = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if (inComment) {
      if (c == ')') inComment = false;
      continue;
    }
    if (c == '(') {
      inComment = true;
      continue;
    }
    if (c == ';') break;
    if (c == ')' || (c < 0x20 && c != '\t' && c != '\r' && c != '\f') || c >= 0x7F) f.Unreadable = true;
    if (c >= 'A' && c <= 'Z') {
      lastLetter = static_cast<int>(k);
      digitAfter = false;
    } else if (c >= '0' && c <= '9') {
      digitAfter = true;
    }
    if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && k + 1 < line.size() &&
        ((line[k + 1] >= '0' && line[k + 1] <= '9') || line[k + 1] == '-' || line[k + 1] == '.'))
      f.HasWord = true;
  }
  f.OpenComment = inComment;
  f.LastWordBare = lastLetter >= 0 && !digitAfter;
  return f;
}

class NcMover {
 public:
  NcMover(TMDIChild& doc, NcReaderState& st) : doc_(doc), st_(st), pen_(doc.DefaultLinePen()) {}

  void ExecuteNcWords() {
    for (const NcWord& w : st_.words) {
      if (w.Letter != 'G') continue;
      const double t = std::trunc(w.Value);
      const int code = t > 1e6 || t < -1e6 ? -1 : static_cast<int>(t);
      switch (code) {
        case 0: case 1: case 2: case 3: st_.motion = code; break;
        case 4: return;  // dwell: nothing more on this line
        case 90: st_.absolute = true; break;
        case 91: st_.absolute = false; break;
        case 92: SetNcPosition(st_.x, st_.y); break;
        default: break;
      }
    }
    for (const NcWord& w : st_.words) {
      if (w.Letter != 'X' && w.Letter != 'Y' && w.Letter != 'I' && w.Letter != 'J') continue;
      const bool endGiven = (st_.given & (kX | kY)) != 0;
      switch (st_.motion) {
        case 0: NcRapidMove(); break;
        case 1: NcFeedMove(); break;
        case 2: endGiven ? NcClockwiseArc() : NcFullCircle(); break;
        case 3: endGiven ? NcCounterClockwiseArc() : NcFullCircle(); break;
      }
      return;
    }
  }

 private:
  void SetNcPosition(double x, double y) {
    st_.posX = x;
    st_.posY = y;
  }
  void Target(double& tx, double& ty) const {
    if (st_.absolute) {
      tx = st_.given & kX ? st_.x : st_.posX;
      ty = st_.given & kY ? st_.y : st_.posY;
    } else {
      tx = st_.posX + st_.x;
      ty = st_.posY + st_.y;
    }
  }
  void Linear(int lineType) {
    double tx, ty;
    Target(tx, ty);
    doc_.AddLine(pen_, lineType, 1, st_.posX, st_.posY, tx, ty, 0);
    SetNcPosition(tx, ty);
  }
  /// A rapid move draws dashed (line type 1), a feed move solid.
  void NcRapidMove() { Linear(1); }
  void NcFeedMove() { Linear(0); }
  void NcFullCircle() {
    doc_.AddCircle(pen_, 0, 1, st_.posX + st_.i, st_.posY + st_.j, std::hypot(st_.i, st_.j), 0);
  }
  void Arc(bool clockwise) {
    const double sx = st_.posX, sy = st_.posY;
    double ex, ey;
    Target(ex, ey);
    if (ex == sx && ey == sy) {
      NcFullCircle();
      return;
    }
    double cx, cy, radius;
    if (st_.given & kR) {
      const double r = st_.r;
      radius = std::fabs(r);
      const double d = PointDistance(sx, sy, ex, ey);
      if (std::fabs(d - 2 * radius) < 0.001) {
        cx = sx + 0.5 * (ex - sx);
        cy = sy + 0.5 * (ey - sy);
      } else {
        double x1, y1, x2, y2;
        const int n = IntersectCircles(sx, sy, radius, ex, ey, radius, x1, y1, x2, y2);
        if (n == 0) {
          st_.arcError = true;
          return;
        }
        bool first = clockwise ? !(r > 0) : r >= 0;
        if (n == 1) first = true;
        cx = first ? x1 : x2;
        cy = first ? y1 : y2;
      }
    } else {
      cx = sx + st_.i;
      cy = sy + st_.j;
      radius = std::hypot(st_.i, st_.j);
    }
    const double aS = PseudoAngleToRadian(VectorPseudoAngle(cx, cy, sx, sy));
    const double aE = PseudoAngleToRadian(VectorPseudoAngle(cx, cy, ex, ey));
    double a0 = clockwise ? aE : aS;
    double a1 = clockwise ? aS : aE;
    NormalizeArcAngles(a0, a1);
    doc_.AddArc(pen_, 0, 1, cx, cy, radius, a0, a1, 0);
    SetNcPosition(ex, ey);
  }
  void NcClockwiseArc() { Arc(true); }
  void NcCounterClockwiseArc() { Arc(false); }

  TMDIChild& doc_;
  NcReaderState& st_;
  int pen_;
};

}  // namespace

NcImportResult ReadNcText(TMDIChild& doc, std::string_view text) {
  NcImportResult result;
  result.Opened = true;
  NcReaderState st;
  NcMover mover(doc, st);
  const platform::BusyCursor busy;  // a program runs to many thousand lines
  std::size_t at = 0;
  bool started = false;
  std::int64_t textLines = 0, wordLines = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++result.Lines;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (line.find('%') != std::string_view::npos) {
      // A tape's start is a "%" line of its own.
      if (!started && first != std::string_view::npos && line[first] == '%' &&
          line.find_first_not_of(" \t\r", first + 1) == std::string_view::npos)
        result.ProgramForm = true;
      started = true;
      continue;
    }
    if (first != std::string_view::npos) started = true;
    if (first != std::string_view::npos && line[first] == '(') result.ProgramForm = true;
    // A program has no count of its blocks and needs no end mark (neither
    // M02/M30 nor a closing "%"): only a last line that the file's end
    // broke (no line end, inside a comment or right after a word's
    // letter) shows a cut. A line that is no program text is told.
    const NcLineForm form = FormOfLine(line);
    if (first != std::string_view::npos) {
      ++textLines;
      wordLines += form.HasWord;
    }
    if (!ended && (form.OpenComment || form.LastWordBare)) result.CutShort = true;
    else if (form.Unreadable || form.OpenComment) {
      if (result.UnreadableLines == 0) result.FirstUnreadableLine = result.Lines;
      ++result.UnreadableLines;
    }
    if (const auto paren = line.find('('); paren != std::string_view::npos)
      line = line.substr(0, paren);
    SplitNcWords(st, line);
    if (st.words.empty()) continue;
    mover.ExecuteNcWords();
    if (st.arcError) {
      ++result.ArcErrors;
      st.arcError = false;
    }
  }
  // Most lines of a program hold a word (a letter and its number); the
  // lines of a drawing exchange file or of a binary file mostly do not.
  if (textLines > 0 && 2 * wordLines >= textLines) result.ProgramForm = true;
  return result;
}

NcImportResult ReadNcFile(TMDIChild& doc, const std::string& path) {
  std::string bytes;
  if (!platform::LoadFileBytes(path, bytes)) return {};
  return ReadNcText(doc, bytes);
}

}  // namespace qz
