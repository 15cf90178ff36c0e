// The panel's SXF reader: the feature-comment form (.sfc) of an SXF
// drawing, read twice: layers, composite figures and their placements
// first, then the drawing sheet's features, each placed composite figure
// expanded where it is placed (turned, scaled, and nested figures inside
// it placed in turn).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct SyntaxError {};

// A composite figure: its name and the lines that hold its features (the
// lines after the previous figure's sfig_org_feature line up to its own).
struct Tsfig {
  std::string Name;
  std::size_t Begin = 0, End = 0;
};

// A placement: p' = M p + t. Figures placed inside placed figures compose.
struct Placement {
  double A = 1, B = 0, C = 0, D = 1, X = 0, Y = 0;

  // An sfig_locate_feature's placement: scaled, then turned by `degrees`,
  // then moved to (x, y).
  static Placement Locate(double x, double y, double degrees, double sx, double sy) {
    const double c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    return {c * sx, -s * sy, s * sx, c * sy, x, y};
  }
  // This placement inside `outer`.
  Placement In(const Placement& o) const {
    return {o.A * A + o.B * C, o.A * B + o.B * D, o.C * A + o.D * C, o.C * B + o.D * D,
            o.A * X + o.B * Y + o.X, o.C * X + o.D * Y + o.Y};
  }
  double Det() const { return A * D - B * C; }
};

// A placement of a composite figure inside the figure (or sheet) whose
// lines hold it.
struct Locate {
  std::size_t Figure = 0;
  Placement Place;
};

// Nesting deeper than this, or more placed features than this, is not
// expanded further (a file whose figures place each other over and over).
constexpr std::size_t kMaxNesting = 64;
constexpr long long kMaxPlacedFeatures = 20'000'000;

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
  kNone, kNotRead, kLayer, kSfigOrg, kSfigLocate, kPolyline, kLine, kCircle, kArc, kLinearDim,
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
  // Drawn features this reader does not bring in: told after the import.
  static const std::string_view notRead[] = {
      "point_marker_feature", "ellipse_feature", "ellipse_arc_feature", "spline_feature",
      "clothoid_feature", "externally_defined_symbol_feature", "balloon_feature",
      "externally_defined_hatch_feature", "fill_area_style_colour_feature",
      "fill_area_style_hatching_feature", "fill_area_style_tiles_feature"};
  for (std::string_view n : notRead)
    if (n == name) return Feature::kNotRead;
  return Feature::kNone;
}

/// A line of the data section that is no feature instance the reader can
/// read ("#n = name(...)"): no "=" and "(" in it, a name that is no
/// identifier, or a name one byte off a feature name of the format. The
/// comment markers around each instance ("/*SXF", "SXF*/") and blank lines
/// are none.
bool UnreadableDataLine(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.empty() || line.substr(0, 2) == "/*" ||
      (line.size() >= 2 && line.substr(line.size() - 2) == "*/"))
    return false;
  const std::size_t eq = line.find('=');
  const std::size_t paren = line.find('(');
  if (eq == std::string_view::npos || paren == std::string_view::npos || paren < eq) return true;
  std::string_view name = line.substr(eq + 1, paren - eq - 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return true;
  for (const char c : name)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return true;
  static const std::string_view kNames[] = {
      "pre_defined_font_feature", "user_defined_font_feature", "pre_defined_colour_feature",
      "user_defined_colour_feature", "width_feature", "text_font_feature", "drawing_sheet_feature",
      "layer_feature", "drawing_attribute_feature", "attribute_feature", "point_marker_feature",
      "line_feature", "polyline_feature", "circle_feature", "arc_feature", "ellipse_feature",
      "ellipse_arc_feature", "text_string_feature", "spline_feature", "clothoid_feature",
      "sfig_org_feature", "sfig_locate_feature", "externally_defined_symbol_feature", "linear_dim_feature",
      "curve_dim_feature", "angular_dim_feature", "radius_dim_feature", "diameter_dim_feature",
      "label_feature", "balloon_feature", "externally_defined_hatch_feature",
      "fill_area_style_colour_feature", "fill_area_style_hatching_feature", "fill_area_style_tiles_feature",
      "composite_curve_org_feature"};
  for (std::string_view n : kNames) {
    if (n == name) return false;
    if (n.size() != name.size()) continue;
    int diff = 0;
    for (std::size_t k = 0; k < n.size(); ++k) diff += n[k] != name[k];
    if (diff == 1) return true;
  }
  return false;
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
    case Feature::kNotRead:
      break;
  }
  return {};
}

