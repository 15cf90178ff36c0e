#pragma once
// The CAD picture: a drawing (the converter a reader filled), the layout
// shown, its extents with the border, the view onto a device, and the
// drawing pipeline that walks the layout and turns every entity into
// device primitives: lines, polylines, arcs, circles, ellipses, splines,
// leaders, texts (SHX outlines; TrueType faces through their glyph
// outlines), hatches (strokes, solid and gradient fills), solids, traces,
// 3D faces, points, raster images, OLE frames (their frame) and flat
// entities. Inserts, dimensions and multilines are drawn through their
// blocks; whole inserts outside the device are passed over.
#include <cmath>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/draw/ci_view.h"

namespace platform {
class Bitmap;
class VectorPicture;
}

namespace cadlib {

class TciCADImage;
class TciCADStylePattern;
class TciDXFViewport;
class TciDXFVport;
class TciSHXFontList;
class TciSelectionMatrix;
class TciSnapMatrix;
struct TSnapData;

/// Object snap modes, as bits of a snap mask.
enum TObjectSnapMode : uint32_t {
  osInsert = 0x1,
  osEndPt = 0x2,
  osCenter = 0x4,
  osNode = 0x8,
  osMiddle = 0x10,
  osNormal = 0x20,
  osNearest = 0x40,
  osIntersection = 0x80,
  osExtension = 0x100,
  osDisabled = 0x200,
  osGrid = 0x400,
  osOrtho = 0x800,
  osPolar = 0x1000,
  osAngle = 0x2000,
  osDinamic = 0x4000,
  osTrace = 0x8000,
  osParallel = 0x10000,
  osQuadrant = 0x20000,
  osTangent = 0x40000
};

enum TciDXFDrawMode : uint8_t { dmNormal, dmBlack, dmGray };

/// How colours are drawn: on the screen (a colour that equals the
/// background is drawn in its contrast colour), as they are, or for
/// printing on paper (as they are, on white, the foreground black).
enum TciPrintMode : uint8_t { pntNone, pntDirectColor, pntPrint };
/// How a drawing uses the selection matrix: not at all, along with the
/// device, or alone (the device is left as it was).
enum TciSelectionMode : uint8_t { smDisabled, smEnabled, smMatrixOnly };

/// The standard views of a layout.
enum TciDXFViewDirection : uint8_t {
  vdDefault,
  vdTop,
  vdBottom,
  vdLeft,
  vdRight,
  vdFront,
  vdBack,
  vdSWIsometric,
  vdSEIsometric,
  vdNWIsometric,
  vdNEIsometric
};

/// The length units a drawing says it is measured in.
enum TciDistanceUnits : uint8_t { duNone, duInch, duMM };

/// What `GetExternalFiles` lists.
enum TciExternalFilesMode : uint32_t {
  efNoIterateChildren = 0x1,
  efAddXRef = 0x2,
  efAddImageDef = 0x4,
  efConvertXrefInFullPath = 0x8
};

/// What `CalcCADCoordsParameters` prepares for `GetCADCoords`.
struct TciCalcCoordsStruct {
  double RelX = 0, RelY = 0;  ///< the position, fractions of the picture
  double X = 0, Y = 0;        ///< the point in the view plane
  TFMatrix Matrix{};          ///< the view rotation taken for the mode
  int Mode = 0;               ///< 0 plain, 1 looking along X, 2 along Y
  TFPoint Center{};           ///< the middle of the layout's box
};

/// Whether an image whose edges run at these angles (degrees) is upright
/// and axis-parallel; angles within the library's zero of 0 and 90 become
/// exactly 0 and 90.
bool IsDrawGDI(double& a, double& b);

/// The foreground that suits a background (Windows colours): black on a
/// light one, white on a dark one.
uint32_t ForegroundForBackground(uint32_t background);

/// A clip box in the space the matrix maps the layout into, where Y runs
/// downwards: `rect` (the layout's extents when nil) mapped (the box of
/// its mapped corners, top and bottom exchanged), taken relative to the
/// mapped layout extents; Z is 0. A layout without extents (nil or empty)
/// counts as the box itself, so the clip starts at (0, 0); without any box
/// the answer is all zero.
TFRect GetTransClipRect(TciDXFLayout* layout, const TFMatrix& matrix, const TFRect* rect);

class TciCADPicture {
 public:
  TciCADPicture();
  /// A picture of the drawing (not owned) showing its current layout.
  explicit TciCADPicture(TciDXFConverter* conv);
  /// The drawing of a loaded picture class (not owned), texts drawn with
  /// the fonts (not owned; may be nil).
  explicit TciCADPicture(const TciCADImage& image, TciSHXFontList* fonts = nullptr);
  virtual ~TciCADPicture();
  TciCADPicture(const TciCADPicture&) = delete;
  TciCADPicture& operator=(const TciCADPicture&) = delete;

  TciDXFConverter* Converter() const { return conv_; }
  void SetConverter(TciDXFConverter* conv);
  TciDXFLayout* CurrentLayout() const { return layout_; }
  /// Shows the layout and computes its extents (nil: the unit square).
  void SetCurrentLayout(TciDXFLayout* layout);
  /// Recomputes the extents of the current layout (the model when none):
  /// the entities' boxes and everything the pipeline draws (texts take
  /// their outlines).
  void GetExtents();

