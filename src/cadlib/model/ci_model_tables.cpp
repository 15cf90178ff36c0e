#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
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

// ---- table items ----

void TciDXFPenTableItem::SetOwner(TciDXFEntity* o) {
  TciNamedEntry::SetOwner(o);
  if (TciDXFConverter* c = o ? o->GetConverter() : nullptr) conv_ = c;
}

std::string TciDXFPenTableItem::EntName() const {
  return item_.Name.empty() ? TciDXFEntity::EntName() : item_.Name;
}

void TciDXFPenTableItem::AssignEntity(const TciDXFPenTableItem& source) {
  SetName(source.GetName());
  flags_ = source.flags_;
}

void TciDXFLayer::AssignEntity(const TciDXFEntity& source) {
  if (auto* item = dynamic_cast<const TciDXFPenTableItem*>(&source)) TciDXFPenTableItem::AssignEntity(*item);
  SetColorCAD(source.GetColorCAD());
  SetLineWeight(source.GetLineWeight());
  SetLineType(source.GetLineType());
  if (auto* layer = dynamic_cast<const TciDXFLayer*>(&source)) {
    visible_ = layer->visible_;
    plotting_ = layer->GetIsPlotting();
  }
}

void TciDXFLineType::AssignEntity(const TciDXFEntity& source) {
  if (auto* item = dynamic_cast<const TciDXFPenTableItem*>(&source)) TciDXFPenTableItem::AssignEntity(*item);
  if (auto* lt = dynamic_cast<const TciDXFLineType*>(&source)) lines_ = lt->lines_;
}

std::string CheckStandartNames(const std::string& name) {
  std::string u = Upper(name);
  return u == "BYLAYER" || u == "BYBLOCK" || u == "CONTINUOUS" ? u : name;
}

bool TciDXFLayer::GetIsPlotting() const { return Upper(item_.Name) != "DEFPOINTS" && plotting_; }

void TciDXFLayer::SetName(const std::string& n) {
  item_.SetName(n);
  if (n == "*ADSK_CONSTRAINTS") SetFrozen(true);
}

TciLines* TciDXFLayer::GetLines() const { return ltype_.Get() ? ltype_.Get()->GetLines() : DefaultLines(); }

void TciDXFLayer::LoadedInternal(TciDXFConverter* conv) {
  if (color_.Active == acIndexColor && int32_t(color_.Color) < 0) {
    color_.Color = uint32_t(-int32_t(color_.Color));
    visible_ = false;
  }
  if (ltype_.Get() && conv) {
    std::string u = Upper(ltype_.Get()->GetName());
    if (u == "BYLAYER" || u == "BYBLOCK") SetLineType(conv->LTypeByName("CONTINUOUS"));
  }
  if (item_.Name == "*ADSK_CONSTRAINTS") SetFrozen(true);
}

void TciDXFLineType::LoadedInternal(TciDXFConverter*) {
  if (Upper(item_.Name) == "CONTINUOUS") lines_.Elements.clear(), lines_.Marks.clear();
}

// ---- draw order ----

int CompareHandles(uint64_t a, uint64_t b) { return a == b ? 0 : a > b ? -1 : 1; }

int CompareEntitiesByHandle(const TciDXFEntity* e1, const TciDXFEntity* e2) {
  return CompareHandles(e2->GetHandle(), e1->GetHandle());
}

int CompareEntitiesByZ(const TciDXFEntity* e1, const TciDXFEntity* e2) {
  TFRect b1 = e1->GetBox(), b2 = e2->GetBox();
  double d = (b1.Z1 + b1.Z2) - (b2.Z1 + b2.Z2);
  return d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0;
}

bool TciDXFSortEntsTable::SortEntities(TciDXFEntity* e) {
  auto* g = dynamic_cast<TciDXFGroup*>(e);
  if (!g) return false;
  SortEntitiesList(g->Items());
  return true;
}

void TciDXFSortEntsTable::FindMinMaxHandles(const std::vector<TciDXFEntity*>& list, uint64_t& mn,
                                            uint64_t& mx) const {
  mn = UINT64_MAX;
  mx = 0;
  auto see = [&](uint64_t h) {
    mn = std::min(mn, h);
    mx = std::max(mx, h);
  };
  for (TciDXFEntity* e : list) see(e->GetHandle());
  for (uint64_t h : SortHandles) see(h);
  for (uint64_t h : EntityHandles) see(h);
}

bool TciDXFSortEntsTable::ReplaceHandle(TciDXFEntity* e) const {
  for (std::size_t i = 0; i < EntityHandles.size() && i < SortHandles.size(); ++i)
    if (EntityHandles[i] == e->GetHandle()) {
      e->SetHandle(SortHandles[i]);
      return true;
    }
  return false;
}

void TciDXFSortEntsTable::SortEntitiesList(std::vector<TciDXFEntity*>& list) {
  if (list.size() < 2 || EntityHandles.empty()) return;
  uint64_t mn, mx;
  FindMinMaxHandles(list, mn, mx);
  uint64_t span = mx - mn;
  if (mx != mn && (span >> 32) == 0 && span < 5000000)
    SortSmallList(list, mx, mn);
  else
    SortByQwickMetod(list);
}

