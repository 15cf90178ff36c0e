#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/fonts/ci_shx_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"
#include "platform/numbers.h"

namespace cadlib {

using namespace modeltext;

// ---- converter ----

TciDXFConverter::TciDXFConverter() {
  RegisterModelClasses();
  Init();
}

TciDXFConverter::TciDXFConverter(bool generateHandles) : TciDXFConverter() {
  generateHandles_ = generateHandles;
  if (generateHandles) CreateEntitiesWithGeneratedHandles();
}

void TciDXFConverter::ResetHandles() {
  std::vector<TciDXFEntity*> stack;
  for (int i = 0; i < GetCount(); ++i) stack.push_back(GetEntity(i));
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    if (e->GetHandle() != 0) {
      e->SetHandle(0);
      if (map_.HasGeneratedList()) map_.AddEntityToGeneratedList(e);
    }
    for (int i = 0; i < e->GetCount(); ++i) stack.push_back(e->GetEntity(i));
  }
}

void TciDXFConverter::ClearDrawing() {
  Clear(true);
  defaultLayoutIndex_ = -1;
  tables_ = blocks_ = objects_ = nullptr;
  seed_ = 0;
  loaded_ = 0;
  Init();
}

void TciDXFConverter::FreeEntitiesWithGeneratedHandles() {
  if (map_.HasGeneratedList()) map_.ApplyAndFreeGeneratedList();
}

void TciDXFConverter::AddEntitiesWithGeneratedHandles(TciDXFEntity* e) {
  if (e && map_.HasGeneratedList()) map_.AddEntityToGeneratedList(e);
}

void TciDXFConverter::RemoveFromEntitiesWithGeneratedHandles(TciDXFEntity* e) {
  if (e) map_.RemoveEntityFromGeneratedList(e);
}

template <class T>
T* TciDXFConverter::NewContainer(TciDXFNamedGroup* owner, const std::string& name) {
  auto* e = new T;
  e->SetName(name);
  e->SetConverter(this);
  // Not numbered with the entities that wait for a handle (see `Init`).
  RemoveFromEntitiesWithGeneratedHandles(e);
  if (owner->AddEntity(e) < 0) {
    delete e;
    return nullptr;
  }
  return e;
}

void TciDXFConverter::Init() {
  item_.Name = "SECTIONS";
  // The containers made here take no handle: a file's objects may use any
  // handle, 1 upwards too. The sections never take one; the dictionaries
  // get theirs when loaded, after the file's handles raised the seed.
  NewContainer<TciDXFSectionTables>(this, "TABLES");
  NewContainer<TciDXFSectionObjects>(this, "OBJECTS");
  NewContainer<TciDXFSectionBlocks>(this, "BLOCKS");
  NewContainer<TciDXFDictionary>(objects_, "MLINESTYLES");
  NewContainer<TciDXFDictionary>(objects_, "LAYOUTS");
  NewContainer<TciDXFDictionary>(objects_, "IMAGEDEFS");
  // The space blocks' records are numbered with the BLOCK_RECORD table
  // (a new drawing has none).
  initializing_ = true;
  AddLayout("Model");
  AddLayout("Layout1");
  initializing_ = false;
  initialSeed_ = seed_;
}

void TciDXFConverter::ListNotify(TciDXFEntity* item, bool added) {
  auto* s = dynamic_cast<TciDXFSection*>(item);
  if (!s) return;
  if (added) {
    const std::string name = s->GetName();
    if (name == "TABLES") {
      tables_ = s;
      s->OnListNotify = [this](TciDXFEntity* e, bool a) { TablesNotify(e, a); };
    } else if (name == "OBJECTS") {
      objects_ = s;
      s->OnListNotify = [this](TciDXFEntity* e, bool a) { ObjectsNotify(e, a); };
    } else if (name == "BLOCKS") {
      blocks_ = s;
    }
    return;
  }
  // The section's own containers go with it.
  if (s == tables_) {
    s->OnListNotify = nullptr;
    tables_ = nullptr;
    ltypes_ = layers_ = styles_ = dimStyles_ = vports_ = blockRecords_ = nullptr;
  }
  if (s == objects_) {
    s->OnListNotify = nullptr;
    objects_ = nullptr;
    layouts_ = imageDefs_ = mlineStyles_ = tableStyles_ = fieldList_ = nullptr;
  }
  if (s == blocks_) blocks_ = nullptr;
}

