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

/// The box of a box's eight corners under a matrix.
TFRect CornersBox(const TFRect& r, const TFMatrix& m) {
  if (IsBadRect(r)) return r;
  TFRect out = BadRect();
  for (int i = 0; i < 8; ++i) {
    const TFPoint p = FPointXMat({(i & 1) ? r.Right : r.Left, (i & 2) ? r.Top : r.Bottom, (i & 4) ? r.Z2 : r.Z1}, m);
    out = modeltext::Union(out, {p.X, p.Y, p.Z, p.X, p.Y, p.Z});
  }
  return out;
}

/// The layout's extents as it finds them itself (`DoExtents`: what is
/// hidden, points under $PDMODE and plain entities left out; a window on
/// the paper counts with its own box, not with the model it shows).
TFRect LayoutExtents(TciDXFConverter* conv, TciDXFLayout* layout) {
  layout->DoExtents(conv);
  return layout->GetBox();
}

}  // namespace

TFRect GetTransClipRect(TciDXFLayout* layout, const TFMatrix& matrix, const TFRect* rect) {
  TciDXFConverter* conv = layout ? layout->GetConverter() : nullptr;
  TFRect b1 = conv ? LayoutExtents(conv, layout) : BadRect();
  TFRect b2 = rect ? *rect : b1;
  if (IsBadRect(b1)) b1 = b2;
  if (IsBadRect(b2)) return TFRect{0, 0, 0, 0, 0, 0};
  auto map = [&matrix](TFRect& b) {
    TransRectCorners(b, matrix);
    std::swap(b.Top, b.Bottom);
  };
  map(b1);
  map(b2);
  TFRect r;
  r.Left = b2.Left - b1.Left;
  r.Top = b2.Top - b1.Top;
  r.Right = r.Left + (b2.Right - b2.Left);
  r.Bottom = r.Top + (b2.Bottom - b2.Top);
  r.Z1 = r.Z2 = 0;
  return r;
}

uint32_t ForegroundForBackground(uint32_t background) {
  const uint32_t r = background & 0xFF, g = (background >> 8) & 0xFF, b = (background >> 16) & 0xFF;
  return (r * 299 + g * 587 + b * 114) / 1000 >= 128 ? 0x000000 : 0xFFFFFF;
}

// ---- the picture ----

namespace {

// A random (version 4) GUID in braces; the failure constant when the
// system gives no randomness.
std::string MakeGuid() {
  try {
    std::random_device rd;
    uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
      const uint32_t r = rd();
      for (int k = 0; k < 4; ++k) b[i + k] = uint8_t(r >> (8 * k));
    }
    b[6] = uint8_t((b[6] & 0x0F) | 0x40);
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789ABCDEF";
    std::string g = "{";
    for (int i = 0; i < 16; ++i) {
      if (i == 4 || i == 6 || i == 8 || i == 10) g += '-';
      g += hex[b[i] >> 4];
      g += hex[b[i] & 15];
    }
    return g + "}";
  } catch (...) {
    return TciCADPicture::cnstFailCreateGuid;
  }
}

}  // namespace

TciCADPicture::TciCADPicture() : ImageGuid(MakeGuid()), snap_(std::make_unique<TciSnapMatrix>()) {}

void TciCADPicture::RefreshCurrentLayout() {
  if (layout_) SetCurrentLayout(layout_);
}

TFRect TciCADPicture::GetDefaultImageSize() const {
  return CIDefaultImageSize(!(conv_ && conv_->HeadVars.InsUnits == 6));
}

const std::array<uint32_t, 216>& TciCADPicture::GetPalette() {
  static const std::array<uint32_t, 216> palette = [] {
    std::array<uint32_t, 216> p{};
    for (uint32_t i = 0; i < 216; ++i)
      p[i] = (i % 6) * 51 | ((i / 6) % 6) * 51 << 8 | (i / 36) * 51 << 16;
    return p;
  }();
  return palette;
}

TciCADPicture::TciCADPicture(TciDXFConverter* conv) : TciCADPicture() { SetConverter(conv); }

TciCADPicture::TciCADPicture(const TciCADImage& image, TciSHXFontList* fonts) : TciCADPicture() {
  fonts_ = fonts;
  conv_ = image.Converter();
  FileName = image.FileName;
  IsWithoutBorder = image.IsWithoutBorder;
  if (const double f = image.ApplyLineWeightFactor(1.0); f != 1.0) formatWeightFactor_ = f;
  AutocadLType = image.IsAutocadLType();
  // Texts measured in their own fonts give the extents their true size.
  if (fonts) MeasureTexts(conv_, fonts);
  SetCurrentLayout(image.CurrentLayout());
}

// The drawings read for external references, by their files (canonical
// paths): nil for a file that could not be read.
namespace {

// The drawing's own view: the VPORT entry the model layout names, else
// the first "*ACTIVE" one (none is made).
TciDXFVport* ActiveVPort(TciDXFConverter* conv) { return ModelViewVPort(conv); }

}  // namespace

struct TciCADPicture::TXRefs {
  std::map<std::string, std::unique_ptr<TciCADImage>> images;
  std::map<std::string, TciDXFConverter*> byFile;
  std::map<const TciDXFConverter*, std::string> fileOf;
};

TciCADPicture::~TciCADPicture() = default;

namespace {

std::string CanonicalFile(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::path(name), ec);
  return ec ? std::string() : p.string();
}

// Whether the file may be read as a drawing: a regular file (after its
// links) named ".dxf" or ".dwg".
bool IsDrawingFile(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec) || ec) return false;
  const std::string ext = Upper(p.extension().string());
  return ext == ".DXF" || ext == ".DWG";
}

}  // namespace

std::string TciCADPicture::XRefFile(const TciDXFConverter* conv) const {
  if (conv == conv_) return FileName.empty() ? std::string() : CanonicalFile(FileName);
  if (!xrefs_) return {};
  auto it = xrefs_->fileOf.find(conv);
  return it == xrefs_->fileOf.end() ? std::string() : it->second;
}

TciDXFConverter* TciCADPicture::XRefConverter(const TciDXFBlock* block, const TciDXFConverter* owner) const {
  namespace fs = std::filesystem;
  if (!block || !block->IsBlockByXRef()) return nullptr;
  // The drawing the model holds for the block: read when the block loaded,
  // or added to the picture.
  if (const TciDXFXref* x = block->GetXrefEntity(); x && x->XConverter()) {
    TciDXFConverter* c = x->XConverter();
    if (!xrefs_) xrefs_ = std::make_unique<TXRefs>();
    if (!xrefs_->fileOf.count(c)) {
      if (fonts_) MeasureTexts(c, fonts_);
      xrefs_->fileOf[c] = x->FileName;
    }
    return c;
  }
  if (block->GetXrefPath().empty()) return nullptr;
  const std::string ownerFile = XRefFile(owner);
  if (ownerFile.empty()) return nullptr;
  if (!xrefs_) xrefs_ = std::make_unique<TXRefs>();
  if (owner == conv_) xrefs_->byFile.emplace(ownerFile, conv_);
  std::string named = block->GetXrefPath();
  std::replace(named.begin(), named.end(), '\\', '/');
  const fs::path folder = fs::path(ownerFile).parent_path();
  // A drive letter means nothing here, and a path from the root is taken
  // from the drawing's folder too (as the model reads it).
  const bool drive = named.size() > 1 && named[1] == ':';
  fs::path candidate = folder / fs::path(drive ? named.substr(2) : named).relative_path();
  if (!IsDrawingFile(candidate)) candidate = folder / fs::path(named).filename();
  if (!IsDrawingFile(candidate)) return nullptr;
  const std::string file = CanonicalFile(candidate.string());
  if (file.empty()) return nullptr;
  auto known = xrefs_->byFile.find(file);
  if (known != xrefs_->byFile.end()) return known->second;
  TciDXFConverter* conv = nullptr;
  try {
    std::unique_ptr<TciCADImage> image = CreateCADImageFor(file);
    image->LoadFromFile(file);
    conv = image->Converter();
    if (conv) {
      if (fonts_) MeasureTexts(conv, fonts_);
      xrefs_->fileOf[conv] = file;
      xrefs_->images[file] = std::move(image);
    }
  } catch (const std::exception&) {
    conv = nullptr;  // unreadable: the block stays as it is
  }
  xrefs_->byFile[file] = conv;
  return conv;
}

