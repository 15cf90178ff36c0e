#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_drawer.h"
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

namespace {

constexpr double kPi = 3.14159265358979323846;

TFMatrix Compose(const TFMatrix& first, const TFMatrix& then) { return FMatXMat(first, then); }

/// The object coordinate system of an extrusion as a matrix (identity for
/// the plain one).
TFMatrix OcsMatrix(const TFPoint& n) {
  if (!Extruded(n)) return cnstIdentityMat;
  const TFPoint o = ExtrutionFPoint({0, 0, 0}, n), x = ExtrutionFPoint({1, 0, 0}, n),
                y = ExtrutionFPoint({0, 1, 0}, n), z = ExtrutionFPoint({0, 0, 1}, n);
  TFMatrix m;
  m.M[0][0] = x.X - o.X, m.M[0][1] = x.Y - o.Y, m.M[0][2] = x.Z - o.Z;
  m.M[1][0] = y.X - o.X, m.M[1][1] = y.Y - o.Y, m.M[1][2] = y.Z - o.Z;
  m.M[2][0] = z.X - o.X, m.M[2][1] = z.Y - o.Y, m.M[2][2] = z.Z - o.Z;
  m.M[3][0] = o.X, m.M[3][1] = o.Y, m.M[3][2] = o.Z;
  return m;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

/// The same codes for a byte text in a font's own codes: the degree,
/// plus-minus and diameter signs of SHX text fonts are 127, 128 and 129.
std::string ReplaceByteCodes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      switch (s[i + 2]) {
        case 'd': case 'D': out += char(127); i += 2; continue;
        case 'p': case 'P': out += char(128); i += 2; continue;
        case 'c': case 'C': out += char(129); i += 2; continue;
        case 'u': case 'U': case 'o': case 'O': i += 2; continue;
        case '%': out += '%'; i += 2; continue;
        default: break;
      }
    }
    out += s[i];
  }
  return out;
}

