#include "cadlib/model/ci_dictionaries.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cadlib/model/ci_book_colors.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/base/ci_papers.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {
const TClassInfo kDictionary{"TciDXFDictionary", TciDXFTable::StaticClass()};
const TClassInfo kDictionaryVar{"TciDXFDictionaryVar", &kDictionary};
const TClassInfo kDictionaryItem{"TciDXFDictionaryItem", TciDXFOwneredItem::StaticClass()};
const TClassInfo kPlotSettings{"TciDXFPlotSettings", TciDXFOwneredItem::StaticClass()};
const TClassInfo kWipeoutVariables{"TciCADWipeoutVariables", &kDictionaryItem};
const TClassInfo kRasterVariables{"TciCADRasterVariables", &kWipeoutVariables};
}  // namespace

TClass TciCADWipeoutVariables::StaticClass() { return &kWipeoutVariables; }
TClass TciCADRasterVariables::StaticClass() { return &kRasterVariables; }

TClass TciDXFDictionary::StaticClass() { return &kDictionary; }
TClass TciDXFDictionaryVar::StaticClass() { return &kDictionaryVar; }
TClass TciDXFDictionaryItem::StaticClass() { return &kDictionaryItem; }
TClass TciDXFPlotSettings::StaticClass() { return &kPlotSettings; }

// ---- dictionary variables ----

int TciDXFDictionaryVar::ToXMLNode(TciNode* node, uint32_t modes) {
  const int n = TciDXFDictionary::ToXMLNode(node, modes);
  node->AddAttribNV("DictValue", value_);
  return n + 1;
}

int TciDXFDictionaryVar::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                     TciNode* report) {
  static const TciXMLId kDictValue = GetXMLId("DictValue");
  if (type.Id == kDictValue) {
    value_ = AttrText(node);
    return 0;
  }
  return TciDXFDictionary::FromXMLNode(type, node, isChild, report);
}

// ---- image and wipeout settings ----

int TciCADWipeoutVariables::ToXMLNode(TciNode* node, uint32_t modes) {
  const int n = TciDXFDictionaryItem::ToXMLNode(node, modes);
  node->AddAttribNV("Visible", DisplayFrame ? "1" : "0");
  return n + 1;
}

int TciCADWipeoutVariables::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                        TciNode* report) {
  static const TciXMLId kVisible = GetXMLId("Visible");
  const int r = TciDXFDictionaryItem::FromXMLNode(type, node, isChild, report);
  if (r != -1 || type.Id != kVisible) return r;
  const std::string v = AttrText(node);
  if (v != "0" && v != "1") return -1;
  DisplayFrame = v == "1" ? 1 : 0;
  return 0;
}

int TciCADRasterVariables::ToXMLNode(TciNode* node, uint32_t modes) {
  const int n = TciCADWipeoutVariables::ToXMLNode(node, modes);
  node->AddAttribNV("Mode", std::to_string(int(HighQuality)));
  node->AddAttribNV("InsUnits", std::to_string(Units));
  return n + 2;
}

int TciCADRasterVariables::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                       TciNode* report) {
  static const TciXMLId kMode = GetXMLId("Mode"), kUnits = GetXMLId("InsUnits");
  const int r = TciCADWipeoutVariables::FromXMLNode(type, node, isChild, report);
  if (r != -1 || (type.Id != kMode && type.Id != kUnits)) return r;
  const std::string v = AttrText(node);
  char* end = nullptr;
  const long long value = std::strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end || value < INT32_MIN || value > INT32_MAX) return 1;
  // As the file's groups: a quality of 1 is high, any other draft.
  if (type.Id == kMode) HighQuality = value == 1 ? 1 : 0;
  else Units = int32_t(value);
  return 0;
}

// ---- plot settings ----

void TciDXFPlotSettings::SetName(const std::string& n) {
  TciDXFOwneredItem::SetName(n);
  data_.PageSetupName = n;
}

