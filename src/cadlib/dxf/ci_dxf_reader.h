#pragma once
// The DXF reader: text and binary group-code readers, the tree of
// short-lived reader objects that turns DXF objects into model entities,
// the load cycle on a converter, and the DXF picture class.
//
// The reader classes live in namespace `cadlib::dxf`: their names follow
// the DXF object names (TdxfPoint reads a POINT), and `cadlib::TdxfPoint`
// is already the three-single point record of the base types.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_stream.h"
#include "cadlib/base/ci_tables.h"

namespace cadlib {

/// A DXF file that could not be read. Errors of the group reading come
/// wrapped as "DXF read error on line %d: %s\r\n%s".
class EdxfReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A picture file that no reader takes, or one that could not be opened.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An entity or table entry of a kind the model has no class for yet: its
/// DXF name, its name, its common placement values and its children
/// (polyline vertices), so that whole files can be read and walked.
class TciDXFStoredEntity : public TciDXFGroup {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// The DXF object name in upper case ("POLYLINE", "TEXT", "STYLE" ...).
  std::string DxfName;
  std::string GetName() const override { return name_; }
  void SetName(const std::string& n) override { name_ = n; }
  /// The insertion point (group 10) and, when given, the second point.
  TFPoint Point, Point1;
  bool HasPoint = false;
  /// The extrusion: polylines' vertices and texts' points lie in the plane
  /// it gives (object coordinates).
  TFPoint Extrusion{0, 0, 1};
  /// Texts: the string, height and rotation (degrees).
  std::string Text;
  double Height = 0, Rotation = 0;
  /// Polylines: bit 0 of the flags.
  bool GetClosed() const { return (flags_ & 1) != 0; }
  /// The children's box, else the insertion point.
  TFRect GetBox() const override;

 private:
  std::string name_;
};

/// True when the data at `pos` starts with the 22-byte binary sentinel;
/// then `pos` moves behind it and `codeWidth` is 1 or 2.
bool IsBinaryDXF(const std::string& data, std::size_t& pos, int& codeWidth);

namespace dxf {

class TdxfMain;
class TdxfObject;

/// Reads text DXF, group by group, in place on the data.
class TdxfReader {
 public:
  explicit TdxfReader(TciDXFConverter* conv);
  virtual ~TdxfReader();
  /// Lets go of the stand-in layers.
  void DropPlaceholders();
  TdxfReader(const TdxfReader&) = delete;
  TdxfReader& operator=(const TdxfReader&) = delete;

  /// The data to read: [begin, end).
  void SetData(const char* begin, const char* end);
  virtual void ReadGroup();
  int Code() const { return code_; }
  const std::string& GetString();
  virtual int32_t GetInt();
  virtual double GetFloat();
  virtual int64_t GetHandle();
  /// The value is exactly "EOF", or the data has ended; or a stop was
  /// asked (`StopLoading` of the converter, with `HonourStop`) and the
  /// group starts the next object.
  bool AtEnd() const;
  /// The converter's stop request ends the reading.
  bool HonourStop = true;
  /// The reading ended at a stop request, before the data did.
  bool Stopped() const { return stopped_; }
  /// A 0-group "EOF" was read: the data did not end before its end mark.
  bool SawEndMark() const { return sawEndMark_; }
  int LineCount() const { return lines_; }
  /// The last group-999 comment, upper case; empty without one.
  std::string GetComment() const;
  std::vector<std::string>& Comments() { return comments_; }
  TciDXFConverter* Converter() const { return conv_; }
  /// The groups come from a DWG file.
  bool DwgSource = false;
  /// The converter's read position while the groups are read: `ProgressBase`
  /// plus the part of `ProgressSpan` read (with no span: the bytes read,
  /// of a count the caller gave `BeginRead`).
  int64_t ProgressBase = 0, ProgressSpan = 0;

  /// The whole load into the converter (which should be new).
  void Read();

