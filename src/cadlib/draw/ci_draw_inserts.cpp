#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_drawer.h"
#include "cadlib/draw/ci_draw_helpers.h"
#include "cadlib/draw/ci_xrefs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <unordered_map>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/draw/ci_iterator.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"
#include "platform/bitmap.h"
#include "platform/vector_picture.h"
#include "platform/paths.h"
#include "platform/code_page.h"
#include "platform/text_cp932.h"

namespace cadlib {

using namespace drawhelpers;

namespace {

// Points the converter's walk at a record of our own (and sets whether
// inserts are expanded) for the life of the scope; the caller's record
// and setting come back on every way out.
class WalkScope {
 public:
  WalkScope(TciDXFConverter* conv, TciCADIterate* params, bool expand)
      : conv_(conv), params_(conv->Params), expand_(conv->ExpandInserts) {
    conv->Params = params;
    conv->ExpandInserts = expand;
  }
  ~WalkScope() {
    conv_->Params = params_;
    conv_->ExpandInserts = expand_;
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;

 private:
  TciDXFConverter* conv_;
  TciCADIterate* params_;
  bool expand_;
};

// An entity whose box is empty because it has nothing to show (a
// polyline without points, an empty multi-line text, an insert of an
// empty block or of none) is passed over. Flat entities keep the box
// their maker gave them and points may come without one: they are passed
// over only without points, and areas, which measure their box when they
// are loaded, only without loops. Entities drawn through their children
// (proxies, bodies) and references answer no box of their own.
bool NothingToDraw(const TciDXFEntity* e, const TFRect& box) {
  if (!IsBadRect(box)) return false;
  switch (e->GetEntType()) {
    case ekFlatPoly:
    case ekFlatHatch:
    case ekFlatPoly3D: return static_cast<const TciFlatEntity*>(e)->PCount() == 0;
    case ekEntity:
    case ekGroup:
    case ekXRef: return false;
    case ekPolyPolygon:
    case ekGradientPolygon:
    case ekCurvePolygon:
    case ekHatch:
    case ekMPolygon: {
      // An area measures its box when it is loaded: one made since has
      // its loops and no box yet.
      const auto* area = static_cast<const TciCADPolyPolygon*>(e);
      for (int i = 0; i < area->PolygonCount(); ++i)
        if (const TF2DPointList* loop = area->Polygon(i); loop && loop->Count() > 0) return false;
      return true;
    }
    default: break;
  }
  if (const auto* insert = dynamic_cast<const TciDXFInsert*>(e)) {
    // A block may hold what answers no box (a flat entity, a reference).
    const TciDXFBlock* block = insert->GetBlock();
    return (!block || block->GetCount() == 0) && insert->GetCount() == 0;
  }
  return true;
}

}  // namespace

// ---- the drawing pipeline ----

// With `view` the drawing goes through that matrix (world to device)
// instead of the picture's rotation and view, and only the device's
// edges clip.
Drawer::Drawer(TciCADPicture& pic, TciRasterDevice& dev, TciDXFConverter* conv, bool snapOnly, const TFMatrix* view)
    : pic_(pic), dev_(dev), conv_(conv),
      view_(view ? *view : Compose(pic.GetRealImageMatrix(), pic.View.Matrix())), snapOnly_(snapOnly),
      snapping_(!dev.Measuring() && !pic.IsDisableSnapMatrix()), canvasScope_(pic, dev) {
  dev_.ResetClip();
  int l = 0, t = 0, r = dev.Width() - 1, b = dev.Height() - 1;
  if (!view) pic.View.DeviceClip(dev.Width(), dev.Height(), l, t, r, b);
  // With the page set-up's extents nothing leaves its printable area.
  if (int pl, pt, pr, pb; !view && !dev.Measuring() && pic.GetPlotSettingsRect(pl, pt, pr, pb))
    l = std::max(l, pl), t = std::max(t, pt), r = std::min(r, pr), b = std::min(b, pb);
  Clip(l, t, r, b);
}

// Keeps the drawing inside the device rectangle (inclusive).
void Drawer::Clip(int l, int t, int r, int b) {
  dev_.SetClip(l, t, r, b);
  cl_ = l - 2, ct_ = t - 2, cr_ = r + 2, cb_ = b + 2;
}

void Drawer::Run(TciDXFLayout* layout) {
  if (!dev_.Measuring() && (dev_.ClipLeft() > dev_.ClipRight() || dev_.ClipTop() > dev_.ClipBottom())) return;
  rec_ = TciCADIterate{};
  WalkScope scope(conv_, &rec_, false);
  measuredSpace_ = dev_.Measuring() ? layout->SpaceBlock() : nullptr;
  // Nothing changes while the picture draws: every insert met takes its
  // block's box from one walk.
  TciInsertBoxes boxes;
  layout->Iterate(conv_, [this](TciDXFEntity* e) { return Entity(e); },
                  [this](TciDXFEntity* e) { return Finish(e); });
  CloseViewport();
}

// The pattern's entities under the matrix (pattern to drawing), as the
// tiles of a pattern fill are drawn.
void Drawer::RunEntity(TciDXFEntity* e, const TFMatrix& m) {
  if (dev_.ClipLeft() > dev_.ClipRight() || dev_.ClipTop() > dev_.ClipBottom()) return;
  rec_ = TciCADIterate{};
  rec_.Matrix = m;
  WalkScope scope(conv_, &rec_, false);
  e->Invoke(conv_, [this](TciDXFEntity* x) { return Entity(x); }, [this](TciDXFEntity* x) { return Finish(x); });
}

void Drawer::RunPattern(TciCADStylePattern* p, const TFMatrix& m) {
  if (dev_.ClipLeft() > dev_.ClipRight() || dev_.ClipTop() > dev_.ClipBottom()) return;
  rec_ = TciCADIterate{};
  rec_.Matrix = m;
  WalkScope scope(conv_, &rec_, false);
  p->Iterate(conv_, [this](TciDXFEntity* e) { return Entity(e); }, [this](TciDXFEntity* e) { return Finish(e); });
}

// The device box of a world box under the walk's matrix: false when it
// misses the device.
bool Drawer::Visible(const TFRect& box) const {
  if (IsBadRect(box) || dev_.Measuring()) return true;
  double l, t, r, b;
  DeviceBox(box, l, t, r, b);
  return !(r < cl_ || l > cr_ || b < ct_ || t > cb_);
}

// The device box of a world box's eight corners under the walk's matrix.
void Drawer::DeviceBox(const TFRect& box, double& l, double& t, double& r, double& b) const {
  l = t = 1e300, r = b = -1e300;
  for (int i = 0; i < 8; ++i) {
    const TFPoint p{(i & 1) ? box.Right : box.Left, (i & 2) ? box.Top : box.Bottom, (i & 4) ? box.Z2 : box.Z1};
    const TciDevPoint q = xf_(p);
    l = std::min(l, q.X), r = std::max(r, q.X), t = std::min(t, q.Y), b = std::max(b, q.Y);
  }
}

// The layer rule: a frozen layer (or one frozen in the window being
// drawn) hides everything on it; a switched-off layer hides its
// entities, but an insert on it still shows what its block puts on
// other layers (`lenient`): what its block puts on layer 0 takes the
// insert's layer and stays hidden.
bool Drawer::LayerShown(const TciDXFEntity* e, bool lenient) const {
  const TciDXFLayer* l = EntLayer(e, rec_.Insert);
  if (!l) return true;
  if (l->GetFrozen() || l->FrozenInViewport) return false;
  return l->GetVisible() || (lenient && e->IsInsert());
}

// An entity shown smaller than a pixel and a half each way: one pixel
// at its box's top-left in its colour, none when the last such pixel
// was the same place and colour. False when the entity is drawn in full.
bool Drawer::OnePixel(TciDXFEntity* e) {
  if (dev_.Measuring() || tiling_ || snapOnly_ || !e->IsOnePixelOptimisationValid()) return false;
  const TFRect box = e->GetBox();
  if (IsBadRect(box)) return false;
  double l, t, r, b;
  DeviceBox(box, l, t, r, b);
  if (!(r - l < 1.5 && b - t < 1.5)) return false;
  const uint32_t color = pic_.DrawColor(e, rec_.Insert);
  const int x = int(std::floor(l + 0.5)), y = int(std::floor(t + 0.5));
  ++drawn;
  if (pic_.LastPixelValid && pic_.LastPixelX == x && pic_.LastPixelY == y && pic_.LastPixelColor == color)
    return true;
  pic_.LastPixelValid = true;
  pic_.LastPixelX = x, pic_.LastPixelY = y, pic_.LastPixelColor = color;
  if (pic_.SelectionMatrix && !vp_) Register(e);
  dev_.Pixel(x, y, WinColorToPixel(color));
  if (snapping_ && e->GetEntType() == ekPoint) SnapPoints(e);
  if (pic_.OnEntity) pic_.OnEntity(e, rec_);
  return true;
}

int Drawer::Entity(TciDXFEntity* e) {
  if (!clips_.empty()) DropStaleClips();
  if (e->GetEntType() == ekViewport) return Viewport(static_cast<TciDXFViewport*>(e));
  // A reference draws nothing of its own; its drawing is walked after it.
  if (e->GetEntType() == ekXRef) return 0;
  // While a window is measured only its frame counts: the model beyond
  // it is cut away.
  if (vp_ && dev_.Measuring()) return 0;
  // What the layout leaves out of its extents (points under $PDMODE)
  // widens no measure either.
  if (measuredSpace_ && e->GetOwner() == measuredSpace_ && !CountsForExtents(e, conv_)) return 0;
  // Attributes and their definitions are hidden while the drawing's
  // attribute display is off ($ATTMODE 0).
  if ((e->GetEntType() == ekAttdef || e->GetEntType() == ekAttrib) && conv_->HeadVars.AttMode == attDisable) return 0;
  if (!e->GetVisibility() || !LayerShown(e, true)) return 0;
  xf_ = Xf::From(Compose(rec_.Matrix, view_));
  if (e->IsInsert()) {
    if (!pic_.GetDimensionsVisible() && e->GetEntType() == ekDimension) return 0;
    if (e->GetEntType() == ekInsert) {
      auto* insert = static_cast<TciDXFInsert*>(e);
      if (insert->GetBlock() && insert->GetBlock()->IsBlockByXRef() && DrawXRef(insert)) return 0;
    }
    // A whole insert outside the device is passed over.
    const TFRect box = e->GetBox();
    if (NothingToDraw(e, box) || !Visible(box)) return 0;
    if (snapping_ && !tiling_) SnapPoints(e);
    if (auto* clipped = dynamic_cast<TciCADClipInsert*>(e)) ClipInsert(clipped);
    return 1;
  }
  if (const TFRect box = e->GetBox(); NothingToDraw(e, box) || !Visible(box)) return 0;
  if (snapOnly_) {
    SnapPoints(e);
    return 0;
  }
  if (OnePixel(e)) return 0;
  const uint32_t color = pic_.DrawColor(e, rec_.Insert);
  pixel_ = WinColorToPixel(color);
  dev_.SetPen(pixel_, dev_.PenWidth());
  // A weight that follows the drawing's scale grows and shrinks with the
  // inserts the entity is drawn through.
  double scaleX = 1;
  if (pic_.ShowLineWeight && e->GetLineWeightScaled() && EntLineWeight(e, rec_.Insert) > 0) {
    TciCADIterate scale = rec_;
    scale.ScaleX = scale.ScaleY = 0;
    DoScale2D(scale);
    scaleX = double(scale.ScaleX);
  }
  pic_.ApplyPen(e, rec_.Insert, scaleX);
  dev_.SetPenStyle(e->GetLineCap() | e->GetLineJoin());
  dev_.SetBrush(pixel_);
  if (pic_.SelectionMatrix && !dev_.Measuring() && !vp_ && !tiling_) Register(e);
  SetPattern(e);
  // An entity that cannot be drawn leaves the rest of the picture; the
  // picture lists it (`DrawFailures`).
  std::string failure;
  try {
    DrawEntity(e);
    if (snapping_ && !tiling_) SnapPoints(e);
  } catch (const std::exception& ex) {
    failure = *ex.what() ? ex.what() : "error";
  } catch (...) {
    failure = "error";
  }
  if (!failure.empty()) {
    if (!dev_.Measuring()) pic_.NoteDrawFailure(e, failure);
    return 0;
  }
  if (tiling_) return 0;
  ++drawn;
  if (pic_.OnEntity && !dev_.Measuring()) pic_.OnEntity(e, rec_);
  return 0;
}

// The pixels an entity paints name, in the selection matrix, the object of
// the layout a click on them picks: what a block puts on the layout (an
// insert's contents, nested ones too, and its attributes) names the
// outermost insert; the wires of a solid body name the body; the graphics
// of a proxy name the proxy (until its `Finish`). Anything else names
// itself. An object whose pixels follow one another registers once: the
// pieces after the first take its index.
void Drawer::Register(TciDXFEntity* e) {
  TciDXFEntity* whole = e;
  if (rec_.Insert) {
    const TciDXFInsert* outer = rec_.Insert;
    for (int depth = 0; outer->OuterInsert() && depth < cnstMaxInsertDepth; ++depth) outer = outer->OuterInsert();
    whole = const_cast<TciDXFInsert*>(outer);
  } else if (complex_) {
    whole = complex_;
  } else if (auto* body = dynamic_cast<TciDXFACISEntity*>(e->GetOwner())) {
    whole = body;
  }
  TciSelectionMatrix* sel = pic_.SelectionMatrix;
  const int last = sel->GetCurrColor() - 1;
  if (whole != e && last >= 0 && sel->GetElement(last) == whole && sel->CurrentColor() == uint32_t(last))
    sel->AddElement(nullptr, teEntity);
  else
    sel->AddElement(whole, teEntity);
  if (!rec_.Insert && !complex_ && dynamic_cast<TciDXFProxy*>(e)) complex_ = e;
}

// ---- external references ----

// The model of the reference's drawing under the insert, the walk
// going on in that drawing. False when its file was not read (the block
// is then walked as the drawing keeps it).
bool Drawer::DrawXRef(TciDXFInsert* insert) {
  TciDXFConverter* xc = pic_.XRefConverter(insert->GetBlock(), conv_);
  if (!xc) return false;
  // Drawings are told apart by their files; one read from no file (the
  // picture's own, or one added to it) by itself.
  auto key = [this](const TciDXFConverter* c) {
    std::string f = pic_.XRefFile(c);
    if (f.empty()) f = "\x01" + std::to_string(reinterpret_cast<std::uintptr_t>(c));
    return f;
  };
  if (xrefFiles_.empty()) xrefFiles_.push_back(key(pic_.Converter()));
  const std::string file = key(xc);
  // A reference back to a drawing on the way here, or too deep: nothing.
  if (xc == conv_ || int(xrefFiles_.size()) > TciCADPicture::cnstMaxXRefDepth ||
      std::find(xrefFiles_.begin(), xrefFiles_.end(), file) != xrefFiles_.end())
    return true;
  TciDXFLayout* model = xc->LayoutsCount() > 0 ? xc->GetLayout(0) : nullptr;
  TciDXFBlock* block = model ? model->GetPaperSpaceBlock() : nullptr;
  if (!block) return true;
  if (snapping_ && !tiling_) SnapPoints(insert);
  const TciCADIterate saved = rec_;
  TciDXFConverter* const host = conv_;
  TciCADIterate* const savedParams = xc->Params;
  const bool savedExpand = xc->ExpandInserts;
  const TFMatrix m = insert->GetMatrix();
  rec_.Matrix = FMatXMat(m, saved.Matrix);
  rec_.XMat = FMatXMat(saved.XMat, m);
  rec_.Rotated = IsRotatedFMat(rec_.Matrix, false) ? 1 : 0;
  rec_.Insert = insert;
  rec_.Color = insert->GetColor();
  rec_.ScaleX = rec_.ScaleY = 0;
  rec_.Lines = insert->GetLines();
  xc->Params = &rec_;
  xc->ExpandInserts = false;
  conv_ = xc;
  xrefFiles_.push_back(file);
  struct Back {
    Drawer& d;
    TciDXFConverter* host;
    TciDXFConverter* xc;
    TciCADIterate* params;
    bool expand;
    const TciCADIterate& rec;
    ~Back() {
      d.xrefFiles_.pop_back();
      d.conv_ = host;
      xc->Params = params;
      xc->ExpandInserts = expand;
      d.rec_ = rec;
    }
  } back{*this, host, xc, savedParams, savedExpand, saved};
  block->Iterate(xc, [this](TciDXFEntity* e) { return Entity(e); }, [this](TciDXFEntity* e) { return Finish(e); });
  return true;
}

// ---- viewports ----

// A window on the paper: its frame when its boundary shows, then the
// device is clipped to its inside while the walk draws the model
// through it (closed again by `Finish`).
int Drawer::Viewport(TciDXFViewport* vp) {
  // The boundary shows when the viewport itself would be drawn.
  vp->SetVisibleBoundary(vp->GetVisibility() && !IsBadRect(vp->GetPaperRect()) && LayerShown(vp));
  if (!vp->IsDraw() || vp_) return 0;
  xf_ = Xf::From(Compose(rec_.Matrix, view_));
  if (snapping_) SnapPoints(vp);
  pixel_ = WinColorToPixel(pic_.DrawColor(vp, rec_.Insert));
  dev_.SetPen(pixel_, dev_.PenWidth());
  pic_.SetPenWidth(1);
  dev_.SetBrush(pixel_);
  std::vector<TciDevPoint> pts;
  std::vector<int> counts;
  // The window's outline: a polyline boundary, the loops of a region
  // boundary (a loop inside another cuts a hole), else its rectangle.
  bool clip = false;
  if (auto* poly = dynamic_cast<TciCADBasePolyline*>(vp->GetClipBoundary(conv_))) {
    for (const TFPoint& p : poly->PolyPoints) pts.push_back(xf_(p));
    counts.push_back(int(pts.size()));
    clip = true;
  } else if (auto* region = dynamic_cast<TciDXFRegion*>(vp->GetBoundary(conv_))) {
    for (const std::vector<TFPoint>& loop : RegionLoops(region)) {
      for (const TFPoint& p : loop) pts.push_back(xf_(p));
      counts.push_back(int(loop.size()));
    }
    clip = !counts.empty();
  }
  if (!clip) {
    const TFRect r = vp->GetPaperRect();
    for (const TFPoint& p : {TFPoint{r.Left, r.Top, 0}, TFPoint{r.Right, r.Top, 0}, TFPoint{r.Right, r.Bottom, 0},
                             TFPoint{r.Left, r.Bottom, 0}, TFPoint{r.Left, r.Top, 0}})
      pts.push_back(xf_(p));
    counts.push_back(int(pts.size()));
  }
  TciSelectionMatrix* sel = dev_.Measuring() ? nullptr : pic_.SelectionMatrix;
  if (sel) {
    sel->AddElement(vp, teEntity);
    if (sel->ViewPortMode == vmFill) {
      // The area goes into the matrix only.
      std::vector<uint32_t> keep = dev_.Pixels();
      dev_.PauseVector();
      dev_.PolyPolygon(pts, counts, true);
      dev_.ResumeVector();
      dev_.Pixels().swap(keep);
    }
  }
  // The frame of a plain window; a clip boundary is an entity of the
  // paper of its own.
  if (!clip && vp->GetVisibleBoundary()) dev_.Polyline(pts);
  else if (sel && sel->ViewPortMode == vmEdge) {
    std::vector<uint32_t> keep = dev_.Pixels();
    dev_.PauseVector();
    std::size_t at = 0;
    for (int n : counts) {
      dev_.Polyline(std::vector<TciDevPoint>(pts.begin() + std::ptrdiff_t(at), pts.begin() + std::ptrdiff_t(at + n)));
      at += std::size_t(n);
    }
    dev_.ResumeVector();
    dev_.Pixels().swap(keep);
  }
  if (pic_.OnEntity && !dev_.Measuring()) pic_.OnEntity(vp, rec_);
  // What the window shows is not selectable on the paper.
  dev_.SetSelection(nullptr);
  vp_ = vp;
  saved_ = {dev_.ClipLeft(), dev_.ClipTop(), dev_.ClipRight(), dev_.ClipBottom()};
  savedCull_[0] = cl_, savedCull_[1] = ct_, savedCull_[2] = cr_, savedCull_[3] = cb_;
  if (dev_.Measuring()) return 0;
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& p : pts) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  const int il = int(std::max(-1e9, std::floor(l))), it = int(std::max(-1e9, std::floor(t)));
  const int ir = int(std::min(1e9, std::ceil(r))), ib = int(std::min(1e9, std::ceil(b)));
  dev_.SetClip(std::max(il, saved_[0]), std::max(it, saved_[1]), std::min(ir, saved_[2]), std::min(ib, saved_[3]));
  cl_ = dev_.ClipLeft() - 2, ct_ = dev_.ClipTop() - 2, cr_ = dev_.ClipRight() + 2, cb_ = dev_.ClipBottom() + 2;
  dev_.SetClipRegion(pts, counts);
  return 0;
}

// The loops of a region, each closed: face by face, loop by loop, the
// wires of its edges in turn, each edge turned to go on from where the
// last one ended. Loops of fewer than three points are left out.
std::vector<std::vector<TFPoint>> RegionLoops(const TciDXFRegion* region) {
  std::vector<std::vector<TFPoint>> loops;
  const TciBrepRoot* root = region->Root();
  if (!root) return loops;
  auto wirePoints = [](const TciBrepEdge* edge) {
    if (auto* l = dynamic_cast<const TciDXFLine*>(edge->Wire)) return std::vector<TFPoint>{l->Point, l->Point1};
    if (auto* c = dynamic_cast<const TciCADBasePolyline*>(edge->Wire); c && c->PolyPoints.size() >= 2)
      return c->PolyPoints;
    return std::vector<TFPoint>{edge->StartPoint, edge->EndPoint};
  };
  auto dist = [](const TFPoint& a, const TFPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); };
  std::function<void(const TciEntityBrepTopology*)> walk = [&](const TciEntityBrepTopology* t) {
    if (auto* loop = dynamic_cast<const TciBrepLoop*>(t)) {
      std::vector<TFPoint> pts;
      for (int i = 0; i < loop->Count(); ++i) {
        const auto* coedge = loop->Child<TciBrepCoEdge>(i);
        const auto* edge = coedge && coedge->Count() > 0 ? coedge->Child<TciBrepEdge>(0) : nullptr;
        if (!edge) continue;
        std::vector<TFPoint> w = wirePoints(edge);
        const bool back = pts.empty() ? coedge->Reversed : dist(pts.back(), w.back()) < dist(pts.back(), w.front());
        if (back) std::reverse(w.begin(), w.end());
        pts.insert(pts.end(), w.begin(), w.end());
      }
      if (pts.size() >= 3) {
        pts.push_back(pts.front());
        loops.push_back(std::move(pts));
      }
      return;
    }
    for (int i = 0; i < t->Count(); ++i) walk(t->Children[std::size_t(i)].get());
  };
  for (const auto& body : root->Bodies) walk(body.get());
  return loops;
}

