#include "shx_sources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/binary_stream.h"
#include "platform/code_page.h"

namespace shxmake {

namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// A number of shape source: a leading 0 makes it hexadecimal.
bool ParseNumber(const std::string& tok, long& v) {
  std::string t = tok;
  t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '(' || c == ')' || std::isspace(static_cast<unsigned char>(c)); }),
          t.end());
  if (t.empty()) return false;
  bool neg = false;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    t.erase(0, 1);
  }
  if (t.empty()) return false;
  const int base = (t.size() > 1 && t[0] == '0') ? 16 : 10;
  char* end = nullptr;
  v = std::strtol(t.c_str(), &end, base);
  if (*end != '\0') return false;
  if (neg) v = -v;
  return true;
}

std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

void Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool ParseShp(std::string_view text, ShpSource& out, std::string* error) {
  out = ShpSource{};
  ShpShape* cur = nullptr;
  bool descriptorPending = false;  // *BIGFONT / *UNIFONT lines are followed by their data
  int lineNo = 0;
  std::size_t pos = 0;
  auto finish = [&](int line) {
    if (cur && cur->declared != int(cur->bytes.size())) {
      Fail(error, line, "shape " + std::to_string(cur->code) + " has " + std::to_string(cur->bytes.size()) +
                            " bytes, its header says " + std::to_string(cur->declared));
      return false;
    }
    return true;
  };
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    if (auto semi = raw.find(';'); semi != std::string_view::npos) raw = raw.substr(0, semi);
    const std::string line = Trim(raw);
    if (line.empty()) {
      if (nl == text.size()) break;
      continue;
    }
    if (line[0] == '*') {
      if (!finish(lineNo)) return false;
      cur = nullptr;
      auto f = Split(std::string_view(line).substr(1));
      std::string head = Trim(f[0]);
      for (auto& c : head) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (head == "BIGFONT") {
        out.kind = ShpSource::kBigfont;
        long nranges = 0;
        if (f.size() < 3 || !ParseNumber(f[2], nranges) || f.size() != std::size_t(3 + 2 * nranges)) {
          Fail(error, lineNo, "malformed *BIGFONT line");
          return false;
        }
        for (long k = 0; k < nranges; ++k) {
          long a = 0, b = 0;
          if (!ParseNumber(f[std::size_t(3 + 2 * k)], a) || !ParseNumber(f[std::size_t(4 + 2 * k)], b)) {
            Fail(error, lineNo, "malformed escape range");
            return false;
          }
          out.ranges.emplace_back(uint16_t(a), uint16_t(b));
        }
        continue;
      }
      long code = 0, n = 0;
      if (head == "UNIFONT") {
        out.kind = ShpSource::kUnifont;
        code = 0;
        descriptorPending = true;
      } else if (!ParseNumber(head, code) || code < 0 || code > 0xFFFF) {
        Fail(error, lineNo, "malformed shape number");
        return false;
      }
      if (f.size() < 2 || !ParseNumber(f[1], n) || n < 0) {
        Fail(error, lineNo, "malformed byte count");
        return false;
      }
      std::string name;
      for (std::size_t k = 2; k < f.size(); ++k) name += (k > 2 ? "," : "") + f[k];
      out.shapes.push_back(ShpShape{uint16_t(code), Trim(name), {}, int(n)});
      cur = &out.shapes.back();
      continue;
    }
    if (!cur) {
      Fail(error, lineNo, "bytes outside a shape");
      return false;
    }
    (void)descriptorPending;
    for (const std::string& tok : Split(line)) {
      if (Trim(tok).empty()) continue;
      long v = 0;
      if (!ParseNumber(tok, v) || v < -128 || v > 255) {
        Fail(error, lineNo, "malformed byte \"" + Trim(tok) + "\"");
        return false;
      }
      cur->bytes.push_back(uint8_t(v & 0xFF));
    }
    if (nl == text.size()) break;
  }
  return finish(lineNo);
}

void AddShpShapes(const ShpSource& src, cadlib::TciSHXFont& font) {
  for (const ShpShape& s : src.shapes) font.AddNewShapeBytes(s.code, s.name, s.bytes);
}

bool ReadHershey(std::string_view text, std::vector<HersheyGlyph>& out, std::string* error) {
  out.clear();
  // Glyph records may continue over several lines; line breaks carry no meaning.
  std::string flat;
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    flat.append(line);
    pos = nl + 1;
  }
  pos = 0;
  while (pos < flat.size()) {
    if (pos + 8 > flat.size()) {
      if (error) *error = "truncated glyph header";
      return false;
    }
    const int count = std::atoi(flat.substr(pos + 5, 3).c_str());
    pos += 8;
    if (count < 1 || pos + 2 * std::size_t(count) > flat.size()) {
      if (error) *error = "glyph " + std::to_string(out.size()) + ": bad vertex count";
      return false;
    }
    HersheyGlyph g;
    g.left = flat[pos] - 'R';
    g.right = flat[pos + 1] - 'R';
    g.strokes.emplace_back();
    for (int k = 1; k < count; ++k) {
      const char a = flat[pos + 2 * std::size_t(k)], b = flat[pos + 2 * std::size_t(k) + 1];
      if (a == ' ' && b == 'R') {
        g.strokes.emplace_back();
      } else {
        g.strokes.back().emplace_back(a - 'R', b - 'R');
      }
    }
    std::erase_if(g.strokes, [](const auto& s) { return s.empty(); });
    pos += 2 * std::size_t(count);
    out.push_back(std::move(g));
  }
  return true;
}

