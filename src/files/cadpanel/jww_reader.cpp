// The JWW reader: header and object stream of a "JwwData." file, read from
// the file's bytes in memory with every read checked against the end.
#include "files/cadpanel/jww_reader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

/// Little-endian reads over a byte buffer; a read past the end throws.
class ByteReader {
 public:
  explicit ByteReader(std::string_view b) : b_(b) {}

  bool AtEnd() const { return pos_ >= b_.size(); }
  std::size_t Pos() const { return pos_; }
  std::size_t Left() const { return b_.size() - pos_; }

  void Need(std::size_t n) const {
    if (n > Left())
      throw JwwReadError(JwwReadError::CutShort, "JWW Read Error : Read beyond end of file (offset " +
                         std::to_string(pos_) + ")");
  }
  void Skip(std::size_t n) {
    Need(n);
    pos_ += n;
  }
  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(b_[pos_++]);
  }
  std::uint16_t U16() {
    Need(2);
    const auto* p = reinterpret_cast<const unsigned char*>(b_.data() + pos_);
    pos_ += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::uint32_t U32() {
    Need(4);
    const auto* p = reinterpret_cast<const unsigned char*>(b_.data() + pos_);
    pos_ += 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  double F64() {
    Need(8);
    double d;
    std::memcpy(&d, b_.data() + pos_, 8);
    pos_ += 8;
    return d;
  }
  void Doubles(double* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = F64();
  }
  /// `n` single bytes as a text.
  std::string ReadJwwChars(std::size_t n) {
    Need(n);
    std::string s(b_.substr(pos_, n));
    pos_ += n;
    return s;
  }

  /// A string in the archive's form: a byte length, 255 escaping to a
  /// 16-bit length (0xFFFF escaping to a 32-bit one). A 16-bit 0xFFFE is
  /// the marker of a UTF-16 string whose length (in characters) follows in
  /// the same form; such a string is returned in CP932.
  std::string String() {
    std::uint32_t n = U8();
    if (n < 0xFF) return ReadJwwChars(n);
    n = U16();
    if (n == 0xFFFE) {
      std::uint32_t chars = U8();
      if (chars == 0xFF) {
        chars = U16();
        if (chars == 0xFFFF) chars = U32();
      }
      Need(std::size_t{chars} * 2);
      std::string utf8;
      for (std::uint32_t i = 0; i < chars; ++i) {
        std::uint32_t c = U16();
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars) {
          const std::uint32_t lo = U16();
          ++i;
          c = 0x10000 + ((c - 0xD800) << 10) + (lo & 0x3FF);
        }
        AppendUtf8(utf8, c);
      }
      return platform::Utf8ToCp932(utf8);
    }
    if (n == 0xFFFF) n = U32();
    return ReadJwwChars(n);
  }

 private:
  static void AppendUtf8(std::string& s, std::uint32_t c) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  std::string_view b_;
  std::size_t pos_ = 0;
};

constexpr char kMagic[] = "JwwData.";
constexpr char kPartsMagic[] = "JwsData.";
/// A parts file: the magic padded with '.' to the version at 0xC8, then a
/// fixed block of 31 doubles (the part's own settings) up to the stream.
constexpr std::size_t kPartsVersionAt = 0xC8;
constexpr std::size_t kPartsStreamAt = 0x1C4;

bool IsPartsFile(std::string_view b) { return b.substr(0, 8) == kPartsMagic; }

/// The header of a parts file: its version; false when refused.
bool ReadPartsHeader(ByteReader& r, JWWHead& head) {
  if (r.Left() < kPartsStreamAt) return false;
  head.Magic = r.ReadJwwChars(8);
  r.Skip(kPartsVersionAt - 8);
  head.Version = r.U32();
  if (!JwwVersionAccepted(head.Version)) return false;
  r.Skip(kPartsStreamAt - kPartsVersionAt - 4);
  return true;
}

/// Magic and version; false when either is refused.
bool ReadMagicAndVersion(ByteReader& r, JWWHead& head) {
  if (r.Left() < 8) return false;
  head.Magic = r.ReadJwwChars(8);
  if (head.Magic != kMagic) return false;
  head.Version = r.U32();
  return JwwVersionAccepted(head.Version);
}

