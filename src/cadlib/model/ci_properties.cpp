#include "cadlib/model/ci_properties.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "cadlib/xml/ci_xml.h"

namespace cadlib {

namespace {

const TClassInfo kTciObject{"TciObject", TObject::StaticClass()};
const TClassInfo kTciListObject{"TciListObject", &kTciObject};

const char* const kXMLNames[] = {
    "",
    "LineWeight", "Flags", "LineTypeScale", "Layer", "LineType", "Name", "Handle", "SubEntities",
    "Color", "Visible", "Locked", "Point", "BasePoint", "Bulge", "StartWidth", "EndWidth",
    "Point1", "Length", "BlockName", "Extrusion", "Angle", "Scale", "Attribs", "Height",
    "Rotation", "ObliqueAngle", "Text", "StyleName", "Tag", "Value", "ArrowSize", "Point2",
    "Point3", "ControlPoints", "Count", "KnotsPoints", "Weights", "FitPoints",
    "StartTangentVector", "EndTangentVector", "Degree", "Knot", "Weight", "Radius",
    "CircleLength", "Area", "EndAngle", "StartAngle", "RadPt", "Ratio", "LineAngle", "Offset",
    "IsSolid", "Lines", "Dash", "StartPoint", "EndPoint", "CenterPoint", "EndParam",
    "StartParam", "MajorPoint", "ColumnCount", "RowCount", "ColSpacing", "RowSpacing",
    "RectWidth", "TextValue", "HatchName", "SolidFill", "Width", "Elevation", "PatternAngle",
    "PatternScale", "FileName", "DimScaleOverall", "Justify", "Start", "Turns", "TurnHeight",
    "Clockwise", "ACADVer", "CodePage", "TextStyle", "CLayer", "CELType", "CEColor", "CELTScale",
    "CELWeight", "DimStyle", "DIMTXSTY", "DimBlk", "DimBlk1", "DimBlk2", "DimRBlk", "DimAlt",
    "DimAltF", "DimAPost", "DimAsz", "DimSah", "DimCen", "DimClrD", "DimClrE", "DimClrT",
    "DimSD1", "DimSD2", "DimSE1", "DimSE2", "DimDec", "DimExe", "DimExo", "DimGap", "DimLFac",
    "DimLwD", "DimLwE", "DimPost", "DimScale", "DimTad", "DimTih", "DimTix", "DimToh", "DimTxt",
    "EXTMIN", "ExtMax", "FILLETRAD", "InsUnits", "LTScale", "Measurement", "PDMODE", "PDSIZE",
    "TextSize", "TileMode", "UCSORG", "UCSXDir", "UCSYDir", "InsBase", "AttributeMode", "HEADER",
    "TABLES", "BLOCKS", "ENTITIES", "OBJECTS", "Pattren", "Pattrens", "Boundary", "Boundaries",
    "PSpaceCenter", "MSpaceCenter", "ViewDirection", "ViewTarget", "PSpaceWidth", "PSpaceHeight",
    "FrontClipPlane", "BackClipPlane", "MSpaceHeight", "ViewTwistAngle", "StatusField", "ThisID",
    "ClippingBoundaryHandle", "ExtData", "HandleSave", "CircleZoomPercent", "UCSOrigin", "UCSVP",
    "ViewAspectRatio", "ViewCenterPoint", "ViewHeight", "ImageDef", "Vertex", "Vertexes",
    "Closed", "Periodic", "Rational", "PaperSpaceBlock", "UVector", "VVector", "Size", "Calc",
    "Mode", "Arrowhead", "LeaderPathType", "Properties", "DictValue", "PScale", "Thickness",
    "Frozen", "FrozenByNewViewPort", "XrefLink", "IsPlotting", "BigFont", "FixedHeight",
    "FontName", "FontStyle", "LastHeightUsed", "PrimaryFont", "TextGenFlags", "WidthFactor",
    "GlobalWidth", "ArrowType", "ArcDefPoint", "DefPoint", "LinDefPoint1", "LinDefPoint2",
    "MiddlePoint", "RadDefPoint",
    "{DF2501E1-6C14-4F4F-943F-7F8FC8F8679B}",
    // Names added after the class id.
    "XrefPath", "Description", "FlowDirection", "HorzCellMargin", "VertCellMargin", "TitleSuppressed",
    "HeaderSuppressed", "CellStyle",
    // Filled areas and wipeouts.
    "FillColor", "GradientName", "GradientColor1", "GradientColor2", "Unshifted", "ClippingOn",
    // Dimensions, multilines and tables.
    "TextRotation", "RotationAngle", "ActualMeasurement", "DStyle", "Direction", "Miter", "Params",
    "ScaleFactor", "MLineFlags", "TableFlags", "OverrideFlags", "OwnMargins",
    "TableStyle", "BlockRecord", "RowHeights", "ColWidths", "Cell",
    // Fields and the texts that show them.
    "FieldHandle", "FieldCode", "EvaluatorId", "Expression", "Format", "FormatFlag", "ObjectIds", "ChildFields",
    "CachedValue", "FieldData",
    // The layout's last active viewport.
    "ActiveViewport"};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Registries {
  std::map<std::string, TClass> byXMLName;                     // sorted, first wins
  std::vector<std::pair<std::string, TClass>> byProperty;      // lower-cased names
  std::map<TClass, TciObjectFactory> factories;
  std::multimap<TClass, TciObjectPropertyEnum> info;
};
Registries& Reg() {
  static Registries r;
  return r;
}

}  // namespace

TClass TciObject::StaticClass() { return &kTciObject; }
TClass TciListObject::StaticClass() { return &kTciListObject; }

const char* GetXMLIdName(TciXMLId id) {
  return std::size_t(id) < std::size(kXMLNames) ? kXMLNames[id] : "";
}

TciDataType GetXMLIdDataType(TciXMLId id) {
  // The kinds follow the meaning of each name: lengths, angles, factors
  // and sizes are doubles; points, directions and vectors 3D points;
  // counts, modes and flags integers; on/off properties booleans; names of
  // layers, line types and blocks entity names; texts and style names
  // strings; colours CAD colours; nested collections lists.
  static const std::map<std::string, TciDataType> kinds = [] {
    std::map<std::string, TciDataType> m;
    auto put = [&m](TciDataType t, std::initializer_list<const char*> names) {
      for (const char* n : names) m.emplace(n, t);
    };
    put(dtDouble, {"LineWeight", "LineTypeScale", "Bulge", "StartWidth", "EndWidth", "Length", "Angle",
                   "Height", "Rotation", "ObliqueAngle", "ArrowSize", "Knot", "Weight", "Radius",
                   "CircleLength", "Area", "EndAngle", "StartAngle", "Ratio", "LineAngle", "Offset", "Dash",
                   "EndParam", "StartParam", "ColSpacing", "RowSpacing", "RectWidth", "Width", "Elevation",
                   "PatternAngle", "PatternScale", "DimScaleOverall", "Turns", "TurnHeight", "CELTScale",
                   "CELWeight", "DimAltF", "DimAsz", "DimCen", "DimExe", "DimExo", "DimGap", "DimLFac",
                   "DimScale", "DimTxt", "FILLETRAD", "LTScale", "PDSIZE", "TextSize", "PSpaceWidth",
                   "PSpaceHeight", "FrontClipPlane", "BackClipPlane", "MSpaceHeight", "ViewTwistAngle",
                   "ViewAspectRatio", "ViewHeight", "Thickness", "FixedHeight", "LastHeightUsed",
                   "WidthFactor", "GlobalWidth", "HorzCellMargin", "VertCellMargin", "TextRotation",
                   "RotationAngle", "ActualMeasurement", "ScaleFactor"});
    put(dtTFPoint, {"Point", "BasePoint", "Point1", "Extrusion", "Scale", "Point2", "Point3",
                    "StartTangentVector", "EndTangentVector", "RadPt", "StartPoint", "EndPoint",
                    "CenterPoint", "MajorPoint", "Start", "EXTMIN", "ExtMax", "UCSORG", "UCSXDir", "UCSYDir",
                    "InsBase", "PSpaceCenter", "MSpaceCenter", "ViewDirection", "ViewTarget", "UCSOrigin",
                    "ViewCenterPoint", "UVector", "VVector", "Size", "PScale", "ArcDefPoint", "DefPoint",
                    "LinDefPoint1", "LinDefPoint2", "MiddlePoint", "RadDefPoint", "Direction", "Miter"});
    put(dtInteger, {"Flags", "Count", "Degree", "ColumnCount", "RowCount", "Justify", "CodePage", "DimDec",
                    "DimTad", "DimLwD", "DimLwE", "InsUnits", "Measurement", "PDMODE", "TileMode",
                    "AttributeMode", "StatusField", "ThisID", "CircleZoomPercent", "UCSVP", "Mode",
                    "LeaderPathType", "FontStyle", "TextGenFlags", "FlowDirection", "MLineFlags", "TableFlags",
                    "OverrideFlags", "OwnMargins"});
    put(dtBool, {"Visible", "Locked", "IsSolid", "SolidFill", "Clockwise", "DimAlt", "DimSah", "DimSD1",
                 "DimSD2", "DimSE1", "DimSE2", "DimTih", "DimTix", "DimToh", "Closed", "Periodic", "Rational",
                 "Arrowhead", "Frozen", "FrozenByNewViewPort", "XrefLink", "IsPlotting", "TitleSuppressed",
                 "HeaderSuppressed", "Unshifted", "ClippingOn", "FormatFlag"});
    put(dtEntName, {"Layer", "LineType", "BlockName", "CLayer", "CELType", "DimBlk", "DimBlk1", "DimBlk2",
                    "DimRBlk", "PaperSpaceBlock"});
    put(dtString, {"Name", "Text", "StyleName", "Tag", "Value", "TextValue", "HatchName", "FileName",
                   "TextStyle", "DimStyle", "DIMTXSTY", "DimAPost", "DimPost", "BigFont", "FontName",
                   "PrimaryFont", "DictValue", "XrefPath", "Description", "GradientName", "DStyle",
                   "FieldCode", "EvaluatorId", "Expression", "Format", "ObjectIds", "ChildFields"});
    put(dtColorCAD, {"Color", "CEColor", "DimClrD", "DimClrE", "DimClrT", "FillColor", "GradientColor1",
                     "GradientColor2"});
    put(dtEntHandle, {"Handle", "HandleSave"});
    put(dtHandle,
        {"ClippingBoundaryHandle", "ImageDef", "TableStyle", "BlockRecord", "FieldHandle", "ActiveViewport"});
    put(dtList, {"SubEntities", "Attribs", "Lines", "HEADER", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS",
                 "Pattren", "Pattrens", "Boundary", "Boundaries", "Vertexes", "Properties", "CellStyle", "Params",
                 "Cell", "CachedValue", "FieldData"});
    put(dtListItem, {"Vertex"});
    put(dtFPoints2DOr3D, {"ControlPoints", "KnotsPoints", "FitPoints"});
    put(dtSingles, {"Weights", "RowHeights", "ColWidths"});
    put(dtStringInternal, {"ExtData"});
    put(dtProcedure, {"Calc"});
    put(dtByte, {"ArrowType"});
    put(dtVersion, {"ACADVer"});
    return m;
  }();
  if (id == xmlUndefined || id == xmlClassId) return dtUndefined;
  auto it = kinds.find(GetXMLIdName(id));
  return it == kinds.end() ? dtUndefined : it->second;
}

const char* GetXMLIdHelp(TciXMLId id) {
  if (id == xmlLineWeight) return "Line Weight in mm";
  if (id == xmlFlags)
    return "Flags are not suggested for usage. They have different meanings for particular entities, most of "
           "them are represented also directly via other attributes.";
  return "";
}

TciXMLId GetXMLId(const std::string& name) {
  if (name.empty()) return xmlUndefined;
  static const std::map<std::string, TciXMLId> index = [] {
    std::map<std::string, TciXMLId> m;
    for (int id = 1; id < int(std::size(kXMLNames)); ++id)
      if (id != xmlClassId) m.emplace(Lower(kXMLNames[id]), TciXMLId(id));
    return m;
  }();
  auto it = index.find(Lower(name));
  return it == index.end() ? xmlUndefined : it->second;
}

std::string GetPropertyName(TClass cls) {
  std::string n = cls ? cls->Name : "";
  if (n.rfind("TciDXF", 0) == 0 || n.rfind("TciCAD", 0) == 0) return n.substr(6);
  if (n.rfind("Tci2D", 0) == 0) return "h" + n.substr(5);
  if (n.rfind("Tci", 0) == 0) return n.substr(3);
  return n;
}

std::string GetXMLName(TClass cls) { return "cst" + GetPropertyName(cls); }

std::string XMLDescription(TClass cls) {
  std::string n = GetPropertyName(cls);
  bool vowel = !n.empty() && std::string("AEIOUaeiou").find(n[0]) != std::string::npos;
  return std::string(vowel ? "Represents an " : "Represents a ") + n + " in a Drawing Database.";
}

TciObjectPropertyEnum TciObject::GetEnumType() const {
  auto it = Reg().info.find(ClassType());
  return it == Reg().info.end() ? opObject : it->second;
}

void TciObject::RemoveProperty(std::vector<TciObject*>& list, TClass cls) {
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i] && list[i]->ClassType() == cls) {
      delete list[i];
      list.erase(list.begin() + std::ptrdiff_t(i));
    }
  }
}

