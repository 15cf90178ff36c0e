// BMI data-file import. Numbers are read as the C runtime's scan functions
// read them: each conversion skips leading blanks, then takes at most its
// width of characters.
#include "files/bmi_import.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/text_utils.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/binary_stream.h"
#include "platform/numbers.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;

/// Scans conversions one after the other from a start column.
class Scan {
 public:
  Scan(std::string_view line, std::size_t column) : s_(line), pos_(column) {}

  bool E(int width, double& out) {
    if (!SkipBlanks()) return false;
    const std::string t(s_.substr(pos_, static_cast<std::size_t>(width)));
    double v = 0;
    const size_t used = platform::ParseNumberPrefix(t, v);
    if (used == 0 || !std::isfinite(v)) return false;
    pos_ += used;
    out = v;
    return true;
  }
  bool I(int width, int& out) {
    if (!SkipBlanks()) return false;
    const std::string t(s_.substr(pos_, static_cast<std::size_t>(width)));
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 0);
    if (end == t.c_str() || v < -2147483647L || v > 2147483647L) return false;
    pos_ += static_cast<std::size_t>(end - t.c_str());
    out = static_cast<int>(v);
    return true;
  }
  bool Literal(char c) {
    if (pos_ >= s_.size() || s_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  /// True when nothing but blanks follows what was read.
  bool RestBlank() const {
    for (std::size_t k = pos_; k < s_.size(); ++k)
      if (s_[k] != ' ' && s_[k] != '\t') return false;
    return true;
  }
  /// n E12 fields in a row.
  bool E12(double* out, int n) {
    for (int k = 0; k < n; ++k)
      if (!E(12, out[k])) return false;
    return true;
  }

 private:
  bool SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    return pos_ < s_.size();
  }
  std::string_view s_;
  std::size_t pos_;
};

int LineTypeCode(char c) {
  switch (c) {
    case '3': return 1;
    case '4': return 2;
    case '5': return 3;
    case '6': return 4;
    default: return 0;
  }
}

char At(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : ' '; }

/// The lines of the text as C text mode gives them: CRLF as LF; a last
/// line without its end is a line too. `ended` tells which had an end.
struct Lines {
  std::vector<std::string_view> line;
  std::vector<bool> ended;
  explicit Lines(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t e = text.find('\n', at);
      const bool hasEnd = e != std::string_view::npos;
      if (!hasEnd) e = text.size();
      std::string_view l = text.substr(at, e - at);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      line.push_back(l);
      ended.push_back(hasEnd);
      at = e + 1;
    }
  }
};

/// A dimension text of a card: ends at two blanks in a row or at a
/// single-byte control character.
std::string CardText(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) break;
    if (c == ' ' && i + 1 < s.size() && s[i + 1] == ' ') break;
    out += static_cast<char>(c);
  }
  return out;
}

class BmiReader {
 public:
  BmiReader(TMDIChild& doc, const BmiImportSettings& s) : doc_(doc), set_(s) {}

  /// False when the file was cut short: its last line has no line end, or it
  /// ends inside a record (its partial record is not made).
  bool Run(std::string_view text) {
    Lines l(text);
    cut_ = !text.empty() && text.back() != '\n';
    if (l.line.empty()) return !cut_;
    if (l.line[0].find("BMI DOUBLE DATA FORMAT") != std::string_view::npos) {
      Keyword(l);
    } else {
      // A card without its line end may have lost some of its columns.
      if (cut_) l.line.pop_back(), l.ended.pop_back();
      Fixed(l);
    }
    return !cut_;
  }

 private:
  // ---- keyword dialect: property values kept for the whole file
  struct Props {
    char ltyp = '0';
    int iipt = 1, ityp = 0;
    double stx = 0, sty = 0, edx = 0, edy = 0, rads = 0, ctx = 0, cty = 0, sang = 0, eang = 0;
    double txx = 0, txy = 0, e1x = 0, e1y = 0, e2x = 0, e2y = 0, cosv = 1, sinv = 0, dimv = 0;
    double ang1 = 0, ang2 = 0;
    std::string text = " ";
  } p_;