// A single-line text in the system page with its "\U+" and "\M+" escapes
// as the page's bytes ("?" for a character the page lacks), and with
// `tcCheckUnicode` the codes an import cannot show replaced; an escape cut
// short by the end is dropped with it. The trail byte of a double-byte
// character never starts an escape.
std::string EscapesToBytes(const std::string& s, uint8_t codes) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
  };
  auto byte = [&](std::size_t at) { return uint8_t(hex(s[at]) << 4 | hex(s[at + 1])); };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < s.size()) {
      out += s.substr(i++, 2);
      continue;
    }
    const bool escape = c == '\\' && i + 2 < s.size() && s[i + 2] == '+';
    const bool u = escape && (s[i + 1] == 'U' || s[i + 1] == 'u'), m = escape && (s[i + 1] == 'M' || s[i + 1] == 'm');
    if (u || m) {
      const std::size_t at = i + 3, digits = u ? 4 : 5;
      if (at + digits > s.size()) break;
      const char16_t ch = u ? char16_t(byte(at) << 8 | byte(at + 2)) : GetMultibyteSymbol(byte(at + 1), byte(at + 3), hex(s[at]));
      std::string bytes;
      if (ch != 0 && platform::Utf16ToCodePage(std::u16string(1, ch), cnstSystemCodePage, bytes, false)) out += bytes;
      i = at + digits - 1;
      continue;
    }
    if ((codes & tcCheckUnicode) && c == '%' && s.compare(i, 2, "%%") == 0 && i + 4 < s.size()) {
      const std::string number = s.substr(i + 2, 3);
      if (number == "127" || number == "179" || number == "220") {
        out += number == "220" ? 'U' : '?';
        i += 4;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

TciDXFStyle* FindStyle(TciDXFConverter* conv, const std::string& name) {
  TciDXFTable* t = conv ? conv->Table("STYLE", false) : nullptr;
  if (!t) return nullptr;
  const std::string u = Upper(name.empty() ? std::string("STANDARD") : name);
  for (int i = 0; i < t->GetCount(); ++i)
    if (auto* s = dynamic_cast<TciDXFStyle*>(t->GetEntity(i)); s && Upper(s->GetName()) == u) return s;
  return nullptr;
}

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

TciDXFVport* ActiveVPort(TciDXFConverter* conv) {
  TciDXFTable* t = conv ? conv->Table("VPORT", false) : nullptr;
  if (!t) return nullptr;
  for (int i = 0; i < t->GetCount(); ++i)
    if (auto* v = dynamic_cast<TciDXFVport*>(t->GetEntity(i)); v && Upper(v->GetName()) == "*ACTIVE") return v;
  return nullptr;
}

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
        layoutBox_ = modeltext::Union(CornersBox(LayoutExtents(conv_, layout_), GetRealImageMatrix()), MeasureLayout());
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

void TciCADPicture::SetFonts(TciSHXFontList* fonts) {
  fonts_ = fonts;
  if (fonts) MeasureTexts(conv_, fonts);
  GetExtents();
}

void TciCADPicture::SetDrawingBox(const TFRect& box) {
  drawingBox_ = box;
  // The whole layout shown with none current: the drawing's first one
  // (made when it has none).
  if (IsBadRect(box) && !layout_ && conv_) {
    if (conv_->LayoutsCount() == 0) conv_->AddLayout("Model");
    SetCurrentLayout(conv_->GetLayout(0));
    return;
  }
  SetExtentsParameters(layoutBox_);
}

void TciCADPicture::SetExtentsParameters(const TFRect& box) {
  if (IsBadRect(box)) {
    extents_ = {0, 1, 0, 1, 0, 0};
    ResetExtents();
    return;
  }
  const TFRect chosen = IsBadRect(drawingBox_) ? box : CornersBox(drawingBox_, GetRealImageMatrix());
  extents_ = AddBorder(chosen, BorderSize, BorderType, IsWithoutBorder);
  ResetExtents();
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
  View.Fit(FitBox(), 0, 0, width, height);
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
    default: RotationAngle = 0; break;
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

// ---- the drawing pipeline ----

namespace {

// Where a device point stands in a two-colour gradient: 0 the first
// colour, 1 the second. Curved: straight across, a quarter turn from the
// angle; cylinder: second colour in the middle; linear: straight along the
// angle; hemispherical and spherical: second colour at a centre, falling
// off to the first at a circle round it.
struct GradientShape {
  enum Kind { kStraight, kCylinder, kRound } kind = kStraight;
  double ux = 1, uy = 0, lo = 0, span = 1;  // along a direction
  double cx = 0, cy = 0, radius = 1;         // round a centre

  bool centred = true;
  bool linear = false;

  static GradientShape Of(TciGradientType type, double degrees, double l, double t, double r, double b,
                          const std::vector<TciDevPoint>& pts, bool centred = true) {
    GradientShape s;
    s.centred = centred;
    s.linear = type == gtLinear;
    const double a = degrees * 3.14159265358979323846 / 180;
    switch (type) {
      case gtCurved:
      case gtInvCurved:
        // Device Y runs down: a quarter turn clockwise on the screen.
        s.ux = -std::sin(a), s.uy = std::cos(a);
        break;
      case gtCylinder:
      case gtInvCylinder:
        s.kind = kCylinder;
        s.ux = std::cos(a), s.uy = -std::sin(a);
        break;
      case gtHemiSpherical:
      case gtInvHemiSpherical:
      case gtSpherical:
      case gtInvSpherical: {
        // The box turned with the gradient.
        const double mx = (l + r) / 2, my = (t + b) / 2, c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        const double w = (r - l) * c + (b - t) * sn, h = (r - l) * sn + (b - t) * c;
        s.kind = kRound;
        const double side = std::max(w, h);
        if (type == gtSpherical || type == gtInvSpherical) {
          // Off its centre: a fifth of the square's side in from its
          // top-left corner.
          s.cx = centred ? mx : mx - side / 2 + std::round(0.2 * side);
          s.cy = centred ? my : my - side / 2 + std::round(0.2 * side);
          s.radius = side / 2;
        } else {
          // Off its centre: at the left end of the bottom edge.
          s.cx = centred ? mx : mx - w / 2, s.cy = my + h / 2, s.radius = side;
        }
        if (!(s.radius > 0)) s.radius = 1;
        return s;
      }
      default: s.ux = std::cos(a), s.uy = -std::sin(a); break;
    }
    double lo = 1e300, hi = -1e300;
    for (const TciDevPoint& p : pts) {
      const double v = p.X * s.ux + p.Y * s.uy;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    s.lo = lo;
    s.span = hi > lo ? hi - lo : 1;
    return s;
  }
  double Factor(double x, double y) const {
    if (kind == kRound) return 1 - std::hypot(x - cx, y - cy) / radius;
    const double f = (x * ux + y * uy - lo) / span;
    // Off its centre the blend turns at a fifth of the way: the cylinder's
    // second colour there, the linear one half way between its colours.
    const double turn = centred ? 0.5 : 0.2;
    if (kind == kCylinder) return f <= turn ? f / turn : (1 - f) / (1 - turn);
    if (linear && !centred) return f <= turn ? 0.5 * f / turn : 0.5 + 0.5 * (f - turn) / (1 - turn);
    return f;
  }
};

}  // namespace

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
    if (!pic_.DimensionsVisible && e->GetEntType() == ekDimension) return 0;
    if (e->GetEntType() == ekInsert) {
      auto* insert = static_cast<TciDXFInsert*>(e);
      if (insert->GetBlock() && insert->GetBlock()->IsBlockByXRef() && DrawXRef(insert)) return 0;
    }
    // A whole insert outside the device is passed over.
    if (!Visible(e->GetBox())) return 0;
    if (snapping_ && !tiling_) SnapPoints(e);
    if (auto* clipped = dynamic_cast<TciCADClipInsert*>(e)) ClipInsert(clipped);
    return 1;
  }
  if (!Visible(e->GetBox())) return 0;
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
  try {
    DrawEntity(e);
    if (snapping_ && !tiling_) SnapPoints(e);
  } catch (const std::exception&) {
    // An entity that cannot be drawn leaves the rest of the picture.
  }
  if (tiling_) return 0;
  ++drawn;
  if (pic_.OnEntity && !dev_.Measuring()) pic_.OnEntity(e, rec_);
  return 0;
}

// The entity becomes the element of the pixels it paints in the selection
// matrix. A proxy is registered as a whole: until its `Finish` the pixels
// of its graphics name it (they register no element of their own); a
// proxy inside one is a graphic like the others.
void Drawer::Register(TciDXFEntity* e) {
  if (complex_) {
    pic_.SelectionMatrix->AddElement(nullptr, teEntity);
    return;
  }
  pic_.SelectionMatrix->AddElement(e, teEntity);
  if (dynamic_cast<TciDXFProxy*>(e)) complex_ = e;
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

// ---- line types ----

void Drawer::SetPattern(const TciDXFEntity* e) {
  dashes_.clear();
  pattern_ = nullptr;
  lay_ = Lay::Curve;
  layClosed_ = false;
  layCounts_ = nullptr;
  const TciDXFLineType* lt = e->GetLineType();
  const TciLines* lines = e->GetLines();
  if (lt && Upper(lt->GetName()) == "BYBLOCK" && rec_.Lines) lines = rec_.Lines;
  if (!lines || lines->IsSolid()) return;
  // Inside an insert a drawing of the CAD application's line types keeps
  // its dashes at their own size: the insert's scale does not reach them.
  const double drawScale = rec_.Insert && pic_.AutocadLType ? Xf::From(view_).Scale() : xf_.Scale();
  const double k = conv_->HeadVars.LTScale * e->GetLineTypeScale() * drawScale;
  double total = 0;
  for (double v : lines->Elements) total += std::fabs(v) * std::fabs(k);
  // A repetition shorter than 1.5 pixels would not show its gaps.
  if (!(total > 1.5) || !std::isfinite(total)) return;
  for (double v : lines->Elements) dashes_.push_back(v * std::fabs(k));
  dashTotal_ = total;
  pattern_ = PatternOf(*lines);
  patternScale_ = std::fabs(k);
  patternUniform_ = lines->Uniform;
  patternCentered_ = false;
  // A polyline with line-type generation runs its pattern on across its
  // vertices, centred between equal end dashes.
  if (auto* p = dynamic_cast<const TciDXFPolyline*>(e); p && p->GetIsPLinegen() && pic_.AutocadLType && !p->HasWidth())
    patternUniform_ = patternCentered_ = true;
}

TciLinePattern* Drawer::PatternOf(const TciLines& lines) {
  std::unique_ptr<TciLinePattern>& slot = patternCache_[&lines];
  if (!slot) {
    slot = std::make_unique<TciLinePattern>(LinePatternOf(lines));
    slot->Loaded(conv_, pic_.Fonts());
  }
  return slot.get();
}

void Drawer::Path(const std::vector<TciDevPoint>& pts) {
  if (pts.empty()) return;
  if (!pattern_) {
    dev_.Polyline(pts);
    return;
  }
  // Laid in the drawing's sense (Y up), so that texts and shapes of the
  // pattern stand upright, then turned back to the device's.
  layIn_.clear();
  for (const TciDevPoint& p : pts) layIn_.push_back({p.X, -p.Y, 0});
  layOut_.clear();
  TciLinePattern& pattern = *pattern_;
  pattern.SetScale(patternScale_);
  pattern.Uniform = patternUniform_;
  pattern.CenteredEnds = patternCentered_;
  switch (lay_) {
    case Lay::Line:
      if (layIn_.size() == 2) {
        pattern.Line(layIn_[0], layIn_[1], layOut_);
        break;
      }
      pattern.Curve(layIn_, layOut_, false);
      break;
    case Lay::Curve: pattern.Curve(layIn_, layOut_, layClosed_); break;
    case Lay::Poly: pattern.Poly(layIn_, layOut_, layClosed_); break;
    case Lay::Vertexes: pattern.Vertexes(layIn_, layCounts_ ? *layCounts_ : std::vector<int>{}, layClosed_, layOut_); break;
  }
  // Each pair is a stroke; two equal points a dot.
  for (std::size_t i = 0; i + 1 < layOut_.size(); i += 2) {
    const TFPoint& a = layOut_[i];
    const TFPoint& b = layOut_[i + 1];
    if (a.X == b.X && a.Y == b.Y) dev_.Pixel(a.X, -a.Y);
    else dev_.Line(a.X, -a.Y, b.X, -b.Y);
  }
}

namespace {
TciDevPoint PixelOf(const TciDevPoint& p) { return {std::round(p.X), std::round(p.Y)}; }
bool SamePixel(const TciDevPoint& a, const TciDevPoint& b) { return a.X == b.X && a.Y == b.Y; }
}  // namespace

void Drawer::WorldPath(const std::vector<TFPoint>& pts, bool closed) {
  scratch_.clear();
  scratch_.reserve(pts.size() + 1);
  for (const TFPoint& p : pts) scratch_.push_back(xf_(p));
  if (closed && !pts.empty()) scratch_.push_back(scratch_.front());
  Path(scratch_);
}

void Drawer::DrawWalls(const std::vector<TFPoint>& base, bool closed, const TFPoint& up,
                       const std::vector<TFPoint>* joins) {
  if (base.empty()) return;
  auto raised = [&up](const TFPoint& a) { return TFPoint{a.X + up.X, a.Y + up.Y, a.Z + up.Z}; };
  if (dashes_.empty()) {
    WorldPath(base, closed);
    std::vector<TFPoint> top;
    top.reserve(base.size());
    for (const TFPoint& a : base) top.push_back(raised(a));
    WorldPath(top, closed);
    for (const TFPoint& a : joins ? *joins : base) {
      const TciDevPoint p = xf_(a), q = xf_(raised(a));
      dev_.Line(p.X, p.Y, q.X, q.Y);
    }
    return;
  }
  // The dashes are laid as for the flat curve, on the base stretched
  // straight as the device shows it: where a dash begins and ends is a
  // length along the base; a piece of a segment on the device is the same
  // share of the segment in the drawing.
  std::vector<TFPoint> pts(base);
  if (closed) pts.push_back(base.front());
  std::vector<double> along(pts.size(), 0);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const TciDevPoint a = xf_(pts[i - 1]), b = xf_(pts[i]);
    along[i] = along[i - 1] + std::hypot(b.X - a.X, b.Y - a.Y);
  }
  layIn_.clear();
  for (double s : along) layIn_.push_back({s, 0, 0});
  layOut_.clear();
  TciLinePattern& pattern = *pattern_;
  pattern.SetScale(patternScale_);
  pattern.Uniform = patternUniform_;
  pattern.CenteredEnds = patternCentered_;
  if (lay_ == Lay::Line && layIn_.size() == 2) {
    pattern.Line(layIn_[0], layIn_[1], layOut_);
  } else if (lay_ == Lay::Vertexes && layCounts_) {
    std::vector<int> counts(*layCounts_);
    if (closed) counts.push_back(1);
    pattern.Vertexes(layIn_, counts, false, layOut_);
  } else {
    pattern.Curve(layIn_, layOut_, false);
  }
  // The point of the base at a length along it.
  auto at = [&](double s) {
    std::size_t i = std::size_t(std::upper_bound(along.begin(), along.end(), s) - along.begin());
    i = std::clamp<std::size_t>(i, 1, pts.size() - 1);
    const double seg = along[i] - along[i - 1];
    const double t = seg > 0 ? std::clamp((s - along[i - 1]) / seg, 0.0, 1.0) : 0;
    const TFPoint &wa = pts[i - 1], &wb = pts[i];
    return TFPoint{wa.X + (wb.X - wa.X) * t, wa.Y + (wb.Y - wa.Y) * t, wa.Z + (wb.Z - wa.Z) * t};
  };
  auto face = [&](const TFPoint& a, const TFPoint& b) {
    const TciDevPoint pa = xf_(a), pb = xf_(b), qb = xf_(raised(b)), qa = xf_(raised(a));
    if (SamePixel(PixelOf(pa), PixelOf(pb)) && SamePixel(PixelOf(pb), PixelOf(qb))) {
      dev_.Pixel(pa.X, pa.Y);
      return;
    }
    dev_.Polyline({pa, pb, qb, qa, pa});
  };
  if (pts.size() < 2) return;
  // A face per dash, a dot's edge up; the marks of a complex pattern stand
  // off the base and make no wall.
  for (std::size_t i = 0; i + 1 < layOut_.size(); i += 2)
    if (layOut_[i].Y == 0 && layOut_[i + 1].Y == 0) face(at(layOut_[i].X), at(layOut_[i + 1].X));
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
      if (pic_.TextVisible) DrawText(static_cast<TciDXFText*>(e));
      return;
    case ekMText:
      if (pic_.TextVisible) DrawMText(static_cast<TciDXFMText*>(e));
      return;
    case ekShape: DrawShape(static_cast<TciDXFShape*>(e)); return;
    case ekTolerance:
      if (pic_.TextVisible) DrawTolerance(static_cast<TciDXFTolerance*>(e));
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


// A point: without a shape two pixels side by side, or the line from its
// base up to its top when its thickness shows in the view; with a shape
// the shape's lines (a lone point two pixels), and with a thickness the
// shape raised by it and lines joining each point to its raised copy.
void Drawer::DrawPoint(TciDXFPoint* p) {
  const int mode = conv_->HeadVars.PointDisplayMode;
  const bool thick = std::fabs(p->Thickness) > 1e-6;
  TFPoint up{0, 0, double(p->Thickness)};
  if (thick && Extruded(p->Extrusion)) DoExtrusion(up, p->Extrusion);
  auto raised = [&up](const TFPoint& a) { return TFPoint{a.X + up.X, a.Y + up.Y, a.Z + up.Z}; };
  if (p->Figures().empty()) {
    if ((mode & 7) == 1 && !(p->GetLayer() && Upper(p->GetLayer()->GetName()) == "DEFPOINTS")) {
      if (!(mode & 0x60)) return;  // nothing shown
    }
    const TciDevPoint q = PixelOf(xf_(p->Point));
    TciDevPoint second{q.X + 1, q.Y};
    if (thick) {
      const TciDevPoint top = PixelOf(xf_(raised(p->Point)));
      if (!SamePixel(top, q)) second = top;
    }
    dev_.Polyline({q, second});
    return;
  }
  auto figure = [&](const std::vector<TFPoint>& fig, bool top) {
    if (fig.size() == 1) {
      const TciDevPoint q = PixelOf(xf_(top ? raised(fig[0]) : fig[0]));
      dev_.Polyline({q, {q.X + 1, q.Y}});
      return;
    }
    if (!top) {
      WorldPath(fig, false);
      return;
    }
    points_.clear();
    for (const TFPoint& a : fig) points_.push_back(raised(a));
    WorldPath(points_, false);
  };
  for (const auto& fig : p->Figures()) figure(fig, false);
  if (!thick) return;
  for (const auto& fig : p->Figures()) figure(fig, true);
  std::vector<TciDevPoint> joins;
  std::vector<int> counts;
  for (const auto& fig : p->Figures())
    for (const TFPoint& a : fig) {
      joins.push_back(xf_(a));
      joins.push_back(xf_(raised(a)));
      counts.push_back(2);
    }
  dev_.PolyPolyline(joins, counts);
}

// A solid or trace: the filled quadrilateral; a prism (both outlines and
// the four edges joining them, unfilled) when it may stand out of its
// plane (a thickness, or a corner off the XY plane) and the view turns it.
void Drawer::DrawSolid(TciDXFSolid* s) {
  TFPoint c[4];
  s->GetPoints(c);
  std::vector<TciDevPoint> q{xf_(c[0]), xf_(c[1]), xf_(c[2]), xf_(c[3])};
  const double t = s->ZThick;
  bool mayBePrism = std::fabs(t) > 1e-6;
  if (!mayBePrism) {
    const double depth = std::max(std::fabs(t), std::fabs(c[0].Z));
    if (depth > 1e-9) {
      const TciDevPoint a = xf_(TFPoint{depth, 0, 0}), o = xf_(TFPoint{0, 0, 0});
      mayBePrism = std::hypot(a.X - o.X, a.Y - o.Y) > 1e-6;
    }
  }
  if (mayBePrism && IsRotatedFMat(Compose(rec_.Matrix, view_), false)) {
    std::vector<TciDevPoint> top;
    for (const TFPoint& a : c) top.push_back(xf_(TFPoint{a.X, a.Y, a.Z + t}));
    std::vector<TciDevPoint> lines{q[0], q[1], q[2], q[3], q[0], top[0], top[1], top[2], top[3], top[0]};
    std::vector<int> counts{5, 5};
    for (std::size_t i = 0; i < 4; ++i) {
      lines.push_back(q[i]);
      lines.push_back(top[i]);
      counts.push_back(2);
    }
    dev_.PolyPolyline(lines, counts);
    return;
  }
  if (pic_.FillAreas) dev_.Polygon(q.data(), 4, false);
  q.push_back(q.front());
  dev_.Polyline(q);
}

// A 3D face: its edges but those its flags hide (bits 1, 2, 4, 8 for the
// edges that start at corners 1..4).
void Drawer::DrawFace(TciDXF3dFace* f) {
  TFPoint c[4];
  f->GetPoints(c);
  const TciDevPoint q[4] = {xf_(c[0]), xf_(c[1]), xf_(c[2]), xf_(c[3])};
  const int hidden = f->GetAutoCADFlags();
  for (int i = 0; i < 4; ++i)
    if (!(hidden & (1 << i))) Path({q[i], q[(i + 1) % 4]});
}

void Drawer::DrawCircle(TciDXFCircle* c) {
  // Sampled finely enough for the device: a chord strays at most a
  // quarter of a pixel from the curve.
  double rx, ry, start, end, sinA, cosA;
  c->Params(rx, ry, start, end, sinA, cosA);
  const double r = std::max(std::fabs(rx), std::fabs(ry)) * xf_.Scale();
  const double sweep = (end - start) * kPi / 180;
  if (!std::isfinite(r) || !std::isfinite(sweep)) return;
  int n = 8;
  if (r > 0.25) {
    // A radius of more than about 1e15 pixels leaves no angle a chord may
    // span in a double: the most chords, not a division by zero.
    const double half = std::acos(std::max(-1.0, 1 - 0.25 / r));
    n = half > 0 ? int(std::min(std::ceil(std::fabs(sweep) / (2 * half)), 4096.0)) : 4096;
  }
  n = std::clamp(n, 4, 4096);
  const double a0 = start * kPi / 180, step = sweep / n;
  const TFPoint o = c->Point, ext = c->GetExtrusion();
  const bool extruded = c->IsExtruded();
  points_.clear();
  points_.reserve(std::size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double t = a0 + k * step;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    TFPoint p{o.X + x * cosA - y * sinA, o.Y + x * sinA + y * cosA, o.Z};
    if (extruded) p = ExtrutionFPoint(p, ext);
    points_.push_back(p);
  }
  // A thickness makes a wall: the curve, its raised copy, and the edges up
  // at the points of the outline the circle keeps.
  if (c->ZThick != 0) DrawWalls(points_, false, c->ThicknessVector(), &c->PolyPoints);
  else WorldPath(points_, false);
}

void Drawer::DrawPolyline(TciDXFPolyline* p) {
  const auto& pts = p->PolyPoints;
  if (p->GetIsPolyFaceMesh()) {
    // Faces: four vertex numbers each (1-based; negative hides the edge
    // that starts there, 0 ends the face).
    const auto& f = p->FaceIndexes();
    const int nv = int(pts.size());
    std::vector<TFPoint> verts;
    for (int i = 0; i < p->GetCount(); ++i)
      if (auto* v = p->GetVertex(i); v && !v->IsPolyfaceMeshVertex()) verts.push_back(v->Point);
    const int count = int(verts.size());
    (void)nv;
    for (std::size_t i = 0; i + 3 < f.size(); i += 4) {
      int m = 0;
      while (m < 4 && f[i + std::size_t(m)] != 0) ++m;
      for (int k = 0; k < m; ++k) {
        const int a = f[i + std::size_t(k)], b = f[i + std::size_t((k + 1) % m)];
        if (a <= 0 || a > count || b == 0 || std::abs(b) > count) continue;
        Path({xf_(verts[std::size_t(a - 1)]), xf_(verts[std::size_t(std::abs(b) - 1)])});
      }
    }
    return;
  }
  if (p->GetIsPolygonMesh() && p->MeshM > 0 && p->MeshN > 0 &&
      std::size_t(p->MeshM) * std::size_t(p->MeshN) <= pts.size()) {
    const int m = p->MeshM, n = p->MeshN;
    std::vector<TFPoint> line;
    for (int i = 0; i < m; ++i) {
      line.assign(pts.begin() + i * n, pts.begin() + (i + 1) * n);
      WorldPath(line, p->GetIsMeshNClosed());
    }
    for (int j = 0; j < n; ++j) {
      line.clear();
      for (int i = 0; i < m; ++i) line.push_back(pts[std::size_t(i * n + j)]);
      WorldPath(line, p->GetIsMeshMClosed());
    }
    return;
  }
  if (p->HasWidth() && pic_.FillAreas && DrawWidePolyline(p)) return;
  const bool closed = p->GetClosed() && pts.size() > 2 &&
                      (pts.front().X != pts.back().X || pts.front().Y != pts.back().Y || pts.front().Z != pts.back().Z);
  // A thickness makes walls: the outline, its raised copy and the edges up
  // at each point.
  // The pattern laid piece by piece (each straight segment afresh) or,
  // with line-type generation, on across the vertices.
  lay_ = Lay::Vertexes;
  layCounts_ = &p->PointsCounts();
  layClosed_ = closed;
  if (p->ZThick != 0) {
    DrawWalls(pts, closed, p->ThicknessVector());
  } else if (pattern_) {
    scratch_.clear();
    for (const TFPoint& a : pts) scratch_.push_back(xf_(a));
    Path(scratch_);
  } else {
    WorldPath(pts, closed);
  }
}

// A polyline with widths: the quadrilaterals of its band filled, and
// the centre line over them so that a band thinner than a pixel shows.
bool Drawer::DrawWidePolyline(TciDXFPolyline* p) {
  if (p->GetCount() < 2) return false;
  p->DoArrows(nullptr, nullptr);
  const std::vector<TFPoint>& o = p->WidthOutline;
  for (std::size_t k = 0; k + 3 < o.size(); k += 4) {
    const TciDevPoint q[4] = {xf_(o[k]), xf_(o[k + 1]), xf_(o[k + 2]), xf_(o[k + 3])};
    dev_.Polygon(q, 4, false);
  }
  const auto& pts = p->PolyPoints;
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const TciDevPoint a = xf_(pts[k - 1]), b = xf_(pts[k]);
    dev_.Line(a.X, a.Y, b.X, b.Y);
  }
  if (p->GetClosed() && pts.size() > 2) {
    const TciDevPoint a = xf_(pts.back()), b = xf_(pts.front());
    dev_.Line(a.X, a.Y, b.X, b.Y);
  }
  return true;
}

void Drawer::DrawFlat(TciFlatEntity* f) {
  if (f->GetEntType() == ekFlatHatch) {
    DrawFlatHatch(f);
    return;
  }
  const auto& counts = f->Counts();
  int at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    scratch_.clear();
    for (int k = 0; k < n && at + k < f->PCount(); ++k) scratch_.push_back(xf_(f->GetXY(at + k)));
    at += n;
    Path(scratch_);
  }
}

// A flat hatch keeps groups of polygons: the polygon count, the point
// count of each, then the group's point total; a 0 ends the list. Each
// group is filled on its own (its polygons even-odd); a list that runs
// past its points ends the drawing.
void Drawer::DrawFlatHatch(TciFlatEntity* f) {
  const auto& c = f->Counts();
  std::size_t i = 0;
  int at = 0;
  std::vector<TciDevPoint> all;
  std::vector<int> polys;
  while (i < c.size() && c[i] > 0) {
    const int groups = c[i++];
    if (std::size_t(groups) >= c.size() - i) return;  // no room for the counts and the total
    all.clear();
    polys.clear();
    int pos = at;
    for (int k = 0; k < groups; ++k, ++i) {
      const int n = c[i];
      if (n < 0 || n > f->PCount() - pos) return;
      for (int j = 0; j < n; ++j) all.push_back(xf_(f->GetXY(pos + j)));
      polys.push_back(n);
      pos += n;
    }
    const int total = c[i++];
    if (total < 0 || total > f->PCount() - at) return;
    at += total;
    if (pic_.FillAreas) dev_.PolyPolygon(all, polys, true);
    else dev_.PolyPolyline(all, polys);
  }
}

// ---- areas ----

void Drawer::DrawArea(TciCADPolyPolygon* area) {
  // The walk composed the area's own plane into the record: its loops
  // and strokes are object X/Y.
  const bool multi = area->GetEntType() == ekMPolygon;
  if (auto* f = dynamic_cast<TciCADFill*>(area); f && f->GetStyleFill()) {
    if (pic_.FillAreas && pic_.DrawMode == dmNormal) DrawCADFill(f);
    else Loops(area, pic_.FillAreas);
    return;
  }
  if (auto* h = dynamic_cast<TciCADHatch*>(area); h && !area->GetSolidFill()) {
    HatchFill(h);
    // A multi-polygon keeps its outline in its own colour.
    if (multi) Loops(area, false);
    return;
  }
  if (multi) {
    // Filled in its fill colour, outlined in its own.
    if (pic_.FillAreas) {
      dev_.SetBrush(WinColorToPixel(FillColor(static_cast<TciCADMPolygon*>(area)->FillColor)));
      Loops(area, true);
      dev_.SetBrush(pixel_);
    }
    Loops(area, false);
    return;
  }
  Loops(area, pic_.FillAreas);
}

// A hatch by its fill style: clear draws nothing; a CAD pattern its
// strokes (none: nothing, not even the boundary); solid the area; the
// brush styles their 8-pixel device pattern of lines in the entity's
// colour (the pixels between keep what lay there).
void Drawer::HatchFill(TciCADHatch* h) {
  const TciFillStyle style = h->GetFillStyle();
  switch (style) {
    case fsClear: return;
    case fsCAD: {
      const auto& s = h->Strokes();
      const bool solidPattern = dashes_.empty();
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const TciDevPoint a = xf_(s[i].X, s[i].Y), b = xf_(s[i + 1].X, s[i + 1].Y);
        if (solidPattern) dev_.Line(a.X, a.Y, b.X, b.Y);
        else Path({a, b});
      }
      return;
    }
    case fsSolid: Loops(h, pic_.FillAreas); return;
    default: break;
  }
  if (!pic_.FillAreas) {
    Loops(h, false);
    return;
  }
  std::vector<TciDevPoint> all;
  std::vector<int> counts;
  AreaPixels(h, all, counts);
  if (all.empty()) return;
  const uint32_t ink = pixel_;
  PaintArea(all, counts, [style, ink](int x, int y, uint32_t under) {
    return BrushHatchAt(style, x, y) ? ink : under;
  });
}