void TciCADPicture::SetConverter(TciDXFConverter* conv) {
  conv_ = conv;
  layout_ = nullptr;
  // The references read belong to the drawing shown before.
  xrefs_.reset();
  GetExtents();
}

void TciCADPicture::GetExtents() {
  SetCurrentLayout(layout_ ? layout_ : (conv_ && conv_->LayoutsCount() > 0 ? conv_->GetLayout(0) : nullptr));
}

void TciCADPicture::SetCurrentLayout(TciDXFLayout* layout) {
  layout_ = layout;
  // Another layout is fitted anew; without one the draw matrix is the
  // identity.
  if (layout_) drawMatrix_.reset();
  else SetDrawMatrix(cnstIdentityMat);
  layoutBox_ = BadRect();
  if (conv_ && layout_) {
    for (int i = 0; i < conv_->LayoutsCount(); ++i)
      if (conv_->GetLayout(i) == layout_) {
        // With texts or dimensions hidden, the drawing's own extents would
        // still hold them: the box is what the picture draws.
        layoutBox_ = textVisible_ && dimensionsVisible_
                         ? modeltext::Union(CornersBox(LayoutExtents(conv_, layout_), GetRealImageMatrix()),
                                            MeasureLayout())
                         : MeasureLayout();
        break;
      }
  }
  SetExtentsParameters(UsePlotSetting && layout_ ? GetDrawingExtents() : layoutBox_);
}

namespace {

// The paper of a layout's page set-up as a box (left, top, right,
// bottom); bad without a page set-up or for a paper of no size.
TFRect PaperBox(TciDXFLayout* layout) {
  TciDXFPlotSettings* ps = layout ? layout->GetPlotSettings() : nullptr;
  if (!ps) return BadRect();
  const TciPointPair a = ps->GetPaperArea();
  TFRect r;
  r.Left = std::min(a.First.X, a.Second.X), r.Right = std::max(a.First.X, a.Second.X);
  r.Bottom = std::min(a.First.Y, a.Second.Y), r.Top = std::max(a.First.Y, a.Second.Y);
  r.Z1 = r.Z2 = 0;
  if (!std::isfinite(r.Left + r.Right + r.Top + r.Bottom) || !(r.Right > r.Left) || !(r.Top > r.Bottom))
    return BadRect();
  return r;
}

}  // namespace

TFRect TciCADPicture::GetDrawingExtents() const {
  if (UsePlotSetting) {
    const TFRect paper = PaperBox(layout_);
    if (!IsBadRect(paper)) return paper;
  }
  return extents_;
}

double TciCADPicture::AbsWidth() const {
  if (!UsePlotSetting && clippingRect_) return std::fabs(clippingRect_->Right - clippingRect_->Left);
  const TFRect e = UsePlotSetting ? GetDrawingExtents() : extents_;
  return e.Right - e.Left;
}

double TciCADPicture::AbsHeight() const {
  if (!UsePlotSetting && clippingRect_) return std::fabs(clippingRect_->Bottom - clippingRect_->Top);
  const TFRect e = UsePlotSetting ? GetDrawingExtents() : extents_;
  return e.Top - e.Bottom;
}

void TciCADPicture::SetTextVisible(bool on) {
  if (on == textVisible_) return;
  textVisible_ = on;
  GetExtents();
}

void TciCADPicture::SetDimensionsVisible(bool on) {
  if (on == dimensionsVisible_) return;
  dimensionsVisible_ = on;
  GetExtents();
}

void TciCADPicture::SetFonts(TciSHXFontList* fonts) {
  fonts_ = fonts;
  if (fonts) MeasureTexts(conv_, fonts);
  GetExtents();
}

void TciCADPicture::SetDrawingBox(const TFRect& box) {
  drawingBox_ = box;
  if (IsBadRect(box)) {
    // The whole layout shown with none current: the drawing's first one
    // (made when it has none).
    if (!layout_ && conv_) {
      if (conv_->LayoutsCount() == 0) conv_->AddLayout("Model");
      SetCurrentLayout(conv_->GetLayout(0));
    } else {
      SetExtentsParameters(layoutBox_);
    }
  } else {
    // The box shown, whether or not the layout has anything in it.
    SetExtentsParameters(drawingBox_);
  }
  Changed();
}

void TciCADPicture::SetExtentsParameters(const TFRect& box) {
  if (IsBadRect(box)) {
    extents_ = {0, 1, 0, 1, 0, 0};
    ResetExtents();
    Changed();
    return;
  }
  const TFRect chosen = IsBadRect(drawingBox_) ? box : CornersBox(drawingBox_, GetRealImageMatrix());
  extents_ = AddBorder(chosen, BorderSize, BorderType, IsWithoutBorder);
  ResetExtents();
  Changed();
}

void TciCADPicture::ResetExtents() {
  double w = AbsWidth(), h = AbsHeight();
  if (w < h) std::swap(w, h);
  if (w == 0) w = 1e-20;
  PixelScale = w < 10 ? 10 : std::min(1.0, 32767 / w);
}

void TciCADPicture::AssignTo(platform::Bitmap& bitmap) {
  const int pw = GetWidth(), ph = GetHeight();
  if (!conv_ || !layout_ || pw <= 0 || ph <= 0) {
    bitmap.Assign(0, 0, platform::TPixelFormat::pf24bit, {});
    return;
  }
  int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 && h <= 0) {
    w = pw, h = ph;
    const int longer = std::max(w, h);
    if (longer > cnstMaxAssignSide) {
      w = std::max(1, int(std::lround(double(w) * cnstMaxAssignSide / longer)));
      h = std::max(1, int(std::lround(double(h) * cnstMaxAssignSide / longer)));
    }
  } else if (w <= 0) {
    w = std::max(1, int(std::lround(double(h) * pw / ph)));
  } else if (h <= 0) {
    h = std::max(1, int(std::lround(double(w) * ph / pw)));
  }
  TciRasterDevice device(w, h);
  DrawFitted(device);
  device.ToBitmap(bitmap);
}

int TciCADPicture::GetWidth() const {
  const int w = int(std::nearbyint(AbsWidth() * PixelScale + 0.5));
  return w == 0 ? 1 : w;
}

int TciCADPicture::GetHeight() const {
  const int h = int(std::nearbyint(AbsHeight() * PixelScale + 0.5));
  return h == 0 ? 1 : h;
}

void TciCADPicture::FitToDevice(int width, int height) {
  drawMatrix_.reset();
  const TFRect box = FitBox();
  View.Fit(box, 0, 0, width, height);
  if (const std::optional<TFMatrix> m = StretchMatrix(box, 0, 0, width, height)) SetDrawMatrix(*m);
}

std::optional<TFMatrix> TciCADPicture::StretchMatrix(const TFRect& box, double left, double top, double width,
                                                     double height) const {
  const double w = box.Right - box.Left, h = box.Top - box.Bottom;
  if (!stretch_ || !(w > 0) || !(h > 0) || !(width > 0) || !(height > 0)) return std::nullopt;
  const double sx = width / w, sy = height / h;
  if (!std::isfinite(sx) || !std::isfinite(sy)) return std::nullopt;
  // As the view's fit, each axis by itself: the box's centre on the
  // rectangle's (pixel centres are whole numbers).
  const double cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
  TFMatrix s;
  s.M[0][0] = sx;
  s.M[1][1] = -sy;
  s.M[2][2] = std::min(sx, sy);
  s.M[3][0] = left - 0.5 + width / 2 - cx * sx;
  s.M[3][1] = top - 0.5 + height / 2 + cy * sy;
  return Compose(GetRealImageMatrix(), s);
}