int Drawer::Finish(TciDXFEntity* e) {
  if (e == vp_) CloseViewport();
  if (e == complex_) complex_ = nullptr;
  if (!clips_.empty() && clips_.back().Insert == e) PopClip();
  return 0;
}

void Drawer::PopClip() {
  const ClipFrame& f = clips_.back();
  dev_.SetClip(f.Clip[0], f.Clip[1], f.Clip[2], f.Clip[3]);
  cl_ = f.Cull[0], ct_ = f.Cull[1], cr_ = f.Cull[2], cb_ = f.Cull[3];
  clips_.pop_back();
}

// A clipped insert whose block the walk did not enter after all (a cycle,
// the nesting limit) gets no `Finish`: its clip ends at the first entity
// met outside it.
void Drawer::DropStaleClips() {
  while (!clips_.empty()) {
    bool inside = false;
    for (const TciDXFInsert* i = rec_.Insert; i && !inside; i = i->OuterInsert()) inside = i == clips_.back().Insert;
    if (inside) return;
    PopClip();
  }
}

// The block of a clipped insert is drawn inside the device box of its clip
// box (one pixel wider each way) until `Finish` of the insert.
void Drawer::ClipInsert(TciCADClipInsert* insert) {
  if (dev_.Measuring()) return;
  const TFRect box = insert->GetBox();
  if (IsBadRect(box) || IsBadRect(insert->GetClipBox())) return;
  double l, t, r, b;
  DeviceBox(box, l, t, r, b);
  if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) return;
  clips_.push_back({insert, {dev_.ClipLeft(), dev_.ClipTop(), dev_.ClipRight(), dev_.ClipBottom()}, {cl_, ct_, cr_, cb_}});
  auto px = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
  const int il = px(std::floor(l)) - 1, it = px(std::floor(t)) - 1, ir = px(std::ceil(r)) + 1, ib = px(std::ceil(b)) + 1;
  dev_.SetClip(std::max(il, dev_.ClipLeft()), std::max(it, dev_.ClipTop()), std::min(ir, dev_.ClipRight()),
               std::min(ib, dev_.ClipBottom()));
  cl_ = std::max(cl_, double(il)), ct_ = std::max(ct_, double(it));
  cr_ = std::min(cr_, double(ir)), cb_ = std::min(cb_, double(ib));
}

