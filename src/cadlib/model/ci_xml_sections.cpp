#include "cadlib/model/ci_xml_sections.h"

#include <cstdlib>
#include <functional>
#include <unordered_set>
#include <vector>

#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kForXMLExport{"TciDXFSectionForXMLExport", TciDXFSection::StaticClass()};
const TClassInfo kSectionHeader{"TciDXFSectionHeader", &kForXMLExport};
const TClassInfo kSectionEntities{"TciDXFSectionEntities", &kForXMLExport};

bool TextInt(const std::string& s, int32_t& v) {
  if (s.empty() || s.size() > 11) return false;
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (*end || n < INT32_MIN || n > INT32_MAX) return false;
  v = int32_t(n);
  return true;
}

// One header variable of the XML form: its attribute, its text and its
// reading (false for a bad value).
struct HeaderVar {
  const char* Name;
  std::function<std::string(const TciHeadVarStruct&)> Write;
  std::function<bool(TciHeadVarStruct&, const std::string&)> Read;
};

HeaderVar Str(const char* name, std::string TciHeadVarStruct::*f) {
  return {name, [f](const TciHeadVarStruct& h) { return h.*f; },
          [f](TciHeadVarStruct& h, const std::string& s) {
            h.*f = s;
            return true;
          }};
}
HeaderVar Dbl(const char* name, double TciHeadVarStruct::*f) {
  return {name, [f](const TciHeadVarStruct& h) { return DoubleText(h.*f); },
          [f](TciHeadVarStruct& h, const std::string& s) { return TextDouble(s, h.*f); }};
}
HeaderVar Int(const char* name, int32_t TciHeadVarStruct::*f) {
  return {name, [f](const TciHeadVarStruct& h) { return std::to_string(h.*f); },
          [f](TciHeadVarStruct& h, const std::string& s) { return TextInt(s, h.*f); }};
}
HeaderVar Pnt(const char* name, TFPoint TciHeadVarStruct::*f) {
  return {name, [f](const TciHeadVarStruct& h) { return PointText(h.*f); },
          [f](TciHeadVarStruct& h, const std::string& s) { return TextPoint(s, h.*f); }};
}

// The variables before the dimension variables, and after them.
const std::vector<HeaderVar>& LeadingVars() {
  static const std::vector<HeaderVar> vars = {
      Str("TextStyle", &TciHeadVarStruct::TextStyle),
      Str("CLayer", &TciHeadVarStruct::CLayer),
      Str("CELType", &TciHeadVarStruct::CELType),
      {"CEColor", [](const TciHeadVarStruct& h) { return ColorToText(h.CEColor); },
       [](TciHeadVarStruct& h, const std::string& s) { return TextToColor(s, h.CEColor); }},
      Dbl("CELTScale", &TciHeadVarStruct::CELTScale),
      Dbl("CELWeight", &TciHeadVarStruct::CELWeight),
      Str("DimStyle", &TciHeadVarStruct::DimStyle),
      Str("DIMTXSTY", &TciHeadVarStruct::DimTextStyle),
  };
  return vars;
}

const std::vector<HeaderVar>& TrailingVars() {
  static const std::vector<HeaderVar> vars = {
      Pnt("EXTMIN", &TciHeadVarStruct::ExtMin),
      Pnt("ExtMax", &TciHeadVarStruct::ExtMax),
      Dbl("FILLETRAD", &TciHeadVarStruct::FilletRadius),
      Int("InsUnits", &TciHeadVarStruct::InsUnits),
      Dbl("LTScale", &TciHeadVarStruct::LTScale),
      {"Measurement", [](const TciHeadVarStruct& h) { return std::to_string(h.Measurement); },
       [](TciHeadVarStruct& h, const std::string& s) {
         int32_t v = 0;
         if (!TextInt(s, v) || v < 0 || v > 255) return false;
         h.Measurement = uint8_t(v);
         return true;
       }},
      Int("PDMODE", &TciHeadVarStruct::PointDisplayMode),
      Dbl("PDSIZE", &TciHeadVarStruct::PointDisplaySize),
      Dbl("TextSize", &TciHeadVarStruct::TextSize),
      Int("TileMode", &TciHeadVarStruct::TileMode),
      Pnt("UCSORG", &TciHeadVarStruct::UCSOrigin),
      Pnt("UCSXDir", &TciHeadVarStruct::UCSXDir),
      Pnt("UCSYDir", &TciHeadVarStruct::UCSYDir),
      Pnt("InsBase", &TciHeadVarStruct::InsBase),
      {"AttributeMode", [](const TciHeadVarStruct& h) { return std::to_string(int(h.AttMode)); },
       [](TciHeadVarStruct& h, const std::string& s) {
         int32_t v = 0;
         if (!TextInt(s, v) || v < attDisable || v > attEnable) return false;
         h.AttMode = TciAttributeMode(v);
         return true;
       }},
  };
  return vars;
}

}  // namespace