  // A value with more than blanks after it ran into the next line (a line
  // end the file lost): noted, the value taken as the format takes it.
  bool Pair(std::string_view v, double& a, double& b) {
    Scan s(v, 0);
    const bool ok = s.E(23, a) && s.Literal(',') && s.E(23, b);
    if (ok && !s.RestBlank()) joined_ = true;
    return ok;
  }
  bool One(std::string_view v, double& a) {
    Scan s(v, 0);
    const bool ok = s.E(23, a);
    if (ok && !s.RestBlank()) joined_ = true;
    return ok;
  }
  bool Int(std::string_view v, int& a) {
    Scan s(v, 0);
    const bool ok = s.I(1 << 20, a);
    if (ok && !s.RestBlank()) joined_ = true;
    return ok;
  }
  bool joined_ = false;

  // The properties a record gives, one bit each.
  enum : unsigned {
    kLtyp = 1u << 0, kStxy = 1u << 1, kEdxy = 1u << 2, kIipt = 1u << 3, kRads = 1u << 4,
    kCtrp = 1u << 5, kSang = 1u << 6, kEang = 1u << 7, kItyp = 1u << 8, kTxtp = 1u << 9,
    kExy1 = 1u << 10, kExy2 = 1u << 11, kEab1 = 1u << 12, kDimv = 1u << 13, kText = 1u << 14,
    kAng1 = 1u << 15, kAng2 = 1u << 16,
  };
  static unsigned KeyBit(std::string_view key) {
    static const std::pair<std::string_view, unsigned> kKeys[] = {
        {" LTYP", kLtyp}, {" STXY", kStxy}, {" EDXY", kEdxy}, {" IIPT", kIipt}, {" RADS", kRads},
        {" CTRP", kCtrp}, {" SANG", kSang}, {" EANG", kEang}, {" ITYP", kItyp}, {" TXTP", kTxtp},
        {" EXY1", kExy1}, {" EXY2", kExy2}, {" EAB1", kEab1}, {" DIMV", kDimv}, {" TEXT", kText},
        {" ANG1", kAng1}, {" ANG2", kAng2}};
    for (const auto& [name, bit] : kKeys)
      if (key == name) return bit;
    return 0;
  }
  /// The properties the element of a record is made of (the line type, the
  /// unused measured value and the kind's defaults aside).
  unsigned Needed(std::string_view record) const {
    if (record == "LINE") return kStxy | kEdxy;
    if (record == "CIRC") return kCtrp | kRads | (p_.iipt == 2 ? kSang | kEang : 0u);
    switch (p_.ityp) {
      case 1:
      case 2:
      case 3: return kItyp | kTxtp | kExy1 | kExy2 | kEab1 | kText;
      case 5:
      case 6: return kItyp | kTxtp | kCtrp | kRads | kText;
      case 7: return kItyp | kTxtp | kExy1 | kExy2 | kAng1 | kAng2 | kText;
      default: return kItyp;
    }
  }

  /// The properties a record of the kind reads: one it gives of another
  /// kind only is a record it ran into (a line end or keyword lost).
  static unsigned Reads(std::string_view record) {
    if (record == "LINE") return kLtyp | kStxy | kEdxy;
    if (record == "CIRC") return kLtyp | kIipt | kRads | kCtrp | kSang | kEang;
    return kItyp | kTxtp | kExy1 | kExy2 | kEab1 | kDimv | kText | kCtrp | kRads | kAng1 | kAng2;
  }

  /// Stores one property line of a record; false when its value does not scan.
  bool Property(std::string_view line, bool ended) {
    const std::string_view key = line.substr(0, 5);
    const std::string_view v = line.size() > 6 ? line.substr(6) : std::string_view{};
    if (key == " LTYP") p_.ltyp = v.empty() ? ' ' : v[0];
    else if (key == " STXY") return Pair(v, p_.stx, p_.sty);
    else if (key == " EDXY") return Pair(v, p_.edx, p_.edy);
    else if (key == " IIPT") return Int(v, p_.iipt);
    else if (key == " RADS") return One(v, p_.rads);
    else if (key == " CTRP") return Pair(v, p_.ctx, p_.cty);
    else if (key == " SANG") return One(v, p_.sang);
    else if (key == " EANG") return One(v, p_.eang);
    else if (key == " ITYP") return Int(v, p_.ityp);
    else if (key == " TXTP") return Pair(v, p_.txx, p_.txy);
    else if (key == " EXY1") return Pair(v, p_.e1x, p_.e1y);
    else if (key == " EXY2") return Pair(v, p_.e2x, p_.e2y);
    else if (key == " EAB1") return Pair(v, p_.cosv, p_.sinv);
    else if (key == " DIMV") return One(v, p_.dimv);
    else if (key == " ANG1") return One(v, p_.ang1);
    else if (key == " ANG2") return One(v, p_.ang2);
    else if (key == " TEXT") {
      std::string t(v);
      if (ended) t += ' ';  // the line end, as a control character, becomes a blank
      for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
      p_.text = t.empty() ? " " : t;
    }
    return true;
  }