void TciDXFPlotSettings::ResetForDefaultValue(const TciPlotSettingsData* data) {
  data_ = data ? *data : ciDefaultPlotSettingsData();
}

void TciDXFPlotSettings::SetCustomPrintScale(const TciPlotScale& s) {
  data_.RealWorldUnits = s.Numerator;
  data_.DrawingUnits = s.Denominator;
}

double TciDXFPlotSettings::GetCustomPrintScaleKoef() const {
  double n = data_.RealWorldUnits;
  if (data_.PaperUnits == ppuInches) n *= 25.4;
  return n == 0 ? 1.0 : data_.DrawingUnits / n;
}

bool TciDXFPlotSettings::GetIsLandscapePaper() const { return data_.PaperSizeWH.X > data_.PaperSizeWH.Y; }

bool TciDXFPlotSettings::GetLandScape() const {
  const bool turned = data_.Rotation == pr90DegreesCounterCW || data_.Rotation == pr90DegreesCW;
  return GetIsLandscapePaper() != turned;
}

void TciDXFPlotSettings::SetLandScape(bool landscape) {
  data_.Rotation = landscape == GetIsLandscapePaper() ? prNoRotation : pr90DegreesCW;
}

namespace {

// The four margins (left, top, right, bottom) read from the record in the
// order the rotation gives.
TF2DRect Permuted(const TciPlotSettingsData& d, TciPlotRotation r) {
  const double l = d.MarginLeft, t = d.MarginTop, rt = d.MarginRight, b = d.MarginBottom;
  switch (r) {
    case pr90DegreesCounterCW: return {t, rt, b, l};
    case prUpsideDown: return {rt, b, l, t};
    case pr90DegreesCW: return {b, l, t, rt};
    default: return {l, t, rt, b};
  }
}

bool Turned(const TciPlotSettingsData& d) {
  return d.Rotation == pr90DegreesCounterCW || d.Rotation == pr90DegreesCW;
}

}  // namespace

TF2DRect TciDXFPlotSettings::GetCadMargins() const {
  TF2DRect m = Permuted(data_, data_.Rotation);
  const double k = GetCustomPrintScaleKoef();
  return {m.Left * k, m.Top * k, m.Right * k, m.Bottom * k};
}

TF2DRect TciDXFPlotSettings::GetRotatedMargin() const {
  // The quarter turns the other way round.
  TciPlotRotation r = data_.Rotation;
  if (r == pr90DegreesCounterCW) r = pr90DegreesCW;
  else if (r == pr90DegreesCW) r = pr90DegreesCounterCW;
  return Permuted(data_, r);
}

TF2DPoint TciDXFPlotSettings::GetCadOffset() const {
  const double k = -GetCustomPrintScaleKoef();
  TF2DPoint p{data_.PlotOrigin.X * k, data_.PlotOrigin.Y * k};
  if (Turned(data_)) std::swap(p.X, p.Y);
  return p;
}

TF2DPoint TciDXFPlotSettings::GetStartPoint() const {
  TF2DPoint p{-data_.PaperImageOrigin.X, -data_.PaperImageOrigin.Y};
  if (data_.PaperUnits == ppuInches) {
    p.X /= 25.4;
    p.Y /= 25.4;
  }
  const TF2DPoint o = GetCadOffset();
  return {p.X + o.X, p.Y + o.Y};
}

namespace {
TF2DPoint PaperInDrawing(const TciPlotSettingsData& d, double k) {
  TF2DPoint s{d.PaperSizeWH.X * k, d.PaperSizeWH.Y * k};
  if (Turned(d)) std::swap(s.X, s.Y);
  return s;
}
}  // namespace

TciPointPair TciDXFPlotSettings::GetMagrinsArea() const {
  TF2DPoint s = PaperInDrawing(data_, GetCustomPrintScaleKoef());
  const TF2DRect m = GetCadMargins();
  s.X -= m.Left + m.Right;
  s.Y -= m.Top + m.Bottom;
  const TF2DPoint p = GetStartPoint();
  return {{p.X, p.Y, 0}, {p.X + s.X, p.Y + s.Y, 0}};
}

