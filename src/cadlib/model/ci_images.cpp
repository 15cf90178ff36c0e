#include "cadlib/model/ci_images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "cadlib/base/ci_device_caps.h"
#include "cadlib/base/ci_model_routines.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/base/ci_papers.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/xml/ci_xml.h"
#include "platform/picture_file.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kImageDef{"TciDXFImageDef", TciDXFOwneredItem::StaticClass()};
const TClassInfo kImageEnt{"TciDXFImageEnt", TciCADBasePolyline::StaticClass()};
const TClassInfo kOle2Frame{"TciDXFOle2Frame", TciDXFCustomVertex::StaticClass()};

TFPoint Add(const TFPoint& a, const TFPoint& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TFPoint Mul(const TFPoint& a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }

// The picture turned counter-clockwise by quarter turns.
platform::Bitmap RotateQuarters(const platform::Bitmap& src, int quarters) {
  quarters = ((quarters % 4) + 4) % 4;
  int w = src.Width(), h = src.Height();
  platform::Bitmap dst = quarters % 2 ? platform::Bitmap(h, w) : platform::Bitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int nx = x, ny = y;
      switch (quarters) {
        case 1: nx = y; ny = w - 1 - x; break;
        case 2: nx = w - 1 - x; ny = h - 1 - y; break;
        case 3: nx = h - 1 - y; ny = x; break;
        default: break;
      }
      dst.SetPixel(nx, ny, src.GetPixel(x, y));
    }
  return dst;
}

}  // namespace

bool IsFileOnWeb(const std::string& name) {
  return name.rfind("http://", 0) == 0 || name.rfind("www.", 0) == 0;
}

bool LoadPictureFromDisk(platform::Bitmap& picture, const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(fileName);
  if (!fs::is_regular_file(p, ec)) {
    std::size_t slash = fileName.find_last_of("\\/");
    p = fs::path(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
  }
  if (!fs::is_regular_file(p, ec)) return !picture.Empty();
  // The picture registry chooses the reader by the extension (BMP, JPEG,
  // PNG, GIF, TIFF, ICO); a file of another extension is read as the BMP or
  // JPEG its bytes show. A file that does not read leaves the picture as it was.
  const std::string ext = p.extension().string();
  if (!platform::IsPictureFileExtension(ext)) {
    picture.LoadFromFile(p);
    return !picture.Empty();
  }
  std::ifstream in(p, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return !picture.Empty();
  platform::ReadPictureBytes(ext, bytes, picture, nullptr, platform::kMaxDrawingPicturePixels);
  return !picture.Empty();
}

// ---- definitions ----

TClass TciDXFImageDef::StaticClass() { return &kImageDef; }

TFPoint TciDXFImageDef::GetSize() const {
  if (!picture_ || picture_->Empty()) return {0, 0, 0};
  return {double(picture_->Width()), double(picture_->Height()), 0};
}

std::string TciDXFImageDef::GetImageName() const {
  std::size_t cut = FileName.find_last_of(FileName.find('/') != std::string::npos ? "/:" : "\\/:");
  std::string n = cut == std::string::npos ? FileName : FileName.substr(cut + 1);
  std::size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  return n.empty() ? EntName() : n;
}

void TciDXFImageDef::LoadedInternal(TciDXFConverter* conv) {
  TciDXFOwneredItem::LoadedInternal(conv);
  if (FileName.empty() || IsFileOnWeb(FileName)) return;
  auto pic = std::make_shared<platform::Bitmap>();
  if (LoadPictureFromDisk(*pic, FileName)) picture_ = pic;
}

int TciDXFImageDef::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFOwneredItem::ToXMLNode(node, modes);
  node->AddAttribNV("FileName", FileName);
  return n + 1;
}

int TciDXFImageDef::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                TciNode* report) {
  int r = TciDXFOwneredItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id != GetXMLId("FileName")) return -1;
  FileName = AttrText(node);
  return 0;
}

// ---- images ----

TClass TciDXFImageEnt::StaticClass() { return &kImageEnt; }