// The sheet of drawing_sheet_feature(name, size, orientation, width,
// height): size 0 to 4 is A0 to A4, 9 a free size given by width and
// height (taken as the smallest A paper that holds it); orientation 0 is
// portrait, 1 landscape. The sheet's lower-left corner is the origin.
// A sheet this program has not leaves the page's own.
TCADPanel::Sheet SheetOf(std::string_view rest) {
  TCADPanel::Sheet sheet;
  const std::size_t close = rest.rfind(')');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  // The last four fields, from the right: the name may hold commas.
  double v[4] = {};
  for (int i = 3; i >= 0; --i) {
    const std::size_t comma = rest.rfind(',');
    if (comma == std::string_view::npos) return sheet;
    std::string_view f = rest.substr(comma + 1);
    rest = rest.substr(0, comma);
    while (!f.empty() && (f.front() == ' ' || f.front() == '\\' || f.front() == '\'')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\'')) f.remove_suffix(1);
    const auto r = std::from_chars(f.data(), f.data() + f.size(), v[i]);
    if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(v[i])) return sheet;
  }
  static const double kLong[5] = {1189, 841, 594, 420, 297}, kShort[5] = {841, 594, 420, 297, 210};
  int paper = -1;
  bool landscape = v[1] == 1;
  if (v[0] >= 0 && v[0] <= 4 && v[0] == std::floor(v[0])) {
    paper = static_cast<int>(v[0]);
  } else if (v[0] == 9 && v[2] > 0 && v[3] > 0) {
    landscape = v[2] >= v[3];
    const double l = std::max(v[2], v[3]), s = std::min(v[2], v[3]);
    for (int p = 4; p >= 0 && paper < 0; --p)
      if (l <= kLong[p] + 0.5 && s <= kShort[p] + 0.5) paper = p;
  }
  if (paper < 0) return sheet;
  sheet.Paper = paper;
  sheet.Orientation = landscape ? 0 : 1;
  return sheet;
}

class SxfLoader {
 public:
  explicit SxfLoader(TCADPanel& panel) : panel_(panel) {}

  /// Returns the error text ("" after a complete read).
  std::string Load(std::string_view text) {
    lines_ = Lines(text);
    panel_.ReadFailedLine = 0;
    panel_.ReadCutShort = false;
    try {
      // A line of the data section that is no feature the reader can read
      // fails the read as a field that does not convert does, rather than
      // losing its feature without a word.
      bool data = false;
      for (line_ = 0; line_ < lines_.size(); ++line_) {
        const std::string_view l = lines_[line_];
        if (!data) {
          data = l.substr(0, 5) == "DATA;";
        } else if (l.substr(0, 7) == "ENDSEC;") {
          data = false;
        } else if (UnreadableDataLine(l)) {
          throw SyntaxError{};
        }
        FirstPass(l);
      }
    } catch (const SyntaxError&) {
      panel_.ReadFailedLine = static_cast<long>(line_) + 1;
      return "SXF Syntax Error Line is : 0";
    }
    if (figs_.empty()) return "SXF Syntax Error Line is : 0";
    for (const auto& [line, name, place] : pendingLocates_) {
      for (std::size_t k = 0; k < figs_.size(); ++k)
        if (figs_[k].Name == name) {
          locates_.emplace(line, Locate{k, place});
          break;
        }
    }
    try {
      // The features after the last figure are the drawing sheet's own.
      std::vector<std::size_t> open;
      Expand(figs_.back().End + 1, lines_.size(), Placement{}, open);
    } catch (const SyntaxError&) {
      panel_.ReadFailedLine = static_cast<long>(line_) + 1;
      return "SXF Syntax Error Line is : " + std::to_string(line_);
    }
    return {};
  }

 private:
  void FirstPass(std::string_view line) {
    std::size_t paren;
    const std::string_view name = FeatureName(line, paren);
    if (name == "drawing_sheet_feature") {
      panel_.FileSheet = SheetOf(line.substr(paren + 1));
      return;
    }
    const Feature f = FeatureOf(name);
    if (f != Feature::kLayer && f != Feature::kSfigOrg && f != Feature::kSfigLocate) return;
    const auto v = FieldsOf(f, line.substr(paren + 1));
    if (f == Feature::kLayer) {
      layers_.push_back(Field(v, 0));
      panel_.FindOrAddLayer(Field(v, 0));
    } else if (f == Feature::kSfigOrg) {
      const std::size_t begin = figs_.empty() ? 0 : figs_.back().End + 1;
      figs_.push_back({Field(v, 0), begin, line_});
    } else {
      pendingLocates_.push_back(
          {line_, Field(v, 1), Placement::Locate(Num(v, 2), Num(v, 3), Num(v, 4), Num(v, 5), Num(v, 6))});
    }
  }