void Drawer::CloseViewport() {
  if (!vp_) return;
  vp_ = nullptr;
  dev_.ResetClipRegion();
  dev_.SetClip(saved_[0], saved_[1], saved_[2], saved_[3]);
  cl_ = savedCull_[0], ct_ = savedCull_[1], cr_ = savedCull_[2], cb_ = savedCull_[3];
  if (!dev_.Measuring()) dev_.SetSelection(pic_.SelectionMatrix);
}

// ---- entities ----

void Drawer::DrawEntity(TciDXFEntity* e) {
  switch (e->GetEntType()) {
    case ekLine: {
      auto* l = static_cast<TciDXFLine*>(e);
      // A thickness stands the line up as a face (its outline).
      lay_ = Lay::Line;
      if (l->ZThick != 0) DrawWalls({l->Point, l->Point1}, false, l->ThicknessVector());
      else Path({xf_(l->Point), xf_(l->Point1)});
      return;
    }
    case ekSolid:
    case ekTrace: DrawSolid(static_cast<TciDXFSolid*>(e)); return;
    case ek3dFace: DrawFace(static_cast<TciDXF3dFace*>(e)); return;
    case ekPoint: DrawPoint(static_cast<TciDXFPoint*>(e)); return;
    case ekCircle:
    case ekArc:
      // A whole circle stretches its pattern to whole repeats.
      layClosed_ = e->GetEntType() == ekCircle;
      DrawCircle(static_cast<TciDXFCircle*>(e));
      return;
    case ekEllipse:
    case ekSpline:
    case ekHelix:
    case ekLeader: {
      auto* p = static_cast<TciCADBasePolyline*>(e);
      WorldPath(p->PolyPoints, false);
      return;
    }
    case ekPolyline:
    case ekLWPolyline: DrawPolyline(static_cast<TciDXFPolyline*>(e)); return;
    case ekText:
    case ekAttdef:
    case ekAttrib:
      if (pic_.GetTextVisible()) DrawText(static_cast<TciDXFText*>(e));
      return;
    case ekMText:
      if (pic_.GetTextVisible()) DrawMText(static_cast<TciDXFMText*>(e));
      return;
    case ekShape: DrawShape(static_cast<TciDXFShape*>(e)); return;
    case ekTolerance:
      if (pic_.GetTextVisible()) DrawTolerance(static_cast<TciDXFTolerance*>(e));
      return;
    case ekPolyPolygon:
    case ekGradientPolygon:
    case ekCurvePolygon:
    case ekHatch:
    case ekMPolygon: DrawArea(static_cast<TciCADPolyPolygon*>(e)); return;
    case ekImage:
      lay_ = Lay::Poly;
      DrawImageEnt(static_cast<TciDXFImageEnt*>(e));
      return;
    case ekWipeout:
      lay_ = Lay::Poly;
      DrawWipeout(static_cast<TciCADWipeout*>(e));
      return;
    case ekOle2Frame: {
      auto* o = static_cast<TciDXFOle2Frame*>(e);
      const TFPoint a = o->Point, b = o->Point1;
      dev_.Polyline({xf_(a), xf_({b.X, a.Y, a.Z}), xf_(b), xf_({a.X, b.Y, a.Z}), xf_(a)});
      return;
    }
    case ekFlatPoly:
    case ekFlatHatch:
    case ekFlatPoly3D: DrawFlat(static_cast<TciFlatEntity*>(e)); return;
    default: {
      // Other kinds with an outline of their own.
      if (auto* p = dynamic_cast<TciCADBasePolyline*>(e)) WorldPath(p->PolyPoints, p->GetClosed());
      return;
    }
  }
}

}  // namespace cadlib
