// The binary DXF of a DWG file: the sections in their order, the entities
// of the blocks and of the spaces, each with its extended data.
#include "cadlib/dwg/ci_dwg_reader_internal.h"

namespace cadlib {
namespace dwg {

// The "ACAD" extended data of a dimension, leader or tolerance (the
// DSTYLE overrides among it) as the DXF groups of the entity.
void TDwgDecoder::EmitAcadData(const TEntity& e, TGroups& g) const {
  bool started = false;
  // The DSTYLE data: where it stands, the variables it names (every other
  // group inside its braces), and whether the record's values were added.
  enum { dsNone, dsNamed, dsInside, dsDone } dstyle = dsNone;
  bool named = false;
  std::vector<int> given;
  auto addRecordValues = [&] {
    for (const auto& [code, value] : e.RecordDStyle)
      if (std::find(given.begin(), given.end(), code) == given.end()) {
        g.I16(1070, code);
        g.Real(1040, value);
      }
  };
  for (const TEedItem& item : e.Eed) {
    auto app = appIds_.find(item.App);
    if (app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
    if (!started) g.Str(1001, "ACAD");
    started = true;
    if (dstyle == dsNone && item.Kind == 'S' && item.Code == 1000 && item.Text == "DSTYLE") dstyle = dsNamed;
    if (item.Kind == 'I' && item.Code == 1002 && dstyle != dsNone && dstyle != dsDone) {
      if (item.Int && dstyle == dsInside) {
        addRecordValues();
        dstyle = dsDone;
      } else if (!item.Int) {
        dstyle = dsInside;
      }
      named = false;
    } else if (dstyle == dsInside) {
      if (named) {
        named = false;
      } else if (item.Kind == 'I' && item.Code == 1070) {
        given.push_back(int(item.Int));
        named = true;
      }
    }
    switch (item.Kind) {
      case 'S': g.Str(item.Code, item.Text); break;
      case 'H': g.Handle(item.Code, uint64_t(item.Int)); break;
      case 'R': g.Real(item.Code, item.Real); break;
      case 'P': g.Point(item.Code, item.Point); break;
      case 'I':
        if (item.Code == 1002) g.Str(1002, item.Int ? "}" : "{");
        else if (item.Code == 1071) g.I32(1071, int32_t(item.Int));
        else g.I16(item.Code, int(item.Int));
        break;
      default: break;
    }
  }
  if (e.RecordDStyle.empty() || dstyle == dsDone) return;
  // No DSTYLE data (or none closed): the record's values make their own.
  if (!started) g.Str(1001, "ACAD");
  if (dstyle != dsInside) {
    g.Str(1000, "DSTYLE");
    g.Str(1002, "{");
  }
  addRecordValues();
  g.Str(1002, "}");
}

// A shape's name: the name of its number in the shape file of its style,
// found along the SHX search path and in the program's "Fonts" folder (the
// same folders the picture draws shapes from); empty when the file or the
// shape is not there.
std::string TDwgDecoder::ShapeName(const TEntity& e) {
  auto st = styles_.find(e.ShapeFile);
  if (st == styles_.end() || st->second.Font.empty()) return {};
  if (!shapeFonts_) {
    TciStringList program;
    FindProgramSHXPaths(&program);
    std::string path = sSHXSearchPaths;
    for (int i = 0; i < program.Count(); ++i) path += ";" + program.Get(i);
    shapeFonts_ = std::make_unique<TciSHXFontList>(path, "");
  }
  auto [at, added] = shapeFontOf_.emplace(e.ShapeFile, nullptr);
  if (added) {
    TciTextStyle* style = shapeFonts_->AddStyle("", st->second.Font, "", false, false, false, 0, 1);
    if (style && style->Found) at->second = shapeFonts_->GetFonts().Font(style->FontIndex);
  }
  TciSHXFont* font = at->second;
  uint16_t code = uint16_t(e.ShapeNumber);
  std::string name;
  return font && font->FindShape(code, name) ? name : std::string();
}

// One entity: the common groups, the kind's own, the extended data and,
// for an owner, its vertices or attributes and the SEQEND.
void TDwgDecoder::EmitEntity(TEmitted& out, const TEntity& e, bool inPaper) {
  if (out.written[e.Handle]) return;
  out.written[e.Handle] = true;
  TGroups& g = out.g;
  g.Str(0, e.Name);
  g.Handle(5, e.Handle);
  // A block reference's extension dictionary may hold its clip.
  if (e.XDict && e.Name == "INSERT") {
    g.Str(102, "{ACAD_XDICTIONARY");
    g.Handle(360, e.XDict);
    g.Str(102, "}");
  }
  if (inPaper) g.I16(67, 1);
  std::string layer = NameOf(layers_, e.Layer);
  g.Str(8, layer.empty() ? "0" : layer);
  if (e.LType == 1) g.Str(6, "BYBLOCK");
  else if (e.LType == 2) g.Str(6, "CONTINUOUS");
  else if (e.LType != 0) {
    const std::string lt = NameOf(ltypes_, e.LType);
    if (!lt.empty() && !SameName(lt, "BYLAYER")) g.Str(6, lt);
  }
  // An entity of a colour-book colour takes that colour.
  const auto book = e.BookColor ? dbColors_.find(e.BookColor) : dbColors_.end();
  const int color = book != dbColors_.end() ? book->second.Color : e.Color;
  int32_t own = e.Rgb;
  // A line's "ACAD" extended data may hold a true colour (1071, its bytes
  // blue, green, red from the lowest): it stands above the colour word.
  if (e.Name == "LINE")
    for (const TEedItem& item : e.Eed) {
      auto app = appIds_.find(item.App);
      if (item.Code != 1071 || app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
      const uint32_t bgr = uint32_t(item.Int);
      own = int32_t(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
      break;
    }
  const int32_t rgb = book != dbColors_.end() ? book->second.Rgb : own;
  if (color != 256) g.I16(62, color);
  if (rgb >= 0) g.I32(420, rgb);
  if (book != dbColors_.end() && !book->second.Name.empty()) g.Str(430, book->second.Name);
  if (e.Weight != -1) g.I16(370, e.Weight);
  if (e.LtScale != 1) g.Real(48, e.LtScale);
  if (e.Invisible) g.I16(60, 1);
  if (e.Style) {
    const std::string s = NameOf(styles_, e.Style);
    if (!s.empty()) g.Str(7, s);
  }
  if (e.Block) g.Str(2, NameOf(records_, e.Block));
  if (e.DimStyle) {
    const std::string ds = NameOf(dimStyles_, e.DimStyle);
    if (!ds.empty()) g.Str(3, ds);
  }
  if (e.MLineStyle) {
    const std::string ms = NameOf(mlineStyles_, e.MLineStyle);
    if (!ms.empty()) g.Str(2, ms);
  }
  g.buf += e.Body.buf;
  if (e.ShapeNumber >= 0)
    if (const std::string n = ShapeName(e); !n.empty()) g.Str(2, n);
  if (!e.Eed.empty() || !e.RecordDStyle.empty()) {
    if (e.Name == "VIEWPORT") ApplyViewportData(e, g);
    else if (e.Name != "LINE") EmitAcadData(e, g);  // a line's serves its colour only
  }
  if (e.HasChildren) {
    std::vector<const TEntity*> kids;
    if (!e.Children.empty()) {
      for (uint64_t c : e.Children) {
        auto it = out.byHandle.find(c);
        if (it != out.byHandle.end()) kids.push_back(it->second);
      }
    } else if (auto it = out.byOwner.find(e.Handle); it != out.byOwner.end()) {
      kids = it->second;
    }
    for (const TEntity* k : kids)
      if (k->Name == "VERTEX" || k->Name == "ATTRIB") EmitEntity(out, *k, inPaper);
    g.Str(0, "SEQEND");
    g.Str(8, layer.empty() ? "0" : layer);
  }
}

// The entities of one owner; owned entities (vertices, attributes) follow
// their owner.
void TDwgDecoder::EmitOwnedBy(TEmitted& out, uint64_t owner, bool inPaper) {
  auto it = out.byOwner.find(owner);
  if (it == out.byOwner.end()) return;
  for (const TEntity* e : it->second)
    if (e->Name != "VERTEX" && e->Name != "ATTRIB") EmitEntity(out, *e, inPaper);
}

void TDwgDecoder::EmitBlocks(TEmitted& out) {
  TGroups& g = out.g;
  for (const auto& [h, r] : records_) {
    g.Str(0, "BLOCK");
    g.Handle(5, h);
    g.Handle(330, h);
    g.Str(2, r.Name);
    g.I16(70, r.Flags);
    g.Point(10, r.Base);
    g.Str(3, r.Name);
    if (!r.XrefPath.empty()) g.Str(1, r.XrefPath);
    if (h != out.model && h != out.paper) EmitOwnedBy(out, h, false);
    g.Str(0, "ENDBLK");
  }
}

void TDwgDecoder::EmitEntities(TEmitted& out) {
  EmitOwnedBy(out, out.model, false);
  EmitOwnedBy(out, out.paper, true);
}

// A block's entities (in handle order) put in the order of the block:
// from 2004 its list of owned entities, before that the chain from its
// first entity to its last. Entities the order does not reach follow in
// handle order, so none is lost to a broken chain.
void TDwgDecoder::OrderAsRecorded(const TBlockRecord& r, std::vector<const TEntity*>& list) const {
  if (list.size() < 2) return;
  std::unordered_map<uint64_t, std::size_t> at;
  for (std::size_t i = 0; i < list.size(); ++i) at.emplace(list[i]->Handle, i);
  std::vector<const TEntity*> ordered;
  ordered.reserve(list.size());
  std::vector<bool> taken(list.size(), false);
  auto take = [&](uint64_t h) {
    auto it = at.find(h);
    if (it == at.end() || taken[it->second]) return false;
    taken[it->second] = true;
    ordered.push_back(list[it->second]);
    return true;
  };
  if (!r.Owned.empty()) {
    for (uint64_t h : r.Owned) take(h);
  } else if (r.First) {
    for (uint64_t h = r.First; h && take(h) && h != r.Last;) h = ordered.back()->Next;
  } else {
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!taken[i]) ordered.push_back(list[i]);
  list = std::move(ordered);
}

// The binary DXF of the drawing: the sections in their order, each by its
// writer.
std::string TDwgDecoder::Emit() {
  TEmitted out;
  // The entities' groups and what each entity's head adds, room made at
  // once: the text is not copied over as it grows.
  std::size_t bodies = 0;
  for (const TEntity& e : entities_) bodies += e.Body.buf.size();
  out.g.buf.reserve(bodies + 160 * entities_.size() + (std::size_t(1) << 16));
  out.g.buf.assign("AutoCAD Binary DXF\r\n\x1A\0", 22);
  NameBlockRecords();
  NameShapeStyles();
  for (const auto& [h, r] : records_) {
    if (SameName(r.Name, "*Model_Space") && !out.model) out.model = h;
    else if (SameName(r.Name, "*Paper_Space") && !out.paper) out.paper = h;
  }
  for (const TEntity& e : entities_) {
    out.byHandle[e.Handle] = &e;
    // Mode 3 names no owner: such an entity lies in model space.
    const uint64_t owner = e.EntMode >= 2 ? out.model : e.EntMode == 1 ? out.paper : e.Owner;
    out.byOwner[owner].push_back(&e);
  }
  // Each block's entities in the order its record gives, the others after
  // them in the order of their handles.
  for (auto& [owner, list] : out.byOwner) {
    auto r = records_.find(owner);
    if (r != records_.end()) OrderAsRecorded(r->second, list);
  }
  using D = TDwgDecoder;
  struct TSection {
    const char* Name;
    void (TDwgDecoder::*Write)(TEmitted& out);
  };
  static const TSection kSections[] = {
      {"HEADER", &D::EmitHeader}, {"TABLES", &D::EmitTables},     {"BLOCKS", &D::EmitBlocks},
      {"ENTITIES", &D::EmitEntities}, {"OBJECTS", &D::EmitObjects},
  };
  for (const TSection& s : kSections) {
    out.g.Str(0, "SECTION");
    out.g.Str(2, s.Name);
    (this->*s.Write)(out);
    out.g.Str(0, "ENDSEC");
  }
  out.g.Str(0, "EOF");
  return std::move(out.g.buf);
}

}  // namespace dwg
}  // namespace cadlib
