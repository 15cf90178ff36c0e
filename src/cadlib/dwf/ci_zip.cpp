#include "cadlib/dwf/ci_zip.h"

#include "cadlib/xml/ci_xml.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/zlib_calls.h"

namespace cadlib {

namespace {

constexpr std::size_t kBlock = 16384;
constexpr std::size_t kSearchLimit = 65535;

// Bounds-checked little-endian reads from the archive copy; a read past the
// end throws, which makes the directory unreadable.
struct ByteReader {
  std::string_view data;
  std::size_t pos = 0;
  void Need(std::size_t n) const {
    if (pos > data.size() || data.size() - pos < n) throw EciUnzipFile("Cannot unpack stream");
  }
  std::string_view Take(std::size_t n) {
    Need(n);
    std::string_view s = data.substr(pos, n);
    pos += n;
    return s;
  }
  void Seek(std::size_t p) {
    if (p > data.size()) throw EciUnzipFile("Cannot unpack stream");
    pos = p;
  }
};

uint16_t U16(std::string_view s, std::size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
uint32_t U32(std::string_view s, std::size_t at) {
  return uint32_t(U16(s, at)) | uint32_t(U16(s, at + 2)) << 16;
}

std::string ZipNameUpper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void TciUnzipFile::LoadFromStream(std::string_view data) {
  data_.assign(data);
  if (!GetContents()) {
    data_.clear();
    throw EciUnzipFile("Cannot unpack stream");
  }
}

void TciUnzipFile::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EciUnzipFile("Cannot open file " + fileName);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadFromStream(bytes);
}

void TciUnzipFile::Reset() { entries_.clear(); }

std::size_t TciUnzipFile::SearchCentralDir() const {
  if (data_.size() < 4) return 0;
  std::size_t limit = std::min(kSearchLimit, data_.size());
  std::size_t lowest = data_.size() - limit;
  for (std::size_t pos = data_.size() - 4;; --pos) {
    if (std::memcmp(data_.data() + pos, "PK\x05\x06", 4) == 0) return pos;
    if (pos == lowest) break;
  }
  return 0;
}

bool TciUnzipFile::GetContents() {
  Reset();
  try {
    ByteReader r{data_};
    std::string_view end(std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22));
    std::size_t at = SearchCentralDir();
    if (at > 0) {
      r.Seek(at);
      end = r.Take(22);
    }
    uint16_t count = U16(end, 8);
    r.Seek(U32(end, 16));
    for (int i = 0; i < count; ++i) {
      std::string_view h = r.Take(46);
      TciZIPLocalFileInfo e;
      uint16_t nameLen = U16(h, 28), extraLen = U16(h, 30), commentLen = U16(h, 32);
      e.Name = std::string(r.Take(nameLen));
      e.Method = U16(h, 10);
      e.CRC = U32(h, 16);
      e.CompressedSize = U32(h, 20);
      e.UncompressedSize = U32(h, 24);
      e.Attributes = U32(h, 38);
      e.LocalHeaderOffset = U32(h, 42);
      e.DataOffset = e.LocalHeaderOffset + 30u + nameLen + extraLen;
      entries_.push_back(std::move(e));
      PreProcessWork(i, entries_.back());
      r.Take(std::size_t(extraLen) + commentLen);
    }
  } catch (const std::exception&) {
    PostProcessWork(false);
    return false;
  }
  PostProcessWork(true);
  return true;
}

bool InflateRaw(std::string_view compressed, std::string& out, std::size_t limit,
                bool checkTrailer) {
  out.clear();
  const platform::ZlibCalls* zl = platform::Zlib();
  if (!zl) return false;
  z_stream z{};
  if (zl->inflateInit2_(&z, -15, ZLIB_VERSION, int(sizeof z)) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = uInt(compressed.size());
  char buf[kBlock];
  int rc = Z_OK;
  bool ok = true;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = kBlock;
    rc = zl->inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      ok = false;  // data error, or input that ends before the deflate data
      break;
    }
    std::size_t produced = kBlock - z.avail_out;
    if (out.size() + produced > limit) {
      ok = false;
      break;
    }
    out.append(buf, produced);
    if (rc == Z_OK && produced == 0 && z.avail_in == 0) {
      ok = false;  // cut short
      break;
    }
  }
  std::size_t used = compressed.size() - z.avail_in;
  zl->inflateEnd(&z);
  if (!ok) return false;
  if (checkTrailer) {
    if (compressed.size() - used < 8) return false;
    uint32_t crc = U32(compressed, used), len = U32(compressed, used + 4);
    uint32_t actual = uint32_t(zl->crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size())));
    if (crc != actual || len != uint32_t(out.size())) return false;
  }
  return true;
}