  /// Reads the features of lines [begin, end) under `place`; each figure
  /// placed there is expanded in turn (never inside itself).
  void Expand(std::size_t begin, std::size_t end, const Placement& place, std::vector<std::size_t>& open) {
    for (std::size_t i = begin; i < end && i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      std::size_t paren;
      const std::string_view name = FeatureName(line, paren);
      const Feature f = FeatureOf(name);
      if (f == Feature::kNone || f == Feature::kLayer || f == Feature::kSfigOrg) continue;
      if (placed_ >= kMaxPlacedFeatures) return;
      if (f == Feature::kSfigLocate) {
        const auto at = locates_.find(i);
        if (at == locates_.end()) continue;  // names no figure (an attribute)
        const std::size_t k = at->second.Figure;
        if (open.size() >= kMaxNesting || std::find(open.begin(), open.end(), k) != open.end()) continue;
        open.push_back(k);
        Expand(figs_[k].Begin, figs_[k].End, at->second.Place.In(place), open);
        open.pop_back();
        continue;
      }
      ++placed_;
      if (f == Feature::kNotRead) {
        panel_.CountNotRead(name);
        continue;
      }
      line_ = i;
      place_ = place;
      SecondPass(f, FieldsOf(f, line.substr(paren + 1)));
    }
  }

