// The XML form of the drawing model: each class of the tree writes its
// own properties (`ToXMLNode`) and reads them back (`FromXMLNode`), its
// children as nodes below it; the converter's whole drawing as text
// (`SaveToXML`, `LoadFromXML`), matched into the containers of a new
// drawing by handle, then name and class.
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_table_generator.h"
#include "cadlib/model/ci_viewports.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

int TciDXFEntity::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = 0;
  bool help = modes & xmCallHelp;
  if (GetLineWeight() != fLineWeightByLayer || help) {
    node->AddAttribNV("LineWeight", DoubleText(GetLineWeight()));
    ++n;
  }
  if (GetHandle() != 0 || help) {
    node->AddAttribNV("Handle", HandleText(GetHandle()));
    ++n;
  }
  if (GetFlags() != 0 || help) {
    node->AddAttribNV("Flags", std::to_string(GetFlags()));
    ++n;
  }
  if (help) {
    node->AddAttribNV("LineType", "");
    ++n;
  } else if (GetLineType() && GetLineType()->GetName() != "BYLAYER") {
    node->AddAttribNV("LineType", GetLineType()->GetName());
    ++n;
  }
  return n;
}

int TciDXFEntity::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool, TciNode* report) {
  std::string v = AttrText(node);
  switch (type.Id) {
    case xmlLineWeight: {
      double w;
      if (!TextDouble(v, w)) return 1;
      // Millimetres: a weight is taken to the standard weight at or below
      // it (what this library writes is one already); the three special
      // weights stay.
      if (w >= 0) {
        SetLineWeight(ConvertLineWeightToDXF(w) / 100.0);
        return 0;
      }
      if (w == fLineWeightByLayer || w == fLineWeightByBlock || w == fLineWeightDefault) {
        SetLineWeight(w);
        return 0;
      }
      if (report) report->AddChildNV("Error", "")->AddAttribNV("LineWeight", "The lineweight value is out of range.");
      return 1;
    }
    case xmlFlags:
      SetFlags(int32_t(std::strtol(v.c_str(), nullptr, 10)));
      return 0;
    case 5: {  // LineType
      TciDXFConverter* c = GetConverter();
      if (c) SetLineType(c->GetLineTypeByNode(v));
      return 0;
    }
    case 7: {  // Handle
      uint64_t h;
      if (!TextHandle(v, h)) return 1;
      SetHandle(h);
      return 0;
    }
    case 160: {  // HandleSave: a fresh handle kept in the named slot
      if (TciDXFConverter* c = GetConverter()) c->SaveHandle(v, this);
      return 0;
    }
    default:
      return -1;
  }
}

TciNode* TciDXFEntity::ToXML(TciNode* parent, uint32_t modes) {
  TciNode* node = TciListObject::ToXML(parent, modes);
  ToXMLSubEntities(node, modes);
  return node;
}

void TciDXFEntity::ToXMLSubEntities(TciNode* node, uint32_t modes) {
  if (!(modes & xmAddSubEntities) || GetCount() == 0) return;
  TciNode* into = (modes & xmlNoSubEntitiesNode) ? node : node->AddChildNV("SubEntities", "");
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntity(i)) GetEntity(i)->ToXML(into, modes);
}

