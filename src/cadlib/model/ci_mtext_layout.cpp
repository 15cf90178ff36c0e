#include "cadlib/model/ci_mtext_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

// The slash of a diagonal fraction rises at 55 degrees.
constexpr double kSlash = 55 * 3.14159265358979323846 / 180;

bool IsUpper(TciDXFTextPos p) { return p == csFraction || p == csIndexes || p == csDivHi; }
bool IsLower(TciDXFTextPos p) { return p == csDenominator || p == csDivLow; }
bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// One measured piece of a line. A stack is one piece with its upper and
// lower parts (either may be missing).
struct Piece {
  TciMTextPlacedRun upper, lower;  // upper also holds a plain run
  bool stacked = false, hasUpper = false, hasLower = false;
  char sep = 0;
  double width = 0;                // the advance of the whole piece
  double aboveU = 0, belowU = 0, aboveL = 0, belowL = 0;
  // How far the ink rises above the nominal height (plain runs).
  double rise = 0;
  bool visible = false;
};

struct Line {
  std::vector<Piece> pieces;
  double minHeight = 0;  // the height of an empty line
};

class Layouter {
 public:
  Layouter(const TciMTextLayoutParams& p, const TciRunMeasurer& m) : params_(p), measure_(m) {}

  TciMTextLayout Run(const std::vector<TciMTextRun>& runs) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const TciMTextRun& r = runs[i];
      if (i == 0 || r.LineStart) {
        const int blanks = i == 0 ? r.Breaks : r.Breaks - 1;
        for (int b = 0; b < blanks; ++b) NewLine(r, r.NewParagraph);
        NewLine(r, r.NewParagraph);
        if (r.ReturnTo >= 0 && std::size_t(r.ReturnTo) < i) x_ = startX_[std::size_t(r.ReturnTo)];
      }
      for (int t = 0; t < r.Tabs; ++t) x_ = NextTab(r);
      startX_.resize(runs.size(), 0);
      startX_[i] = x_;
      if (r.Stack == csNone || r.Stack == csStacked) {
        PlaceWords(r);
        continue;
      }
      // A stack: an upper part with the lower one that follows it.
      const TciMTextRun* low = nullptr;
      if (IsUpper(r.Stack) && i + 1 < runs.size() && IsLower(runs[i + 1].Stack) && !runs[i + 1].LineStart) {
        low = &runs[i + 1];
        ++i;
      }
      PlaceStack(r, low);
    }
    return Finish();
  }

 private:
  double Scaled(const TciMTextFormat& f) const { return f.Height * (f.XScale > 0 ? f.XScale : 1); }

  TciRunMetrics Measure(const TciMTextFormat& f, const std::string& text) const {
    return text.empty() ? TciRunMetrics{} : measure_(f, text);
  }

  void NewLine(const TciMTextRun& r, bool paragraph) {
    lines_.emplace_back();
    lines_.back().minHeight = r.Format.Height;
    para_ = r.Paragraph;
    x_ = std::max(0.0, (paragraph ? para_.FirstIndent : 0) + para_.LeftIndent);
    hasText_ = false;
  }

  // A wrapped line goes on at the left indent.
  void WrapLine(const TciMTextFormat& f) {
    lines_.emplace_back();
    lines_.back().minHeight = f.Height;
    x_ = std::max(0.0, double(para_.LeftIndent));
    hasText_ = false;
  }

  // The next stop beyond the pen: the paragraph's indent first (the left
  // indent, or the size of a hanging first-line indent), then its stops.
  double NextTab(const TciMTextRun& r) const {
    const TciMTextParagraph& p = r.Paragraph;
    const double indent = p.FirstIndent < 0 ? -p.FirstIndent : p.LeftIndent;
    if (indent != 0 && indent > x_ + 1e-9) return indent;
    for (float s : r.Paragraph.TabStops)
      if (s > x_ + 1e-9) return s;
    // Beyond the stops: every four heights.
    const double step = 4 * (r.Format.Height > 0 ? r.Format.Height : 1);
    return (std::floor(x_ / step + 1e-9) + 1) * step;
  }

  void Append(const TciMTextRun& r, const std::string& text, double advance, const TciRunMetrics& m) {
    Line& line = lines_.back();
    const bool visible = !IsBlank(text);
    if (!line.pieces.empty()) {
      Piece& last = line.pieces.back();
      if (!last.stacked && last.upper.Format == r.Format && std::fabs(last.upper.X + last.width - x_) < 1e-9) {
        last.upper.Text += text;
        last.width += advance;
        last.upper.Width = last.width;
        last.aboveU = std::max(last.aboveU, m.Above * r.Format.Height);
        last.belowU = std::max(last.belowU, m.Below * r.Format.Height);
        if (visible) last.rise = std::max(last.rise, m.Rise * r.Format.Height);
        last.visible = last.visible || visible;
        x_ += advance;
        return;
      }
    }
    Piece p;
    p.upper.Text = text;
    p.upper.Format = r.Format;
    p.upper.X = x_;
    p.upper.Width = advance;
    p.width = advance;
    p.aboveU = m.Above * r.Format.Height;
    p.belowU = m.Below * r.Format.Height;
    p.rise = visible ? m.Rise * r.Format.Height : 0;
    p.visible = visible;
    line.pieces.push_back(std::move(p));
    x_ += advance;
  }

  void PlaceWords(const TciMTextRun& r) {
    const std::string& s = r.Text;
    if (params_.Width <= 0) {
      const TciRunMetrics m = Measure(r.Format, s);
      Append(r, s, m.Advance * Scaled(r.Format), m);
      hasText_ = hasText_ || !IsBlank(s);
      return;
    }
    // Words with the blanks after them; blanks before the first word are
    // a word of their own that never breaks a line.
    std::size_t i = 0;
    while (i < s.size()) {
      std::size_t j = i;
      while (j < s.size() && s[j] != ' ') ++j;
      const std::size_t core = j;
      while (j < s.size() && s[j] == ' ') ++j;
      std::string word = s.substr(i, j - i);
      const std::string coreText = s.substr(i, core - i);
      i = j;
      const TciRunMetrics mc = Measure(r.Format, coreText);
      const double wc = mc.Advance * Scaled(r.Format);
      if (params_.Hyphenation && wc > params_.Width + 1e-9) {
        // Wider than a whole line: on a line of its own, cut by characters.
        if (hasText_) WrapLine(r.Format);
        CutWord(r, word);
        continue;
      }
      if (hasText_ && !coreText.empty() && x_ + wc > params_.Width + 1e-9) WrapLine(r.Format);
      const TciRunMetrics m = word.size() == coreText.size() ? mc : Measure(r.Format, word);
      Append(r, word, m.Advance * Scaled(r.Format), m);
      hasText_ = hasText_ || !coreText.empty();
    }
  }

  // A word cut where it reaches the reference width, character by
  // character (at least one character a line); each rest goes on in the
  // next line without its leading blanks.
  void CutWord(const TciMTextRun& r, std::string rest) {
    auto next = [&](std::size_t at) {
      ++at;
      while (at < rest.size() && (static_cast<unsigned char>(rest[at]) & 0xC0) == 0x80) ++at;
      return at;
    };
    while (!rest.empty()) {
      std::size_t cut = next(0);
      for (std::size_t more = cut; more < rest.size();) {
        more = next(more);
        const std::string head = rest.substr(0, more);
        const std::size_t core = head.find_last_not_of(' ');
        const double w = Measure(r.Format, head.substr(0, core == std::string::npos ? 0 : core + 1)).Advance *
                         Scaled(r.Format);
        if (x_ + w > params_.Width + 1e-9) break;
        cut = more;
      }
      const std::string head = rest.substr(0, cut);
      const TciRunMetrics m = Measure(r.Format, head);
      Append(r, head, m.Advance * Scaled(r.Format), m);
      hasText_ = true;
      rest.erase(0, cut);
      const std::size_t first = rest.find_first_not_of(' ');
      rest.erase(0, first == std::string::npos ? rest.size() : first);
      if (!rest.empty()) WrapLine(r.Format);
    }
  }

  void PlaceStack(const TciMTextRun& up, const TciMTextRun* low) {
    Piece p;
    p.stacked = true;
    p.sep = up.StackSeparator;
    const bool upperOnly = !low && (up.Stack == csHiWord || up.Stack == csDivision || IsUpper(up.Stack));
    const TciMTextRun* u = upperOnly || low ? &up : nullptr;
    const TciMTextRun* l = low ? low : (upperOnly ? nullptr : &up);
    double wu = 0, wl = 0;
    if (u) {
      const TciRunMetrics m = Measure(u->Format, u->Text);
      wu = m.Advance * Scaled(u->Format);
      p.upper = {u->Text, u->Format, 0, 0, wu, u->Stack, 0};
      p.aboveU = m.Above * u->Format.Height;
      p.belowU = m.Below * u->Format.Height;
      p.hasUpper = true;
    }
    if (l) {
      const TciRunMetrics m = Measure(l->Format, l->Text);
      wl = m.Advance * Scaled(l->Format);
      p.lower = {l->Text, l->Format, 0, 0, wl, l->Stack, 0};
      p.aboveL = m.Above * l->Format.Height;
      p.belowL = m.Below * l->Format.Height;
      p.hasLower = true;
    }
    const double h = (u ? u->Format : l->Format).Height;
    if (p.sep == '#') {
      // Side by side with a slash between (before a lone lower part,
      // after a lone upper part).
      const double gap = 0.5 * h;
      p.width = wu + wl + gap;
    } else {
      p.width = std::max(wu, wl);
    }
    p.visible = (p.hasUpper && !IsBlank(p.upper.Text)) || (p.hasLower && !IsBlank(p.lower.Text));
    if (params_.Width > 0 && hasText_ && x_ + p.width > params_.Width + 1e-9) WrapLine(up.Format);
    p.upper.X = x_;
    lines_.back().pieces.push_back(std::move(p));
    x_ += lines_.back().pieces.back().width;
    hasText_ = true;
  }

  // Heights of a stack: upper part, gap, bar, gap, lower part; a missing
  // part takes the height of the other.
  static double StackHeight(const Piece& p, double& hu, double& hl, double& gap) {
    hu = p.hasUpper ? p.upper.Format.Height : p.lower.Format.Height;
    hl = p.hasLower ? p.lower.Format.Height : hu;
    gap = 0.2 * std::max(hu, hl);
    return hu + 2 * gap + hl;
  }

  TciMTextLayout Finish() {
    TciMTextLayout out;
    bool any = false;
    for (const Line& l : lines_)
      for (const Piece& p : l.pieces) any = any || p.visible;
    if (!any) return out;
    const double f = params_.LineSpacing > 0 ? params_.LineSpacing : 1;
    const bool single = params_.Attach == 10;
    const int attach = single ? 1 : std::clamp(params_.Attach, 1, 9);
    const int column = (attach - 1) % 3, row = (attach - 1) / 3;
    double top = 0;
    int index = 0;
    std::vector<double> rights;
    struct Extent {
      double below, above;
      bool visible;
    };
    std::vector<Extent> ext;
    std::vector<int> strokeLines;
    for (const Line& line : lines_) {
      double hmax = 0, smax = 0;
      for (const Piece& p : line.pieces) {
        if (p.stacked) {
          double hu, hl, g;
          smax = std::max(smax, StackHeight(p, hu, hl, g));
        } else if (p.visible) {
          hmax = std::max(hmax, p.upper.Format.Height);
        }
      }
      if (hmax <= 0 && smax <= 0) hmax = line.minHeight;
      const double L = std::max(hmax, smax);
      // Spaced "at least", the line drops by what rises above its runs.
      double rise = 0;
      if (!params_.ExactSpacing)
        for (const Piece& p : line.pieces)
          if (!p.stacked && p.visible) rise = std::max(rise, p.rise);
      const double base = top - f * rise - L;
      double right = 0;
      // Wrapping by characters, lines are aligned without the blanks at
      // their ends.
      const Piece* last = nullptr;
      if (params_.Hyphenation && params_.Width > 0 && column != 0)
        for (const Piece& p : line.pieces)
          if (p.stacked || p.visible) last = &p;
      for (const Piece& p : line.pieces) {
        if (last && &p > last) break;
        if (last == &p && !p.stacked) {
          const std::string trimmed = p.upper.Text.substr(0, p.upper.Text.find_last_not_of(' ') + 1);
          right = std::max(right, p.upper.X + Measure(p.upper.Format, trimmed).Advance * Scaled(p.upper.Format));
        } else {
          right = std::max(right, p.upper.X + p.width);
        }
      }
      for (const Piece& p : line.pieces) {
        if (!p.stacked) {
          TciMTextPlacedRun r = p.upper;
          const double h = r.Format.Height;
          r.Y = r.Format.VAlign == 5 ? top - h : r.Format.VAlign == 4 ? top - (L + h) / 2 : base;
          r.Line = index;
          ext.push_back({p.belowU, p.aboveU, p.visible});
          out.Runs.push_back(std::move(r));
          continue;
        }
        double hu, hl, g;
        const double S = StackHeight(p, hu, hl, g);
        const double stackTop = base + S;  // the stack stands on the base line
        const double x = p.upper.X;
        const double bar = stackTop - hu - g;
        if (p.hasUpper) {
          TciMTextPlacedRun r = p.upper;
          r.X = p.sep == '#' ? x : x + (p.sep == '/' ? (p.width - r.Width) / 2 : 0);
          r.Y = stackTop - hu;
          r.Line = index;
          ext.push_back({p.belowU, p.aboveU, !IsBlank(r.Text)});
          out.Runs.push_back(std::move(r));
        }
        if (p.hasLower) {
          TciMTextPlacedRun r = p.lower;
          r.X = p.sep == '#' ? x + p.width - r.Width : x + (p.sep == '/' ? (p.width - r.Width) / 2 : 0);
          r.Y = base;
          r.Line = index;
          ext.push_back({p.belowL, p.aboveL, !IsBlank(r.Text)});
          out.Runs.push_back(std::move(r));
        }
        const TciMTextFormat& fmt = p.hasUpper ? p.upper.Format : p.lower.Format;
        if (p.sep == '/' && p.hasUpper && p.hasLower) {
          out.Strokes.push_back({{x, bar}, {x + p.width, bar}, fmt});
          strokeLines.push_back(index);
        } else if (p.sep == '#') {
          // The slash: through the middle of the gap, at 55 degrees.
          const double cx = p.hasUpper && p.hasLower ? x + p.upper.Width + 0.25 * hu
                            : p.hasUpper              ? x + p.width - 0.25 * hu
                                                      : x + 0.25 * hl;
          const double cy = base + S / 2, r = S / 2 / std::sin(kSlash);
          const double dx = r * std::cos(kSlash), dy = r * std::sin(kSlash);
          out.Strokes.push_back({{cx - dx, cy - dy}, {cx + dx, cy + dy}, fmt});
          strokeLines.push_back(index);
        }
      }
      rights.push_back(right);
      // The next base line: 5/3 of the line's height below, times the
      // spacing factor.
      top -= f * (L * 5.0 / 3.0 + rise);
      ++index;
    }
    out.LineCount = index;
    double block = std::max(0.0, params_.Width);
    for (double r : rights) block = std::max(block, r);
    out.BlockWidth = block;
    // Lines move right by what they lack of the block's width (half of it
    // for centred attachments).
    auto shiftOf = [&](int line) {
      const double d = block - rights[std::size_t(line)];
      return column == 0 || d <= 0 ? 0.0 : column == 1 ? d / 2 : d;
    };
    for (std::size_t i = 0; i < out.Runs.size(); ++i) {
      TciMTextPlacedRun& r = out.Runs[i];
      r.X += shiftOf(r.Line);
      if (ext[i].visible) Grow(out.Box, r.X, r.Y - ext[i].below, r.X + r.Width, r.Y + ext[i].above);
    }
    for (std::size_t i = 0; i < out.Strokes.size(); ++i) {
      TciMTextStroke& s = out.Strokes[i];
      const double d = shiftOf(strokeLines[i]);
      s.A.X += d, s.B.X += d;
      Grow(out.Box, std::min(s.A.X, s.B.X), std::min(s.A.Y, s.B.Y), std::max(s.A.X, s.B.X), std::max(s.A.Y, s.B.Y));
    }
    // The attachment point: the block's top, middle or bottom (the block
    // reaches from the first line's top down to its box's bottom), left,
    // centre or right.
    const double height = -out.Box.Bottom;
    const double baseY = single ? -height / 2 - params_.Height / 2 : row == 0 ? 0 : row == 1 ? -height / 2 : -height;
    Offset(out, -column * block / 2, -baseY);
    return out;
  }

  static void Grow(TFRect& b, double l, double bo, double r, double t) {
    if (IsBadRect(b)) {
      b = {l, t, 0, r, bo, 0};
      return;
    }
    b.Left = std::min(b.Left, l);
    b.Right = std::max(b.Right, r);
    b.Bottom = std::min(b.Bottom, bo);
    b.Top = std::max(b.Top, t);
  }

  static void Offset(TciMTextLayout& out, double dx, double dy) {
    for (TciMTextPlacedRun& r : out.Runs) r.X += dx, r.Y += dy;
    for (TciMTextStroke& s : out.Strokes) s.A.X += dx, s.B.X += dx, s.A.Y += dy, s.B.Y += dy;
    if (!IsBadRect(out.Box)) out.Box.Left += dx, out.Box.Right += dx, out.Box.Top += dy, out.Box.Bottom += dy;
  }

  const TciMTextLayoutParams& params_;
  const TciRunMeasurer& measure_;
  std::vector<Line> lines_;
  TciMTextParagraph para_;
  double x_ = 0;
  // Where each run began on its line.
  std::vector<double> startX_;
  bool hasText_ = false;
};

}  // namespace