TciDXFImageEnt::~TciDXFImageEnt() {
  if (def_) def_->RemoveReference(this);
}

TFPoint TciDXFImageEnt::Point1() const { return Add(Point, Mul(UVector, Size.X)); }
TFPoint TciDXFImageEnt::Point2() const { return Add(Point, Mul(VVector, Size.Y)); }
TFPoint TciDXFImageEnt::Point3() const {
  return Add(Add(Point, Mul(UVector, Size.X)), Mul(VVector, Size.Y));
}

void TciDXFImageEnt::SetPicture(std::shared_ptr<platform::Bitmap> picture) {
  picture_ = std::move(picture);
  FreeLittle();
}

void TciDXFImageEnt::FreeLittle() {
  little_.reset();
  littleKind_ = 0;
}

void TciDXFImageEnt::SetImageDef(TciDXFImageDef* def) {
  SetPicture(nullptr);
  if (def_) def_->RemoveReference(this);
  def_ = def;
  if (!def) return;
  def->AddReference(this);
  if (def->Picture() && !def->Picture()->Empty()) SetPicture(def->Picture());
  SetMonoChrome();
  SetDefaultTransparentColor(nullptr, def);
}

void TciDXFImageEnt::SetImage(const platform::Bitmap& image) {
  SetPicture(std::make_shared<platform::Bitmap>(image));
  SetMonoChrome();
  SetDefaultTransparentColor(&image, nullptr);
}

void GetColorByLeftTopPixel(const platform::Bitmap*, bool&, uint32_t&) {}

void TciDXFImageEnt::SetDefaultTransparentColor(const platform::Bitmap* graphic, const TciDXFImageDef* def) {
  TransparentColor = 0xFFFFFF;
  const platform::Bitmap* picture = def ? def->Picture().get() : graphic;
  if (!graphic && !def) return;
  bool transparent = GetTransparency();
  GetColorByLeftTopPixel(picture, transparent, TransparentColor);
  SetTransparency(transparent);
}

void TciDXFImageEnt::CreateImgLittle(int kind) {
  FreeLittle();
  if (!picture_ || picture_->Empty()) return;
  const int w = picture_->Width(), h = picture_->Height();
  // Up to about 20.1 million pixels the picture is drawn as it is.
  if (double(w) * double(h) / 16777216.0 <= 1.2) return;
  if (picture_->Monochrome()) {
    if (kind != 4 && kind != 8) return;
    little_ = std::make_unique<platform::Bitmap>(kind == 4 ? ReduceBitmap4(*picture_) : ReduceBitmap8(*picture_));
    littleKind_ = kind;
    return;
  }
  const int m = std::max(w, h);
  little_ = std::make_unique<platform::Bitmap>(
      ReduceBitmapTo(*picture_, int(int64_t(w) * 4096 / m), int(int64_t(h) * 4096 / m)));
}

const platform::Bitmap* TciDXFImageEnt::LittleFor(int kind) {
  if (!little_ || (littleKind_ != 0 && littleKind_ != kind)) CreateImgLittle(kind);
  return little_.get();
}

std::string TciDXFImageEnt::GetImageName() const {
  std::string n = EntName();
  if (!picture_) return n;
  char buf[64];
  std::snprintf(buf, sizeof buf, " %d x %d", picture_->Width(), picture_->Height());
  return n + buf;
}

