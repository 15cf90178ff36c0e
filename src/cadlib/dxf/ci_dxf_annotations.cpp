// The DXF reader's texts and dimensions: texts, attribute definitions and
// attributes, shapes, tolerance frames, multi-line texts and dimensions.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

// What a text and a shape are placed by: the point, the extrusion, the
// height (40), the width factor (41, 1 when not given), the rotation (50)
// and the oblique angle (51).
class TdxfPlacedLikeText : public TdxfEntity {
 public:
  TdxfPlacedLikeText() { reals[1] = 1; }  // 41 width factor

 protected:
  void CommitPlacement(TciDXFText* t) {
    t->SetPoint(points[0]);
    t->SetExtrusion(extrusion);
    t->Height = Real(40);
    t->XScale = Real(41);
    t->Rotation = Real(50);
    t->SetOblique(Real(51));
  }
};

// Texts: TEXT, ATTDEF and ATTRIB.
class TdxfText : public TdxfPlacedLikeText {
 public:
  bool point1Given = false;
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    const int c = R().Code();
    if (c == 1) {
      std::string& s = strings[1];
      for (std::size_t at = s.find("^ "); at != std::string::npos; at = s.find("^ ", at + 1))
        s.erase(at + 1, 1);
    } else if (c == 11) {
      point1Given = true;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* t = dynamic_cast<TciDXFText*>(entity);
    if (!t) return;
    CommitPlacement(t);
    t->Generation = uint8_t(Int(71));
    t->HAlign = uint8_t(Int(72));
    t->SetTextValue(strings[1]);
    t->StyleName = Trim(strings[7]);
    if (auto* a = dynamic_cast<TciDXFAttdef*>(entity)) {
      // Attributes keep their vertical alignment under 74.
      t->VAlign = uint8_t(Int(74));
      a->SetFlags(Int(70));
      a->Tag = Trim(strings[2]);
      a->Prompt = strings[3];
    } else {
      t->VAlign = uint8_t(Int(73));
    }
    // Left on the base line the alignment point is unused: writers still
    // put one in the file (often 0,0), and it must not widen the text's box.
    if (point1Given && (t->HAlign != 0 || t->VAlign != 0)) t->Point1 = points[1];
  }
};

// SHAPE: a shape of a shape file by name, placed like a text.
class TdxfShape : public TdxfPlacedLikeText {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    auto* t = dynamic_cast<TciDXFShape*>(entity);
    if (!t) return;
    CommitPlacement(t);
    t->ShapeName = Trim(strings[2]);
  }
};