TClass TciDXFSectionForXMLExport::StaticClass() { return &kForXMLExport; }
TClass TciDXFSectionHeader::StaticClass() { return &kSectionHeader; }
TClass TciDXFSectionEntities::StaticClass() { return &kSectionEntities; }

// ---- HEADER ----

TciDXFSectionHeader::TciDXFSectionHeader(TciDXFConverter* conv) : TciDXFSectionForXMLExport(conv) {
  item_.Name = "HEADER";
}

int TciDXFSectionHeader::ToXMLNode(TciNode* node, uint32_t modes) {
  const int r = TciDXFSectionForXMLExport::ToXMLNode(node, modes);
  node->Clear();
  TciDXFConverter* conv = GetConverter();
  const TciHeadVarStruct* h = conv ? &conv->HeadVars : (modes & xmCallHelp) ? &cnstDefHeadVarStruct() : nullptr;
  if (!h) return r;
  node->AddAttribNV("Name", GetName());
  node->AddAttribNV("ACADVer", ciDWGVerToString(h->Version));
  node->AddAttribNV("CodePage", ciDXFCodePageName(h->CodePage));
  for (const HeaderVar& v : LeadingVars()) node->AddAttribNV(v.Name, v.Write(*h));
  ToXMLNodeDimProps(node, h->DimProps);
  for (const HeaderVar& v : TrailingVars()) node->AddAttribNV(v.Name, v.Write(*h));
  return r;
}

int TciDXFSectionHeader::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                     TciNode* report) {
  int r = TciDXFSectionForXMLExport::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id);
  if (name == "ACADVer" || name == "CodePage") return 0;
  TciDXFConverter* conv = GetConverter();
  if (!conv) return -1;
  const std::string v = AttrText(node);
  TciHeadVarStruct& h = conv->HeadVars;
  for (const auto* list : {&LeadingVars(), &TrailingVars()})
    for (const HeaderVar& hv : *list)
      if (name == hv.Name) return hv.Read(h, v) ? 0 : 1;
  return FromXMLNodeDimProps(name, v, h.DimProps);
}

// ---- ENTITIES ----

TciDXFSectionEntities::TciDXFSectionEntities(TciDXFConverter* conv) : TciDXFSectionForXMLExport(conv) {
  item_.Name = "ENTITIES";
}

namespace {
TciDXFBlock* ModelSpace(TciDXFConverter* conv) {
  TciDXFLayout* model = conv ? conv->GetLayout(0) : nullptr;
  return model ? model->GetPaperSpaceBlock() : nullptr;
}
}  // namespace

TciNode* TciDXFSectionEntities::ToXML(TciNode* parent, uint32_t modes) {
  TciNode* node = parent->AddChildNV(GetNodeName(), "");
  node->AddAttribNV("Name", GetName());
  if (TciDXFBlock* b = ModelSpace(GetConverter())) b->ToXML(node, modes);
  return node;
}

int TciDXFSectionEntities::FromXML(TciNode* source, TciNode* report) {
  TciDXFBlock* b = ModelSpace(GetConverter());
  if (!b || !source) return 1;
  TciNode* only = nullptr;
  int elements = 0;
  for (int i = 0; i < source->GetChildNodeCount(); ++i)
    if (source->GetChildNode(i)->GetNodeType() == ntElement) {
      ++elements;
      only = dynamic_cast<TciNode*>(source->GetChildNode(i));
    }
  if (elements != 1 || !only) return 1;
  b->IsLoaded = false;
  return b->FromXML(only, report);
}

// ---- the sections' order ----

