#pragma once
// The drawer: one walk of a layout onto a raster device. It turns every
// entity into device primitives (the drawing pipeline: the walk through
// inserts, references, viewports and clips in ci_draw_inserts.cpp, line
// types and curves in ci_draw_curves.cpp, areas, style fills and images in
// ci_draw_fills.cpp, texts in ci_draw_texts.cpp) and records the snap
// points of what it meets (ci_draw_snaps.cpp); the
// picture's snap pass runs it with `snapOnly`, drawing nothing. Inner to
// the draw folder: the picture (ci_draw.h) is the interface.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"
#include "cadlib/draw/ci_canvas_scope.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/fonts/ci_font_params.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_mtext_layout.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_wipeouts.h"
#include "platform/bitmap.h"

namespace cadlib {

/// A light transform: world point -> device point (the first two columns
/// of a 4x3 matrix).
struct Xf {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0, g = 0, h = 0;  // x' = a x + c y + g z + e
  static Xf From(const TFMatrix& m) {
    Xf x;
    x.a = m.M[0][0], x.b = m.M[0][1];
    x.c = m.M[1][0], x.d = m.M[1][1];
    x.g = m.M[2][0], x.h = m.M[2][1];
    x.e = m.M[3][0], x.f = m.M[3][1];
    return x;
  }
  TciDevPoint operator()(const TFPoint& p) const {
    return {a * p.X + c * p.Y + g * p.Z + e, b * p.X + d * p.Y + h * p.Z + f};
  }
  TciDevPoint operator()(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  /// The mean scale of the X/Y part.
  double Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

class TciDXFRegion;

/// The loops of a region's faces as closed outlines in its own
/// coordinates (the edges' wires chained in their loop's order); empty
/// when it has none of three points or more.
std::vector<std::vector<TFPoint>> RegionLoops(const TciDXFRegion* region);

// One walk onto a device: `Run` draws a layout, `RunEntity` and
// `RunPattern` the tiles of a pattern fill. With `snapOnly` it records the
// snap points and draws nothing; with `view` the drawing goes through that
// matrix (world to device) instead of the picture's rotation and view.
// `drawn` counts the entities drawn.
class Drawer {
 public:
  Drawer(TciCADPicture& pic, TciRasterDevice& dev, TciDXFConverter* conv, bool snapOnly = false,
         const TFMatrix* view = nullptr);
  void Clip(int l, int t, int r, int b);
  void Run(TciDXFLayout* layout);
  void RunEntity(TciDXFEntity* e, const TFMatrix& m);
  void RunPattern(TciCADStylePattern* p, const TFMatrix& m);

  int drawn = 0;

 private:
  bool Visible(const TFRect& box) const;
  void DeviceBox(const TFRect& box, double& l, double& t, double& r, double& b) const;
  bool LayerShown(const TciDXFEntity* e, bool lenient = false) const;
  bool OnePixel(TciDXFEntity* e);
  int Entity(TciDXFEntity* e);

  // ---- selection ----
  void Register(TciDXFEntity* e);
  TciDXFEntity* complex_ = nullptr;  // the proxy whose graphics are being drawn

  // ---- external references ----
  bool DrawXRef(TciDXFInsert* insert);

  // ---- viewports ----
  int Viewport(TciDXFViewport* vp);
  int Finish(TciDXFEntity* e);
  void CloseViewport();

  // ---- clipped inserts ----
  void ClipInsert(TciCADClipInsert* insert);
  void PopClip();
  void DropStaleClips();
  /// The device clip and the culling box as they were before a clipped
  /// insert narrowed them, put back by `Finish` of that insert.
  struct ClipFrame {
    const TciDXFEntity* Insert;
    std::array<int, 4> Clip;
    std::array<double, 4> Cull;
  };
  std::vector<ClipFrame> clips_;

  // ---- object snap points ----
  void Snap(const TFPoint& p, uint32_t modes);
  void SnapQuadrants(const TciDXFCircle* c, const TFPoint& centre);
  static TFPoint Placed(const TciDXFPenLine* e, const TFPoint& p);
  void SnapPolyline(const TciDXFPolyline* p);
  void SnapPoints(TciDXFEntity* e);

  // ---- line types ----
  void SetPattern(const TciDXFEntity* e);

  // A line type's pattern compiled with the outlines of its text and
  // shape marks, once per pattern and drawing.
  TciLinePattern* PatternOf(const TciLines& lines);
  // A device polyline, with the entity's pattern laid along it as `lay_`
  // says.
  void Path(const std::vector<TciDevPoint>& pts);
  void WorldPath(const std::vector<TFPoint>& pts, bool closed);
  // A curve standing up by its thickness (`up`, world units): without a
  // pattern its base, its raised copy and the edges joining each of
  // `joins` (the base when null) to its raised copy; with a pattern each
  // dash and its raised copy as the closed outline of the face between.
  void DrawWalls(const std::vector<TFPoint>& base, bool closed, const TFPoint& up,
                 const std::vector<TFPoint>* joins = nullptr);

  // ---- entities ----
  void DrawEntity(TciDXFEntity* e);
  void DrawPoint(TciDXFPoint* p);
  void DrawSolid(TciDXFSolid* s);
  void DrawFace(TciDXF3dFace* f);
  void DrawCircle(TciDXFCircle* c);
  void DrawPolyline(TciDXFPolyline* p);
  bool DrawWidePolyline(TciDXFPolyline* p);
  void DrawFlat(TciFlatEntity* f);
  void DrawFlatHatch(TciFlatEntity* f);

  // ---- areas ----
  void DrawArea(TciCADPolyPolygon* area);
  void HatchFill(TciCADHatch* h);
  static bool BrushHatchAt(TciFillStyle style, int x, int y);
  uint32_t FillColor(const TciColorCAD& c) const;
  void AreaPixels(TciCADPolyPolygon* area, std::vector<TciDevPoint>& all, std::vector<int>& counts) const;
  void Loops(TciCADPolyPolygon* area, bool fill);
  void GradientFill(TciCADGradientPolygon* g, const std::vector<TciDevPoint>& pts, const std::vector<int>& counts);
  template <class Paint>
  void PaintArea(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts, Paint paint);

  // ---- style fills ----
  uint32_t StopPixel(int32_t code) const;
  static uint32_t StopsAt(const std::vector<double>& pos, const std::vector<uint32_t>& col, double t);
  static double Spread(double t, TciStyleGradSpreadMethod method);
  void DrawCADFill(TciCADFill* f);
  void TilePattern(TciCADStylePattern* p, TFRect box, const std::vector<TciDevPoint>& all,
                   const std::vector<int>& counts);
  static std::vector<TciDevPoint> ClipHalf(const std::vector<TciDevPoint>& poly, double ux, double uy, double t,
                                           bool above);

  // ---- images ----
  void DrawWipeout(TciCADWipeout* w);
  const platform::Bitmap& Raster(TciDXFImageEnt* im, const platform::Bitmap& pic);
  void DrawImage(TciDXFImageEnt* im);
  void DrawImageEnt(TciDXFImageEnt* im);
  /// Whether the drawing shows image frames and wipeout frames: 1 yes,
  /// 0 no, -1 not looked up yet (once a walk).
  struct {
    int Image = -1, Wipeout = -1;
  } frames_;

  // ---- texts ----
  TciTextStyle* TextStyle(const TciDXFStyle* s);
  /// A text for a big font (Shift-JIS bytes); `codes` as for `TextOf`.
  std::string BytesOf(const std::string& s, uint8_t codes = 0) const;
  /// A text's characters, its codes replaced (`TciTextCodes`: single-line
  /// texts read their escapes too).
  std::u16string TextOf(const std::string& s, uint8_t codes = 0) const;

  struct TextRun {
    std::vector<std::vector<TF2DPoint>> lines;  // font units
    TciFontParams params;
    bool filled = false;  // TrueType outlines: closed contours to fill
  };
  TciTextGlyph* TrueType(const TciDXFStyle* s);
  bool ShapeTrueType(TciTextGlyph* tg, const std::u16string& text, TextRun& run);
  bool Shape(const TciDXFStyle* style, const std::u16string& text, const std::string& raw, TextRun& run,
             uint8_t codes = 0);
  static void LinesFromPoints(TList& pts, TextRun& run);
  void EmitRun(const TextRun& run, const TFMatrix& local);
  static TFMatrix Placement(double sx, double sy, double skew, double angle, const TFPoint& at,
                            const TFPoint& extrusion);
  void DrawText(TciDXFText* t);
  // Whether a definition inside the insert being walked shows.
  bool ShowsInInsert(const TciDXFAttdef& a) const;
  void DrawShape(TciDXFShape* sh);
  TciRunMeasurer RunMeasurer(const TciDXFStyle* style);
  void DrawMText(TciDXFMText* m);
  void DrawTolerance(TciDXFTolerance* t);
  void EmitLayout(const TciMTextLayout& layout, const TciDXFStyle* style, const TFMatrix& toWorld,
                  uint32_t strokePixel = 0, const TciDXFEntity* owner = nullptr);
  void MTextStroke(const TF2DPoint& a, const TF2DPoint& b, const TFMatrix& toWorld);

  TciCADPicture& pic_;
  TciRasterDevice& dev_;
  TciDXFConverter* conv_;
  /// While measuring a layout: its space, whose entities count only as
  /// they count for the layout's extents (`CountsForExtents`).
  const TciDXFBlock* measuredSpace_ = nullptr;
  TciDXFViewport* vp_ = nullptr;  // the window open on the device
  std::array<int, 4> saved_{};
  double savedCull_[4] = {0, 0, 0, 0};
  TFMatrix view_;
  int tiling_ = 0;  // depth of pattern tiles being drawn (nothing of them is recorded)
  std::vector<std::string> xrefFiles_;  // the drawings being drawn, this picture's first
  bool snapOnly_;  // only the snap points are recorded, nothing drawn
  bool snapping_;  // the snap mask asks for points
  CanvasScope canvasScope_;  // the device is the picture's canvas while drawing
  TciCADIterate rec_;
  Xf xf_;
  uint32_t pixel_ = 0xFF000000;
  double cl_ = 0, ct_ = 0, cr_ = 0, cb_ = 0;
  std::vector<double> dashes_;
  double dashTotal_ = 0;
  // The entity's pattern (null: drawn solid) with its scale (device
  // pixels per pattern unit) and switches, and how `Path` lays it: as one
  // curve (closed for circles), a straight line, each segment afresh
  // (images and wipeouts) or a polyline's pieces (`layCounts_`).
  enum class Lay : uint8_t { Curve, Line, Poly, Vertexes };
  TciLinePattern* pattern_ = nullptr;
  double patternScale_ = 1;
  bool patternUniform_ = false, patternCentered_ = false;
  Lay lay_ = Lay::Curve;
  bool layClosed_ = false;
  const std::vector<int>* layCounts_ = nullptr;
  std::map<const TciLines*, std::unique_ptr<TciLinePattern>> patternCache_;
  std::vector<TFPoint> layIn_, layOut_;
  std::vector<TciDevPoint> scratch_;
  std::vector<TFPoint> points_;
  std::map<std::string, TciTextStyle*> styles_;
  std::map<std::string, std::unique_ptr<TciTextGlyph>> glyphs_;
  bool shapeStylesAdded_ = false;
};

}  // namespace cadlib
