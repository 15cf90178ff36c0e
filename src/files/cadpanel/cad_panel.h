#pragma once
// TCADPanel: the CAD preview panel's flat entity store. Readers of foreign
// drawings (DXF, and later JWW and SXF) fill it through the Add operations;
// the import into a drawing reads it back through the Get operations. It
// knows nothing of pages, palettes or undo.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/chunked_array.h"
#include "files/import_end.h"

namespace platform {
class Canvas;
}

namespace qz {

/// A point of the panel's point store.
struct TDPoint {
  double X = 0.0;
  double Y = 0.0;
};
using TArrayDPoint = std::vector<TDPoint>;

/// Panel entity kinds (not the drawing's ElementKind).
enum EntityKind : std::uint8_t {
  PK_POINT = 0,
  PK_LINE = 1,
  PK_CIRCLE = 2,
  PK_ARC = 3,
  PK_ELLIPSE = 4,
  PK_SOLID = 5,
  PK_POLYLINE = 6,
  PK_CURVE = 7,
  PK_LINEAR_DIM = 8,
  PK_DIAMETER_DIM = 9,
  PK_RADIUS_DIM = 10,
  PK_RADIUS_DIM2 = 11,
  PK_ANGULAR_DIM = 12,
  PK_CHAMFER_DIM = 13,
  PK_TEXT = 14,
  PK_LEADER_TEXT = 15,
  PK_ARROW = 16,
  PK_ARROW2 = 17,
  PK_ARROW3 = 18,
  PK_BALLOON = 19,
};

/// One panel entity. P[] are indices into the point store (the point-list
/// index of kinds 6 and 7 in P[0]); D[] the doubles of the kind; T[] its
/// bytes (terminators, the curve's closed flag); TextIndex its text in the
/// panel's text list (TCADPanel::TextOf), kNoText for none. Unused fields
/// stay zero. Texts live apart so that the many entities without one stay
/// small. A plain record (make one with Blank()): the store's chunks are
/// then taken from the system as zeroed pages, which are touched only as
/// entities fill them, instead of being constructed ahead whole.
struct TDrawBase {
  static constexpr std::int32_t kNoText = -1;
  std::uint8_t Kind;
  std::uint8_t LineType;
  std::uint8_t Width;
  std::uint8_t Color;  // panel colour number 0-16
  std::uint8_t T[2];
  std::int32_t Layer;  // index into the layer-name list
  std::int32_t TextIndex;
  std::int32_t P[4];
  double D[6];

  /// All fields zero, no text.
  static TDrawBase Blank() {
    TDrawBase e{};
    e.TextIndex = kNoText;
    return e;
  }
};
static_assert(std::is_trivially_default_constructible_v<TDrawBase>);

/// Attributes every entity has (GetEntityAttr).
struct PanelEntityAttr {
  int Kind = 0;
  int LineType = 0;
  int Width = 0;
  int Color = 0;
  std::string Layer;
};

class TCADPanel {
 public:
  /// Entity and point arrays grow by this many slots at a time.
  static constexpr std::size_t kGrowth = 10000;
  /// Most entities (and points) the store holds; an add beyond beeps and stores nothing.
  static constexpr std::size_t kMaxSlots = 50'000'000;

  /// Extents minimum from a DXF header ($EXTMIN); reset by ClearEntities.
  double ExtMinX = 0.0;
  double ExtMinY = 0.0;

  // ---- store management
  /// Empties entities, points, point lists and layer names, and resets ExtMinX/Y.
  void ClearEntities();
  /// Appends a point and returns its index, or -1 when the store is full (after a beep).
  std::int32_t AddDPoint(double x, double y);
  /// Appends a copy of `points` as one point list and returns its index.
  std::int32_t AddPolyPoints(const TArrayDPoint& points);
  /// Position of `name` (exact, case-sensitive); appended when absent.
  std::int32_t FindOrAddLayer(std::string_view name);
  /// The name at `index`, "" outside the list.
  std::string GetLayerName(std::int32_t index) const;
  const std::vector<std::string>& GetLayerList() const { return layers_; }
  bool GetDPoint(std::int32_t index, TDPoint& out) const;
  bool GetXY(std::int32_t index, double& x, double& y) const;