void TciDXFConverter::TablesNotify(TciDXFEntity* item, bool added) {
  auto* t = dynamic_cast<TciDXFTable*>(item);
  if (!t) return;
  TciDXFTable** fields[] = {&blockRecords_, &ltypes_, &layers_, &styles_, &dimStyles_, &vports_};
  if (!added) {
    for (TciDXFTable** f : fields)
      if (*f == t) *f = nullptr;
    return;
  }
  static const char* const kNames[] = {"BLOCK_RECORD", "LTYPE", "LAYER", "STYLE", "DIMSTYLE", "VPORT"};
  const std::string name = t->GetName();
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) {
      *fields[i] = t;
      // Entities hold line types, layers and (dimension) styles counted.
      if (i >= 1 && i <= 4) t->SetInternalFlags(uint8_t(t->GetInternalFlags() | ifCountedTable));
    }
}

void TciDXFConverter::ObjectsNotify(TciDXFEntity* item, bool added) {
  auto* t = dynamic_cast<TciDXFTable*>(item);
  if (!t) return;
  TciDXFTable** fields[] = {&layouts_, &imageDefs_, &mlineStyles_, &tableStyles_, &fieldList_};
  if (!added) {
    for (TciDXFTable** f : fields)
      if (*f == t) *f = nullptr;
    return;
  }
  // The own name always points the field at the container; the file's
  // dictionary name only while the drawing has none.
  static const char* const kNames[][2] = {{"LAYOUTS", "ACAD_LAYOUT"},
                                          {"IMAGEDEFS", "ACAD_IMAGE_DICT"},
                                          {"MLINESTYLES", "ACAD_MLINESTYLE"},
                                          {"TABLESTYLES", "ACAD_TABLESTYLE"},
                                          {"FIELDLIST", "ACAD_FIELDLIST"}};
  const std::string name = t->GetName();
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i][0] || (name == kNames[i][1] && !*fields[i])) *fields[i] = t;
}

TciDXFGroup* TciDXFConverter::GetSection(TConvSection section) const {
  switch (section) {
    case csTables: return tables_;
    case csBlocks: return blocks_;
    case csEntities: {
      TciDXFLayout* model = GetLayout(0);
      return model ? model->GetPaperSpaceBlock() : nullptr;
    }
    case csLTypes: return ltypes_;
    case csLayers: return layers_;
    case csStyles: return styles_;
    case csDimStyles: return dimStyles_;
    case csBlockRecords: return blockRecords_;
    case csVPorts: return vports_;
    case csMLineStyles: return mlineStyles_;
    case csImageDefs: return imageDefs_;
    case csLayouts: return layouts_;
    case csTableStyles: return tableStyles_;
    case csObjects: return objects_;
  }
  return nullptr;
}

TciDXFConverter::~TciDXFConverter() {
  // Layouts and inserts point at blocks; the sections go in one clear.
  Clear(true);
  FreeSource();
}

void TciDXFConverter::SetSection(TConvSection section, TciDXFGroup* group) {
  auto table = [&]() -> TciDXFTable* {
    auto* t = dynamic_cast<TciDXFTable*>(group);
    if (group && !t) throw EInvalidCast();
    return t;
  };
  auto sect = [&]() -> TciDXFSection* {
    auto* t = dynamic_cast<TciDXFSection*>(group);
    if (group && !t) throw EInvalidCast();
    return t;
  };
  switch (section) {
    case csTables: tables_ = sect(); break;
    case csBlocks: blocks_ = sect(); break;
    case csObjects: objects_ = sect(); break;
    case csLTypes: ltypes_ = table(); break;
    case csLayers: layers_ = table(); break;
    case csStyles: styles_ = table(); break;
    case csDimStyles: dimStyles_ = table(); break;
    case csBlockRecords: blockRecords_ = table(); break;
    case csVPorts: vports_ = table(); break;
    case csImageDefs: imageDefs_ = table(); break;
    case csLayouts: layouts_ = table(); break;
    case csTableStyles: tableStyles_ = table(); break;
    case csEntities:
    case csMLineStyles: break;
  }
}

