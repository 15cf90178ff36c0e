#pragma once
// TMDIChild: one open drawing. The object is the drawing document (elements,
// pages and layers, curve and hatch blocks, strings, header, undo and redo),
// its view state and the input state of the command running in it. It runs
// headless; the window that shows it, the renderer and the command protocol
// connect through `Hooks`. Every command, renderer, reader and writer reads
// and writes the fields directly.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/chunked_array.h"
#include "document/document_hooks.h"
#include "document/drawing_spec.h"
#include "document/element_grid.h"
#include "document/element_records.h"
#include "document/page_records.h"
#include "document/undo_list.h"
#include "document/undo_records.h"
#include "document/window_slots.h"

namespace qz {

/// One entry of the view history.
struct ViewRecord {
  std::int32_t OffsetX = 0;  // ViewOffset x
  std::int32_t OffsetY = 0;  // ViewOffset y
  double Scale = 1.0;
};

/// Capacities the drawing window keeps fixed.
inline constexpr int kViewHistorySize = 32;
inline constexpr int kMaxPickCandidates = 127;
inline constexpr int kMaxCurvePoints = 100;
inline constexpr int kTempPreviewCapacity = 8;
/// Element and string tables grow by this many entries.
inline constexpr std::size_t kElementGrowth = 10000;
static_assert(kElementGrowth == UndoEntryList::kImageChunk,
              "undo copies trade chunks with the element store");
/// Undo and redo lists grow by this many entries.
inline constexpr std::size_t kUndoGrowth = 1000;

class TMDIChild {
 public:
  /// Construction and the create handler: an empty drawing with one page of
  /// one layer, scale 1, the grid from the settings, empty undo history.
  explicit TMDIChild(DocumentHooks hooks = {});
  virtual ~TMDIChild() = default;
  TMDIChild(const TMDIChild&) = delete;
  TMDIChild& operator=(const TMDIChild&) = delete;

  /// The create handler (already run by the constructor): resets the
  /// document, shows the scale and starts the main window's current command.
  void FormCreate();

  DocumentHooks Hooks;
  /// The drawing's file path (the window caption).
  std::string Caption;

  // ---- view history (32 + 32)
  std::array<ViewRecord, kViewHistorySize> ViewBackStack{};
  std::array<ViewRecord, kViewHistorySize> ViewForwardStack{};
  std::int32_t ViewBackCount = 0;
  std::int32_t ViewForwardCount = 0;

  double ReferenceAngle = 0.0;
  /// Client area in pixels: left, top, right, bottom.
  std::array<double, 4> ClipRect{};
  /// Dimension working sizes scaled by the page scale (the renderer fills them).
  std::array<double, 10> DimWorkingSizes{};
  /// Temporary XOR preview primitives and their count.
  std::array<std::array<std::int32_t, 12>, kTempPreviewCapacity> TempPreviewList{};
  std::int32_t TempPreviewCount = 0;
  // Editing scratch: first and second picked element.
  tgDrawBase EditElement1{};
  tgDrawBase EditElement2{};
  std::int32_t EditIndex1 = 0;
  std::int32_t EditIndex2 = 0;
  tgDPoint EditPoint1{};
  tgDPoint EditPoint2{};
  // Mouse state.
  std::uint8_t IgnoreNextMove = 1;
  std::array<std::int32_t, 2> LastMousePos{};
  bool LastMoveIgnored = false;  // LastMousePos was passed over, not taken
  std::array<std::int32_t, 2> PanAnchor{};

  // ---- the drawing
  ChunkedArray<tgDrawBase, kElementGrowth> Elements;
  /// The deleted state of each element, one byte each beside the records,
  /// so that deleting or bringing back a run of elements writes contiguous
  /// memory. A record in the store keeps its own Deleted byte 0: read the
  /// state through IsDeleted, take a record out with it through ElementCopy
  /// and put one back with it through PutElement.
  ChunkedArray<std::uint8_t, kElementGrowth> DeletedFlags;
  /// Per chunk of DeletedFlags: 0 when no element of the chunk is deleted
  /// (1 says only that one may be), so a chunk of live elements is known
  /// without looking at its flags.
  std::vector<std::uint8_t> DeletedChunkMarks;
  std::vector<tgPage> Pages;
  std::vector<tgP100> CurveBlocks;
  std::vector<tgP2Array> HatchBlocks;
  ChunkedArray<std::string, kElementGrowth> Strings;
  DrawingSpec Header;
  std::vector<tgDPoint> FramePoints;

