#pragma once
// The data-storage section of 2013 DWG files ("AcDb:AcDsPrototype_1b"): a
// file of segments ("segidx", "datidx", "_data_", "blob01" ...) that keeps
// the binary data of 3D solids by the handle of the object that owns them.
// `TciSegmentedFile` reads the segments once and answers by handle.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cadlib {

class TciDXFConverter;

/// The kind of a segment, by its six-character name.
enum TciSegIdxEntryType : uint8_t {
  stUnknown, stSegInd, stDatInd, stData, stSchInd, stSchData, stBlob01, stPrvsav, stFreesp
};

/// What a data record holds.
enum TciDSDataEntryType : uint8_t { etUnknown, etACISBin, atACISTxt, etPNG };

/// Raised for a file without data, a segment header without its closing
/// marks and an index outside a list.
class TciDataSegFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The fields of the 48-byte header that starts every segment.
struct TciSegmentHeader {
  uint16_t Signature = 0;
  char Name[7] = {};
  int32_t Values[8] = {};
};

/// One entry of the segment index: where segment i lies and what it is.
struct TciSegIdxEntry {
  int64_t Offset = 0;
  uint32_t Size = 0;
  TciSegIdxEntryType Type = stUnknown;
};

/// One entry of the data index: a data record's place in a segment.
struct TciDatIdxEntry {
  int32_t SegmentIndex = 0;
  int32_t Offset = 0;  // behind the header of that segment
  int32_t Unused = 0;
};

/// A data record of a "_data_" segment. `Data` points into the bytes the
/// file holds, valid while the file lives.
struct TciDataSegmentEntry {
  int32_t Unused[2] = {};
  uint64_t Handle = 0;
  int32_t DataOffset = 0;  // from the segment's data area
  uint8_t BlobInfo[32] = {};
  int64_t DataSize = 0;
  TciDSDataEntryType DataType = etUnknown;
  const uint8_t* Data = nullptr;
  bool Owned = false;  // never set by the reader
};

/// An item of a "blob01" segment: one page of data kept apart.
struct TciBlobEntryReference {
  int32_t Unused[4] = {};
  int32_t PageIndex = 0;
  int32_t PageCount = 0;
  int64_t DataSize = 0;
  int64_t SegmentOffset = 0;
  const uint8_t* Data = nullptr;
};

class TciSegmentedFile {
 public:
  explicit TciSegmentedFile(TciDXFConverter* conv = nullptr) : conv_(conv) {}
  /// Takes a copy of the bytes.
  TciSegmentedFile(TciDXFConverter* conv, std::size_t size, const void* data);
  TciSegmentedFile(const TciSegmentedFile&) = delete;
  TciSegmentedFile& operator=(const TciSegmentedFile&) = delete;

  /// Reads the segments; raises `TciDataSegFileError` on an empty file or a
  /// damaged segment header.
  void ReadFile();
  /// The position of the data record of `handle` (records sorted by
  /// handle), -1 when there is none.
  int IndexOf(uint64_t handle) const;
  /// The record at `index`; a default record (no data) for any other index.
  void GetDataEntry(int index, TciDataSegmentEntry& entry) const;

  int SegmentCount() const { return int(segments_.size()); }
  int DataIndexCount() const { return int(dataIndex_.size()); }
  int DataCount() const { return int(data_.size()); }
  int BlobCount() const { return int(blobs_.size()); }
  /// Raise "Segment index is invalid" for an index outside the list.
  const TciSegIdxEntry& Segment(int index) const;
  const TciDataSegmentEntry& Data(int index) const;
  const TciBlobEntryReference& Blob(int index) const;
  TciDXFConverter* Converter() const { return conv_; }

  static TciSegIdxEntryType GetSegIndType(const char* name);
  static TciDSDataEntryType GetDataEntryType(const uint8_t* data, std::size_t size);

 private:
  // Reads past the end give zeros.
  void Read(int64_t at, void* out, std::size_t n) const;
  int32_t I32(int64_t at) const;
  int64_t I64(int64_t at) const;
  bool CheckOffset(int64_t offset) const { return offset != 0 && offset > 0 && uint64_t(offset) < bytes_.size(); }
  /// The segment header at `offset`; raises when its closing marks are wrong.
  TciSegmentHeader ReadSegmentHeader(int64_t offset) const;
  void ReadSegIdxSegment(int64_t offset, int32_t count);
  void ReadDatIdxSegment(int64_t offset);
  void ReadDataSegment(int index, int64_t offset);
  void ReadBlob01Segment();
  int BlobIndexOf(int64_t segmentOffset, int32_t pageIndex) const;

  TciDXFConverter* conv_;
  std::string bytes_;
  uint8_t header_[56] = {};
  std::vector<TciSegIdxEntry> segments_;
  std::vector<TciDatIdxEntry> dataIndex_;
  std::map<int32_t, std::vector<int32_t>> offsetsBySegment_;
  std::vector<TciDataSegmentEntry> data_;
  std::vector<TciBlobEntryReference> blobs_;
  bool blobsRead_ = false;
};

}  // namespace cadlib