int TciDXFEntity::FromXMLSubEntities(TciNodeSample* node, TciNode* report) {
  // The VPORT entries read from this list: a table keeps several of one
  // name ("*ACTIVE"), so a second node of a name is an entry of its own.
  std::vector<const TciDXFEntity*> views;
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (c->GetNodeType() != ntElement) continue;
    if (FromXMLOwnChild(c, report)) continue;
    TciDXFEntity* found = nullptr;
    uint64_t h = 0;
    TciNodeSample* ha = c->GetAttributeByName("Handle");
    if (ha && TextHandle(AttrText(ha), h) && h != 0) found = FindEntByHandle(h, false);
    TciNodeSample* na = c->GetAttributeByName("Name");
    // A named item that already exists (the default tables, sections and
    // layouts of a new converter) is read into, whatever its handle; a node
    // of one of its base classes too (sections were written as plain
    // "cstSection" before they had classes of their own).
    if (!found && na && !AttrText(na).empty()) {
      TciDXFEntity* byName = FindEntByName(AttrText(na));
      if (byName && (byName->GetNodeName() == c->GetName() || IsA(byName, GetClassByXMLName(c->GetName()))))
        found = byName;
      if (found && dynamic_cast<TciDXFVport*>(found) && std::find(views.begin(), views.end(), found) != views.end())
        found = nullptr;
    }
    if (found) {
      if (dynamic_cast<TciDXFVport*>(found)) views.push_back(found);
      found->SetConverter(GetConverter());
      if (auto* b = dynamic_cast<TciDXFBlock*>(found)) b->IsLoaded = false;
      found->FromXML(static_cast<TciNode*>(c), report);
      continue;
    }
    TClass cls = GetClassByXMLName(c->GetName());
    TciObjectFactory f = cls ? GetClassFactory(cls) : nullptr;
    TciObject* obj = f ? f() : nullptr;
    auto* e = dynamic_cast<TciDXFEntity*>(obj);
    // A drawing is no item of another drawing.
    if (!e || dynamic_cast<TciDXFConverter*>(e)) {
      delete obj;
      TciListObject::AddErrorUnsupported(report, true, c);
      continue;
    }
    e->SetConverter(GetConverter());
    const bool view = dynamic_cast<TciDXFVport*>(e) != nullptr;
    if (AddEntity(e) < 0) {
      // Named items are added once their name is known.
      if (e->FromXML(static_cast<TciNode*>(c), report) != 0 || AddEntity(e) < 0) delete e;
      else if (view) views.push_back(e);
      continue;
    }
    if (e->FromXML(static_cast<TciNode*>(c), report) != 0) {
      RemoveEntity(e);
      delete e;
    } else if (view) {
      views.push_back(e);
    }
  }
  return 0;
}

int TciDXFObjectEntity::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFEntity::ToXMLNode(node, modes);
  bool help = modes & xmCallHelp;
  if (ltscale_ != 1.0 || help) {
    node->AddAttribNV("LineTypeScale", DoubleText(ltscale_));
    ++n;
  }
  // The layer by its handle (by name while it has none yet). Layer "0"
  // is written too: an entity without a layer writes none, and the two
  // must read back apart.
  if (help) {
    node->AddAttribNV("Layer", "");
    ++n;
  } else if (TciDXFLayer* layer = layer_.Get()) {
    node->AddAttribNV("Layer", layer->GetHandle() != 0 ? HandleText(layer->GetHandle()) : layer->GetName());
    ++n;
  }
  if (!(color_.Active == acIndexColor && color_.Color == 256) || help) {
    node->AddAttribNV("Color", ColorToText(color_));
    ++n;
  }
  return n;
}

int TciDXFObjectEntity::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                    TciNode* report) {
  int r = TciDXFEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string v = AttrText(node);
  switch (type.Id) {
    case 3:  // LineTypeScale
      return TextDouble(v, ltscale_) ? 0 : 1;
    case 4: {  // Layer
      TciDXFConverter* c = GetConverter();
      if (!c) return 0;
      SetLayer(c->GetLayerByNode(v));
      if (!GetLayer() && report) report->AddChildNV("Error", "")->AddAttribNV("Layer", "value error");
      return 0;
    }
    case 9:  // Color
      return TextToColor(v, color_) ? 0 : 1;
    default:
      return -1;
  }
}

int TciDXFNamedGroup::ToXMLNode(TciNode* node, uint32_t modes) {
  node->AddAttribNV("Name", item_.Name);
  return TciDXFObjectEntity::ToXMLNode(node, modes) + 1;
}