void TciDXFSortEntsTable::SortSmallList(std::vector<TciDXFEntity*>& list, uint64_t mx,
                                        uint64_t mn) {
  std::size_t n = std::size_t(mx - mn) + 1;
  // A slot holds nothing, one entity, or entities stacked on one place
  // (the first may be cleared when it moves away).
  std::vector<TciDXFEntity*> owner(n, nullptr);
  std::vector<std::vector<TciDXFEntity*>> output(n);
  for (TciDXFEntity* e : list) {
    uint64_t h = e->GetHandle();
    if (h < mn || h > mx) continue;
    owner[std::size_t(h - mn)] = e;
    output[std::size_t(h - mn)] = {e};
  }
  std::size_t pairs = std::min(EntityHandles.size(), SortHandles.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    uint64_t eh = EntityHandles[i], sh = SortHandles[i];
    if (eh == 0 || eh < mn || eh > mx || sh < mn || sh > mx) continue;
    TciDXFEntity* e = owner[std::size_t(eh - mn)];
    if (!e) continue;
    auto& target = output[std::size_t(sh - mn)];
    if (std::find(target.begin(), target.end(), e) != target.end()) continue;
    target.push_back(e);
    auto& own = output[std::size_t(eh - mn)];
    if (&own != &target && !own.empty() && own[0] == e) {
      if (own.size() == 1) own.clear();
      else own[0] = nullptr;
    }
  }
  // The list owns its entities: one moved by two pairs is kept once, at
  // its first place.
  std::vector<TciDXFEntity*> out;
  out.reserve(list.size());
  std::unordered_set<TciDXFEntity*> emitted;
  for (auto& slot : output)
    for (TciDXFEntity* e : slot)
      if (e && emitted.insert(e).second) out.push_back(e);
  // Entities not placed (a second entity of one handle, in a damaged file)
  // keep their order at the end: the list owns them.
  for (TciDXFEntity* e : list)
    if (!emitted.count(e)) out.push_back(e);
  list.swap(out);
}

void TciDXFSortEntsTable::ReplaceHandles(std::vector<TciDXFEntity*>& list,
                                         const std::vector<uint64_t>& from,
                                         const std::vector<uint64_t>& to) {
  std::vector<uint64_t> snapshot;
  snapshot.reserve(list.size());
  for (TciDXFEntity* e : list) snapshot.push_back(e->GetHandle());
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    auto it = std::lower_bound(snapshot.begin(), snapshot.end(), from[i]);
    if (it != snapshot.end() && *it == from[i]) list[std::size_t(it - snapshot.begin())]->SetHandle(to[i]);
  }
}

void TciDXFSortEntsTable::SortByQwickMetod(std::vector<TciDXFEntity*>& list) {
  auto byHandle = [](const TciDXFEntity* a, const TciDXFEntity* b) {
    return CompareEntitiesByHandle(a, b) < 0;
  };
  std::stable_sort(list.begin(), list.end(), byHandle);
  ReplaceHandles(list, EntityHandles, SortHandles);
  std::stable_sort(list.begin(), list.end(), byHandle);
  ReplaceHandles(list, SortHandles, EntityHandles);
}

int GenerateLineTypes(TciDXFConverter* conv, bool complex) {
  return GenerateLineTypesEx(conv, "", complex, false);
}

namespace {

// One element of a built-in complex line type: a dash, or a shape of
// "ciShapes.shx" (scale, offsets, rotation, dash), before the factor 0.03.
struct TBuiltInElement {
  double Dash;
  uint16_t Shape = 0;
  double Scale = 0, X = 0, Y = 0, Rotation = 0;
};

TBuiltInElement S(uint16_t n, double scale, double x, double y, double rotation, double dash) {
  return {dash, n, scale, x, y, rotation};
}

}  // namespace