// Whether a device pixel is on the line pattern of a brush style: the
// lines repeat every 8 pixels from the device's origin; forward
// diagonals run down to the right, backward ones up to the right.
bool Drawer::BrushHatchAt(TciFillStyle style, int x, int y) {
  const int u = x & 7, v = y & 7;
  switch (style) {
    case fsHorizontal: return v == 0;
    case fsVertical: return u == 0;
    case fsFDiagonal: return u == v;
    case fsBDiagonal: return u + v == 7;
    case fsCross: return u == 0 || v == 0;
    case fsDiagCross: return u == v || u + v == 7;
    default: return false;
  }
}

// A fill colour of its own as drawn: ByLayer and ByBlock take the
// entity's colour; the background and draw-mode rules of entity colours
// apply.
uint32_t Drawer::FillColor(const TciColorCAD& c) const {
  if (c.Active == acIndexColor && (c.Color == 0 || c.Color >= 256)) return PixelToWinColor(pixel_);
  const uint32_t contrast = pic_.GetDrawPenColor();
  uint32_t v = ConvertColorCADToRGB(c) & 0xFFFFFF;
  if (c.Active == acIndexColor && c.Color == 7) v = contrast;
  if (pic_.Printing == pntNone && v == (pic_.GetBackgroundColor() & 0xFFFFFF)) v = contrast;
  switch (pic_.DrawMode) {
    case dmBlack: return contrast;
    case dmGray: return 0x808080;
    default: return v;
  }
}