/// Items 3 to 38 of the header.
void ReadHeaderRest(ByteReader& r, JWWHead& head) {
  const std::uint32_t v = head.Version;
  head.Memo = r.String();
  head.Paper = r.U32();
  r.Skip(4);                      // group being written
  for (double& scale : head.GroupScale) {  // layer-group records
    r.Skip(4 + 4);                         // state, layer being written
    scale = r.F64();
    r.Skip(4 + 16 * 8);                    // protection, the layers' states
  }
  r.Skip(4 * 14 + 4 * 7);
  r.Skip(8 * 3 + 4 * 2 + 8 * 5);
  for (auto& name : head.LayerNames) name = r.String();
  for (auto& name : head.GroupNames) name = r.String();
  r.Skip(8 * 2 + 4 + 8);
  if (v >= 300) r.Skip(8 * 2);
  r.Skip(4 + 8 * 6);
  r.Skip(4 * (v < 300 ? 24 : 28));
  if (v >= 300) r.Skip(28 * 4 + 8 * 3 + 4 + 8 * 3 + 4);
  r.Skip(8 * 10 + 8 + 8 * 10 + 16 * 10 + 16 * 8 + 20 * 5 + 16 * 4);
  r.Skip(4 * 11 + 4 * 5 + 8 * 9 + 4 * 2);
  if (v >= 420) {
    r.Skip(8 * 257);
    for (int i = 0; i < 257; ++i) {
      r.String();
      r.Skip(4 + 4 + 8);
    }
    r.Skip(16 * 33);
    for (int i = 0; i < 33; ++i) {
      r.String();
      r.Skip(4 + 8 * 10);
    }
  }
  r.Skip(28 * 10 + 8 * 3 + 4 * 2 + 8 * 2 + 4 + 8 * 6);
}

struct StreamReader {
  ByteReader& r;
  std::uint32_t version;

  JwwAttr Attr() {
    JwwAttr a;
    a.Group = r.U32();
    a.LineType = r.U8();
    a.Colour = r.U16();
    if (version >= 351) a.Width = r.U16();
    a.Layer = r.U16();
    a.LayerGroup = r.U16();
    a.Flags = r.U16();
    return a;
  }
  JwwLine Line() {
    JwwLine l;
    l.A = Attr();
    LineFields(l);
    return l;
  }
  void LineFields(JwwLine& l) {
    l.X1 = r.F64();
    l.Y1 = r.F64();
    l.X2 = r.F64();
    l.Y2 = r.F64();
  }
  JwwArc Arc() {
    JwwArc a;
    a.A = Attr();
    a.Cx = r.F64();
    a.Cy = r.F64();
    a.Radius = r.F64();
    a.Start = r.F64();
    a.Span = r.F64();
    a.Axis = r.F64();
    a.Flatness = r.F64();
    a.FullCircle = r.U32();
    return a;
  }
  JwwPoint Point() {
    JwwPoint p;
    p.A = Attr();
    p.X = r.F64();
    p.Y = r.F64();
    p.Value = r.U32();
    if (p.A.LineType == 100) {
      p.Code = r.U32();
      p.Angle = r.F64();
      p.Scale = r.F64();
    }
    return p;
  }
  JwwText Text() {
    JwwText t;
    t.A = Attr();
    TextFields(t);
    return t;
  }
  void TextFields(JwwText& t) {
    t.X1 = r.F64();
    t.Y1 = r.F64();
    t.X2 = r.F64();
    t.Y2 = r.F64();
    t.Kind = r.U32();
    t.Size = r.F64();
    t.Height = r.F64();
    t.Spacing = r.F64();
    t.Angle = r.F64();
    t.Font = r.String();
    t.Text = r.String();
  }
  JwwSolid Solid() {
    JwwSolid s;
    s.A = Attr();
    r.Doubles(s.P, 8);
    if (s.A.Colour == 10) s.Colour = r.U32();
    return s;
  }
  JwwBlockRef Block() {
    JwwBlockRef b;
    b.A = Attr();
    r.Doubles(b.V, 5);
    b.Number = r.U32();
    return b;
  }
  JwwDimension Dimension() {
    JwwDimension d;
    d.A = Attr();
    d.Line = Line();
    d.Text = Text();
    return d;
  }
  /// The further fields of a dimension of version 420 and above.
  void DimensionTail() {
    r.U16();
    Line();
    Line();
    for (int i = 0; i < 4; ++i) Point();
  }
  JwwBlockDef List() {
    JwwBlockDef d;
    d.A = Attr();
    d.Number = r.U32();
    d.Referred = r.U32();
    d.Time = r.U32();
    d.Name = r.String();
    d.Members = r.U16();
    if (d.Members == 0xFFFF) d.Members = r.U32();
    return d;
  }
};