  /// The layout's box (world X/Y), bad for an empty layout.
  const TFRect& LayoutBox() const { return layoutBox_; }
  /// The box shown: `DrawingBox` when set, else the layout's box, with the
  /// border added (the unit square for an empty layout).
  const TFRect& Extents() const { return extents_; }
  /// The part of the layout to show; a bad box means the whole layout (with
  /// no layout current, the drawing's first one becomes current).
  void SetDrawingBox(const TFRect& box);
  const TFRect& DrawingBox() const { return drawingBox_; }
  /// The whole layout is shown again (`DrawingBox` bad).
  void ResetDrawingBox() { SetDrawingBox(BadRect()); }
  /// Measures the current layout's box again and fits the extents to it
  /// (nothing without a current layout).
  void RefreshCurrentLayout();
  /// The default picture size, an A4 sheet centred on the origin, in
  /// thousandths unless the drawing is measured in metres ($INSUNITS 6).
  TFRect GetDefaultImageSize() const;
  /// The picture's identity, made with it ("{XXXXXXXX-XXXX-...}");
  /// `cnstFailCreateGuid` when none could be made.
  std::string ImageGuid;
  static constexpr const char* cnstFailCreateGuid = "{C6F1E918-A240-4620-9C82-1472FF57B9EF}";
  /// The library's 216 colours (Windows colours): entry i has red
  /// (i mod 6) x 51, green ((i / 6) mod 6) x 51, blue (i / 36) x 51.
  static const std::array<uint32_t, 216>& GetPalette();
  /// Whether the picture comes with a view of its own (never here), and
  /// the view solids are turned to.
  virtual bool GetDefaultView() const { return false; }
  virtual TciDXFViewDirection GetDefSolidRotView() const { return vdSEIsometric; }
  /// A drawing file read by the picture class of its extension: nil for a
  /// file no CAD class reads (a raster image) or one that cannot be read.
  /// The caller owns it; a picture of it is shown without border
  /// (`IsWithoutBorder`).
  static std::unique_ptr<TciCADImage> GetCADFile(const std::string& path);
  double BorderSize = cnstBorderSize;
  TciBorderType BorderType = btRatio;
  bool IsWithoutBorder = false;
  /// Line types follow the CAD application's rules (`TciCADImage::
  /// IsAutocadLType`; taken from the picture's drawing).
  bool AutocadLType = false;
  /// Sets `IsWithoutBorder` and fits the extents of the current layout
  /// again (when there is one).
  void SetIsWithoutBorder(bool on);
  /// Size of the extents in drawing units (of the paper with
  /// `UsePlotSetting`).
  double AbsWidth() const;
  double AbsHeight() const;
  /// The extents are the current layout's paper (its page set-up) instead
  /// of its drawing, the view fits the paper without border and drawing is
  /// clipped to the printable area; taken into account from the next
  /// `SetCurrentLayout` or `GetExtents`. The page shown (`ShowPlotSetting`)
  /// does not change the extents.
  bool UsePlotSetting = false;
  /// With `UsePlotSetting` the paper's box (left, top, right, bottom), else
  /// `Extents`.
  TFRect GetDrawingExtents() const;
  /// With `UsePlotSetting`, the device rectangle (inclusive) drawing is
  /// kept in: the page set-up's printable area for a window plot, else the
  /// area inside its margins, one pixel wider on every side; false
  /// without `UsePlotSetting` or a page set-up.
  bool GetPlotSettingsRect(int& left, int& top, int& right, int& bottom) const;
  /// Units of `GetWidth` and `GetHeight` per drawing unit: 10 for a
  /// picture whose longer side is below 10 units, else 1, or less so that
  /// the longer side is at most 32767 units.
  double PixelScale = 10;
  /// AbsWidth x PixelScale rounded (1 at least); the same for the height.
  int GetWidth() const;
  int GetHeight() const;

  // Drawing state.
  TciView View;
  /// The background (Windows colour, white at the start). Setting another
  /// colour computes the contrast colour again.
  uint32_t GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(uint32_t color);
  /// The foreground for the background (the grays of the colour index
  /// that equal the background are drawn in it), kept from the last
  /// background set.
  uint32_t ContrastColor() const { return contrastColor_; }
  /// The colour of the foreground (colour 7) a caller set; until one is
  /// set, the background's contrast colour.
  uint32_t GetDefaultColor() const { return defaultColor_ ? *defaultColor_ : contrastColor_; }
  /// Sets the default colour; a colour other than the one shown notifies.
  void SetDefaultColor(uint32_t color);
  TciDXFDrawMode DrawMode = dmNormal;
  /// Sets `DrawMode`, notifying when it changes.
  void SetDrawMode(TciDXFDrawMode mode);