bool TciDXFImageEnt::DoRotate(TciDXFConverter* conv, double angle) {
  double m = std::fmod(angle, 360.0);
  if (m < 0) m += 360;
  int a = int(std::lround(m)) / 90 * 90;
  if (a == 0) return false;
  if (!HasOwnPicture() && picture_) SetPicture(std::make_shared<platform::Bitmap>(*picture_));
  int oldWidth = picture_ ? picture_->Width() : 0;
  if (little_) *little_ = RotateQuarters(*little_, a / 90);
  if (picture_) *picture_ = RotateQuarters(*picture_, a / 90);
  TFPoint p1 = Point1(), p2 = Point2();
  TFPoint c0{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, (p1.Z + p2.Z) / 2};
  UVector = RotateFPoint(UVector, a);
  VVector = RotateFPoint(VVector, a);
  TFPoint s = RotateFPoint(Size, a);
  Size = {std::fabs(std::round(s.X * 1e9) / 1e9), std::fabs(std::round(s.Y * 1e9) / 1e9), std::fabs(s.Z)};
  p1 = Point1();
  p2 = Point2();
  TFPoint c1{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, (p1.Z + p2.Z) / 2};
  Point = {Point.X + c0.X - c1.X, Point.Y + c0.Y - c1.Y, Point.Z + c0.Z - c1.Z};
  if (ClipType == 1 && picture_ && picture_->Width() != oldWidth && ClipVertices.size() >= 2) {
    std::swap(ClipVertices[0].X, ClipVertices[0].Y);
    std::swap(ClipVertices[1].X, ClipVertices[1].Y);
  }
  if (conv) LoadedInternal(conv);
  return true;
}

void TciDXFImageEnt::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (auto* p = dynamic_cast<const TciDXFPenLine*>(&source)) AssignPenLine(*p);
  else if (auto* v = dynamic_cast<const TciDXFCustomVertex*>(&source)) Point = v->GetPoint();
  auto* im = dynamic_cast<const TciDXFImageEnt*>(&source);
  if (!im) return;
  UVector = im->UVector;
  VVector = im->VVector;
  Size = im->Size;
  ClipType = im->ClipType;
  ClippingOn = im->ClippingOn;
  ClipVertices = im->ClipVertices;
  ExportIndex = im->ExportIndex;
  ExportMode = im->ExportMode;
  imageFlags_ = im->imageFlags_;
  SetImageDef(im->def_);
  if (!def_) {
    defName_ = im->defName_;
    ImageDefHandle = im->ImageDefHandle;
  }
  if (!picture_ && im->HasOwnPicture()) {
    SetImageDef(nullptr);
    SetPicture(std::make_shared<platform::Bitmap>(*im->picture_));
  }
  // The flags as the source has them (a definition just taken, or none,
  // would have set the monochrome flag anew).
  imageFlags_ = im->imageFlags_;
  SetTransparency(im->GetTransparency());
  TransparentColor = im->TransparentColor;
  FreeLittle();
}

void TciDXFImageEnt::RemoveReferenceNotification(TciDXFEntity* e) {
  if (e == def_) {
    def_ = nullptr;
    SetPicture(nullptr);
  }
}

void TciDXFImageEnt::Link(TciDXFConverter* conv) {
  if (!def_ && ImageDefHandle != 0 && conv)
    if (TciDXFEntity* defs = conv->Objects()->FindEntByName("IMAGEDEFS")) {
      const int i = defs->IndexOfHandle(ImageDefHandle);
      if (auto* d = i >= 0 ? dynamic_cast<TciDXFImageDef*>(defs->GetEntity(i)) : nullptr) SetImageDef(d);
    }
  ImageDefHandle = 0;
  if (def_ || defName_.empty() || !conv) return;
  TciDXFEntity* defs = conv->Objects()->FindEntByName("IMAGEDEFS");
  if (auto* d = defs ? dynamic_cast<TciDXFImageDef*>(defs->FindEntByName(defName_)) : nullptr)
    SetImageDef(d);
  defName_.clear();
}

void TciDXFImageEnt::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  FreeLittle();
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
  if (!picture_ && def_ && def_->Picture() && !def_->Picture()->Empty()) SetImageDef(def_);
  PolyPoints = ClipOutline(Point, UVector, VVector, Size.Y, ClipType, ClipVertices);
}

TFRect TciDXFImageEnt::GetBox() const {
  TFRect b = TciCADBasePolyline::GetBox();
  for (const TFPoint& p : {Point, Point1(), Point2(), Point3()}) b = Union(b, PointBox(p));
  return b;
}

