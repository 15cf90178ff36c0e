#include "cadlib/draw/ci_xrefs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/fonts/ci_shx_paths.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {

using modeltext::SameText;
using modeltext::Union;
using modeltext::Upper;

namespace {

namespace fs = std::filesystem;

const TClassInfo kXref{"TciDXFXref", TciDXFObjectEntity::StaticClass()};
const TClassInfo kInsertXRef{"TciDXFInsertXRef", TciDXFInsert::StaticClass()};

// ---- the picture classes of referenced files, by extension ----

std::map<std::string, TciDXFConverter::TciXRefGraphicFactory>& Registry() {
  static std::map<std::string, TciDXFConverter::TciXRefGraphicFactory> r{
      {".DWG", [] { return std::unique_ptr<TciCADImage>(new TciCADdwgImage); }},
      {".DXF", [] { return std::unique_ptr<TciCADImage>(new TciCADdxfImage); }},
  };
  return r;
}

std::string ExtensionKey(std::string ext) {
  if (!ext.empty() && ext[0] != '.') ext.insert(0, ".");
  return Upper(ext);
}

// The file's name without folder and extension.
std::string Stem(const std::string& name) {
  std::string s = name;
  if (const std::size_t slash = s.find_last_of("/\\"); slash != std::string::npos) s.erase(0, slash + 1);
  if (const std::size_t dot = s.find_last_of('.'); dot != std::string::npos && dot > 0) s.erase(dot);
  return s;
}

std::string Canonical(const fs::path& p) {
  std::error_code ec;
  const fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.string() : c.string();
}

// Names of network shares are never looked for.
bool Exists(const fs::path& p) {
  const std::string s = p.string();
  if (s.rfind("//", 0) == 0 || s.rfind("\\\\", 0) == 0) return false;
  std::error_code ec;
  return fs::is_regular_file(p, ec) && !ec;
}

// The file itself when it has an extension, else the first of ".dwg" and
// ".dxf" (each only with a class to read it) that exists.
std::string NameTest(const fs::path& p) {
  if (p.has_extension()) return Exists(p) ? p.string() : std::string();
  for (const char* ext : {".dwg", ".dxf"}) {
    if (!TciDXFConverter::HasXRefGraphicClass(ext)) continue;
    fs::path q = p;
    q += ext;
    if (Exists(q)) return q.string();
  }
  return {};
}

std::string FileOfConverter(const TciDXFConverter* c) {
  return c && !c->SourceName.empty() ? Canonical(fs::path(c->SourceName)) : std::string();
}

template <class T>
void AddOnceTo(std::vector<T>& list, const T& v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

}  // namespace

// ---- finding the file ----

std::string FindXRefFile(const TciDXFConverter* conv, const std::string& named,
                         const std::vector<std::string>& searchPaths) {
  return FindXRefFile(conv ? conv->SourceName : std::string(), named, searchPaths);
}

std::string FindXRefFile(const std::string& drawingFile, const std::string& named,
                         const std::vector<std::string>& searchPaths) {
  if (named.empty() || named.rfind("//", 0) == 0 || named.rfind("\\\\", 0) == 0) return {};
  std::string n = named;
  std::replace(n.begin(), n.end(), '\\', '/');
  // A drive letter means nothing here: the rest of the path is relative.
  const bool drive = n.size() > 1 && n[1] == ':';
  if (drive) n = fs::path(n.substr(2)).relative_path().string();
  // A path from the root is taken from the drawing's folder as well: a
  // drawing reads no file outside the folders it is given.
  const fs::path path = fs::path(n).relative_path();
  const fs::path shortName = path.filename();
  if (shortName.empty()) return {};
  const std::string& own = drawingFile;
  const fs::path folder = own.empty() ? fs::path() : fs::path(own).parent_path();
  std::vector<fs::path> tries;
  if (!own.empty()) {
    tries.push_back(folder / path);
    tries.push_back(folder / shortName);
  }
  for (const std::string& s : searchPaths)
    if (!s.empty()) tries.push_back(fs::path(s) / shortName);
  for (const fs::path& p : tries)
    if (std::string f = NameTest(p); !f.empty()) return Canonical(fs::path(f));
  return {};
}

// ---- the reference ----

TClass TciDXFXref::StaticClass() { return &kXref; }

TciDXFXref::~TciDXFXref() {
  ListWith(nullptr);
  // The referenced drawing (which a caller may hold on) forgets the way
  // back before it goes.
  if (xconv_ && xconv_->OwnerXref == this) {
    xconv_->OwnerXref = nullptr;
    xconv_->ParentConverter = nullptr;
  }
}

void TciDXFXref::ListWith(TciDXFConverter* conv) {
  if (conv == listedIn_) return;
  if (listedIn_) listedIn_->XRefs.erase(std::remove(listedIn_->XRefs.begin(), listedIn_->XRefs.end(), this),
                                        listedIn_->XRefs.end());
  listedIn_ = conv;
  if (conv) AddOnceTo(conv->XRefs, this);
}

TciDXFBlock* TciDXFXref::GetBlock() const { return dynamic_cast<TciDXFBlock*>(GetOwner()); }

TciDXFLayer* TciDXFXref::GetLayer() const {
  TciDXFEntity* o = GetOwner();
  return o ? o->GetLayer() : nullptr;
}

void TciDXFXref::SetPicture(std::shared_ptr<TciCADImage> picture) {
  picture_ = std::move(picture);
  xconv_ = picture_ ? picture_->Converter() : nullptr;
}

void TciDXFXref::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  box_ = BadRect();
  if (!xconv_) return;
  if (conv && conv != xconv_) xconv_->ParentConverter = conv;
  if (TciDXFLayout* model = xconv_->LayoutsCount() > 0 ? xconv_->GetLayout(0) : nullptr) {
    // A drawing filled without being loaded has not found its extents yet.
    if (IsBadRect(model->GetBox())) model->DoExtents(xconv_);
    box_ = model->GetBox();
  }
  if (conv && conv->SplineParts != xconv_->SplineParts) xconv_->SetNumberOfPartsInSpline(conv->SplineParts);
  if (conv && conv->CircleParts != xconv_->CircleParts) xconv_->SetNumberOfPartsInCircle(conv->CircleParts);
}