  // Change notification: the setters that change what the picture shows
  // (the colours, the draw mode, line weights, images, stretching, the
  // device's ellipses, the extents and the drawing box) call `OnChange`
  // so that the picture's owner repaints; a setter given the value
  // already held calls nothing. Fields written directly notify nobody.
  std::function<void(TciCADPicture&)> OnChange;
  void SetOnChange(std::function<void(TciCADPicture&)> handler) { OnChange = std::move(handler); }
  /// Calls `OnChange` when one is set.
  void Changed() {
    if (OnChange) OnChange(*this);
  }
  /// The drawing is stretched to fill the rectangle it is fitted into
  /// (each axis scaled by itself); off, the larger scale gives way to the
  /// smaller and the drawing keeps its aspect, centred. Read by every fit
  /// (`FitToDevice`, `DrawFitted`, `DrawRectInt`, `DrawRect`).
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool on);
  /// Arcs and circles of a plan view drawn by the device's own ellipse
  /// (every arc here is: the device samples them to a quarter pixel
  /// whatever the switch).
  bool GetUseWinEllipse() const { return useWinEllipse_; }
  void SetUseWinEllipse(bool on);
  /// A transparent picture leaves the device as it is under the drawing:
  /// no background, no page.
  bool Transparent = false;
  /// The device is filled with the background (grey round a page shown)
  /// before the drawing, unless the picture is transparent; off, the page
  /// is still drawn but nothing else of the device is touched.
  bool IsShowBackground = true;
  void SetIsShowBackground(bool on) { IsShowBackground = on; }
  /// The version text a caller gives the picture: stored when `set`,
  /// emptied otherwise.
  void InitializeVersionData(bool set, const std::string& text) { versionText_ = set ? text : std::string(); }
  const std::string& VersionText() const { return versionText_; }
  /// Texts (single-line, multi-line, attributes, tolerance frames) and
  /// dimensions shown. A change refits the extents: what is hidden takes
  /// no room in the picture.
  bool GetTextVisible() const { return textVisible_; }
  void SetTextVisible(bool on);
  bool GetDimensionsVisible() const { return dimensionsVisible_; }
  void SetDimensionsVisible(bool on);
  /// Line weights as pen widths (at `PixelsPerMillimetre`); off: every
  /// line is one pixel wide.
  bool ShowLineWeight = true;
  /// Sets `ShowLineWeight`, notifying when it changes.
  void SetShowLineWeight(bool on);
  double PixelsPerMillimetre = 96 / 25.4;
  /// Line weights are multiplied by it.
  double LineWeightScale = 1.0;
  /// The widest line drawn, in millimetres.
  static constexpr double cnstMaxLineWeight = 8.875;
  /// Factor applied to every line weight (`fLineWeightFactor`).
  virtual double GetLineWeightFactor() const { return fLineWeightFactor; }
  /// A line weight (millimetres) times the factor, at most
  /// `cnstMaxLineWeight`.
  virtual double ApplyLineWeightFactor(double mm) const;
  /// The pen width in pixels of the entity's effective line weight (at
  /// `PixelsPerMillimetre`, before `LineWeightScale`); the null width for
  /// none.
  double GetEntLineWeight(const TciDXFEntity* e, const TciDXFInsert* insert) const;

  /// The last pixel the one-pixel shortcut drew in this drawing (an entity
  /// shown smaller than 1.5 pixels each way is drawn as one pixel; the
  /// same pixel in the same colour is not drawn twice in a row).
  bool LastPixelValid = false;
  int LastPixelX = 0, LastPixelY = 0;
  uint32_t LastPixelColor = 0;

  /// The pen width (pixels) of lines without a line weight of their own
  /// (0: one pixel), kept as a number and read rounded.
  void SetNullWidth(int width) { nullWidth_ = width; }
  int GetNullWidth() const { return int(std::lround(nullWidth_)); }

  // The pen of the current drawing. Every width the pipeline gives an
  // entity goes through `SetPenWidth`, so the device's pen changes only
  // when the width in whole pixels does.
  /// The device drawn on (not owned): set by every drawing for its
  /// duration, nil between drawings. Setting it takes its pen's width as
  /// the current integer pen width.
  void SetCanvas(TciRasterDevice* device);
  TciRasterDevice* Canvas() const { return canvas_; }
  /// The width (pixels) rounded up is the integer pen width; when it
  /// differs from the current one it is kept and given to the canvas's
  /// pen (which draws a width of 0 as one pixel). A width that is not a
  /// positive number is 0; widths beyond 10000 are 10000.
  void SetPenWidth(double width);
  /// The current integer pen width.
  int PenWidth() const { return penWidth_; }
  /// The pen width of an entity from its line weight (`ShowLineWeight`
  /// off: 0): `LineWeightScale` x `GetEntLineWeight`; a weight that
  /// follows the drawing's scale is multiplied by the scale of the inserts
  /// it is drawn through (`scaleX`), rounded, 1 at least. Given to
  /// `SetPenWidth`.
  void ApplyPen(const TciDXFEntity* e, const TciDXFInsert* insert, double scaleX = 1);

