// The panel's SXF reader: the feature-comment form (.sfc) of an SXF
// drawing, read twice: layers and composite figures first, then the
// features, placed by the composite figure they belong to.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct SyntaxError {};

struct Tsfig {
  std::string Name;
  double X = 0, Y = 0, Angle = 0, ScaleX = 0, ScaleY = 0;
};

struct Placement {
  double X = 0, Y = 0, S = 1;
};

/// The feature name of a line: the identifier right before the first "(".
/// A text that holds a feature name stands after that "(" and is never
/// taken for the name.
std::string_view FeatureName(std::string_view line, std::size_t& paren) {
  paren = line.find('(');
  if (paren == std::string_view::npos) return {};
  std::size_t e = paren;
  while (e > 0 && line[e - 1] == ' ') --e;
  std::size_t b = e;
  while (b > 0) {
    const char c = line[b - 1];
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      break;
    --b;
  }
  return line.substr(b, e - b);
}

/// The text after the first "(", with the feature's replacements made.
/// Removing "\" skips the second byte of a double-byte character (which
/// may be 0x5C), so Japanese texts keep their bytes.
std::string Replaced(std::string_view rest, bool backslash, bool doubleQuote, bool quoteToDq,
                     bool removeOpen, bool removeClose) {
  std::string out;
  out.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (platform::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < rest.size()) {
      out += c;
      out += rest[++i];
      continue;
    }
    if (c == '\\' && backslash) continue;
    if (c == '\'') {
      if (doubleQuote && i + 1 < rest.size() && rest[i + 1] == '\'') {
        out += "' ";
        ++i;
        continue;
      }
      if (quoteToDq) out += '"';
      continue;
    }
    if ((c == '(' && removeOpen) || (c == ')' && removeClose)) continue;
    out += c;
  }
  return out;
}

/// Comma-separated fields with double quotes as quote characters; what
/// follows a field's closing quote up to the next comma is passed over
/// (the feature's closing ")" among it).
std::vector<std::string> SplitFields(std::string_view s) {
  std::vector<std::string> f;
  std::string cur;
  bool quoted = false, closed = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ',' && !quoted) {
      f.push_back(std::move(cur));
      cur.clear();
      closed = false;
    } else if (closed) {
      if (platform::IsLeadByte(static_cast<unsigned char>(c))) ++i;
    } else if (platform::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
      cur += c;
      cur += s[++i];
    } else if (c == '"') {
      if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
        cur += '"';
        ++i;
      } else {
        closed = quoted;
        quoted = !quoted;
      }
    } else {
      cur += c;
    }
  }
  f.push_back(std::move(cur));
  return f;
}

const std::string& Field(const std::vector<std::string>& f, std::size_t i) {
  if (i >= f.size()) throw SyntaxError{};
  return f[i];
}

double Num(const std::vector<std::string>& f, std::size_t i) {
  std::string_view s = Field(f, i);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
    throw SyntaxError{};
  return v;
}

int Int(const std::vector<std::string>& f, std::size_t i) {
  const double v = Num(f, i);
  if (v < -2147483648.0 || v > 2147483647.0) throw SyntaxError{};
  return static_cast<int>(v);
}

std::vector<double> NumList(const std::string& s) {
  std::vector<double> v;
  const auto parts = SplitFields(s);
  for (std::size_t i = 0; i < parts.size(); ++i) v.push_back(Num(parts, i));
  return v;
}

/// Splits the file into lines (LF or CRLF; a last line without its end too).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t e = text.find('\n', at);
    if (e == std::string_view::npos) e = text.size();
    std::string_view l = text.substr(at, e - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    at = e + 1;
  }
  return lines;
}

enum class Feature {
  kNone, kLayer, kSfigOrg, kSfigLocate, kPolyline, kLine, kCircle, kArc, kLinearDim,
  kAngularDim, kRadiusDim, kDiameterDim, kText, kLabel
};