int TciDXFXref::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc, const TciCADEntityProc& finish) {
  if (!xconv_ || !conv) return 0;
  int r = IsInvoke(conv) ? proc(this) : 0;
  struct Finish {
    TciDXFXref* self;
    const TciCADEntityProc& finish;
    ~Finish() {
      if (finish) finish(self);
    }
  } done{this, finish};
  TciDXFLayout* model = xconv_->LayoutsCount() > 0 ? xconv_->GetLayout(0) : nullptr;
  TciDXFBlock* space = model ? model->SpaceBlock() : nullptr;
  std::vector<const TciDXFConverter*>& walks = conv->XRefWalks;
  // A drawing on the way here (the walk's own or a reference's), or
  // references nested too deep, walk nothing.
  if (!space || !conv->Params || xconv_ == conv ||
      std::find(walks.begin(), walks.end(), xconv_) != walks.end() ||
      int(walks.size()) >= cnstMaxXRefNesting)
    return r;
  walks.push_back(xconv_);
  TciCADIterate& p = *conv->Params;
  const TciCADIterate saved = p;
  struct Restore {
    TciCADIterate& p;
    const TciCADIterate& saved;
    std::vector<const TciDXFConverter*>& walks;
    ~Restore() {
      p = saved;
      walks.pop_back();
    }
  } restore{p, saved, walks};
  p.Color = clCADByLayer;
  p.ScaleX = p.ScaleY = 0;
  r = space->Iterate(conv, proc, finish);
  return r;
}

bool TciDXFXref::AddCADImage(TciDXFConverter* conv, const std::string& fileName,
                             const std::vector<std::string>* searchPaths) {
  SetPicture(nullptr);
  name_ = Stem(fileName);
  static const std::vector<std::string> none;
  const std::string file = FindXRefFile(conv, fileName, searchPaths ? *searchPaths : conv ? conv->XRefSearchPaths : none);
  FileName = file;
  if (file.empty()) return false;
  auto& reg = Registry();
  auto it = reg.find(ExtensionKey(fs::path(file).extension().string()));
  if (it == reg.end()) return false;
  // The readers hold the whole file and what they make of it: a file of
  // gigabytes is not read.
  std::error_code ec;
  if (const auto size = fs::file_size(file, ec); ec || size > cnstMaxXRefFileBytes) return false;
  try {
    std::shared_ptr<TciCADImage> picture(it->second().release());
    if (!picture) return false;
    picture->XRefParent = conv;
    picture->XRefOwner = this;
    picture->LoadFromFile(file);
    SetPicture(std::move(picture));
    if (conv) conv->InitXRefConverter(xconv_, this);
  } catch (const std::exception&) {
    SetPicture(nullptr);
    return false;
  }
  return xconv_ != nullptr;
}