  /// The colour (Windows colour) the foreground, ByLayer and ByBlock
  /// codes are drawn in: the contrast colour of the background.
  uint32_t GetDrawPenColor() const { return Printing == pntPrint ? 0x000000 : GetDefaultColor(); }
  /// The colour the device is filled with: the background, white paper in
  /// `pntPrint`.
  uint32_t GetDrawBackgroundColor() const { return Printing == pntPrint ? 0xFFFFFF : backgroundColor_; }
  TciPrintMode Printing = pntNone;
  void SetPrinting(TciPrintMode mode) { Printing = mode; }
  /// The insert being placed by the caller (not owned; nil for none):
  /// setting it, also to the same insert, ends any expansion of it noted.
  TciDXFInsert* GetOnInsertMode() const { return onInsert_; }
  void SetOnInsertMode(TciDXFInsert* insert) {
    onInsert_ = insert;
    onInsertExpanded_ = false;
  }
  bool OnInsertExpanded() const { return onInsertExpanded_; }
  void NoteOnInsertExpanded() { onInsertExpanded_ = onInsert_ != nullptr; }
  /// The drawing's number of layouts (0 without a drawing).
  int GetLayoutsCount() const { return conv_ ? conv_->LayoutsCount() : 0; }
  /// Pictures load in one go here: never true.
  static bool GetIsLoading() { return false; }
  /// Asks the reader filling the drawing to stop at its next entity; the
  /// picture keeps what was read.
  virtual void StopLoading() {
    if (conv_) conv_->StopLoading();
  }
  /// A colour as an ARGB word (0xAARRGGBB, the device's pixel order) for
  /// filling: the foreground, ByLayer and ByBlock codes give
  /// `GetDrawPenColor`; else `dmGray` gives gray (0x808080); `dmBlack` on
  /// a white background black for every colour but white, on a black one
  /// white for every colour but black, on any other `GetDrawPenColor`;
  /// `dmNormal` the colour itself. Alpha is 255 minus the colour's top
  /// byte (the special codes opaque).
  uint32_t GetGDIPlusColor(uint32_t color) const;

  // The user system of the current layout: on paper the world's; in the model the
  // active view's when it carries one, else the drawing's ($UCSORG, $UCSXDIR, $UCSYDIR).
  /// Rows: the X, Y and Z axes (unit vectors, Z = X x Y) and the origin.
  TFMatrix GetUCS() const;
  /// A world point into the user coordinates: its offset from the origin
  /// along each axis.
  void TransformToUCS(TFPoint& p) const;
  /// A point of the user coordinates back into the world.
  void TransformToWorldCS(TFPoint& p) const;

  // Units.
  /// Millimetres (true) or inches; until set, the drawing's $MEASUREMENT
  /// decides, read once when first asked.
  bool GetMillimetres();
  void SetMillimetres(bool on) { millimetres_ = on ? 1 : 0; }
  /// The units of the drawing's $MEASUREMENT: 0 inches, 1 millimetres,
  /// anything else none.
  TciDistanceUnits Measurement() const;
  /// The device rectangle covering the box's four corners (X/Y) under the
  /// rotation and the view.
  TRect GetRect(const TFRect& box) const;
  /// The files the drawing refers to (image files with `efAddImageDef`,
  /// external references with `efAddXRef`: their paths as the drawings
  /// name them, or the files read for them with `efConvertXrefInFullPath`;
  /// the references of references too unless `efNoIterateChildren`),
  /// sorted, case ignored, each once, appended to the list when given;
  /// true when there is at least one.
  bool GetExternalFiles(std::vector<std::string>* list, uint32_t modes) const;

  // External references: a block that is one is drawn from its file.
  /// The file the drawing was read from; relative paths of its external
  /// references start from its folder.
  std::string FileName;
  /// The drawing of an external-reference block of the drawing `owner`
  /// (this picture's or one read for a reference): its file (the path as
  /// named, relative to the owner's folder, else its bare name in that
  /// folder) is read once when it is a regular ".dxf" or ".dwg" file.
  /// Nil when there is no such file or it cannot be read: the block is
  /// then drawn as the drawing keeps it.
  TciDXFConverter* XRefConverter(const TciDXFBlock* block, const TciDXFConverter* owner) const;
  /// The file a drawing of this picture was read from ("" when unknown).
  std::string XRefFile(const TciDXFConverter* conv) const;
  /// References inside references are drawn this deep; a reference back
  /// to a drawing being drawn draws nothing.
  static constexpr int cnstMaxXRefDepth = 8;
  bool ShowImages = true;
  /// Sets `ShowImages`, notifying when it changes.
  void SetShowImages(bool on);
  /// Raster images shown at a quarter of their pixel size or less (an
  /// eighth with `crmDoubleCache`) are drawn from their reduced copy
  /// (`TciDXFImageEnt::LittleFor`); `crmNone` draws the whole picture.
  TciCachingRasterMode CachingRasterMode = TciCachingRasterMode(bCachingRasterMode);
  bool FillAreas = true;