bool TciUnzipFile::ExtractFile(int index, std::string& out) {
  out.clear();
  if (index < 0 || index >= Count()) return false;
  const TciZIPLocalFileInfo& e = entries_[std::size_t(index)];
  if (e.Method == 0) return false;
  lastCompressedSize_ = e.CompressedSize;
  // The local header's own lengths give where the data starts; its extra
  // field may differ in length from the directory's copy.
  std::size_t start = e.DataOffset;
  std::size_t lh = e.LocalHeaderOffset;
  if (lh <= data_.size() && data_.size() - lh >= 30 &&
      std::memcmp(data_.data() + lh, "PK\x03\x04", 4) == 0)
    start = lh + 30 + U16(data_, lh + 26) + U16(data_, lh + 28);
  if (start > data_.size() || data_.size() - start < e.CompressedSize) return false;
  std::string_view packed(data_.data() + start, e.CompressedSize);
  if (!InflateRaw(packed, out, e.UncompressedSize, false) || out.empty()) {
    out.clear();
    return false;
  }
  // InflateRaw succeeded, so zlib is loaded.
  uint32_t crc = uint32_t(platform::Zlib()->crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size())));
  if (crc != e.CRC) {
    out.clear();
    return false;
  }
  return true;
}

std::string TciUnzipFile::GetFileName(int index) const {
  return entries_.at(std::size_t(index)).Name;
}

uint32_t TciUnzipFile::GetFileAttr(int index) const {
  return entries_.at(std::size_t(index)).Attributes;
}

int TciUnzipFile::GetFileIndexFromFileName(const std::string& name) const {
  std::string want = ZipNameUpper(name);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!(entries_[i].Attributes & 0x10) && ZipNameUpper(entries_[i].Name) == want) return int(i);
  return -1;
}

// ---- DWF packages ----

namespace {

// The part of a path behind its last '/', '\\' or ':'.
std::string FilePart(const std::string& name) {
  std::size_t at = name.find_last_of("/\\:");
  return at == std::string::npos ? name : name.substr(at + 1);
}

}  // namespace

void TciDWFUnzip::Reset() {
  TciUnzipFile::Reset();
  sections_.clear();
}

TciDWFFileExt TciDWFUnzip::GetFileExt(const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::string ext;
  if (dot != std::string::npos && name.find_first_of("\\:/", dot) == std::string::npos)
    ext = ZipNameUpper(name.substr(dot));
  if (ext == ".W2D") return feW2D;
  if (ext == ".W3D") return feW3D;
  if (ext == ".PNG") return fePNG;
  if (ext == ".XML") return feXML;
  return feUndefined;
}

TciDWFFileExt TciDWFUnzip::GetFileExtOnMime(const std::string& mime) {
  std::string up = ZipNameUpper(mime);
  if (up == "APPLICATION/X-W2D") return feW2D;
  if (up == "APPLICATION/X-W3D") return feW3D;
  return feUndefined;
}

TciXMLFileTag TciDWFUnzip::GetXMLType(const std::string& name) {
  std::size_t at = name.find_last_of("\\:");
  std::string part = ZipNameUpper(at == std::string::npos ? name : name.substr(at + 1));
  if (part == "MANIFEST") return TciXMLFileTag::xmlManifest;
  if (part == "DESCRIPTOR") return TciXMLFileTag::xmlDescriptor;
  return TciXMLFileTag::xmlUndefined;
}

void TciDWFUnzip::AddPlotSections(const std::string& mime, const std::string& href,
                                  int titleIndex) {
  if (href.empty()) return;
  int index = GetFileIndexFromFileName(href);
  if (index < 0) return;
  TciDWFFileExt kind = mime.empty() ? GetFileExt(href) : GetFileExtOnMime(mime);
  if (kind != feW2D && kind != feW3D) return;
  TciZIPLocalFileInfo& e = entries_[std::size_t(index)];
  e.Kind = kind;
  sections_.push_back({index, e.UncompressedSize, e.Name, kind, titleIndex});
  totalSize_ += e.CompressedSize;
}