// ---- the block of a reference ----

TFPoint TciDXFInsert::GetBlockOffset() const {
  if (!block_) return {};
  TFPoint p = block_->BasePoint;
  // The referenced drawing is placed by its own insertion base.
  const TciDXFXref* x = block_->GetXrefEntity();
  if (const TciDXFConverter* xc = x ? x->XConverter() : nullptr) {
    const TFPoint& b = xc->HeadVars.InsBase;
    if (std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.Z)) p = {p.X + b.X, p.Y + b.Y, p.Z + b.Z};
  }
  return p;
}

void TciDXFBlock::ListNotify(TciDXFEntity* item, bool added) {
  TciDXFNamedGroup::ListNotify(item, added);
  // The box its layout gave it no longer holds.
  hasSpaceBox_ = false;
  if (item && item->GetEntType() == ekAttdef) {
    const bool constant = item->GetFlags() & 2;
    if (added) {
      flags_ = constant ? flags_ & ~2 : flags_ | 2;
    } else if (constant) {
      CheckAttdefFlag(item);
    } else if (flags_ & 2) {
      // The others are not constant: the flag stays while any is left
      // (found at the first, so emptying a large block stays linear).
      bool other = false;
      for (int i = 0; i < GetCount() && !other; ++i) {
        const TciDXFEntity* e = GetEntity(i);
        other = e && e != item && e->GetEntType() == ekAttdef;
      }
      if (!other) flags_ &= ~2;
    }
    return;
  }
  if (!item || item->GetEntType() != ekXRef) return;
  auto* x = static_cast<TciDXFXref*>(item);
  if (added) {
    xref_ = x;
    x->ListWith(GetConverter());
    return;
  }
  if (xref_ == x) xref_ = nullptr;
  x->ListWith(nullptr);
}

void TciDXFBlock::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (dynamic_cast<const TciDXFNamedGroup*>(&source)) SetName(source.GetName());
  auto* b = dynamic_cast<const TciDXFBlock*>(&source);
  if (!b) return;
  if (TciDXFXref* x = xref_) {
    RemoveEntity(x);
    xref_ = nullptr;
    delete x;
  }
  SetInternalFlags(b->GetInternalFlags());
  IsLoaded = false;
  BasePoint = b->BasePoint;
  XrefPath = b->XrefPath;
  if (TciDXFBlockRecord* own = GetBlockRecord())
    if (const TciDXFBlockRecord* from = b->GetBlockRecord()) own->AssignCommonProperties(*from);
}

std::string TciDXFBlock::GetXrefPathOrEntity() const {
  if (!XrefPath.empty() || !xref_) return XrefPath;
  return xref_->FileName;
}

bool TciDXFBlock::AddFromXrefPath(TciDXFConverter* conv) {
  Clear(true);
  IsLoaded = false;
  BasePoint = TFPoint{};
  auto* x = new TciDXFXref;
  x->SetConverter(conv);
  if (AddEntity(x) < 0) {
    delete x;
    return false;
  }
  if (x->AddCADImage(conv, XrefPath, nullptr)) {
    x->ListWith(conv);
    x->LoadedInternal(conv);
    return true;
  }
  RemoveEntity(x);
  delete x;
  return false;
}