int TciDXFNamedGroup::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                  TciNode* report) {
  if (type.Id == 6) {
    item_.SetName(AttrText(node));
    return 0;
  }
  return TciDXFObjectEntity::FromXMLNode(type, node, isChild, report);
}

// ---- table items ----

template <class Base>
int TciNamedEntry<Base>::ToXMLNode(TciNode* node, uint32_t modes) {
  node->AddAttribNV("Name", item_.Name);
  return Base::ToXMLNode(node, modes) + 1;
}

template <class Base>
int TciNamedEntry<Base>::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                     TciNode* report) {
  if (type.Id == 6) {
    item_.SetName(AttrText(node));
    return 0;
  }
  return Base::FromXMLNode(type, node, isChild, report);
}

template class TciNamedEntry<TciDXFObjectEntity>;
template class TciNamedEntry<TciDXFPenEntity>;

int TciDXFPenTableItem::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciNamedEntry::ToXMLNode(node, modes);
  return node->RemoveAttributeByName("Layer", true) ? n - 1 : n;
}

int TciDXFLayer::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenTableItem::ToXMLNode(node, modes);
  node->AddAttribNV("Visible", visible_ ? "1" : "0");
  node->AddAttribNV("Locked", GetLocked() ? "1" : "0");
  node->AddAttribNV("Frozen", GetFrozen() ? "1" : "0");
  node->AddAttribNV("FrozenByNewViewPort", (flags_ & 2) ? "1" : "0");
  node->AddAttribNV("XrefLink", GetXrefLink() ? "1" : "0");
  node->AddAttribNV("IsPlotting", plotting_ ? "1" : "0");
  return n + 6;
}

int TciDXFLayer::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  std::string name = GetXMLIdName(type.Id);
  if (name == "Name" && !IsNameCorrect(AttrText(node))) {
    if (report) report->AddChildNV("Error", "")->AddAttribNV("Name", "Not the correct name.");
    return 1;
  }
  int r = TciDXFPenTableItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string v = AttrText(node);
  if (v != "0" && v != "1") return -1;
  bool on = v == "1";
  if (name == "Visible") visible_ = on;
  else if (name == "Locked") SetLocked(on);
  else if (name == "Frozen") SetFrozen(on);
  else if (name == "FrozenByNewViewPort") flags_ = on ? flags_ | 2 : flags_ & ~2;
  else if (name == "XrefLink") SetXrefLink(on);
  else if (name == "IsPlotting") plotting_ = on;
  else return -1;
  return 0;
}

int TciDXFLineType::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenTableItem::ToXMLNode(node, modes);
  std::string s;
  for (double d : lines_.Elements) s += (s.empty() ? "" : " ") + DoubleText(d);
  if (!s.empty() || (modes & xmCallHelp)) {
    node->AddAttribNV("Lines", s);
    ++n;
  }
  return n;
}

int TciDXFLineType::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                TciNode* report) {
  int r = TciDXFPenTableItem::FromXMLNode(type, node, isChild, report);
  if (r != -1 || type.Id != GetXMLId("Lines")) return r;
  std::string s = AttrText(node);
  std::vector<double> v;
  std::size_t p = 0;
  while (p < s.size()) {
    std::size_t q = s.find(' ', p);
    if (q == std::string::npos) q = s.size();
    double d;
    if (q > p) {
      if (!TextDouble(s.substr(p, q - p), d)) return 1;
      v.push_back(d);
    }
    p = q + 1;
  }
  lines_.Elements = std::move(v);
  return 0;
}

namespace {
int ReadPoint(TciNodeSample* node, TFPoint& p) { return TextPoint(AttrText(node), p) ? 0 : 1; }
int ReadDouble(TciNodeSample* node, double& v) { return TextDouble(AttrText(node), v) ? 0 : 1; }
}  // namespace