void TciDXFConverter::FillMainSection() {
  auto put = [](TciDXFGroup* owner, TciDXFEntity* item) {
    if (owner && item && owner->IndexOfEntity(item) < 0) owner->AddEntity(item);
  };
  // Each notification points its field again at the container it names.
  put(this, tables_);
  put(this, blocks_);
  put(this, objects_);
  put(tables_, blockRecords_);
  for (TciDXFEntity* d : {static_cast<TciDXFEntity*>(imageDefs_), static_cast<TciDXFEntity*>(mlineStyles_),
                          static_cast<TciDXFEntity*>(layouts_), static_cast<TciDXFEntity*>(tableStyles_),
                          static_cast<TciDXFEntity*>(fieldList_)})
    put(objects_, d);
}

void TciDXFConverter::SetSource(TMemoryStream* source) {
  if (source == source_) return;
  if (ownSource_) delete source_;
  source_ = source;
  sourceEnd_ = source ? std::size_t(source->Bytes().size()) : 0;
}

void TciDXFConverter::SetOwnSource(bool own) {
  if (own == ownSource_) return;
  FreeSource();
  ownSource_ = own;
}

void TciDXFConverter::FreeSource() {
  if (ownSource_) delete source_;
  source_ = nullptr;
  sourceEnd_ = 0;
}