  // ---- add operations (refusals add nothing, not even a layer name)
  void AddPoint(int color, std::string_view layer, double x, double y);
  void AddLine(int lineType, int width, double x1, double y1, double x2, double y2, int color,
               std::string_view layer);
  void AddCircle(int lineType, int width, double cx, double cy, double r, int color,
                 std::string_view layer);
  /// Angles in radians, counter-clockwise; a start above the end is moved back one turn.
  void AddArc(int lineType, int width, double cx, double cy, double r, double start, double end,
              int color, std::string_view layer);
  void AddEllipse(int lineType, int width, double cx, double cy, double rotation, double a,
                  double b, double start, double end, int color, std::string_view layer);
  void AddSolid(int color, std::string_view layer, double x1, double y1, double x2, double y2,
                double x3, double y3, double x4, double y4);
  void AddPolyline(const TArrayDPoint& points, int color, std::string_view layer);
  void AddCurve(const TArrayDPoint& points, bool closed, int lineType, int width, int color,
                std::string_view layer);
  void AddLinearDim(int term1, int term2, double x1, double y1, double x2, double y2, double x3,
                    double y3, double angle, int color, std::string_view text,
                    std::string_view layer);
  void AddDiameterDim(int term1, int term2, double x1, double y1, double x2, double y2,
                      double radius, int color, std::string_view text, std::string_view layer);
  void AddRadiusDim(int term, int color, double x1, double y1, double x2, double y2,
                    double radius, double offset, std::string_view text, std::string_view layer);
  void AddRadiusDim2(int term, int color, double x1, double y1, double x2, double y2,
                     double radius, double offset, std::string_view text,
                     std::string_view layer);
  void AddAngularDim(int term1, int term2, double x1, double y1, double x2, double y2,
                     double start, double end, double dist1, double dist2, int color,
                     std::string_view text, std::string_view layer);
  void AddChamferDim(int term, int color, double x1, double y1, double x2, double y2, double x3,
                     double y3, std::string_view text, std::string_view layer);
  void AddText(int color, std::string_view text, double x, double y, double angle, double height,
               std::string_view layer, bool slanted = false);
  /// Whether a text entity is drawn slanted (its oblique angle).
  bool TextSlanted(std::int32_t i) const { return i >= 0 && i < count_ && Entity(i).T[0] != 0; }
  void AddLeaderText(int term, int color, double x1, double y1, double x2, double y2,
                     std::string_view text, std::string_view layer);
  void AddArrow(int term, int color, double x1, double y1, double x2, double y2,
                std::string_view layer);
  void AddArrow2(int term, int color, double x1, double y1, double x2, double y2, double x3,
                 double y3, std::string_view layer);
  void AddArrow3(int term, int color, double x1, double y1, double x2, double y2, double x3,
                 double y3, double x4, double y4, std::string_view layer);
  void AddBalloon(int term, int color, double x1, double y1, double x2, double y2,
                  double radius, std::string_view text, std::string_view layer);

  // ---- read operations: false (outputs untouched) for an index outside the entities
  std::int32_t GetEntityCount() const { return count_; }
  bool GetEntityAttr(std::int32_t i, PanelEntityAttr& out) const;
  bool GetPoint(std::int32_t i, double& x, double& y) const;
  bool GetLine(std::int32_t i, double& x1, double& y1, double& x2, double& y2) const;
  bool GetCircle(std::int32_t i, double& cx, double& cy, double& r) const;
  bool GetArc(std::int32_t i, double& cx, double& cy, double& r, double& start,
              double& end) const;
  bool GetEllipse(std::int32_t i, double& cx, double& cy, double& rotation, double& a, double& b,
                  double& start, double& end) const;
  bool GetSolid(std::int32_t i, TDPoint (&corners)[4]) const;
  bool GetLinearDim(std::int32_t i, TDPoint& p1, TDPoint& p2, TDPoint& p3, double& angle,
                    int& term1, int& term2, std::string& text) const;
  bool GetDiameterDim(std::int32_t i, TDPoint& p1, TDPoint& p2, double& radius, int& term1,
                      int& term2, std::string& text) const;
  bool GetRadiusDim(std::int32_t i, TDPoint& p1, TDPoint& p2, double& radius, double& offset,
                    int& term, std::string& text) const;
  bool GetText(std::int32_t i, double& x, double& y, double& angle, double& height,
               std::string& text) const;