// The area's boundary loops as device points, loop by loop.
void Drawer::AreaPixels(TciCADPolyPolygon* area, std::vector<TciDevPoint>& all, std::vector<int>& counts) const {
  for (int i = 0; i < area->PolygonCount(); ++i) {
    const TF2DPointList* loop = area->Polygon(i);
    if (!loop || loop->Count() < 2) continue;
    for (int j = 0; j < loop->Count(); ++j) {
      const TF2DPoint p = loop->GetItem(j);
      all.push_back(xf_(p.X, p.Y));
    }
    counts.push_back(loop->Count());
  }
}

void Drawer::Loops(TciCADPolyPolygon* area, bool fill) {
  std::vector<TciDevPoint> all;
  std::vector<int> counts;
  AreaPixels(area, all, counts);
  if (all.empty()) return;
  if (!fill) {
    dev_.PolyPolyline(all, counts);
    return;
  }
  auto* g = dynamic_cast<TciCADGradientPolygon*>(area);
  if (g && g->GetGradientType() != gtNone && pic_.DrawMode == dmNormal) {
    GradientFill(g, all, counts);
    return;
  }
  dev_.PolyPolygon(all, counts, true);
}

// A two-colour gradient of the area's shape kind; inverted kinds swap
// the two colours. A shifted gradient is drawn off its centre.
void Drawer::GradientFill(TciCADGradientPolygon* g, const std::vector<TciDevPoint>& pts,
                          const std::vector<int>& counts) {
  uint32_t c0 = ConvertColorCADToRGB(g->GetGradientColorCAD(0)) & 0xFFFFFF;
  uint32_t c1 = ConvertColorCADToRGB(g->GetGradientColorCAD(1)) & 0xFFFFFF;
  const TciGradientType kind = g->GetGradientType();
  if (kind >= gtInvCurved && kind <= gtInvSpherical) std::swap(c0, c1);
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& p : pts) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  if (!(l <= r && t <= b)) return;
  const GradientShape shape = GradientShape::Of(kind, g->GetGradientAngle(), l, t, r, b, pts, g->Unshifted);
  const TciCADPicture& pic = pic_;
  PaintArea(pts, counts, [&shape, &pic, c0, c1](int x, int y, uint32_t) {
    const double f = std::clamp(shape.Factor(x + 0.5, y + 0.5), 0.0, 1.0);
    auto mix = [&](int shift) {
      const double a = (c0 >> shift) & 0xFF, c = (c1 >> shift) & 0xFF;
      return uint32_t(std::lround(a + (c - a) * f)) << shift;
    };
    return pic.GetGDIPlusColor(mix(0) | mix(8) | mix(16));
  });
}

// Paints an area pixel by pixel: the area is filled in a marker colour
// (so that the device's clips, the even-odd rule and the selection
// matrix all apply), then every pixel it took gets paint(x, y, the pixel
// that lay there before).
template <class Paint>
void Drawer::PaintArea(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts, Paint paint) {
  if (dev_.Measuring() || dev_.Pixels().empty()) {
    dev_.PolyPolygon(pts, counts, true);
    return;
  }
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& p : pts) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  if (!(l <= r && t <= b)) return;
  const int x0 = std::max(dev_.ClipLeft(), int(std::floor(std::max(l, -1e9)))),
            x1 = std::min(dev_.ClipRight(), int(std::ceil(std::min(r, 1e9))));
  const int y0 = std::max(dev_.ClipTop(), int(std::floor(std::max(t, -1e9)))),
            y1 = std::min(dev_.ClipBottom(), int(std::ceil(std::min(b, 1e9))));
  if (x0 > x1 || y0 > y1) return;
  const int w = dev_.Width();
  std::vector<uint32_t>& px = dev_.Pixels();
  std::vector<uint32_t> keep;
  keep.reserve(std::size_t(x1 - x0 + 1) * std::size_t(y1 - y0 + 1));
  for (int y = y0; y <= y1; ++y)
    keep.insert(keep.end(), px.begin() + (long(y) * w + x0), px.begin() + (long(y) * w + x1 + 1));
  constexpr uint32_t kMarker = 0xFE01FE02;
  dev_.SetBrush(kMarker);
  dev_.PauseVector();
  dev_.PolyPolygon(pts, counts, true);
  dev_.ResumeVector();
  dev_.SetBrush(pixel_);
  const bool recording = dev_.Recording();
  std::vector<uint8_t> painted(recording ? keep.size() : 0);
  std::size_t k = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x, ++k) {
      uint32_t& p = px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      if (p != kMarker || keep[k] == kMarker) continue;
      p = paint(x, y, keep[k]);
      if (recording) painted[k] = 1;
    }
  // A vector picture keeps what was painted as an image of its pixels.
  if (recording)
    dev_.RecordPixels(x0, y0, x1, y1, [&](int x, int y, uint32_t) {
      return painted[std::size_t(y - y0) * std::size_t(x1 - x0 + 1) + std::size_t(x - x0)] != 0;
    });
}

// ---- style fills ----

// A stop colour as a device pixel, converted as fills convert colours
// (the special codes are the foreground, the draw mode applies); the
// device keeps no transparency.
uint32_t Drawer::StopPixel(int32_t code) const { return pic_.GetGDIPlusColor(uint32_t(code)) | 0xFF000000u; }