TciRunMetrics EstimateRunMetrics(const TciMTextFormat&, const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return {0.6 * double(n), 1, 1.0 / 3};
}

TciMTextLayout LayoutMText(const std::vector<TciMTextRun>& runs, const TciMTextLayoutParams& params,
                           const TciRunMeasurer& measure) {
  return Layouter(params, measure).Run(runs);
}

TciMTextLayout LayoutTolerance(const std::string& contents, const TciMTextFormat& base,
                               const TciRunMeasurer& measure) {
  TciMTextLayout out;
  const double h = base.Height;
  if (!(h > 0)) return out;
  // Rows and cells by their separators (any case of "^J" and "%%v", a
  // line feed).
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  for (std::size_t i = 0; i < contents.size();) {
    auto at = [&](const char* code) {
      const std::size_t n = std::char_traits<char>::length(code);
      if (i + n > contents.size()) return false;
      for (std::size_t k = 0; k < n; ++k)
        if (std::toupper(static_cast<unsigned char>(contents[i + k])) != code[k]) return false;
      return true;
    };
    if (at("^J") || at("\\P") || at("\r\n")) {
      rows.emplace_back(1);
      i += 2;
    } else if (contents[i] == '\n' || contents[i] == '\r') {
      // A DWG keeps a row break as a line feed of its own.
      rows.emplace_back(1);
      ++i;
    } else if (at("%%V")) {
      if (!rows.back().back().empty()) rows.back().emplace_back();
      i += 3;
    } else {
      rows.back().back() += contents[i++];
    }
  }
  const double rowHeight = 2 * h;
  double top = h;
  int index = 0;
  for (std::vector<std::string>& cells : rows) {
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    if (cells.empty()) continue;
    const double bottom = top - rowHeight, base0 = top - h - h / 2;
    double x = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out.Strokes.push_back({{x, top}, {x, bottom}, base});
      x += h / 2;
      for (const TciMTextRun& r : TciMTextParser().Parse(cells[c], base)) {
        const TciRunMetrics m = r.Text.empty() ? TciRunMetrics{} : measure(r.Format, r.Text);
        TciMTextPlacedRun p;
        p.Text = r.Text;
        p.Format = r.Format;
        p.X = x;
        p.Y = base0;
        p.Width = m.Advance * r.Format.Height * (r.Format.XScale > 0 ? r.Format.XScale : 1);
        p.Line = index;
        x += p.Width;
        out.Runs.push_back(std::move(p));
      }
      x += h / 2;
    }
    // The row's rectangle.
    out.Strokes.push_back({{0, top}, {x, top}, base});
    out.Strokes.push_back({{x, top}, {x, bottom}, base});
    out.Strokes.push_back({{x, bottom}, {0, bottom}, base});
    out.Strokes.push_back({{0, bottom}, {0, top}, base});
    if (IsBadRect(out.Box)) out.Box = {0, top, 0, x, bottom, 0};
    out.Box.Right = std::max(out.Box.Right, x);
    out.Box.Bottom = bottom;
    out.BlockWidth = std::max(out.BlockWidth, x);
    top = bottom;
    ++index;
  }
  out.LineCount = index;
  return out;
}

}  // namespace cadlib