Feature FeatureOf(std::string_view name) {
  static const std::pair<std::string_view, Feature> table[] = {
      {"layer_feature", Feature::kLayer},
      {"sfig_org_feature", Feature::kSfigOrg},
      {"sfig_locate_feature", Feature::kSfigLocate},
      {"polyline_feature", Feature::kPolyline},
      {"line_feature", Feature::kLine},
      {"circle_feature", Feature::kCircle},
      {"arc_feature", Feature::kArc},
      {"linear_dim_feature", Feature::kLinearDim},
      {"angular_dim_feature", Feature::kAngularDim},
      {"radius_dim_feature", Feature::kRadiusDim},
      {"diameter_dim_feature", Feature::kDiameterDim},
      {"text_string_feature", Feature::kText},
      {"label_feature", Feature::kLabel},
  };
  for (const auto& [n, f] : table)
    if (n == name) return f;
  return Feature::kNone;
}

/// The fields of a feature line, after its replacements.
std::vector<std::string> FieldsOf(Feature f, std::string_view rest) {
  switch (f) {
    case Feature::kLayer:
    case Feature::kSfigOrg:
    case Feature::kSfigLocate:
    case Feature::kText:
      return SplitFields(Replaced(rest, true, true, true, false, false));
    case Feature::kLinearDim:
    case Feature::kAngularDim:
    case Feature::kRadiusDim:
    case Feature::kDiameterDim:
      return SplitFields(Replaced(rest, true, false, true, false, false));
    case Feature::kLabel:
      return SplitFields(Replaced(rest, true, false, true, true, true));
    case Feature::kLine:
    case Feature::kCircle:
    case Feature::kArc:
      return SplitFields(Replaced(rest, false, false, false, false, true));
    case Feature::kPolyline:
      return SplitFields(Replaced(rest, false, false, true, true, true));
    case Feature::kNone:
      break;
  }
  return {};
}

class SxfLoader {
 public:
  explicit SxfLoader(TCADPanel& panel) : panel_(panel) {}

  /// Returns the error text ("" after a complete read).
  std::string Load(std::string_view text) {
    const auto lines = Lines(text);
    long secondPassLines = 0;
    try {
      for (std::string_view line : lines) FirstPass(line);
      if (figs_.empty()) return "SXF Syntax Error Line is : 0";
      // A composite figure's features stand before its sfig_org_feature
      // line; those after the last one belong to the drawing sheet itself.
      std::size_t fig = 0;
      for (std::string_view line : lines) {
        place_ = fig < figs_.size()
                     ? Placement{figs_[fig].X, figs_[fig].Y, figs_[fig].ScaleX}
                     : Placement{};
        std::size_t paren;
        const Feature f = FeatureOf(FeatureName(line, paren));
        if (f == Feature::kSfigOrg) ++fig;
        else if (f != Feature::kNone) SecondPass(f, FieldsOf(f, line.substr(paren + 1)));
        ++secondPassLines;
      }
    } catch (const SyntaxError&) {
      return "SXF Syntax Error Line is : " + std::to_string(secondPassLines);
    }
    return {};
  }

 private:
  void FirstPass(std::string_view line) {
    std::size_t paren;
    const Feature f = FeatureOf(FeatureName(line, paren));
    if (f != Feature::kLayer && f != Feature::kSfigOrg && f != Feature::kSfigLocate) return;
    const auto v = FieldsOf(f, line.substr(paren + 1));
    if (f == Feature::kLayer) {
      layers_.push_back(Field(v, 0));
      panel_.FindOrAddLayer(Field(v, 0));
    } else if (f == Feature::kSfigOrg) {
      figs_.push_back({Field(v, 0)});
    } else {
      const std::string& name = Field(v, 1);
      for (Tsfig& s : figs_) {
        if (s.Name != name) continue;
        s.X = Num(v, 2);
        s.Y = Num(v, 3);
        s.Angle = Num(v, 4);
        s.ScaleX = Num(v, 5);
        s.ScaleY = Num(v, 6);
      }
    }
  }