  // ---- whole-store access for painting and tests
  const TDrawBase& Entity(std::int32_t i) const { return entities_[static_cast<std::size_t>(i)]; }
  /// The text of an entity ("" when it has none).
  const std::string& TextOf(const TDrawBase& e) const;
  const std::string& EntityText(std::int32_t i) const { return TextOf(Entity(i)); }
  const TDPoint& PointAt(std::int32_t i) const { return points_[static_cast<std::size_t>(i)]; }
  const TArrayDPoint& PointList(std::int32_t i) const {
    return lists_[static_cast<std::size_t>(i)];
  }
  std::int32_t PointCount() const { return pointCount_; }
  std::int32_t PointListCount() const { return static_cast<std::int32_t>(lists_.size()); }
  /// Length of the entity array (capacity, grows by kGrowth).
  std::size_t EntityCapacity() const { return entities_.Length(); }

  // ---- view and painting (cad_panel_paint.cpp)
  /// Zoom: one drawing unit is Scale / 0.28 pixels.
  double Scale = 1.0;
  /// Size factor of dimension drawing.
  double DimScale = 1.0;
  bool ShowGrid = true;
  std::uint32_t GridColor = 0xC0C0C0;   // 0xBBGGRR, silver
  std::uint32_t Color = 0xFFFFFF;       // background
  bool MouseAction = true;
  /// Pan offset of the drawing origin from the view centre, pixels.
  int PanX = 0, PanY = 0;
  /// The panel's client size and bevel: sets the clip rectangle and the
  /// view centre (and refits the view when MouseAction is off).
  void Resize(int clientWidth, int clientHeight, int bevelWidth = 0);
  void WorldToScreen(double x, double y, int& px, int& py) const;
  void ScreenToWorld(int px, int py, double& x, double& y) const;
  /// ScreenToWorld snapped to whole multiples of the grid pitch (10 / Scale).
  void ScreenToGrid(int px, int py, double& x, double& y) const;
  /// Sets Scale keeping the drawing point under the view centre; false
  /// (and a beep) outside [0.00001, 10000].
  bool SetScale(double s);
  /// Scale and pan so that the entities fill the clip rectangle.
  void FitToExtents();
  /// Paints background, grid and every entity on `canvas`.
  void Paint(platform::Canvas& canvas);
  /// FitToExtents, then Paint.
  void AutoScale(platform::Canvas& canvas) {
    FitToExtents();
    Paint(canvas);
  }

  // ---- mouse (cad_panel_mouse.cpp); each does nothing while MouseAction is off
  /// The cursor's drawing coordinates, "X12.34 Y-5.60", after the last move.
  std::string Hint;
  /// True from a middle-button press to its release (the four-way cursor).
  bool Panning = false;
  /// Any button down; the middle one anchors a pan.
  void MouseDown(bool middle, int x, int y);
  /// The cursor moved; while panning the view follows. True when the view moved.
  bool MouseMove(int x, int y);
  /// A button was released; the middle one ends the pan.
  void MouseUp(bool middle);
  /// One wheel notification at (x, y) (client pixels). Only every second one
  /// acts: it zooms by 1.5 (in for delta > 0) keeping the point under the
  /// cursor, beeping at the scale limits. False (not handled) outside the
  /// client area; `zoomed` tells whether the view changed.
  bool MouseWheel(int delta, int x, int y, bool& zoomed);
  /// The panel's popup menu: its one item "AutoScale(&A)" fits the view.
  static constexpr const char* kPopupCaption = "AutoScale(&A)";