// The colour at a fraction of the stops (positions as fractions,
// ascending): the ends pad, between two stops a linear blend.
uint32_t Drawer::StopsAt(const std::vector<double>& pos, const std::vector<uint32_t>& col, double t) {
  if (t <= pos.front()) return col.front();
  if (t >= pos.back()) return col.back();
  std::size_t i = 1;
  while (i < pos.size() && pos[i] < t) ++i;
  const double span = pos[i] - pos[i - 1];
  const double f = span > 0 ? (t - pos[i - 1]) / span : 1;
  auto mix = [&](int shift) {
    const double a = (col[i - 1] >> shift) & 0xFF, b = (col[i] >> shift) & 0xFF;
    return uint32_t(std::lround(a + (b - a) * f)) << shift;
  };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// A place along a gradient (0 at its start, 1 at its end) beyond its
// ends: padded (kept as it is: the end stops take it), mirrored back and
// forth, or started again.
double Drawer::Spread(double t, TciStyleGradSpreadMethod method) {
  if (!std::isfinite(t)) return t;
  if (method == smReflect) {
    const double r = std::fmod(std::fabs(t), 2.0);
    return r > 1 ? 2 - r : r;
  }
  if (method == smRepeat) return t - std::floor(t);
  return t;
}

// An area painted by its style: a multi-stop gradient (linear or
// radial) or a tiled pattern of entities, inside the area's loops.
void Drawer::DrawCADFill(TciCADFill* f) {
  std::vector<TciDevPoint> all;
  std::vector<int> counts;
  AreaPixels(f, all, counts);
  if (all.empty()) return;
  // B: the area's box on the device (the loops are the fill's own
  // coordinates; the walk's matrix holds the fill's plane).
  TFRect box = BadRect();
  for (int i = 0; i < f->PolygonCount(); ++i)
    for (int j = 0; f->Polygon(i) && j < f->Polygon(i)->Count(); ++j) {
      const TF2DPoint q = f->Polygon(i)->GetItem(j);
      box = modeltext::Union(box, modeltext::PointBox({q.X, q.Y, 0}));
    }
  double bl = 1e300, bt = 1e300, br = -1e300, bb = -1e300;
  for (const TciDevPoint& q : {xf_(box.Left, box.Top), xf_(box.Right, box.Top), xf_(box.Left, box.Bottom),
                               xf_(box.Right, box.Bottom)})
    bl = std::min(bl, q.X), bt = std::min(bt, q.Y), br = std::max(br, q.X), bb = std::max(bb, q.Y);
  if (!(bl <= br && bt <= bb) || !std::isfinite(bl + bt + br + bb)) return;
  bl = std::ceil(bl), bt = std::ceil(bt), br = std::ceil(br), bb = std::ceil(bb);
  TciCADStyleFill* style = f->GetStyleFill();
  if (auto* p = dynamic_cast<TciCADStylePattern*>(style)) {
    // From the fill's bitmap of its tiles when it keeps one, else tile
    // by tile.
    if (f->GetUseBuffer() && !dev_.Measuring() && !dev_.Pixels().empty() && f->CreateBMPFill(Compose(rec_.Matrix, view_))) {
      const TciRasterDevice& buf = *f->GetBuffer();
      const int bl = f->GetBufferLeft(), bt = f->GetBufferTop();
      PaintArea(all, counts, [&](int x, int y, uint32_t under) {
        const int bx = x - bl, by = y - bt;
        if (bx < 0 || by < 0 || bx >= buf.Width() || by >= buf.Height()) return under;
        const uint32_t v = buf.Pixels()[std::size_t(by) * std::size_t(buf.Width()) + std::size_t(bx)];
        return v == 0xFFFFFFFFu ? under : v;
      });
      return;
    }
    TilePattern(p, box, all, counts);
    return;
  }
  auto* g = dynamic_cast<TciCADStyleGradient*>(style);
  if (!g || !g->HasStops()) return;
  // The stops in their own order, positions as fractions.
  std::vector<double> pos;
  std::vector<uint32_t> col;
  for (int i = 0; i < g->GetStopsCount(); ++i) {
    pos.push_back(g->GetStopPosition(i) * 0.01);
    col.push_back(StopPixel(g->GetStopColor(i)));
  }
  const bool boxUnits = g->GetUnits() == sfObjectBoundingBox;
  const TciStyleGradSpreadMethod spread = g->GetSpreadMethod();
  const double bw = br - bl, bh = bb - bt;
  const TFMatrix m = g->GetTransform();
  auto toPixel = [&](const TFPoint& p) -> TciDevPoint {
    if (boxUnits) return {std::round(bw / 100 * p.X + bl), std::round(bh / 100 * p.Y + bt)};
    return xf_(FPointXMat(p, m));
  };
  if (g->GetLinear()) {
    const TciDevPoint p1 = toPixel(g->GetPoint1()), p2 = toPixel(g->GetPoint2());
    const double dx = p2.X - p1.X, dy = p2.Y - p1.Y, d2 = dx * dx + dy * dy;
    if (std::lround(p1.X) == std::lround(p2.X) && std::lround(p1.Y) == std::lround(p2.Y)) {
      const uint32_t first = col.front();
      PaintArea(all, counts, [first](int, int, uint32_t) { return first; });
      return;
    }
    PaintArea(all, counts, [&](int x, int y, uint32_t) {
      return StopsAt(pos, col, Spread(((x + 0.5 - p1.X) * dx + (y + 0.5 - p1.Y) * dy) / d2, spread));
    });
    return;
  }
  // Radial: an ellipse round the centre; the colours run from the
  // focus (the first stop) out to the ellipse (the last); beyond it they
  // go on by the spread method (padded: the last stop).
  TciDevPoint c = toPixel(g->GetPoint1());
  const TciDevPoint focus = toPixel(g->GetPoint2());
  double rx, ry;
  if (boxUnits) {
    rx = std::ceil(g->GetV4() * bw / 100);
    ry = bw != bh ? std::ceil(g->GetV4() * bh / 100) : rx;
  } else {
    const TFPoint o = g->GetPoint1();
    const double r = g->GetV4();
    double l = 1e300, t = 1e300, rr = -1e300, b = -1e300;
    for (const TFPoint& q : {TFPoint{o.X + r, o.Y, 0}, TFPoint{o.X, o.Y + r, 0}, TFPoint{o.X - r, o.Y, 0},
                             TFPoint{o.X, o.Y - r, 0}}) {
      const TciDevPoint d = toPixel(q);
      l = std::min(l, d.X), t = std::min(t, d.Y), rr = std::max(rr, d.X), b = std::max(b, d.Y);
    }
    c = {(l + rr) / 2, (t + b) / 2};
    rx = (rr - l) / 2, ry = (b - t) / 2;
  }
  if (!(rx > 0 && ry > 0)) {
    const uint32_t last = col.back();
    PaintArea(all, counts, [last](int, int, uint32_t) { return last; });
    return;
  }
  // The focus in the unit circle of the ellipse; a focus outside it
  // is taken to its edge.
  double fx = (focus.X - c.X) / rx, fy = (focus.Y - c.Y) / ry;
  if (const double fl = std::hypot(fx, fy); fl > 0.999) fx *= 0.999 / fl, fy *= 0.999 / fl;
  PaintArea(all, counts, [&](int x, int y, uint32_t) {
    const double px = (x + 0.5 - c.X) / rx, py = (y + 0.5 - c.Y) / ry;
    if (spread == smPad && px * px + py * py >= 1) return col.back();
    // The ray from the focus through the pixel meets the circle at
    // focus + t (pixel - focus); the pixel lies at 1 / t of the way.
    const double dx = px - fx, dy = py - fy;
    const double a = dx * dx + dy * dy;
    if (a <= 0) return col.front();
    const double bq = 2 * (fx * dx + fy * dy), cq = fx * fx + fy * fy - 1;
    const double t = (-bq + std::sqrt(std::max(0.0, bq * bq - 4 * a * cq))) / (2 * a);
    return StopsAt(pos, col, Spread(t > 0 ? 1 / t : 1, spread));
  });
}

// Pattern tiles walked over the area's box from the grid's origin, each
// the pattern's entities scaled from their container box onto the tile,
// kept inside the area.
void Drawer::TilePattern(TciCADStylePattern* p, TFRect box, const std::vector<TciDevPoint>& all,
                         const std::vector<int>& counts) {
  if (dev_.Measuring() || dev_.Pixels().empty()) {
    dev_.PolyPolygon(all, counts, true);
    return;
  }
  // Patterns whose entities fill with patterns go this deep.
  if (tiling_ >= 4) return;
  TFPoint o = p->GetPoint1(), s = p->GetSize();
  if (p->GetUnits() == sfObjectBoundingBox) {
    const double kx = (box.Right - box.Left) / 100, ky = (box.Top - box.Bottom) / 100;
    // Percentages of the box from its left and top edges.
    o = {box.Left + o.X * kx, box.Top - o.Y * ky, 0};
    s = {s.X * kx, s.Y * ky, 0};
  }
  if (!(s.X > 0 && s.Y > 0) || !std::isfinite(s.X + s.Y + o.X + o.Y)) return;
  const double x0 = o.X + s.X * std::floor((box.Left - o.X) / s.X);
  const double y0 = o.Y + s.Y * std::floor((box.Top - o.Y) / s.Y);
  box.Left = std::min(box.Left, o.X), box.Right = std::max(box.Right, o.X);
  box.Bottom = std::min(box.Bottom, o.Y), box.Top = std::max(box.Top, o.Y);
  const double cols = std::ceil((box.Right - box.Left) / s.X), rows = std::ceil((box.Top - box.Bottom) / s.Y);
  // A pattern too fine for its area is not drawn tile by tile.
  if (!((cols + 1) * (rows + 1) <= 40000)) return;
  TFRect cb = p->GetContainerBox();
  if (IsBadRect(cb)) return;
  const double cw = cb.Right - cb.Left, ch = cb.Top - cb.Bottom;
  TFMatrix scale = cnstIdentityMat;
  scale.M[0][0] = cw > 0 ? s.X / cw : 1;
  scale.M[1][1] = ch > 0 ? s.Y / ch : 1;
  scale.M[3][0] = -cb.Left * scale.M[0][0];
  scale.M[3][1] = -cb.Bottom * scale.M[1][1];
  // The tiles are drawn over the area's pixels, then everything outside
  // the area gets back what lay there.
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& q : all) l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
  const int px0 = std::max(dev_.ClipLeft(), int(std::floor(std::max(l, -1e9)))),
            px1 = std::min(dev_.ClipRight(), int(std::ceil(std::min(r, 1e9))));
  const int py0 = std::max(dev_.ClipTop(), int(std::floor(std::max(t, -1e9)))),
            py1 = std::min(dev_.ClipBottom(), int(std::ceil(std::min(b, 1e9))));
  if (px0 > px1 || py0 > py1) return;
  const int w = dev_.Width();
  std::vector<uint32_t>& px = dev_.Pixels();
  std::vector<uint32_t> before;
  for (int y = py0; y <= py1; ++y)
    before.insert(before.end(), px.begin() + (long(y) * w + px0), px.begin() + (long(y) * w + px1 + 1));
  const TciCADIterate saved = rec_;
  const Xf savedXf = xf_;
  const uint32_t savedPixel = pixel_;
  const std::array<int, 4> clip{dev_.ClipLeft(), dev_.ClipTop(), dev_.ClipRight(), dev_.ClipBottom()};
  const double cull[4] = {cl_, ct_, cr_, cb_};
  dev_.SetSelection(nullptr);
  dev_.SetClip(px0, py0, px1, py1);
  cl_ = px0 - 2, ct_ = py0 - 2, cr_ = px1 + 2, cb_ = py1 + 2;
  ++tiling_;
  // The tiles reach a vector picture through the area's pixels below.
  dev_.PauseVector();
  struct Back {
    Drawer& d;
    bool paused = true;
    void Resume() {
      if (paused) d.dev_.ResumeVector();
      paused = false;
    }
    ~Back() {
      --d.tiling_;
      Resume();
    }
  } back{*this};
  for (int row = 0; row <= int(rows); ++row)
    for (int column = 0; column <= int(cols); ++column) {
      TFMatrix move = cnstIdentityMat;
      move.M[3][0] = x0 + column * s.X;
      move.M[3][1] = y0 - row * s.Y;
      rec_ = saved;
      rec_.Matrix = Compose(Compose(scale, move), saved.Matrix);
      p->Iterate(conv_, [this](TciDXFEntity* e) { return Entity(e); },
                 [this](TciDXFEntity* e) { return Finish(e); });
    }
  rec_ = saved;
  xf_ = savedXf;
  pixel_ = savedPixel;
  dev_.SetPen(pixel_, dev_.PenWidth());
  pic_.SetPenWidth(1);
  dev_.SetBrush(pixel_);
  dev_.SetClip(clip[0], clip[1], clip[2], clip[3]);
  cl_ = cull[0], ct_ = cull[1], cr_ = cull[2], cb_ = cull[3];
  std::vector<uint32_t> tiles;
  for (int y = py0; y <= py1; ++y) {
    const auto row = px.begin() + (long(y) * w + px0);
    tiles.insert(tiles.end(), row, row + (px1 - px0 + 1));
    std::copy(before.begin() + long(y - py0) * (px1 - px0 + 1), before.begin() + long(y - py0 + 1) * (px1 - px0 + 1),
              row);
  }
  if (!vp_) dev_.SetSelection(pic_.SelectionMatrix);
  back.Resume();
  PaintArea(all, counts, [&](int x, int y, uint32_t) {
    return tiles[std::size_t(y - py0) * std::size_t(px1 - px0 + 1) + std::size_t(x - px0)];
  });
}