enum class Cls { kNone, kLine, kArc, kPoint, kText, kSolid, kBlock, kDimension, kList };

Cls ClassOf(std::string_view name) {
  if (name == "CDataSen") return Cls::kLine;
  if (name == "CDataEnko") return Cls::kArc;
  if (name == "CDataTen") return Cls::kPoint;
  if (name == "CDataMoji") return Cls::kText;
  if (name == "CDataSolid") return Cls::kSolid;
  if (name == "CDataBlock") return Cls::kBlock;
  if (name == "CDataSunpou") return Cls::kDimension;
  if (name == "CDataList") return Cls::kList;
  return Cls::kNone;
}

/// Stores a top-level record; the object count at the start of the stream
/// bounds every class's array.
template <typename R>
void Store(std::vector<R>& v, const R& rec, std::uint32_t count, std::size_t pos) {
  if (v.size() >= count)
    throw JwwReadError(JwwReadError::Damaged, "JWW Read Error : more objects than the object count " +
                       std::to_string(count) + " (offset " + std::to_string(pos) + ")");
  v.push_back(rec);
}

}  // namespace

void TJWWList::AddClass(std::uint32_t index, std::string_view name) {
  entries_.emplace_back(index, std::string(name.substr(0, 255)));
}

std::string TJWWList::FindClass(std::uint32_t index) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->first == index) return it->second;
  return {};
}

bool JwwVersionAccepted(std::uint32_t version) { return version == 230 || version >= 300; }

bool ReadJwwHeaderBytes(std::string_view bytes, JWWHead& head) {
  ByteReader r(bytes);
  if (IsPartsFile(bytes)) return ReadPartsHeader(r, head);
  if (!ReadMagicAndVersion(r, head)) return false;
  ReadHeaderRest(r, head);
  return true;
}

bool ReadJwwHeader(const std::string& fileName, JWWHead& head) {
  std::string bytes;
  if (!platform::LoadFileBytes(fileName, bytes)) return false;
  return ReadJwwHeaderBytes(bytes, head);
}