TciPointPair TciDXFPlotSettings::GetPaperArea() const {
  const TF2DPoint s = PaperInDrawing(data_, GetCustomPrintScaleKoef());
  const TF2DRect m = GetCadMargins();
  const TF2DPoint p = GetStartPoint();
  const TFPoint first{p.X - m.Left, p.Y - m.Bottom, 0};
  return {first, {first.X + s.X, first.Y + s.Y, 0}};
}

TciPointPair TciDXFPlotSettings::GetPlotFrameArea() const {
  return {{data_.WindowMin.X, data_.WindowMin.Y, 0}, {data_.WindowMax.X, data_.WindowMax.Y, 0}};
}

TciPointPair TciDXFPlotSettings::GetPrintableArea() const {
  TciPointPair a = GetMagrinsArea();
  if (data_.PlotType != ptWindowSpecified) return a;
  TciPointPair w = GetPlotFrameArea();
  // First corner: the smaller X and the larger Y.
  auto normalise = [](TciPointPair& r) {
    if (r.First.X > r.Second.X) std::swap(r.First.X, r.Second.X);
    if (r.Second.Y > r.First.Y) std::swap(r.First.Y, r.Second.Y);
  };
  normalise(a);
  normalise(w);
  return {{std::max(a.First.X, w.First.X), std::min(a.First.Y, w.First.Y), 0},
          {std::min(a.Second.X, w.Second.X), std::max(a.Second.Y, w.Second.Y), 0}};
}

bool TciDXFPlotSettings::SetDefaultValueByExtents(const TFRect& extents) {
  data_.PlotType = ptDrawingExtents;
  data_.Flags = TciPlotLayoutFlags(data_.Flags | (1u << plfUseStandardScale));
  data_.StdScaleType = 0;
  data_.PrinterName = "none_device";
  data_.PaperUnits = ppuMM;
  TF2DRect margins;
  std::string paper;
  const TF2DPoint size = GetPrinterActualPaperSize(extents, paper, &margins);
  data_.PaperSize = paper;
  data_.MarginLeft = margins.Left;
  data_.MarginTop = margins.Top;
  data_.MarginRight = margins.Right;
  data_.MarginBottom = margins.Bottom;
  data_.PaperSizeWH = size;
  if (GetLandScale(size) != GetLandScale(GetSizeFRect(extents))) data_.Rotation = pr90DegreesCounterCW;
  data_.PlotOrigin = {0, 0};
  if (IsBadRect(extents)) {
    SetCustomPrintScale({1, 1});
    return false;
  }
  const TF2DPoint s = CalcFitScale(extents, margins, size, data_.Rotation == pr90DegreesCounterCW, true);
  SetCustomPrintScale({s.X, s.Y});
  data_.PaperImageOrigin = {-extents.Left, -extents.Bottom};
  return true;
}

// ---- page set-up groups ----

int PlotSettingsGroupKind(int code) {
  switch (code) {
    case 1: case 2: case 4: case 6: case 7: return 1;
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48: case 49:
    case 140: case 141: case 142: case 143: case 147: case 148: case 149: return 2;
    case 70: case 72: case 73: case 74: case 75: case 76: case 77: case 78: return 3;
    default: return 0;
  }
}