void TciDXFBlock::LoadXref(TciDXFConverter* conv) {
  if (!conv || XrefPath.empty() || !IsBlockByXRef() || xref_) return;
  // An overlay is not read inside a drawing that is itself a reference.
  if (IsBlockXrefOverlay() && conv->OwnerXref) return;
  TciDXFConverter* main = conv->GetMainConverter();
  const std::string file = FindXRefFile(conv, XrefPath, conv->XRefSearchPaths);
  if (file.empty()) {
    AddOnceTo(main->XRefNotFound, XrefPath);
    return;
  }
  // A file of a drawing on the way here (this one, or one holding it) is
  // refused: a drawing never holds itself.
  int depth = 0;
  for (const TciDXFConverter* c = conv; c; c = c->ParentConverter, ++depth)
    if (FileOfConverter(c) == file) {
      AddOnceTo(main->XRefCycles, XrefPath);
      return;
    }
  if (depth > cnstMaxXRefNesting) return;
  // The same file read already for this drawing or one holding it is
  // shared.
  for (const TciDXFConverter* c = conv; c; c = c->ParentConverter)
    for (TciDXFXref* other : c->XRefs)
      if (other && other->GetPicture() && other->FileName == file) {
        auto* x = new TciDXFXref;
        x->SetConverter(conv);
        x->FileName = file;
        x->SetName(other->GetName());
        x->SetPicture(other->GetPicture());
        Clear(true);
        BasePoint = TFPoint{};
        if (AddEntity(x) < 0) {
          delete x;
          return;
        }
        x->ListWith(conv);
        x->LoadedInternal(conv);
        return;
      }
  if (!AddFromXrefPath(conv)) AddOnceTo(main->XRefNotFound, XrefPath);
}

// ---- the converter ----

TciDXFLayer* GetContainerLayer(const TciDXFLayer* layer) {
  TciDXFConverter* conv = layer ? layer->GetConverter() : nullptr;
  if (!conv || !conv->OwnerXref) return nullptr;
  const TciDXFBlock* block = conv->OwnerXref->GetBlock();
  TciDXFTable* layers = conv->GetMainConverter()->Table("LAYER", false);
  if (!block || !layers) return nullptr;
  const std::string name = layer->GetName() == "0" ? "0" : block->GetName() + "|" + layer->GetName();
  return dynamic_cast<TciDXFLayer*>(layers->FindEntByName(name));
}

TciDXFConverter* TciDXFConverter::GetMainConverter() {
  TciDXFConverter* c = this;
  for (int guard = 0; c->ParentConverter && guard < 64; ++guard) c = c->ParentConverter;
  return c;
}

TciDXFConverter* TciDXFConverter::GetMainConverter(TFMatrix& matrix) {
  TciDXFConverter* c = this;
  matrix = transform3d_;
  for (int guard = 0; c->ParentConverter && guard < 64; ++guard) {
    c = c->ParentConverter;
    matrix = FMatXMat(matrix, c->transform3d_);
  }
  return c;
}

std::string TciDXFConverter::GetXRefSearchPath() const {
  std::string s;
  for (const std::string& p : XRefSearchPaths) s += (s.empty() ? "" : ";") + p;
  return s;
}

void TciDXFConverter::SetXRefSearchPath(const std::string& text) {
  XRefSearchPaths.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) XRefSearchPaths.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::sort(XRefSearchPaths.begin(), XRefSearchPaths.end());
  XRefSearchPaths.erase(std::unique(XRefSearchPaths.begin(), XRefSearchPaths.end()), XRefSearchPaths.end());
}

void TciDXFConverter::InitXRefConverter(TciDXFConverter* xrefConv, TciDXFXref* xref) {
  if (!xrefConv) return;
  xrefConv->OwnerXref = xref;
  xrefConv->ParentConverter = this;
}

void TciDXFConverter::RegisterXRefGraphicClass(const std::string& extension, TciXRefGraphicFactory factory) {
  if (extension.empty() || !factory) return;
  Registry()[ExtensionKey(extension)] = std::move(factory);
}

void TciDXFConverter::UnRegisterXRefGraphicClass(const std::string& extension) {
  Registry().erase(ExtensionKey(extension));
}

