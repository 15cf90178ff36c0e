#include "cadlib/dwg/ci_data_seg_file.h"

#include <algorithm>
#include <cstring>

#include "cadlib/acis/ci_acis.h"

namespace cadlib {

namespace {

constexpr std::size_t kFileHeaderSize = 56;
constexpr std::size_t kSegmentHeaderSize = 48;
constexpr uint32_t kBlobMark = 0xBB106BB1u;

}  // namespace

TciSegmentedFile::TciSegmentedFile(TciDXFConverter* conv, std::size_t size, const void* data)
    : conv_(conv) {
  if (data && size) bytes_.assign(static_cast<const char*>(data), size);
}

void TciSegmentedFile::Read(int64_t at, void* out, std::size_t n) const {
  std::memset(out, 0, n);
  if (at < 0 || uint64_t(at) >= bytes_.size()) return;
  const std::size_t have = std::min<std::size_t>(n, bytes_.size() - std::size_t(at));
  std::memcpy(out, bytes_.data() + at, have);
}

int32_t TciSegmentedFile::I32(int64_t at) const {
  uint8_t b[4];
  Read(at, b, 4);
  return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

int64_t TciSegmentedFile::I64(int64_t at) const {
  return int64_t(uint64_t(uint32_t(I32(at))) | (uint64_t(uint32_t(I32(at + 4))) << 32));
}

TciSegIdxEntryType TciSegmentedFile::GetSegIndType(const char* name) {
  static const struct {
    const char* Name;
    TciSegIdxEntryType Type;
  } kNames[] = {{"segidx", stSegInd}, {"datidx", stDatInd}, {"_data_", stData},
                {"schidx", stSchInd}, {"schdat", stSchData}, {"blob01", stBlob01},
                {"prvsav", stPrvsav}, {"freesp", stFreesp}};
  for (const auto& n : kNames)
    if (std::memcmp(name, n.Name, 6) == 0) return n.Type;
  return stUnknown;
}

TciDSDataEntryType TciSegmentedFile::GetDataEntryType(const uint8_t* data, std::size_t size) {
  if (!data || size == 0) return etUnknown;
  const std::string head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64));
  if (IsSatBinaryFile(head)) return etACISBin;
  if (size >= 4 && data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0) return etPNG;
  return etUnknown;
}

TciSegmentHeader TciSegmentedFile::ReadSegmentHeader(int64_t offset) const {
  uint8_t b[kSegmentHeaderSize];
  Read(offset, b, sizeof b);
  for (std::size_t i = 40; i < 48; ++i)
    if (b[i] != 0x55) throw TciDataSegFileError("Indexes header read error");
  TciSegmentHeader h;
  h.Signature = uint16_t(b[0] | (b[1] << 8));
  std::memcpy(h.Name, b + 2, 6);
  for (int i = 0; i < 8; ++i) h.Values[i] = I32(offset + 8 + 4 * i);
  return h;
}

void TciSegmentedFile::ReadFile() {
  blobsRead_ = false;
  segments_.clear();
  dataIndex_.clear();
  offsetsBySegment_.clear();
  data_.clear();
  blobs_.clear();
  if (bytes_.empty()) throw TciDataSegFileError("Data segment file in not initialized");
  Read(0, header_, kFileHeaderSize);
  const int64_t segIdxAt = I32(24);
  if (!CheckOffset(segIdxAt)) return;
  ReadSegIdxSegment(segIdxAt, I32(32));
  const int32_t datIdxAt = I32(40);
  if (datIdxAt >= 0 && std::size_t(datIdxAt) < segments_.size())
    ReadDatIdxSegment(int64_t(uint32_t(segments_[std::size_t(datIdxAt)].Offset)));
  const int32_t highest = offsetsBySegment_.empty() ? -1 : offsetsBySegment_.rbegin()->first;
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i].Type == stData && int64_t(i) <= highest) ReadDataSegment(int(i), segments_[i].Offset);
  std::stable_sort(data_.begin(), data_.end(),
                   [](const TciDataSegmentEntry& a, const TciDataSegmentEntry& b) { return a.Handle < b.Handle; });
}