  std::string LayerName(int n) const {
    if (n >= 1 && static_cast<std::size_t>(n) <= layers_.size()) return layers_[static_cast<std::size_t>(n - 1)];
    return std::to_string(static_cast<long long>(n) - 1);
  }
  // A point (x, y) of the file, placed.
  double PX(double x, double y) const { return place_.A * x + place_.B * y + place_.X; }
  double PY(double x, double y) const { return place_.C * x + place_.D * y + place_.Y; }
  // A length, placed (the mean scale of a stretched placement).
  double L(double l) const { return l * std::sqrt(std::fabs(place_.Det())); }
  // A direction (radians), placed.
  double Dir(double a) const {
    return std::atan2(place_.C * std::cos(a) + place_.D * std::sin(a), place_.A * std::cos(a) + place_.B * std::sin(a));
  }
  // A direction (radians), placed, kept as it is where the placement does
  // not turn it.
  double Turn(double a) const { return a + std::remainder(Dir(a) - a, 2 * kPi); }
  // A counter-clockwise range of directions from s to e (radians), placed:
  // it keeps its span, and a mirror runs it from the placed end.
  void Range(double& s, double& e) const {
    const double span = e - s;
    if (place_.Det() < 0) {
      s = Dir(e);
    } else {
      // Turned by the placement's own turn at s, so an unturned placement
      // keeps the angles as they are.
      s = Turn(s);
    }
    e = s + span;
  }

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
          panel_.AddLine(0, width, PX(xs[i - 1], ys[i - 1]), PY(xs[i - 1], ys[i - 1]), PX(xs[i], ys[i]),
                         PY(xs[i], ys[i]), colour, layer);
        break;
      }
      case Feature::kLine: {
        Int(v, 2);
        const int width = Int(v, 3);
        const double x1 = Num(v, 4), y1 = Num(v, 5), x2 = Num(v, 6), y2 = Num(v, 7);
        panel_.AddLine(0, width, PX(x1, y1), PY(x1, y1), PX(x2, y2), PY(x2, y2), colour, layer);
        break;
      }
      case Feature::kCircle: {
        Int(v, 2);
        const int width = Int(v, 3);
        const double cx = Num(v, 4), cy = Num(v, 5);
        panel_.AddCircle(0, width, PX(cx, cy), PY(cx, cy), L(Num(v, 6)), colour, layer);
        break;
      }
      case Feature::kArc: {
        Int(v, 2);
        const int width = Int(v, 3);
        double s = Num(v, 8), e = Num(v, 9);
        // Clockwise: the counter-clockwise arc from the end to the start.
        if (Int(v, 7) == 1) std::swap(s, e);
        const double cx = Num(v, 4), cy = Num(v, 5), r = Num(v, 6);
        s *= kDeg, e *= kDeg;
        // The panel moves a start above the end one turn back: the span
        // is kept through the placement.
        if (s > e) s -= 2 * kPi;
        Range(s, e);
        panel_.AddArc(0, width, PX(cx, cy), PY(cx, cy), L(r), s, e, colour, layer);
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
        panel_.AddLinearDim(Int(v, 22), Int(v, 27), PX(tx, ty), PY(tx, ty), PX(x1, y1), PY(x1, y1),
                            PX(x2, y2), PY(x2, y2), Turn(dir), colour, Field(v, 34), layer);
        break;
      }
      case Feature::kAngularDim: {
        Int(v, 2), Int(v, 3);
        const double cx = Num(v, 4), cy = Num(v, 5);
        double s = Num(v, 7), e = Num(v, 8);
        if (s > e) s -= 360;
        const double d1 = std::hypot(Num(v, 10) - cx, Num(v, 11) - cy);
        const double d2 = std::hypot(Num(v, 17) - cx, Num(v, 18) - cy);
        const double tx = Num(v, 36), ty = Num(v, 37);
        s *= kDeg, e *= kDeg;
        Range(s, e);
        panel_.AddAngularDim(Int(v, 23), Int(v, 28), PX(tx, ty), PY(tx, ty), PX(cx, cy), PY(cx, cy), s, e,
                             L(d1), L(d2), colour, Field(v, 35), layer);
        break;
      }
      case Feature::kRadiusDim: {
        Int(v, 2), Int(v, 3);
        const double cx = Num(v, 4), cy = Num(v, 5);
        const double r = std::hypot(Num(v, 10) - cx, Num(v, 11) - cy);
        const double tx = Num(v, 16), ty = Num(v, 17);
        panel_.AddRadiusDim(Int(v, 8), colour, PX(tx, ty), PY(tx, ty), PX(cx, cy), PY(cx, cy), L(r), 0,
                            Field(v, 15), layer);
        break;
      }
      case Feature::kDiameterDim: {
        Int(v, 2), Int(v, 3);
        const double ax = Num(v, 10), ay = Num(v, 11), bx = Num(v, 15), by = Num(v, 16);
        const double tx = Num(v, 21), ty = Num(v, 22), mx = (ax + bx) / 2, my = (ay + by) / 2;
        panel_.AddDiameterDim(Int(v, 8), Int(v, 13), PX(tx, ty), PY(tx, ty), PX(mx, my), PY(mx, my),
                              L(std::hypot(bx - ax, by - ay) / 2), colour, Field(v, 20), layer);
        break;
      }
      case Feature::kText: {
        double x = Num(v, 4), y = Num(v, 5);
        const double h = Num(v, 6), w = Num(v, 7);
        const double angle = Num(v, 9) * kDeg;
        // The base point moves along the text and across it (a text at 0
        // degrees: along x and y).
        double along = 0, across = 0;
        switch (Int(v, 11)) {
          case 2: along = -w / 2; break;
          case 5: along = -w / 2, across = -h / 2; break;
          case 7: across = -h; break;
          case 8: along = -w / 2, across = -h; break;
          case 9: along = -w, across = -h; break;
          default: break;
        }
        if (along != 0 || across != 0) {
          const double c = std::cos(angle), s = std::sin(angle);
          x += along * c - across * s;
          y += along * s + across * c;
        }
        panel_.AddText(colour, Field(v, 3), PX(x, y), PY(x, y), Turn(angle), L(h), layer);
        break;
      }
      case Feature::kLabel: {
        const auto xs = NumList(Field(v, 5));
        const auto ys = NumList(Field(v, 6));
        if (xs.size() < 2 || ys.size() < 2) throw SyntaxError{};
        panel_.AddLeaderText(Int(v, 7), colour, PX(xs[0], ys[0]), PY(xs[0], ys[0]), PX(xs[1], ys[1]),
                             PY(xs[1], ys[1]), Field(v, 11), layer);
        break;
      }
      default:
        break;
    }
  }

  struct PendingLocate {
    std::size_t Line;
    std::string Name;
    Placement Place;
  };

  TCADPanel& panel_;
  std::vector<std::string_view> lines_;
  std::size_t line_ = 0;  // the line being read
  std::vector<std::string> layers_;
  std::vector<Tsfig> figs_;
  std::vector<PendingLocate> pendingLocates_;
  std::unordered_map<std::size_t, Locate> locates_;  // by line
  long long placed_ = 0;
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
  // A file cut short fails on the line it lacks; what was read stays. A
  // file without its closing line that failed on its last line, left
  // without its line end, was cut inside that record.
  if (!EndsWhole(bytes, lines)) {
    const bool unended = !bytes.empty() && bytes.back() != '\n';
    if (errorText.empty()) {
      errorText = "SXF Syntax Error Line is : " + std::to_string(lines + 1);
      ReadFailedLine = lines + 1;
    }
    ReadCutShort = ReadFailedLine > lines || (ReadFailedLine == lines && unended);
  }
}

}  // namespace qz