int TciDXFCustomVertex::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFObjectEntity::ToXMLNode(node, modes);
  node->AddAttribNV("Point", PointText(Point));
  return n + 1;
}

int TciDXFCustomVertex::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                    TciNode* report) {
  int r = TciDXFObjectEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  return type.Id == GetXMLId("Point") ? ReadPoint(node, Point) : -1;
}

int TciDXFPenLine::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFCustomVertex::ToXMLNode(node, modes);
  bool help = modes & xmCallHelp;
  if (ZThick != 0 || help) {
    node->AddAttribNV("Thickness", DoubleText(ZThick));
    ++n;
  }
  if (IsExtruded() || help) {
    node->AddAttribNV("Extrusion", PointText(GetExtrusion()));
    ++n;
  }
  return n;
}

int TciDXFPenLine::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                               TciNode* report) {
  int r = TciDXFCustomVertex::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("Thickness")) return ReadDouble(node, ZThick);
  if (type.Id == GetXMLId("Extrusion")) {
    TFPoint p;
    if (ReadPoint(node, p)) return 1;
    SetExtrusion(p);
    return 0;
  }
  return -1;
}

int TciDXFLine::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenLine::ToXMLNode(node, modes);
  node->AddAttribNV("Point1", PointText(Point1));
  node->AddAttribNV("Length", DoubleText(GetLength()));
  n += 2;
  double a = GetAngle();
  if (a != 0 || (modes & xmCallHelp)) {
    node->AddAttribNV("Angle", DoubleText(a));
    ++n;
  }
  return n;
}

int TciDXFLine::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                            TciNode* report) {
  int r = TciDXFPenLine::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("Point1")) return ReadPoint(node, Point1);
  // Length and angle follow from the points.
  if (type.Id == GetXMLId("Length") || type.Id == GetXMLId("Angle")) return 0;
  return -1;
}

int TciDXFSolid::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFLine::ToXMLNode(node, modes);
  node->AddAttribNV("Point2", PointText(Point2));
  node->AddAttribNV("Point3", PointText(Point3));
  return n + 2;
}

int TciDXFSolid::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  int r = TciDXFLine::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("Point2")) return ReadPoint(node, Point2);
  if (type.Id == GetXMLId("Point3")) return ReadPoint(node, Point3);
  return -1;
}

int TciDXFVertex::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFEntity::ToXMLNode(node, modes);
  node->RemoveAttributeByName("LineWeight", true);
  bool help = modes & xmCallHelp;
  node->AddAttribNV("Point", PointText(Point));
  ++n;
  if (bulge_ != 0 || help) {
    node->AddAttribNV("Bulge", DoubleText(bulge_));
    ++n;
  }
  if (startWidth_ != 0 || endWidth_ != 0 || help) {
    node->AddAttribNV("StartWidth", DoubleText(startWidth_));
    node->AddAttribNV("EndWidth", DoubleText(endWidth_));
    n += 2;
  }
  return n;
}

int TciDXFVertex::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                              TciNode* report) {
  int r = TciDXFEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  double v;
  if (type.Id == GetXMLId("Point")) return ReadPoint(node, Point);
  if (type.Id == GetXMLId("Bulge")) {
    if (ReadDouble(node, v)) return 1;
    SetBulge(v);
    return 0;
  }
  if (type.Id == GetXMLId("StartWidth")) {
    if (ReadDouble(node, v)) return 1;
    SetStartWidth(v);
    return 0;
  }
  if (type.Id == GetXMLId("EndWidth")) {
    if (ReadDouble(node, v)) return 1;
    SetEndWidth(v);
    return 0;
  }
  return -1;
}

int TciDXFCircle::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenLine::ToXMLNode(node, modes);
  node->AddAttribNV("Radius", DoubleText(radius_));
  node->AddAttribNV("Length", DoubleText(GetLength()));
  node->AddAttribNV("Area", DoubleText(GetArea()));
  return n + 3;
}