  // Shared state of the reader objects.
  TciDXFLayer* LayerByName(const std::string& name, TciDXFEntity* asker);
  TciDXFLineType* LineTypeByName(const std::string& name, TciDXFEntity* asker);
  /// The block of a block record, by record name or record handle.
  TciDXFBlock* BlockRecordByName(const std::string& name) const;
  TciDXFBlock* BlockRecordByHandle(uint64_t handle) const;
  void AddBlockRecord(uint64_t handle, TciDXFBlock* block) { records_[handle] = block; }
  void RegisterSpaceBlock(TciDXFBlock* block);
  /// The entity of the blocks (in their order; the last of a block with the
  /// handle) with the handle, or null. The index is made at the first call,
  /// after the blocks and entities are read: association objects follow them.
  TciDXFEntity* BlockEntityByHandle(uint64_t handle);
  void ForgetBlockEntities() {
    blockEntities_.clear();
    blockEntitiesIndexed_ = false;
  }
  std::vector<TciDXFBlock*>& SpaceBlocks() { return spaceBlocks_; }
  /// A LAYOUT object: its name, tab order and owning block record.
  struct TLayoutInfo {
    std::string Name;
    int TabOrder = 0;
    uint64_t RecordHandle = 0;
    /// The LAYOUT object's own handle (0 when the file gives none).
    uint64_t Handle = 0;
    /// The page set-up read with it (none without "AcDbPlotSettings").
    std::shared_ptr<TciPlotSettingsData> Plot;
    /// The layout's UCS: origin, X and Y directions (zero when not given).
    std::array<TFPoint, 3> UCS{};
    /// The last active viewport (331): for the model layout the VPORT
    /// entry its view shows; 0 when not given.
    uint64_t ActiveViewport = 0;
    /// The layout's viewports in the order the file stores them (DWG
    /// files only: DXF has no group for the list).
    std::vector<uint64_t> Viewports;
  };
  std::vector<TLayoutInfo>& LayoutInfos() { return layouts_; }
  /// Arrow blocks of dimension styles by block-record handle (341 to
  /// 344), linked in `CompleteTables`.
  struct TPendingArrow {
    TciDXFDimensionStyle* Style;
    int Code;
    uint64_t Handle;
  };
  std::vector<TPendingArrow>& PendingArrows() { return arrows_; }

  /// Clipped block references: an insert with an extension dictionary
  /// (by its handle), the entries of dictionaries that lead to a spatial
  /// filter ("ACAD_FILTER", then "SPATIAL"), and the filters read.
  struct TSpatialFilter {
    /// The boundary in its own coordinates: two opposite corners of a
    /// rectangle, or a polygon.
    std::vector<TFPoint> Points;
    /// Rows of three factors and a translation: world to the block's
    /// coordinates when the clip was made, and world to the boundary's.
    std::array<double, 12> InverseBlock{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::array<double, 12> Boundary{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  };
  void NoteClippable(uint64_t insert, uint64_t xdict, const std::string& block) {
    clippables_.push_back({insert, xdict, block});
  }
  void NoteFilterEntry(uint64_t dict, const std::string& name, uint64_t target) {
    filterEntries_[{dict, name}] = target;
  }
  void NoteSpatialFilter(uint64_t handle, TSpatialFilter f) { filters_[handle] = std::move(f); }
  /// Each insert whose extension dictionary leads to a spatial filter
  /// becomes a clipped insert (`TciCADClipInsert`) cut to the box of the
  /// filter's boundary in the insert's surroundings.
  void ApplySpatialFilters();

  // Completion after reading.
  void CompleteTables();
  void CompleteLayouts();
  /// Layers that were not found while reading are made now and replace
  /// their stand-ins in every entity.
  void ResolvePending();
  /// The entities and layers of a stand-in line type take the line type
  /// of its name, or none when the drawing has no such line type.
  void ResolvePendingLineTypes();

 protected:
  // Parsers of the text form; the position stands on the first byte.
  int32_t ParseInt();
  double ParseFloat();
  uint64_t ParseHex();
  void SkipLine();
  void SkipSpaces();
  /// After a number: the end of the line, or spaces (passed over), end it
  /// (true); anything else spoils it and the rest of the line is passed
  /// over (false).
  bool EndNumber();

  /// Every 1024th group tells the converter how far the reading is.
  void CountGroup() {
    if ((++groups_ & 0x3FF) == 0) TellPosition();
  }
  void TellPosition();

  TciDXFConverter* conv_;
  uint32_t groups_ = 0;
  int32_t code_ = 0;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  const char* pos_ = nullptr;
  const char* valueStart_ = nullptr;
  int32_t valueLength_ = -1;
  std::string value_;
  int32_t int_ = 0;
  double real_ = 0;
  uint64_t handle_ = 0;
  int lines_ = 0;
  bool sawEndMark_ = false;
  mutable bool stopped_ = false;
  std::vector<std::string> comments_;
  std::unique_ptr<TdxfMain> main_;
  std::vector<TciDXFBlock*> spaceBlocks_;
  std::unordered_map<uint64_t, TciDXFBlock*> records_;
  std::unordered_map<uint64_t, TciDXFEntity*> blockEntities_;
  bool blockEntitiesIndexed_ = false;
  std::vector<TLayoutInfo> layouts_;
  std::vector<TPendingArrow> arrows_;
  struct TClippable {
    uint64_t Insert, XDict;
    std::string Block;
  };
  std::vector<TClippable> clippables_;
  std::map<std::pair<uint64_t, std::string>, uint64_t> filterEntries_;
  std::unordered_map<uint64_t, TSpatialFilter> filters_;
  std::unordered_map<std::string, std::unique_ptr<TciDXFLayer>> placeholders_;
  std::unordered_map<std::string, TciDXFLayer*> layerCache_;
  std::unordered_map<std::string, TciDXFLineType*> ltypeCache_;
  /// Line types named before the LTYPE table, or never: stand-ins held
  /// by the reader until the standard line types exist.
  std::unordered_map<std::string, std::unique_ptr<TciDXFLineType>> ltypePlaceholders_;
};

/// Reads binary DXF (the data starts behind the sentinel).
class TdxfBinReader : public TdxfReader {
 public:
  TdxfBinReader(TciDXFConverter* conv, int codeWidth);
  void ReadGroup() override;
  int32_t GetInt() override { return int_; }
  double GetFloat() override { return real_; }
  int64_t GetHandle() override;

