#pragma once
// Texts of the drawing model: single-line texts (TEXT), attribute
// definitions and attributes, multi-line texts (MTEXT) with their lines of
// plain text, and dimensions (an insert of the dimension's own block).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_mtext_layout.h"

namespace cadlib {

class TciDXFStyle;
class TciDXFMText;
class TciDXFDimensionStyle;
class TciDXFDimensionProperties;
class TciCADExtendedData;

/// A single-line text: its start point (`Point`), second alignment point,
/// height, rotation, width factor, oblique angle, alignment and style.
class TciDXFText : public TciDXFCustomVertex {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekText; }
  /// An empty or squeezed-flat text leaves nothing, not even a pixel; an
  /// unmeasured text's box is only its point, which says nothing of its
  /// size.
  bool IsOnePixelOptimisationValid() const override { return measured_ && !Text.empty() && XScale != 0; }
  /// Unset while X and Y are those of `cnstFPointIllegal`.
  TFPoint Point1 = cnstFPointIllegal;
  bool HasPoint1() const;
  double Height = 0;
  double Rotation = 0;  // degrees
  double XScale = 1;
  double Oblique = 0;   // degrees
  /// `Oblique` := the angle folded into [0, 180) in single precision, 90
  /// giving 0 (`FoldObliqueAngle`).
  void SetOblique(double degrees) { Oblique = FoldObliqueAngle(degrees); }
  /// 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit.
  uint8_t HAlign = 0;
  /// 0 baseline, 1 bottom, 2 middle, 3 top.
  uint8_t VAlign = 0;
  /// 2 backward, 4 upside down: the text's own flags.
  uint8_t Generation = 0;
  /// The flags the text is laid out with: its own, and those of its style
  /// (a backward or upside-down style mirrors every text of it).
  uint8_t EffectiveGeneration() const;
  std::string Text;
  /// `Text` := `s` with every name of the process-wide `MacroStrings`
  /// ("NAME=value" lines) replaced by its value, ignoring case; the "%%"
  /// codes stay for the measuring and drawing to read.
  void SetTextValue(const std::string& s);
  TFPoint GetExtrusion() const { return extrusion_; }
  /// (0, 0, 0) is kept as (0, 0, 1).
  void SetExtrusion(const TFPoint& e);
  /// The style a reader names; linked by `Link` (STANDARD when missing).
  std::string StyleName;
  /// The extension dictionary a reader names, and the field whose value
  /// the text shows (found through that dictionary's "ACAD_FIELD" entry).
  uint64_t ExtDictHandle = 0, FieldHandle = 0;
  TciDXFStyle* GetStyle() const { return style_; }
  void SetStyle(TciDXFStyle* s);
  /// Takes the style with its oblique angle and width factor as the
  /// text's own; nothing for no style.
  void ApplyStyle(TciDXFStyle* s);
  /// A new value for a text of a drawing: stored and loaded again, the
  /// old measurement dropped so that the next measuring sizes the new
  /// value. Nothing for the same value or a text of no drawing.
  void DoNewText(const std::string& s);
  /// The measured box (see `Measure`); before measuring, the start point
  /// and, when set, the alignment point, in world coordinates.
  TFRect GetBox() const override;
  /// A file's line-weight code, taken only while the weight is 0.
  void SetLWeight(int code) override {
    if (GetLineWeight() == 0) SetLineWeight(code / 100.0);
  }
  /// Measures the text in the font of `format` (its height and width
  /// factor are the text's own) and keeps the box of the laid-out text:
  /// alignment, aligned and fitted texts, backward and upside-down texts,
  /// the rotation and the plane. An empty text keeps its point box.
  void Measure(const TciMTextFormat& format, const TciRunMeasurer& measure);
  bool IsMeasured() const { return measured_; }
  /// Where the text stands: its points and its measured box.
  struct Placement {
    TFPoint Point, Point1;
    TFRect Box;
  };
  Placement GetPlacement() const { return {Point, Point1, box_}; }
  /// Back where `at` says, moved by `delta` (the second point when set,
  /// the box when measured).
  void Place(const Placement& at, const TFPoint& delta);
  /// True when `shown` (the text's value, or the tag a definition shows)
  /// holds an under- or overline switch ("%%U", "%%O", any case): such a
  /// text is laid out as a multi-line text.
  static bool NeedsMText(const std::string& shown);
  /// The multi-line text standing for this text when it shows `shown`
  /// (null when `NeedsMText` is false and, for a drawing being imported,
  /// `shown` holds no diameter sign "\U+2205" or "\U+00D8"): at the text's point in world
  /// coordinates, in its plane, turned by its rotation (a backward and
  /// upside-down text by half a turn more), its height, style, colour,
  /// layer and line weight, attachment 10 (left; the point half the
  /// height below the block's middle); "%%u" switches become "\L" and "\l" in turn, "%%o" "\O"
  /// and "\o", and a width factor or oblique angle other than the
  /// style's goes in front as "\W" and "\Q".
  std::unique_ptr<TciDXFMText> ToMText(const std::string& shown) const;
  void Link(TciDXFConverter* conv) override;
  void RemoveReferenceNotification(TciDXFEntity* gone) override;
  /// The point, "Height", "Rotation", "WidthFactor", "ObliqueAngle",
  /// "Text" and "StyleName"; then what only some texts have: the second
  /// point ("Point1"), the alignment ("Justify": horizontal + 16 x
  /// vertical), the generation flags ("TextGenFlags") and the extrusion.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  ~TciDXFText() override;