int TciDXFCircle::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                              TciNode* report) {
  int r = TciDXFPenLine::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  double v;
  if (type.Id == GetXMLId("Radius")) {
    if (ReadDouble(node, v)) return 1;
    SetRadius(v);
    return 0;
  }
  // Derived values.
  if (type.Id == GetXMLId("Length") || type.Id == GetXMLId("Area") ||
      type.Id == GetXMLId("Height"))
    return 0;
  return -1;
}

int TciDXFArc::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFCircle::ToXMLNode(node, modes);
  node->AddAttribNV("EndAngle", DoubleText(EndAngle));
  node->AddAttribNV("StartAngle", DoubleText(StartAngle));
  node->AddAttribNV("Height", DoubleText(GetHeight()));
  return n + 3;
}

int TciDXFArc::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                           TciNode* report) {
  int r = TciDXFCircle::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("EndAngle")) return ReadDouble(node, EndAngle);
  if (type.Id == GetXMLId("StartAngle")) return ReadDouble(node, StartAngle);
  return -1;
}

int TciDXFEllipse::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenLine::ToXMLNode(node, modes);
  node->RemoveAttributeByName("LineWeight", true);
  node->AddAttribNV("EndAngle", DoubleText(EndAngle));
  node->AddAttribNV("StartAngle", DoubleText(StartAngle));
  node->AddAttribNV("RadPt", PointText(RadPt));
  node->AddAttribNV("Ratio", DoubleText(Ratio));
  return n + 4;
}

int TciDXFEllipse::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                               TciNode* report) {
  int r = TciDXFArc::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("RadPt")) return ReadPoint(node, RadPt);
  if (type.Id == GetXMLId("Ratio")) return ReadDouble(node, Ratio);
  return -1;
}

int TciDXFBlock::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFNamedGroup::ToXMLNode(node, modes);
  node->AddAttribNV("BasePoint", PointText(BasePoint));
  ++n;
  // The file of an external reference goes with the block: its flags
  // alone would leave a reference to nothing.
  if (!XrefPath.empty() || (modes & xmCallHelp)) {
    node->AddAttribNV("XrefPath", XrefPath);
    ++n;
  }
  return n;
}

int TciDXFBlock::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  int r = TciDXFNamedGroup::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("BasePoint")) return TextPoint(AttrText(node), BasePoint) ? 0 : 1;
  if (type.Id == xmlXrefPath) {
    SetXrefPath(AttrText(node));
    return 0;
  }
  return -1;
}

int TciDXFInsert::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFObjectEntity::ToXMLNode(node, modes);
  node->AddAttribNV("BlockName", block_ ? block_->GetName() : blockName_);
  node->AddAttribNV("Point", PointText(Point));
  node->AddAttribNV("Extrusion", PointText(extrusion_));
  node->AddAttribNV("Angle", DoubleText(Angle));
  node->AddAttribNV("PScale", PointText(Scale));
  return n + 5;
}

int TciDXFInsert::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                              TciNode* report) {
  int r = TciDXFObjectEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string v = AttrText(node);
  if (type.Id == GetXMLId("BlockName")) {
    // A handle text names the block by handle among the blocks.
    uint64_t h;
    TciDXFConverter* c = GetConverter();
    auto* b = c && TextHandle(v, h) ? dynamic_cast<TciDXFBlock*>(c->Blocks()->FindEntByHandle(h, false))
                                     : nullptr;
    blockName_ = b ? b->GetName() : v;
    block_ = nullptr;
    return 0;
  }
  TFPoint p;
  double d;
  if (type.Id == GetXMLId("Point")) return TextPoint(v, Point) ? 0 : 1;
  if (type.Id == GetXMLId("PScale")) {
    if (!TextPoint(v, p)) return 1;
    SetScale(p);
    return 0;
  }
  if (type.Id == GetXMLId("Extrusion")) {
    if (!TextPoint(v, p)) return 1;
    SetExtrusion(p);
    return 0;
  }
  if (type.Id == GetXMLId("Angle")) {
    if (!TextDouble(v, d)) return 1;
    SetAngle(d);
    return 0;
  }
  return -1;
}