void SetPlotSettingsGroup(TciPlotSettingsData& d, int code, const std::string& text, double real,
                          int32_t integer) {
  switch (code) {
    case 1: d.PageSetupName = text; break;
    case 2: d.PrinterName = text; break;
    case 4: d.PaperSize = text; break;
    case 6: d.PlotViewName = text; break;
    case 7: d.StyleSheet = text; break;
    case 40: d.MarginLeft = real; break;
    case 41: d.MarginBottom = real; break;
    case 42: d.MarginRight = real; break;
    case 43: d.MarginTop = real; break;
    case 44: d.PaperSizeWH.X = real; break;
    case 45: d.PaperSizeWH.Y = real; break;
    case 46: d.PlotOrigin.X = real; break;
    case 47: d.PlotOrigin.Y = real; break;
    case 48: d.WindowMin.X = real; break;
    case 49: d.WindowMin.Y = real; break;
    case 140: d.WindowMax.X = real; break;
    case 141: d.WindowMax.Y = real; break;
    case 142: d.RealWorldUnits = real; break;
    case 143: d.DrawingUnits = real; break;
    case 147: d.StdScaleFactor = real; break;
    case 148: d.PaperImageOrigin.X = real; break;
    case 149: d.PaperImageOrigin.Y = real; break;
    case 70: d.Flags = ConvertIntegerToPlotLayoutFlags(integer); break;
    case 72: d.PaperUnits = TciPlotPaperUnits(uint8_t(integer)); break;
    case 73: d.Rotation = GetPlotRotation(integer); break;
    case 74: d.PlotType = TciPlotType(uint8_t(integer)); break;
    case 75: d.StdScaleType = uint8_t(integer); break;
    case 76: d.ShadePlotMode = integer; break;
    case 77: d.ShadePlotResLevel = integer; break;
    case 78: d.ShadePlotCustomDPI = integer; break;
    default: break;
  }
}

// ---- a layout's page set-up ----

TciDXFLayout::~TciDXFLayout() {
  delete plot_;
  delete view_;
}

TciDXFPlotSettings* TciDXFLayout::GetPlotSettings() {
  if (!plot_) plot_ = new TciDXFPlotSettings;
  return plot_;
}

void TciDXFLayout::SetPlotSettings(const TciDXFPlotSettings* settings) {
  if (settings) GetPlotSettings()->GetPlotData() = settings->GetPlotData();
}

bool TciDXFLayout::UsingPlotSettings() const {
  return plot_ && plot_->GetPlotData().PaperSizeWH.X * plot_->GetPlotData().PaperSizeWH.Y != 0;
}

TciPlotPaperUnits TciDXFLayout::GetPlotPaperUnits() const {
  return plot_ ? plot_->GetPlotData().PaperUnits : cnstDefaultPlotSettingsData().PaperUnits;
}

void TciDXFLayout::SetPlotPaperUnits(TciPlotPaperUnits units) { GetPlotSettings()->GetPlotData().PaperUnits = units; }

// ---- a layout's view record ----

TciLayoutView* TciDXFLayout::GetView() {
  if (!view_) view_ = new TciLayoutView;
  return view_;
}

void TciLayoutView::Clear() {
  flags_ = 0;
  matrix_ = cnstIdentityMat;
  ClearView();
}

void TciLayoutView::SetMatrix(const TFMatrix& m) {
  flags_ |= 1;
  matrix_ = m;
}

void TciLayoutView::PushView(const TRect& r) {
  hasViews_ = true;
  if (views_.size() > 1024) views_.erase(views_.begin() + 4, views_.begin() + 8);
  views_.insert(views_.end(), 4, 0);
  SetView(r);
}

void TciLayoutView::SetView(const TRect& r) {
  if (views_.size() < 4) return;
  const std::size_t at = views_.size() - 4;
  views_[at] = r.Left;
  views_[at + 1] = r.Top;
  views_[at + 2] = r.Bottom;
  views_[at + 3] = r.Right;
}

TRect TciLayoutView::GetView() const {
  if (views_.size() < 4) return cnstRectZero;
  const std::size_t at = views_.size() - 4;
  TRect r;
  r.Left = views_[at];
  r.Top = views_[at + 1];
  r.Bottom = views_[at + 2];
  r.Right = views_[at + 3];
  return r;
}

TRect TciLayoutView::PopView() {
  if (!hasViews_) return cnstRectZero;
  const TRect r = GetView();
  if (views_.size() > 4) views_.resize(views_.size() - 4);  // the base view stays
  return r;
}

