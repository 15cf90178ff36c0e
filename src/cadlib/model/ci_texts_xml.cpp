// The XML form of texts, attribute definitions and attributes, shapes,
// multi-line texts and tolerances, and their registration for reading.
#include "cadlib/model/ci_texts.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

// A value that does not read stops the entity's reading; the report names
// the attribute.
int BadValue(TciNodeSample* node, TciNode* report) {
  if (report) report->AddChildNV("Error", "")->AddAttribNV(node->GetName(), "value error");
  return 1;
}

int ReadDouble(TciNodeSample* node, TciNode* report, double& v) {
  double d;
  if (!TextDouble(AttrText(node), d)) return BadValue(node, report);
  v = d;
  return 0;
}

int ReadPoint(TciNodeSample* node, TciNode* report, TFPoint& p) {
  TFPoint q;
  if (!TextPoint(AttrText(node), q)) return BadValue(node, report);
  p = q;
  return 0;
}

// A whole number within [lo, hi].
int ReadInt(TciNodeSample* node, TciNode* report, long lo, long hi, long& v) {
  const std::string s = AttrText(node);
  char* end = nullptr;
  const long k = s.empty() ? 0 : std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || k < lo || k > hi) return BadValue(node, report);
  v = k;
  return 0;
}

bool OnPlane(const TFPoint& e) { return e.X == 0 && e.Y == 0 && e.Z == 1; }

// The ids of the properties below, looked up at their first use: the name
// index behind GetXMLId is built on its first call, which a process that
// never writes or reads these properties as XML (a drawing's open) need not
// pay at its start.
struct TextIds {
  const TciXMLId kHeight = GetXMLId("Height");
  const TciXMLId kRotation = GetXMLId("Rotation");
  const TciXMLId kWidthFactor = GetXMLId("WidthFactor");
  const TciXMLId kOblique = GetXMLId("ObliqueAngle");
  const TciXMLId kText = GetXMLId("Text");
  const TciXMLId kStyleName = GetXMLId("StyleName");
  const TciXMLId kPoint1 = GetXMLId("Point1");
  const TciXMLId kJustify = GetXMLId("Justify");
  const TciXMLId kGenFlags = GetXMLId("TextGenFlags");
  const TciXMLId kExtrusion = GetXMLId("Extrusion");
  const TciXMLId kTag = GetXMLId("Tag");
  const TciXMLId kValue = GetXMLId("Value");
  const TciXMLId kDescription = GetXMLId("Description");
  const TciXMLId kThisID = GetXMLId("ThisID");
  const TciXMLId kRectWidth = GetXMLId("RectWidth");
  const TciXMLId kTextValue = GetXMLId("TextValue");
  const TciXMLId kAngle = GetXMLId("Angle");
  const TciXMLId kRatio = GetXMLId("Ratio");
  const TciXMLId kScaleOverall = GetXMLId("DimScaleOverall");
  const TciXMLId kDimStyle = GetXMLId("DimStyle");
  const TciXMLId kDimClrD = GetXMLId("DimClrD");
  const TciXMLId kDimGap = GetXMLId("DimGap");
  const TciXMLId kFieldHandle = GetXMLId("FieldHandle");
};
const TextIds& Ids() {
  static const TextIds ids;
  return ids;
}

// The field a text shows (the field list's entry), when it has one.
int FieldHandleToXML(TciNode* node, uint32_t modes, uint64_t field) {
  if (field == 0 && !(modes & xmCallHelp)) return 0;
  node->AddAttribNV("FieldHandle", HandleText(field));
  return 1;
}

int ReadHandle(TciNodeSample* node, TciNode* report, uint64_t& h) {
  uint64_t v = 0;
  if (!TextHandle(AttrText(node), v)) return BadValue(node, report);
  h = v;
  return 0;
}

}  // namespace

// ---- single-line texts ----

int TciDXFText::TextToXMLNode(TciNode* node, uint32_t modes, bool withText) {
  const bool help = modes & xmCallHelp;
  int n = TciDXFCustomVertex::ToXMLNode(node, modes);
  node->AddAttribNV("Height", DoubleText(Height));
  node->AddAttribNV("Rotation", DoubleText(Rotation));
  node->AddAttribNV("WidthFactor", DoubleText(XScale));
  node->AddAttribNV("ObliqueAngle", DoubleText(Oblique));
  n += 4;
  if (withText) {
    node->AddAttribNV("Text", Text);
    ++n;
  }
  node->AddAttribNV("StyleName", help ? std::string() : style_ ? style_->GetName() : StyleName);
  ++n;
  if (HasPoint1() || help) {
    node->AddAttribNV("Point1", PointText(Point1));
    ++n;
  }
  if (HAlign != 0 || VAlign != 0 || help) {
    node->AddAttribNV("Justify", std::to_string(HAlign + 16 * VAlign));
    ++n;
  }
  if (Generation != 0 || help) {
    node->AddAttribNV("TextGenFlags", std::to_string(Generation));
    ++n;
  }
  if (!OnPlane(extrusion_) || help) {
    node->AddAttribNV("Extrusion", PointText(extrusion_));
    ++n;
  }
  return n + FieldHandleToXML(node, modes, FieldHandle);
}