  std::int32_t ContourMode = 0;
  std::int32_t RubberMode = 0;
  std::int32_t RubberData = 0;
  std::int32_t PenColor = 0;
  std::int32_t PenLineType = 0;
  std::int32_t PenWidth = 0;
  // Points entered by the curve commands.
  std::array<tgDPoint, kMaxCurvePoints> CurveInput{};
  std::int32_t CurveInputCount = 0;
  std::uint8_t CurveInputClosed = 0;

  // ---- picking
  std::int32_t PickState = -1;
  std::array<std::int32_t, kMaxPickCandidates> PickCandidates{};
  std::int32_t PickCandidateCount = 0;
  std::int32_t PickCycle = 0;
  std::int32_t MovingElement = -1;
  std::int32_t SkipElement = -1;
  /// Distance of each entry of PickCandidates from the cursor, drawing units.
  std::array<double, kMaxPickCandidates> PickDistances{};
  /// The elements near a point, for the pick search (see element_grid.h).
  ElementGrid PickGrid;
  /// Screen cursor number the window shows (0 default; see the command protocol).
  std::int32_t Cursor = 0;
  /// Whether the window has the keyboard focus.
  std::uint8_t HasFocus = 0;
  /// Whether the window's input method editor is open.
  std::uint8_t ImeOpen = 0;

  std::int32_t ElementCount = 0;
  std::int32_t StringCount = 0;
  std::int32_t GroupCounter = 0;
  std::int32_t HatchState = 3;
  std::array<std::int32_t, 2> ViewOffset{};
  std::array<std::int32_t, 2> ViewCentre{};
  std::uint8_t Modified = 0;
  std::uint8_t UserOriginOn = 0;
  tgDPoint UserOrigin{};
  std::int32_t InputState = 0;

  // ---- undo and redo
  UndoEntryList UndoList;
  UndoEntryList RedoList;
  std::int32_t UndoStepNo = 0;
  std::int32_t RedoStepNo = 0;
  std::int32_t UndoCount = 0;
  std::int32_t RedoCount = 0;

  // ---- command input
  double InputNumber = 0.0;
  tgDPoint InputPoint{};
  std::string InputText;
  std::uint32_t PickMask = 0;
  std::uint32_t InputFlags = 0;
  tgDPoint PickRefPoint{};
  double Scale = 1.0;
  double Grid = 0.0;
  std::int32_t CurrentPage = 0;
  std::int32_t CurrentLayer = 0;
  std::uint8_t ImportFlag = 0;

  // ---- element store
  /// Takes the next record slot (zero-filled) and returns its index, or -1
  /// after "Failed to acquire memory for the DB." when the array cannot grow.
  std::int32_t AppendElement();
  /// Appends a copy of text to the string table; "" appends nothing: -1.
  std::int32_t AppendString(std::string_view text);
  /// A copy of a table entry; -1 (or any index outside the table) gives "".
  std::string ElementString(std::int32_t index) const;
  /// Pens for new elements: the main window's colour unless AUTO, else the setting.
  std::int32_t DefaultLinePen() const;
  std::int32_t DefaultDimPen() const;
  std::int32_t DefaultTextPen() const;
  std::int32_t DefaultMarkPen() const;
  /// Live elements on the current page and layer.
  std::int32_t LiveElementCount() const;
  /// Whether element i (0 <= i < ElementCount) is deleted.
  bool IsDeleted(std::int32_t i) const { return DeletedFlags[static_cast<std::size_t>(i)] != 0; }
  void SetDeleted(std::int32_t i, bool deleted) {
    DeletedFlags[static_cast<std::size_t>(i)] = deleted ? 1 : 0;
    if (deleted) DeletedChunkMarks[static_cast<std::size_t>(i) / kElementGrowth] = 1;
  }
  /// A copy of element i's record that carries its deleted state.
  tgDrawBase ElementCopy(std::int32_t i) const {
    tgDrawBase e = Elements[static_cast<std::size_t>(i)];
    e.Deleted = DeletedFlags[static_cast<std::size_t>(i)];
    return e;
  }
  /// Puts `e` in place of element i; its Deleted byte becomes the element's state.
  void PutElement(std::int32_t i, const tgDrawBase& e) {
    const std::uint8_t deleted = e.Deleted ? 1 : 0;
    tgDrawBase& slot = Elements[static_cast<std::size_t>(i)];
    slot = e;
    slot.Deleted = 0;
    SetDeleted(i, deleted != 0);
  }