void TciDXFConverter::SetSourceStream(TStream& stream) {
  const int64_t from = stream.Position();
  const int64_t size = std::max<int64_t>(0, stream.Size() - from);
  std::string bytes(std::size_t(size), '\0');
  int64_t got = 0;
  stream.Seek(from, soBeginning);
  while (got < size) {
    const int32_t n = stream.Read(bytes.data() + got, int32_t(std::min<int64_t>(size - got, 1 << 30)));
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(std::size_t(got));
  bytes.append("\r\n\0\0", 4);
  FreeSource();
  ownSource_ = true;
  source_ = new TMemoryStream(std::move(bytes));
  sourceEnd_ = std::size_t(got);
}

void TciDXFConverter::SetNumberOfPartsInSpline(int n) {
  if (n == SplineParts) return;
  SplineParts = n <= 1 ? GetNumberOfSplineParts() : n;
  if (Status == stEditing) return;
  for (int i = 0; blocks_ && i < blocks_->GetCount(); ++i) {
    TciDXFEntity* b = blocks_->GetEntity(i);
    for (int k = 0; b && k < b->GetCount(); ++k)
      // A reference hands the new count to its own drawing as it loads.
      if (TciDXFEntity* e = b->GetEntity(k);
          e && (e->GetEntType() == ekSpline || e->GetEntType() == ekXRef || dynamic_cast<TciCADCurvePolygon*>(e)))
        e->Loaded(this);
  }
}

int TciDXFConverter::GetDefaultLayoutIndex() {
  if (defaultLayoutIndex_ < 0) defaultLayoutIndex_ = HeadVars.TileMode == 0 && LayoutsCount() >= 2 ? 1 : 0;
  return defaultLayoutIndex_;
}

TciDXFTable* TciDXFConverter::Table(const std::string& name, bool create) {
  if (SameText(name, "BLOCK_RECORD")) return BlockRecords(create);
  TciDXFTable* known = SameText(name, "LAYER")      ? layers_
                       : SameText(name, "LTYPE")    ? ltypes_
                       : SameText(name, "STYLE")    ? styles_
                       : SameText(name, "DIMSTYLE") ? dimStyles_
                       : SameText(name, "VPORT")    ? vports_
                                                    : nullptr;
  if (known) return known;
  if (!tables_) return nullptr;
  auto* t = dynamic_cast<TciDXFTable*>(tables_->FindEntByName(name));
  if (t || !create) return t;
  t = new TciDXFTable;
  t->SetName(name);
  t->SetConverter(this);
  // Line types come before layers, which refer to them.
  int at = tables_->GetCount();
  if (SameText(name, "LTYPE")) at = 0;
  tables_->InsertEntity(at, t);
  SetHandle(t);
  return t;
}

TciDXFLayer* TciDXFConverter::LayerByName(const std::string& name) {
  TciDXFTable* t = Table("LAYER", true);
  TciDXFEntity* held = t->FindEntByName(name);
  if (auto* l = dynamic_cast<TciDXFLayer*>(held)) return l;
  // An item of another kind holding the name (a damaged file's table)
  // leaves the name without a layer.
  if (name.empty() || held) return nullptr;
  auto* l = new TciDXFLayer;
  l->SetName(name);
  l->SetConverter(this);
  if (!t->InsertEntity(t->GetCount(), l)) {
    delete l;
    return nullptr;
  }
  SetHandle(l);
  return l;
}

TciDXFLineType* TciDXFConverter::LTypeByName(const std::string& name) {
  TciDXFTable* t = Table("LTYPE", false);
  return t ? dynamic_cast<TciDXFLineType*>(t->FindEntByName(name)) : nullptr;
}

TciDXFLineType* TciDXFConverter::AddLineType(const std::string& name, bool uniform,
                                             const std::vector<double>& pattern) {
  if (TciDXFLineType* lt = LTypeByName(name)) return lt;
  if (name.empty()) return nullptr;
  TciDXFTable* t = Table("LTYPE", true);
  // An item of another kind may hold the name (a damaged file's table).
  if (t->FindEntByName(CheckStandartNames(name))) return nullptr;
  auto* lt = new TciDXFLineType;
  lt->SetName(name);
  lt->Lines().Elements = pattern;
  lt->Lines().Uniform = uniform;
  lt->SetConverter(this);
  if (!t->InsertEntity(t->GetCount(), lt)) {
    delete lt;
    return nullptr;
  }
  Loads(lt);
  return lt;
}

TciDXFBlock* TciDXFConverter::BlockByName(const std::string& name) const {
  return blocks_ ? dynamic_cast<TciDXFBlock*>(blocks_->FindEntByName(name)) : nullptr;
}

TciDXFBlock* TciDXFConverter::AddBlock(const std::string& name) {
  if (TciDXFBlock* b = BlockByName(name)) return b;
  if (name.empty() || !blocks_) return nullptr;
  auto* b = new TciDXFBlock;
  b->SetName(name);
  b->SetConverter(this);
  blocks_->AddEntity(b);
  // The block's record is registered with it: blocks the library makes
  // (space and arrow blocks) have records with handles too.
  SetHandle(b);
  if (!initializing_) SetHandle(b->GetBlockRecord());
  return b;
}

int TciDXFConverter::LayoutsCount() const { return layouts_ ? layouts_->GetCount() : 0; }

TciDXFLayout* TciDXFConverter::GetLayout(int i) const {
  return layouts_ ? dynamic_cast<TciDXFLayout*>(layouts_->GetEntity(i)) : nullptr;
}

TciDXFLayout* TciDXFConverter::AddLayout(const std::string& name) {
  TciDXFTable* s = layouts_;
  // A table holds one layout of a name.
  if (!s || name.empty() || s->FindEntByName(name)) return nullptr;
  auto* l = new TciDXFLayout;
  l->SetName(name);
  l->SetConverter(this);
  if (s->AddEntity(l) < 0) {
    delete l;
    return nullptr;
  }
  SetHandle(l);
  l->SetPaperSpaceBlock(
      AddBlock(s->GetCount() == 1 ? "*MODEL_SPACE"
                                  : s->GetCount() == 2 ? "*PAPER_SPACE"
                                                       : "*PAPER_SPACE" + std::to_string(s->GetCount() - 3)));
  return l;
}

bool TciDXFConverter::DeleteLayout(TciDXFLayout* layout) {
  TciDXFTable* s = layouts_;
  int i = s ? s->IndexOfEntity(layout) : -1;
  if (i <= 0) return false;
  s->DeleteEntity(i);
  return true;
}

int TciDXFConverter::GetIndexHandle(const std::string& text) {
  std::size_t at = text.find('@');
  if (at == std::string::npos) return -1;
  long long n = 0;
  std::size_t k = at + 1;
  for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); ++k)
    if (n < 1000) n = n * 10 + (text[k] - '0');
  return n >= 200 ? 201 : int(n);
}

