#include "cadlib/model/ci_mtext.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_predicates.h"
#include "platform/numbers.h"

namespace cadlib {

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int HexValue(const std::string& s, std::size_t at, int digits) {
  int v = 0;
  for (int k = 0; k < digits; ++k) {
    char c = s[at + std::size_t(k)];
    v = v * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
  }
  return v;
}

bool HasHex(const std::string& s, std::size_t at, int digits) {
  if (at + std::size_t(digits) > s.size()) return false;
  for (int k = 0; k < digits; ++k)
    if (!IsHex(s[at + std::size_t(k)])) return false;
  return true;
}

// A number with "." (or ",") as decimal separator; false when it is none.
bool ReadNumber(std::string s, double& v) {
  for (char& c : s)
    if (c == ',') c = '.';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) return false;
  return platform::ParseNumberPrefix(s, v) == s.size() && std::isfinite(v);
}

std::string Upper(std::string s) { return UpperAscii(std::move(s)); }

bool EndsWithShx(const std::string& s) {
  return s.size() >= 4 && Upper(s.substr(s.size() - 4)) == ".SHX";
}

class Parser {
 public:
  Parser(const std::string& s, const TciMTextFormat& base) : s_(s), base_(base), fmt_(base) {}

  std::vector<TciMTextRun> Run() {
    while (i_ < s_.size()) Step();
    Flush();
    return std::move(runs_);
  }

 private:
  // Text goes into the current run; a run whose format or paragraph
  // differs from the current ones is closed first.
  void Put(const std::string& text) {
    if (!cur_.Text.empty() && (!(cur_.Format == fmt_) || !(cur_.Paragraph == para_))) Flush();
    if (cur_.Text.empty()) {
      cur_.Format = fmt_;
      cur_.Paragraph = para_;
    }
    cur_.Text += text;
  }

  void Flush() {
    if (cur_.Text.empty() && cur_.Stack == csNone) return;
    Emit(std::move(cur_));
    cur_ = TciMTextRun{};
  }

  void Emit(TciMTextRun r) {
    r.Breaks = breaks_;
    r.NewParagraph = breaks_ > 0 || runs_.empty();
    r.LineStart = r.NewParagraph || lineBreak_;
    r.Tabs = tabs_;
    r.ReturnTo = r.LineStart && !r.NewParagraph ? returnTo_ : -1;
    breaks_ = 0;
    lineBreak_ = false;
    returnTo_ = -1;
    tabs_ = 0;
    runs_.push_back(std::move(r));
  }

  // The characters from the read position up to one of the stops; the
  // position then stands on the stop (or the end).
  std::string ReadTo(const char* stops) {
    std::size_t j = i_;
    while (j < s_.size() && !std::strchr(stops, s_[j])) ++j;
    std::string v = s_.substr(i_, j - i_);
    i_ = j;
    return v;
  }
  void SkipSemicolon() {
    if (i_ < s_.size() && s_[i_] == ';') ++i_;
  }

  void Step() {
    char c = s_[i_];
    if (c == '{') {
      ++i_;
      Flush();
      if (depth_ < TciMTextParser::cnstMaxBraceDepth) {
        saved_.push_back(fmt_);
        groupStarts_.push_back(runs_.size());
      }
      ++depth_;
      return;
    }
    if (c == '}') {
      ++i_;
      Flush();
      if (depth_ == 0) return;  // a "}" without "{"
      --depth_;
      if (depth_ < TciMTextParser::cnstMaxBraceDepth) {
        fmt_ = saved_.back();
        saved_.pop_back();
        groupStarts_.pop_back();
      }
      return;
    }
    if (c == '^' && i_ + 1 < s_.size()) {
      char n = char(std::toupper(static_cast<unsigned char>(s_[i_ + 1])));
      if (n == 'I' || n == 'J') {
        i_ += 2;
        Flush();
        if (n == 'I') ++tabs_;
        else lineBreak_ = true;
        return;
      }
    }
    // The tab and the line feed themselves, as a DXF text file's reader
    // and a DWG hand them on for "^I" and "^J".
    if (c == '\t' || c == '\n') {
      ++i_;
      Flush();
      if (c == '\t') ++tabs_;
      else lineBreak_ = true;
      return;
    }
    if (c == '\\' && i_ + 1 < s_.size()) {
      ++i_;
      Code();
      return;
    }
    Put(std::string(1, c));
    ++i_;
  }