  // The page of a layout (its page set-up): shown under the drawing when
  // `ShowPlotSetting` is on, for paper layouts always and for the model
  // with `ShowPlotForModel`.
  bool ShowPlotSetting = false;
  bool ShowPlotForModel = false;
  /// The plot window of a page set-up plotting a window.
  bool ShowPlotFrame = false;
  bool ShowPlotMargins = false;
  /// The page of the current layout is shown: `ShowPlotSetting`, and a
  /// paper layout or the model with `ShowPlotForModel`. Round it the
  /// device is grey (0xC0C0C0) instead of the background colour.
  bool GetIsCurLayoutShowPlot() const;
  uint32_t PlotWindowAreaColor = 0xE1E1E1;  ///< Windows colour
  /// Sets `PlotWindowAreaColor`, notifying when it changes.
  void SetPlotWindowAreaColor(uint32_t color);
  /// Paints the current layout's paper (in the background colour, its
  /// edge in the contrast colour), the plot window (filled, dotted
  /// edge; the paper again over it when the paper lies inside it) and
  /// the margins (dashed) under the view.
  void DrawPaperSpace(TciRasterDevice& device);
  /// The SHX fonts texts are drawn with (not owned); without a list texts
  /// are drawn as their frames. Setting them measures the extents again.
  TciSHXFontList* Fonts() const { return fonts_; }
  void SetFonts(TciSHXFontList* fonts);
  /// When set (not owned, the device's size), every entity drawn is
  /// registered with the matrix and its pixels carry the entity's index:
  /// `GetElementInMatrix` then names the entity under a pixel.
  TciSelectionMatrix* SelectionMatrix = nullptr;
  /// With `smDisabled` the matrix is left alone; with `smMatrixOnly` a
  /// drawing fills only the matrix (and the snap points) and leaves the
  /// device's pixels as they were.
  TciSelectionMode SelectionMode = smEnabled;
  /// Called for every entity drawn, with the walk's record (selection and
  /// snap matrices hang here).
  std::function<void(TciDXFEntity*, const TciCADIterate&)> OnEntity;
  /// Called with the picture at the end of every `Draw` of a layout, the
  /// device still holding the drawing (nothing without a layout).
  std::function<void(TciCADPicture&)> OnAfterDraw;
  void SetOnAfterDraw(std::function<void(TciCADPicture&)> handler) { OnAfterDraw = std::move(handler); }

  // Object snaps recorded while drawing: every entity drawn leaves its
  // end points, centres, quadrant points and insertion points (those of
  // the mask) in the snap matrix, on the pixels they fall on.
  /// Stores the mask, empties the snap matrix at the visible area's size
  /// and, unless snapping is off, collects the layout's snap points.
  void SetObjectSnapMask(uint32_t mask);
  uint32_t GetObjectSnapMask() const { return snapMask_; }
  /// The mask is empty or holds `osDisabled`.
  bool IsDisableSnapMatrix() const { return snapMask_ == 0 || (snapMask_ & osDisabled); }
  /// Empties the snap matrix and gives it the visible area's size.
  void SetupSnapMatrix();
  TciSnapMatrix& SnapMatrix() const { return *snap_; }
  /// The snap record on that device pixel, or nil.
  TSnapData* GetSnapData(int x, int y) const;
  /// The size of the picture's visible part (pixels); the snap matrix is
  /// set up again when both sides change, and every `Draw` takes its
  /// device's size.
  void SetVisibleArea(int width, int height);
  int VisibleWidth() const { return visibleW_; }
  int VisibleHeight() const { return visibleH_; }
  /// The last point recorded (1.7e308 before any in a drawing).
  TFPoint LastSnapPoint{1.7e308, 1.7e308, 0};
  /// The entity whose points are being recorded.
  TciDXFEntity* SnapEntity = nullptr;

  // Positions on the picture and the drawing.
  /// Removes the border from fractions of the picture's width and height
  /// (relative Y grows upward); false for a global border that leaves no
  /// inner size.
  bool CoordinateBorderCorrect(double& x, double& y) const;
  /// The current layout's box with its axes turned for the mode: 0 as it
  /// is, 1 looking along X (Z and X change places), 2 along Y (Z and Y).
  virtual void FillBoxForCoordsCalc(int mode, TFRect& box) const;
  /// Prepares `GetCADCoords` for the position in `coords`; false without
  /// a box or an inner size.
  bool CalcCADCoordsParameters(TciCalcCoordsStruct& coords) const;
  /// The drawing point under the position (fractions of the picture's
  /// width and height, Y upward) in the plane through the origin that the
  /// view looks at; the zero point when it cannot be computed.
  TFPoint GetCADCoords(double x, double y) const;
  /// The same in the drawing's user coordinates.
  TFPoint GetCADCoordsUCS(double x, double y) const;

  // A window of the picture: only it is shown, fitted into the device.
  /// Offsets from the top-left corner of the extents (X right, Y down, in
  /// drawing units); none shows the whole picture.
  void SetClippingRect(const std::optional<TFRect>& rect);
  const std::optional<TFRect>& GetRealClip() const { return clippingRect_; }
  /// The window given in drawing coordinates (left, top, right, bottom).
  void SetClippingRectExt(const TFRect& window);

  // The drawing's default views.
  /// The model layout's view becomes the drawing's own: the direction and
  /// twist of its active viewport (the VPORT entry the model layout names,
  /// else the first "*ACTIVE" one; the identity without one).
  void SetDefaultViewPort();
  /// The drawing forgets an active viewport whose view the picture's
  /// height does not fit (a view height of 0, or `AbsHeight` below 1e-10 of
  /// it): true when it did; false when the view stays or there is none.
  bool CheckActiveVPort() const { return conv_ && conv_->CheckActiveVPort(AbsHeight()); }
  /// A viewport entity (not added to the drawing) showing the view of the
  /// model as the picture shows it: the model's box under its rotation,
  /// centred on the drawing point under the middle of the visible area
  /// when the model is shown, its view direction and twist from the
  /// rotation.
  std::unique_ptr<TciDXFViewport> CreateDefaultViewPort(uint64_t handle) const;
  /// A "*ACTIVE" viewport record of that view.
  std::unique_ptr<TciDXFVport> CreateDefaultVPort(uint64_t handle) const;