int GenerateLineTypesEx(TciDXFConverter* conv, const std::string& prefix, bool complex, bool uniform) {
  if (!conv) return 0;
  static const struct {
    const char* name;
    std::vector<double> dashes;
  } kTypes[] = {
      {"CONTINUOUS", {}},
      {"CENTER", {1.25, -0.25, 0.25, -0.25}},
      {"ISO dash", {1.2, -0.3}},
      {"ISO dot", {0, -0.3}},
      {"ISO dash dot", {1.2, -0.3, 0, -0.3}},
      {"ISO dash double-dot", {1.2, -0.3, 0, -0.3, 0, -0.3}},
      {"ISO dash triple-dot", {1.2, -0.3, 0, -0.3, 0, -0.3, 0, -0.3}},
      {"ISO dash long gaps", {1.2, -1.8}},
  };
  int added = 0;
  for (const auto& t : kTypes) {
    std::string name = prefix + t.name;
    if (conv->LTypeByName(name)) continue;
    if (conv->AddLineType(name, uniform, t.dashes)) ++added;
  }
  if (!complex) return added;
  static const char kShapes[] = "ciShapes.shx";
  TciDXFStyle* style = conv->StyleByPrimaryFont(kShapes);
  if (!style) {
    style = new TciDXFStyle;
    style->SetFlags(1);  // a shape file
    style->SetPrimaryFont(kShapes);
    style->SetConverter(conv);
    TciDXFTable* st = conv->Table("STYLE", true);
    bool in = st && st->InsertEntity(st->GetCount(), style);
    // A table of a read drawing takes named entries only: the style then
    // goes by the shape file's name.
    if (st && !in) {
      style->SetName("CISHAPES");
      in = st->InsertEntity(st->GetCount(), style);
    }
    if (!in) {
      delete style;
      return added;
    }
    conv->Loads(style);
  }
  // The line types find their style by its handle.
  if (style->GetHandle() == 0) conv->SetHandle(style);
  const std::vector<TBuiltInElement> d3{{15}, {-0.01}, {15}, {-0.01}, {15}, {-0.01}};
  const std::vector<TBuiltInElement> s3{{22}, {-0.01}, {22}, {-0.01}, {22}, {-0.01}};
  auto join = [](std::vector<TBuiltInElement> a, std::initializer_list<TBuiltInElement> b) {
    a.insert(a.end(), b);
    return a;
  };
  const std::pair<const char*, std::vector<TBuiltInElement>> kComplex[] = {
      {"BETON", {{120}, S(2, 5, -18.05, -10, 0, -0.01), {-0.1}}},
      {"DEREV", join(d3, {{15}, S(2, 7, -18.05, -14, 0, -0.01), {-0.01}})},
      {"ELcable", {{6}, S(3, 5, 4, -5, 90, -8), {-1}, S(3, 5, -4, 5, 270, 25), {-8}, {25}}},
      {"VELcable",
       {{8}, S(3, 5, 4, -5, 90, -8), S(3, 5, 4, -5, 90, -5), {-1}, S(3, 5, -4, 5, 270, 25),
        S(3, 5, -4, 5, 270, -5), {-8}, {25}}},
      {"TFcable", {{8.1}, S(5, 2, 16.55, 0, 0, -8.05), {-1.04}, {25.1}}},
      {"KAMEN", {{90}, S(4, 9, 0, 0, 0, -0.01), {-18}}},
      {"KAMDER",
       {{20}, S(4, 9, 0, 0, 0, -0.01), {-18}, {40}, S(2, 5, -7.05, -10, 0, -0.01), {40},
        S(2, 5, -7.05, -10, 0, -0.01), {-0.01}}},
      {"KAMSET", {{40}, S(4, 9, 0, 0, 0, -0.01), {-18}, {90}, S(11, 4, -55.01, 8, 0, -1), {-0.01}}},
      {"KOLPROV", {{60}, S(10, 4, 0, -8, 0, -20), {-20}}},
      {"MET", {{80}, S(5, 8, 0, 0, 0, -0.01), {-16}}},
      {"METSET", {{40}, S(5, 9, 0, 0, 0, -0.01), {-18}, {90}, S(11, 4, -55.01, 8, 0, -1), {-0.01}}},
      {"OTKOS", {{24}, S(9, 6, -8.005, -36, 0, -0.01), {-0.1}}},
      {"SETKA", join(s3, {{22}, S(11, 4, -76.01, 8, 0, -0.01), {-0.01}})},
      {"OBR", {{30}, S(13, 5, 1, 0, 0, -0.01), {-0.1}}},
      {"STRELA", {{250}, S(8, 5, 1, 0, 0, -1), {-50}}},
      {"STRELA10", {{50}, S(8, 5, 1, 0, 0, -1), {-50}, {150}, {-0.1}, {150}, {-0.1}}},
      {"LVoltageTL", {S(13, 8.333, -16.667, -8.333, 90, 100), S(13, 8.333, 16.667, 8.333, 270, 1533.333)}},
      {"HVoltageTL",
       {S(13, 8.333, -16.667, -8.333, 90, 100), S(13, 8.333, -16.667, -8.333, 90, 25),
        S(13, 8.333, 16.667, 8.333, 270, 1483.333), S(13, 8.333, 16.667, 8.333, 270, 25)}},
  };
  constexpr double k = 0.03;
  for (const auto& [name, elements] : kComplex) {
    if (conv->LTypeByName(name)) continue;
    auto* lt = new TciDXFLineType;
    lt->SetName(name);
    TciLines& lines = lt->Lines();
    for (const TBuiltInElement& e : elements) {
      lines.Elements.push_back(e.Dash * k);
      if (e.Shape == 0) continue;
      TciLines::TMark& m = lines.LastMark();
      m.Flags = 4;
      m.ShapeNumber = e.Shape;
      m.Scale = e.Scale * k;
      m.XOffset = e.X * k;
      m.YOffset = e.Y * k;
      m.Rotation = e.Rotation;
      m.StyleHandle = style->GetHandle();
    }
    lt->SetConverter(conv);
    TciDXFTable* t = conv->Table("LTYPE", true);
    // The name may be taken by an item of another kind.
    if (t->FindEntByName(lt->GetName()) || !t->InsertEntity(t->GetCount(), lt)) {
      delete lt;
      continue;
    }
    conv->Loads(lt);
    ++added;
  }
  return added;
}

}  // namespace cadlib