int TciDXFText::ToXMLNode(TciNode* node, uint32_t modes) { return TextToXMLNode(node, modes, true); }

int TciDXFText::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  const int r = TciDXFCustomVertex::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const TciXMLId id = type.Id;
  if (id == Ids().kHeight) return ReadDouble(node, report, Height);
  if (id == Ids().kRotation) return ReadDouble(node, report, Rotation);
  if (id == Ids().kWidthFactor) return ReadDouble(node, report, XScale);
  if (id == Ids().kOblique) {
    double a = 0;
    if (ReadDouble(node, report, a)) return 1;
    SetOblique(a);
    return 0;
  }
  if (id == Ids().kPoint1) return ReadPoint(node, report, Point1);
  if (id == Ids().kText) {
    SetTextValue(AttrText(node));
    return 0;
  }
  if (id == Ids().kStyleName) {
    // Linked by name once the drawing is read.
    StyleName = AttrText(node);
    SetStyle(nullptr);
    return 0;
  }
  long k = 0;
  if (id == Ids().kJustify) {
    if (ReadInt(node, report, 0, 255, k)) return 1;
    HAlign = uint8_t(k & 15);
    VAlign = uint8_t(k >> 4);
    return 0;
  }
  if (id == Ids().kGenFlags) {
    if (ReadInt(node, report, 0, 255, k)) return 1;
    Generation = uint8_t(k);
    return 0;
  }
  if (id == Ids().kExtrusion) {
    TFPoint e = extrusion_;
    if (ReadPoint(node, report, e)) return 1;
    SetExtrusion(e);
    return 0;
  }
  if (id == Ids().kFieldHandle) return ReadHandle(node, report, FieldHandle);
  return -1;
}

// ---- attribute definitions and attributes ----

int TciDXFAttdef::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TextToXMLNode(node, modes, false);
  node->AddAttribNV("Tag", Tag);
  node->AddAttribNV("Value", Text);
  n += 2;
  if (!Prompt.empty() || (modes & xmCallHelp)) {
    node->AddAttribNV("Description", Prompt);
    ++n;
  }
  return n;
}

int TciDXFAttdef::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  // The text is the value: "Text" is passed over.
  if (type.Id == Ids().kText) return 0;
  const int r = TciDXFText::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == Ids().kTag) Tag = AttrText(node);
  else if (type.Id == Ids().kValue) Text = AttrText(node);
  else if (type.Id == Ids().kDescription) Prompt = AttrText(node);
  else return -1;
  return 0;
}

// ---- shapes ----

int TciDXFShape::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFText::ToXMLNode(node, modes);
  // Not "Name": a node without a handle would be read into an earlier
  // entity of that name, and every shape is named "SHAPE".
  node->AddAttribNV("Value", ShapeName);
  ++n;
  if (ShapeNumber != 0 || (modes & xmCallHelp)) {
    node->AddAttribNV("ThisID", std::to_string(ShapeNumber));
    ++n;
  }
  return n;
}

int TciDXFShape::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  const int r = TciDXFText::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == Ids().kValue) {
    ShapeName = AttrText(node);
    return 0;
  }
  if (type.Id == Ids().kThisID) {
    long k = 0;
    if (ReadInt(node, report, 0, 65535, k)) return 1;
    ShapeNumber = int(k);
    return 0;
  }
  return -1;
}

// ---- multi-line texts ----