int IndexOfProperty(const std::vector<TciObject*>& list, TClass cls) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->ClassType() == cls) return int(i);
  return -1;
}

bool HasPropeprty(const std::vector<TciObject*>& list, TClass cls) {
  return IndexOfProperty(list, cls) >= 0;
}

TciObject* GetPropertyByClass(const std::vector<TciObject*>& list, TClass cls) {
  int i = IndexOfProperty(list, cls);
  return i < 0 ? nullptr : list[std::size_t(i)];
}

void TciListObject::AddProperty(std::vector<TciObject*>& list, TciObject* object,
                                TciOperationMode mode) {
  if (mode == opAddIfNotExist && HasPropeprty(list, object->ClassType())) return;
  list.push_back(object);
}

void TciListObject::AddPropertyCopy(std::vector<TciObject*>& list, const TciObject* source) {
  TciObjectFactory make = GetClassFactory(source->ClassType());
  if (!make) return;
  TciObject* copy = make();
  copy->Assign(*source);
  list.push_back(copy);
}

TciNode* TciListObject::ToXML(TciNode* parent, uint32_t modes) {
  TciNode* node = parent->AddChildNV(GetNodeName(), "");
  ToXMLNode(node, modes);
  return node;
}

TciNode* TciListObject::AddErrorUnsupported(TciNode* report, bool isChild, TciNodeSample* source) {
  if (!report || !source) return nullptr;
  TciNodeType t = source->GetNodeType();
  if (t != ntAttribute && t != ntElement) return nullptr;
  TciNode* n = report->AddChildNV("Unsupported", "");
  n->AddAttribNV(isChild ? "Child" : "Attribute", source->GetFullName());
  if (source->HasPosition()) {
    TciNodeAttrib* pos = n->AddAttribNV("ErrorPosition", "");
    pos->GetValueData()->SetValueAsPoint(
        TPoint{source->GetPosition().Column, source->GetPosition().Line});
  }
  return n;
}