// Sutherland-Hodgman against the half plane x*ux + y*uy >= t (or <= t).
std::vector<TciDevPoint> Drawer::ClipHalf(const std::vector<TciDevPoint>& poly, double ux, double uy, double t,
                                          bool above) {
  std::vector<TciDevPoint> out;
  if (poly.empty()) return out;
  auto in = [&](const TciDevPoint& p) {
    const double v = p.X * ux + p.Y * uy;
    return above ? v >= t : v <= t;
  };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const TciDevPoint& a = poly[i];
    const TciDevPoint& b = poly[(i + 1) % poly.size()];
    const bool ia = in(a), ib = in(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      const double va = a.X * ux + a.Y * uy, vb = b.X * ux + b.Y * uy;
      const double s = (t - va) / (vb - va);
      out.push_back({a.X + (b.X - a.X) * s, a.Y + (b.Y - a.Y) * s});
    }
  }
  return out;
}

// ---- images ----

// The area in the background colour (in every draw mode), then its
// frame. The selection matrix gets the frame only.
void Drawer::DrawWipeout(TciCADWipeout* w) {
  scratch_.clear();
  for (const TFPoint& p : w->Area()) scratch_.push_back(xf_(p));
  if (scratch_.size() < 3) return;
  dev_.SetSelection(nullptr);
  dev_.SetBrush(WinColorToPixel(pic_.GetBackgroundColor()));
  dev_.Polygon(scratch_.data(), int(scratch_.size()), true);
  dev_.SetBrush(pixel_);
  if (!vp_ && !dev_.Measuring()) dev_.SetSelection(pic_.SelectionMatrix);
  // The drawing's wipeout settings may hide the frames.
  if (frames_.Wipeout < 0) frames_.Wipeout = pic_.Converter() && pic_.Converter()->GetHideWipeouts() ? 0 : 1;
  if (frames_.Wipeout == 0) return;
  scratch_.push_back(scratch_.front());
  Path(scratch_);
}

// An image inside its clip boundary (when images are shown at all), then,
// for an image with a boundary of two points or more and while the
// drawing shows image frames, its frame: the outline it is cut to (its
// corners when clipping is off). An image with no boundary has no frame.
void Drawer::DrawImageEnt(TciDXFImageEnt* im) {
  if (pic_.ShowImages) DrawImage(im);
  if (im->ClipVertices.size() < 2) return;
  if (frames_.Image < 0) frames_.Image = !pic_.Converter() || pic_.Converter()->GetDisplayImageFrame() ? 1 : 0;
  if (frames_.Image == 0) return;
  scratch_.clear();
  if (im->ClippingOn && im->PolyPoints.size() >= 3)
    for (const TFPoint& p : im->PolyPoints) scratch_.push_back(xf_(p));
  else
    for (const TFPoint& p : {im->Point, im->Point1(), im->Point3(), im->Point2()}) scratch_.push_back(xf_(p));
  scratch_.push_back(scratch_.front());
  Path(scratch_);
}

// The picture, or its reduced copy when the image shows at a quarter of
// its pixel size or less (an eighth with crmDoubleCache) along both
// edges. Measuring needs no copy.
const platform::Bitmap& Drawer::Raster(TciDXFImageEnt* im, const platform::Bitmap& pic) {
  const TciCachingRasterMode mode = pic_.CachingRasterMode;
  if ((mode != crmCache && mode != crmDoubleCache) || dev_.Measuring()) return pic;
  const TciDevPoint o = xf_(im->Point), a = xf_(im->Point1()), b = xf_(im->Point2());
  const double d1 = std::hypot(a.X - o.X, a.Y - o.Y), d3 = std::hypot(b.X - o.X, b.Y - o.Y);
  const double w = pic.Width(), h = pic.Height();
  int kind = 0;
  if (mode == crmDoubleCache && d1 <= w / 8 && d3 <= h / 8)
    kind = 8;
  else if (d1 <= w / 4 && d3 <= h / 4)
    kind = 4;
  const platform::Bitmap* little = kind ? im->LittleFor(kind) : nullptr;
  return little && !little->Empty() ? *little : pic;
}

void Drawer::DrawImage(TciDXFImageEnt* im) {
  const auto& shown = im->Picture();
  const TFPoint p = im->Point, u = im->UVector, v = im->VVector;
  const double w = im->Size.X, h = im->Size.Y;
  const TciDevPoint o = xf_(p), ou = xf_({p.X + u.X, p.Y + u.Y, p.Z + u.Z}),
                    ov = xf_({p.X + v.X, p.Y + v.Y, p.Z + v.Z});
  // No picture: nothing (its frame is the frame rule's).
  if (!shown || shown->Empty()) return;
  const platform::Bitmap& pic = Raster(im, *shown);
  // One picture pixel spans (Size / picture size) entity pixels; rows of
  // the picture run top-down, the V vector upwards.
  const double sx = w / pic.Width(), sy = h / pic.Height();
  const TciDevPoint du{(ou.X - o.X) * sx, (ou.Y - o.Y) * sx};
  const TciDevPoint dvUp{(ov.X - o.X) * sy, (ov.Y - o.Y) * sy};
  const TciDevPoint top{o.X + dvUp.X * pic.Height(), o.Y + dvUp.Y * pic.Height()};
  const TciDevPoint dv{-dvUp.X, -dvUp.Y};
  std::vector<TciDevPoint> clip;
  if (im->ClippingOn && im->PolyPoints.size() >= 3)
    for (const TFPoint& q : im->PolyPoints) clip.push_back(xf_(q));
  // The device's pixel centres sample the picture: shift by half a pixel.
  const TciDevPoint origin{top.X - 0.5, top.Y - 0.5};
  dev_.StretchImage(pic.Bits(), pic.Width(), pic.Height(), origin, du, dv, im->GetTransparency(),
                    WinColorToPixel(im->TransparentColor), clip.empty() ? nullptr : &clip);
  // A monochrome picture on a black background: its box is inverted, so
  // that its black ink shows white.
  if (im->GetMnChrome() && (pic_.GetBackgroundColor() & 0xFFFFFF) == 0) {
    const TciDevPoint c[4] = {o, xf_(im->Point1()), xf_(im->Point2()), xf_(im->Point3())};
    double x0 = c[0].X, x1 = c[0].X, y0 = c[0].Y, y1 = c[0].Y;
    for (const TciDevPoint& q : c) {
      x0 = std::min(x0, q.X), x1 = std::max(x1, q.X);
      y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    }
    const int W = dev_.Width(), H = dev_.Height();
    const int l = std::max(0, int(std::lround(x0))), r = std::min(W - 1, int(std::lround(x1)) - 1);
    const int t = std::max(0, int(std::lround(y0))), b = std::min(H - 1, int(std::lround(y1)) - 1);
    std::vector<uint32_t>& px = dev_.Pixels();
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        uint32_t& p = px[std::size_t(y) * std::size_t(W) + std::size_t(x)];
        p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
      }
  }
}

// ---- texts ----

TciTextStyle* Drawer::TextStyle(const TciDXFStyle* s) {
  TciSHXFontList* list = pic_.Fonts();
  if (!list) return nullptr;
  std::string font = s ? s->GetPrimaryFontName() : std::string();
  std::string big = s ? s->BigFont : std::string();
  const bool vertical = s && s->IsVertical();
  // TrueType faces are drawn with the list's default SHX font and the
  // Japanese big font.
  const std::string ext = Upper(platform::ExtractFileExt(font));
  if (font.empty() || (ext != ".SHX" && !ext.empty())) {
    font = list->GetDefaultFontName();
    if (big.empty()) big = "cibigfont.shx";
  }
  const std::string key = font + "|" + big + "|" + (vertical ? "V" : "H");
  auto it = styles_.find(key);
  if (it != styles_.end()) return it->second;
  // The font list outlives the drawing (a preview repaints with the same
  // list): the style an earlier drawing made for this key is used again,
  // so repainting adds nothing to the list.
  const std::string name = "QZPIC " + key;
  TciStringList& known = list->GetStyles();
  for (int i = 0; i < known.Count(); ++i)
    if (known.Get(i) == name) return styles_[key] = static_cast<TciTextStyle*>(known.Object(i));
  TciTextStyle* st = list->AddStyle(name, font, big, vertical, false, false, 0, 1);
  styles_[key] = st;
  return st;
}