void TciCADPicture::SetStretch(bool on) {
  if (on == stretch_) return;
  stretch_ = on;
  Changed();
}

void TciCADPicture::SetUseWinEllipse(bool on) {
  if (on == useWinEllipse_) return;
  useWinEllipse_ = on;
  Changed();
}

void TciCADPicture::SetDefaultColor(uint32_t color) {
  color &= 0xFFFFFF;
  if (defaultColor_ && *defaultColor_ == color) return;
  defaultColor_ = color;
  Changed();
}

void TciCADPicture::SetDrawMode(TciDXFDrawMode mode) {
  if (mode == DrawMode) return;
  DrawMode = mode;
  Changed();
}

void TciCADPicture::SetShowLineWeight(bool on) {
  if (on == ShowLineWeight) return;
  ShowLineWeight = on;
  Changed();
}

void TciCADPicture::SetShowImages(bool on) {
  if (on == ShowImages) return;
  ShowImages = on;
  Changed();
}

void TciCADPicture::SetPlotWindowAreaColor(uint32_t color) {
  if (color == PlotWindowAreaColor) return;
  PlotWindowAreaColor = color;
  Changed();
}

void TciCADPicture::NoteDrawFailure(TciDXFEntity* e, const std::string& message) {
  for (const TciDrawFailure& f : failures_)
    if (f.Entity == e) return;
  failures_.push_back({e, message});
}

TFMatrix TciCADPicture::GetDrawMatrix() const {
  return drawMatrix_ ? *drawMatrix_ : Compose(GetRealImageMatrix(), View.Matrix());
}

void TciCADPicture::SetDrawMatrix(const TFMatrix& m) {
  drawMatrix_ = m;
  drawRotated_ = IsRotatedFMat(m, false);
  DoMatrixChanged();
}

void TciCADPicture::TranslateDrawMatrix(double dx, double dy, double dz) {
  SetDrawMatrix(FMatTranslate(GetDrawMatrix(), dx, dy, dz));
}

void TciCADPicture::SetBackgroundColor(uint32_t color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  contrastColor_ = ForegroundForBackground(color);
  Changed();
}

void TciCADPicture::SetIsWithoutBorder(bool on) {
  IsWithoutBorder = on;
  if (layout_) RefreshCurrentLayout();
}

TFRect TciCADPicture::FitBox() const {
  TFRect box = GetDrawingExtents();
  if (clippingRect_) {
    // The window, offsets from the top-left corner with Y downward.
    const TFRect& c = *clippingRect_;
    const TFRect e = box;
    box.Left = e.Left + std::min(c.Left, c.Right);
    box.Right = e.Left + std::max(c.Left, c.Right);
    box.Top = e.Top - std::min(c.Top, c.Bottom);
    box.Bottom = e.Top - std::max(c.Top, c.Bottom);
  }
  return box;
}

// ---- positions on the picture ----

bool TciCADPicture::CoordinateBorderCorrect(double& x, double& y) const {
  if (IsWithoutBorder) return true;
  const double s = BorderSize;
  if (BorderType == btRatio) {
    x = (2 * s + 1) * x - s;
    y = (2 * s + 1) * y - s;
    return true;
  }
  const TFRect e = GetDrawingExtents();
  const double w = (e.Right - e.Left) - 2 * s, h = (e.Top - e.Bottom) - 2 * s;
  if (w != 0) {
    const double a = s / w;
    x = (2 * a + 1) * x - a;
  }
  if (h != 0) {
    const double b = s / h;
    y = (2 * b + 1) * y - b;
  }
  return w != 0 && h != 0;
}

void TciCADPicture::FillBoxForCoordsCalc(int mode, TFRect& box) const {
  const TFRect b = layout_ ? LayoutExtents(conv_, layout_) : BadRect();
  box = b;
  if (mode == 1) {
    box.Left = b.Z1, box.Right = b.Z2, box.Top = b.Top, box.Bottom = b.Bottom, box.Z1 = b.Left, box.Z2 = b.Right;
  } else if (mode == 2) {
    box.Left = b.Left, box.Right = b.Right, box.Top = b.Z2, box.Bottom = b.Z1, box.Z1 = b.Bottom, box.Z2 = b.Top;
  }
}

bool TciCADPicture::CalcCADCoordsParameters(TciCalcCoordsStruct& c) const {
  TFRect b;
  FillBoxForCoordsCalc(0, b);
  if (IsBadRect(b)) return false;
  double x = c.RelX, y = c.RelY;
  if (!CoordinateBorderCorrect(x, y)) return false;
  const TFMatrix r = GetRealImageMatrix();
  TFMatrix w = r;
  int mode = 0;
  if (std::fabs(std::fabs(r.M[1][2]) - 1) < 1e-6) {
    mode = 2;
    FillBoxForCoordsCalc(2, b);
    w.M[0][0] = r.M[0][0], w.M[0][1] = r.M[0][1], w.M[0][2] = 0;
    w.M[1][0] = r.M[2][0], w.M[1][1] = r.M[2][1], w.M[1][2] = 0;
    w.M[2][0] = w.M[2][1] = w.M[2][2] = 0;
  } else if (std::fabs(std::fabs(r.M[0][2]) - 1) < 1e-6) {
    mode = 1;
    FillBoxForCoordsCalc(1, b);
    w.M[0][0] = r.M[2][0], w.M[0][1] = r.M[2][1], w.M[0][2] = 0;
    w.M[1][0] = r.M[1][0], w.M[1][1] = r.M[1][1], w.M[1][2] = 0;
    w.M[2][0] = w.M[2][1] = w.M[2][2] = 0;
  }
  const double bw = b.Right - b.Left, bh = b.Top - b.Bottom;
  const double pw = std::fabs(bw * w.M[0][0]) + std::fabs(bh * w.M[1][0]);
  const double ph = std::fabs(bh * w.M[1][1]) + std::fabs(bw * w.M[0][1]);
  if (pw == 0 || ph == 0) return false;
  const double dz = b.Z2 - b.Z1;
  const double cx = std::fabs(dz * w.M[2][0]), cy = std::fabs(dz * w.M[2][1]);
  const double ox = b.Z1 * w.M[2][0] / (pw + cx), oy = b.Z1 * w.M[2][1] / (ph + cy);
  c.X = w.M[2][0] > 0 ? pw * ((x + ox) * (cx + pw) / pw - 0.5)
                      : pw * ((x - cx / (cx + pw) + ox) * (cx + pw) / pw - 0.5);
  c.Y = w.M[2][1] > 0 ? ph * ((y + oy) * (cy + ph) / ph - 0.5)
                      : ph * ((y - cy / (cy + ph) + oy) * (cy + ph) / ph - 0.5);
  c.Matrix = w;
  c.Mode = mode;
  c.Center = {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2, 0};
  return std::isfinite(c.X) && std::isfinite(c.Y);
}

TFPoint TciCADPicture::GetCADCoords(double x, double y) const {
  TciCalcCoordsStruct c;
  c.RelX = x, c.RelY = y;
  if (!CalcCADCoordsParameters(c)) return {0, 0, 0};
  // The view ray through the point meets the plane through the origin
  // that the view looks at.
  const TFPoint p{c.X, c.Y, 0}, d{0, 0, -1};
  const TFPoint n = FPointXMat({0, 0, 1}, c.Matrix);
  const double sd = double(ScalarMultiplyVectors(n, d));
  const double t = sd != 0 ? double(ScalarMultiplyVectors(n, {-p.X, -p.Y, -p.Z})) / sd : 0;
  const TFPoint q{p.X + t * d.X, p.Y + t * d.Y, p.Z + t * d.Z};
  TFMatrix back = c.Matrix;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) back.M[i][j] = c.Matrix.M[j][i];
  const TFPoint r = FPointXMat(q, back);
  if (c.Mode == 1) return {0, r.Y + c.Center.Y, r.X + c.Center.X};
  if (c.Mode == 2) return {r.X + c.Center.X, 0, r.Y + c.Center.Y};
  return {r.X + c.Center.X, r.Y + c.Center.Y, 0};
}