  void Keyword(const Lines& l) {
    std::size_t i = 1;
    // Properties right after the first line belong to a record line the
    // file lost.
    if (i < l.line.size() && !l.line[i].empty() && l.line[i][0] == ' ') ++damaged_;
    while (i < l.line.size()) {
      const std::string_view line = l.line[i];
      const std::string_view key = line.substr(0, 4);
      const bool record = At(line, 0) != ' ' && (key == "LINE" || key == "CIRC" || key == "DIMI");
      ++i;
      if (!record) {
        // Properties after a line that is no keyword (not four capitals
        // first), or after one a byte off a keyword this format reads,
        // are those of a record the file lost.
        const bool props = i < l.line.size() && !l.line[i].empty() && l.line[i][0] == ' ';
        if (props && (line.empty() || line[0] != ' ') &&
            (!Keywordish(line) || OneOff(key, "LINE") || OneOff(key, "CIRC") || OneOff(key, "DIMI")))
          ++damaged_;
        continue;
      }
      if (key == "CIRC") p_.iipt = 1;
      if (key == "DIMI") p_.ityp = 0;
      bool good = true, twice = false, offKey = false;
      joined_ = false;
      unsigned given = 0;
      bool ended = l.ended[i - 1];
      while (i < l.line.size() && At(l.line[i], 0) == ' ') {
        if (good) {
          good = Property(l.line[i], l.ended[i]);
          const unsigned bit = KeyBit(l.line[i].substr(0, 5));
          twice |= (given & bit) != 0;
          offKey |= bit == 0 && OneOffKey(l.line[i].substr(0, 5));
          if (good) given |= bit;
        }
        ended = l.ended[i];
        ++i;
      }
      // The record ends at the next record line, or at the end of the file.
      // There nothing shows that it is whole but the record itself: one
      // whose last line has no line end, or that lacks a value its element
      // is made of, is where the file was cut, and is not made.
      if (i == l.line.size() && (!ended || (good && (Needed(key) & ~given) != 0))) {
        cut_ = true;
        return;
      }
      // A value that does not scan, a property given twice (the record
      // ran into the next one), one of another kind of record, a key a
      // byte off one this format reads, or a record that gives none of the
      // values its element is made of (its property lines lost; a DIMI
      // record's type, which each record starts without, among them): the
      // file is damaged there. A property the record does not give keeps
      // the value the records before gave it, as the format has it. The
      // record is made as the format makes it.
      const unsigned needed = Needed(key);
      const bool none = needed != 0 && (given & needed) == 0;
      if (!good || twice || offKey || none || joined_ || (given & ~Reads(key)) != 0) ++damaged_;
      if (good) MakeKeywordRecord(key);
    }
  }

  static bool Keywordish(std::string_view line) {
    if (line.size() < 4) return false;
    for (std::size_t k = 0; k < 4; ++k)
      if (line[k] < 'A' || line[k] > 'Z') return false;
    return true;
  }

  /// True when `s` differs from `word` (of the same length) in one byte.
  // A property key one byte off a key this format reads.
  static bool OneOffKey(std::string_view key) {
    for (std::string_view k : {" LTYP", " STXY", " EDXY", " IIPT", " RADS", " CTRP", " SANG", " EANG", " ITYP",
                               " TXTP", " EXY1", " EXY2", " EAB1", " DIMV", " TEXT", " ANG1", " ANG2"})
      if (OneOff(key, k)) return true;
    return false;
  }