// A text for a style with a big font: Shift-JIS bytes, which the big
// font's escape ranges take.
std::string Drawer::BytesOf(const std::string& s, uint8_t codes) const {
  std::string bytes = conv_->HeadVars.Version >= acR2007 ? platform::Utf8ToCp932(s) : s;
  if (codes != 0) bytes = EscapesToBytes(bytes, codes);
  return ReplaceByteCodes(bytes);
}

std::u16string Drawer::TextOf(const std::string& s, uint8_t codes) const {
  return StoredTextForFont(s, conv_->HeadVars.Version >= acR2007, codes);
}

// The TrueType face of a style (its file .ttf/.ttc/.otf, or a face name
// without a file); nil for SHX styles.
TciTextGlyph* Drawer::TrueType(const TciDXFStyle* s) {
  if (!s) return nullptr;
  const std::string file = s->GetPrimaryFontName();
  const std::string ext = Upper(platform::ExtractFileExt(file));
  const bool ttf = ext == ".TTF" || ext == ".TTC" || ext == ".OTF" || (file.empty() && !s->FontName.empty());
  if (!ttf) return nullptr;
  std::string face = s->FontName;
  if (face.empty()) face = GetFontNameWithoutStyle(GetFontNameByFileName(file));
  if (face.empty()) return nullptr;
  auto it = glyphs_.find(face);
  if (it == glyphs_.end()) {
    auto tg = std::make_unique<TciTextGlyph>();
    tg->SetFontParams(face, 0);
    it = glyphs_.emplace(face, std::move(tg)).first;
  }
  return it->second.get();
}

// A run in a TrueType face: its glyphs' contours in glyph units, the
// reference height as the text's height. False when the face cannot be
// opened or lacks one of the characters (the SHX fonts take over).
bool Drawer::ShapeTrueType(TciTextGlyph* tg, const std::u16string& wide, TextRun& run) {
  std::u16string text = wide;
  SubstituteMissingDiameter(text, [tg](char16_t c) { return FaceDraws(tg, c); });
  if (!tg->LoadedW("", text) || !(tg->Koef > 0)) return false;
  run.lines.clear();
  double x = 0;
  for (char16_t c : text) {
    const TciGlyph* g = tg->GetGlyph(c);
    if (!g || (g->Contours.empty() && c != u' ' && c != 0x3000)) {
      run.lines.clear();
      return false;
    }
    for (const auto& contour : g->Contours) {
      std::vector<TF2DPoint> line;
      line.reserve(contour.size());
      for (const TciGlyphPoint& p : contour) line.push_back({x + p.X, p.Y});
      run.lines.push_back(std::move(line));
    }
    x += g->Right - g->Left;
  }
  run.params = TciFontParams{};
  run.params.Above = kGlyphHeight / tg->Koef;
  run.params.Below = std::fabs(double(tg->Descent));
  run.params.Width = x;
  run.filled = true;
  return true;
}

// A run of text as font-unit polylines (bulge arcs flattened).
bool Drawer::Shape(const TciDXFStyle* style, const std::u16string& text, const std::string& raw, TextRun& run,
                   uint8_t codes) {
  if (TciTextGlyph* tg = TrueType(style); tg && !text.empty() && ShapeTrueType(tg, text, run)) return true;
  run.filled = false;
  TciTextStyle* st = TextStyle(style);
  if (!st || text.empty()) return false;
  TList pts;
  TciFontParams params;
  bool ascii = true;
  for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Escapes may stand for characters beyond ASCII.
  if (ascii && codes != 0 && HasTextEscapes(raw))
    for (char c : EscapesToBytes(raw, codes)) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // A big font that was not found stands as the default font: then the
  // characters go by their code points.
  const bool bytes = !ascii && !st->BigFontPath.empty() && st->BigFontPath != pic_.Fonts()->GetDefaultFontPath();
  const std::string rawBytes = bytes ? BytesOf(raw, codes) : std::string();
  const bool ok = bytes ? GetSHXTextFromStyle(pic_.Fonts(), st, rawBytes, u"", 0, 0, 0, &pts, 0, params)
                        : GetSHXTextFromStyle(pic_.Fonts(), st, "", text, 0, 0, 0, &pts, 0, params);
  run.params = params;
  LinesFromPoints(pts, run);
  // Drawing gives the ink box only; the advance comes from the measure.
  TciFontParams box;
  if (ok && (bytes ? GetSHXTextBoxFromStyle(pic_.Fonts(), st, rawBytes, u"", 0, 0, 0, box)
                   : GetSHXTextBoxFromStyle(pic_.Fonts(), st, "", text, 0, 0, 0, box)))
    run.params.Width = box.Advance;
  return ok;
}

// SHX outline points (pen up starts a piece; bulges flattened) into a
// run's polylines; the points are freed.
void Drawer::LinesFromPoints(TList& pts, TextRun& run) {
  run.lines = SHXPointsToLines(pts);
  ClearRecordList(&pts);
}

// Draws a run through the matrix text units -> world (the walk's
// record and the view follow).
void Drawer::EmitRun(const TextRun& run, const TFMatrix& local) {
  const Xf t = Xf::From(Compose(Compose(local, rec_.Matrix), view_));
  if (run.filled) {
    std::vector<TciDevPoint> all;
    std::vector<int> counts;
    for (const auto& line : run.lines) {
      for (const TF2DPoint& p : line) all.push_back(t(p.X, p.Y));
      counts.push_back(int(line.size()));
    }
    // Filled and outlined with the pen, as a glyph is drawn: small
    // texts keep their thin stems.
    dev_.SetBrush(pixel_);
    dev_.PolyPolygon(all, counts, false);
    dev_.PolyPolyline(all, counts);
    return;
  }
  for (const auto& line : run.lines) {
    scratch_.clear();
    for (const TF2DPoint& p : line) scratch_.push_back(t(p.X, p.Y));
    if (scratch_.size() == 1) dev_.Pixel(scratch_[0].X, scratch_[0].Y);
    else dev_.Polyline(scratch_);
  }
}

// A 2D placement (scale, skew, mirror, turn, move) in a plane.
TFMatrix Drawer::Placement(double sx, double sy, double skew, double angle, const TFPoint& at,
                           const TFPoint& extrusion) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  TFMatrix m;
  // x axis: (sx, 0) turned; y axis: (skew, sy) turned.
  m.M[0][0] = sx * ca, m.M[0][1] = sx * sa;
  m.M[1][0] = skew * ca - sy * sa, m.M[1][1] = skew * sa + sy * ca;
  m.M[2][2] = 1;
  m.M[3][0] = at.X, m.M[3][1] = at.Y, m.M[3][2] = at.Z;
  return Compose(m, OcsMatrix(extrusion));
}

bool Drawer::ShowsInInsert(const TciDXFAttdef& a) const {
  const int32_t flags = a.GetFlags();
  if (flags == 0 || (flags & 4)) return false;
  if (flags & 2) return true;
  for (int i = 0; i < rec_.Insert->GetCount(); ++i)
    if (auto* attrib = dynamic_cast<const TciDXFAttdef*>(rec_.Insert->GetEntity(i)); attrib && attrib->Tag == a.Tag)
      return false;
  return true;
}

void Drawer::DrawText(TciDXFText* t) {
  if (t->GetEntType() != ekText) {
    auto* a = static_cast<TciDXFAttdef*>(t);
    if (a->IsInvisible()) return;
    // A definition inside an insert shows its value unless its flags are
    // 0 or ask for verifying, or (not constant) an attribute of the
    // insert carries its tag.
    if (t->GetEntType() == ekAttdef && rec_.Insert && !ShowsInInsert(*a)) return;
  }
  std::string s = t->Text;
  if (t->GetEntType() == ekAttdef && !(t->GetFlags() & 2) && !rec_.Insert) s = static_cast<TciDXFAttdef*>(t)->Tag;
  // A negative height draws at its size; a zero width factor draws nothing.
  const double height = std::fabs(t->Height);
  if (s.empty() || height == 0 || t->XScale == 0) return;
  // Under- and overlined texts are laid out as multi-line texts.
  if (const auto inner = t->ToMText(s)) {
    DrawMText(inner.get());
    return;
  }
  const TciDXFStyle* style = t->GetStyle();
  if (!style) style = FindStyle(conv_, t->StyleName);
  TextRun run;
  // A single-line text's escapes are its characters.
  const uint8_t codes = SingleLineTextCodes(conv_);
  const std::u16string text = TextOf(s, codes);
  const bool shaped = Shape(style, text, s, run, codes);
  double above = run.params.Above > 0 ? run.params.Above : (run.params.Top > 0 ? run.params.Top : 1);
  const double k = height / above;
  double width = (shaped ? run.params.Width : 0.6 * above * double(text.size())) * k * t->XScale;
  if (!shaped) {
    // Without fonts: the text's frame.
    run.lines = {{{0, 0}, {width / k / t->XScale, 0}, {width / k / t->XScale, above}, {0, above}, {0, 0}}};
  }
  double xs = k * t->XScale, ys = k;
  double angle = t->Rotation * kPi / 180;
  TFPoint at = t->Point;
  double dx = 0, dy = 0;
  const bool second = (t->HAlign != 0 || t->VAlign != 0) && t->HasPoint1();
  if (second) at = t->Point1;
  if ((t->HAlign == 3 || t->HAlign == 5) && t->HasPoint1()) {
    // Aligned and fit: between the two points.
    at = t->Point;
    const double L = std::hypot(t->Point1.X - t->Point.X, t->Point1.Y - t->Point.Y);
    angle = std::atan2(t->Point1.Y - t->Point.Y, t->Point1.X - t->Point.X);
    if (width > 0 && L > 0) {
      const double f = L / width;
      xs *= f;
      if (t->HAlign == 3) ys *= f;
      width = L;
    }
  } else if (second) {
    // Without its second point a text stays left-aligned on its base line.
    switch (t->HAlign) {
      case 1: case 4: dx = -width / 2; break;
      case 2: dx = -width; break;
      default: break;
    }
    const double h = height;
    if (t->HAlign == 4) dy = -h / 2;
    else
      switch (t->VAlign) {
        case 1: dy = run.params.Below * k; break;
        case 2: dy = -h / 2; break;
        case 3: dy = -h; break;
        default: break;
      }
  }
  // Backward and upside down, by the text's own flags or its style's.
  const uint8_t generation = uint8_t((t->Generation | (style ? style->TextGenFlags : 0)) & 6);
  if (generation & 2) xs = -xs, dx = -dx;
  if (generation & 4) ys = -ys, dy = -dy;
  const double skew = std::tan(t->Oblique * kPi / 180) * ys;
  // Offsets are in the text's turned axes.
  const double ca = std::cos(angle), sa = std::sin(angle);
  const TFPoint origin{at.X + dx * ca - dy * sa, at.Y + dx * sa + dy * ca, at.Z};
  const TFMatrix local = Placement(xs, ys, skew, angle, origin, t->GetExtrusion());
  // A text whose font would be less than 2 pixels high (1.6 times its
  // height at the drawing's scale) is its extents filled and outlined.
  const Xf upright = Xf::From(Compose(Compose(Placement(1, 1, 0, angle, origin, t->GetExtrusion()), rec_.Matrix), view_));
  const TciDevPoint b0 = upright(0, 0), b1 = upright(0, height);
  if (std::lround(std::hypot(b1.X - b0.X, b1.Y - b0.Y) * 1.6) < 2) {
    const double right = shaped ? run.params.Width : width / k / t->XScale;
    const Xf box = Xf::From(Compose(Compose(local, rec_.Matrix), view_));
    const TciDevPoint q[4] = {box(0, -run.params.Below), box(right, -run.params.Below), box(right, above),
                              box(0, above)};
    // Filled and outlined, so that a box thinner than a pixel shows.
    dev_.SetBrush(pixel_);
    dev_.Polygon(q, 4, true);
    dev_.Polyline({q[0], q[1], q[2], q[3], q[0]});
    return;
  }
  EmitRun(run, local);
}