int TciDXFLayout::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFOwneredItem::ToXMLNode(node, modes);
  const bool help = modes & xmCallHelp;
  node->AddAttribNV("PaperSpaceBlock", help ? std::string() : block_ ? block_->GetName() : blockName_);
  ++n;
  // The user coordinate system: each vector only when it is not zero.
  const std::pair<const char*, const TFPoint*> ucs[] = {
      {"UCSOrigin", &UCSOrigin}, {"UCSXDir", &UCSXDir}, {"UCSYDir", &UCSYDir}};
  for (const auto& [name, p] : ucs)
    if (help || std::fabs(p->X) > 1e-9 || std::fabs(p->Y) > 1e-9 || std::fabs(p->Z) > 1e-9) {
      node->AddAttribNV(name, PointText(*p));
      ++n;
    }
  if (help || ActiveViewportHandle != 0) {
    node->AddAttribNV("ActiveViewport", HandleText(ActiveViewportHandle));
    ++n;
  }
  return n;
}

int TciDXFLayout::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                              TciNode* report) {
  int r = TciDXFOwneredItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("PaperSpaceBlock")) {
    blockName_ = AttrText(node);
    block_ = nullptr;
    return 0;
  }
  TFPoint* ucs = type.Id == GetXMLId("UCSOrigin") ? &UCSOrigin
                 : type.Id == GetXMLId("UCSXDir") ? &UCSXDir
                 : type.Id == GetXMLId("UCSYDir") ? &UCSYDir
                                                  : nullptr;
  if (ucs) return TextPoint(AttrText(node), *ucs) ? 0 : 1;
  if (type.Id == GetXMLId("ActiveViewport")) return TextHandle(AttrText(node), ActiveViewportHandle) ? 0 : 1;
  return -1;
}

TciDXFLayer* TciDXFConverter::GetLayerByNode(const std::string& text) {
  if (text.empty() || text[0] != '$') return LayerByName(text);
  uint64_t h = 0;
  TciDXFTable* t = Table("LAYER", false);
  return t && TextHandle(text, h) && h != 0 ? dynamic_cast<TciDXFLayer*>(t->FindEntByHandle(h, false))
                                            : nullptr;
}

TciDXFLineType* TciDXFConverter::GetLineTypeByNode(const std::string& text) {
  if (text.empty() || text[0] != '$') return LTypeByName(text);
  uint64_t h = 0;
  TciDXFTable* t = Table("LTYPE", false);
  auto* lt = t && TextHandle(text, h) && h != 0 ? dynamic_cast<TciDXFLineType*>(t->FindEntByHandle(h, false))
                                                : nullptr;
  return lt ? lt : LTypeByName("CONTINUOUS");
}

int TciDXFConverter::ToXMLNode(TciNode* node, uint32_t) {
  node->AddAttribNV("Handle", HandleText(seed_));
  return 1;
}

int TciDXFConverter::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  if (type.Id == xmlClassId && isChild) {
    ++xmlContainersRead_;
    if (FromXMLOwnChild(node, report)) return 0;
    std::vector<TciDXFEntity*> containers;
    GetSubEntities(this, containers);
    TciDXFEntity* found = nullptr;
    if (TciNodeSample* na = node->GetAttributeByName("Name")) {
      for (TciDXFEntity* e : containers)
        if (!found && SameText(e->GetName(), AttrText(na))) found = e;
    } else if (TciNodeSample* ha = node->GetAttributeByName("Handle")) {
      const uint64_t h = RestoreHandle(AttrText(ha));
      for (TciDXFEntity* e : containers)
        if (!found && h != 0 && e->GetHandle() == h) found = e;
    }
    auto* n = dynamic_cast<TciNode*>(node);
    if (!found || !n) throw std::runtime_error("Error section!");
    found->SetConverter(this);
    found->FromXML(n, report);
    return 0;
  }
  if (type.Id == 7) {
    uint64_t h;
    if (!TextHandle(AttrText(node), h)) return 1;
    if (h > seed_) seed_ = h;
    return 0;
  }
  return -1;
}