  static bool OneOff(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    int diff = 0;
    for (std::size_t k = 0; k < s.size(); ++k) diff += s[k] != word[k];
    return diff == 1;
  }

  void MakeKeywordRecord(std::string_view key) {
    if (key == "LINE") {
      doc_.AddLine(set_.PenLine, LineTypeCode(p_.ltyp), 1, p_.stx, p_.sty, p_.edx, p_.edy, 0);
    } else if (key == "CIRC") {
      if (p_.iipt == 2)
        doc_.AddArc(set_.PenLine, LineTypeCode(p_.ltyp), 1, p_.ctx, p_.cty, p_.rads,
                    DegToRad(p_.sang), DegToRad(p_.eang), 0);
      else
        doc_.AddCircle(set_.PenLine, LineTypeCode(p_.ltyp), 1, p_.ctx, p_.cty, p_.rads, 0);
    } else {
      Dimension(p_.ityp, p_.text);
    }
  }

  /// A dimension of the keyword values (also used by the card dialect's types 1-7).
  void Dimension(int type, const std::string& text) {
    DimGeometry g;
    if (type >= 1 && type <= 3) {
      double dir = std::acos(std::max(-1.0, std::min(1.0, p_.cosv)));
      if (p_.sinv < 0) dir = 2 * kPi - dir;
      const double v[] = {p_.txx, p_.txy, p_.e1x, p_.e1y, p_.e2x, p_.e2y, dir};
      std::copy(std::begin(v), std::end(v), g.Values);
      g.Flags[1] = 9, g.Flags[2] = 9;
      doc_.AddLinearDim(set_.PenDim, 1, g, text, "", "", 0);
    } else if (type == 5) {
      const double v[] = {p_.txx, p_.txy, p_.ctx, p_.cty, p_.rads, 0};
      std::copy(std::begin(v), std::end(v), g.Values);
      g.Flags[0] = 9;
      doc_.AddRadiusDim(set_.PenDim, 1, g, text, "", "", 0);
    } else if (type == 6) {
      const double v[] = {p_.txx, p_.txy, p_.ctx, p_.cty, p_.rads};
      std::copy(std::begin(v), std::end(v), g.Values);
      g.Flags[0] = 9, g.Flags[1] = 9;
      doc_.AddDiameterDim(set_.PenDim, 1, g, text, "", "", 0);
    } else if (type == 7) {
      const double a1 = DegToRad(p_.ang1), a2 = DegToRad(p_.ang2);
      double cx, cy;
      if (!IntersectLines(p_.e1x, p_.e1y, p_.e1x + 100 * std::cos(a1), p_.e1y + 100 * std::sin(a1),
                          p_.e2x, p_.e2y, p_.e2x + 100 * std::cos(a2), p_.e2y + 100 * std::sin(a2),
                          cx, cy))
        return;  // parallel lines: no angle
      const double v[] = {p_.txx, p_.txy, cx, cy, a1, a2, PointDistance(cx, cy, p_.e1x, p_.e1y),
                          PointDistance(cx, cy, p_.e2x, p_.e2y)};
      std::copy(std::begin(v), std::end(v), g.Values);
      g.Flags[0] = 9, g.Flags[1] = 9;
      doc_.AddAngleDim(set_.PenDim, 1, g, text, "", "", 0);
    }
  }