void ReadJwwEntitiesBytes(std::string_view bytes, JwwDrawing& out) {
  out = JwwDrawing();
  ByteReader r(bytes);
  // A drawing's stream is read in step from its count on; a part's (after
  // its fixed block) holds words the reader passes over.
  const bool inStep = !IsPartsFile(bytes);
  if (!inStep) {
    if (!ReadPartsHeader(r, out.Head)) return;
  } else {
    if (!ReadMagicAndVersion(r, out.Head)) return;
    ReadHeaderRest(r, out.Head);
  }

  std::uint32_t count = r.U16();
  if (count == 0xFFFF) count = r.U32();

  StreamReader s{r, out.Head.Version};
  TJWWList classes;
  std::unordered_map<std::uint32_t, Cls> kinds;
  TJWWBlockList& blocks = out.BlockList;
  std::uint32_t next = 1;
  bool inBlock = false;
  std::uint32_t membersLeft = 0, membersRead = 0;
  bool endTag = false;
  while (!r.AtEnd()) {
    const std::size_t at = r.Pos();
    const std::uint16_t tag = r.U16();
    if (tag == 0) {
      endTag = true;
      break;
    }
    std::uint32_t index = 0;
    if (tag == 0xFFFF) {
      r.U16();  // schema number
      const std::uint16_t len = r.U16();
      const std::string name = r.ReadJwwChars(len);
      classes.AddClass(next, name);
      if (!name.empty()) kinds[next] = ClassOf(std::string_view(name).substr(0, 255));
      index = next++;
    } else if (tag == 0x7FFF || tag == 0xFF7F) {
      index = r.U32() & 0x7FFFFFFFu;
    } else if (tag & 0x8000) {
      index = tag & 0x7FFFu;
    } else {
      // A reference to an object read before: nothing follows. One to an
      // object not yet read is a stream out of step.
      if (inStep && tag >= next)
        throw JwwReadError(JwwReadError::Damaged, "JWW Read Error : reference to object " + std::to_string(tag) +
                                                      " not yet read (offset " + std::to_string(at) + ")");
      continue;
    }
    // A class is defined before its objects.
    if (inStep && index >= next)
      throw JwwReadError(JwwReadError::Damaged, "JWW Read Error : class " + std::to_string(index) +
                                                    " not yet defined (offset " + std::to_string(at) + ")");
    // The class list's entry for the index (kept beside it by kind, so that
    // no name is looked up per object); none: no fields, no index.
    const auto known = kinds.find(index);
    if (membersRead == membersLeft) inBlock = false;
    switch (known == kinds.end() ? Cls::kNone : known->second) {
      case Cls::kList: {
        const JwwBlockDef d = s.List();
        blocks.AddList(d);
        inBlock = true;
        membersLeft = d.Members;
        membersRead = 0;
        break;
      }
      case Cls::kLine: {
        const JwwLine l = s.Line();
        if (inBlock) blocks.AddLine(l), ++membersRead;
        else Store(out.Lines, l, count, at);
        break;
      }
      case Cls::kArc: {
        const JwwArc a = s.Arc();
        if (inBlock) blocks.AddArc(a), ++membersRead;
        else Store(out.Arcs, a, count, at);
        break;
      }
      case Cls::kPoint: {
        const JwwPoint p = s.Point();
        if (inBlock) blocks.AddPoint(p), ++membersRead;
        else Store(out.Points, p, count, at);
        break;
      }
      case Cls::kText: {
        const JwwText t = s.Text();
        if (inBlock) blocks.AddText(t), ++membersRead;
        else Store(out.Texts, t, count, at);
        break;
      }
      case Cls::kSolid: {
        const JwwSolid so = s.Solid();
        if (inBlock) blocks.AddSolid(so), ++membersRead;
        else Store(out.Solids, so, count, at);
        break;
      }
      case Cls::kBlock: {
        const JwwBlockRef b = s.Block();
        if (inBlock) blocks.AddBlock(b), ++membersRead;
        else Store(out.Blocks, b, count, at);
        break;
      }
      case Cls::kDimension: {
        const JwwDimension d = s.Dimension();
        if (inBlock) blocks.AddDimension(d), ++membersRead;
        else Store(out.Dimensions, d, count, at);
        if (out.Head.Version >= 420) s.DimensionTail();
        break;
      }
      case Cls::kNone:
        break;
    }
    if (known != kinds.end()) ++next;
  }
  const std::size_t read = out.Lines.size() + out.Arcs.size() + out.Points.size() + out.Texts.size() +
                           out.Solids.size() + out.Blocks.size() + out.Dimensions.size();
  // The objects end with a null tag: before it, every object the count
  // announces has come (a changed byte that puts the reading out of step
  // meets a null tag early).
  if (endTag) {
    if (read < count)
      throw JwwReadError(JwwReadError::Damaged, "JWW Read Error : " + std::to_string(read) + " of " +
                                                    std::to_string(count) + " objects before the end tag");
    return;
  }
  // The file ended: it must hold every object its count announces, and the
  // members of the last block definition.
  if (read < count)
    throw JwwReadError(JwwReadError::CutShort, "JWW Read Error : " + std::to_string(read) + " of " +
                                                   std::to_string(count) + " objects before the end of file");
  if (inBlock && membersRead < membersLeft)
    throw JwwReadError(JwwReadError::CutShort, "JWW Read Error : " + std::to_string(membersRead) + " of " +
                                                   std::to_string(membersLeft) +
                                                   " block members before the end of file");
}

void ReadJwwEntities(const std::string& fileName, JwwDrawing& out) {
  out = JwwDrawing();
  std::string bytes;
  if (!platform::LoadFileBytes(fileName, bytes)) return;
  ReadJwwEntitiesBytes(bytes, out);
}

}  // namespace qz