int TciDXFMText::ToXMLNode(TciNode* node, uint32_t modes) {
  const bool help = modes & xmCallHelp;
  int n = TciDXFCustomVertex::ToXMLNode(node, modes);
  node->AddAttribNV("Height", DoubleText(Height));
  node->AddAttribNV("StyleName", help ? std::string() : StyleName);
  node->AddAttribNV("RectWidth", DoubleText(Width));
  node->AddAttribNV("TextValue", Text);
  node->AddAttribNV("Extrusion", PointText(extrusion_));
  node->AddAttribNV("Angle", DoubleText(Rotation));
  n += 6;
  if (Direction.X != 0 || Direction.Y != 0 || Direction.Z != 0 || help) {
    node->AddAttribNV("Point1", PointText(Direction));
    ++n;
  }
  if (Attach != 1 || help) {
    node->AddAttribNV("Justify", std::to_string(Attach));
    ++n;
  }
  if (LineSpacing != 1 || help) {
    node->AddAttribNV("Ratio", DoubleText(LineSpacing));
    ++n;
  }
  return n + FieldHandleToXML(node, modes, FieldHandle);
}

int TciDXFMText::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  const int r = TciDXFCustomVertex::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const TciXMLId id = type.Id;
  if (id == Ids().kHeight) return ReadDouble(node, report, Height);
  if (id == Ids().kRectWidth) return ReadDouble(node, report, Width);
  if (id == Ids().kAngle) {
    // The angle replaces a direction read before it (the writer puts the
    // direction after it).
    double a = 0;
    if (ReadDouble(node, report, a)) return 1;
    SetAngle(a);
    return 0;
  }
  if (id == Ids().kPoint1) return ReadPoint(node, report, Direction);
  if (id == Ids().kStyleName) {
    StyleName = AttrText(node);
    return 0;
  }
  if (id == Ids().kTextValue) {
    Text = AttrText(node);
    return 0;
  }
  if (id == Ids().kExtrusion) {
    TFPoint e = extrusion_;
    if (ReadPoint(node, report, e)) return 1;
    SetExtrusion(e);
    return 0;
  }
  if (id == Ids().kJustify) {
    long k = 0;
    if (ReadInt(node, report, 1, 10, k)) return 1;
    Attach = uint8_t(k);
    return 0;
  }
  if (id == Ids().kRatio) {
    double d = 0;
    if (ReadDouble(node, report, d)) return 1;
    if (!(d > 0)) return BadValue(node, report);
    LineSpacing = d;
    return 0;
  }
  if (id == Ids().kFieldHandle) return ReadHandle(node, report, FieldHandle);
  return -1;
}

// ---- tolerances ----

int TciDXFTolerance::ToXMLNode(TciNode* node, uint32_t modes) {
  const bool help = modes & xmCallHelp;
  // A height the dimension style gave on loading is given again by it.
  const double height = Height;
  if (heightFromStyle_) Height = 0;
  int n = TciDXFMText::ToXMLNode(node, modes);
  Height = height;
  if (scaleSet_ || help) {
    node->AddAttribNV("DimScaleOverall", DoubleText(scaleOverall_));
    ++n;
  }
  const std::string style = dimStyle_ ? dimStyle_->GetName() : DimStyleName;
  if (!style.empty() || help) {
    node->AddAttribNV("DimStyle", help ? std::string() : style);
    ++n;
  }
  if (!(dimlineColor_.Active == acIndexColor && dimlineColor_.Color == 256) || help) {
    node->AddAttribNV("DimClrD", ColorToText(dimlineColor_));
    ++n;
  }
  if (gap_ || help) {
    node->AddAttribNV("DimGap", DoubleText(gap_ ? *gap_ : 0));
    ++n;
  }
  return n;
}

int TciDXFTolerance::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                 TciNode* report) {
  const int r = TciDXFMText::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const TciXMLId id = type.Id;
  if (id == Ids().kScaleOverall) {
    double d = 0;
    if (ReadDouble(node, report, d)) return 1;
    SetDimScaleOverall(float(d));
    return 0;
  }
  if (id == Ids().kDimStyle) {
    // Linked by name once the drawing is read.
    DimStyleName = AttrText(node);
    SetDimStyle(nullptr);
    return 0;
  }
  if (id == Ids().kDimClrD) {
    TciColorCAD c;
    if (!TextToColor(AttrText(node), c)) return BadValue(node, report);
    dimlineColor_ = c;
    return 0;
  }
  if (id == Ids().kDimGap) {
    double d = 0;
    if (ReadDouble(node, report, d)) return 1;
    SetGap(d);
    return 0;
  }
  return -1;
}

void RegisterTextClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFText::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFText); });
    AddClass(TciDXFAttdef::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFAttdef); });
    AddClass(TciDXFAttrib::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFAttrib); });
    AddClass(TciDXFShape::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFShape); });
    AddClass(TciDXFMText::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFMText); });
    AddClass(TciDXFTolerance::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFTolerance); });
  });
}

}  // namespace cadlib