// A shape: its glyph in the shape files of the drawing's shape styles,
// placed like a text whose height is the shape's size.
void Drawer::DrawShape(TciDXFShape* sh) {
  TciSHXFontList* list = pic_.Fonts();
  if (!list || sh->Height <= 0) return;
  if (!shapeStylesAdded_) {
    shapeStylesAdded_ = true;
    RegisterShapeFiles(list, conv_);
  }
  uint16_t code = uint16_t(sh->ShapeNumber);
  std::string name = sh->ShapeName, font;
  if (!FindShape(list, code, name, font)) return;
  TList pts;
  TciFontParams params;
  if (!DrawSHXText(list, font, "", std::u16string(1, char16_t(code)), 0, false, false, &pts, 0, params)) {
    TextRun none;
    LinesFromPoints(pts, none);
    return;
  }
  TextRun run;
  LinesFromPoints(pts, run);
  // Shape units scale by the size itself.
  const double k = sh->Height;
  const double skew = std::tan(sh->Oblique * kPi / 180) * k;
  EmitRun(run, Placement(k * (sh->XScale != 0 ? sh->XScale : 1), k, skew, sh->Rotation * kPi / 180, sh->Point,
                         sh->GetExtrusion()));
}

// Runs measured by the glyphs drawn here (the style's font takes every
// run).
TciRunMeasurer Drawer::RunMeasurer(const TciDXFStyle* style) {
  return [this, style](const TciMTextFormat&, const std::string& text) {
    TextRun run;
    TciRunMetrics r;
    const std::u16string wide = TextOf(text);
    if (wide.empty() || !Shape(style, wide, text, run)) return EstimateRunMetrics({}, text);
    const double above = run.params.Above > 0 ? run.params.Above : (run.params.Top > 0 ? run.params.Top : 1);
    r.Advance = run.params.Width / above;
    r.Below = std::fabs(run.params.Below) / above;
    if (!run.filled) r.Rise = RiseOf(run.params);
    return r;
  };
}

void Drawer::DrawMText(TciDXFMText* m) {
  if (m->Height <= 0) return;
  const TciDXFStyle* style = FindStyle(conv_, m->StyleName);
  TciMTextLayoutParams params;
  params.Width = m->Width;
  params.Attach = m->Attach;
  params.Height = m->Height;
  params.LineSpacing = m->LineSpacing;
  params.ExactSpacing = m->LineSpacingStyle == 2;
  params.Hyphenation = m->Hyphenation;
  const TciMTextFormat base = FormatOfStyle(style, m->Height);
  EmitLayout(LayoutMText(TciMTextParser().Parse(m->Text, base), params, RunMeasurer(style)), style,
             m->GetTextMatrix());
}

// A tolerance: its cell texts in its dimension style's text, its frames
// in its frame colour (by block: the tolerance's own colour).
void Drawer::DrawTolerance(TciDXFTolerance* t) {
  const TciMTextFormat base = ToleranceFormat(conv_, *t);
  const TciDXFStyle* style = FindStyle(conv_, "");
  if (TciDXFTable* ds = conv_->Table("DIMSTYLE", false))
    if (auto* d = dynamic_cast<TciDXFDimensionStyle*>(
            ds->FindEntByName(t->DimStyleName.empty() ? "STANDARD" : t->DimStyleName));
        d && d->GetTXSTY())
      style = d->GetTXSTY();
  const TciColorCAD frame = t->GetDimlineColor();
  const bool byBlock = frame.Active == acIndexColor && frame.Color == 0;
  const uint32_t framePixel =
      byBlock ? pixel_ : WinColorToPixel(pic_.DrawColor(t, rec_.Insert, ConvertColorCADToRGB(frame), frame));
  EmitLayout(LayoutTolerance(t->Text, base, RunMeasurer(style)), style, t->GetTextMatrix(), framePixel);
}

// The runs in the pen's colour; the strokes in `strokePixel` (0: the
// pen's too).
void Drawer::EmitLayout(const TciMTextLayout& layout, const TciDXFStyle* style, const TFMatrix& toWorld,
                        uint32_t strokePixel) {
  for (const TciMTextPlacedRun& r : layout.Runs) {
    TextRun run;
    const std::u16string text = TextOf(r.Text);
    const double h = r.Format.Height;
    if (text.empty() || h <= 0 || !Shape(style, text, r.Text, run)) continue;
    const double above = run.params.Above > 0 ? run.params.Above : (run.params.Top > 0 ? run.params.Top : 1);
    const double k = h / above, xs = k * (r.Format.XScale > 0 ? r.Format.XScale : 1);
    const double skew = std::tan(r.Format.Oblique * kPi / 180) * k;
    EmitRun(run, Compose(Placement(xs, k, skew, 0, {r.X, r.Y, 0}, {0, 0, 1}), toWorld));
    // Under- and overlines.
    if (r.Format.Style & mvBit(fmUnderline)) MTextStroke({r.X, r.Y - 0.2 * h}, {r.X + r.Width, r.Y - 0.2 * h}, toWorld);
    if (r.Format.Style & mvBit(fmStrikeOut)) MTextStroke({r.X, r.Y + 1.2 * h}, {r.X + r.Width, r.Y + 1.2 * h}, toWorld);
  }
  const uint32_t pen = dev_.PenColor();
  if (strokePixel != 0) dev_.SetPen(strokePixel, dev_.PenWidth());
  for (const TciMTextStroke& s : layout.Strokes) MTextStroke(s.A, s.B, toWorld);
  if (strokePixel != 0) dev_.SetPen(pen, dev_.PenWidth());
}

void Drawer::MTextStroke(const TF2DPoint& a, const TF2DPoint& b, const TFMatrix& toWorld) {
  Path({xf_(FPointXMat({a.X, a.Y, 0}, toWorld)), xf_(FPointXMat({b.X, b.Y, 0}, toWorld))});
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
  const TciHeadVarStruct& v = conv_->HeadVars;
  auto unit = [](TFPoint p, const TFPoint& fallback) {
    const double l = std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z);
    if (!(l > 1e-12) || !std::isfinite(l)) return fallback;
    return TFPoint{p.X / l, p.Y / l, p.Z / l};
  };
  const TFPoint x = unit(v.UCSXDir, {1, 0, 0});
  TFPoint y = unit(v.UCSYDir, {0, 1, 0});
  TFPoint z{x.Y * y.Z - x.Z * y.Y, x.Z * y.X - x.X * y.Z, x.X * y.Y - x.Y * y.X};
  if (!(z.X * z.X + z.Y * z.Y + z.Z * z.Z > 1e-24)) {
    // Parallel axes: the drawing's own ones.
    return m;
  }
  z = unit(z, {0, 0, 1});
  y = {z.Y * x.Z - z.Z * x.Y, z.Z * x.X - z.X * x.Z, z.X * x.Y - z.Y * x.X};
  const TFPoint rows[4] = {x, y, z, v.UCSOrigin};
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
  // Round a page shown lies grey.
  device.Fill(WinColorToPixel(GetIsCurLayoutShowPlot() ? 0xC0C0C0 : GetDrawBackgroundColor()));
  drawn_ = 0;
  // The one-pixel shortcut compares with the last pixel of this drawing
  // only: the device was just filled.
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
  if (GetIsCurLayoutShowPlot()) DrawPaperSpace(device);
  device.SetSelection(SelectionMatrix);
  Drawer d(*this, device, conv_, false, drawMatrix_ ? &*drawMatrix_ : nullptr);
  d.Run(layout_);
  drawn_ = d.drawn;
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
  View.Fit(FitBox(), rect.Left, rect.Top, w, h);
  Drawer d(*this, device, conv_);
  d.Clip(std::max(device.ClipLeft(), rect.Left), std::max(device.ClipTop(), rect.Top),
         std::min(device.ClipRight(), rect.Left + w - 1), std::min(device.ClipBottom(), rect.Top + h - 1));
  d.Run(layout_);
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
