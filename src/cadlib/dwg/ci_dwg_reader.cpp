#include "cadlib/dwg/ci_dwg_reader_internal.h"

#include <algorithm>

#include "cadlib/base/ci_tables.h"
#include "platform/heap_setup.h"

namespace cadlib {
namespace dwg {

// R13-R2000: the locator records behind the 25-byte file header.
void TDwgDecoder::ReadLocators() {
  if (file_.size() < 25) throw EdwgError("DWG file header is corrupted");
  const auto* d = reinterpret_cast<const uint8_t*>(file_.data());
  codePage_ = d[0x13] | (d[0x14] << 8);
  const uint32_t count = uint32_t(d[0x15]) | (uint32_t(d[0x16]) << 8) | (uint32_t(d[0x17]) << 16) |
                         (uint32_t(d[0x18]) << 24);
  if (count > 64 || 25 + std::size_t(count) * 9 > file_.size())
    throw EdwgError("DWG file header is corrupted");
  // The header's CRC covers the header and the records.
  const std::size_t end = 25 + std::size_t(count) * 9;
  if (end + 2 <= file_.size()) {
    const uint16_t stored = uint16_t(d[end] | (d[end + 1] << 8));
    uint16_t crc = CRC8(d, 0, end);
    // The sum is turned by a value that depends on the record count.
    static const uint16_t kXor[] = {0xA598, 0x8101, 0x3CC4, 0x8461};
    if (count >= 3 && count <= 6 && uint16_t(crc ^ kXor[count - 3]) != stored)
      throw EdwgError("DWG file header CRC does not match");
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = d + 25 + i * 9;
    const uint32_t number = r[0];
    const uint32_t seeker = uint32_t(r[1]) | (uint32_t(r[2]) << 8) | (uint32_t(r[3]) << 16) | (uint32_t(r[4]) << 24);
    const uint32_t size = uint32_t(r[5]) | (uint32_t(r[6]) << 8) | (uint32_t(r[7]) << 16) | (uint32_t(r[8]) << 24);
    if (number >= 8) continue;
    if (seeker > file_.size() || size > file_.size() - seeker) {
      // A section the reader reads (header variables, classes, object
      // map, measurement) lying past the end: the file is cut, and the
      // load ends saying so rather than going on without it.
      if (number == 0 || number == 1 || number == 2 || number == 4) throw EdwgError("DWG file header is corrupted");
      continue;
    }
    sections_[number] = {d + seeker, size};
  }
  // Objects lie anywhere in the file: their offsets are absolute.
  sections_[3] = {d, file_.size()};
}

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

// The checksum of the pages of R2004 and later files: two running sums
// modulo 0xFFF1, reduced every 0x15B0 bytes, started from a seed.
uint32_t PageChecksum(uint32_t seed, const uint8_t* p, std::size_t n) {
  uint32_t sum1 = seed & 0xFFFF, sum2 = seed >> 16;
  while (n > 0) {
    const std::size_t chunk = std::min<std::size_t>(n, 0x15B0);
    for (std::size_t i = 0; i < chunk; ++i) {
      sum1 += p[i];
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
    p += chunk;
    n -= chunk;
  }
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

}  // namespace

// R2004: pages found through the page map and the section map. The header
// block's CRC and every page's checksums are checked: a damaged map ends
// the load; a damaged page of the header variables or the classes leaves
// that section out (the drawing says so), one of the object map or the
// objects ends the load.
void TDwgDecoder::Read2004Sections() {
  const auto* d = reinterpret_cast<const uint8_t*>(file_.data());
  const std::size_t fileSize = file_.size();
  if (fileSize < 0x100) throw EdwgError("DWG file header is corrupted");
  maint_ = d[11];
  codePage_ = d[19] | (d[20] << 8);
  uint8_t head[0x6C];
  uint32_t r = 1;
  for (int i = 0; i < 0x6C; ++i) {
    r = r * 214013u + 2531011u;
    head[i] = uint8_t(d[0x80 + i] ^ (r >> 16));
  }
  if (std::memcmp(head, "AcFssFcAJMB", 11) != 0) throw EdwgError("DWG file header is corrupted");
  {
    uint8_t zeroed[0x6C];
    std::memcpy(zeroed, head, sizeof zeroed);
    std::memset(zeroed + 0x68, 0, 4);
    if (CRC32(zeroed, 0, sizeof zeroed) != Le32(head + 0x68)) throw EdwgError("DWG file header CRC does not match");
  }
  const uint64_t pageMapAt = Le64(head + 0x54) + 0x100;
  const uint32_t sectionMapId = Le32(head + 0x5C);

  auto systemPage = [&](uint64_t at, std::string& out, const char* what) {
    // The system pages stand at the file's end: one past it is a cut.
    if (at > fileSize || fileSize - at < 20) throw EdwgError("DWG file is cut short");
    const uint8_t* p = d + at;
    const uint32_t decomp = Le32(p + 4), comp = Le32(p + 8);
    if (decomp > 0x4000000) throw EdwgError("DWG file header is corrupted");
    if (comp > fileSize - at - 20) throw EdwgError("DWG file is cut short");
    uint8_t head20[20];
    std::memcpy(head20, p, 20);
    std::memset(head20 + 16, 0, 4);
    if (PageChecksum(PageChecksum(0, head20, 20), p + 20, comp) != Le32(p + 16))
      throw EdwgError(std::string("DWG file ") + what + " is damaged: its checksum does not match");
    out.clear();
    out.reserve(decomp);
    DecompressDwg2004(p + 20, comp, out, decomp);
    out.resize(decomp);
  };
  std::string pageMap;
  systemPage(pageMapAt, pageMap, "page map");
  std::unordered_map<int32_t, uint64_t> pages;
  uint64_t address = 0x100;
  for (std::size_t i = 0; i + 8 <= pageMap.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(pageMap.data()) + i;
    const int32_t number = int32_t(Le32(p));
    const uint32_t size = Le32(p + 4);
    i += 8;
    if (number >= 0) pages[number] = address;
    else i += 16;  // a gap: parent, left, right and a zero follow
    address += size;
  }
  auto found = pages.find(int32_t(sectionMapId));
  if (found == pages.end()) throw EdwgError("DWG file header is corrupted");
  std::string sectionMap;
  systemPage(found->second, sectionMap, "section map");
  const auto* m = reinterpret_cast<const uint8_t*>(sectionMap.data());
  const std::size_t mSize = sectionMap.size();
  if (mSize < 20) throw EdwgError("DWG file header is corrupted");
  const uint32_t count = Le32(m);
  std::size_t at = 20;
  for (uint32_t k = 0; k < count && at + 96 <= mSize; ++k) {
    const uint64_t sectionSize = Le64(m + at);
    const uint32_t pageCount = Le32(m + at + 8);
    const uint32_t maxSize = Le32(m + at + 12);
    const uint32_t compressed = Le32(m + at + 20);
    const uint32_t encrypted = Le32(m + at + 28);
    std::string name(reinterpret_cast<const char*>(m + at + 32), 64);
    name.resize(std::strlen(name.c_str()));
    at += 96;
    if (pageCount > (mSize - at) / 16) throw EdwgError("DWG file section map is corrupted");
    int index = -1;
    if (name == "AcDb:Header") index = 0;
    else if (name == "AcDb:Classes") index = 1;
    else if (name == "AcDb:Handles") index = 2;
    else if (name == "AcDb:AcDbObjects") index = 3;
    else if (name == "AcDb:Template" && ver_ >= acR2007) index = 5;
    // 2013 files keep the binary data of their solids in the data-storage
    // section.
    else if (name == "AcDb:AcDsPrototype_1b" && R2013()) index = 6;
    if (index >= 0 && encrypted == 1) throw EdwgError("Encrypted DWG files cannot be read");
    if (index >= 0 && maxSize <= 0x100000 && sectionSize <= uint64_t(fileSize) * 64) {
      std::string& out = rebuilt_[index];
      out.assign(std::size_t(sectionSize), '\0');
      for (uint32_t pg = 0; pg < pageCount; ++pg) {
        const uint8_t* e = m + at + pg * 16;
        const int32_t number = int32_t(Le32(e));
        const uint32_t dataSize = Le32(e + 4);
        const uint64_t start = Le64(e + 8);
        auto where = pages.find(number);
        if (where == pages.end() || start >= sectionSize) continue;
        const uint64_t pageAt = where->second + 32;
        if (pageAt > fileSize || dataSize > fileSize - pageAt) continue;
        // The page's header (masked by its address) holds the checksums of
        // the data and of itself.
        uint32_t ph[8];
        const uint32_t mask = 0x4164536Bu ^ uint32_t(where->second);
        for (int w = 0; w < 8; ++w) ph[w] = Le32(d + where->second + 4 * w) ^ mask;
        const uint32_t dataSum = PageChecksum(0, d + pageAt, dataSize);
        uint8_t plain[32];
        for (int w = 0; w < 8; ++w)
          for (int j = 0; j < 4; ++j) plain[4 * w + j] = uint8_t(ph[w] >> (8 * j));
        std::memset(plain + 24, 0, 4);
        if (ph[0] != 0x4163043Bu || ph[7] != dataSum || ph[6] != PageChecksum(dataSum, plain, 32)) {
          if (index == 2 || index == 3)
            throw EdwgError("DWG file section " + name + " is damaged: a page fails its checksum");
          damagedSections_.push_back(name);
          out.clear();
          break;
        }
        const std::size_t room = std::size_t(std::min<uint64_t>(maxSize, sectionSize - start));
        // Straight into the section at the page's place.
        auto* to = reinterpret_cast<uint8_t*>(out.data()) + start;
        if (compressed == 2) DecompressDwg2004(d + pageAt, dataSize, to, room);
        else std::memcpy(to, d + pageAt, std::min<std::size_t>(dataSize, room));
      }
      if (!out.empty()) sections_[index] = {reinterpret_cast<const uint8_t*>(out.data()), out.size()};
    }
    at += std::size_t(pageCount) * 16;
  }
}

namespace {

const uint8_t kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                      0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// R2007 and later: the texts of an object (or of the classes) lie just
// before the end of its data, behind a presence bit and their length.
void LocateStrings(TdwgBits& str, uint64_t start, uint64_t dataEnd) {
  TdwgBits t = str;
  t.SetEnd(dataEnd);
  t.SetPosition(dataEnd - 1);
  if (t.B()) {
    if (dataEnd < start + 17) throw EdwgError("Object size out of range");
    t.SetPosition(dataEnd - 17);
    uint64_t length = uint16_t(t.RS());
    uint64_t at = dataEnd - 17;
    if (length & 0x8000) {
      if (at < start + 16) throw EdwgError("Object size out of range");
      t.SetPosition(at - 16);
      const uint64_t hi = uint16_t(t.RS());
      at -= 16;
      length = (length & 0x7FFF) | (hi << 15);
    }
    if (length > at - start) throw EdwgError("Object size out of range");
    str.SetPosition(at - length);
    str.SetEnd(at);
  } else {
    str.SetPosition(start);
    str.SetEnd(start);
  }
}

}  // namespace

void TDwgDecoder::ReadClasses(TSpan s) {
  if (s.Size < 20 || std::memcmp(s.Data, kClassesSentinel, 16) != 0) return;
  TdwgBits b(s.Data, s.Size);
  b.R2000Forms = R2000();
  b.SetPosition(16 * 8);
  const uint32_t size = uint32_t(b.RL());
  if (size < 1 || size > s.Size - 20) return;
  if (R2010() && maint_ > 3) b.RL();
  const uint64_t start = b.Position();
  uint64_t end = start + uint64_t(size) * 8;
  TdwgBits str(s.Data, s.Size);
  try {
    if (R2007()) {
      // The names lie in a string stream at the end of the class data.
      const uint64_t at = b.Position();
      const uint64_t bits = uint32_t(b.RL());
      if (at + bits > end) return;
      LocateStrings(str, b.Position(), at + bits);
      end = str.Position();
    }
  } catch (const EdwgError&) {
    return;
  }
  if (R2004()) {
    b.BS();
    b.RC();
    b.RC();
    b.B();
  }
  b.SetEnd(end);
  auto name = [&] { return R2007() ? str.TU() : b.TV(); };
  try {
    while (b.Remaining() > 20) {
      const int number = uint16_t(b.BS());
      b.BS();  // proxy flags
      name();  // application name
      const std::string className = name();
      std::string dxfName = name();
      b.B();   // was a zombie
      const int item = uint16_t(b.BS());
      if (R2004()) {
        b.BL();
        b.BL();
        b.BL();
        b.BL();
        b.BL();
      }
      if (number >= 500) classes_[number] = modeltext::Upper(dxfName);
      if (number >= 500 && !className.empty()) classNumbers_.emplace(className, number);
      // Entities of classes read by no reader here show as proxies.
      if (number >= 500 && item == 0x1F2) entityClasses_.insert(number);
    }
  } catch (const EdwgError&) {
    // The classes read so far stay; objects of the others read as unknown.
  }
}

// A colour: R2004 and later an index, flags with a true colour, or a full
// colour record (value, flags and names).
int TDwgDecoder::ReadColor(TObj& o, int32_t* rgb, std::string* bookName) {
  const int i = o.b.BS();
  if (!R2004() || (i >= 1 && i <= 4095)) return i;
  if (i != 0) {
    const int flags = uint16_t(i);
    if ((flags & 0x8000) && !(flags & 0x4000)) {
      const uint32_t v = uint32_t(o.b.BL());
      if (rgb) *rgb = int32_t(v & 0xFFFFFF);
    }
    if (flags & 0x2000) o.b.BL();
    return flags & 0xFFF;
  }
  const uint32_t v = uint32_t(o.b.BL());
  const int named = o.b.RC();
  const std::string colorName = (named & 1) ? o.Text() : std::string();
  const std::string book = (named & 2) ? o.Text() : std::string();
  if (bookName && !colorName.empty()) *bookName = BookColorName(book, colorName);
  switch (v >> 24) {
    case 0xC1: return 0;
    case 0xC2:
      if (rgb) *rgb = int32_t(v & 0xFFFFFF);
      return 7;
    case 0xC3: return int(v & 0xFFFFFF);
    default: return 256;
  }
}

void TDwgDecoder::ReadObjectMap(TSpan s) {
  TdwgBits b(s.Data, s.Size);
  std::size_t at = 0;
  while (at + 2 <= s.Size) {
    const std::size_t size = (std::size_t(s.Data[at]) << 8) | s.Data[at + 1];
    if (size <= 2) break;
    if (size > s.Size - at) throw EdwgError("DWG object map is corrupted");
    // The two size bytes count; the section's CRC follows (high byte
    // first) and covers them and the data. Up to R2000 it is the map's
    // only check (later files check its pages), and a map that fails it
    // ends the load, as a damaged map page does: its handles and offsets
    // cannot be trusted to lead to the drawing's objects.
    if (ver_ <= acR2000 && size + 2 <= s.Size - at &&
        CRC8(s.Data + at, 0xC0C1, size) != uint16_t((s.Data[at + size] << 8) | s.Data[at + size + 1]))
      throw EdwgError("DWG file section AcDb:Handles is damaged: its CRC does not match");
    b.SetPosition(uint64_t(at + 2) * 8);
    b.SetEnd(uint64_t(at + size) * 8);
    uint64_t handle = 0;
    int64_t offset = 0;
    while (b.Remaining() > 0) {
      handle += b.UMC();
      offset += b.MC();
      if (offset >= 0) map_.emplace_back(handle, uint64_t(offset));
    }
    at += size + 2;
    b.SetEnd(uint64_t(s.Size) * 8);
  }
  std::sort(map_.begin(), map_.end());
}

void TDwgDecoder::ReadEED(TdwgBits& b, std::vector<TEedItem>* keep) {
  for (;;) {
    const int size = uint16_t(b.BS());
    if (size == 0) break;
    const uint64_t app = b.H().Absolute(0);
    const uint64_t end = b.Position() + uint64_t(size) * 8;
    if (!keep) {
      b.Skip(uint64_t(size) * 8);
      continue;
    }
    if (uint64_t(size) * 8 > b.Remaining()) throw EdwgError("Bad extended data size");
    // Items: a code byte, then the value; an unknown code ends the block.
    while (b.Position() + 8 <= end) {
      const int code = b.RC();
      TEedItem item{app, 0, 0, {}, 1000 + code, 0, {}};
      auto fits = [&](uint64_t bits) { return b.Position() + bits <= end; };
      if (code == 0) {
        if (!fits(R2007() ? 16 : 24)) break;
        std::size_t n = 0;
        if (R2007()) {
          n = uint16_t(b.RS());
          if (!fits(uint64_t(n) * 16)) break;
          for (std::size_t i = 0; i < n; ++i) AppendUtf8(item.Text, uint16_t(b.RS()));
        } else {
          n = b.RC();
          b.RS();  // code page
          if (!fits(uint64_t(n) * 8)) break;
          item.Text = b.Bytes(n);
        }
        item.Kind = 'S';
      } else if (code == 2) {
        if (!fits(8)) break;
        item.Kind = 'I';
        item.Int = b.RC();
      } else if (code == 3 || code == 5) {
        // A handle: eight bytes, the most significant first.
        if (!fits(64)) break;
        for (int i = 0; i < 8; ++i) item.Int = int64_t((uint64_t(item.Int) << 8) | b.RC());
        item.Kind = 'H';
      } else if (code == 4) {
        if (!fits(8)) break;
        const std::size_t n = b.RC();
        if (!fits(uint64_t(n) * 8)) break;
        b.Skip(uint64_t(n) * 8);
        continue;
      } else if (code >= 10 && code <= 13) {
        if (!fits(192)) break;
        item.Kind = 'P';
        item.Point.X = b.RD();
        item.Point.Y = b.RD();
        item.Point.Z = b.RD();
      } else if (code >= 40 && code <= 42) {
        if (!fits(64)) break;
        item.Kind = 'R';
        item.Real = b.RD();
      } else if (code == 70) {
        if (!fits(16)) break;
        item.Kind = 'I';
        item.Int = b.RS();
      } else if (code == 71) {
        if (!fits(32)) break;
        item.Kind = 'I';
        item.Int = b.RL();
      } else {
        break;
      }
      keep->push_back(std::move(item));
    }
    b.SetPosition(end);
  }
}

void TDwgDecoder::ObjectCommon(TObj& o) {
  o.reactors = o.b.BL();
  if (R2004()) o.xdicMissing = o.b.B();
  if (R2013()) o.b.B();
}

void TDwgDecoder::ObjectHandles(TObj& o) {
  o.owner = o.h.H().Absolute(o.handle);
  if (o.reactors < 0 || uint64_t(o.reactors) * 8 > o.h.Remaining()) throw EdwgError("Bad reactor count");
  for (int i = 0; i < o.reactors; ++i) o.h.H();
  if (!o.xdicMissing) o.h.H();
}

void TDwgDecoder::TableCommon(TObj& o, std::string& name, int& flags) {
  ObjectCommon(o);
  name = o.Text();
  if (R2007()) {
    flags = o.b.BS();
  } else {
    flags = o.b.B() << 6;
    o.b.BS();  // the external-reference index
    flags |= o.b.B() << 4;
  }
  ObjectHandles(o);
  o.h.H();  // the external-reference block
}

}  // namespace dwg

TDwgEntityColor ReadDwgEntityColor(TdwgBits& b) {
  TDwgEntityColor c;
  const int v = uint16_t(b.BS());
  c.Index = v & 0x1FF;
  if (v & 0x8000) {
    const uint32_t rgb = uint32_t(b.BL());
    if ((rgb >> 24) == 0xC2) c.Rgb = int32_t(rgb & 0xFFFFFF);
  }
  if (v & 0x2000) b.BL();  // transparency
  c.BookHandle = (v & 0x4000) != 0;
  return c;
}

namespace dwg {

// The code of an object's reader: fixed types are their own code, classes
// map by their name (entities of other classes show as proxies); 0 for the
// classes this reader passes over.
int TDwgDecoder::CodeOfType(int type) const {
  if (type == 498) return 83;
  // 54 and 55 are no object type of the format: images and their
  // definitions come only as classes.
  if (type == 54 || type == 55) return 0;
  if (type < 500) return type;
  auto c = classes_.find(type);
  if (c == classes_.end()) return 0;
  static const std::pair<const char*, int> kClassCodes[] = {
      {"LWPOLYLINE", 77}, {"HATCH", 78},      {"MPOLYGON", 87},   {"LAYOUT", 82},
      {"IMAGE", 54},      {"IMAGEDEF", 55},   {"ACAD_TABLE", 84}, {"WIPEOUT", 85},
      {"DICTIONARYVAR", kDictionaryVarCode},  {"PLOTSETTINGS", kPlotSettingsCode},
      {"SORTENTSTABLE", kSortEntsCode},       {"FIELD", kFieldCode},
      {"FIELDLIST", kFieldListCode},          {"TABLESTYLE", kTableStyleCode},
      {"RASTERVARIABLES", kRasterVariablesCode},
      {"WIPEOUTVARIABLES", kWipeoutVariablesCode}, {"DBCOLOR", kDbColorCode},
      {"PLANESURFACE", kPlaneSurfaceCode},    {"SPATIAL_FILTER", kSpatialFilterCode},
      {"OLE2FRAME", 74},                      {"ACIDBLOCKREFERENCE", 7}};
  int code = 0;
  for (const auto& [name, value] : kClassCodes)
    if (c->second == name) code = value;
  if (code == 0 && entityClasses_.count(type)) code = 83;
  return code;
}

// One object: its sizes, CRC and type, the streams of its data, handles
// and texts, its extended data; then the reader of its kind, or none for
// the kinds this reader passes over.
void TDwgDecoder::ReadObject(uint64_t handle, uint64_t offset) {
  const TSpan& objs = sections_[3];
  if (offset >= objs.Size) throw EdwgError("Object offset out of range");
  TObj o;
  o.ver_ = ver_;
  o.handle = handle;
  TdwgBits& b = o.b;
  b = TdwgBits(objs.Data, objs.Size);
  b.R2000Forms = R2000();
  b.SetPosition(offset * 8);
  const int32_t size = b.MS();
  uint64_t start = b.Position();
  if (size <= 0 || uint64_t(size) > objs.Size - start / 8) throw EdwgError("Object size out of range");
  uint64_t end = start + uint64_t(size) * 8;
  b.SetEnd(end);
  uint64_t handleBits = 0;
  if (R2010()) {
    // The size of the handle references; the object's size counts from
    // behind it.
    handleBits = b.UMC();
    const uint64_t from = b.Position();
    if (uint64_t(size) > objs.Size - from / 8) throw EdwgError("Object size out of range");
    start = from;
    end = start + uint64_t(size) * 8;
    b.SetEnd(end);
  }
  const uint64_t base = start;
  // The object's CRC follows its data and covers its sizes and data; a
  // mismatch is counted and the reading goes on.
  {
    const std::size_t from = std::size_t(offset), to = std::size_t(end / 8);
    if (to + 2 <= objs.Size &&
        CRC8(objs.Data + from, 0xC0C1, to - from) != uint16_t(objs.Data[to] | (objs.Data[to + 1] << 8)))
      ++badCrcs_;
  }
  o.start = start;
  o.end = end;
  int type;
  if (R2010()) {
    switch (b.BB()) {
      case 0: type = b.RC(); break;
      case 1: type = b.RC() + 0x1F0; break;
      default: type = uint16_t(b.RS()); break;
    }
  } else {
    type = uint16_t(b.BS());
    if (ver_ == acR2007) type = Code2007ByClassName(b, start, type);
  }
  // Which reader: fixed types, or the class of the number.
  const int code = CodeOfType(type);
  const TEntityReader entityReader = EntityReader(code);
  const TObjectReader objectReader = entityReader ? nullptr : ObjectReader(code);
  if (!entityReader && !objectReader) return;

  // Handles: R13-R2007 from the size in bits; R2010 and later from the end.
  if (R2000() && !R2010()) {
    HandlesAt(o, uint32_t(b.RL()));
  } else if (R2010()) {
    if (handleBits > uint64_t(size) * 8) throw EdwgError("Object size out of range");
    o.h = TdwgBits(objs.Data, objs.Size);
    o.h.SetEnd(end);
    o.h.SetPosition(std::min(end, base + uint64_t(size) * 8 - handleBits));
  }
  o.s = TdwgBits(objs.Data, objs.Size);
  o.s.SetPosition(start);
  if (R2007()) {
    // Texts lie before the end of the main data, behind a presence bit.
    uint64_t dataEnd = R2010() ? base + uint64_t(size) * 8 - handleBits : o.h.Position();
    if (dataEnd == 0 || dataEnd <= start) throw EdwgError("Object size out of range");
    LocateStrings(o.s, start, dataEnd);
    b.SetEnd(dataEnd);
  }
  b.H();  // the object's own handle
  // Kept: the view of R13 and R14 viewports, the style overrides of
  // dimensions, leaders and tolerances.
  // Kept too: the extended data of lines, whose "ACAD" data may give their
  // true colour.
  // Kept as well: the "ACAD" data of text styles (their TrueType face).
  const bool keepEed = (code == 34 && !R2000()) || (code >= 20 && code <= 26) || code == 45 || code == 46 ||
                       code == 19 || code == 53;
  ReadEED(b, keepEed ? &o.eed : nullptr);
  // R13 and R14 objects: the size in bits follows the extended data
  // (entities: behind the preview, EntityCommon reads it).
  if (ver_ <= acR14 && !entityReader) HandlesAt(o, uint32_t(b.RL()));
  o.s.R2000Forms = b.R2000Forms;
  o.type = code;
  ++objectsRead_;
  if (objectReader) (this->*objectReader)(o, handle);
  else ReadEntity(o, code);
}

// 2007 files may give an object of a class the type 498 or 499: the
// object's second text names the class. Other types, and texts that name
// no class, stay as they are.
int TDwgDecoder::Code2007ByClassName(const TdwgBits& b, uint64_t start, int type) const {
  if (type != 498 && type != 499) return type;
  try {
    TdwgBits c = b;
    const uint64_t bits = uint32_t(c.RL());
    TdwgBits str = b;
    str.SetEnd(b.Size() * 8);
    LocateStrings(str, start, start + bits);
    str.TU();
    auto it = classNumbers_.find(str.TU());
    return it == classNumbers_.end() ? type : it->second;
  } catch (const EdwgError&) {
    return type;
  }
}

std::string TDwgDecoder::Run() {
  if (ver_ < acR13) return DwgR12ToBinaryDxf(file_, ver_);
  // 2004 and later: the low byte of the security flags at offset 24 has
  // bit 0 set when the drawing's data are encrypted with a password; none
  // of it can be read. A file that is only signed reads as any other.
  if (ver_ > acR2000 && file_.size() >= 25 && (uint8_t(file_[24]) & 1))
    throw EdwgError(sEncryptedByPassword);
  if (ver_ <= acR2000) {
    ReadLocators();
  } else if (ver_ == acR2007) {
    if (file_.size() < 0x100) throw EdwgError("DWG file header is corrupted");
    maint_ = uint8_t(file_[11]);
    codePage_ = uint8_t(file_[19]) | (uint8_t(file_[20]) << 8);
    std::vector<std::string> sections = Read2007Sections(file_);
    for (std::size_t i = 0; i < sections.size() && i < 6; ++i) {
      rebuilt_[i] = std::move(sections[i]);
      if (!rebuilt_[i].empty())
        sections_[i] = {reinterpret_cast<const uint8_t*>(rebuilt_[i].data()), rebuilt_[i].size()};
    }
  } else {
    Read2004Sections();
  }
  if (!sections_[2].Data || !sections_[3].Data) throw EdwgError("DWG file has no objects");
  if (sections_[1].Data) ReadClasses(sections_[1]);
  if (sections_[0].Data) ReadHeader(sections_[0]);
  if (R2013() && sections_[6].Data) {
    prototype_ = std::make_unique<TciSegmentedFile>(nullptr, sections_[6].Size, sections_[6].Data);
    try {
      prototype_->ReadFile();
    } catch (const TciDataSegFileError&) {
      // The solids of a damaged data store show nothing; the drawing says so.
      prototype_.reset();
      damagedStore_ = true;
    }
  }
  // R13-R2000: the measurement system is the 32-bit value of record 4.
  if (ver_ <= acR2000 && sections_[4].Data && sections_[4].Size >= 4)
    measurement_ = Le32(sections_[4].Data) != 0 ? 1 : 0;
  // 2007 and later: the template section holds the description (an RS
  // count of UTF-16 characters) and then the measurement system as an RS;
  // a count that does not fit the section leaves it unsaid.
  if (ver_ >= acR2007 && sections_[5].Data && sections_[5].Size >= 2) {
    const uint8_t* t = sections_[5].Data;
    const uint64_t n = uint64_t(t[0] | (t[1] << 8));
    if (n != 0 && sections_[5].Size >= 2 * n + 4) {
      const uint8_t* m = t + 2 + 2 * n;
      measurement_ = (m[0] | m[1]) != 0 ? 1 : 0;
    }
  }
  ReadObjectMap(sections_[2]);
  // At most one entity per object (and an object takes more than 16
  // bytes): the list is not moved while it grows.
  entities_.reserve(std::min(map_.size(), sections_[3].Size / 16));
  int64_t done = 0;
  const int64_t total = int64_t(map_.size());
  for (const auto& [handle, offset] : map_) {
    if (OnObject && (++done & 0x3F) == 0) OnObject(done, total);
    if (StopAsked && StopAsked()) break;
    try {
      ReadObject(handle, offset);
    } catch (const EdwgError&) {
      if (!failed_) {
        failed_ = true;
        failedHandle_ = handle;
      }
    }
  }
  if (failed_) {
    char t[64];
    std::snprintf(t, sizeof t, "EdwgError: Entity handle = $%X.", unsigned(failedHandle_ & 0xFFFFFFFFu));
    throw EdwgError(t);
  }
  return Emit();
}

}  // namespace dwg

// The public functions below name the decoder and the container's words.
using dwg::Le32;
using dwg::TDwgDecoder;

namespace {

// The binary DXF of a DWG file; `note` receives what a damaged file says.
std::string DecodeDwg(const std::string& data, std::string* note,
                      std::function<void(int64_t, int64_t)> onObject = nullptr,
                      std::function<bool()> stopAsked = nullptr) {
  if (IsDwgR1(data)) return DwgR1ToBinaryDxf(data);
  TciDWGVersion v = acR2000;
  const int status = GetDWGVersion(data.substr(0, 6), v);
  if (status != 0) {
    const char* head = status == 3 ? "Unsupported new DWG version ID:" : "Unsupported old DWG version ID:";
    std::string id = data.substr(0, 6);
    throw EdwgError(std::string(head) + " \"" + id + "\"");
  }
  TDwgDecoder decoder(data, v);
  decoder.OnObject = std::move(onObject);
  decoder.StopAsked = std::move(stopAsked);
  std::string dxf = decoder.Run();
  if (note) *note = decoder.DamageNote();
  return dxf;
}

}  // namespace

std::string DwgToBinaryDxf(const std::string& data) { return DecodeDwg(data, nullptr); }

std::string DwgDataStorageSection(const std::string& data) {
  TciDWGVersion v = acR2000;
  if (IsDwgR1(data) || GetDWGVersion(data.substr(0, 6), v) != 0) return {};
  return TDwgDecoder(data, v).DataStorage();
}

bool ReadDwgPreview(const std::string& data, platform::Bitmap& out) {
  TciDWGVersion v = acR2000;
  if (IsDwgR1(data) || GetDWGVersion(data.substr(0, 6), v) != 0 || v < acR13 || data.size() < 0x11) return false;
  static const uint8_t kSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                        0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  const auto* d = reinterpret_cast<const uint8_t*>(data.data());
  const std::size_t size = data.size();
  // The directory: the sentinel, the overall size, a count and entries of
  // a code, a start and a size.
  const std::size_t at = Le32(d + 0x0D);
  if (at > size || size - at < 21 || std::memcmp(d + at, kSentinel, 16) != 0) return false;
  const std::size_t count = d[at + 20];
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = at + 21 + 9 * i;
    if (e + 9 > size) return false;
    if (d[e] != 2) continue;
    const std::size_t start = Le32(d + e + 1), length = Le32(d + e + 5);
    if (start > size || length > size - start || length < 40) return false;
    // A bitmap file: its header in front of the stored info header,
    // palette and pixels; the pixels lie behind the image size the info
    // header gives, or, when that says nothing usable, behind the palette.
    const uint8_t* bmp = d + start;
    const uint32_t infoSize = Le32(bmp), imageSize = Le32(bmp + 20);
    uint64_t offset = uint64_t(length) + 14 - imageSize;
    if (imageSize == 0 || imageSize > length) {
      const unsigned bits = unsigned(bmp[14] | (bmp[15] << 8));
      uint64_t colours = Le32(bmp + 32);
      if (colours == 0 && bits <= 8) colours = uint64_t(1) << bits;
      offset = 14 + uint64_t(infoSize) + 4 * colours;
    }
    if (offset > uint64_t(length) + 14) return false;
    std::vector<uint8_t> file;
    file.reserve(length + 14);
    auto put32 = [&file](uint64_t v) {
      for (int k = 0; k < 4; ++k) file.push_back(uint8_t((v >> (8 * k)) & 0xFF));
    };
    file.push_back('B');
    file.push_back('M');
    put32(uint64_t(length) + 14);
    put32(0);
    put32(offset);
    file.insert(file.end(), bmp, bmp + length);
    return platform::ReadBmp(file, out, nullptr);
  }
  return false;
}

void LoadDWG(TciDXFConverter& conv, const std::string& data, std::string* comment) {
  if (comment) comment->clear();
  if (data.empty()) return;
  // The read position: decoding the objects is the first half of the
  // reading, the groups they give the second.
  constexpr int64_t kHalf = 1 << 20;
  conv.BeginRead(2 * kHalf);
  struct End {
    TciDXFConverter& c;
    ~End() { c.EndRead(); }
  } end{conv};
  std::string note;
  // A stop asked while the objects are decoded ends the decoding (the
  // groups of the objects decoded are then read whole); one asked later
  // ends the reading of the groups.
  const std::string dxf = DecodeDwg(
      data, &note,
      [&conv](int64_t done, int64_t total) {
        conv.ReadAt(total > 0 ? int64_t(double(done) / double(total) * double(kHalf)) : 0);
      },
      [&conv] { return conv.StopRequested(); });
  // Reading the groups into the drawing takes some 16 bytes of memory a
  // byte of them (the outlines of arcs above all): for a file of release
  // 2004 and later, whose size says little of its drawing, that much of the
  // heap's fresh pages is mapped at once now (files/cad_import.cpp mapped 4
  // bytes a file byte before the reading; pages mapped then are not asked
  // for again).
  if (data.size() >= 6 && data.compare(0, 4, "AC10") == 0 && data.compare(4, 2, "18") >= 0)
    platform::PopulateHeap(std::min(dxf.size() * 16, std::size_t{16} << 20));
  LoadDXF(conv, dxf, comment, true, kHalf, kHalf);
  if (comment && !note.empty()) *comment = note;
}

void TciCADdwgImage::LoadFromStream(const std::string& data) {
  preview_ = platform::Bitmap();
  TciDXFConverter& conv = NewConverter();
  if (CADPreview) {
    platform::Bitmap stored;
    if (ReadDwgPreview(data, stored)) {
      // The preview alone: the objects are not decoded.
      Comment.clear();
      preview_ = std::move(stored);
      return;
    }
  }
  LoadDWG(conv, data, &Comment);
}

void TciCADdwgImage::LoadPreviewFromFile(const std::string& path) {
  struct Restore {
    bool was;
    ~Restore() { CADPreview = was; }
  } restore{CADPreview};
  CADPreview = true;
  LoadFromFile(path);
}

bool TciCADdwgImage::GetEmpty() const {
  if (!preview_.Empty()) return false;
  const TciDXFConverter* conv = Converter();
  return !conv || conv->LoadedCount() == 0;
}

}  // namespace cadlib