namespace {

// Builds interpreter points: runs of pen-down points, then the end position.
class PointBuilder {
 public:
  PointBuilder() : list_(new cadlib::TList) { cadlib::SHXAddPoint(list_, 0, 0, 0, 0); }
  void Run(const std::vector<std::pair<double, double>>& pts, double bulge = 0) {
    for (std::size_t i = 0; i < pts.size(); ++i)
      cadlib::SHXAddPoint(list_, pts[i].first, pts[i].second, i ? bulge : 0, i ? 1 : 0);
  }
  cadlib::TList* Finish(double endX, double endY) {
    cadlib::SHXAddPoint(list_, endX, endY, 0, 0);
    return list_;
  }

 private:
  cadlib::TList* list_;
};

void AddShape(cadlib::TciSHXFont& font, uint16_t code, const std::string& name, cadlib::TList* points) {
  font.AddNewShape(code, name, points);
  cadlib::SHXFreePoly(points);
}

}  // namespace

void HersheyToFont(const std::vector<HersheyGlyph>& glyphs, const std::string& fontName,
                   cadlib::TciSHXFont& font) {
  font.AddNewShapeBytes(0, fontName, {uint8_t(kHersheyAbove), uint8_t(kHersheyBelow), 0, 0});
  {
    PointBuilder lf;  // line feed: down by one line, pen up
    AddShape(font, 10, "", lf.Finish(0, -(kHersheyAbove + kHersheyBelow + 6)));
  }
  for (std::size_t i = 0; i < glyphs.size() && 32 + i <= 127; ++i) {
    const HersheyGlyph& g = glyphs[i];
    PointBuilder b;
    for (const auto& stroke : g.strokes) {
      std::vector<std::pair<double, double>> pts;
      for (auto [x, y] : stroke) pts.emplace_back(HersheyX(g, x), HersheyY(y));
      b.Run(pts);
    }
    AddShape(font, uint16_t(32 + i), "", b.Finish(g.right - g.left, 0));
  }
  // Plus-minus sign.
  {
    PointBuilder b;
    b.Run({{4, 9}, {22, 9}});
    b.Run({{13, 18}, {13, 0}});
    b.Run({{4, 0}, {22, 0}});
    AddShape(font, 128, "", b.Finish(26, 0));
  }
  // Diameter sign: a circle crossed by a slash.
  {
    PointBuilder b;
    b.Run({{4, 7}, {20, 7}, {4, 7}}, 1);
    b.Run({{3, -2}, {21, 16}});
    AddShape(font, 129, "", b.Finish(24, 0));
  }
}

cadlib::TList* ShapePoints(cadlib::TciSHXFont& font, uint16_t code) {
  auto* list = new cadlib::TList;
  double x = 0, y = 0, scale = 1;
  if (!font.ProcessSymb(code, x, y, scale, false, false, list)) {
    cadlib::SHXFreePoly(list);
    return nullptr;
  }
  cadlib::SHXAddPoint(list, x, y, 0, 0);
  return list;
}

int WriteBigFontFromUnicode(cadlib::TciSHXFont& unifont, const std::string& fontName,
                            const std::string& fileName) {
  cadlib::TciSHXFont big("");
  big.AddNewShapeBytes(0, fontName, {uint8_t(unifont.GetAbove()), uint8_t(unifont.GetBelow()), 0, 0});
  for (int i = 0; i < unifont.GetShapes()->Count(); ++i) {
    const uint16_t code = unifont.Record(i)->Code;
    if (code < 0x80) continue;
    std::string sjis;
    if (!platform::Utf16ToCodePage(std::u16string(1, char16_t(code)), 932, sjis, true) || sjis.size() != 2)
      continue;
    const auto lead = uint8_t(sjis[0]);
    if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) continue;
    cadlib::TList* pts = ShapePoints(unifont, code);
    if (!pts) continue;
    const uint16_t sjisCode = uint16_t(lead * 256 + uint8_t(sjis[1]));
    // Two Unicode characters may share one Shift-JIS code: the first wins.
    bool taken = false;
    for (int k = 1; k < big.GetShapes()->Count() && !taken; ++k) taken = big.Record(k)->Code == sjisCode;
    if (!taken) big.AddNewShape(sjisCode, "", pts);
    cadlib::SHXFreePoly(pts);
  }
  // Index sorted by code after the descriptor, as readers search it.
  std::vector<cadlib::TciSHXRecord*> recs;
  for (int i = 1; i < big.GetShapes()->Count(); ++i) recs.push_back(big.Record(i));
  std::sort(recs.begin(), recs.end(), [](auto* a, auto* b) { return a->Code < b->Code; });

  std::string out = "AutoCAD-86 bigfont 1.0";
  out += "\r\n\x1a";
  auto w16 = [&](uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  const std::size_t n = recs.size() + 1;
  w16(8);
  w16(uint32_t(n));
  w16(2);
  w16(0x81), w16(0x9F), w16(0xE0), w16(0xFC);
  uint32_t offset = uint32_t(out.size() + 8 * n);
  auto entry = [&](const cadlib::TciSHXRecord* r) {
    w16(r->Code);
    w16(r->DefBytes);
    w16(offset & 0xFFFF);
    w16(offset >> 16);
    offset += r->DefBytes;
  };
  entry(big.Record(0));
  for (auto* r : recs) entry(r);
  out.append(big.Record(0)->Data.begin(), big.Record(0)->Data.end());
  for (auto* r : recs) out.append(r->Data.begin(), r->Data.end());
  if (!platform::SaveFileBytes(fileName, out)) return -1;
  return int(recs.size());
}

}  // namespace shxmake