void TciDXFConverter::SaveHandle(const std::string& text, TciDXFEntity* e) {
  int n = GetIndexHandle(text);
  if (!e || n < 0 || n >= 200) return;
  SetHandle(e);
  savedHandles_[std::size_t(n)] = e->GetHandle();
}

uint64_t TciDXFConverter::RestoreHandle(const std::string& text) const {
  int n = GetIndexHandle(text);
  if (n >= 0) return n < 200 ? savedHandles_[std::size_t(n)] : 0;
  uint64_t h = 0;
  if (TextHandle(text, h)) return h;
  if (text.empty() || text.size() > 20) return 0;
  char* end = nullptr;
  h = std::strtoull(text.c_str(), &end, 10);
  return *end || text[0] == '-' ? 0 : h;
}

bool TciDXFConverter::IsOwnContainer(const TciDXFEntity* e) const {
  if (dynamic_cast<const TciDXFSection*>(e)) return true;
  for (TConvSection s : {csMLineStyles, csImageDefs, csLayouts, csTableStyles})
    if (e == GetSection(s)) return true;
  return false;
}

int TciDXFConverter::CheckEqualHandles(std::vector<std::string>* report) {
  std::unordered_set<uint64_t> seen;
  int changed = 0;
  std::vector<TciDXFEntity*> stack;
  for (int i = GetCount() - 1; i >= 0; --i) stack.push_back(GetEntity(i));
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    uint64_t old = e->GetHandle();
    // Sections take no handle, nor do the drawing's own dictionaries
    // before they are loaded; their contents are checked.
    if (old == 0 && IsOwnContainer(e)) {
      for (int i = e->GetCount() - 1; i >= 0; --i) stack.push_back(e->GetEntity(i));
      continue;
    }
    if (old == 0 || !seen.insert(old).second) {
      // The seed only grows, so the new handle is one not met yet.
      e->SetHandle(0);
      SetHandle(e);
      seen.insert(e->GetHandle());
      ++changed;
      if (report) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " $%llX = $%llX", static_cast<unsigned long long>(old),
                      static_cast<unsigned long long>(e->GetHandle()));
        report->push_back(std::string(e->ClassName()) + "(" + e->GetName() + ")" + buf);
      }
    }
    for (int i = e->GetCount() - 1; i >= 0; --i) stack.push_back(e->GetEntity(i));
  }
  return changed;
}

bool TciDXFConverter::CheckHandle(uint64_t& handle) {
  if (handle == 0) {
    handle = ++seed_;
    return true;
  }
  if (handle > seed_) seed_ = handle;
  return false;
}

void TciDXFConverter::SetHandle(TciDXFEntity* e) {
  if (!e || e == this) return;  // the drawing itself has no handle
  uint64_t h = e->GetHandle();
  // The dictionaries the drawing keeps of its own take none either.
  if (h == 0 && (e == mlineStyles_ || e == layouts_ || e == imageDefs_)) return;
  if (Status == stLoading && map_.HasGeneratedList() && h == 0) {
    e->SetConverter(this);
    map_.AddEntityToGeneratedList(e);
    return;
  }
  if (CheckHandle(h)) e->SetHandle(h);
}

TciDXFEntity* TciDXFConverter::FindObjByHandle(uint64_t handle) {
  if (handle == 0) return nullptr;
  map_.ActivateRegister();
  return map_.GetEntityByHandle(handle);
}

void TciDXFConverter::BeginRead(int64_t count) {
  ReadCount = count > 0 ? count : 0;
  ReadPosition = 0;
  stopRequested_ = false;
  if (OnBeginRead) OnBeginRead();
}

void TciDXFConverter::ReadAt(int64_t position) {
  ReadPosition = std::clamp<int64_t>(position, 0, ReadCount);
  if (OnRead) OnRead();
}

void TciDXFConverter::EndRead() {
  ReadPosition = ReadCount;
  if (OnEndRead) OnEndRead();
}

void TciDXFConverter::LinkAll() {
  std::vector<TciDXFEntity*> stack{this};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (e != this) e->Link(this);
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
  }
}