TFPoint TciCADPicture::GetCADCoordsUCS(double x, double y) const {
  TFPoint p = GetCADCoords(x, y);
  TransformToUCS(p);
  return p;
}

// ---- default views ----

void TciCADPicture::SetDefaultViewPort() {
  if (!conv_ || conv_->LayoutsCount() == 0) return;
  TciDXFLayout* model = conv_->GetLayout(0);
  TFMatrix m = cnstIdentityMat;
  if (TciDXFVport* v = ActiveVPort(conv_)) m = GetViewTwistMatrix(v->GetViewDirection(), v->ViewTwistAngle);
  DoBeforeRotate();
  RotationOf(model) = m;
  DoAfterRotate();
}

std::unique_ptr<TciDXFViewport> TciCADPicture::CreateDefaultViewPort(uint64_t handle) const {
  auto vp = std::make_unique<TciDXFViewport>();
  vp->SetHandle(handle);
  TciDXFLayout* model = conv_ && conv_->LayoutsCount() > 0 ? conv_->GetLayout(0) : nullptr;
  TFMatrix m = cnstIdentityMat;
  if (model) {
    auto r = rotations_.find(model);
    if (r != rotations_.end()) m = r->second;
  }
  const TFRect box = model ? LayoutExtents(conv_, model) : BadRect();
  TFPoint p{0, 0, 0};
  double pw = 1, ph = 1;
  if (!IsBadRect(box)) {
    const TFRect turned = CornersBox(box, m);
    pw = turned.Right - turned.Left;
    ph = turned.Top - turned.Bottom;
    p = {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2, (box.Z1 + box.Z2) / 2};
    const double w = visibleW_, h = visibleH_;
    if (layout_ == model && visibleSet_ && w != 0 && h != 0) {
      // The model box on the device (Y up as the drawing's), and the
      // drawing point under the middle of the visible area.
      double l = 1e300, b = 1e300, r = -1e300, t = -1e300;
      for (const TFPoint& c : {TFPoint{turned.Left, turned.Top, 0}, TFPoint{turned.Right, turned.Bottom, 0}}) {
        const TciDevPoint d = View.ToDevice(c);
        l = std::min(l, d.X), r = std::max(r, d.X), b = std::min(b, d.Y), t = std::max(t, d.Y);
      }
      if (r - l != 0 && t - b != 0) {
        pw *= w / (r - l);
        ph *= h / (t - b);
        // Device points are pixel centres: the middle lies half a pixel
        // before w / 2.
        p = GetCADCoords((w / 2 - 0.5 - l) / (r - l), 1 - (h / 2 - 0.5 - b) / (t - b));
      }
    }
  }
  if (ph == 0) ph = 1;
  if (pw == 0) pw = 1;
  vp->PSpaceWidth = pw;
  vp->PSpaceHeight = ph;
  vp->PSpaceCenter = vp->MSpaceCenter = FPointXMat(p, m);
  vp->ViewTarget = {0, 0, 0};
  vp->ViewDirection = {m.M[0][2], m.M[1][2], m.M[2][2]};
  // The twist: the new axes of the direction turned by the view.
  TFPoint ax, ay, az;
  DoNewAutoCADAxes(vp->ViewDirection, ax, ay, az);
  const TFPoint x = FPointXMat(ax, m);
  double twist;
  if (x.X >= 1) twist = 0;
  else if (x.X <= -1) twist = 180;
  else twist = std::acos(x.X) * 180 / kPi;
  if (x.Y < 0) twist = -twist;
  vp->ViewTwistAngle = float(twist);
  vp->FrontClipPlane = vp->BackClipPlane = 0;
  vp->MSpaceHeight = vp->PSpaceHeight;
  return vp;
}

std::unique_ptr<TciDXFVport> TciCADPicture::CreateDefaultVPort(uint64_t handle) const {
  auto v = std::make_unique<TciDXFVport>();
  v->SetName("*ACTIVE");
  v->SetHandle(handle);
  const std::unique_ptr<TciDXFViewport> vp = CreateDefaultViewPort(0);
  v->ViewHeight = vp->PSpaceHeight;
  v->ViewAspectRatio = vp->PSpaceHeight == 0 ? 1 : vp->PSpaceWidth / vp->PSpaceHeight;
  v->ViewCenterPoint = vp->MSpaceCenter;
  v->ViewTarget = vp->ViewTarget;
  v->SetViewDirection(vp->ViewDirection);
  v->ViewTwistAngle = vp->ViewTwistAngle;
  v->CircleZoomPercent = 100;
  v->UCSOrigin = {0, 0, 0};
  v->UCSXDir = {1, 0, 0};
  v->UCSYDir = {0, 1, 0};
  return v;
}

void TciCADPicture::SetDefaultViewModePlotSettings() {
  ShowPlotSetting = true;
  ShowPlotMargins = true;
  ShowPlotForModel = false;
}

TciVectorImage::TciVectorImage(const TciCADImage& image, TciSHXFontList* fonts) : TciCADPicture(image, fonts) {
  if (Converter()) Converter()->FreeEntitiesWithGeneratedHandles();
}

void TciVectorImage::SetDefaultPlotSettings(bool always) {
  TciDXFConverter* conv = Converter();
  if (!conv) return;
  for (int i = 0; i < conv->LayoutsCount(); ++i) {
    TciDXFLayout* l = conv->GetLayout(i);
    TciDXFPlotSettings* ps = l ? l->GetPlotSettings() : nullptr;
    if (!ps) continue;
    const TF2DPoint paper = ps->GetPlotData().PaperSizeWH;
    if (always || paper.X * paper.Y == 0) ps->SetDefaultValueByExtents(LayoutExtents(conv, l));
  }
}

void TciVectorImage::SetDefaultViewModePlotSettings() {
  ShowPlotSetting = false;
  ShowPlotForModel = true;
  ShowPlotMargins = true;
}

TciImageWithHandles::TciImageWithHandles(const TciCADImage& image, TciSHXFontList* fonts)
    : TciCADPicture(image, fonts) {
  if (Converter()) Converter()->CheckEqualHandles(nullptr);
}

// ---- external references added ----

TciDXFInsert* TciCADPicture::AddXRef(std::unique_ptr<TciCADImage> image, const std::string& name,
                                     const TFPoint& point, const TFPoint& scale, double angle,
                                     const TFPoint& extrusion, TciDXFLayout* layout) {
  if (!conv_ || name.empty()) return nullptr;
  // The drawing model holds the added drawing in the block's reference
  // child; the picture draws it from there.
  std::shared_ptr<TciCADImage> picture(std::move(image));
  if (picture && !picture->Converter()) picture.reset();
  TciDXFInsert* insert = conv_->AddXRefEx(picture, name, point, scale, angle, layout, false);
  if (!insert) return nullptr;
  insert->SetExtrusion(extrusion);
  insert->Loaded(conv_);
  GetExtents();
  return insert;
}

TciDXFInsert* TciCADPicture::AddScaledDXF(std::unique_ptr<TciCADImage> image, const std::string& name,
                                          const TFPoint& scale, const TFPoint& point, const TFPoint& extrusion) {
  return AddXRef(std::move(image), name, point, scale, 0, extrusion, nullptr);
}

TciDXFInsert* TciCADPicture::AddScaledDXFEx(std::unique_ptr<TciCADImage> image, const std::string& name,
                                            double scale, const TFPoint& point, const TFPoint& extrusion) {
  return AddXRef(std::move(image), name, point, {scale, scale, scale}, 0, extrusion, layout_);
}

void TciCADPicture::SetClippingRect(const std::optional<TFRect>& rect) {
  clippingRect_ = rect;
  if (clippingRect_) clippingRect_->Z1 = clippingRect_->Z2 = 0;
  ResetExtents();
}