  std::string LayerName(int n) const {
    if (n >= 1 && static_cast<std::size_t>(n) <= layers_.size()) return layers_[static_cast<std::size_t>(n - 1)];
    return std::to_string(static_cast<long long>(n) - 1);
  }
  double X(double x) const { return x * place_.S + place_.X; }
  double Y(double y) const { return y * place_.S + place_.Y; }
  double L(double l) const { return l * place_.S; }

  void SecondPass(Feature f, const std::vector<std::string>& v) {
    if (f == Feature::kLayer || f == Feature::kSfigLocate) return;
    const std::string layer = LayerName(Int(v, 0));
    // Every feature has its colour in field 1 (a text's field 2 is its font).
    const int colour = Int(v, 1);
    switch (f) {
      case Feature::kPolyline: {
        const int width = Int(v, 3);
        Int(v, 2);
        const auto xs = NumList(Field(v, 5));
        const auto ys = NumList(Field(v, 6));
        if (xs.size() != ys.size()) throw SyntaxError{};
        for (std::size_t i = 1; i < xs.size(); ++i)
          panel_.AddLine(0, width, X(xs[i - 1]), Y(ys[i - 1]), X(xs[i]), Y(ys[i]), colour, layer);
        break;
      }
      case Feature::kLine:
        Int(v, 2);
        panel_.AddLine(0, Int(v, 3), X(Num(v, 4)), Y(Num(v, 5)), X(Num(v, 6)), Y(Num(v, 7)),
                       colour, layer);
        break;
      case Feature::kCircle:
        Int(v, 2);
        panel_.AddCircle(0, Int(v, 3), X(Num(v, 4)), Y(Num(v, 5)), L(Num(v, 6)), colour, layer);
        break;
      case Feature::kArc: {
        Int(v, 2);
        const int width = Int(v, 3);
        double s = Num(v, 8), e = Num(v, 9);
        // Clockwise: the counter-clockwise arc from the end to the start
        // (the panel moves a start above the end one turn back).
        if (Int(v, 7) == 1) std::swap(s, e);
        panel_.AddArc(0, width, X(Num(v, 4)), Y(Num(v, 5)), L(Num(v, 6)), s * kDeg, e * kDeg,
                      colour, layer);
        break;
      }
      case Feature::kLinearDim: {
        Int(v, 2), Int(v, 3);
        const double x1 = Num(v, 9), y1 = Num(v, 10), x2 = Num(v, 16), y2 = Num(v, 17);
        const double dir = std::atan2(Num(v, 14) - Num(v, 12), Num(v, 13) - Num(v, 11));
        double p;
        if (std::fabs(y2 - y1) < 0.00005) {
          p = kPi;
        } else if (std::fabs(x2 - x1) < 0.00005) {
          p = 1.5 * kPi;
        } else {
          p = std::atan2(y2 - y1, x2 - x1);
          if (p > kPi / 2) p -= kPi;
          if (p < -kPi / 2) p += kPi;
          p += kPi;
        }
        const double w = Num(v, 38);
        const double tx = Num(v, 35) + w / 2 * std::cos(p), ty = Num(v, 36) + w / 2 * std::sin(p);
        panel_.AddLinearDim(Int(v, 22), Int(v, 27), X(tx), Y(ty), X(x1), Y(y1), X(x2), Y(y2), dir,
                            colour, Field(v, 34), layer);
        break;
      }
      case Feature::kAngularDim: {
        Int(v, 2), Int(v, 3);
        const double cx = Num(v, 4), cy = Num(v, 5);
        double s = Num(v, 7), e = Num(v, 8);
        if (s > e) s -= 360;
        const double d1 = std::hypot(Num(v, 10) - cx, Num(v, 11) - cy);
        const double d2 = std::hypot(Num(v, 17) - cx, Num(v, 18) - cy);
        panel_.AddAngularDim(Int(v, 23), Int(v, 28), X(Num(v, 36)), Y(Num(v, 37)), X(cx), Y(cy),
                             s * kDeg, e * kDeg, L(d1), L(d2), colour, Field(v, 35), layer);
        break;
      }
      case Feature::kRadiusDim: {
        Int(v, 2), Int(v, 3);
        const double cx = Num(v, 4), cy = Num(v, 5);
        const double r = std::hypot(Num(v, 10) - cx, Num(v, 11) - cy);
        panel_.AddRadiusDim(Int(v, 8), colour, X(Num(v, 16)), Y(Num(v, 17)), X(cx), Y(cy), L(r), 0,
                            Field(v, 15), layer);
        break;
      }
      case Feature::kDiameterDim: {
        Int(v, 2), Int(v, 3);
        const double ax = Num(v, 10), ay = Num(v, 11), bx = Num(v, 15), by = Num(v, 16);
        panel_.AddDiameterDim(Int(v, 8), Int(v, 13), X(Num(v, 21)), Y(Num(v, 22)), X((ax + bx) / 2),
                              Y((ay + by) / 2), L(std::hypot(bx - ax, by - ay) / 2), colour,
                              Field(v, 20), layer);
        break;
      }
      case Feature::kText: {
        double x = Num(v, 4), y = Num(v, 5);
        const double h = Num(v, 6), w = Num(v, 7);
        switch (Int(v, 11)) {
          case 2: x -= w / 2; break;
          case 5: x -= w / 2, y -= h / 2; break;
          case 7: y -= h; break;
          case 8: x -= w / 2, y -= h; break;
          case 9: x -= w, y -= h; break;
          default: break;
        }
        panel_.AddText(colour, Field(v, 3), X(x), Y(y), Num(v, 9) * kDeg, L(h), layer);
        break;
      }
      case Feature::kLabel: {
        const auto xs = NumList(Field(v, 5));
        const auto ys = NumList(Field(v, 6));
        if (xs.size() < 2 || ys.size() < 2) throw SyntaxError{};
        panel_.AddLeaderText(Int(v, 7), colour, X(xs[0]), Y(ys[0]), X(xs[1]), Y(ys[1]),
                             Field(v, 11), layer);
        break;
      }
      default:
        break;
    }
  }