// TOLERANCE: the frame texts, the point, the direction and the dimension
// style by name; from its DSTYLE data the frame colour (176), the overall
// scale (40), the height (140), the gap (147) and the text style (340).
// A height of its own (40: the DWG reader hands on that of R13 and R14
// files; a DXF TOLERANCE has none) outranks the DSTYLE one.
class TdxfTolerance : public TdxfEntity {
 public:
  TDStyleScan overrides;
  void ReadProperty() override {
    if (R().Code() < 1000) {
      TdxfEntity::ReadProperty();
      return;
    }
    const int variable = overrides.Take(R());
    auto* t = dynamic_cast<TciDXFTolerance*>(entity);
    if (!t || variable == 0) return;
    switch (R().Code()) {
      case 1070:
      case 1071:
        if (variable == 176) t->SetDimlineColor(MakeColorCAD(acIndexColor, uint32_t(R().GetInt())));
        break;
      case 1040:
        if (variable == 40) t->SetDimScaleOverall(float(std::fabs(R().GetFloat())));
        else if (variable == 140) t->Height = std::fabs(R().GetFloat());
        else if (variable == 147) t->SetGap(R().GetFloat());
        break;
      case 1005:
        if (variable == 340)
          if (TciDXFStyle* style = StyleByHandle(R(), uint64_t(R().GetHandle()))) t->StyleName = style->GetName();
        break;
      default: break;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* m = dynamic_cast<TciDXFTolerance*>(entity);
    if (!m) return;
    m->SetPoint(points[0]);
    m->Direction = points[1];
    m->SetExtrusion(extrusion);
    m->Text = strings[1];
    m->DimStyleName = Trim(strings[3]);
    if (Real(40) != 0) m->Height = std::fabs(Real(40));
  }
};

class TdxfMText : public TdxfEntity {
 public:
  TdxfMText() { reals[4] = 1; ints[11] = 1; }  // 44 line spacing, 71 attachment
  std::string pieces;
  void ReadProperty() override {
    if (R().Code() == 3) {
      pieces += R().GetString();
      return;
    }
    TdxfEntity::ReadProperty();
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* m = dynamic_cast<TciDXFMText*>(entity);
    if (!m) return;
    m->SetPoint(points[0]);
    m->Direction = points[1];
    m->SetExtrusion(extrusion);
    m->Height = Real(40);
    m->Width = Real(41);
    m->LineSpacing = Real(44) > 0 ? Real(44) : 1;
    m->LineSpacingStyle = uint8_t(Int(73) == 2 ? 2 : 1);
    // The cells of a table wrap by characters too.
    if (auto* block = owner ? dynamic_cast<TciDXFBlock*>(owner->entity) : nullptr)
      m->Hyphenation = block->IsAcadTableBlock();
    m->Rotation = Real(50);
    m->Attach = uint8_t(Int(71) >= 1 && Int(71) <= 9 ? Int(71) : 1);
    m->Text = pieces + strings[1];
    m->StyleName = Trim(strings[7]);
  }
};

class TdxfDimension : public TdxfEntity {
 public:
  // DSTYLE data: the variables and their values, in the file's order.
  TDStyleScan overrides;
  std::vector<std::pair<int, double>> dstyle;
  // The block's scale (44, 45, 46) and turn in degrees (54), read only
  // from a DWG file's groups: DXF keeps neither.
  TFPoint scale{1, 1, 1};
  double angle = 0;
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    if (R().DwgSource && !inBraces) {
      const int c = R().Code();
      if (c >= 44 && c <= 46) {
        const double v = R().GetFloat();
        // A scale of nothing (or no number) would lose the drawing.
        if (std::isfinite(v) && v != 0) (c == 44 ? scale.X : c == 45 ? scale.Y : scale.Z) = v;
      } else if (c == 54 && std::isfinite(R().GetFloat())) {
        angle = R().GetFloat();
      }
    }
    const int variable = overrides.Take(R());
    if (variable == 0) return;
    switch (R().Code()) {
      case 1070:
      case 1071: dstyle.emplace_back(variable, double(R().GetInt())); break;
      // The text height and the length factor are taken without sign.
      case 1040:
        dstyle.emplace_back(variable, variable == 140 || variable == 144 ? std::fabs(R().GetFloat())
                                                                         : R().GetFloat());
        break;
      case 1005: dstyle.emplace_back(variable, double(uint64_t(R().GetHandle()))); break;
      default: break;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* d = dynamic_cast<TciDXFDimension*>(entity);
    if (!d) return;
    // The block holds the dimension as drawn, in the dimension's plane.
    d->SetBlockName(Trim(strings[2]));
    d->SetExtrusion(extrusion);
    d->SetFlags(Int(70));
    d->DefPoint = points[0];
    d->TextPoint = points[1];
    // The block stands at the clones' insertion point (12), in the
    // dimension's plane.
    d->Point = points[2];
    d->Scale = scale;
    d->SetAngle(angle);
    d->DefPoint3 = points[3];
    d->DefPoint4 = points[4];
    d->DefPoint5 = points[5];
    d->DefPoint6 = points[6];
    d->Measurement = Real(42);
    d->TextRotation = Real(53);
    d->RotationAngle = Real(50);
    d->Text = strings[1];
    // Without a style of its own: the drawing's current one.
    d->DimStyleName = Trim(strings[3]).empty() ? R().Converter()->HeadVars.DimStyle : Trim(strings[3]);
    // The overrides answer from that style; their text style and arrow
    // blocks are the drawing's.
    d->SetConverter(R().Converter());
    d->ApplyDStyle(dstyle);
  }
};

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfText>();
template std::unique_ptr<TdxfObject> Make<TdxfShape>();
template std::unique_ptr<TdxfObject> Make<TdxfTolerance>();
template std::unique_ptr<TdxfObject> Make<TdxfMText>();
template std::unique_ptr<TdxfObject> Make<TdxfDimension>();

}  // namespace dxf
}  // namespace cadlib