 private:
  int width_;
};

}  // namespace dxf

/// Reads a DXF drawing, text or binary, into a new converter. Raises
/// EdxfReadError; the converter then keeps what was read. False when the
/// data ended before its EOF group (a file cut short; what was read is
/// kept). A stop asked while it reads (`StopLoading`) ends the reading at
/// the next object; the objects read are completed and loaded as a whole
/// file's, and the answer is true. A reading that is the second part of a
/// caller's (a `progressSpan`) after the first part answered a stop reads
/// every group it is given: they are what the first part kept.
/// With `dwgSource` the groups come from a DWG file (its polylines are
/// made as `TciDWGPolyline`).
/// The converter's read notifications tell the reading from start to end
/// in bytes; with a `progressSpan` the reading is a part of the caller's
/// (which tells its start and end) and moves the converter's position
/// from `progressBase` by the span.
bool LoadDXF(TciDXFConverter& conv, const std::string& data, std::string* comment = nullptr,
             bool dwgSource = false, int64_t progressBase = 0, int64_t progressSpan = 0);

/// The stages of a progress notification.
enum TciProgressStage : uint8_t { psStarting, psRunning, psEnding };

/// A loaded CAD drawing: its converter and its current layout.
class TciCADImage {
 public:
  TciCADImage();
  virtual ~TciCADImage();
  /// Asks the reading in progress (called from a progress notification)
  /// to stop at its next entity; the drawing keeps what was read.
  virtual void StopLoading() {
    if (conv_) conv_->StopLoading();
  }
  TciCADImage(const TciCADImage&) = delete;
  TciCADImage& operator=(const TciCADImage&) = delete;
  TciDXFConverter* Converter() const { return conv_.get(); }
  /// Whether the drawing's line types follow the CAD application's rules
  /// (DXF and DWG drawings): inside an insert a pattern keeps its dashes
  /// at their own size, and a polyline with line-type generation runs its
  /// pattern on across its vertices.
  virtual bool IsAutocadLType() const { return false; }
  /// The model layout unless the drawing opens in paper space.
  TciDXFLayout* CurrentLayout() const;
  /// Loads the whole data; raises on a file that cannot be read.
  virtual void LoadFromStream(const std::string& data) = 0;
  /// The line weight (millimetres) the pictures of this drawing draw for
  /// a weight the drawing gives: unchanged here; formats whose weights
  /// are stored at another scale replace it.
  virtual double ApplyLineWeightFactor(double mm) const { return mm; }
  /// Loads the bytes from the stream's position to its end; the stream is
  /// put back where it was. With `KeepOriginal` they are kept.
  void LoadFromStream(TStream& stream);
  /// Loads the file; with `KeepOriginal` its bytes are kept. The file's
  /// folder is put first in the SHX search path of the drawing's fonts
  /// (`SHXFolders`; every load puts it there again), so that fonts shipped
  /// beside a drawing are found. The process's current folder is not
  /// changed.
  void LoadFromFile(const std::string& path);
  /// The folders `LoadFromFile` put in front of the SHX search path, the
  /// last load's first; every new converter's font list starts with them.
  const std::vector<std::string>& SHXFolders() const { return shxFolders_; }
  /// The picture made of this drawing is shown without border
  /// (`GetCADFile` sets it; `TciCADPicture` takes it over).
  bool IsWithoutBorder = false;
  /// Whether the drawing holds its own copy of the source bytes (kept
  /// under `KeepOriginal`). Set false, the copy is let go (a load that
  /// fails does so); set true, a copy held is kept.
  bool GetOwnSource() const { return !sourceCopy_.empty(); }
  void SetOwnSource(bool own) {
    if (!own) std::string().swap(sourceCopy_);
  }
  /// The bytes of the last load while `KeepOriginal` was set (else empty).
  const std::string& SourceCopy() const { return sourceCopy_; }
  /// Writes the kept bytes of the source (nothing when none were kept:
  /// there is no writer of the CAD formats, saving gives back what was
  /// loaded).
  void SaveToStream(TStream& stream) const;
  /// The same into a file (replaced as a whole); false when it cannot be
  /// written.
  bool SaveToFile(const std::string& path) const;
  std::string Comment;
  /// The file last read by `LoadFromFile`.
  std::string FileName;
  /// The file ended before its end mark (a DXF file without its EOF
  /// group): what was read is kept, but it may be only a part.
  bool CutShort = false;
  /// Set before a reading of a referenced drawing: the drawing holding
  /// the reference, and the reference (the new converter takes both).
  TciDXFConverter* XRefParent = nullptr;
  TciDXFXref* XRefOwner = nullptr;