  void Code() {
    char c = s_[i_++];
    switch (c) {
      case '\\': case '{': case '}':
        Put(std::string(1, c));
        return;
      case 'P':
        Flush();
        ++breaks_;
        return;
      case '$':
        // Inside a group: a new line that starts under the group's first
        // run, in its height and font.
        if (groupStarts_.empty()) return;
        Flush();
        lineBreak_ = true;
        returnTo_ = int(groupStarts_.back());
        if (groupStarts_.back() < runs_.size()) {
          const TciMTextFormat& top = runs_[groupStarts_.back()].Format;
          fmt_.Height = top.Height;
          fmt_.Font = top.Font;
          fmt_.TrueType = top.TrueType;
        }
        return;
      case '~':
        Put(" ");
        ++cur_.NonBreakingSpaces;
        return;
      case 'A': case 'B': case 'I': {
        std::string v = i_ < s_.size() ? std::string(1, s_[i_++]) : "";
        SkipSemicolon();
        if (c == 'A') fmt_.VAlign = v == "1" ? 4 : v == "2" ? 5 : 3;
        else SetStyle(c == 'B' ? fmBold : fmItalic, v == "1");
        return;
      }
      // Switches without a value: a ";" right after them ends the code.
      case 'L': case 'l': SetStyle(fmUnderline, c == 'L'); SkipSemicolon(); return;
      case 'O': case 'o': SetStyle(fmStrikeOut, c == 'O'); SkipSemicolon(); return;
      case 'K': case 'k': SkipSemicolon(); return;  // strike-through: not drawn
      case 'C': case 'c': {
        std::string v = ReadTo(";\\|");
        SkipSemicolon();
        long n = std::strtol(v.c_str(), nullptr, 10);
        fmt_.Color = c == 'C' ? MakeColorCAD(acIndexColor, uint32_t(n < 0 || n > 257 ? 0 : n))
                              : MakeColorCAD(acRGBColor, uint32_t(n) & 0xFFFFFF);
        return;
      }
      case 'F': case 'f': Font(c == 'F'); return;
      case 'H': {
        std::string v = ReadTo(";\\");
        SkipSemicolon();
        bool times = !v.empty() && (v.back() == 'x' || v.back() == 'X');
        if (times) v.pop_back();
        double h;
        if (!ReadNumber(v, h)) return;
        if (times) h *= fmt_.Height;
        if (h > 0) fmt_.Height = h;
        return;
      }
      case 'Q': {
        std::string v = ReadTo(";\\");
        SkipSemicolon();
        double a;
        if (!ReadNumber(v, a)) return;
        if (a < -85 || a > 85) a -= 360 * std::nearbyint(a / 360);
        fmt_.Oblique = FoldObliqueAngle(a);
        return;
      }
      case 'W': case 'T': {
        std::string v = ReadTo(";\\");
        SkipSemicolon();
        double w;
        if (c == 'W' && ReadNumber(v, w) && w > 0) fmt_.XScale = w;
        return;
      }
      case 'p': Indents(); return;
      case 'S': Stacked(); return;
      case 'U':
        if (i_ < s_.size() && s_[i_] == '+' && HasHex(s_, i_ + 1, 4)) {
          Put(CodePointToUtf8(uint32_t(HexValue(s_, i_ + 1, 4))));
          i_ += 5;
        } else {
          Put("\\U");
        }
        return;
      case 'M':
        if (i_ < s_.size() && s_[i_] == '+' && i_ + 1 < s_.size() &&
            std::isdigit(static_cast<unsigned char>(s_[i_ + 1])) && HasHex(s_, i_ + 2, 4)) {
          int kind = s_[i_ + 1] - '0';
          char16_t ch = GetMultibyteSymbol(uint8_t(HexValue(s_, i_ + 2, 2)),
                                           uint8_t(HexValue(s_, i_ + 4, 2)), kind);
          if (ch) Put(CodePointToUtf8(ch));
          i_ += 6;
        } else {
          Put("\\M");
        }
        return;
      default:
        // No code: the backslash is text and the character is read again.
        Put("\\");
        --i_;
        return;
    }
  }