  // ---- adders: each returns the new index or -1 (nothing added)
  std::int32_t AddPoint(int color, double x, double y, std::uint8_t draw);
  /// Refuses lines shorter than 0.001.
  std::int32_t AddLine(int color, int lineType, int width, double x1, double y1, double x2,
                       double y2, std::uint8_t draw);
  std::int32_t AddCircle(int color, int lineType, int width, double cx, double cy, double r,
                         std::uint8_t draw);
  std::int32_t AddArc(int color, int lineType, int width, double cx, double cy, double r,
                      double startAngle, double endAngle, std::uint8_t draw);
  std::int32_t AddSymbol(double x, double y, double angle, double scale, std::string_view name,
                         std::uint8_t draw);
  std::int32_t AddEllipse(int color, int lineType, int width, double cx, double cy,
                          double rotation, double lengthX, double lengthY, double startParam,
                          double endParam, std::uint8_t draw);
  /// Refuses a point count outside 1..100 (or a null array).
  std::int32_t AddCurve(int color, int lineType, int width, const tgDPoint* points, int count,
                        std::uint8_t closed, std::uint8_t draw);
  std::int32_t AddHatch(int color, int lineType, int width, const tgP2Array& segments,
                        std::uint8_t draw);
  std::int32_t AddLinearDim(int color, int width, const DimGeometry& g, std::string_view text,
                            std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddDiameterDim(int color, int width, const DimGeometry& g, std::string_view text,
                              std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddLeaderDim(int color, int width, const DimGeometry& g, std::string_view text,
                            std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddRadiusDim(int color, int width, const DimGeometry& g, std::string_view text,
                            std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddChamferDim(int color, int width, const DimGeometry& g, std::string_view text,
                             std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddAngleDim(int color, int width, const DimGeometry& g, std::string_view text,
                           std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddCoordinateDim(int color, int width, const DimGeometry& g,
                                std::string_view yLabel, std::string_view xLabel,
                                std::uint8_t draw);
  std::int32_t AddBaselineDim(int color, int width, const DimGeometry& g, std::string_view text,
                              std::string_view lower, std::string_view upper, std::uint8_t draw);
  std::int32_t AddRunningDim(int color, int width, const DimGeometry& g, std::string_view text,
                             std::string_view lower, std::string_view upper, std::uint8_t draw);
  /// Refuses an empty text and one made of exactly 1-5 half-width or 1-5
  /// full-width blanks.
  std::int32_t AddText(int color, double x, double y, double angle, double size,
                       std::string_view text, std::string_view font, std::uint8_t slant,
                       std::uint8_t draw);
  /// Leader point (x1, y1), note position (x2, y2).
  std::int32_t AddLeaderText(int color, int width, const std::array<double, 4>& v,
                             std::string_view text, std::uint8_t arrow, std::uint8_t slant,
                             std::uint8_t draw);
  std::int32_t AddArrow(int color, int width, const std::array<double, 4>& v, std::uint8_t arrow,
                        std::uint8_t draw);
  std::int32_t AddArrow2(int color, int width, const std::array<double, 6>& v,
                         std::uint8_t arrow, std::uint8_t draw);
  std::int32_t AddArrow3(int color, int width, const std::array<double, 8>& v,
                         std::uint8_t arrow, std::uint8_t draw);
  /// Leader point, balloon centre, radius.
  std::int32_t AddBalloon(int color, int width, const std::array<double, 5>& v,
                          std::string_view text, std::uint8_t arrow, std::uint8_t slant,
                          std::uint8_t draw);
  /// Leader point, bend point, frame position; the symbol comes from the main window.
  std::int32_t AddGeometricTolerance(int color, int width, const std::array<double, 6>& v,
                                     std::string_view text, std::uint8_t arrow,
                                     std::uint8_t slant, std::uint8_t draw);
  /// Same refusals as AddText.
  std::int32_t AddMultiText(int color, double x, double y, double angle, double size,
                            std::string_view text, std::string_view font, std::uint8_t align,
                            std::uint8_t slant, std::uint8_t draw);
  /// Position point, then the end points of the line the mark stands on.
  std::int32_t AddRoughnessMark(int color, int width, std::uint8_t markType,
                                const std::array<double, 6>& v, std::uint8_t draw);
  /// As AddRoughnessMark; the texts come from the main window.
  std::int32_t AddFinishMark(int color, int width, std::uint8_t markType,
                             const std::array<double, 6>& v, std::uint8_t draw);
  std::int32_t AddImage(double x1, double y1, double x2, double y2, std::int32_t dpi,
                        std::int32_t widthPx, std::int32_t heightPx, std::string_view path,
                        std::uint8_t draw);

  // ---- undo and redo
  void ClearUndo();
  /// Records a copy of element `index` with `op` in the open step; false for
  /// an index outside the elements in use.
  bool PushUndo(std::uint8_t op, std::int32_t index);
  /// As PushUndo with a given record image.
  bool PushUndoData(std::uint8_t op, std::int32_t index, const tgDrawBase& image);
  /// Closes the open step (when it holds entries), empties the redo list and sets Modified.
  void EndUndoStep();
  bool PushRedo(std::uint8_t op, std::int32_t index);
  /// Undoes the last closed step; beeps when there is none.
  void UndoStep();
  /// Redoes the last undone step; beeps when there is none.
  void RedoStep();

  // ---- view history
  void PushViewHistory();
  void ViewUndo();
  void ViewRedo();
  /// "S %.3f" of Scale on the main window's scale button (three significant
  /// digits below 0.001).
  void ShowScale();

  // ---- pages and layers
  std::int32_t AddPage(std::string_view name);
  bool DeletePage(std::int32_t page);
  void MovePage(std::int32_t from, std::int32_t to);
  std::int32_t CopyPage(std::int32_t page);
  std::int32_t AddLayer(std::string_view name);
  bool DeleteLayer(std::int32_t layer);
  void MoveLayer(std::int32_t from, std::int32_t to);
  void CopyLayer();
  void SetPageShown(std::int32_t page, std::uint8_t flag);
  std::int32_t PageCount() const;
  void SetLayerShown(std::int32_t layer, std::uint8_t flag);
  std::int32_t LayerCount() const;
  void DeleteOrphanElements();
  /// What makes an element an orphan: none, a page or a layer that the
  /// drawing does not have.
  enum class Orphan : std::uint8_t { kNone, kPage, kLayer };
  Orphan OrphanOf(const tgDrawBase& e) const;
  /// The message of DeleteOrphanElements for the last orphan it deleted.
  void TellOrphansDeleted(Orphan last) const;
  /// 0 texts and annotations, 1 dimensions, 2 symbols, 3 marks.
  void DeleteElementsByClass(int elementClass);
  void ShowPageProperties();
  void RefreshPageGrid();
  void RefreshLayerGrid();

  // ---- listings
  /// Replaces the editor's text with the element dump and shows the editor tab.
  void DumpElementList();
  /// Replaces the editor's text with the page list.
  void ListPages();
  /// The lines of the element dump and of the page list (CP932).
  std::vector<std::string> ElementDumpLines() const;
  std::vector<std::string> PageListLines() const;

  /// This window's own state of a kind (made on first use, gone with the
  /// window): see window_slots.h.
  template <class State>
  State& Own() const {
    return slots_.Get<State>();
  }

 private:
  WindowSlots slots_;
  std::int32_t BeginElement(std::uint8_t kind, int color, int lineType, int width);
  void FinishElement(std::int32_t index, std::uint8_t draw);
  std::int32_t AddDimension(std::uint8_t kind, int nDoubles, int nFlags, int color, int width,
                            const DimGeometry& g, std::string_view s1, std::string_view s2,
                            std::string_view s3, std::uint8_t draw);
  bool PushEntry(UndoEntryList& list, std::int32_t& count, std::int32_t step,
                 std::uint8_t op, std::int32_t index, const tgDrawBase& image);
  void ReplayStep(bool undo);
  // Sets the deleted flag of elements [first, first + count) to `deleted`.
  void SetDeletedRange(std::int32_t first, std::int32_t count, std::uint8_t deleted);
  // Whether any of elements [first, first + count) is deleted (a chunk
  // found live is marked so).
  bool AnyDeleted(std::int32_t first, std::int32_t count);
  std::int32_t CopyElement(std::int32_t source, std::int16_t page, std::int16_t layer);
  void CallRedraw(std::int32_t index, int colour);
  void CallCommandStep(int event);
  std::string MessageTitle() const;
  void ShowMessage(std::string_view text, unsigned flags) const;
  void StoreView(std::array<ViewRecord, kViewHistorySize>& stack, std::int32_t& count);
};

}  // namespace qz
