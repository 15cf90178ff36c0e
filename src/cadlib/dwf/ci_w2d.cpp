#include "cadlib/dwf/ci_w2d.h"


#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "platform/numbers.h"
#include "platform/zlib_calls.h"

namespace cadlib {

namespace {

const char kCorrupt[] = "Corrupt File Error";
const char kExtAscii[] = "ExtASCII error code";
const char kExtBinary[] = "ExtBinary comand format error";
const char kPresetDictionary[] = "compressed block with preset dictionary not supported";

// Extended ASCII opcodes nest (an opcode inside another's operands); real
// streams nest a few levels.
constexpr int kMaxNesting = 64;
// The zlib blocks' dictionary: the preload less its last 2,047 bytes.
constexpr std::size_t kZlibDictionaryLength = 11476;
// Compressed blocks hold further blocks; bounds on depth and on what all
// of a stream's blocks may expand to.
constexpr int kMaxBlockDepth = 8;
constexpr std::size_t kMaxExpanded = std::size_t(1) << 28;

const char* const kExtASCIINames[68] = {
    "Alignment", "Author", "BlockRef", "Background", "BlockMeaning", "Bezier", "Circle",
    "CodePage", "Color", "ColorMap", "Comment", "Comments", "Contour", "Copyright", "Created",
    "Creator", "DashPattern", "Description", "Directory", "DrawingInfo", "Ellipse",
    "Embedded_Font", "EmbedFile", "Embed", "Encryption", "EndOfDwf", "FillPattern",
    "FillPatternScale", "Font", "Glyph", "Gouraud", "Group4PNGImage", "GroupBegin", "GroupEnd",
    "Guid", "GuidList", "Image", "InkedArea", "Keywords", "Layer", "LinePattern",
    "LinesOverwrite", "LineStyle", "LineWeight", "Modified", "NamedView", "Node",
    "NonStdFontList", "Orientation", "PenPattern", "PenPatternOptions", "PenPat_Options",
    "PlotInfo", "PlotOptimized", "Projection", "Psswd", "SignData", "SourceCreated",
    "SourceFilename", "SourceModified", "Text", "Time", "Title", "Units", "URL", "UserData",
    "View", "Viewport"};

bool IsWhite(uint8_t b) { return b == 9 || b == 10 || b == 13 || b == 32; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One UTF-16 code unit of a W2D text: ASCII as it is, every other
// character as the library's "\U+XXXX" escape so that nothing is lost.
void AppendUnit(std::string& out, uint16_t unit) {
  if (unit < 0x80) {
    out.push_back(char(unit));
    return;
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\U+%04X", unsigned(unit));
  out += buf;
}

void AppendColorMapOpcode(std::string& out, const std::array<uint8_t, 1024>& map) {
  out.push_back('{');
  const uint32_t size = 1028;
  for (int i = 0; i < 4; ++i) out.push_back(char((size >> (8 * i)) & 0xFF));
  out.push_back(1);
  out.push_back(0);
  out.push_back(0);  // 256 entries
  for (int i = 0; i < 256; ++i) {
    out.push_back(char(map[std::size_t(i * 4 + 2)]));
    out.push_back(char(map[std::size_t(i * 4 + 1)]));
    out.push_back(char(map[std::size_t(i * 4)]));
    out.push_back(char(map[std::size_t(i * 4 + 3)]));
  }
}

// The lexicographically least de Bruijn sequence of order n over k digits
// (the Lyndon words whose length divides n, in order).
void DeBruijn(int k, int n, std::string& out) {
  std::vector<int> a(std::size_t(k * n), 0);
  std::function<void(int, int)> db = [&](int t, int p) {
    if (t > n) {
      if (n % p == 0)
        for (int j = 1; j <= p; ++j) out.push_back(char('0' + a[std::size_t(j)]));
      return;
    }
    a[std::size_t(t)] = a[std::size_t(t - p)];
    db(t + 1, p);
    for (int j = a[std::size_t(t - p)] + 1; j < k; ++j) {
      a[std::size_t(t)] = j;
      db(t + 1, t);
    }
  };
  db(1, 1);
}

}  // namespace

bool TciEasyStack::Extract(int depth, int32_t& value) {
  if (depth < 0 || depth >= Count()) return false;
  std::size_t at = items_.size() - 1 - std::size_t(depth);
  value = items_[at];
  items_.erase(items_.begin() + std::ptrdiff_t(at));
  return true;
}

const std::array<uint8_t, 1024>& W2DDefaultColorMap() {
  static const std::array<uint8_t, 1024> map = [] {
    std::array<uint8_t, 1024> m{};
    auto set = [&](int i, int r, int g, int b) {
      m[std::size_t(i * 4)] = uint8_t(r);
      m[std::size_t(i * 4 + 1)] = uint8_t(g);
      m[std::size_t(i * 4 + 2)] = uint8_t(b);
      m[std::size_t(i * 4 + 3)] = 255;
    };
    const int first[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                              {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {192, 192, 192},
                              {192, 220, 192}, {166, 202, 240}};
    for (int i = 0; i < 10; ++i) set(i, first[i][0], first[i][1], first[i][2]);
    for (int i = 10; i <= 225; ++i) {
      int k = i - 10;
      set(i, 51 * (k / 36), 51 * ((k / 6) % 6), 51 * (k % 6));
    }
    for (int i = 226; i <= 245; ++i) {
      int g = (255 * (i - 226)) / 19;
      set(i, g, g, g);
    }
    const int last[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                             {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                             {0, 255, 255},   {255, 255, 255}};
    for (int i = 0; i < 10; ++i) set(246 + i, last[i][0], last[i][1], last[i][2]);
    return m;
  }();
  return map;
}

const std::array<std::pair<int, int>, 2>& W2DPreloadUnknown() {
  // The 367-byte text of opcode openings and the two index palettes (the
  // opcode header of the first of them is known, its entries are not).
  static const std::array<std::pair<int, int>, 2> ranges{
      std::pair<int, int>{1097, 1464}, std::pair<int, int>{11467 + 8, 13523}};
  return ranges;
}

const std::string& W2DHistoryPreload() {
  static const std::string preload = [] {
    std::string s = "(DashPattern (LineStyle (Copyright (Keywords (Viewport (CodePage ";
    AppendColorMapOpcode(s, W2DDefaultColorMap());
    s.append(367, '\0');
    std::string digits;
    DeBruijn(10, 4, digits);
    s += digits;
    s += digits.substr(0, 3);
    // The index palette's opcode: its header is that of every map.
    std::array<uint8_t, 1024> zero{};
    AppendColorMapOpcode(s, zero);
    s.append(1024, '\0');
    return s;
  }();
  return preload;
}

// ---------------------------------------------------------------------------
// TwxdParser

TwxdParser::TwxdParser() = default;
TwxdParser::~TwxdParser() = default;

uint8_t TwxdParser::GetByte() {
  uint8_t b = pos_ >= 0 && pos_ < size_ ? data_[pos_] : 0;
  ++pos_;
  return b;
}

uint8_t TwxdParser::GetPDataValue() const { return pos_ >= 0 && pos_ < size_ ? data_[pos_] : 0; }

uint8_t TwxdParser::GetPDataArray(int64_t index) const {
  return index >= 0 && index < size_ ? data_[index] : 0;
}

uint16_t TwxdParser::GetWord() {
  uint16_t lo = GetByte();
  return uint16_t(lo | (uint16_t(GetByte()) << 8));
}

int32_t TwxdParser::GetLong() {
  uint32_t lo = GetWord();
  return int32_t(lo | (uint32_t(GetWord()) << 16));
}

uint16_t TwxdParser::GetSmallint() {
  uint16_t n = GetByte();
  if (n == 0) n = uint16_t(GetWord() + 256);
  return n;
}

bool TwxdParser::StopAsked() const { return conv_ && conv_->StopRequested(); }

void TwxdParser::DoProgress() {
  if (OnProgress && size_ > 0) OnProgress(this, (double(pos_) / double(size_) + progressBase_) * 100.0);
}

void TwxdParser::StoreData(const uint8_t*& data, int64_t& position, int64_t remaining,
                           int64_t& size) {
  progressBase_ = size_ > 0 ? double(pos_) / double(size_) : 0;
  if (remaining != -1) pos_ = size_ - remaining;
  data = data_;
  position = pos_;
  size = size_;
}

void TwxdParser::RestoreData(const uint8_t* data, int64_t position, int64_t size) {
  data_ = data;
  pos_ = position;
  size_ = size;
  progressBase_ = size_ > 0 ? double(pos_) / double(size_) : 0;
}

void TwxdParser::SetData(const uint8_t* data, int64_t position, int64_t size) {
  data_ = data;
  pos_ = position;
  size_ = size;
  GetEntities();
}

void TwxdParser::Error(const std::string& message) const { throw ECmndError(message); }

void TwxdParser::CheckBlockDepth() const {
  if (blockDepth_ >= kMaxBlockDepth) Error(std::string(kCorrupt) + ": compressed blocks nested too deeply");
}

bool TwxdParser::InflateHere(std::string& out, int64_t& left) {
  const platform::ZlibCalls* zl = platform::Zlib();
  if (!zl) Error("zlib cannot be loaded: the compressed block is not read");
  z_stream z{};
  if (zl->inflateInit_(&z, ZLIB_VERSION, int(sizeof z)) != Z_OK)
    Error(std::string(kCorrupt) + ": cannot start inflating");
  struct End {
    const platform::ZlibCalls* zl;
    z_stream* z;
    ~End() { zl->inflateEnd(z); }
  } end{zl, &z};
  const int64_t avail = std::max<int64_t>(size_ - pos_, 0);
  z.next_in = const_cast<Bytef*>(data_ + std::min(pos_, size_));
  z.avail_in = uInt(avail);
  out.clear();
  for (;;) {
    std::size_t had = out.size();
    out.resize(had + 65536);
    z.next_out = reinterpret_cast<Bytef*>(&out[had]);
    z.avail_out = 65536;
    int rc = zl->inflate(&z, Z_SYNC_FLUSH);
    std::size_t produced = 65536 - z.avail_out;
    out.resize(had + produced);
    if (rc == Z_NEED_DICT) {
      // The dictionary is the head of the history preload. The stream
      // names it by its checksum: a preload whose unknown ranges the
      // writer filled otherwise is refused, and the block gives nothing.
      const std::string& preload = W2DHistoryPreload();
      const std::size_t length = std::min<std::size_t>(preload.size(), kZlibDictionaryLength);
      if (zl->inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(preload.data()), uInt(length)) != Z_OK) {
        left = int64_t(z.avail_in);
        return false;
      }
      continue;
    }
    if (expanded_ + out.size() > kMaxExpanded) Error(std::string(kCorrupt) + ": compressed data too large");
    if (produced < 65536 || rc != Z_OK) break;
  }
  expanded_ += out.size();
  left = int64_t(z.avail_in);
  return true;
}

void TwxdParser::ParseExpanded(const std::string& block, int64_t start, int64_t remaining) {
  const uint8_t* data;
  int64_t position, size;
  StoreData(data, position, remaining, size);
  ++blockDepth_;
  struct Back {
    TwxdParser* p;
    const uint8_t* d;
    int64_t pos, size;
    ~Back() {
      --p->blockDepth_;
      p->RestoreData(d, pos, size);
    }
  } back{this, data, position, size};
  SetData(reinterpret_cast<const uint8_t*>(block.data()), start, int64_t(block.size()));
}

void TwxdParser::TextStyle(const std::string& name) {
  if (!conv_) return;
  textStyle_ = conv_->StyleByName(name);
  if (textStyle_) textStyle_->FontName = name;
}

void TwxdParser::AddEntity(TciDXFEntity* e) {
  entities_.emplace_back(e);
  if (entities_.size() > Tw2dParser::kMaxEntities)
    Error(std::string(kCorrupt) + ": too many entities");
}

void TwxdParser::LoadFromStream(TciDXFConverter* conv, const std::string& data,
                                std::size_t offset) {
  conv_ = conv;
  offset = std::min(offset, data.size());
  data_ = reinterpret_cast<const uint8_t*>(data.data()) + offset;
  size_ = int64_t(data.size() - offset);
  pos_ = 0;
  if (!IsDWF()) throw EFormatError("File Format Error");
  pos_ = -1;
  background_ = 0xFFFFFF;
  state_->TextRotation = 0;
  GetEntities();
}

// ---------------------------------------------------------------------------
// Tw2dParser: stream structure and operands

Tw2dParser::Tw2dParser() = default;
Tw2dParser::~Tw2dParser() = default;

bool Tw2dParser::IsDWF() const {
  // The whole 12-byte header "(W2D V06.00)": a stream cut inside it is no
  // stream.
  if (size_ < 12 || data_[11] != ')') return false;
  return (std::memcmp(data_, "(DWF", 4) == 0 || std::memcmp(data_, "(W2D", 4) == 0) &&
         data_[4] == ' ' && data_[5] == 'V';
}

void Tw2dParser::GetEntities() {
  if (pos_ < 0) pos_ = 12;
  originX_ = originY_ = 0;
  state_->Visible = true;
  currentMap_ = W2DDefaultColorMap().data();
  mapSize_ = 256;
  while (pos_ < size_ - 2 && !StopAsked()) {
    SkipWhiteSpace();
    if (GetPDataValue() == '{') {
      uint16_t op = uint16_t(GetPDataArray(pos_ + 5) | (GetPDataArray(pos_ + 6) << 8));
      if (op == 0x0010 || op == 0x0123) {
        DecompressLZ();
        continue;
      }
      if (op == 0x0011) {
        DecompressZlib();
        continue;
      }
    }
    Parse();
  }
}

void Tw2dParser::Parse() {
  switch (GetPDataValue()) {
    case '(': ExecuteExtASCII(); break;
    case '{': ExecuteExtBinary(); break;
    default: ExecuteOneByte(); break;
  }
}

void Tw2dParser::SkipWhiteSpace() {
  while (pos_ < size_ && IsWhite(GetPDataValue())) ++pos_;
}

int32_t Tw2dParser::GetInt() {
  bool negative = false;
  if (GetPDataValue() == '-') {
    negative = true;
    ++pos_;
  }
  int64_t v = 0;
  while (pos_ < size_) {
    uint8_t b = GetPDataValue();
    if (b < '0' || b > '9') break;
    v = (v * 10 + (b - '0')) & 0xFFFFFFFF;  // wraps as 32-bit arithmetic does
    ++pos_;
  }
  int32_t r = int32_t(uint32_t(v));
  return negative ? int32_t(0u - uint32_t(r)) : r;
}

int32_t Tw2dParser::GetIntSkipWhiteSpace() {
  SkipWhiteSpace();
  return GetInt();
}

void Tw2dParser::GetAbsPointInt() {
  double x = GetIntSkipWhiteSpace();
  ++pos_;  // the comma
  double y = GetInt();
  current_ = {x, y, 0};
}

void Tw2dParser::GetRelPointSmall() {
  relX_ += GetSmall();
  relY_ += GetSmall();
  current_ = {relX_, relY_, 0};
}

void Tw2dParser::GetRelPointLong() {
  relX_ += GetLong();
  relY_ += GetLong();
  current_ = {relX_, relY_, 0};
}

double Tw2dParser::GetAngle() { return GetWord() * 360.0 / 65536.0; }

void Tw2dParser::GetRGBAInt() {
  TciW2DState& s = *state_;
  s.Red = GetIntSkipWhiteSpace();
  if (GetPDataValue() != ',') {
    s.Indexed = true;
    // The index reader stops at the byte after the number; the opcode's
    // rest is consumed by the caller.
    return;
  }
  s.Indexed = false;
  ++pos_;
  s.Green = GetInt();
  if (GetByte() != ',') Error(kExtAscii);
  s.Blue = GetInt();
  if (GetByte() != ',') Error(kExtAscii);
  s.Alpha = GetInt();
}

std::string Tw2dParser::GetTextValue() {
  SkipWhiteSpace();
  std::string token;
  uint8_t first = GetPDataValue();
  if (first == '"' || first == '\'') {
    ++pos_;
    while (pos_ < size_ && GetPDataValue() != first) {
      if (token.size() < 4096) token.push_back(char(GetPDataValue()));
      ++pos_;
    }
    return token;
  }
  while (pos_ < size_) {
    uint8_t b = GetPDataValue();
    if (IsWhite(b) || b == ')') break;
    if (token.size() < 4096) token.push_back(char(b));
    ++pos_;
  }
  return token;
}

std::string Tw2dParser::GetText() {
  SkipWhiteSpace();
  std::string out;
  if (GetPDataValue() == '{') {
    ++pos_;
    int32_t n = GetLong();
    if (n < 0 || int64_t(n) * 2 > size_ - pos_) Error(std::string(kCorrupt) + ": no final } for text.");
    for (int32_t i = 0; i < n; ++i) AppendUnit(out, GetWord());
    if (GetPDataValue() != '}') Error(std::string(kCorrupt) + ": no final } for text.");
    ++pos_;
    return out;
  }
  std::string text;
  bool escape = false, quoted = false;
  uint8_t quote = 0;
  for (;;) {
    if (pos_ >= size_) {
      // A text that runs to the end of the data is never closed.
      Error(std::string(kCorrupt) + ": unterminated text");
    }
    uint8_t b = GetByte();
    if (text.size() > 65536) Error(std::string(kCorrupt) + ": exceeded the limit of the text");
    if (escape) {
      text.push_back(char(b));
      escape = false;
      continue;
    }
    if (b == '\\') {
      escape = true;
      continue;
    }
    if (IsWhite(b) || b == ')') {
      if (quoted) {
        text.push_back(char(b));
        continue;
      }
      --pos_;
      break;
    }
    if (b == '"' || b == '\'') {
      if (quoted && b == quote) break;
      if (text.empty() && !quoted) {
        quote = b;
        quoted = true;
        continue;
      }
      if (b == '\'' && !quoted) Error(kCorrupt);
      text.push_back(char(b));
      continue;
    }
    if (b == '(') {
      if (quoted || text.empty()) {
        text.push_back(char(b));
        continue;
      }
      Error(kCorrupt);
    }
    if (b == '{') {
      if (quoted) {
        text.push_back(char(b));
        continue;
      }
      Error(kCorrupt);
    }
    text.push_back(char(b));
  }
  if (quoted && quote == '"' && !text.empty()) {
    if (text.size() % 4 != 0) Error(kCorrupt);
    for (std::size_t i = 0; i < text.size(); i += 4) {
      int v = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        int d = HexDigit(text[i + k]);
        if (d < 0) Error(kCorrupt);
        v = v * 16 + d;
      }
      AppendUnit(out, uint16_t(v));
    }
    return out;
  }
  return text;
}

int Tw2dParser::GetExtASCIIndex() {
  ++pos_;  // '('
  std::string name = GetTextValue();
  for (int i = 0; i < 68; ++i)
    if (name == kExtASCIINames[i]) return i;
  return 68;
}

void Tw2dParser::SkipExtASCII() {
  while (pos_ < size_) {
    uint8_t b = GetPDataValue();
    if (b == ')') {
      ++pos_;
      return;
    }
    if (b == '(') {
      ExecuteExtASCII();
      continue;
    }
    // A quoted operand may hold parentheses of its own: skip it whole.
    uint8_t before = GetPDataArray(pos_ - 1);
    if ((b == '\'' || b == '"') && (IsWhite(before) || before == '(')) {
      ++pos_;
      while (pos_ < size_ && GetPDataValue() != b) pos_ += GetPDataValue() == '\\' ? 2 : 1;
      ++pos_;
      continue;
    }
    // So may a counted UTF-16 string: '{', a 32-bit count, the units, '}'.
    if (b == '{') {
      int64_t n = int64_t(GetPDataArray(pos_ + 1)) | int64_t(GetPDataArray(pos_ + 2)) << 8 |
                  int64_t(GetPDataArray(pos_ + 3)) << 16 | int64_t(GetPDataArray(pos_ + 4)) << 24;
      int64_t end = pos_ + 5 + 2 * n;
      if (n >= 0 && end < size_ && GetPDataArray(end) == '}') {
        pos_ = end + 1;
        continue;
      }
    }
    ++pos_;
  }
}

// ---------------------------------------------------------------------------
// Drawing state and entities

uint32_t Tw2dParser::SetCurrColor(bool indexed) {
  TciW2DState& s = *state_;
  if (indexed) {
    // An index beyond the current map takes entry 0 of the default map.
    int i = s.Red;
    const uint8_t* map = currentMap_;
    if (i < 0 || i >= mapSize_) {
      map = W2DDefaultColorMap().data();
      i = 0;
    }
    s.Red = map[i * 4];
    s.Green = map[i * 4 + 1];
    s.Blue = map[i * 4 + 2];
  }
  uint32_t c = uint32_t(s.Red & 0xFF) + uint32_t(s.Green & 0xFF) * 256u +
               uint32_t(s.Blue & 0xFF) * 65536u;
  return c == 0 ? clCADByLayer : c;
}

void Tw2dParser::SetColorMap(std::vector<uint8_t> map) {
  colorMap_ = std::move(map);
  currentMap_ = colorMap_.data();
  mapSize_ = int(colorMap_.size() / 4);
}

void Tw2dParser::Style(TciDXFEntity* e, bool weight) {
  auto* o = dynamic_cast<TciDXFObjectEntity*>(e);
  if (o) o->SetColorCAD(ConvertColortoColorCAD(state_->CurrColor));
  if (weight)
    if (auto* p = dynamic_cast<TciDXFPenLine*>(e)) p->SetLWeight(state_->LineWeight);
}

void Tw2dParser::NewLine(const TFPoint& a, const TFPoint& b) {
  if (!state_->Visible) return;
  auto* l = new TciDXFLine;
  l->Point = a;
  l->Point1 = b;
  Style(l, true);
  AddEntity(l);
}

void Tw2dParser::Line(int count, PointReader reader) {
  for (int i = 0; i < count && PointsLeft(); ++i) {
    (this->*reader)();
    TFPoint a = current_;
    (this->*reader)();
    NewLine(a, current_);
  }
}

void Tw2dParser::PolyLine(int count, bool withValues, PointReader reader) {
  std::unique_ptr<TciDXFPolyline> p(new TciDXFPolyline);
  p->SetPolyline3D(true);
  for (int i = 0; i < count && PointsLeft(); ++i) {
    (this->*reader)();
    if (withValues) GetLong();
    p->AddVertex(current_);
  }
  if (!state_->Visible) return;
  Style(p.get(), true);
  AddEntity(p.release());
}

void Tw2dParser::PolyTriangle(int count, bool withValues, PointReader reader) {
  int n = std::max(count, 2);
  std::vector<TFPoint> pts;
  for (int i = 0; i < n && (i < 2 || PointsLeft()); ++i) {
    (this->*reader)();
    if (withValues) GetLong();
    pts.push_back(current_);
  }
  n = int(pts.size());
  NewLine(pts[0], pts[1]);
  for (int k = 2; k < n; ++k) NewLine(pts[std::size_t(k - 2)], pts[std::size_t(k)]);
  if (n > 2) NewLine(pts[std::size_t(n - 2)], pts[std::size_t(n - 1)]);
}

void Tw2dParser::ContourSet(PointReader reader) {
  int contours = int16_t(GetSmallint());
  std::vector<int> counts;
  for (int i = 0; i < contours && PointsLeft(); ++i) counts.push_back(int16_t(GetSmallint()));
  for (int c : counts) {
    for (int i = 0; i < c && PointsLeft(); ++i) {
      TFPoint prev = current_;
      (this->*reader)();
      if (i > 0) NewLine(prev, current_);
    }
  }
}

void Tw2dParser::PolyMarker(PointReader reader) {
  int n = int16_t(GetSmallint());
  for (int i = 0; i < n && PointsLeft(); ++i) (this->*reader)();
}

void Tw2dParser::NewCircle(double radius) {
  if (!state_->Visible) return;
  auto* c = new TciDXFCircle;
  c->Point = current_;
  c->SetRadius(radius);
  Style(c, true);
  AddEntity(c);
}

void Tw2dParser::NewArc(double radius, double start, double end) {
  if (!state_->Visible) return;
  auto* a = new TciDXFArc;
  a->Point = current_;
  a->SetRadius(radius);
  a->StartAngle = start;
  a->EndAngle = end;
  Style(a, true);
  AddEntity(a);
}

void Tw2dParser::NewEllipse(double major, double minor, double start, double end) {
  if (!state_->Visible) return;
  auto* e = new TciDXFEllipse;
  e->Point = current_;
  e->SetRadius(major);
  e->RadPt = {major, 0, 0};
  e->Ratio = major != 0 ? minor / major : 1;
  e->StartAngle = start;
  e->EndAngle = end;
  Style(e, true);
  AddEntity(e);
}

void Tw2dParser::NewText(const std::string& text, double rotation) {
  if (!state_->Visible) return;
  auto* t = new TciDXFText;
  t->Point = current_;
  t->Text = text;
  if (textStyle_) t->SetStyle(textStyle_);
  t->Height = 0.64 * state_->TextHeight;
  t->XScale = widthFactor_;
  t->Rotation = rotation;
  Style(t, false);
  AddEntity(t);
}

void Tw2dParser::SkipTextOption() {
  uint8_t b = GetByte();
  int n = b != 0 ? b - 1 : GetWord();
  for (int i = 0; i < n - 1 && PointsLeft(); ++i) GetSmallint();
}

// ---------------------------------------------------------------------------
// Opcodes

void Tw2dParser::ExecuteOneByte() {
  DoProgress();
  TciW2DState& s = *state_;
  uint8_t op = GetByte();
  using P = Tw2dParser;
  switch (op) {
    case 0x03:
      s.Red = GetByte();
      s.Green = GetByte();
      s.Blue = GetByte();
      s.Alpha = GetByte();
      s.CurrColor = SetCurrColor(false);
      break;
    case 0x06: {
      uint16_t flags = GetWord();
      if (flags & 0x01) TextStyle(GetText());
      for (uint16_t bit : {0x02, 0x04, 0x08, 0x10})
        if (flags & bit) GetByte();
      if (flags & 0x20) s.TextHeight = GetLong();
      if (flags & 0x40) s.TextRotation = GetAngle();
      if (flags & 0x80) widthFactor_ = GetWord() / 1024.0;
      if (flags & 0x100) GetWord();
      if (flags & 0x200) GetWord();
      if (flags & 0x400) GetLong();
      break;
    }
    case 0x07: PolyTriangle(int16_t(GetSmallint()), true, &P::GetRelPointSmall); break;
    case 0x0B: ContourSet(&P::GetRelPointSmall); break;
    case 0x0C: Line(1, &P::GetRelPointSmall); break;
    case 0x10: PolyLine(int16_t(GetSmallint()), false, &P::GetRelPointSmall); break;
    case 0x11: PolyLine(int16_t(GetSmallint()), true, &P::GetRelPointSmall); break;
    case 0x12: {
      GetRelPointSmall();
      NewCircle(GetWord());
      break;
    }
    case 0x14: PolyTriangle(int16_t(GetSmallint()), false, &P::GetRelPointSmall); break;
    case 0x17: s.LineWeight = int32_t(std::lround(GetLong() * 0.0004)); break;
    case 0x18: {
      GetRelPointLong();
      TFPoint at = current_;
      std::string text = GetText();
      SkipTextOption();
      SkipTextOption();
      GetRelPointLong();
      TFPoint a = current_;
      GetRelPointLong();
      TFPoint b = current_;
      GetRelPointLong();
      GetRelPointLong();
      if (GetPDataValue() == 0x01) ++pos_;
      current_ = at;
      NewText(text, GetAngleByPoints(a, b));
      break;
    }
    case 'C':
      s.Red = GetIntSkipWhiteSpace();
      s.CurrColor = SetCurrColor(true);
      break;
    case 'E': {
      GetAbsPointInt();
      double major = GetIntSkipWhiteSpace();
      ++pos_;
      double minor = GetInt();
      NewEllipse(major, minor, 0, 360);
      break;
    }
    case 'G':
    case 'S': GetIntSkipWhiteSpace(); break;
    case 'L': Line(1, &P::GetAbsPointInt); break;
    case 'M': {
      int n = GetIntSkipWhiteSpace();
      for (int i = 0; i < n && PointsLeft(); ++i) GetAbsPointInt();
      break;
    }
    case 'N':
    case 's': GetLong(); break;
    case 'O': {
      originX_ = GetLong();
      originY_ = GetLong();
      relX_ = originX_;
      relY_ = originY_;
      break;
    }
    case 'P': PolyLine(GetIntSkipWhiteSpace(), false, &P::GetAbsPointInt); break;
    case 'R': {
      GetAbsPointInt();
      NewCircle(GetIntSkipWhiteSpace());
      break;
    }
    case 'T': PolyTriangle(GetInt(), false, &P::GetAbsPointInt); break;
    case 'V': s.Visible = true; break;
    case 'b': {
      int n = int16_t(GetSmallint());
      GetRelPointLong();
      for (int i = 0; i < n * 3 && PointsLeft(); ++i) GetRelPointLong();
      break;
    }
    case 'c':
      s.Red = GetByte();
      s.CurrColor = SetCurrColor(true);
      break;
    case 'e': {
      GetRelPointLong();
      double major = GetLong();
      double minor = GetLong();
      double start = GetAngle();
      double end = GetAngle();
      GetWord();
      NewEllipse(major, minor, start, end);
      break;
    }
    case 'g': PolyTriangle(int16_t(GetSmallint()), true, &P::GetRelPointLong); break;
    case 'k': ContourSet(&P::GetRelPointLong); break;
    case 'l': Line(1, &P::GetRelPointLong); break;
    case 'm': PolyMarker(&P::GetRelPointLong); break;
    case 'n': GetWord(); break;
    case 'p': PolyLine(int16_t(GetSmallint()), false, &P::GetRelPointLong); break;
    case 'q': PolyLine(int16_t(GetSmallint()), true, &P::GetRelPointLong); break;
    case 'r': {
      GetRelPointLong();
      NewCircle(GetLong());
      break;
    }
    case 't': PolyTriangle(int16_t(GetSmallint()), false, &P::GetRelPointLong); break;
    case 'v': s.Visible = false; break;
    case 'w': {
      int n = int16_t(GetSmallint());
      for (int i = 0; i < n && PointsLeft(); ++i) GetRelPointLong();
      break;
    }
    case 'x': {
      GetRelPointLong();
      TFPoint at = current_;
      std::string text = GetText();
      current_ = at;
      NewText(text, s.TextRotation);
      break;
    }
    case 0x87: GetWord(); break;
    case 0x8C: Line(GetByte(), &P::GetRelPointSmall); break;
    case 0x8D: PolyMarker(&P::GetRelPointSmall); break;
    case 0x92: {
      GetRelPointLong();
      double r = GetLong();
      double start = GetAngle();
      double end = GetAngle();
      if (end == start) end += 360;
      NewArc(r, start, end);
      break;
    }
    case 0xAC: GetSmallint(); break;
    default: break;
  }
}

void Tw2dParser::ExecuteExtASCII() {
  DoProgress();
  if (++depth_ > kMaxNesting) Error(std::string(kCorrupt) + ": opcodes nested too deeply");
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{depth_};
  TciW2DState& s = *state_;
  switch (GetExtASCIIndex()) {
    case 3: {  // Background
      GetRGBAInt();
      uint32_t c = SetCurrColor(s.Indexed);
      background_ = c == clCADByLayer ? 0 : c;
      break;
    }
    case 6: {  // Circle
      GetAbsPointInt();
      SkipWhiteSpace();
      NewCircle(GetInt());
      break;
    }
    case 8:  // Color
      GetRGBAInt();
      s.CurrColor = SetCurrColor(s.Indexed);
      break;
    case 9: {  // ColorMap
      SkipWhiteSpace();
      int n = GetInt();
      if (n < 0 || n > 65536) Error(kExtAscii);
      std::vector<uint8_t> map;
      for (int i = 0; i < n; ++i) {
        GetRGBAInt();
        if (s.Indexed) Error(kExtAscii);
        map.push_back(uint8_t(s.Red));
        map.push_back(uint8_t(s.Green));
        map.push_back(uint8_t(s.Blue));
        map.push_back(uint8_t(s.Alpha));
      }
      SetColorMap(std::move(map));
      break;
    }
    case 63:  // Units
      if (depth_ == 1 && !hasUnits_) ReadUnits();
      break;
    case 26: GetTextValue(); break;  // FillPattern
    case 43: s.LineWeight = int32_t(std::lround(GetIntSkipWhiteSpace() * 0.0004)); break;
    default: break;
  }
  SkipExtASCII();
}

// "(Units 'name' ((a b c d)(e f g h)(i j k l)(m n o p)))": the matrix
// takes the drawing's units (row vectors) to the logical coordinates of the
// stream. Only its plane part is kept; a matrix that cannot be inverted,
// or one cut short, is not taken. The operands are read from a copy of
// the position: the opcode is then passed over as any other.
void Tw2dParser::ReadUnits() {
  const int64_t at = pos_;
  struct Back {
    int64_t& pos;
    int64_t at;
    ~Back() { pos = at; }
  } back{pos_, at};
  SkipWhiteSpace();
  const uint8_t quote = GetPDataValue();
  GetTextValue();  // the units' name
  if ((quote == '\'' || quote == '"') && GetPDataValue() == quote) ++pos_;  // its closing quote
  double m[16];
  for (double& v : m) {
    while (pos_ < size_ && (IsWhite(GetPDataValue()) || GetPDataValue() == '(' || GetPDataValue() == ')')) ++pos_;
    char buf[64];
    std::size_t n = 0;
    while (pos_ < size_ && n + 1 < sizeof buf) {
      const uint8_t b = GetPDataValue();
      if (!(std::isdigit(b) || b == '-' || b == '+' || b == '.' || b == 'e' || b == 'E')) break;
      buf[n++] = char(b);
      ++pos_;
    }
    buf[n] = '\0';
    if (n == 0 || platform::ParseNumberPrefix(std::string_view(buf, n), v) != n || !std::isfinite(v)) return;
  }
  const double det = m[0] * m[5] - m[1] * m[4];
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
  units_[0][0] = m[0], units_[0][1] = m[1];
  units_[1][0] = m[4], units_[1][1] = m[5];
  unitsShift_[0] = m[12], unitsShift_[1] = m[13];
  hasUnits_ = true;
}

bool Tw2dParser::Units(double matrix[2][2], double shift[2]) const {
  if (!hasUnits_) return false;
  for (int i = 0; i < 2; ++i) {
    shift[i] = unitsShift_[i];
    for (int k = 0; k < 2; ++k) matrix[i][k] = units_[i][k];
  }
  return true;
}

// Logical coordinates back to the drawing's units: points through the
// inverse of the matrix, lengths by its mean scale, angles less the turn
// of its X axis.
void Tw2dParser::ApplyUnits() {
  if (!hasUnits_ || unitsApplied_) return;
  unitsApplied_ = true;
  const double a = units_[0][0], b = units_[0][1], c = units_[1][0], d = units_[1][1];
  const double det = a * d - b * c;
  const double scale = std::sqrt(std::fabs(det));
  const double turn = std::atan2(b, a) * 180 / M_PI;
  auto point = [&](TFPoint& p) {
    const double x = p.X - unitsShift_[0], y = p.Y - unitsShift_[1];
    p.X = (x * d - y * c) / det;
    p.Y = (y * a - x * b) / det;
  };
  auto vector = [&](TFPoint& v) {
    const double x = v.X, y = v.Y;
    v.X = (x * d - y * c) / det;
    v.Y = (y * a - x * b) / det;
  };
  for (auto& owned : entities_) {
    TciDXFEntity* e = owned.get();
    if (auto* l = dynamic_cast<TciDXFLine*>(e)) {
      point(l->Point);
      point(l->Point1);
    } else if (auto* p = dynamic_cast<TciDXFPolyline*>(e)) {
      for (int i = 0; i < p->GetCount(); ++i)
        if (auto* v = dynamic_cast<TciDXFVertex*>(p->GetEntity(i))) point(v->Point);
    } else if (auto* el = dynamic_cast<TciDXFEllipse*>(e)) {
      point(el->Point);
      vector(el->RadPt);
      el->SetRadius(el->GetRadius() / scale);
    } else if (auto* ar = dynamic_cast<TciDXFArc*>(e)) {
      point(ar->Point);
      ar->SetRadius(ar->GetRadius() / scale);
      ar->StartAngle -= turn;
      ar->EndAngle -= turn;
    } else if (auto* ci = dynamic_cast<TciDXFCircle*>(e)) {
      point(ci->Point);
      ci->SetRadius(ci->GetRadius() / scale);
    } else if (auto* t = dynamic_cast<TciDXFText*>(e)) {
      point(t->Point);
      t->Height /= scale;
      t->Rotation -= turn;
    }
  }
}

void Tw2dParser::ExecuteExtBinary() {
  DoProgress();
  ++pos_;  // '{'
  int64_t size = int64_t(GetUnsignedLong());
  uint16_t op = GetWord();
  const int64_t end = pos_ + size - 3;  // where the closing '}' stands
  switch (op) {
    case 0x0001: {
      int n = GetByte();
      if (n == 0) n = 256;
      std::vector<uint8_t> map(std::size_t(n) * 4);
      for (int i = 0; i < n; ++i) {
        uint8_t b = GetByte(), g = GetByte(), r = GetByte(), a = GetByte();
        map[std::size_t(i * 4)] = r;
        map[std::size_t(i * 4 + 1)] = g;
        map[std::size_t(i * 4 + 2)] = b;
        map[std::size_t(i * 4 + 3)] = a;
      }
      if (GetPDataValue() != '}') Error(kExtBinary);
      ++pos_;
      SetColorMap(std::move(map));
      return;
    }
    case 0x0002: case 0x0003: case 0x0004: case 0x0005: case 0x0006: case 0x0007:
    case 0x0008: case 0x0009: case 0x000C:
      GetLong();
      GetRelPointLong();
      GetRelPointLong();
      break;
    default: break;
  }
  if (pos_ < end) pos_ = end;
  if (pos_ >= size_ || GetPDataValue() != '}') Error(kExtBinary);
}

// ---------------------------------------------------------------------------
// Compressed blocks

void Tw2dParser::SkipBlock(const std::string& why) {
  // The block's size counts its opcode word, its data and the closing '}'.
  int64_t start = pos_;
  ++pos_;
  int64_t size = int64_t(GetUnsignedLong());
  messages_.push_back(why);
  pos_ = std::min(start + 5 + std::max<int64_t>(size, 1) - 1, size_);
}

void Tw2dParser::DecompressLZ() {
  const int64_t blockStart = pos_;
  CheckBlockDepth();
  pos_ += 7;
  const std::string& preload = W2DHistoryPreload();
  std::string out = preload;
  const auto& unknown = W2DPreloadUnknown();
  for (;;) {
    if (pos_ >= size_) Error(std::string(kCorrupt) + ": compressed block runs past the end of the data");
    uint8_t t = GetByte();
    if (t == 0) break;
    int64_t literals = t % 16;
    if (literals == 15) literals += GetByte();
    if (pos_ + literals > size_) Error(std::string(kCorrupt) + ": compressed block runs past the end of the data");
    out.append(reinterpret_cast<const char*>(data_ + pos_), std::size_t(literals));
    pos_ += literals;
    int64_t match = t / 16;
    if (match != 0) {
      if (match == 15) match += GetByte();
      int64_t length = match + 3;
      int64_t distance = int64_t(GetWord()) + 1;
      int64_t from = int64_t(out.size()) - distance;
      if (from < 0) Error(std::string(kCorrupt) + ": compressed block refers before its start");
      const int64_t knownEnd = std::min<int64_t>(from + length, int64_t(out.size()));
      for (const auto& [lo, hi] : unknown)
        if (from < hi && knownEnd > lo && from < int64_t(preload.size())) {
          pos_ = blockStart;
          SkipBlock(kPresetDictionary);
          return;
        }
      // A copy may overlap the bytes it makes: it repeats the pattern.
      for (int64_t i = 0; i < length; ++i) out.push_back(out[std::size_t(from + i)]);
    }
    if (expanded_ + out.size() > kMaxExpanded) Error(std::string(kCorrupt) + ": compressed data too large");
  }
  expanded_ += out.size() - preload.size();
  ParseExpanded(out, int64_t(preload.size()), -1);
}

void Tw2dParser::DecompressZlib() {
  const int64_t blockStart = pos_;
  CheckBlockDepth();
  pos_ += 7;
  std::string out;
  int64_t left = 0;
  if (!InflateHere(out, left)) {
    // A dictionary other than the preload the library carries.
    pos_ = blockStart;
    SkipBlock(kPresetDictionary);
    return;
  }
  ParseExpanded(out, 0, left);
}

}  // namespace cadlib