void TciCADPicture::SetClippingRectExt(const TFRect& w) {
  // One drawing unit to one device unit, the extents onto (left, bottom) -
  // (right, top) with Y downward: offsets from the extents' top-left.
  const TFRect e = GetDrawingExtents();
  const double top = std::max(w.Top, w.Bottom), bottom = std::min(w.Top, w.Bottom);
  SetClippingRect(TFRect{std::min(w.Left, w.Right) - e.Left, e.Top - top, 0, std::max(w.Left, w.Right) - e.Left,
                         e.Top - bottom, 0});
}

// ---- the view rotation ----

bool TciCADPicture::CheckOrthoRaster(double angle) const {
  if (IsRotated || !std::isfinite(angle)) return false;
  const double quarters = std::trunc(std::nearbyint(angle) / 90);
  return IsEqual(angle, 90 * quarters, 1e-9);
}

bool IsDrawGDI(double& a, double& b) {
  if (ciIsZero(a)) a = 0;
  if (ciIsZero(b - 90)) b = 90;
  return a == 0 && b == 90;
}

TFMatrix& TciCADPicture::RotationOf(TciDXFLayout* layout) {
  return rotations_.try_emplace(layout, cnstIdentityMat).first->second;
}

TFMatrix TciCADPicture::GetRealImageMatrix() const {
  auto it = rotations_.find(layout_);
  return it == rotations_.end() ? cnstIdentityMat : it->second;
}

bool TciCADPicture::GetIsDrawingRotated() const {
  const TFMatrix m = GetRealImageMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(m.M[i][j] - (i == j ? 1 : 0)) > 1e-6) return true;
  return false;
}

void TciCADPicture::Rotate(TciAxes axis, double angle) {
  const double a = angle - 360 * std::trunc(angle / 360);
  if ((axis != axisZ && a != 0) || (axis == axisZ && std::llround(std::fabs(a)) % 90 != 0)) IsRotated = true;
  if (!layout_) return;
  DoBeforeRotate();
  TFMatrix& rot = RotationOf(layout_);
  rot = FMatXMat(rot, BuildRotMatrix(axis, angle * kPi / 180, 1e-15));
  DoAfterRotate();
  if (axis == axisZ) RotationAngle += a;
}

void TciCADPicture::DoAfterRotate() {
  if (rotateNesting_ > 0) --rotateNesting_;
  if (rotateNesting_ == 0) GetExtents();
}

void TciCADPicture::RotToView(TciDXFViewDirection view) {
  if (view == vdDefault) IsRotated = false;
  if (!layout_) return;
  // The drawing's own view is that of its active viewport record.
  TFMatrix base = cnstIdentityMat;
  if (view == vdDefault)
    if (TciDXFVport* v = ActiveVPort(conv_)) base = GetViewTwistMatrix(v->GetViewDirection(), v->ViewTwistAngle);
  DoBeforeRotate();
  RotationOf(layout_) = base;
  DoAfterRotate();
  constexpr double kIso = -54.735610317245345688;
  switch (view) {
    case vdBottom: Rotate(axisY, 180); break;
    case vdLeft: Rotate(axisY, 90), Rotate(axisZ, 90); break;
    case vdRight: Rotate(axisY, -90), Rotate(axisZ, -90); break;
    case vdFront: Rotate(axisX, -90); break;
    case vdBack: Rotate(axisX, 90), Rotate(axisZ, 180); break;
    case vdSWIsometric: Rotate(axisZ, 45), Rotate(axisX, kIso); break;
    case vdSEIsometric: Rotate(axisZ, -45), Rotate(axisX, kIso); break;
    case vdNWIsometric: Rotate(axisZ, 135), Rotate(axisX, kIso); break;
    case vdNEIsometric: Rotate(axisZ, -135), Rotate(axisX, kIso); break;
    default:
      // The top and the drawing's own view: the next drawing takes the
      // layout's stored turn back to 0.
      RotationAngle = -layout_->RotationAngle;
      break;
  }
  GetExtents();
}

void TciCADPicture::RotateImageEnt() {
  TciRotateImage proc;
  TciIteratorBase iterator(&proc);
  iterator.Iterate(this);
}

double TciCADPicture::ApplyLineWeightFactor(double mm) const {
  if (formatWeightFactor_ != 0) return mm * formatWeightFactor_;
  const double w = mm * GetLineWeightFactor();
  return w > cnstMaxLineWeight ? cnstMaxLineWeight : w;
}

double TciCADPicture::GetEntLineWeight(const TciDXFEntity* e, const TciDXFInsert* insert) const {
  const double px = ApplyLineWeightFactor(EntLineWeight(e, insert)) * PixelsPerMillimetre;
  return px > 0 && !IsZero(px) ? px : nullWidth_;
}

void TciCADPicture::SetCanvas(TciRasterDevice* device) {
  canvas_ = device;
  if (device) penWidth_ = device->PenWidth();
}

void TciCADPicture::SetPenWidth(double width) {
  // A hair above a whole number (the product of a weight and its scales)
  // stays that number.
  const double w = width > 0 ? std::min(width, 1e4) : 0;
  const int whole = int(std::ceil(w - 1e-9));
  if (whole == penWidth_) return;
  penWidth_ = whole;
  if (canvas_) canvas_->SetPen(canvas_->PenColor(), whole);
}

void TciCADPicture::ApplyPen(const TciDXFEntity* e, const TciDXFInsert* insert, double scaleX) {
  if (!ShowLineWeight) {
    SetPenWidth(0);
    return;
  }
  const double px = LineWeightScale * GetEntLineWeight(e, insert);
  if (e->GetLineWeightScaled() && EntLineWeight(e, insert) > 0) {
    const double scaled = std::fabs(px * scaleX);
    const long whole = std::lround(std::min(scaled, 1e4));
    SetPenWidth(whole > 0 ? double(whole) : 1.0);
    return;
  }
  SetPenWidth(px);
}

uint32_t TciCADPicture::GetGDIPlusColor(uint32_t color) const {
  auto argb = [](uint32_t c, uint32_t alpha) { return (alpha << 24) | (WinColorToPixel(c) & 0xFFFFFF); };
  if (color == clCADForeground || color == clCADByLayer || color == clCADByBlock) return argb(GetDrawPenColor(), 255);
  const uint32_t alpha = 255 - (color >> 24);
  const uint32_t rgb = color & 0xFFFFFF, back = backgroundColor_ & 0xFFFFFF;
  switch (DrawMode) {
    case dmGray: return argb(0x808080, alpha);
    case dmBlack:
      if (back == 0xFFFFFF) return argb(rgb == 0xFFFFFF ? 0xFFFFFF : 0, alpha);
      if (back == 0) return argb(rgb == 0 ? 0 : 0xFFFFFF, alpha);
      return argb(GetDrawPenColor(), alpha);
    default: return argb(rgb, alpha);
  }
}

uint32_t TciCADPicture::DrawColor(const TciDXFEntity* e, const TciDXFInsert* insert) const {
  return DrawColor(e, insert, e->GetColor(), e->GetColorCAD());
}

uint32_t TciCADPicture::DrawColor(const TciDXFEntity* e, const TciDXFInsert* insert, uint32_t own,
                                  const TciColorCAD& ownCAD) const {
  uint32_t c = EntColorAs(e, insert, own);
  const uint32_t contrast = GetDrawPenColor();
  if (c == clCADForeground || c == clCADByLayer || c == clCADByBlock) c = contrast;
  c &= 0xFFFFFF;
  // The grays of the colour index never vanish into the background.
  const bool gray = ownCAD.Active == acIndexColor && ownCAD.Color >= 250 && ownCAD.Color <= 255;
  if (Printing == pntNone && gray && c == (backgroundColor_ & 0xFFFFFF)) c = contrastColor_;
  switch (DrawMode) {
    case dmBlack: return contrast;
    case dmGray: return 0x808080;
    default: return c;
  }
}

bool TciCADPicture::GetMillimetres() {
  if (millimetres_ < 0 && conv_) millimetres_ = conv_->HeadVars.Measurement != 0 ? 1 : 0;
  return millimetres_ != 0;
}