int TciDXFImageEnt::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciCADBasePolyline::ToXMLNode(node, modes);
  node->AddAttribNV("UVector", PointText(UVector));
  node->AddAttribNV("VVector", PointText(VVector));
  node->AddAttribNV("Size", PointText(Size));
  n += 3;
  // The clip boundary as the wipeout writes it: read back, the image shows
  // the same part of its picture.
  n += ClipBoundaryToXML(node, (modes & xmCallHelp) != 0, ClipType, 1, ClippingOn, ClipVertices);
  if (def_ || (modes & xmCallHelp)) {
    node->AddAttribNV("ImageDef", def_ ? def_->GetName() : "");
    ++n;
  }
  return n;
}

int TciDXFImageEnt::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                TciNode* report) {
  int r = TciCADBasePolyline::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (name == "UVector") return TextPoint(v, UVector) ? 0 : 1;
  if (name == "VVector") return TextPoint(v, VVector) ? 0 : 1;
  if (name == "Size") return TextPoint(v, Size) ? 0 : 1;
  if (name == "ImageDef") {
    defName_ = v;
    return 0;
  }
  if (isChild && name == "Calc") return CalcFromXML(node);
  if (name == "FileName") {
    auto pic = std::make_shared<platform::Bitmap>();
    if (LoadPictureFromDisk(*pic, v)) {
      SetPicture(pic);
      Size = {double(pic->Width()), double(pic->Height()), 0};
    }
    return 0;
  }
  return ClipBoundaryFromXML(name, node, isChild, report, ClipType, ClippingOn, ClipVertices);
}

int TciDXFImageEnt::CalcFromXML(TciNodeSample* node) {
  // The element's attributes by name; absent ones are "not given".
  auto text = [&](const char* attr, std::string& out) {
    TciNodeSample* a = node->GetAttributeByName(attr);
    if (!a) return false;
    out = AttrText(a);
    return true;
  };
  std::string v;
  double kind = -1;
  if (!text("Calc", v) || !TextDouble(v, kind)) return 1;
  const bool sized = Size.X * Size.Y != 0;
  if (kind == 0) {
    // The vectors from the corners at the end of the width and the height.
    std::string s1, s2;
    TFPoint p1, p2;
    const bool has1 = text("Point1", s1), has2 = text("Point2", s2);
    if ((has1 && !TextPoint(s1, p1)) || (has2 && !TextPoint(s2, p2))) return 1;
    if (!has1 || !has2 || !sized) return 0;
    UVector = {(p1.X - Point.X) / Size.X, (p1.Y - Point.Y) / Size.X, 0};
    VVector = {(p2.X - Point.X) / Size.Y, (p2.Y - Point.Y) / Size.Y, 0};
    return 0;
  }
  if (kind == 1) {
    // The vectors from the width and the height in drawing units, turned
    // by the angle.
    std::string sw, sh, sa;
    double w = 0, h = 0, angle = 0;
    const bool hasW = text("Width", sw), hasH = text("Height", sh), hasA = text("Angle", sa);
    if ((hasW && !TextDouble(sw, w)) || (hasH && !TextDouble(sh, h)) || (hasA && !TextDouble(sa, angle)))
      return 1;
    if (!hasW || !hasH) return 0;
    UVector = {1, 0, 0};
    VVector = {0, 1, 0};
    if (!sized) return 0;
    if (angle != 0) {
      UVector = RotateFPoint(UVector, angle);
      VVector = RotateFPoint(VVector, angle);
    }
    UVector = Mul(UVector, w / Size.X);
    VVector = Mul(VVector, h / Size.Y);
  }
  return 0;
}

int TciDXFImageEnt::GroupCountEntities() const {
  if (!picture_ || picture_->Width() <= 0 || picture_->Height() <= 0) return 0;
  TPoint last{}, size{};
  GetCountBlocksForOLEExport(picture_->Width(), picture_->Height(), GetGraphicPixelFormat(*picture_), last, size);
  return last.X < 0 || last.Y < 0 ? 0 : (last.X + 1) * (last.Y + 1);
}

bool TciDXFImageEnt::GroupExists() const {
  return GetExportImageIndex(this, ExportIndex, ExportMode != 0) == 1 && GroupCountEntities() > 1;
}