  /// Reads a text DXF file (see panel_dxf_reader.cpp). `errorText` is empty
  /// after a complete read, otherwise the file name + "Is Not Found..." or
  /// "DXF Syntax Error Line is : " + the line number; what was read stays.
  void LoadDxf(const std::string& fileName, std::string& errorText);
  /// The same on the bytes of a file already in memory (no folder: a
  /// reference finds no file).
  void LoadDxfBytes(std::string_view bytes, std::string& errorText);
  /// External references the last DXF read could not bring, as the drawing
  /// names them: files found nowhere or not readable as a DXF drawing, and
  /// files refused because they lead back to a drawing on the way there.
  /// Each path once; emptied by ClearEntities and by each DXF read.
  std::vector<std::string> XRefNotFound;
  std::vector<std::string> XRefCycles;
  /// Where the last DXF or SXF read of a file failed, for the message the
  /// user reads (the error text keeps the reader's own words): the line,
  /// counted from 1 (0 when none is known), and whether the file ended
  /// there, inside a record (cut short). Set by each DXF and SXF read.
  long ReadFailedLine = 0;
  bool ReadCutShort = false;
  /// What the last read met and the drawing import will not bring, kind by
  /// kind in the order first met (the kinds the panel keeps but the import
  /// leaves out, hatches and splines, included); emptied by ClearEntities.
  /// A reader adds with CountNotRead.
  std::vector<PanelNotRead> NotRead;
  void CountNotRead(std::string_view kind, long count = 1);
  /// Layers of the drawing that are turned off or frozen: their entities
  /// come in on a hidden layer. Emptied by ClearEntities.
  std::vector<std::string> HiddenLayers;
  bool LayerHidden(std::string_view name) const;
  /// Lines an add refused as too short (shorter than 0.00005, not of
  /// length 0): x1, y1, x2, y2. The import tells those its drawing's size
  /// makes meaningful. Emptied by ClearEntities.
  std::vector<std::array<double, 4>> RefusedLines;
  /// The sheet the last read file names and the scale it is drawn at;
  /// the drawing import gives them to its page. Reset by ClearEntities.
  struct Sheet {
    /// 0 A0 ... 4 A4; -1: the file names no sheet this program has.
    int Paper = -1;
    int Orientation = 0;  // 0 landscape, 1 portrait
    /// The sheet's lower-left corner in the file's coordinates.
    double X = 0.0, Y = 0.0;
    /// The drawing is at 1:Scale (the page's DrawScale is 1 / Scale).
    double Scale = 1.0;
    /// What the file's coordinates are multiplied by to become the real
    /// units the page measures in: Scale for a file whose coordinates are
    /// sheet millimetres, 1 for one whose coordinates are real units.
    double Units = 1.0;
  };
  Sheet FileSheet;
  /// A circle, arc or ellipse an add refused as too small (radius or half
  /// axis below 0.00005, above 0): its file kind ("CIRCLE", "ARC",
  /// "ELLIPSE"), what it is drawn with, and the values of its add (for a
  /// circle or an arc A = B = the radius, rotation 0). The import brings
  /// those its drawing's size makes meaningful and tells the others by
  /// kind. Emptied by ClearEntities.
  struct RefusedCurve {
    std::string Kind;
    int LineType = 0, Color = 0;
    std::string Layer;
    double Cx = 0, Cy = 0, Rotation = 0, A = 0, B = 0, Start = 0, End = 0;
  };
  std::vector<RefusedCurve> RefusedCurves;
  /// Whether a DXF read opens the drawing files its references name (off
  /// where a reader must open no file but its own).
  bool FollowXRefs = true;
  /// Reads a JWW drawing (see panel_jww_import.cpp): lines, arcs, points and
  /// texts, those of the blocks placed as their references place them;
  /// solids and dimensions are counted in NotRead. `errorText` is empty after a complete read or a
  /// file that is no JWW drawing (nothing added); a damaged or cut file adds
  /// nothing and gives why (in the window's language; LoadJww puts the
  /// file's name and a line break before it).
  void LoadJww(const std::string& fileName, std::string& errorText);
  void LoadJwwBytes(std::string_view bytes, std::string& errorText);
  /// Reads an SXF feature-comment (.sfc) file (see panel_sxf_reader.cpp).
  /// `errorText` is empty after a complete read, otherwise the file name +
  /// "Is Not Found..." or "SXF Syntax Error Line is : " + a line number.
  void LoadSxf(const std::string& fileName, std::string& errorText);
  void LoadSxfBytes(std::string_view bytes, std::string& errorText);

