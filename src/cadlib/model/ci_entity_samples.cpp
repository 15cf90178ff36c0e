#include "cadlib/model/ci_entity_samples.h"

#include <cmath>

#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/xml/ci_xml.h"
#include "cadlib/model/ci_properties.h"

namespace cadlib {

namespace {
const TClassInfo kSampleCustom{"TciDXFEntitySampleCustom", TciDXFEntity::StaticClass()};
const TClassInfo kEvacuationDefault{"TciEvacuationDefault", &kSampleCustom};
const TClassInfo kSample{"TciDXFEntitySample", &kSampleCustom};

/// The entry of that name in one of the drawing's tables (nothing made).
template <class T>
T* FindInTable(TciDXFConverter* conv, const char* table, const std::string& name) {
  TciDXFTable* t = conv ? conv->Table(table, false) : nullptr;
  return t ? dynamic_cast<T*>(t->FindEntByName(name)) : nullptr;
}

}  // namespace

TClass TciDXFEntitySampleCustom::StaticClass() { return &kSampleCustom; }
TClass TciEvacuationDefault::StaticClass() { return &kEvacuationDefault; }
TClass TciDXFEntitySample::StaticClass() { return &kSample; }

const TciHeadVarStruct& TciDXFEntitySampleCustom::GetActiveHeadVar() const {
  static const TciHeadVarStruct defaults = CIHeadVarStruct(false);
  return conv_ ? conv_->HeadVars : defaults;
}

void TciDXFEntitySampleCustom::BeforeChange(int param) {
  if (OnBeforeChange) OnBeforeChange(this, param);
}

void TciDXFEntitySampleCustom::AfterChange(int param) {
  if (OnAfterChange) OnAfterChange(this, param);
}

void TciEvacuationDefault::AssignEntity(const TciEvacuationDefault& other) {
  TciDXFEntitySampleCustom::AssignEntity(other);
  color_ = other.color_;
  width_ = other.width_;
  ltscale_ = other.ltscale_;
}

// ---- the current-properties sample ----

const TciHeadVarStruct& TciDXFEntitySample::Head() const {
  TciDXFConverter* conv = GetConverter();
  return conv ? conv->HeadVars : cnstDefHeadVarStruct();
}

template <class F>
void TciDXFEntitySample::Change(TciPropertyType code, F&& change) {
  TciDXFConverter* conv = GetConverter();
  if (!conv) return;
  BeforeChange(code);
  change(conv->HeadVars);
  AfterChange(code);
}

template <class F>
void TciDXFEntitySample::ChangeDim(TciPropertyType code, F&& change) {
  Change(code, [this, &change](TciHeadVarStruct& h) {
    change(h.DimProps);
    if (TciDXFDimensionStyle* style = GetDimStyle()) change(style->Props);
  });
}

void TciDXFEntitySample::SetColorCAD(const TciColorCAD& c) {
  Change(prtColor, [&c](TciHeadVarStruct& h) { h.CEColor = c; });
}

TciDXFLayer* TciDXFEntitySample::GetLayer() const {
  return FindInTable<TciDXFLayer>(GetConverter(), "LAYER", Head().CLayer);
}

void TciDXFEntitySample::SetLayer(TciDXFLayer* layer) {
  if (!layer || layer->GetFrozen()) return;
  const std::string name = layer->GetName();
  Change(prtLayer, [&name](TciHeadVarStruct& h) { h.CLayer = name; });
}

TciDXFLineType* TciDXFEntitySample::GetLineType() const {
  TciDXFConverter* conv = GetConverter();
  return conv ? conv->LTypeByName(Head().CELType) : nullptr;
}

void TciDXFEntitySample::SetLineType(TciDXFLineType* lt) {
  const std::string name = lt ? lt->GetName() : std::string();
  Change(prtLineType, [&name](TciHeadVarStruct& h) { h.CELType = name; });
}

void TciDXFEntitySample::SetLineTypeScale(double s) {
  Change(prtLineTypeScale, [s](TciHeadVarStruct& h) { h.CELTScale = std::fabs(s); });
}

void TciDXFEntitySample::SetLineWeight(double w) {
  Change(prtLineWeight, [w](TciHeadVarStruct& h) { h.CELWeight = w; });
}

TciDXFStyle* TciDXFEntitySample::GetTextStyle() const {
  return FindInTable<TciDXFStyle>(GetConverter(), "STYLE", Head().TextStyle);
}

void TciDXFEntitySample::SetTextStyle(TciDXFStyle* style) {
  if (!style) return;
  const std::string name = style->GetName();
  Change(prtTextStyle, [&name](TciHeadVarStruct& h) { h.TextStyle = name; });
}

TciDXFDimensionStyle* TciDXFEntitySample::GetDimStyle() const {
  return FindInTable<TciDXFDimensionStyle>(GetConverter(), "DIMSTYLE", Head().DimStyle);
}

void TciDXFEntitySample::SetDimStyle(TciDXFDimensionStyle* style) {
  if (!style) return;
  Change(prtDimStyle, [style](TciHeadVarStruct& h) {
    h.DimStyle = style->GetName();
    TciDXFStyle* text = style->GetTXSTY();
    h.DimTextStyle = text ? text->GetName() : cnstDefHeadVarStruct().DimTextStyle;
    h.DimProps = style->Props;
  });
}

void TciDXFEntitySample::SetArrowSize(double v) {
  ChangeDim(prtArrowSize, [v](TciDimStyle& d) { d.Asz = std::fabs(v); });
}

void TciDXFEntitySample::SetArrow(uint8_t kind, TciPropertyType code) {
  TciDXFConverter* conv = GetConverter();
  if (!conv) return;
  // The arrow's block, made when the drawing has none.
  const std::string blockName = GetNameByArrowType(GetArrowType(kind));
  if (!blockName.empty() && !conv->BlockByName(blockName)) {
    if (TciDXFBlock* b = conv->AddBlock(blockName)) {
      b->SetLayer(GetLayer());
      FillArrowBlock(conv, b, kind);
      conv->Loads(b);
    }
  }
  Change(code, [kind, code](TciHeadVarStruct& h) {
    int8_t& slot = code == prtArrowType1 ? h.DimProps.Blk1 : code == prtArrowType2 ? h.DimProps.Blk2 : h.DimProps.LrBlk;
    slot = int8_t(kind);
  });
  if (TciDXFDimensionStyle* style = GetDimStyle()) {
    if (code == prtArrowType1) style->SetDIMBLK1T(kind);
    else if (code == prtArrowType2) style->SetDIMBLK2T(kind);
    else style->SetDIMLDRBLKT(kind);
  }
}

void TciDXFEntitySample::SetDimBlk1(uint8_t kind) { SetArrow(kind, prtArrowType1); }
void TciDXFEntitySample::SetDimBlk2(uint8_t kind) { SetArrow(kind, prtArrowType2); }
void TciDXFEntitySample::SetDimLrBlk(uint8_t kind) { SetArrow(kind, prtArrowTypeL); }

void TciDXFEntitySample::SetDimExtLineExt(double v) {
  ChangeDim(prtDimExtLineExt, [v](TciDimStyle& d) { d.Exe = v; });
}

void TciDXFEntitySample::SetDimExtLineOffset(double v) {
  ChangeDim(prtDimExtLineExo, [v](TciDimStyle& d) { d.Exo = v; });
}

void TciDXFEntitySample::SetDimLFac(double v) {
  ChangeDim(prtDimMeasurementsScale, [v](TciDimStyle& d) { d.LFac = v; });
}

void TciDXFEntitySample::SetDimPrecision(int32_t v) {
  ChangeDim(prtDimPrecision, [v](TciDimStyle& d) { d.Dec = v; });
}

void TciDXFEntitySample::SetDimScale(double v) {
  ChangeDim(prtDimScale, [v](TciDimStyle& d) { d.Scale = v; });
}

int TciDXFEntitySample::GetDimTextAlign() const {
  const TciDimStyle& d = Head().DimProps;
  return d.Tih ? 0 : d.Toh ? 2 : 1;
}

void TciDXFEntitySample::SetDimTextAlign(int v) {
  ChangeDim(prtDimTextAlign, [v](TciDimStyle& d) {
    d.Tih = v != 1 && v != 2;
    d.Toh = v != 1;
  });
}

void TciDXFEntitySample::SetDimForceText(int32_t v) {
  ChangeDim(prtDimTextForce, [v](TciDimStyle& d) { d.Tix = v; });
}

void TciDXFEntitySample::SetDimTextHeight(double v) {
  ChangeDim(prtDimTextSize, [v](TciDimStyle& d) { d.Txt = std::fabs(v); });
}

void TciDXFEntitySample::SetDimTextColor(const TciColorCAD& c) {
  ChangeDim(prtDimTextColor, [&c](TciDimStyle& d) { d.ClrT = c; });
}

void TciDXFEntitySample::SetDimTextOffset(double v) {
  ChangeDim(prtDimTextOffset, [v](TciDimStyle& d) { d.Gap = v; });
}

void TciDXFEntitySample::SetDimTextPosVert(TciDimTextPosVert v) {
  ChangeDim(prtDimTextPosVert, [v](TciDimStyle& d) { d.Tad = int32_t(v); });
}

void TciDXFEntitySample::SetFilletRadius(double v) {
  Change(prtFilletRadius, [v](TciHeadVarStruct& h) { h.FilletRadius = v; });
}

void TciDXFEntitySample::SetFontHeight(double v) {
  Change(prtTextSize, [v](TciHeadVarStruct& h) { h.TextSize = std::fabs(v); });
}

void TciDXFEntitySample::SetPointDisplayMode(int32_t v) {
  Change(prtPointDisplayMode, [v](TciHeadVarStruct& h) { h.PointDisplayMode = v; });
}

void TciDXFEntitySample::SetPointDisplaySize(double v) {
  Change(prtPointDisplaySize, [v](TciHeadVarStruct& h) { h.PointDisplaySize = v; });
}

void TciDXFEntitySample::SetBackGroundImage(TciDXFImageEnt* image) {
  BeforeChange(prtBackGroundImage);
  image_ = image;
  AfterChange(prtBackGroundImage);
}

std::string TciDXFEntitySample::GetFontName() const {
  if (TciDXFStyle* style = GetTextStyle()) {
    if (!style->FontName.empty()) return style->FontName;
    std::string primary = style->GetPrimaryFontName();
    const std::size_t dot = primary.find_last_of('.');
    if (dot != std::string::npos) primary.erase(dot);
    if (!primary.empty()) return primary;
  }
  return sDefaultSHXFont.empty() ? std::string("Arial") : sDefaultSHXFont;
}

void TciDXFEntitySample::AssignEntity(const TciDXFEntitySample& other) {
  TciDXFEntitySampleCustom::AssignEntity(other);
  image_ = other.image_;
}

void TciDXFEntitySample::LoadedInternal(TciDXFConverter* conv) {
  TciDXFEntitySampleCustom::LoadedInternal(conv);
  if (!GetConverter()) image_ = nullptr;
}

// The sample's XML: the current properties of its drawing.
using modeltext::AttrText;
using modeltext::DoubleText;
using modeltext::HandleText;
using modeltext::TextDouble;

int TciDXFEntitySample::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFEntity::ToXMLNode(node, modes);
  const bool help = modes & xmCallHelp;
  if (GetLineTypeScale() != 1.0 || help) {
    node->AddAttribNV("LineTypeScale", DoubleText(GetLineTypeScale()));
    ++n;
  }
  if (help) {
    node->AddAttribNV("Layer", "");
    ++n;
  } else if (TciDXFLayer* layer = GetLayer(); layer && layer->GetName() != "0") {
    node->AddAttribNV("Layer", HandleText(layer->GetHandle()));
    ++n;
  }
  return n;
}

int TciDXFEntitySample::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                    TciNode* report) {
  int r = TciDXFEntity::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id == GetXMLId("LineTypeScale")) {
    double s = 1;
    if (!TextDouble(AttrText(node), s)) return 1;
    SetLineTypeScale(s);
    return 0;
  }
  if (type.Id == GetXMLId("Layer")) {
    TciDXFConverter* conv = GetConverter();
    if (!conv) return -1;
    SetLayer(conv->GetLayerByNode(AttrText(node)));
    return GetLayer() ? 0 : -1;
  }
  return -1;
}

}  // namespace cadlib