  void SetStyle(TmvFontStyle s, bool on) {
    fmt_.Style = TmvFontStyles(on ? fmt_.Style | mvBit(s) : fmt_.Style & ~mvBit(s));
  }

  // The font name ends at ";", a brace or a backslash that starts the
  // next code; "\U+" and "\M+" inside the name are part of it.
  std::string FontValue() {
    std::size_t j = i_;
    while (j < s_.size() && !std::strchr(";{}", s_[j])) {
      if (s_[j] == '\\') {
        const char n = j + 2 < s_.size() ? char(std::toupper(static_cast<unsigned char>(s_[j + 1]))) : 0;
        if (!((n == 'U' || n == 'M') && s_[j + 2] == '+')) break;
      }
      ++j;
    }
    std::string v = s_.substr(i_, j - i_);
    i_ = j;
    return v;
  }

  void Font(bool shxFirst) {
    std::string v = FontValue();
    SkipSemicolon();
    std::size_t bar = v.find('|');
    std::string name = v.substr(0, bar);
    std::size_t comma = name.find(',');  // "primary,bigfont"
    if (comma != std::string::npos) name.resize(comma);
    bool shx;
    if (Upper(name).find("\\U+") != std::string::npos) {
      shx = shxFirst;
      name = shxFirst ? "simplex" : "Arial";
    } else if (EndsWithShx(name)) {
      shx = true;
      name.resize(name.size() - 4);
    } else {
      shx = shxFirst && name.find('.') == std::string::npos;
    }
    fmt_.Font = name;
    fmt_.TrueType = !shx;
    SetStyle(fmBold, false);
    SetStyle(fmItalic, false);
    while (bar != std::string::npos) {
      std::size_t next = v.find('|', bar + 1);
      std::string opt = v.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
      bar = next;
      if (opt.size() < 2) continue;
      std::string arg = opt.substr(1);
      switch (opt[0]) {
        case 'b': SetStyle(fmBold, arg == "1"); break;
        case 'i': SetStyle(fmItalic, arg == "1"); break;
        case 'c': {
          long n = std::strtol(arg.c_str(), nullptr, 10);
          fmt_.Charset = uint8_t(n >= 0 && n <= 255 ? n : 1);
          break;
        }
        default: break;
      }
    }
  }

  void Indents() {
    if (i_ >= s_.size()) return;
    std::string v = ReadTo(";\\");
    SkipSemicolon();
    char kind = 0;
    bool firstTab = true;
    std::size_t p = 0;
    while (p < v.size()) {
      if (v[p] == 'i' || v[p] == 'l' || v[p] == 't' || v[p] == 'x' || v[p] == 'q') {
        kind = v[p++];
        continue;
      }
      std::size_t q = p;
      while (q < v.size() && (std::isdigit(static_cast<unsigned char>(v[q])) || v[q] == '-' || v[q] == '.')) ++q;
      if (q == p) {
        ++p;
        continue;
      }
      double d = platform::ParseNumberOrZero(v.substr(p, q - p)) * 0.999963199872;
      if (!std::isfinite(d)) d = 0;
      if (kind == 'i') para_.FirstIndent = d;
      else if (kind == 'l') para_.LeftIndent = d;
      else if (kind == 't') {
        if (firstTab) para_.TabStops.clear();
        firstTab = false;
        if (para_.TabStops.size() < 15) para_.TabStops.push_back(float(d));
      }
      p = q;
    }
  }