  // External references added to the drawing.
  /// Adds the drawing of `image` (taken over) as an external reference: a
  /// block named as the file without folder and extension (one of that
  /// name is reused, emptied), flagged as a reference (4) with `name` as
  /// its path, inserted at `point` with the scale, rotation (degrees) and
  /// extrusion on the current layer ($CLAYER), into the layout's space
  /// block (the model's when nil). The picture draws the reference from
  /// `image`. The extents are measured again. The insert, or nil without a
  /// drawing or a name.
  TciDXFInsert* AddXRef(std::unique_ptr<TciCADImage> image, const std::string& name, const TFPoint& point,
                        const TFPoint& scale, double angle, const TFPoint& extrusion, TciDXFLayout* layout);
  /// Into the model, scaled by `scale` each way.
  TciDXFInsert* AddScaledDXF(std::unique_ptr<TciCADImage> image, const std::string& name, const TFPoint& scale,
                             const TFPoint& point, const TFPoint& extrusion);
  /// Into the current layout, scaled by the factor.
  TciDXFInsert* AddScaledDXFEx(std::unique_ptr<TciCADImage> image, const std::string& name, double scale,
                               const TFPoint& point, const TFPoint& extrusion);

  /// Fits the extents into a device of that size (the window of
  /// `GetRealClip` when there is one). A draw matrix set is dropped.
  void FitToDevice(int width, int height);

  // The draw matrix: drawing units to device pixels. Until one is set it
  // is the current layout's rotation followed by the view.
  TFMatrix GetDrawMatrix() const;
  /// The next drawings go through the matrix (only the device's edges
  /// clip) until a fit (`FitToDevice`, `DrawFitted`) or another layout
  /// made current; whether it turns the drawing is noted. Sends no
  /// notification but `DoMatrixChanged`.
  void SetDrawMatrix(const TFMatrix& m);
  /// `SetDrawMatrix` with the draw matrix moved by (dx, dy, dz).
  void TranslateDrawMatrix(double dx, double dy, double dz);
  /// The matrix set turns the drawing (more than a scale and a move).
  bool GetDrawMatrixRotated() const { return drawMatrix_ && drawRotated_; }
  /// Called whenever a draw matrix is set; nothing in the base.
  virtual void DoMatrixChanged() {}
  /// Points of the picture's common units to the drawing's units and
  /// back: the same here (the drawing units are the common units).
  virtual TFPoint CommonToInternalUnits(const TFPoint& p) const { return p; }
  virtual TFPoint InternalToCommonUnits(const TFPoint& p) const { return p; }
  /// Fills the device with the background and draws the layout under the
  /// current view.
  /// A selection matrix that overflowed (more elements than its pixels
  /// can tell apart) is emptied and filled again by a second walk that
  /// draws into it alone, over the whole device, collecting no snap
  /// points.
  void Draw(TciRasterDevice& device);
  /// FitToDevice, then Draw.
  void DrawFitted(TciRasterDevice& device);
  /// Draws the current layout into the rectangle of the device (nothing
  /// without a layout), over what the device shows. With `scale` -1 the
  /// extents are fitted into the rectangle and drawing is kept inside it;
  /// with any other scale (kept in `DrawScale`) drawing units are device
  /// pixels (no view, no rotation: the identity) and only the device's
  /// edges clip. Afterwards `RotationAngle` is 0.
  void DrawRectInt(TciRasterDevice& device, const TRect& rect, double scale = -1);
  /// Draws the part of the current layout inside the window (drawing
  /// coordinates; its corners in any order) fitted into the rectangle of
  /// the device, as `DrawRectInt` does; the picture's own window
  /// (`SetClippingRect`) and drawing box are as they were afterwards,
  /// also when drawing fails.
  void DrawRect(TciRasterDevice& device, const TFRect& window, const TRect& rect);
  /// The scale the last `DrawRectInt` was given other than -1 (-1 before).
  double DrawScale = -1;
  /// From the middle of the extents the three axes of the current view,
  /// each a quarter of the larger of `AbsWidth` and `AbsHeight` long (1
  /// when that is not positive), with a pen 2 pixels wide: X red
  /// (0x0000FF), Y green (0x8CEA44), Z blue (0xFF0000), Windows colours;
  /// each is labelled "X", "Y" or "Z" at its end with letters 6 pixels
  /// high, and a cyan (0xFFFF00) circle 6 pixels across marks the middle.
  void Draw3DAxes(TciRasterDevice& device);
  /// A raster copy in the bitmap: the bitmap keeps its own size; without
  /// one it takes the picture's (`GetWidth` x `GetHeight`, the longer side
  /// at most `cnstMaxAssignSide`), with one side 0 that side follows the
  /// picture's aspect. The picture is drawn fitted on its background. A
  /// picture without a layout empties the bitmap.
  void AssignTo(platform::Bitmap& bitmap);
  static constexpr int cnstMaxAssignSide = 4096;
  // Vector export: the current layout as strokes, fills and images in a
  // `platform::VectorPicture`, which writes it as SVG or PDF. Pixels that
  // only per-pixel painting gives (gradients, pattern fills) go as images
  // of those pixels. The view, the selection and the snap points of the
  // picture stay as they were.
  /// The layout fitted into width x height pixels; nil without a layout.
  std::unique_ptr<platform::VectorPicture> DrawToVector(int width, int height);
  /// The longer side `size` hundredths of a millimetre (at most
  /// `cnstMaxExportSize`), the other by the picture's aspect.
  std::unique_ptr<platform::VectorPicture> ExportToMetafile(int size);
  /// A page of width x height hundredths of a millimetre, drawn at the
  /// screen's pixels (`PixelsPerMillimetre`); neither side beyond what
  /// 32765 pixels cover (the larger side set to it, the aspect kept).
  std::unique_ptr<platform::VectorPicture> ExportToMetafile(int width, int height);
  /// At a round scale: one pixel is `unitsPerPixel` drawing units (a power
  /// of ten, so that the longer side is at most 32765 pixels), the box's
  /// left and top at (`x`, `y`) pixels. Drawn without border; the border
  /// setting and the view rotation come back afterwards.
  std::unique_ptr<platform::VectorPicture> ExportToMetafile(double& x, double& y, double& unitsPerPixel);
  static constexpr int cnstMaxExportSize = 3276700;
  /// Called by every vector export (the `ExportToMetafile` forms,
  /// `ExportToSvg`, `ExportToPdf`, `DrawToVector`) when the picture has
  /// been drawn, with the device still recording into the exported
  /// picture and the device rectangle drawn into: what a descendant draws
  /// on the device here is exported with the drawing; an exception ends
  /// the export (the picture's state comes back, the exception passes on).
  /// Nothing in the base.
  virtual void DoMetafileExport(TciRasterDevice& /*canvas*/, const TRect& /*rect*/) {}
  /// The power of ten a round-scale export takes for the drawing units per
  /// pixel `u` (3.45 gives 10, 0.00345 gives 0.01, 1 gives 10).
  static double RoundExportUnits(double u);
  /// `DrawToVector` written as an SVG or PDF file (UTF-8 path); false with
  /// `error` set when there is no layout or the file cannot be written.
  bool ExportToSvg(const std::string& utf8Path, int width, int height, std::string* error = nullptr);
  bool ExportToPdf(const std::string& utf8Path, int width, int height, std::string* error = nullptr);
  /// A vector picture at most this many pixels in area keeps a raster
  /// while it is drawn (per-pixel painting needs one); larger ones are
  /// drawn as shapes only.
  static constexpr int64_t cnstMaxVectorRaster = int64_t(1) << 24;