 protected:
  /// The text's attributes, "Text" left out when `withText` is false.
  int TextToXMLNode(TciNode* node, uint32_t modes, bool withText);
  TFPoint extrusion_{0, 0, 1};
  TciDXFStyle* style_ = nullptr;
  TFRect box_ = cnstBadRect;
  bool measured_ = false;
};

/// An attribute definition: a text with a tag and a prompt.
class TciDXFAttdef : public TciDXFText {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekAttdef; }
  std::string Tag, Prompt;
  /// Flag bit 1: invisible.
  bool IsInvisible() const { return flags_ & 1; }
  bool CountsInBlockBox() const override;
  /// The text's attributes without "Text", then "Tag", "Value" (the
  /// text: a definition's default value, an attribute's value) and the
  /// prompt ("Description", when there is one). Reading passes "Text" over.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// An attribute of an insert.
class TciDXFAttrib : public TciDXFAttdef {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekAttrib; }
};

/// A multi-line text: its contents with format codes, insertion point,
/// character height, reference width, attachment and direction.
class TciDXFMText : public TciDXFCustomVertex {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekMText; }
  double Height = 0;
  /// The reference rectangle's width (0: none).
  double Width = 0;
  /// 1 top left ... 9 bottom right (rows top, middle, bottom).
  uint8_t Attach = 1;
  /// The text direction (group 11); zero when the rotation gives it.
  TFPoint Direction{0, 0, 0};
  double Rotation = 0;  // degrees, used without a direction
  /// `Rotation` := degrees, and the direction given before is dropped.
  void SetAngle(double degrees) {
    Rotation = degrees;
    Direction = {0, 0, 0};
  }
  double LineSpacing = 1;
  /// 1 "at least" (lines make room for what rises above the nominal
  /// height), 2 exactly (they never do).
  uint8_t LineSpacingStyle = 1;
  /// Lines wrap by characters as well: a word wider than the reference
  /// width is cut where it reaches it (the cells of tables).
  bool Hyphenation = false;
  std::string Text;
  std::string StyleName;
  /// As for single-line texts: the extension dictionary and the field.
  uint64_t ExtDictHandle = 0, FieldHandle = 0;
  TFPoint GetExtrusion() const { return extrusion_; }
  void SetExtrusion(const TFPoint& e);
  /// The direction of the text's base line in degrees, in its own plane.
  double GetAngle() const;
  /// The contents without format codes, split at paragraph and line
  /// breaks (tabs become blanks).
  std::vector<std::string> PlainLines() const;
  /// The box of the laid-out contents once `Layout` ran (bad when nothing
  /// shows), else the insertion point.
  TFRect GetBox() const override;
  /// Parses and lays out the contents from `base` (the style's font, the
  /// text's height): lines broken at the reference width, aligned by the
  /// attachment point.
  void Layout(const TciMTextFormat& base, const TciRunMeasurer& measure);
  bool IsLaidOut() const { return laidOut_; }
  /// Only once laid out has the box the text's size.
  bool IsOnePixelOptimisationValid() const override { return laidOut_; }
  /// A file's line-weight code, taken only while the weight is 0.
  void SetLWeight(int code) override {
    if (GetLineWeight() == 0) SetLineWeight(code / 100.0);
  }
  const TciMTextLayout& GetLayout() const { return layout_; }
  /// The text's own frame (X along its direction, the insertion point at
  /// the origin) into world coordinates.
  TFMatrix GetTextMatrix() const;
  /// The point, "Height", "StyleName", "RectWidth", "TextValue", the
  /// extrusion and the rotation ("Angle"); the direction ("Point1"), the
  /// attachment ("Justify") and the line spacing factor ("Ratio") when
  /// they are not the defaults.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  TFPoint extrusion_{0, 0, 1};
  TciMTextLayout layout_;
  bool laidOut_ = false;
};