  void Stacked() {
    std::size_t end = s_.find(';', i_);
    if (end == std::string::npos) {
      Put("\\S" + s_.substr(i_));
      i_ = s_.size();
      return;
    }
    std::string body = s_.substr(i_, end - i_);
    i_ = end + 1;
    Flush();
    std::size_t k = body.find('/');
    if (k == std::string::npos) k = body.find('^');
    if (k == std::string::npos) k = body.find('#');
    if (k == std::string::npos) {
      Put(body);
      return;
    }
    char sep = body[k];
    std::string num = body.substr(0, k);
    std::size_t d0 = body.find_first_not_of(' ', k + 1);
    std::string den = d0 == std::string::npos ? "" : body.substr(d0);
    auto part = [&](const std::string& text, TciDXFTextPos pos) {
      TciMTextRun r;
      r.Text = text;
      r.Format = fmt_;
      r.Paragraph = para_;
      r.Stack = pos;
      r.StackSeparator = sep;
      Emit(std::move(r));
    };
    bool hasNum = num.find_first_not_of(' ') != std::string::npos;
    if (sep == '/' && k == 0) {
      std::size_t s0 = body.find_first_not_of(" #/^");
      if (s0 != std::string::npos) part(body.substr(s0), csLowWord);
      return;
    }
    if (hasNum && !den.empty()) {
      part(num, sep == '/' ? csFraction : sep == '^' ? csIndexes : csDivHi);
      part(den, sep == '#' ? csDivLow : csDenominator);
    } else if (hasNum) {
      part(num, sep == '#' ? csDivision : csHiWord);
    } else if (!den.empty()) {
      part(den, sep == '#' ? csDivend : csDenominator);
    }
  }

  const std::string& s_;
  TciMTextFormat base_, fmt_;
  TciMTextParagraph para_;
  std::vector<TciMTextFormat> saved_;
  // The index of the first run of each open group.
  std::vector<std::size_t> groupStarts_;
  int depth_ = 0;
  std::size_t i_ = 0;
  TciMTextRun cur_;
  std::vector<TciMTextRun> runs_;
  int breaks_ = 0;
  bool lineBreak_ = false;
  int returnTo_ = -1;
  int tabs_ = 0;
};

bool IsNumerator(TciDXFTextPos p) { return p == csFraction || p == csIndexes || p == csDivHi; }

}  // namespace

bool TciMTextFormat::operator==(const TciMTextFormat& o) const {
  return Height == o.Height && XScale == o.XScale && Oblique == o.Oblique &&
         Color.Active == o.Color.Active && Color.Color == o.Color.Color && Font == o.Font &&
         TrueType == o.TrueType && Charset == o.Charset && Style == o.Style && VAlign == o.VAlign;
}

std::string CodePointToUtf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

std::vector<TciMTextRun> TciMTextParser::Parse(const std::string& contents,
                                               const TciMTextFormat& base) {
  return Parser(contents, base).Run();
}

std::string MTextPlainText(const std::vector<TciMTextRun>& runs) {
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const TciMTextRun& r = runs[i];
    if (i > 0) out.append(std::size_t(r.Breaks > 0 ? r.Breaks : r.LineStart ? 1 : 0), '\n');
    out.append(std::size_t(r.Tabs), '\t');
    bool afterNumerator = i > 0 && IsNumerator(runs[i - 1].Stack);
    switch (r.Stack) {
      case csFraction: case csIndexes: case csDivHi: case csHiWord: case csDivision:
        out += r.Text;
        out += r.StackSeparator;
        break;
      case csDenominator: case csDivLow: case csDivend: case csLowWord:
        if (!afterNumerator) out += r.StackSeparator;
        out += r.Text;
        break;
      default:
        out += r.Text;
        break;
    }
  }
  return out;
}

double FoldObliqueAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  const float a = float(degrees - 180 * std::floor(degrees / 180));
  return a >= 0 && a < 180 && a != 90 ? a : 0;
}

}  // namespace cadlib