  TCADPanel& panel_;
  std::vector<std::string> layers_;
  std::vector<Tsfig> figs_;
  Placement place_;
};

}  // namespace

void TCADPanel::LoadSxfBytes(std::string_view bytes, std::string& errorText) {
  errorText = SxfLoader(*this).Load(bytes);
  DimScale = 1.0;
}

namespace {

// A feature file ends with the exchange file's closing line; a file whose
// last line is another was cut short. Gives the number of its lines.
bool EndsWhole(std::string_view bytes, long& lines) {
  lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n'));
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  const std::size_t last = bytes.find_last_not_of(" \t\r\n\x1a");
  if (last == std::string_view::npos) return false;
  const std::size_t start = bytes.find_last_of('\n', last);
  std::string_view line = bytes.substr(start == std::string_view::npos ? 0 : start + 1);
  line = line.substr(0, last + 1 - (start == std::string_view::npos ? 0 : start + 1));
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line == "END-ISO-10303-21;";
}

}  // namespace

void TCADPanel::LoadSxf(const std::string& fileName, std::string& errorText) {
  std::string bytes;
  if (!platform::LoadFileBytes(fileName, bytes)) {
    errorText = fileName + "Is Not Found...";
    return;
  }
  LoadSxfBytes(bytes, errorText);
  long lines = 0;
  // A file cut short fails on the line it lacks; what was read stays.
  if (errorText.empty() && !EndsWhole(bytes, lines))
    errorText = "SXF Syntax Error Line is : " + std::to_string(lines + 1);
}

}  // namespace qz