int TciListObject::FromXML(TciNode* source, TciNode* report) {
  std::unique_ptr<TciNode> collect;
  if (report) {
    collect = std::make_unique<TciNode>();
    collect->SetFullName(source->GetFullName());
  }
  struct Attach {
    std::unique_ptr<TciNode>& node;
    TciNode* report;
    ~Attach() {
      if (node && node->GetChildNodeCount() > 0) report->AddChild(node.release());
    }
  } attach{collect, report};
  auto handle = [&](TciNodeSample* n, bool isChild) {
    TciXMLType t = GetXMLType(n->GetName());
    int r = -1;
    if (t.Id != xmlUndefined && t.Id != xmlSubEntities) r = FromXMLNode(t, n, isChild, collect.get());
    else if (t.Id == xmlSubEntities && isChild) r = FromXMLSubEntities(n, collect.get());
    if (r == -1) AddErrorUnsupported(collect.get(), isChild, n);
    return r;
  };
  for (int i = 0; i < source->GetAttributeNodesCount(); ++i)
    if (handle(source->GetAttribNode(i), false) == 1) return 1;
  for (int i = 0; i < source->GetChildNodeCount(); ++i)
    if (handle(source->GetChildNode(i), true) == 1) return 1;
  EntityLoaded();
  return 0;
}