/// A shape: one glyph of an SHX shape file, named by the file's shape
/// name, placed like a text (`Height` is its size).
class TciDXFShape : public TciDXFText {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekShape; }
  std::string ShapeName;
  /// The shape's number in its file, when a reader knows it (0: by name).
  int ShapeNumber = 0;
  /// Keeps the box of its strokes (world coordinates) as its box; a bad
  /// box (no strokes) leaves it unmeasured.
  void SetMeasuredBox(const TFRect& box) {
    measured_ = !IsBadRect(box);
    box_ = measured_ ? box : cnstBadRect;
  }
  /// The text's attributes, then the shape's name ("Value") and, when
  /// known, its number ("ThisID").
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// Registers texts, attribute definitions, attributes, multi-line texts,
/// shapes and tolerances for reading from XML.
void RegisterTextClasses();

/// A geometric tolerance: frames of tolerance texts ("%%v" separates
/// cells, "^J" starts a frame line) at `Point`, along `Direction`, in the
/// text style and size of its dimension style.
class TciDXFTolerance : public TciDXFMText {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFTolerance() = default;
  ~TciDXFTolerance() override;
  TciDXFTolerance(const TciDXFTolerance&) = delete;
  TciDXFTolerance& operator=(const TciDXFTolerance&) = delete;
  TciEntityKind GetEntType() const override { return ekTolerance; }
  /// The dimension style a reader names; linked by `Link`.
  std::string DimStyleName;
  TciDXFDimensionStyle* GetDimStyle() const { return dimStyle_; }
  void SetDimStyle(TciDXFDimensionStyle* s);
  /// The colour of the frames (by layer at first).
  TciColorCAD GetDimlineColor() const { return dimlineColor_; }
  void SetDimlineColor(const TciColorCAD& c) { dimlineColor_ = c; }
  /// The overall scale of the text (1 at first); once set it stands for
  /// the dimension style's DIMSCALE.
  float GetDimScaleOverall() const { return scaleOverall_; }
  void SetDimScaleOverall(float s);
  bool HasDimScaleOverall() const { return scaleSet_; }
  /// The gap set on the tolerance, else the dimension style's, else 0.
  double GetGap() const;
  /// |g| <= 1e-6 removes the tolerance's own gap; any other value sets it.
  void SetGap(double g);
  bool HasGap() const { return gap_ != nullptr; }
  /// The height the frames are laid out with: `Height` times the overall
  /// scale (the style's DIMSCALE when none was set), or the header's
  /// DIMTXT while neither the tolerance nor a style gives a height.
  double LayoutHeight() const;
  /// The multi-line text's values (point, height, width, attachment,
  /// direction, rotation, spacing, contents, style, extrusion, colour,
  /// layer, line type, line weight, flags), then the frame colour, the
  /// overall scale, the dimension style and a copy of the gap or none.
  void AssignEntity(const TciDXFTolerance& source);
  /// The overrides as DSTYLE data of "ACAD": frame colour (176), text
  /// style (340, when it has a handle), overall scale (40), height (140).
  bool GetExtData(TciCADExtendedData& data) const;
  /// The dimension style named by the reader (when found).
  void Link(TciDXFConverter* conv) override;
  /// Without a dimension style "STANDARD"; without a text style the
  /// dimension style's, else "STANDARD"; a height of 0 becomes the
  /// dimension style's text height.
  void LoadedInternal(TciDXFConverter* conv) override;
  void RemoveReferenceNotification(TciDXFEntity* gone) override;
  /// The multi-line text's attributes (a height taken from the dimension
  /// style is written as 0, as it was given), then "DimScaleOverall" when
  /// set, the dimension style ("DimStyle"), the frame colour ("DimClrD")
  /// when not by layer and the own gap ("DimGap") when set.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// Lays the frames out (`LayoutTolerance`) from `base`: the font and
  /// the height of the dimension style's text.
  void LayoutFrames(const TciMTextFormat& base, const TciRunMeasurer& measure);

 private:
  TciDXFDimensionStyle* dimStyle_ = nullptr;
  TciColorCAD dimlineColor_ = cnstColorCADByLayer;
  float scaleOverall_ = 1;
  bool scaleSet_ = false;
  // The height came from the dimension style on loading.
  bool heightFromStyle_ = false;
  std::unique_ptr<double> gap_;
};