  // ---- previews of the program's own files (panel_native_preview.cpp) and
  // of the older vendor's (panel_zeprin_preview.cpp). Each adds to the
  // panel as it is; the caller clears, fits and paints.
  /// Folder of the title-frame files a drawing preview reads (ends with a separator).
  std::string TitlePath;
  /// Folder of the symbol files (kept for the caller; no preview reads it).
  std::string SymbolPath;
  /// First page of a version-8 drawing with its title frame. `errorText`
  /// names the first element kind the preview does not know ("0041"), else
  /// it stays empty; a file that cannot be opened gives its name and
  /// "Is Not Found...".
  void LoadRa8Preview(const std::string& fileName, std::string& errorText);
  /// The same for version-7 drawings.
  void LoadRo7Preview(const std::string& fileName, std::string& errorText);
  /// A version-4 drawing (".do4") with its "QZTITLE V4" frame: page 0 only
  /// when `page0Only` (the open dialog's way), else also the geometry and
  /// texts of the other pages. Each page's entities go to the layer of its
  /// page name. An unknown record kind or short data ends the reading,
  /// what was read stays; a file that ends inside a record sets
  /// `errorText` to "DO4 Read Error Line is : " and the number of points,
  /// lines, circles and arcs handed over, one that cannot be opened to its
  /// name and "Is Not Found...".
  void LoadDo4Preview(const std::string& fileName, bool page0Only, std::string& errorText);
  /// The same on the bytes of a file already in memory.
  void LoadDo4PreviewBytes(std::string_view bytes, bool page0Only);
  /// A version-7 symbol (".qs7"); a missing file or another magic adds nothing.
  void LoadSymbolV7(const std::string& fileName);
  /// An older symbol (".qzs", versions 1 and 2).
  void LoadSymbolV1V2(const std::string& fileName);
  /// The older vendor's drawing (".zp1") with its "ZEPRIN WK1" frame.
  void LoadZeprinDrawing(const std::string& fileName, std::string& errorText);
  /// The older vendor's symbol (".zps").
  void LoadZeprinSymbol(const std::string& fileName);

 private:
  /// Takes a zero-filled slot; -1 (after a beep) when the store is full.
  std::int32_t NewEntity();
  /// Takes `n` point slots at once (so an add never half-stores); false when full.
  bool ReservePoints(std::size_t n);
  std::int32_t PushPoint(double x, double y);
  std::int32_t FindOrAddLayerName(std::string_view name);
  /// Keeps a text for an entity: its index, -1 for an empty text.
  std::int32_t KeepText(std::string_view text);
  std::int32_t Begin(std::uint8_t kind, int lineType, int width, int color,
                     std::string_view layer, std::size_t points);

  // Chunks of kGrowth slots: growing never moves what is held.
  ChunkedArray<TDrawBase, kGrowth> entities_;
  std::int32_t count_ = 0;
  ChunkedArray<TDPoint, kGrowth> points_;
  std::int32_t pointCount_ = 0;
  std::vector<TArrayDPoint> lists_;
  std::vector<std::string> layers_;
  std::size_t lastLayer_ = 0;  // FindOrAddLayer's last answer
  std::vector<std::string> texts_;

  double clip_[4] = {0, 0, 0, 0};  // left, top, right, bottom (pixels)
  int cx_ = 0, cy_ = 2;
  int clientWidth_ = 0, clientHeight_ = 0;
  int anchorX_ = 0, anchorY_ = 0;  // last mouse position while panning
  bool wheelToggle_ = false;
};

/// JWW line type → panel line type, JWW colour → panel colour number.
int MapJwwLineType(int jwwLineType);
int MapJwwColour(int jwwColour);

}  // namespace qz