  // Loading progress: the reader's notifications become progress
  // notifications of the picture, the percentage read with
  // `ProgressMessage`.
  using TciProgressEvent =
      std::function<void(TciCADImage& sender, TciProgressStage stage, int percent, const std::string& message)>;
  TciProgressEvent OnProgress;
  /// Notifications are passed on.
  bool ProgressEnabled = true;
  /// Given with every notification from the reading (empty while it reads,
  /// `sLoadEntities` after its end).
  std::string ProgressMessage;
  /// Passes a notification on when `ProgressEnabled`; running ones at most
  /// once per 256 ms window of the tick counter.
  void Progress(TciProgressStage stage, int percent, const std::string& message);
  /// A notification of the converter's read position (of its count).
  void DoProgress(TciProgressStage stage);
  /// A notification of done of total, with no message.
  void DoOnProgress(TciProgressStage stage, int64_t done, int64_t total);
  /// The tick counter in milliseconds (a steady clock; tests set their own).
  std::function<uint32_t()> TickCount;

 protected:
  /// A new converter for a reading, its read notifications pointed at
  /// `BeginRead`, `DoRead` and `EndRead`.
  TciDXFConverter& NewConverter();
  void BeginRead() { DoProgress(psStarting); }
  void DoRead() { DoProgress(psRunning); }
  void EndRead();
  std::unique_ptr<TciDXFConverter> conv_;

 private:
  /// The file being read by `LoadFromFile` (the new converter's source).
  std::string loadingName_;
  /// Keeps the bytes when `KeepOriginal` is set; else drops any kept.
  void KeepSource(const std::string& data) { sourceCopy_ = KeepOriginal ? data : std::string(); }
  std::string sourceCopy_;
  std::vector<std::string> shxFolders_;
  uint32_t lastProgressTick_ = 0;
  bool progressTicked_ = false;
};

class TciCADdxfImage : public TciCADImage {
 public:
  using TciCADImage::LoadFromStream;
  void LoadFromStream(const std::string& data) override;
  bool IsAutocadLType() const override { return true; }
};

}  // namespace cadlib