void AddClass(TClass cls, TciObjectFactory factory) {
  Registries& r = Reg();
  r.byXMLName.emplace(GetXMLName(cls), cls);
  r.byProperty.emplace_back(Lower(GetPropertyName(cls)), cls);
  r.factories[cls] = factory;
}

TClass GetClass(const std::string& propertyName) {
  std::string want = Lower(propertyName);
  for (const auto& [n, c] : Reg().byProperty)
    if (n == want) return c;
  return nullptr;
}

TClass GetClassByName(const std::string& xmlName) {
  auto it = Reg().byXMLName.find(xmlName);
  return it == Reg().byXMLName.end() ? nullptr : it->second;
}

TClass GetClassByXMLName(const std::string& xmlName) { return GetClassByName(xmlName); }

TciObjectFactory GetClassFactory(TClass cls) {
  auto it = Reg().factories.find(cls);
  return it == Reg().factories.end() ? nullptr : it->second;
}

void AddInfo(TClass cls, TciObjectPropertyEnum value) { Reg().info.emplace(cls, value); }

TciXMLType GetXMLType(const std::string& name) {
  TciXMLId id = GetXMLId(name);
  if (id == xmlUndefined)
    if (TClass cls = GetClassByName(name)) return {xmlClassId, cls};
  return {id, nullptr};
}

}  // namespace cadlib