/// A dimension: the definition points and values of the file, drawn by
/// its block ("*D..."), inserted at the origin in the dimension's plane.
class TciDXFDimension : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekDimension; }
  /// A dimension's block is placed as it stands: its base point is not
  /// taken off.
  TFPoint GetBlockOffset() const override { return {}; }
  /// Definition point (10), text middle (11), points 13-16.
  TFPoint DefPoint, TextPoint, DefPoint3, DefPoint4, DefPoint5, DefPoint6;
  /// 0 rotated/horizontal/vertical, 1 aligned, 2 angular, 3 diameter,
  /// 4 radius, 5 angular three-point, 6 ordinate (bits above 7 are flags).
  uint8_t DimType() const { return uint8_t(flags_ & 7); }
  /// The measurement (42) and the user's text (1: "" the measurement,
  /// "<>" stands for it).
  double Measurement = 0;
  std::string Text;
  double TextRotation = 0, RotationAngle = 0;
  /// The dimension style by name (empty: STANDARD). The overrides answer
  /// from the style of this name whenever they are asked.
  std::string DimStyleName;
  /// The DSTYLE codes that name no variable here (DIMTFAC ...): code and
  /// value as the file gave them, written back after the overrides.
  std::vector<std::pair<int, double>> UnnamedDStyle;

  TciDXFDimension();
  ~TciDXFDimension() override;
  TciDXFDimension(const TciDXFDimension&) = delete;
  TciDXFDimension& operator=(const TciDXFDimension&) = delete;

  /// The override properties, null while the dimension has none; they
  /// answer from the style `DimStyleName` names.
  TciDXFDimensionProperties* GetProperties();
  /// The override properties, made on first use with the style as owner.
  TciDXFDimensionProperties* GetActualDimStyle();
  /// This dimension's overrides become a copy of `other`'s (none when it
  /// has none), answering from this dimension's style.
  void CopyProperties(TciDXFDimension* other);
  /// DSTYLE pairs as a drawing file gives them (code, then value; handles
  /// as numbers): the codes of a variable become overrides, the others go
  /// to `UnnamedDStyle`.
  void ApplyDStyle(const std::vector<std::pair<int, double>>& pairs);
  /// The style the dimension is drawn with: its override properties, else
  /// its style, else STANDARD; null when the drawing has neither.
  TciDXFDimensionStyle* GetEffectiveStyle();

  // XML (ci_dimensions.cpp): the insert's attributes, the style, the
  // overrides as a "Properties" child, the points and values.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// With a "Properties" child the arrow size and kind attributes are only
  /// checked: the child gives the overrides.
  int FromXML(TciNode* source, TciNode* report) override;
  /// The insert's link, then the overrides' (arrow blocks and text style
  /// read by name).
  void Link(TciDXFConverter* conv) override;
  void SetConverter(TciDXFConverter* c) override;

  // The dimension variables (ci_dimensions.cpp). A getter answers the
  // dimension's override or else its style's value; a setter makes the
  // override (a DSTYLE pair, changed in place when there is one), also
  // when the value equals the style's.
  double GetArrowSize();
  void SetArrowSize(double v);
  double GetExtLineExt();
  void SetExtLineExt(double v);
  double GetExtLineOffset();
  void SetExtLineOffset(double v);
  double GetTextOffset();
  void SetTextOffset(double v);
  double GetTextHeight();
  void SetTextHeight(double v);
  double GetMeasurementsScale();
  void SetMeasurementsScale(double v);
  int32_t GetPrecision();
  void SetPrecision(int32_t v);
  int32_t GetForceText();
  void SetForceText(int32_t v);
  int32_t GetTextPosVert();
  void SetTextPosVert(int32_t v);
  /// 0 when DIMTIH, else 2 when DIMTOH, else 1; setting 1 or 2 turns
  /// DIMTIH off and DIMTOH on for 2, any other value turns both on.
  int GetTextAlign();
  void SetTextAlign(int t);
  /// The text style (DSTYLE 340, by handle; null sets "no text style").
  TciDXFStyle* GetTextStyle();
  void SetTextStyle(TciDXFStyle* s);
  /// Colours as set (DSTYLE data writes them as index colours).
  TciColorCAD GetDIMCLRD();
  void SetDIMCLRD(const TciColorCAD& c);
  TciColorCAD GetDIMCLRE();
  void SetDIMCLRE(const TciColorCAD& c);
  TciColorCAD GetDIMCLRT();
  void SetDIMCLRT(const TciColorCAD& c);
  /// Line weights in millimetres (negative: by layer, by block, default).
  double GetDIMLWD();
  void SetDIMLWD(double mm);
  double GetDIMLWE();
  void SetDIMLWE(double mm);
  bool GetDIMSAH();
  void SetDIMSAH(bool v);
  bool GetDIMSD1();
  void SetDIMSD1(bool v);
  bool GetDIMSD2();
  void SetDIMSD2(bool v);
  bool GetDIMSE1();
  void SetDIMSE1(bool v);
  bool GetDIMSE2();
  void SetDIMSE2(bool v);
  bool GetDIMTIH();
  void SetDIMTIH(bool v);
  bool GetDIMTOH();
  void SetDIMTOH(bool v);
  /// Arrow blocks (DSTYLE 342, 343, 344, 341 by the handle of the block's
  /// record). DIMBLK1, DIMBLK2 and DIMLDRBLK read DIMBLK's block when
  /// they have none.
  TciDXFBlock* GetDIMBLK();
  void SetDIMBLK(TciDXFBlock* b);
  TciDXFBlock* GetDIMBLK1();
  void SetDIMBLK1(TciDXFBlock* b);
  TciDXFBlock* GetDIMBLK2();
  void SetDIMBLK2(TciDXFBlock* b);
  TciDXFBlock* GetDIMLDRBLK();
  void SetDIMLDRBLK(TciDXFBlock* b);
  /// Arrow kinds: a kind takes the block of its name from the drawing,
  /// made with the built-in arrow when missing (nothing without a
  /// converter); 255 drops the override; 19 (a user's block) names no
  /// block and changes nothing.
  uint8_t GetDIMBLKT();
  void SetDIMBLKT(uint8_t kind);
  uint8_t GetDIMBLK1T();
  void SetDIMBLK1T(uint8_t kind);
  uint8_t GetDIMBLK2T();
  void SetDIMBLK2T(uint8_t kind);
  uint8_t GetDIMLDRBLKT();
  void SetDIMLDRBLKT(uint8_t kind);
  /// The kinds the two arrow heads are drawn with (DIMSAH chooses DIMBLK1
  /// and DIMBLK2 over DIMBLK).
  uint8_t GetDimArrowType1();
  uint8_t GetDimArrowType2();
  /// The first (second) arrow alone: turns DIMSAH on, the other arrow
  /// keeping DIMBLK's kind when DIMSAH was off; DIMBLK's kind becomes 0
  /// when the arrow set reads kind 0.
  void SetDimArrowType1(uint8_t kind);
  void SetDimArrowType2(uint8_t kind);
  /// The kinds as bytes (-1 and 0..20; anything else sets kind 0).
  uint8_t GetArrowType() { return GetDIMBLKT(); }
  uint8_t GetArrowType1() { return GetDimArrowType1(); }
  uint8_t GetArrowType2() { return GetDimArrowType2(); }
  uint8_t GetArrowTypeL() { return GetDIMLDRBLKT(); }
  void SetArrowType(uint8_t b);
  void SetArrowType1(uint8_t b);
  void SetArrowType2(uint8_t b);
  void SetArrowTypeL(uint8_t b);
  /// Takes the style's name and drops every override.
  void SetStyle(TciDXFDimensionStyle* style);
  /// The overrides as "ACAD" DSTYLE extended data: the named variables in
  /// the drawing format's order, then the codes without a name in their
  /// order; false, adding nothing, without overrides.
  bool GetExtData(TciCADExtendedData& data);

  /// The entity the dimension measures (a DXF file links them by a
  /// DIMASSOC object); not owned. It is kept with the handle it had when
  /// set and answered only while the dimension's drawing still holds that
  /// entity under that handle: an entity removed or freed afterwards (or
  /// given another handle) is never answered. Null without a converter.
  TciDXFEntity* GetAssociatedObject() const;
  void SetAssociatedObject(TciDXFEntity* e);

 private:
  /// The properties, their owner first made the style `DimStyleName`
  /// names when it is another.
  TciDXFDimensionProperties* BoundProperties();
  std::unique_ptr<TciDXFDimensionProperties> props_;
  bool propertiesFollow_ = false;
  // Compared only, never followed, until the drawing confirms it.
  TciDXFEntity* assoc_ = nullptr;
  uint64_t assocHandle_ = 0;
};

}  // namespace cadlib