void TciDXFConverter::SetLoading(bool loading) {
  if (loading) {
    // A reader starts on a drawing that has given no handle since it was
    // made: the layouts and space blocks made with it give theirs back and
    // take new ones when loaded, after the file's (whose objects may use
    // any handle from 1 up).
    if (Status != stLoading && seed_ == initialSeed_) {
      for (int i = 0; i < LayoutsCount(); ++i) {
        TciDXFLayout* l = GetLayout(i);
        if (!l) continue;
        l->SetHandle(0);
        if (TciDXFBlock* b = l->SpaceBlock()) {
          b->SetHandle(0);
          b->GetBlockRecord()->SetHandle(0);
        }
      }
      seed_ = 0;
      initialSeed_ = 0;
    }
    // The waiting list went with the last load's end: a drawing made with
    // one gives every handle back (none is left to clash with the file's,
    // so the seed starts again) and waits anew.
    if (Status != stLoading && generateHandles_) {
      CreateEntitiesWithGeneratedHandles();
      ResetHandles();
      seed_ = 0;
      initialSeed_ = 0;
    }
    Status = stLoading;
    return;
  }
  Status = stDefault;
  InitializeSectionsEnd();
}

void TciDXFConverter::Loads(TciDXFEntity* e) {
  if (!e) return;
  e->Loaded(this);
  ++loaded_;
}

namespace {
// Children first, then the entity (Link).
void LinkSubtree(TciDXFEntity* e, TciDXFConverter* c) {
  for (int i = 0; i < e->GetCount(); ++i)
    if (TciDXFEntity* k = e->GetEntity(i)) LinkSubtree(k, c);
  e->Link(c);
}
void LinkTwoLevels(TciDXFEntity* t, TciDXFConverter* c) {
  for (int i = 0; i < t->GetCount(); ++i) {
    TciDXFEntity* item = t->GetEntity(i);
    if (!item) continue;
    for (int k = 0; k < item->GetCount(); ++k)
      if (item->GetEntity(k)) item->GetEntity(k)->Link(c);
    item->Link(c);
  }
  t->Link(c);
}
void SortByHandle(TciDXFEntity* t) {
  auto* g = dynamic_cast<TciDXFGroup*>(t);
  if (!g) return;
  std::stable_sort(g->Items().begin(), g->Items().end(),
                   [](const TciDXFEntity* a, const TciDXFEntity* b) {
                     return CompareEntitiesByHandle(a, b) < 0;
                   });
}
}  // namespace

void TciDXFConverter::LoadSubtree(TciDXFEntity* e) {
  for (int i = 0; i < e->GetCount(); ++i)
    if (TciDXFEntity* k = e->GetEntity(i)) LoadSubtree(k);
  Loads(e);
}

bool TciDXFConverter::IsSpaceBlock(const TciDXFBlock* b) const {
  for (int i = 0; i < LayoutsCount(); ++i)
    if (GetLayout(i) && GetLayout(i)->SpaceBlock() == b) return true;
  return false;
}

void TciDXFConverter::LinkDataBase() {
  Link(this);
  for (const char* name : {"STYLE", "LTYPE", "LAYER", "DIMSTYLE", "BLOCK_RECORD"}) {
    TciDXFTable* t = Table(name, false);
    if (!t) continue;
    LinkTwoLevels(t, this);
    if (SameText(name, "LTYPE") || SameText(name, "LAYER")) SortByHandle(t);
  }
  for (int i = 0; i < objects_->GetCount(); ++i) {
    TciDXFEntity* o = objects_->GetEntity(i);
    if (!o) continue;
    if (o->GetName() == "LAYOUTS") LinkTwoLevels(o, this);
    else LinkSubtree(o, this);
  }
  LinkSubtree(blocks_, this);
}

void TciDXFConverter::LoadBlock(TciDXFBlock* b) {
  if (!b || !loadingBlocks_.insert(b).second) return;
  struct Leave {
    std::unordered_set<const TciDXFBlock*>& set;
    const TciDXFBlock* b;
    ~Leave() { set.erase(b); }
  } leave{loadingBlocks_, b};
  LoadSubtree(b);
}