void TciLayoutView::ClearView() {
  views_.clear();
  hasViews_ = false;
}

// ---- links ----

TciDXFEntity* TciLinkObject::GetObject(const TciDXFEntity* group) {
  if (object_ || !group) return object_;
  switch (kind_) {
    case lodtName: object_ = group->FindEntByName(name_); break;
    case lodtHandle: object_ = group->FindEntByHandle(handle_, false); break;
    case lodtIndex: object_ = index_ >= 0 && index_ < group->GetCount() ? group->GetEntity(int(index_)) : nullptr; break;
  }
  return object_;
}

// ---- the registry of custom entity classes ----

namespace {

struct TEntityRegistry {
  std::mutex lock;
  // Upper-case name -> identifier -> factory.
  std::map<std::string, std::map<int, TciEntityFactory>> classes;
};

TEntityRegistry& EntityRegistry() {
  static TEntityRegistry r;
  return r;
}

}  // namespace

void RegisterEntityClass(const std::string& name, int id, TciEntityFactory factory) {
  if (!factory) return;
  TEntityRegistry& r = EntityRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.classes[Upper(name)].emplace(id, factory);  // a second one is dropped
}

void UnRegisterEntityClass(const std::string& name, int id) {
  TEntityRegistry& r = EntityRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.classes.find(Upper(name));
  if (it == r.classes.end()) return;
  it->second.erase(id);
  if (it->second.empty()) r.classes.erase(it);
}

TciDXFEntity* CreateRegEntity(const std::string& name, int id, TciDXFConverter* conv,
                              const TciCADExtendedData* ext) {
  TciEntityFactory factory = nullptr;
  {
    TEntityRegistry& r = EntityRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.classes.find(Upper(name));
    if (it == r.classes.end()) return nullptr;
    auto f = it->second.find(id);
    if (f == it->second.end()) return nullptr;
    factory = f->second;
  }
  TciDXFEntity* e = factory();
  if (!e) return nullptr;
  e->SetConverter(conv);
  if (ext) e->SetExtData(*ext);
  return e;
}

// ---- the OBJECTS section after reading ----

TciDXFDictionary* RootDictionary(const TciDXFConverter* conv) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects) return nullptr;
  for (int i = 0; i < objects->GetCount(); ++i) {
    TciDXFEntity* e = objects->GetEntity(i);
    if (e && e->ClassType() == TciDXFDictionary::StaticClass() && !conv->IsOwnContainer(e))
      return static_cast<TciDXFDictionary*>(e);
  }
  return nullptr;
}

namespace {

// The named dictionaries kept after reading: the root's entry, and the
// name the dictionary takes.
struct TKept {
  const char* Entry;
  const char* Name;
};
constexpr TKept kKeptDictionaries[] = {
    {"ACAD_TABLESTYLE", "TABLESTYLES"},
    {"ACAD_FIELDLIST", "FIELDLIST"},
    {"ACAD_PLOTSETTINGS", "PLOTSETTINGS"},
    {"AcDbVariableDictionary", "AcDbVariableDictionary"},
};

// Settings objects the root names, kept in OBJECTS under a name of their
// own.
constexpr TKept kKeptSettings[] = {
    {"ACAD_IMAGE_VARS", "RASTERVARIABLES"},
    {"ACAD_WIPEOUT_VARS", "WIPEOUTVARIABLES"},
};

template <class T>
T* SettingsObject(const TciDXFConverter* conv, const char* name) {
  TciDXFSection* objects = conv->Objects();
  return objects ? dynamic_cast<T*>(objects->FindEntByName(name)) : nullptr;
}

template <class T>
T* MakeSettingsObject(TciDXFConverter* conv, const char* name) {
  if (T* t = SettingsObject<T>(conv, name)) return t;
  TciDXFSection* objects = conv->Objects();
  if (!objects) return nullptr;
  auto* t = new T;
  t->SetConverter(conv);
  conv->SetHandle(t);
  objects->AddEntity(t);
  return t;
}

}  // namespace