  // ---- card dialect
  void Fixed(const Lines& l) {
    std::size_t i = 0;
    auto next = [&](std::string_view& card) {
      if (i >= l.line.size()) return false;
      card = l.line[i++];
      return true;
    };
    // A record that runs out of cards is where the file was cut.
    auto more = [&](std::string_view& card) {
      if (next(card)) return true;
      cut_ = true;
      return false;
    };
    std::string_view card;
    // A number of an element that does not scan is a damaged card.
    auto scanned = [this](bool ok) {
      if (!ok) ++damaged_;
      return ok;
    };
    while (next(card)) {
      const std::string_view key = card.substr(0, 4);
      const int lt = LineTypeCode(At(card, 7));
      // A card runs to column 80 (82 with its line end's room): a longer
      // one holds the next card (a line end lost); a key that is neither
      // blank nor four capitals is a keyword the file lost.
      if (card.size() > 82 ||
          (!Keywordish(card) && card.find_first_not_of(' ') < std::min<std::size_t>(card.size(), 4)))
        ++damaged_;
      double v[8];
      if (key == "PONT") {
        if (scanned(Scan(card, 4).E12(v, 2))) doc_.AddPoint(set_.PenLine, v[0], v[1], 0);
      } else if (key == "LINE") {
        if (scanned(Scan(card, 16).E12(v, 4))) doc_.AddLine(set_.PenLine, lt, 1, v[0], v[1], v[2], v[3], 0);
      } else if (key == "CIRC") {
        const char kind = At(card, 19);
        if (card.size() < 21) ++damaged_;  // ends before the kind of circle
        if (kind == '1' && scanned(Scan(card, 20).E12(v, 3)))
          doc_.AddCircle(set_.PenLine, lt, 1, v[0], v[1], v[2], 0);
        if (kind == '2' && scanned(Scan(card, 20).E12(v, 5)))
          doc_.AddArc(set_.PenLine, lt, 1, v[0], v[1], v[2], DegToRad(v[3]), DegToRad(v[4]), 0);
      } else if (key == "ELPS") {
        double abc[3], c2[6];
        int flag = 1;
        const bool ok = Scan(card, 16).E12(abc, 3) && Scan(card, 59).I(1, flag);
        std::string_view second;
        if (!more(second)) break;
        if (!ok) ++damaged_;
        if (ok && flag == 0 && scanned(Scan(second, 4).E12(c2, 6))) {
          double s = PseudoAngleToRadian(VectorPseudoAngle(c2[0], c2[1], c2[2], c2[3]));
          double e = PseudoAngleToRadian(VectorPseudoAngle(c2[0], c2[1], c2[4], c2[5]));
          if (std::fabs(s - e) < 0.00005) {
            s = 0, e = 2 * kPi;
          } else {
            NormalizeArcAngles(s, e);
          }
          doc_.AddEllipse(set_.PenLine, lt, 1, c2[0], c2[1], DegToRad(abc[2]), abc[0] * 0.5,
                          abc[1] * 0.5, s, e, 0);
        }
      } else if (key == "SPLN") {
        int n = 0;
        if (!scanned(Scan(card.substr(0, std::min<std::size_t>(card.size(), 28)), 25).I(3, n))) continue;
        n = std::min(n, 100);
        std::vector<tgDPoint> pts;
        bool good = true;
        for (int k = 0; k < n && good; ++k) {
          std::string_view pc;
          if (!more(pc)) return;
          good = Scan(pc, 4).E12(v, 2);
          pts.push_back({v[0], v[1]});
        }
        if (!scanned(good)) continue;
        if (n == 2)
          doc_.AddLine(set_.PenLine, lt, 1, pts[0].x, pts[0].y, pts[1].x, pts[1].y, 0);
        else
          doc_.AddCurve(set_.PenLine, lt, 1, pts.data(), n, 0, 0);
      } else if (key == "DIMI") {
        if (!CardDimension(card, more)) return;
      } else if (key == "SUPT") {
        int flag = 0, tenths = 0;
        double hxy[3];
        const bool ok = Scan(card.substr(0, std::min<std::size_t>(card.size(), 20)), 16).I(4, flag) &&
                        Scan(card.substr(0, std::min<std::size_t>(card.size(), 30)), 24).I(6, tenths) &&
                        Scan(card, 30).E12(hxy, 3);
        std::string_view t;
        if (ok && flag == 0 && !more(t)) return;
        if (!more(t)) return;
        if (!scanned(ok)) continue;
        std::string raw(t.substr(0, std::min<std::size_t>(t.size(), 43)));
        for (std::size_t k = 0; k + 1 < raw.size() && k < 42; ++k)
          if (raw[k] == '\0' && raw[k + 1] == ' ') raw[k] = '\x81', raw[k + 1] = '\x40';
        const std::string text = CardText(raw.size() > 4 ? std::string_view(raw).substr(4) : "");
        doc_.AddText(set_.PenText, hxy[1], hxy[2], tenths * 0.017453292519943295 * 0.1,
                     TruncTo4Decimals(hxy[0]), text, set_.FontName, 0, 0);
      } else if (OneOff(key, "PONT") || OneOff(key, "LINE") || OneOff(key, "CIRC") || OneOff(key, "ELPS") ||
                 OneOff(key, "SPLN") || OneOff(key, "DIMI") || OneOff(key, "SUPT")) {
        ++damaged_;  // a card one byte off a keyword: a record the file lost
      }
    }
  }