void TciDWFUnzip::PostProcessWork(bool /*ok*/) {
  int manifest = -1;
  for (std::size_t i = 0; i < entries_.size() && manifest < 0; ++i)
    if (!(entries_[i].Attributes & 0x10) && ZipNameUpper(FilePart(entries_[i].Name)) == "MANIFEST.XML")
      manifest = int(i);
  if (manifest < 0) return;
  std::string text;
  if (!ExtractFile(manifest, text)) return;
  TciParser parser;
  parser.LoadFromString(text);
  // The manifest element: the first top-level element (a declaration in
  // front of it is passed over).
  TciNodeSample* root = nullptr;
  for (int i = 0; i < parser.Root()->Count() && !root; ++i)
    if (parser.Root()->GetNode(i)->GetNodeType() == ntElement) root = parser.Root()->GetNode(i);
  TciNodeSample* list = root ? root->GetChildByName("Sections") : nullptr;
  if (!list) return;
  for (int i = 0; i < list->GetChildNodeCount(); ++i) {
    TciNodeSample* section = list->GetChildNode(i);
    if (section->GetName() != "Section" || !section->HasChildNodes()) continue;
    std::string title = GetAttributeStr(section, "title", "");
    int titleIndex = -1;
    if (!title.empty()) {
      titles_.push_back(title);
      titleIndex = int(titles_.size()) - 1;
    }
    for (int j = 0; j < section->GetChildNodeCount(); ++j) {
      TciNodeSample* toc = section->GetChildNode(j);
      if (toc->GetName() != "Toc" || !toc->HasChildNodes()) continue;
      for (int k = 0; k < toc->GetChildNodeCount(); ++k) {
        TciNodeSample* res = toc->GetChildNode(k);
        if (res->GetName() != "Resource") continue;
        std::string href = GetAttributeStr(res, "href", "");
        if (!href.empty() && href[0] == '/') href.erase(0, 1);
        AddPlotSections(GetAttributeStr(res, "mime", ""), href, titleIndex);
      }
    }
  }
}

bool IsGZPacked(std::string_view data) {
  if (data.size() < 2) throw std::runtime_error("Stream read error");
  return uint8_t(data[0]) == 0x1F && uint8_t(data[1]) == 0x8B;
}

bool UnPackGZStream(std::string_view source, std::string& out, std::string& name) {
  out.clear();
  if (source.size() < 10 || uint8_t(source[0]) != 0x1F || uint8_t(source[1]) != 0x8B ||
      source[2] != 8 || (uint8_t(source[3]) & ~0x1Fu))
    return false;
  uint8_t flags = uint8_t(source[3]);
  std::size_t pos = 10;
  if (flags & 4) {
    if (source.size() - pos < 2) return false;
    pos += 2 + U16(source, pos);
    if (pos > source.size()) return false;
  }
  if (flags & 8) {
    name.clear();
    while (pos < source.size() && source[pos] != 0) name += source[pos++];
    if (pos < source.size()) ++pos;
  }
  if (flags & 0x10) {
    while (pos < source.size() && source[pos] != 0) ++pos;
    if (pos < source.size()) ++pos;
  }
  if (flags & 2) pos += 2;
  if (pos > source.size()) return false;
  // A gzip member states its length (modulo 2^32) only at the end; cap the
  // output at 1 GiB so a crafted stream cannot exhaust memory.
  return InflateRaw(source.substr(pos), out, std::size_t(1) << 30, true) && !out.empty();
}

bool Compress(std::string& data) {
  const platform::ZlibCalls* zl = platform::Zlib();
  if (!zl) throw std::runtime_error("Compression error");
  uLongf size = zl->compressBound(uLong(data.size()));
  std::string packed(size, '\0');
  if (zl->compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 9) != Z_OK)
    throw std::runtime_error("Compression error");
  packed.resize(size);
  data = std::move(packed);
  return true;
}

bool PackStream(std::string&) { return false; }

bool UnPackStream(std::string&) { return false; }

bool UnPackSTBStream(std::string& data) {
  if (data.size() <= 60 || data.find("zlibcodec") == std::string::npos) return false;
  std::string packed = data.substr(60);
  if (!UnPackStream(packed)) return false;
  data = std::move(packed);
  return true;
}

}  // namespace cadlib