TciDistanceUnits TciCADPicture::Measurement() const {
  if (!conv_) return duNone;
  switch (conv_->HeadVars.Measurement) {
    case 0: return duInch;
    case 1: return duMM;
    default: return duNone;
  }
}

TFMatrix TciCADPicture::GetUCS() const {
  TFMatrix m = cnstIdentityMat;
  if (!conv_) return m;
  // Paper space is drawn in world coordinates: the model's user system
  // does not apply there.
  if (layout_ && !layout_->GetIsModel()) return m;
  const TciHeadVarStruct& v = conv_->HeadVars;
  TFPoint origin = v.UCSOrigin, xDir = v.UCSXDir, yDir = v.UCSYDir;
  // The active view's own system, when it says it has one (VPORT group 65);
  // looked up without making the record.
  if (TciDXFTable* t = conv_->Table("VPORT", false))
    if (t->FindEntByName("*ACTIVE"))
      if (TciDXFVport* vp = conv_->GetActiveVPort(); vp && vp->UCSVP) {
        origin = vp->UCSOrigin;
        xDir = vp->UCSXDir;
        yDir = vp->UCSYDir;
      }
  auto unit = [](TFPoint p, const TFPoint& fallback) {
    const double l = std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z);
    if (!(l > 1e-12) || !std::isfinite(l)) return fallback;
    return TFPoint{p.X / l, p.Y / l, p.Z / l};
  };
  const TFPoint x = unit(xDir, {1, 0, 0});
  TFPoint y = unit(yDir, {0, 1, 0});
  TFPoint z{x.Y * y.Z - x.Z * y.Y, x.Z * y.X - x.X * y.Z, x.X * y.Y - x.Y * y.X};
  if (!(z.X * z.X + z.Y * z.Y + z.Z * z.Z > 1e-24)) {
    // Parallel axes: the drawing's own ones.
    return m;
  }
  z = unit(z, {0, 0, 1});
  y = {z.Y * x.Z - z.Z * x.Y, z.Z * x.X - z.X * x.Z, z.X * x.Y - z.Y * x.X};
  const TFPoint rows[4] = {x, y, z, origin};
  for (int i = 0; i < 4; ++i) m.M[i][0] = rows[i].X, m.M[i][1] = rows[i].Y, m.M[i][2] = rows[i].Z;
  return m;
}

void TciCADPicture::TransformToUCS(TFPoint& p) const {
  const TFMatrix u = GetUCS();
  const TFPoint d{p.X - u.M[3][0], p.Y - u.M[3][1], p.Z - u.M[3][2]};
  TFPoint r;
  r.X = d.X * u.M[0][0] + d.Y * u.M[0][1] + d.Z * u.M[0][2];
  r.Y = d.X * u.M[1][0] + d.Y * u.M[1][1] + d.Z * u.M[1][2];
  r.Z = d.X * u.M[2][0] + d.Y * u.M[2][1] + d.Z * u.M[2][2];
  p = r;
}

void TciCADPicture::TransformToWorldCS(TFPoint& p) const { p = FPointXMat(p, GetUCS()); }

TRect TciCADPicture::GetRect(const TFRect& box) const {
  TRect r{2147483647, 2147483647, -2147483647, -2147483647};
  for (const TFPoint& p : {TFPoint{box.Left, box.Top, 0}, TFPoint{box.Right, box.Top, 0},
                           TFPoint{box.Left, box.Bottom, 0}, TFPoint{box.Right, box.Bottom, 0}}) {
    const TciDevPoint q = View.ToDevice(GetRealImagePoint(p));
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) continue;
    const int x = int(std::lround(std::clamp(q.X, -2e9, 2e9))), y = int(std::lround(std::clamp(q.Y, -2e9, 2e9)));
    r.Left = std::min(r.Left, x), r.Right = std::max(r.Right, x);
    r.Top = std::min(r.Top, y), r.Bottom = std::max(r.Bottom, y);
  }
  return r;
}

bool TciCADPicture::GetExternalFiles(std::vector<std::string>* list, uint32_t modes) const {
  // Sorted with case ignored; a name met again in another case is the
  // same file.
  std::map<std::string, std::string> names;
  auto add = [&names](const std::string& name) {
    if (!name.empty()) names.emplace(Upper(name), name);
  };
  // Each drawing is visited once: a reference back to one being visited
  // ends the walk there.
  std::vector<const TciDXFConverter*> visited;
  std::function<void(const TciDXFConverter*)> visit = [&](const TciDXFConverter* conv) {
    if (!conv || std::find(visited.begin(), visited.end(), conv) != visited.end()) return;
    visited.push_back(conv);
    if (modes & efAddXRef)
      if (TciDXFEntity* blocks = conv->Blocks())
        for (int i = 0; i < blocks->GetCount(); ++i) {
          auto* b = dynamic_cast<TciDXFBlock*>(blocks->GetEntity(i));
          if (!b || !b->IsBlockByXRef() || b->GetXrefPath().empty()) continue;
          TciDXFConverter* ref = XRefConverter(b, conv);
          if (!(modes & efConvertXrefInFullPath)) add(b->GetXrefPath());
          else if (ref) add(XRefFile(ref));
          if (!(modes & efNoIterateChildren)) visit(ref);
        }
    if ((modes & efAddImageDef) && conv->Objects())
      if (TciDXFEntity* defs = conv->Objects()->FindEntByName("IMAGEDEFS"))
        for (int i = 0; i < defs->GetCount(); ++i)
          if (auto* d = dynamic_cast<TciDXFImageDef*>(defs->GetEntity(i))) add(d->FileName);
  };
  visit(conv_);
  if (list)
    for (const auto& n : names) list->push_back(n.second);
  return !names.empty();
}

bool TciCADPicture::GetIsCurLayoutShowPlot() const {
  return ShowPlotSetting && conv_ && layout_ && (layout_ != conv_->GetLayout(0) || ShowPlotForModel);
}

void TciCADPicture::DrawMatrixOnly(int width, int height, bool snaps) {
  if (!SelectionMatrix || !conv_ || !layout_) return;
  TciRasterDevice scratch;
  scratch.Resize(std::max(1, width), std::max(1, height), 0);
  if (int l, t, r, b; GetPlotSettingsRect(l, t, r, b)) scratch.SetClip(l, t, r, b);
  scratch.SetSelection(SelectionMatrix);
  // The walk repeats one already reported: no entity is announced again
  // and the snap points stay those of the first.
  struct Back {
    TciCADPicture& p;
    uint32_t mask;
    std::function<void(TciDXFEntity*, const TciCADIterate&)> onEntity;
    ~Back() {
      p.snapMask_ = mask;
      p.OnEntity = std::move(onEntity);
      p.LastPixelValid = false;
    }
  } back{*this, snapMask_, std::move(OnEntity)};
  OnEntity = nullptr;
  if (!snaps) snapMask_ |= osDisabled;
  LastPixelValid = false;
  Drawer d(*this, scratch, conv_, false, drawMatrix_ ? &*drawMatrix_ : nullptr);
  d.Run(layout_);
}