int TciDXFConverter::FromXMLSubEntities(TciNodeSample* node, TciNode* report) {
  for (int i = 0; i < node->GetChildNodeCount(); ++i)
    xmlContainersRead_ += node->GetChildNode(i)->GetNodeType() == ntElement;
  TciDXFEntity::FromXMLSubEntities(node, report);
  // Entities link through the sections; a text that lost one of them is
  // refused by LoadFromXML and must not be linked first.
  if (!tables_ || !objects_ || !blocks_) return 1;
  LinkAll();
  return 0;
}

std::string TciDXFConverter::SaveToXML() {
  TciParser parser;
  parser.AddDeclaration("1.0", "UTF-8");
  TciNode* root = parser.CreateRootNode("cadlib", "");
  ToXML(root, xmAddSubEntities);
  return parser.SaveToString();
}

bool TciDXFConverter::LoadFromXML(const std::string& text, TciNode* report) {
  TciParser parser;
  if (!parser.LoadFromString(text)) return false;
  TciNodeList* roots = parser.Root();
  for (int i = 0; i < roots->Count(); ++i) {
    auto* r = dynamic_cast<TciNode*>(roots->GetNode(i));
    if (!r || r->GetNodeType() != ntElement) continue;
    auto* c = dynamic_cast<TciNode*>(r->GetChildByName(GetNodeName()));
    if (!c) {
      // A bare list of drawing items: at least one child must be an item
      // (a node of a drawing class) for the root to be a drawing at all.
      bool items = false;
      for (int k = 0; !items && k < r->GetChildNodeCount(); ++k) {
        TciNodeSample* n = r->GetChildNode(k);
        items = n->GetNodeType() == ntElement && GetClassByXMLName(n->GetName()) != nullptr;
      }
      if (!items) return false;
      c = r;
    }
    ClearDrawing();
    struct Reading {
      bool& flag;
      ~Reading() { flag = false; }
    } reading{ReadingXML};
    ReadingXML = true;
    // The records of the space blocks made with the drawing give their
    // handles back: the text's own entities may use any handle. Records the
    // text does not give are numbered once it is read, after its handles.
    for (int k = 0; k < LayoutsCount(); ++k)
      if (TciDXFBlock* b = GetLayout(k) ? GetLayout(k)->SpaceBlock() : nullptr) b->GetBlockRecord()->SetHandle(0);
    xmlContainersRead_ = 0;
    bool read = false;
    try {
      read = FromXML(c, report) == 0;
    } catch (const std::exception&) {
      // A container the drawing has not ("Error section!"): no drawing.
      ClearDrawing();
      return false;
    }
    // A converter node that held no container read nothing: no drawing.
    if (xmlContainersRead_ == 0) read = false;
    if (!tables_ || !objects_ || !blocks_) {
      // The text put a section of another name in place of one of the
      // drawing's three: it is no drawing, and this one starts anew.
      ClearDrawing();
      return false;
    }
    for (int k = 0; blocks_ && BlockRecords(false) && k < blocks_->GetCount(); ++k)
      if (auto* b = dynamic_cast<TciDXFBlock*>(blocks_->GetEntity(k)); b && b->GetBlockRecord()->GetHandle() == 0)
        SetHandle(b->GetBlockRecord());
    // Tables take their blocks once the whole text is read and linked (a
    // table's style and fields come after it).
    ReadingXML = false;
    GenerateMissingTableBlocks(this);
    return read;
  }
  return false;
}

}  // namespace cadlib