bool TciDXFImageEnt::GroupFill(TciDXFConverter* conv) {
  TciDXFGroup* group = GroupGet();
  if (!group) return false;
  if (conv)
    for (int i = GroupCountEntities(); i > 0; --i) {
      auto* point = new TciDXFPoint;
      point->SetConverter(conv);
      conv->Loads(point);
      group->Items().push_back(point);
    }
  return group->GetCount() > 0;
}

int GetExportImageIndex(const TciDXFImageEnt* image, int mode, bool flag) {
  if (!image || image->GetImageDef()) return 0;
  if (mode == -1) return 1;
  auto square = [&](const TFPoint& to) {
    double a = std::atan2(to.Y - image->Point.Y, to.X - image->Point.X) * 180 / M_PI;
    double r = std::fmod(a, 90.0);
    return std::fabs(r) < 1e-9 || std::fabs(std::fabs(r) - 90) < 1e-9;
  };
  return square(image->Point1()) && square(image->Point2()) && flag ? 1 : 2;
}

// ---- OLE frames ----

namespace {
// a * b / c rounded to the nearest, halves away from zero.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  const int64_t p = a * b;
  const int64_t q = (p < 0 ? p - c / 2 : p + c / 2) / c;
  return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}
}  // namespace

bool GetOleExtents(const IciOleObject* obj, int aspect, TPoint& size) {
  TPoint e;
  if (!obj || !obj->GetExtent(aspect, e)) return false;
  size.X = MulDivRound(e.X, GetDeviceCap(kLogPixelsX), 2540);
  size.Y = MulDivRound(e.Y, GetDeviceCap(kLogPixelsY), 2540);
  return true;
}

TClass TciDXFOle2Frame::StaticClass() { return &kOle2Frame; }

void TciDXFOle2Frame::SetPosition(const TFPoint& p) {
  Point1 = {Point1.X + p.X - Point.X, Point1.Y + p.Y - Point.Y, Point1.Z + p.Z - Point.Z};
  Point = p;
}

TFPoint TciDXFOle2Frame::GetSize() const {
  return {std::fabs(Point1.X - Point.X), std::fabs(Point1.Y - Point.Y), std::fabs(Point1.Z - Point.Z)};
}

void TciDXFOle2Frame::SetSize(const TFPoint& s) {
  auto side = [](double from, double to, double size) {
    double d = to - from;
    return from + (d > 0 ? 1 : d < 0 ? -1 : 0) * std::fabs(size);
  };
  Point1 = {side(Point.X, Point1.X, s.X), side(Point.Y, Point1.Y, s.Y), side(Point.Z, Point1.Z, s.Z)};
}

TFRect TciDXFOle2Frame::GetBox() const { return Union(PointBox(Point), PointBox(Point1)); }

void TciDXFOle2Frame::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFCustomVertex::AssignEntity(source);
  auto* f = dynamic_cast<const TciDXFOle2Frame*>(&source);
  if (!f) return;
  Aspect = f->Aspect;
  Data = f->Data;
  ObjectType = f->ObjectType;
  Mode = f->Mode;
  Point1 = f->Point1;
}

std::vector<TFPoint> TciDXFOle2Frame::FrameOutline() const {
  return {Point, {Point1.X, Point.Y, Point.Z}, Point1, {Point.X, Point1.Y, Point1.Z}, Point};
}

int TciDXFOle2Frame::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFCustomVertex::ToXMLNode(node, modes);
  node->AddAttribNV("Point1", PointText(Point1));
  return n + 1;
}

int TciDXFOle2Frame::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                 TciNode* report) {
  int r = TciDXFCustomVertex::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id != GetXMLId("Point1")) return -1;
  return TextPoint(AttrText(node), Point1) ? 0 : 1;
}

void RegisterImageClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFImageDef::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFImageDef); });
    AddClass(TciDXFImageEnt::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFImageEnt); });
    AddClass(TciDXFOle2Frame::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFOle2Frame); });
  });
}

}  // namespace cadlib