void TciSegmentedFile::ReadSegIdxSegment(int64_t offset, int32_t count) {
  ReadSegmentHeader(offset);
  int64_t at = offset + int64_t(kSegmentHeaderSize);
  // Entries past the end of the data would be zeros: the count is bounded
  // by what the data can hold.
  const int64_t room = (int64_t(bytes_.size()) - at) / 12;
  const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0));
  segments_.reserve(std::size_t(n));
  for (int64_t i = 0; i < n; ++i, at += 12) {
    TciSegIdxEntry e;
    e.Offset = I64(at);
    e.Size = uint32_t(I32(at + 8));
    segments_.push_back(e);
  }
  for (auto& e : segments_) {
    if (e.Offset == 0 || !CheckOffset(e.Offset)) continue;
    char name[6];
    Read(e.Offset + 2, name, 6);
    e.Type = GetSegIndType(name);
  }
}

void TciSegmentedFile::ReadDatIdxSegment(int64_t offset) {
  if (!CheckOffset(offset)) return;
  ReadSegmentHeader(offset);
  int64_t at = offset + int64_t(kSegmentHeaderSize);
  const int32_t count = I32(at);
  at += 8;
  const int64_t room = (int64_t(bytes_.size()) - at) / 12;
  const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0));
  for (int64_t i = 0; i < n; ++i, at += 12) {
    TciDatIdxEntry e{I32(at), I32(at + 4), I32(at + 8)};
    if (e.SegmentIndex == 0) continue;
    dataIndex_.push_back(e);
    offsetsBySegment_[e.SegmentIndex].push_back(e.Offset);
  }
}

void TciSegmentedFile::ReadDataSegment(int index, int64_t offset) {
  if (!CheckOffset(offset)) return;
  const TciSegmentHeader h = ReadSegmentHeader(offset);
  const int64_t base = offset + int64_t(kSegmentHeaderSize);
  const std::size_t first = data_.size();
  if (auto it = offsetsBySegment_.find(index); it != offsetsBySegment_.end()) {
    for (int32_t o : it->second) {
      TciDataSegmentEntry e;
      const int64_t at = base + o;
      e.Unused[0] = I32(at);
      e.Unused[1] = I32(at + 4);
      e.Handle = uint64_t(I64(at + 8));
      e.DataOffset = I32(at + 16);
      data_.push_back(e);
    }
  }
  const int64_t dataArea = offset + 16 * int64_t(h.Values[7]);
  // The segment ends where its size says, and never behind the data.
  const int64_t segmentEnd = std::min<int64_t>(offset + int64_t(uint32_t(h.Values[2])), int64_t(bytes_.size()));
  bool ended = false;
  for (std::size_t k = first; k < data_.size() && !ended; ++k) {
    TciDataSegmentEntry& e = data_[k];
    int64_t at = dataArea + e.DataOffset;
    const uint32_t s = uint32_t(I32(at));
    at += 4;
    const int64_t available = segmentEnd - at;
    if (s == 0) continue;
    if (s == kBlobMark) {
      ReadBlob01Segment();
      Read(at, e.BlobInfo, sizeof e.BlobInfo);
      at += int64_t(sizeof e.BlobInfo);
      int32_t pages;
      std::memcpy(&pages, e.BlobInfo + 8, 4);
      // A page list longer than the data cannot be: the record is skipped.
      if (pages <= 0 || int64_t(pages) * 8 > int64_t(bytes_.size()) - at) continue;
      if (pages != 1) continue;
      const int32_t segment = I32(at);
      if (segment < 0 || std::size_t(segment) >= segments_.size()) continue;
      const int b = BlobIndexOf(segments_[std::size_t(segment)].Offset, 0);
      if (b < 0) continue;
      e.Data = blobs_[std::size_t(b)].Data;
      e.DataSize = blobs_[std::size_t(b)].DataSize;
      e.DataType = GetDataEntryType(e.Data, std::size_t(e.DataSize));
      continue;
    }
    if (int64_t(s) + 4 <= available) {
      e.Data = reinterpret_cast<const uint8_t*>(bytes_.data()) + at;
      e.DataSize = int64_t(s);
      e.DataType = GetDataEntryType(e.Data, s);
      if (at + int64_t(s) >= segmentEnd) ended = true;
    }
  }
}