void ArrangeObjects(TciDXFConverter* conv) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects) return;
  // What the reader put into OBJECTS, by handle (the first of a handle
  // wins), and the root: the first dictionary read.
  std::vector<TciDXFEntity*> read;
  TciDXFDictionary* root = nullptr;
  for (int i = objects->GetCount() - 1; i >= 0; --i) {
    TciDXFEntity* e = objects->GetEntity(i);
    if (!e || conv->IsOwnContainer(e)) continue;
    objects->DeleteEntity(i);
    read.insert(read.begin(), e);
  }
  for (TciDXFEntity* e : read)
    if (!root && e->ClassType() == TciDXFDictionary::StaticClass()) root = static_cast<TciDXFDictionary*>(e);
  std::unordered_map<uint64_t, TciDXFEntity*> byHandle;
  for (TciDXFEntity* e : read)
    if (e->GetHandle() != 0) byHandle.emplace(e->GetHandle(), e);
  auto take = [&](uint64_t h) -> TciDXFEntity* {
    auto it = byHandle.find(h);
    if (it == byHandle.end() || !it->second) return nullptr;
    TciDXFEntity* e = it->second;
    it->second = nullptr;  // claimed
    return e;
  };
  std::vector<TciDXFEntity*> keep;
  if (!root) {
    root = new TciDXFDictionary;
    root->SetConverter(conv);
    conv->SetHandle(root);
  } else {
    take(root->GetHandle());
  }
  keep.push_back(root);
  for (const TKept& k : kKeptDictionaries) {
    const int at = root->IndexOfName(k.Entry);
    TciDXFEntity* entry = at >= 0 ? root->GetEntity(at) : nullptr;
    if (!entry || entry->GetHandle() == root->GetHandle()) continue;
    auto* dict = dynamic_cast<TciDXFDictionary*>(take(entry->GetHandle()));
    if (!dict) continue;
    // Each entry gives way to the object it names, which takes its name;
    // entries without an object go.
    std::vector<TciDXFEntity*> members;
    while (dict->GetCount() > 0) {
      TciDXFEntity* item = dict->DeleteEntity(dict->GetCount() - 1);
      TciDXFEntity* object = item && item->GetHandle() != dict->GetHandle() ? take(item->GetHandle()) : nullptr;
      if (object) {
        object->SetName(item->GetName());
        members.insert(members.begin(), object);
      }
      delete item;
    }
    for (TciDXFEntity* m : members) {
      if (dict->AddEntity(m) < 0) delete m;
      else m->SetOwner(dict);
    }
    dict->SetName(k.Name);
    keep.push_back(dict);
  }
  for (const TKept& k : kKeptSettings) {
    const int at = root->IndexOfName(k.Entry);
    TciDXFEntity* entry = at >= 0 ? root->GetEntity(at) : nullptr;
    if (!entry || entry->GetHandle() == root->GetHandle()) continue;
    auto* vars = dynamic_cast<TciCADWipeoutVariables*>(take(entry->GetHandle()));
    if (!vars) continue;
    vars->SetName(k.Name);
    keep.push_back(vars);
  }
  // Every field read goes into the field list (made when missing), and
  // the fields find their children there; an empty list goes.
  TciDXFFieldList* fields = nullptr;
  for (TciDXFEntity* k : keep)
    if (!fields) fields = dynamic_cast<TciDXFFieldList*>(k);
  for (TciDXFEntity* e : read) {
    auto* f = dynamic_cast<TciDXFField*>(e);
    if (!f || (fields && f->GetOwner() == fields) || (f->GetHandle() != 0 && byHandle[f->GetHandle()] != f)) continue;
    if (f->GetHandle() != 0) byHandle[f->GetHandle()] = nullptr;  // claimed
    if (!fields) {
      fields = new TciDXFFieldList;
      fields->SetConverter(conv);
      conv->SetHandle(fields);
      keep.push_back(fields);
    }
    if (fields->AddEntity(f) >= 0) f->SetOwner(fields);
  }
  if (fields) {
    fields->LinkChildren();
    if (fields->GetCount() == 0) keep.erase(std::find(keep.begin(), keep.end(), fields));
  }
  // Draw-order tables reorder their blocks and are kept in "SORTENTS"
  // (none without tables).
  TciDXFSection* sortents = nullptr;
  for (TciDXFEntity* e : read) {
    auto* t = dynamic_cast<TciDXFSortEntsTable*>(e);
    if (!t || (t->GetHandle() != 0 && byHandle[t->GetHandle()] != t)) continue;
    if (t->GetHandle() != 0) byHandle[t->GetHandle()] = nullptr;  // claimed
    if (t->Block) t->SortEntities(t->Block);
    if (!sortents) {
      sortents = new TciDXFSection;
      sortents->SetName("SORTENTS");
      sortents->SetConverter(conv);
      keep.push_back(sortents);
    }
    sortents->AddEntity(t);
  }
  // Colour-book colours stay among the objects (entities and layers take
  // their colour from them by name).
  for (TciDXFEntity* e : read) {
    if (!IsBookColor(e) || (e->GetHandle() != 0 && byHandle[e->GetHandle()] != e)) continue;
    if (e->GetHandle() != 0) byHandle[e->GetHandle()] = nullptr;  // claimed
    keep.push_back(e);
  }
  // Everything neither kept nor taken into a kept dictionary goes (also
  // a second object of a handle met before).
  std::unordered_set<const TciDXFEntity*> owned(keep.begin(), keep.end());
  for (TciDXFEntity* k : keep)
    for (int i = 0; k != root && i < k->GetCount(); ++i) owned.insert(k->GetEntity(i));
  for (TciDXFEntity* e : read)
    if (!owned.count(e)) delete e;
  for (std::size_t i = 0; i < keep.size(); ++i) {
    keep[i]->SetOwner(objects);
    objects->InsertEntity(int(i), keep[i]);
  }
}