std::unique_ptr<TciCADImage> TciCADPicture::GetCADFile(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  auto it = Registry().find(ExtensionKey(ext));
  if (ext.empty() || it == Registry().end()) return nullptr;
  try {
    std::unique_ptr<TciCADImage> image = it->second();
    if (!image) return nullptr;
    image->LoadFromFile(path);
    if (!image->Converter()) return nullptr;
    image->IsWithoutBorder = true;
    return image;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool TciDXFConverter::HasXRefGraphicClass(const std::string& extension) {
  return Registry().count(ExtensionKey(extension)) > 0;
}

TciDXFInsert* TciDXFConverter::AddXRefEx(std::shared_ptr<TciCADImage> picture, const std::string& fileName,
                                         const TFPoint& position, const TFPoint& scale, double angle,
                                         TciDXFLayout* layout, bool copyLayers) {
  try {
    const std::string name = Stem(fileName);
    if (name.empty()) return nullptr;
    if (!layout) layout = LayoutsCount() > 0 ? GetLayout(0) : nullptr;
    TciDXFBlock* space = layout ? layout->GetPaperSpaceBlock() : nullptr;
    if (!space) return nullptr;
    TciDXFLayer* layer = LayerByName(HeadVars.CLayer.empty() ? "0" : HeadVars.CLayer);
    // A reference block of the name is the reference again, read afresh;
    // a block of the drawing's own of that name keeps its entities, and
    // the reference takes a block of a name still free.
    std::string free = name;
    TciDXFBlock* block = BlockByName(free);
    for (int k = 1; block && !(block->GetFlags() & 4) && k < 100000; ++k) {
      free = name + "_" + std::to_string(k);
      block = BlockByName(free);
    }
    if (block && (block->GetFlags() & 4)) {
      block->SetXrefPath("");
      block->Clear(true);
    } else {
      if (block) return nullptr;
      block = AddBlock(free);
      if (!block) return nullptr;
      block->SetFlags(0);
    }
    block->IsLoaded = false;
    block->SetLayer(layer);
    auto* x = new TciDXFXref;
    x->SetConverter(this);
    if (picture && picture->Converter()) {
      x->SetPicture(picture);
      InitXRefConverter(x->XConverter(), x);
      x->FileName = picture->FileName.empty() ? std::string() : Canonical(fs::path(picture->FileName));
    }
    x->SetName(name);
    if (block->AddEntity(x) < 0) {
      delete x;
      return nullptr;
    }
    x->ListWith(this);
    x->Loaded(this);
    if (copyLayers && x->XConverter())
      if (TciDXFTable* theirs = x->XConverter()->Table("LAYER", false))
        for (int i = 0; i < theirs->GetCount(); ++i) {
          auto* l = dynamic_cast<TciDXFLayer*>(theirs->GetEntity(i));
          if (!l || l->GetName() == "0") continue;
          TciDXFLayer* mine = LayerByName(name + "|" + l->GetName());
          mine->AssignEntity(*l);
          mine->SetName(name + "|" + l->GetName());
          mine->SetXrefLink(true);
          Loads(mine);
        }
    auto* insert = new TciDXFInsert;
    insert->SetLayer(layer);
    if (!insert->SetBlock(block)) {
      delete insert;
      return nullptr;
    }
    insert->Point = position;
    insert->Scale = scale;
    insert->SetAngle(angle);
    block->Loaded(this);
    block->SetXrefPath(fileName);
    block->SetFlags(4);
    if (space->AddEntity(insert) < 0) {
      delete insert;
      return nullptr;
    }
    insert->Loaded(this);
    Loads(layout);
    return insert;
  } catch (const std::exception&) {
    return nullptr;
  }
}

TciDXFInsert* TciDXFConverter::AddXRef(std::shared_ptr<TciCADImage> picture, const std::string& fileName,
                                       const TFPoint& position, const TFPoint& scale, double angle,
                                       TciDXFLayout* layout) {
  return AddXRefEx(std::move(picture), fileName, position, scale, angle, layout, false);
}

TciDXFLayout* TciDXFConverter::AddDrawingLayout(std::shared_ptr<TciCADImage> picture, const std::string& name) {
  TciDXFLayout* layout = nullptr;
  for (int i = 0; i < LayoutsCount() && !layout; ++i)
    if (GetLayout(i) && SameText(GetLayout(i)->GetName(), name)) layout = GetLayout(i);
  if (!layout) layout = AddLayout(name);
  if (!layout) return nullptr;
  Loads(layout);
  AddXRef(std::move(picture), name, TFPoint{}, TFPoint{1, 1, 1}, 0, layout);
  Loads(layout);
  return layout;
}

void TciDXFConverter::LoadsByKind(TciEntityKind kind) {
  for (int i = 0; i < blocks_->GetCount(); ++i) {
    TciDXFEntity* b = blocks_->GetEntity(i);
    for (int k = 0; b && k < b->GetCount(); ++k) {
      TciDXFEntity* e = b->GetEntity(k);
      if (!e) continue;
      if (e->GetEntType() == kind) e->Loaded(this);
      if (e->GetEntType() == ekXRef)
        if (TciDXFConverter* x = static_cast<TciDXFXref*>(e)->XConverter(); x && x != this) x->LoadsByKind(kind);
    }
  }
}

void LoadsByClasses(TciDXFConverter* conv, const std::vector<TClass>& classes) {
  if (!conv || !conv->Blocks()) return;
  TciDXFSection* blocks = conv->Blocks();
  for (TClass cls : classes)
    for (int i = 0; i < blocks->GetCount(); ++i) {
      TciDXFEntity* b = blocks->GetEntity(i);
      for (int k = 0; b && k < b->GetCount(); ++k) {
        TciDXFEntity* e = b->GetEntity(k);
        if (!e) continue;
        if (IsClass(e->ClassType(), cls)) e->Loaded(conv);
        if (e->GetEntType() == ekXRef)
          if (TciDXFConverter* x = static_cast<TciDXFXref*>(e)->XConverter(); x && x != conv)
            LoadsByClasses(x, {cls});
      }
    }
}

// ---- the drawing's SHX fonts and view ----

TciSHXFontList* TciDXFConverter::GetSHXFonts() {
  if (shxFonts_) return shxFonts_.get();
  std::string path;
  if (bSearchSHXPaths) {
    TciStringList found;
    if (FindAutoCADSHXPaths(&found))
      for (int i = 0; i < found.Count(); ++i) path += found.Get(i) + ";";
  }
  path += sSHXSearchPaths;
  for (std::size_t at; (at = path.find(";;")) != std::string::npos;) path.erase(at, 1);
  if (!path.empty() && path[0] == ';') path.erase(0, 1);
  if (!path.empty() && path.back() != ';') path += ';';
  shxFonts_ = std::make_unique<TciSHXFontList>(path, sDefaultSHXFont);
  return shxFonts_.get();
}

TciDXFVport* TciDXFConverter::GetActiveVPort() {
  TciDXFTable* t = Table("VPORT", false);
  // A record set that has left the table is not kept.
  if (activeVPort_ && !(t && t->IndexOfEntity(activeVPort_) >= 0)) SetActiveVPort(nullptr);
  if (activeVPort_) return activeVPort_;
  t = Table("VPORT", true);
  TciDXFVport* v = ModelViewVPort(this);
  if (!v) {
    v = new TciDXFVport;
    v->SetName("*ACTIVE");
    v->SetConverter(this);
    if (t->AddEntity(v) < 0) {
      delete v;
      return nullptr;
    }
    Loads(v);
  }
  SetActiveVPort(v);
  return activeVPort_;
}

void TciDXFConverter::SetActiveVPort(TciDXFVport* vport) {
  activeVPort_ = vport;
  viewTwist_ = vport ? GetViewTwistMatrix(vport->GetViewDirection(), vport->ViewTwistAngle) : cnstIdentityMat;
}

bool TciDXFConverter::CheckActiveVPort(double size) {
  if (!activeVPort_) return false;
  const double h = activeVPort_->ViewHeight;
  // A view kept answers false: only a dropped view is reported.
  if (h != 0 && !(size / h < 1e-10)) return false;
  SetActiveVPort(nullptr);
  return true;
}

TFPoint TciDXFConverter::GetVPort() {
  TciDXFVport* v = GetActiveVPort();
  return v ? v->GetViewDirection() : TFPoint{0, 0, 1};
}

void TciDXFConverter::SetVPort(const TFPoint& direction) {
  if (TciDXFVport* v = GetActiveVPort()) v->SetViewDirection(direction);
}

bool TciDXFConverter::GetIs3D() {
  const TFPoint d = GetVPort();
  return d.X != 0 || d.Y != 0;
}

// ---- reloading what uses a changed definition ----

bool IsIncludeBlock(const TciDXFEntity* e, const TciDXFEntity* reference) {
  auto* i = dynamic_cast<const TciDXFInsert*>(e);
  return i && i->GetEntType() == ekInsert && reference && i->GetBlock() == reference;
}

bool IsIncludeStyle(const TciDXFEntity* e, const TciDXFEntity* reference) {
  if (!reference) return false;
  if (auto* t = dynamic_cast<const TciDXFText*>(e)) return t->GetStyle() == reference;
  if (auto* d = dynamic_cast<const TciDXFDimension*>(e)) {
    TciDXFDimensionStyle* s = const_cast<TciDXFDimension*>(d)->GetEffectiveStyle();
    return s && s->GetTXSTY() == reference;
  }
  return false;
}

bool IsIncludeDimStyle(const TciDXFEntity* e, const TciDXFEntity* reference) {
  auto* d = dynamic_cast<const TciDXFDimension*>(e);
  if (!d || !reference) return false;
  TciDXFDimensionStyle* s = const_cast<TciDXFDimension*>(d)->GetEffectiveStyle();
  for (int guard = 0; s && guard < 8; ++guard, s = s->GetOwnerStyle())
    if (s == reference) return true;
  return false;
}

namespace {

struct Reloader {
  TciDXFConverter* conv;
  const TciDXFEntity* reference;
  TciIncludeTest test;
  std::unordered_set<const TciDXFBlock*> visiting;

  void Reload(TciDXFEntity* c, TFRect* box) {
    if (box) *box = Union(*box, c->GetBox());
    if (auto* d = dynamic_cast<TciDXFDimension*>(c); d && IsInternalDimension(d)) GenerateDimensionBlock(d, conv);
    conv->Loads(c);
    if (box) *box = Union(*box, c->GetBox());
  }

  // True when anything in the container was loaded again.
  bool Process(TciDXFBlock* container, TFRect* box) {
    if (!container || !visiting.insert(container).second) return false;
    bool any = false;
    for (int i = 0; i < container->GetCount(); ++i) {
      TciDXFEntity* c = container->GetEntity(i);
      if (!c) continue;
      if (test(c, reference)) {
        Reload(c, box);
        any = true;
        continue;
      }
      auto* insert = dynamic_cast<TciDXFInsert*>(c);
      if (!insert) continue;
      bool changed = false;
      for (int a = 0; a < insert->GetCount(); ++a)
        if (TciDXFEntity* at = insert->GetEntity(a); at && test(at, reference)) {
          conv->Loads(at);
          changed = true;
        }
      if (Process(insert->GetBlock(), nullptr)) changed = true;
      if (changed) {
        Reload(c, box);
        any = true;
      }
    }
    visiting.erase(container);
    if (any) {
      container->IsLoaded = false;
      conv->Loads(container);
    }
    return any;
  }
};

}  // namespace

TFRect ReLoadEntities(TciDXFConverter* conv, TciDXFLayout* current, const TciDXFEntity* reference,
                      TciIncludeTest test) {
  TFRect answer = BadRect();
  if (!conv || !test) return answer;
  Reloader r{conv, reference, test, {}};
  if (current) {
    TFRect box = BadRect();
    if (r.Process(current->SpaceBlock(), &box)) answer = Union(answer, box);
  }
  for (int i = 0; i < conv->LayoutsCount(); ++i)
    if (TciDXFLayout* l = conv->GetLayout(i); l && l != current) r.Process(l->SpaceBlock(), nullptr);
  return answer;
}

// ---- the insert that attaches a drawing ----

TClass TciDXFInsertXRef::StaticClass() { return &kInsertXRef; }

void TciDXFInsertXRef::LoadedInternal(TciDXFConverter* conv) {
  TciDXFInsert::LoadedInternal(conv);
  if (!Layout || !conv) return;
  std::unique_ptr<TciCADImage> picture;
  try {
    picture = CreateCADImageFor(FileName);
  } catch (const EInvalidGraphic&) {
    return;  // no drawing: passed over
  }
  picture->XRefParent = conv;
  picture->LoadFromFile(FileName);
  CreatedInsert = conv->AddXRef(std::shared_ptr<TciCADImage>(std::move(picture)), FileName, Point, Scale, Angle, Layout);
}

}  // namespace cadlib