  /// One tile of a pattern fill: the pattern's entities (walked in the
  /// drawing) stretched from their container box onto the whole device, by
  /// a picture of its own on a white background.
  static void DrawPatternTile(TciDXFConverter* conv, TciCADStylePattern* pattern, TciRasterDevice& device);
  /// The entity drawn with its box (drawing units) stretched onto the
  /// whole device, Y upwards.
  static void DrawEntityTile(TciDXFConverter* conv, TciDXFEntity* e, const TFRect& box, TciRasterDevice& device);
  /// Entities sent to the device by the last Draw.
  int EntitiesDrawn() const { return drawn_; }
  /// An entity that failed while it was drawn (the error's text): the
  /// drawing goes on with the others and lists each such entity once.
  struct TciDrawFailure {
    TciDXFEntity* Entity = nullptr;
    std::string Message;
  };
  /// The entities the last drawing (`Draw`, `DrawFitted`, `DrawRectInt`,
  /// `DrawRect`, the exports) could not draw, in the order met.
  const std::vector<TciDrawFailure>& DrawFailures() const { return failures_; }
  /// Notes a failure of the drawing in progress (once per entity).
  void NoteDrawFailure(TciDXFEntity* e, const std::string& message);

  /// The colour of an entity as drawn (Windows colour), after the insert
  /// chain, the draw mode and the contrast rule: the foreground is the
  /// pen colour (`GetDrawPenColor`), and a gray of the colour index (250
  /// to 255) that comes out as the background is drawn in the
  /// background's contrast colour, except when printing.
  uint32_t DrawColor(const TciDXFEntity* e, const TciDXFInsert* insert) const;
  /// The same for an entity whose own colour were `own` (`ownCAD` as a
  /// CAD colour).
  uint32_t DrawColor(const TciDXFEntity* e, const TciDXFInsert* insert, uint32_t own,
                     const TciColorCAD& ownCAD) const;

  // The view rotation of each layout (the identity until turned); the
  // picture draws and measures its current layout through it.
  /// The rotation of the current layout.
  TFMatrix GetRealImageMatrix() const;
  TFPoint GetRealImagePoint(const TFPoint& p) const { return FPointXMat(p, GetRealImageMatrix()); }
  /// Some element of the rotation's 3x3 part differs from the identity's
  /// by more than 1e-6.
  bool GetIsDrawingRotated() const;
  /// Turns the current layout's view about the axis by the angle
  /// (degrees) and measures the extents again.
  void Rotate(TciAxes axis, double angle);
  /// A standard view of the current layout (`vdDefault`: the drawing's
  /// own, the identity here, and the free-rotation mark cleared).
  void RotToView(TciDXFViewDirection view);
  void RotDefault() { RotToView(vdDefault); }
  /// Turns the raster images the view shows turned by a quarter so that
  /// they stand upright in it (the layout walk of `TciRotateImage`).
  void RotateImageEnt();
  /// Page display for viewing: the page set-up and its margins shown, not
  /// for the model.
  virtual void SetDefaultViewModePlotSettings();
  /// Default page set-ups (this picture makes none).
  virtual void SetDefaultPlotSettings(bool /*always*/) {}

