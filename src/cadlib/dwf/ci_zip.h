#pragma once
// ZIP archives held in memory (the package form of DWF and DWFx): the
// central directory, extraction of deflated entries with their CRC checked,
// and the gzip and zlib stream helpers of the library.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

/// Raised when an archive's directory cannot be read.
class EciUnzipFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TciDWFFileExt : uint8_t { feW2D, feW3D, fePNG, feXML, feUndefined };
/// Scoped: the model's XML ids have an `xmlUndefined` of their own.
enum class TciXMLFileTag : uint8_t { xmlManifest, xmlDescriptor, xmlUndefined };

/// One entry of the central directory.
struct TciZIPLocalFileInfo {
  std::string Name;              // as stored, with its folders
  uint16_t Method = 0;           // 0 stored, 8 deflated
  uint32_t LocalHeaderOffset = 0;
  uint32_t DataOffset = 0;       // from the directory's name and extra lengths
  uint32_t CRC = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint32_t Attributes = 0;       // external attributes; 0x10 marks a folder
  TciDWFFileExt Kind = feUndefined;
};

/// A ZIP archive copied into memory. Entries come from the central
/// directory, found from the end of the data; the offsets stored there count
/// from the start of the whole data, so bytes in front of the archive (the
/// version header of a DWF package) are part of them.
class TciUnzipFile : public TObject {
 public:
  TciUnzipFile() = default;
  ~TciUnzipFile() override = default;
  TciUnzipFile(const TciUnzipFile&) = delete;
  TciUnzipFile& operator=(const TciUnzipFile&) = delete;

  /// Copies the data and reads its directory. Data that holds no archive
  /// gives no entries; a directory that cannot be read raises EciUnzipFile
  /// "Cannot unpack stream".
  void LoadFromStream(std::string_view data);
  /// The same for a file; EciUnzipFile when the file cannot be read.
  void LoadFromFile(const std::string& fileName);

  /// Reads the central directory into the entry list; false when it could
  /// not be read.
  bool GetContents();
  /// Offset of the end-of-central-directory record, 0 when there is none.
  std::size_t SearchCentralDir() const;
  /// Inflates one deflated entry into `out` (emptied first). False for an
  /// index outside the list, a stored entry, data cut short, a deflate error,
  /// a CRC that differs, output beyond the entry's stated size, or an empty
  /// result.
  bool ExtractFile(int index, std::string& out);

  const std::vector<TciZIPLocalFileInfo>& GetContent() const { return entries_; }
  int Count() const { return int(entries_.size()); }
  std::string GetFileName(int index) const;
  uint32_t GetFileAttr(int index) const;
  /// First entry that is no folder whose name equals `name` ignoring case;
  /// -1 when none.
  int GetFileIndexFromFileName(const std::string& name) const;
  /// Compressed size of the entry extracted last.
  uint32_t LastCompressedSize() const { return lastCompressedSize_; }
  const std::string& Data() const { return data_; }

 protected:
  virtual void Reset();
  virtual void PreProcessWork(int /*index*/, TciZIPLocalFileInfo& /*entry*/) {}
  virtual void PostProcessWork(bool /*ok*/) {}

  std::vector<TciZIPLocalFileInfo> entries_;

 private:
  std::string data_;
  uint32_t lastCompressedSize_ = 0;
};

/// One sheet stream named by a DWF package's manifest.
struct TciEPlotSection {
  int FileIndex = -1;
  uint32_t Size = 0;       // uncompressed
  std::string FileName;
  TciDWFFileExt Kind = feUndefined;
  int TitleIndex = -1;     // into the title list, -1 without title
};

/// A DWF or DWFx package: after loading, the W2D and W3D streams that its
/// manifest lists, in manifest order, with the titles of their sections.
class TciDWFUnzip : public TciUnzipFile {
 public:
  const std::vector<TciEPlotSection>& GetEPlotSections() const { return sections_; }
  const std::vector<std::string>& Titles() const { return titles_; }
  uint32_t TotalCompressedSize() const { return totalSize_; }
  /// Lists one sheet stream when `href` names an entry that is W2D or W3D
  /// (by the mime type when given, else by the extension).
  void AddPlotSections(const std::string& mime, const std::string& href, int titleIndex);
  static TciDWFFileExt GetFileExt(const std::string& name);
  static TciDWFFileExt GetFileExtOnMime(const std::string& mime);
  static TciXMLFileTag GetXMLType(const std::string& name);

 protected:
  void Reset() override;
  /// Reads the manifest ("manifest.xml" in any folder, the first in
  /// directory order).
  void PostProcessWork(bool ok) override;

 private:
  std::vector<TciEPlotSection> sections_;
  std::vector<std::string> titles_;
  uint32_t totalSize_ = 0;
};

/// True when the data starts with the gzip signature 1F 8B.
bool IsGZPacked(std::string_view data);
/// Decodes a gzip file; `name` receives its stored file name. True when the
/// output is not empty and the CRC and length at the end match.
bool UnPackGZStream(std::string_view source, std::string& out, std::string& name);
/// Replaces the bytes by their zlib-format compression (level 9); raises
/// std::runtime_error "Compression error" when zlib fails.
bool Compress(std::string& data);
/// Streams packed by the package writer's own codec are not read: false,
/// the data unchanged.
bool PackStream(std::string& data);
bool UnPackStream(std::string& data);
/// A stream longer than 60 bytes that names "zlibcodec" holds such a packed
/// stream from byte 60 on; it is handed to UnPackStream, so the answer is
/// false and the data is unchanged.
bool UnPackSTBStream(std::string& data);

/// Raw deflate data (no header) inflated into `out`, at most `limit` bytes;
/// with `checkTrailer` the 8 bytes behind the data must hold the CRC-32 and
/// length of the output (the gzip trailer). False on any error.
bool InflateRaw(std::string_view compressed, std::string& out, std::size_t limit,
                bool checkTrailer);

}  // namespace cadlib