int TciDXFSection::FromXMLSubEntities(TciNodeSample* node, TciNode* report) {
  TciDXFEntity::FromXMLSubEntities(node, report);
  // Each node's entity, found as the reading found it: by handle, then by
  // name.
  std::vector<TciDXFEntity*> order;
  std::unordered_set<TciDXFEntity*> placed;
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (c->GetNodeType() != ntElement) continue;
    TciDXFEntity* e = nullptr;
    uint64_t h = 0;
    if (TciNodeSample* ha = c->GetAttributeByName("Handle"); ha && TextHandle(AttrText(ha), h) && h != 0)
      e = FindEntByHandle(h, false);
    if (TciNodeSample* na = c->GetAttributeByName("Name"); !e && na && !AttrText(na).empty())
      e = FindEntByName(AttrText(na));
    if (e && placed.insert(e).second) order.push_back(e);
  }
  for (TciDXFEntity* e : items_)
    if (!placed.count(e)) order.push_back(e);
  if (order.size() == items_.size()) items_ = std::move(order);
  return 0;
}

// ---- the converter's side ----

TciDXFSection* TciDXFConverter::XMLHeaderSection() {
  if (!xmlHeader_) xmlHeader_ = std::make_unique<TciDXFSectionHeader>(this);
  return xmlHeader_.get();
}

TciDXFSection* TciDXFConverter::XMLEntitiesSection() {
  if (!xmlEntities_) xmlEntities_ = std::make_unique<TciDXFSectionEntities>(this);
  return xmlEntities_.get();
}

void TciDXFConverter::ToXMLSubEntities(TciNode* node, uint32_t modes) {
  if (!(modes & xmAddSubEntities)) return;
  TciNode* into = (modes & xmlNoSubEntitiesNode) ? node : node->AddChildNV("SubEntities", "");
  XMLHeaderSection()->ToXML(into, modes);
  for (int i = 0; i < GetCount(); ++i) {
    TciDXFEntity* e = GetEntity(i);
    if (!e) continue;
    e->ToXML(into, modes);
    if (e == blocks_ && (modes & xmAddSectionEntities)) XMLEntitiesSection()->ToXML(into, modes);
  }
}

int TciDXFConverter::FromXML(TciNode* source, TciNode* report) {
  if (!source) return 1;
  if (SameText(source->GetName(), GetNodeName())) return TciDXFEntity::FromXML(source, report);
  // The names of the drawing's containers.
  std::vector<std::string> containers{XMLHeaderSection()->GetName(), XMLEntitiesSection()->GetName()};
  for (int i = 0; i < GetCount(); ++i)
    if (TciDXFEntity* e = GetEntity(i)) containers.push_back(e->GetName());
  auto namesContainer = [&containers](TciNodeSample* n) {
    TciNodeSample* na = n->GetAttributeByName("Name");
    if (!na) return false;
    const std::string name = AttrText(na);
    for (const std::string& s : containers)
      if (SameText(s, name)) return true;
    return false;
  };
  std::vector<TciNodeSample*> items;
  while (source->GetChildNodeCount() > 0) {
    TciNodeSample* n = source->Children()->Extract(0);
    n->SetOwner(nullptr);
    items.push_back(n);
  }
  TciNode* conv = source->AddChildNV(GetNodeName(), "");
  TciNode* subs = conv->AddChildNV("SubEntities", "");
  TciDXFSection* entities = XMLEntitiesSection();
  auto* s = new TciNode;
  s->SetFullName(entities->GetNodeName());
  s->AddAttribNV("Name", entities->GetName());
  TciDXFBlock* model = ModelSpace(this);
  TciNode* m = s->AddChildNV(model ? model->GetNodeName() : std::string("TciDXFBlock"), "");
  if (model) m->AddAttribNV("Name", model->GetName());
  TciNode* list = m->AddChildNV("SubEntities", "");
  for (TciNodeSample* n : items) {
    if (n->GetNodeType() == ntElement && namesContainer(n)) subs->AddChild(n);
    else list->AddChild(n);
  }
  subs->AddChild(s);
  return TciDXFEntity::FromXML(conv, report);
}

bool TciDXFConverter::FromXMLOwnChild(TciNodeSample* child, TciNode* report) {
  TciNodeSample* na = child->GetAttributeByName("Name");
  const std::string name = na ? AttrText(na) : std::string();
  TciDXFSection* s = SameText(name, "HEADER") ? XMLHeaderSection()
                     : SameText(name, "ENTITIES") ? XMLEntitiesSection()
                                                  : nullptr;
  auto* node = dynamic_cast<TciNode*>(child);
  if (!s || !node) return false;
  s->SetConverter(this);
  s->FromXML(node, report);
  return true;
}

}  // namespace cadlib