void TciSegmentedFile::ReadBlob01Segment() {
  if (blobsRead_) return;
  blobsRead_ = true;
  for (const auto& seg : segments_) {
    if (seg.Type != stBlob01 || !CheckOffset(seg.Offset)) continue;
    ReadSegmentHeader(seg.Offset);
    int64_t at = seg.Offset + int64_t(kSegmentHeaderSize);
    // The first item's page count gives the number of items; a count of
    // none gives none, and no item reaches past the data.
    int32_t items = -1;
    for (int32_t i = 0; items < 0 || i < items; ++i) {
      if (at < 0 || at + 32 > int64_t(bytes_.size())) break;
      TciBlobEntryReference r;
      for (int k = 0; k < 4; ++k) r.Unused[k] = I32(at + 4 * k);
      r.PageIndex = I32(at + 16);
      r.PageCount = I32(at + 20);
      r.DataSize = I64(at + 24);
      if (items < 0) items = std::max(r.PageCount, 0);
      if (i >= items) break;
      at += 32;
      if (r.DataSize < 0 || r.DataSize > int64_t(bytes_.size()) - at) break;
      r.SegmentOffset = seg.Offset;
      r.Data = reinterpret_cast<const uint8_t*>(bytes_.data()) + at;
      blobs_.push_back(r);
      at += r.DataSize;
    }
  }
  std::stable_sort(blobs_.begin(), blobs_.end(), [](const TciBlobEntryReference& a, const TciBlobEntryReference& b) {
    if (a.SegmentOffset != b.SegmentOffset) return uint64_t(a.SegmentOffset) < uint64_t(b.SegmentOffset);
    return a.PageIndex < b.PageIndex;
  });
}

int TciSegmentedFile::BlobIndexOf(int64_t segmentOffset, int32_t pageIndex) const {
  for (std::size_t i = 0; i < blobs_.size(); ++i)
    if (blobs_[i].SegmentOffset == segmentOffset && blobs_[i].PageIndex == pageIndex) return int(i);
  return -1;
}

int TciSegmentedFile::IndexOf(uint64_t handle) const {
  auto it = std::lower_bound(data_.begin(), data_.end(), handle,
                             [](const TciDataSegmentEntry& e, uint64_t h) { return e.Handle < h; });
  return it != data_.end() && it->Handle == handle ? int(it - data_.begin()) : -1;
}

void TciSegmentedFile::GetDataEntry(int index, TciDataSegmentEntry& entry) const {
  entry = TciDataSegmentEntry();
  if (index >= 0 && std::size_t(index) < data_.size()) entry = data_[std::size_t(index)];
}

namespace {
template <class T>
const T& Checked(const std::vector<T>& list, int index) {
  if (index < 0 || std::size_t(index) >= list.size()) throw TciDataSegFileError("Segment index is invalid");
  return list[std::size_t(index)];
}
}  // namespace

const TciSegIdxEntry& TciSegmentedFile::Segment(int index) const { return Checked(segments_, index); }
const TciDataSegmentEntry& TciSegmentedFile::Data(int index) const { return Checked(data_, index); }
const TciBlobEntryReference& TciSegmentedFile::Blob(int index) const { return Checked(blobs_, index); }

}  // namespace cadlib