void TciCADPicture::Draw(TciRasterDevice& device) {
  failures_.clear();
  // No matrix drawn: the walk does not see the one set.
  if (SelectionMode == smDisabled && SelectionMatrix) {
    struct Back {
      TciCADPicture& p;
      TciSelectionMatrix* m;
      ~Back() { p.SelectionMatrix = m; }
    } back{*this, SelectionMatrix};
    SelectionMatrix = nullptr;
    Draw(device);
    return;
  }
  if (SelectionMode == smMatrixOnly) {
    visibleW_ = std::max(1, device.Width());
    visibleH_ = std::max(1, device.Height());
    visibleSet_ = true;
    if (snap_->Width() != visibleW_ || snap_->Height() != visibleH_) SetupSnapMatrix();
    else snap_->Clear();
    LastSnapPoint = {1.7e308, 1.7e308, 0};
    DrawMatrixOnly(visibleW_, visibleH_, !exporting_);
    return;
  }
  device.ResetClip();
  // Round a page shown lies grey. A transparent picture, or one without
  // its background, draws over what the device shows.
  if (!Transparent && IsShowBackground)
    device.Fill(WinColorToPixel(GetIsCurLayoutShowPlot() ? 0xC0C0C0 : GetDrawBackgroundColor()));
  drawn_ = 0;
  // The one-pixel shortcut compares with the last pixel of this drawing
  // only.
  LastPixelValid = false;
  // The snap matrix follows the device: its points are those of this
  // drawing.
  visibleW_ = std::max(1, device.Width());
  visibleH_ = std::max(1, device.Height());
  visibleSet_ = true;
  // An export keeps no snap points (its snap matrix is a stand-in).
  if (exporting_) snap_->Resize(1, 1);
  else if (snap_->Width() != visibleW_ || snap_->Height() != visibleH_) SetupSnapMatrix();
  else snap_->Clear();
  LastSnapPoint = {1.7e308, 1.7e308, 0};
  if (!conv_ || !layout_) return;
  if (int l, t, r, b; GetPlotSettingsRect(l, t, r, b)) device.SetClip(l, t, r, b);
  if (!Transparent && GetIsCurLayoutShowPlot()) DrawPaperSpace(device);
  device.SetSelection(SelectionMatrix);
  Drawer d(*this, device, conv_, false, drawMatrix_ ? &*drawMatrix_ : nullptr);
  d.Run(layout_);
  drawn_ = d.drawn;
  // The turn made since the last drawing goes to the layout.
  layout_->RotationAngle += RotationAngle;
  RotationAngle = 0;
  device.ResetClip();
  device.SetSelection(nullptr);
  if (SelectionMatrix && SelectionMatrix->IsOverflow()) {
    SelectionMatrix->ClearFull();
    DrawMatrixOnly(visibleW_, visibleH_, false);
  }
  if (OnAfterDraw) OnAfterDraw(*this);
}

namespace {

// A device polyline drawn in runs of `on` pixels with gaps of `off`.
void DashedPolyline(TciRasterDevice& dev, const std::vector<TciDevPoint>& pts, double on, double off) {
  double phase = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const TciDevPoint a = pts[i - 1], b = pts[i];
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    if (!(len > 0) || !std::isfinite(len)) continue;
    // Edges of millions of pixels are not walked dash by dash.
    if (len / (on + off) > 1e5) {
      dev.Line(a.X, a.Y, b.X, b.Y);
      continue;
    }
    const double ux = (b.X - a.X) / len, uy = (b.Y - a.Y) / len;
    double at = 0;
    while (at < len) {
      const double cycle = std::fmod(phase + at, on + off);
      const bool inDash = cycle < on;
      const double step = std::min(len - at, inDash ? on - cycle : on + off - cycle);
      if (inDash) dev.Line(a.X + ux * at, a.Y + uy * at, a.X + ux * (at + step), a.Y + uy * (at + step));
      at += step;
    }
    phase = std::fmod(phase + len, on + off);
  }
}

}  // namespace

void TciCADPicture::DrawPaperSpace(TciRasterDevice& device) {
  if (!layout_) return;
  TciDXFPlotSettings* ps = layout_->GetPlotSettings();
  if (!ps) return;
  const TFMatrix m = Compose(GetRealImageMatrix(), View.Matrix());
  auto corners = [&m](const TciPointPair& r) {
    std::vector<TciDevPoint> pts;
    for (const TFPoint& p : {TFPoint{r.First.X, r.First.Y, 0}, TFPoint{r.Second.X, r.First.Y, 0},
                             TFPoint{r.Second.X, r.Second.Y, 0}, TFPoint{r.First.X, r.Second.Y, 0},
                             TFPoint{r.First.X, r.First.Y, 0}}) {
      const TFPoint q = FPointXMat(p, m);
      pts.push_back({q.X, q.Y});
    }
    return pts;
  };
  auto finite = [](const std::vector<TciDevPoint>& pts) {
    for (const TciDevPoint& p : pts)
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    return true;
  };
  const TciPointPair paperArea = ps->GetPaperArea(), frameArea = ps->GetPlotFrameArea();
  const std::vector<TciDevPoint> paper = corners(paperArea), frame = corners(frameArea),
                                 margins = corners(ps->GetMagrinsArea());
  if (!finite(paper) || !finite(frame) || !finite(margins)) return;
  TciSelectionMatrix* sel = device.Selection();
  device.SetSelection(nullptr);
  CanvasScope canvas(*this, device);
  // Every edge of the page is one pixel wide.
  SetPenWidth(1);
  const uint32_t edge = WinColorToPixel(ContrastColor());
  auto fillPaper = [&] {
    device.SetBrush(WinColorToPixel(backgroundColor_));
    device.Polygon(paper.data(), 4, true);
    device.SetPen(edge, device.PenWidth());
    device.Polyline(paper);
  };
  fillPaper();
  const bool window = ps->GetPlotData().PlotType == ptWindowSpecified;
  if (window && ShowPlotFrame) {
    device.SetBrush(WinColorToPixel(PlotWindowAreaColor));
    device.Polygon(frame.data(), 4, true);
    device.SetPen(WinColorToPixel(0xA0A0A0), device.PenWidth());
    DashedPolyline(device, frame, 1, 2);
  }
  if (window) {
    // The paper strictly inside the plot window shows over it.
    const double fl = std::min(frameArea.First.X, frameArea.Second.X), fr = std::max(frameArea.First.X, frameArea.Second.X);
    const double fb = std::min(frameArea.First.Y, frameArea.Second.Y), ft = std::max(frameArea.First.Y, frameArea.Second.Y);
    const double pl = std::min(paperArea.First.X, paperArea.Second.X), pr = std::max(paperArea.First.X, paperArea.Second.X);
    const double pb = std::min(paperArea.First.Y, paperArea.Second.Y), pt = std::max(paperArea.First.Y, paperArea.Second.Y);
    if (pl > fl && pr < fr && pb > fb && pt < ft) fillPaper();
  }
  if (ShowPlotMargins) {
    device.SetPen(WinColorToPixel((backgroundColor_ & 0xFFFFFF) != 0 ? 0x000000 : 0xFFFFFF), device.PenWidth());
    DashedPolyline(device, margins, 6, 3);
  }
  device.SetSelection(sel);
}

bool TciCADPicture::GetPlotSettingsRect(int& left, int& top, int& right, int& bottom) const {
  TciDXFPlotSettings* ps = UsePlotSetting && layout_ ? layout_->GetPlotSettings() : nullptr;
  if (!ps) return false;
  // The printable area of a window plot, else the area inside the
  // margins, one pixel wider on every side.
  const TciPointPair a = ps->GetPlotData().PlotType == ptWindowSpecified ? ps->GetPrintableArea() : ps->GetMagrinsArea();
  const TFMatrix m = Compose(GetRealImageMatrix(), View.Matrix());
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TFPoint& p : {TFPoint{a.First.X, a.First.Y, 0}, TFPoint{a.Second.X, a.First.Y, 0},
                           TFPoint{a.Second.X, a.Second.Y, 0}, TFPoint{a.First.X, a.Second.Y, 0}}) {
    const TFPoint q = FPointXMat(p, m);
    l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
  }
  if (!std::isfinite(l + t + r + b)) return false;
  auto whole = [](double v) { return int(std::max(-1e9, std::min(1e9, v))); };
  left = whole(std::floor(l) - 1), top = whole(std::floor(t) - 1);
  right = whole(std::ceil(r) + 1), bottom = whole(std::ceil(b) + 1);
  return true;
}

void TciCADPicture::DrawPatternTile(TciDXFConverter* conv, TciCADStylePattern* pattern, TciRasterDevice& device) {
  if (!pattern) return;
  DrawTile(conv, pattern, nullptr, pattern->GetContainerBox(), device);
}

void TciCADPicture::DrawEntityTile(TciDXFConverter* conv, TciDXFEntity* e, const TFRect& box,
                                   TciRasterDevice& device) {
  if (!e) return;
  DrawTile(conv, nullptr, e, box, device);
}