  /// A DIMI record of the card dialect; false at the end of the file.
  template <typename Next>
  bool CardDimension(std::string_view card, Next& next) {
    int type = 0, extra = 0;
    double t3[3];
    const bool ok = Scan(card.substr(0, std::min<std::size_t>(card.size(), 8)), 6).I(2, type) &&
                    Scan(card.substr(0, std::min<std::size_t>(card.size(), 18)), 16).I(2, extra) &&
                    Scan(card, 44).E12(t3, 3);
    const bool known = type == 1 || type == 2 || type == 3 || type == 5 || type == 6 ||
                       type == 7 || type == 9 || type == 10 || type == 11;
    if (!ok) ++damaged_;
    if (!ok || !known) return true;  // the following cards are read as records
    std::string_view geo, skip, text;
    if (!next(geo)) return false;
    if (extra != 0 && !next(skip)) return false;
    if (!next(text)) return false;
    if (type == 10 && !next(text)) return false;
    std::string s = CardText(text.size() > 4 ? text.substr(4, 16) : std::string_view{});
    double g[6];
    const int n = type == 5 || type == 6 ? 3 : type == 9 || type == 10 || type == 11 ? 4 : 6;
    if (!Scan(geo, 4).E12(g, n)) {
      ++damaged_;
      return true;
    }
    p_.txx = t3[0], p_.txy = t3[1];
    if (type <= 3) {
      p_.e1x = g[0], p_.e1y = g[1], p_.e2x = g[2], p_.e2y = g[3], p_.cosv = g[4], p_.sinv = g[5];
      Dimension(type, s);
    } else if (type == 5 || type == 6) {
      p_.ctx = g[0], p_.cty = g[1], p_.rads = g[2];
      Dimension(type, s);
    } else if (type == 7) {
      if (const auto bang = s.find('!'); bang != std::string::npos) s[bang] = '\xDF';
      p_.e1x = g[0], p_.e1y = g[1], p_.e2x = g[2], p_.e2y = g[3], p_.ang1 = g[4], p_.ang2 = g[5];
      Dimension(type, s);
    } else if (type == 9 || type == 10) {
      DimGeometry d;
      const double v[] = {g[0], g[1], g[2], g[3], g[0], g[1]};
      std::copy(std::begin(v), std::end(v), d.Values);
      doc_.AddBaselineDim(set_.PenDim, 1, d, s, "", "", 0);
    } else {
      DimGeometry d;
      const double v[] = {t3[0], t3[1], g[0], g[1], g[0] + g[2], g[1] + g[3]};
      std::copy(std::begin(v), std::end(v), d.Values);
      d.Flags[0] = 9;
      doc_.AddChamferDim(set_.PenDim, 1, d, s, "", "", 0);
    }
    return true;
  }

  TMDIChild& doc_;
  const BmiImportSettings& set_;
  bool cut_ = false;

 public:
  int damaged_ = 0;  // records the file lost or damaged on the way
};

}  // namespace

bool ReadBmiText(TMDIChild& doc, std::string_view text, const BmiImportSettings& settings, int* damaged) {
  // The format has no count and no end record; its lines end with a line
  // end each, so a last line without one is where the file was cut, and so
  // is a last record without all it is made of.
  BmiReader reader(doc, settings);
  const bool whole = reader.Run(text);
  if (damaged) *damaged = reader.damaged_;
  doc.CurrentLayer = 0;
  doc.RefreshPageGrid();
  doc.RefreshLayerGrid();
  return whole;
}

bool ReadBmiFile(TMDIChild& doc, const std::string& path, const BmiImportSettings& settings) {
  std::string bytes;
  if (!platform::LoadFileBytes(path, bytes)) return false;
  ReadBmiText(doc, bytes, settings);
  return true;
}

}  // namespace qz