  /// Whether a raster image turned by the angle (degrees) is drawn as an
  /// upright picture: never under a free rotation of the view
  /// (`IsRotated`), else when the angle is a whole quarter turn (within
  /// 1e-9).
  bool CheckOrthoRaster(double angle) const;

  /// Bracket every change of a layout's view rotation (nested brackets
  /// count); when the outermost one closes the extents are measured again
  /// for the new rotation. Descendants may replace them (calling these).
  virtual void DoBeforeRotate() { ++rotateNesting_; }
  virtual void DoAfterRotate();
  /// The nesting of open rotation brackets.
  int RotateNesting() const { return rotateNesting_; }
  /// A rotation other than quarter turns about the screen axis was made
  /// since the view was last reset.
  bool IsRotated = false;
  /// Degrees turned about the screen axis since the last drawing; `Draw`
  /// adds them to the layout's `RotationAngle` and starts again from 0.
  double RotationAngle = 0;

 private:
  TciDXFInsert* onInsert_ = nullptr;
  bool onInsertExpanded_ = false;
  TFMatrix& RotationOf(TciDXFLayout* layout);
  /// The box `FitToDevice` fits: the extents, or the window of the
  /// clipping rectangle.
  TFRect FitBox() const;
  /// A pattern's entities (`pattern`) or one entity with the box
  /// stretched onto the whole device.
  static void DrawTile(TciDXFConverter* conv, TciCADStylePattern* pattern, TciDXFEntity* e, const TFRect& box,
                       TciRasterDevice& device);
  std::map<const TciDXFLayout*, TFMatrix> rotations_;
  /// With `Stretch` on, the matrix (rotation, then each axis by itself)
  /// that fills the rectangle with the box; none when off or when the box
  /// has no width or no height.
  std::optional<TFMatrix> StretchMatrix(const TFRect& box, double left, double top, double width,
                                        double height) const;
  bool stretch_ = false;
  bool useWinEllipse_ = false;
  std::string versionText_;
  std::vector<TciDrawFailure> failures_;
  void SetExtentsParameters(const TFRect& box);
  void ResetExtents();
  TFRect MeasureLayout();
  TciSHXFontList* fonts_ = nullptr;
  std::optional<TFMatrix> drawMatrix_;
  bool drawRotated_ = false;
  uint32_t backgroundColor_ = 0xFFFFFF;
  uint32_t contrastColor_ = ForegroundForBackground(0xFFFFFF);
  std::optional<uint32_t> defaultColor_;
  TciDXFConverter* conv_ = nullptr;
  TciDXFLayout* layout_ = nullptr;
  TFRect layoutBox_ = BadRect();
  TFRect extents_{0, 1, 0, 1, 0, 0};
  TFRect drawingBox_ = BadRect();
  int drawn_ = 0;
  uint32_t snapMask_ = 0;
  // Walks the layout into the selection matrix alone (a raster of the
  // device's size takes the pixels); `snaps` false collects no snap
  // points.
  void DrawMatrixOnly(int width, int height, bool snaps);
  bool exporting_ = false;
  int rotateNesting_ = 0;
  bool textVisible_ = true;
  bool dimensionsVisible_ = true;
  bool visibleSet_ = false;  ///< a drawing or `SetVisibleArea` gave the visible area
  std::optional<TFRect> clippingRect_;
  int8_t millimetres_ = -1;
  double nullWidth_ = 0;
  // The drawing's own line-weight factor when its format has one (DWF,
  // W2D: it replaces the picture's factor and cap); 0 when it has none.
  double formatWeightFactor_ = 0;
  TciRasterDevice* canvas_ = nullptr;
  int penWidth_ = 1;
  std::unique_ptr<TciSnapMatrix> snap_;
  struct TXRefs;
  mutable std::unique_ptr<TXRefs> xrefs_;
  int visibleW_ = 1, visibleH_ = 1;
};

/// A picture that takes line weights as the drawing gives them (factor 1,
/// no cap) and gives the drawing's entities waiting for a generated handle
/// their handles at once.
class TciVectorImage : public TciCADPicture {
 public:
  explicit TciVectorImage(const TciCADImage& image, TciSHXFontList* fonts = nullptr);
  double GetLineWeightFactor() const override { return 1.0; }
  double ApplyLineWeightFactor(double mm) const override { return mm; }
  /// Every layout's page set-up, in layout order, gets default values from
  /// the layout's box when `always`, or when its paper has no area.
  void SetDefaultPlotSettings(bool always) override;
  /// The page with its margins shown, the model's too, without the page
  /// set-up of paper layouts.
  void SetDefaultViewModePlotSettings() override;
};

/// A picture whose drawing gives every entity without a handle one.
class TciImageWithHandles : public TciCADPicture {
 public:
  explicit TciImageWithHandles(const TciCADImage& image, TciSHXFontList* fonts = nullptr);
};

}  // namespace cadlib