void TciDXFConverter::LoadDataBase() {
  Status = stDefault;
  for (const char* name : {"STYLE", "LTYPE", "LAYER", "DIMSTYLE"})
    if (TciDXFTable* t = Table(name, false))
      for (int i = 0; i < t->GetCount(); ++i) Loads(t->GetEntity(i));
  for (int i = 0; i < objects_->GetCount(); ++i) {
    TciDXFEntity* o = objects_->GetEntity(i);
    if (o && o->GetName() != "LAYOUTS") LoadSubtree(o);
  }
  for (int i = 0; i < blocks_->GetCount(); ++i) {
    auto* b = dynamic_cast<TciDXFBlock*>(blocks_->GetEntity(i));
    if (b && !IsSpaceBlock(b)) LoadBlock(b);
  }
  for (int i = 0; i < LayoutsCount(); ++i)
    if (TciDXFBlock* b = GetLayout(i) ? GetLayout(i)->GetPaperSpaceBlock() : nullptr) LoadBlock(b);
  for (int i = 0; i < LayoutsCount(); ++i)
    if (GetLayout(i)) Loads(GetLayout(i));
}

void TciDXFConverter::InitializeSectionsEnd() {
  TciDXFTable* lt = Table("LTYPE", true);
  for (const char* name : {"BYLAYER", "BYBLOCK", "CONTINUOUS"})
    if (!LTypeByName(name)) {
      auto* t = new TciDXFLineType;
      t->SetName(name);
      t->SetConverter(this);
      // A damaged file's table may hold the name with an item of another kind.
      if (lt->AddEntity(t) < 0) {
        delete t;
        continue;
      }
      Loads(t);
    }
  // The current text and dimension styles, and the standard ones, are
  // there after every reading; a dimension style without a text style
  // takes the one $DIMTXSTY names.
  StyleByName(HeadVars.TextStyle);
  const std::string dimStyle = HeadVars.DimStyle.empty() ? std::string("STANDARD") : HeadVars.DimStyle;
  if (TciDXFDimensionStyle* d = DimensionStyleByName(dimStyle); d && !d->GetTXSTY())
    d->SetTXSTY(StyleByName(HeadVars.DimTextStyle));
  StyleByName("STANDARD");
  DimensionStyleByName("STANDARD");
  // The six standard tables, made when the file gave none.
  TciDXFTable* layers = Table("LAYER", true);
  Loads(lt);
  Loads(layers);
  for (const char* name : {"STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORT"}) Loads(Table(name, true));
  TciDXFLineType* cont = LTypeByName("CONTINUOUS");
  for (int i = 0; i < layers->GetCount(); ++i)
    if (TciDXFEntity* l = layers->GetEntity(i))
      if (!l->GetLineType()) l->SetLineType(cont);
  FreeEntitiesWithGeneratedHandles();
}

void TciDXFConverter::ReLoadEntities() {
  if (Status == stEditing) return;
  for (int i = 0; i < blocks_->GetCount(); ++i) {
    TciDXFEntity* b = blocks_->GetEntity(i);
    for (int k = 0; b && k < b->GetCount(); ++k)
      if (TciDXFEntity* e = b->GetEntity(k); dynamic_cast<TciCADBasePolyline*>(e) ||
                                             dynamic_cast<TciCADCurvePolygon*>(e) || (e && e->GetEntType() == ekXRef))
        e->Loaded(this);
  }
}

void TciDXFConverter::SetNumberOfPartsInCircle(int n) {
  if (n == CircleParts) return;
  CircleParts = n <= 1 ? GetNumberOfCircleParts() : n;
  ReLoadEntities();
}

bool TciDXFConverter::SortEntitiesInZDepth() {
  TciDXFLayout* model = GetLayout(0);
  TciDXFBlock* b = model ? model->GetPaperSpaceBlock() : nullptr;
  if (!b || b->GetCount() < 2) return false;
  auto mid = [](const TciDXFEntity* e) {
    TFRect r = e->GetBox();
    return (r.Z1 + r.Z2) / 2;
  };
  std::vector<TciDXFEntity*>& items = b->Items();
  double z0 = mid(items[0]);
  bool differ = false;
  for (TciDXFEntity* e : items)
    if (std::fabs(mid(e) - z0) > 1e-6) differ = true;
  if (!differ) return false;
  std::stable_sort(items.begin(), items.end(), [](const TciDXFEntity* a, const TciDXFEntity* e) {
    return CompareEntitiesByZ(a, e) < 0;
  });
  return true;
}

}  // namespace cadlib