bool TciDXFConverter::GetDisplayImageFrame() const {
  auto* v = SettingsObject<TciCADRasterVariables>(this, "RASTERVARIABLES");
  return !v || v->DisplayFrame != 0;
}

void TciDXFConverter::SetDisplayImageFrame(bool value) {
  if (auto* v = MakeSettingsObject<TciCADRasterVariables>(this, "RASTERVARIABLES")) v->DisplayFrame = value ? 1 : 0;
}

bool TciDXFConverter::GetHideWipeouts() const {
  auto* v = SettingsObject<TciCADWipeoutVariables>(this, "WIPEOUTVARIABLES");
  return v && v->DisplayFrame == 0;
}

void TciDXFConverter::SetHideWipeouts(bool value) {
  if (auto* v = MakeSettingsObject<TciCADWipeoutVariables>(this, "WIPEOUTVARIABLES")) v->DisplayFrame = value ? 0 : 1;
}

void RegisterDictionaryClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFDictionary::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFDictionary); });
    AddClass(TciDXFDictionaryVar::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFDictionaryVar); });
    AddClass(TciDXFDictionaryItem::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFDictionaryItem); });
    AddClass(TciDXFPlotSettings::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFPlotSettings); });
    AddClass(TciCADWipeoutVariables::StaticClass(), [] { return static_cast<TciObject*>(new TciCADWipeoutVariables); });
    AddClass(TciCADRasterVariables::StaticClass(), [] { return static_cast<TciObject*>(new TciCADRasterVariables); });
  });
}

void TciDXFDictionaryVar::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  SetName(source.GetName());
  if (auto* v = dynamic_cast<const TciDXFDictionaryVar*>(&source)) value_ = v->value_;
}

void TciDXFDictionaryItem::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  SetName(source.GetName());
  if (auto* item = dynamic_cast<const TciDXFDictionaryItem*>(&source)) SetValue(item->GetValue());
}

}  // namespace cadlib