void TciCADPicture::DrawTile(TciDXFConverter* conv, TciCADStylePattern* pattern, TciDXFEntity* e, const TFRect& box,
                             TciRasterDevice& device) {
  if (!conv || device.Width() <= 0 || device.Height() <= 0 || IsBadRect(box)) return;
  // One drawing unit a pixel, Y upwards from the device's bottom edge;
  // the box stretched onto the whole device. A picture of the drawing
  // without its extents (not measured).
  TciCADPicture pic;
  pic.conv_ = conv;
  pic.View.OffsetY = device.Height();
  const double w = box.Right - box.Left, h = box.Top - box.Bottom;
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = w > 0 ? device.Width() / w : 1;
  m.M[1][1] = h > 0 ? device.Height() / h : 1;
  m.M[3][0] = -box.Left * m.M[0][0];
  m.M[3][1] = -box.Bottom * m.M[1][1];
  TciSelectionMatrix* sel = device.Selection();
  device.SetSelection(nullptr);
  {
    Drawer d(pic, device, conv);
    if (pattern) d.RunPattern(pattern, m);
    else d.RunEntity(e, m);
  }
  device.SetSelection(sel);
  device.ResetClip();
}

TFRect TciCADPicture::MeasureLayout() {
  // The pipeline at one pixel per drawing unit into a measuring device.
  TciRasterDevice device;
  const TciView saved = View;
  View = TciView();
  device.BeginMeasure();
  {
    Drawer d(*this, device, conv_);
    d.Run(layout_);
  }
  View = saved;
  double l, t, r, b;
  if (!device.EndMeasure(l, t, r, b)) return BadRect();
  TFRect box;
  box.Left = l, box.Right = r, box.Top = -t, box.Bottom = -b;
  return box;
}

void TciCADPicture::DrawFitted(TciRasterDevice& device) {
  FitToDevice(device.Width(), device.Height());
  Draw(device);
}

void TciCADPicture::DrawRectInt(TciRasterDevice& device, const TRect& rect, double scale) {
  failures_.clear();
  if (!conv_ || !layout_ || device.Measuring()) return;
  // The screen's view, selection and snap points are not this drawing's.
  struct Back {
    TciCADPicture& p;
    TciView view;
    TciSelectionMatrix* selection;
    uint32_t mask;
    ~Back() {
      p.View = view;
      p.SelectionMatrix = selection;
      p.snapMask_ = mask;
      p.RotationAngle = 0;
    }
  } back{*this, View, SelectionMatrix, snapMask_};
  SelectionMatrix = nullptr;
  snapMask_ = 0;
  TciSelectionMatrix* const deviceSelection = device.Selection();
  device.SetSelection(nullptr);
  struct Selection {
    TciRasterDevice& d;
    TciSelectionMatrix* m;
    ~Selection() {
      d.ResetClip();
      d.SetSelection(m);
    }
  } selection{device, deviceSelection};
  if (scale != -1) {
    DrawScale = scale;
    const TFMatrix identity = cnstIdentityMat;
    Drawer d(*this, device, conv_, false, &identity);
    d.Run(layout_);
    return;
  }
  const int w = std::max(1, rect.Right - rect.Left), h = std::max(1, rect.Bottom - rect.Top);
  const TFRect box = FitBox();
  View.Fit(box, rect.Left, rect.Top, w, h);
  const std::optional<TFMatrix> stretched = StretchMatrix(box, rect.Left, rect.Top, w, h);
  Drawer d(*this, device, conv_, false, stretched ? &*stretched : nullptr);
  d.Clip(std::max(device.ClipLeft(), rect.Left), std::max(device.ClipTop(), rect.Top),
         std::min(device.ClipRight(), rect.Left + w - 1), std::min(device.ClipBottom(), rect.Top + h - 1));
  d.Run(layout_);
}

void TciCADPicture::DrawRect(TciRasterDevice& device, const TFRect& window, const TRect& rect) {
  TFRect w = window;
  if (w.Left > w.Right) std::swap(w.Left, w.Right);
  if (w.Top < w.Bottom) std::swap(w.Top, w.Bottom);
  if (w.Z1 > w.Z2) std::swap(w.Z1, w.Z2);
  // The window as offsets from the extents' top-left corner, Y downward;
  // the picture's own window and drawing box come back afterwards.
  struct Back {
    TciCADPicture& p;
    std::optional<TFRect> clip;
    TFRect box;
    ~Back() {
      p.drawingBox_ = box;
      p.SetClippingRect(clip);
    }
  } back{*this, clippingRect_, drawingBox_};
  const TFRect e = GetDrawingExtents();
  SetClippingRect(TFRect{w.Left - e.Left, e.Top - w.Top, 0, w.Right - e.Left, e.Top - w.Bottom, 0});
  DrawRectInt(device, rect);
}

namespace {

// The letters of the axes, strokes in a box 4 pixels wide and 6 high
// (x right, y down from the box's top-left corner).
const std::vector<std::array<double, 4>>& AxisLetter(char c) {
  static const std::vector<std::array<double, 4>> x{{0, 0, 4, 6}, {0, 6, 4, 0}};
  static const std::vector<std::array<double, 4>> y{{0, 0, 2, 3}, {4, 0, 2, 3}, {2, 3, 2, 6}};
  static const std::vector<std::array<double, 4>> z{{0, 0, 4, 0}, {4, 0, 0, 6}, {0, 6, 4, 6}};
  return c == 'X' ? x : c == 'Y' ? y : z;
}

}  // namespace

void TciCADPicture::Draw3DAxes(TciRasterDevice& device) {
  CanvasScope canvas(*this, device);
  double larger = std::max(AbsWidth(), AbsHeight());
  if (!(larger > 0)) larger = 1;
  const double len = larger / 4;
  // The middle of the extents, which are measured under the view's
  // rotation; the axes are turned by it.
  const TFPoint mid{(extents_.Left + extents_.Right) / 2, (extents_.Top + extents_.Bottom) / 2,
                    (extents_.Z1 + extents_.Z2) / 2};
  const TFMatrix rot = GetRealImageMatrix();
  const TciDevPoint c = View.ToDevice(mid);
  struct Axis {
    TFPoint dir;
    uint32_t color;
    char label;
  };
  const Axis axes[] = {{{1, 0, 0}, 0x0000FF, 'X'}, {{0, 1, 0}, 0x8CEA44, 'Y'}, {{0, 0, 1}, 0xFF0000, 'Z'}};
  for (const Axis& a : axes) {
    const TFPoint d{a.dir.X * rot.M[0][0] + a.dir.Y * rot.M[1][0] + a.dir.Z * rot.M[2][0],
                    a.dir.X * rot.M[0][1] + a.dir.Y * rot.M[1][1] + a.dir.Z * rot.M[2][1],
                    a.dir.X * rot.M[0][2] + a.dir.Y * rot.M[1][2] + a.dir.Z * rot.M[2][2]};
    const TciDevPoint end = View.ToDevice({mid.X + len * d.X, mid.Y + len * d.Y, mid.Z + len * d.Z});
    device.SetPen(WinColorToPixel(a.color), device.PenWidth());
    SetPenWidth(2);
    device.Line(c.X, c.Y, end.X, end.Y);
    // The label right of the end, its foot two pixels above it.
    SetPenWidth(1);
    const double lx = std::round(end.X) + 2, ly = std::round(end.Y) - 8;
    for (const auto& s : AxisLetter(a.label)) device.Line(lx + s[0], ly + s[1], lx + s[2], ly + s[3]);
  }
  // A circle 6 pixels across round the middle.
  device.SetPen(WinColorToPixel(0xFFFF00), device.PenWidth());
  SetPenWidth(1);
  std::vector<TciDevPoint> ring;
  for (int i = 0; i <= 24; ++i) {
    const double t = i * 2 * 3.14159265358979323846 / 24;
    ring.push_back({c.X + 3 * std::cos(t), c.Y + 3 * std::sin(t)});
  }
  device.Polyline(ring);
}

}  // namespace cadlib
