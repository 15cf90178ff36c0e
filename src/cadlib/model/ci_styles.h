#pragma once
// Text styles (STYLE), dimension styles (DIMSTYLE) with the private
// overrides a dimension or leader keeps, and the built-in arrow-head blocks.
#include <array>
#include <cstdint>
#include <string>

#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_mv_font.h"
#include "cadlib/base/ci_tables.h"

namespace cadlib {

/// The dimension variables of a record as XML attributes ("DimAlt" ...
/// "DimTxt", in record order); the answer is their number.
int ToXMLNodeDimProps(TciNode* node, const TciDimStyle& props);
/// One of them read back: 0 taken, 1 a bad value, -1 not one of them.
int FromXMLNodeDimProps(const std::string& name, const std::string& value, TciDimStyle& props);

/// A text style: the font files of the texts that use it. Flag 1 marks a
/// shape-file style, flag 4 vertical text.
class TciDXFStyle : public TciDXFPenTableItem, public TciReferrers {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFStyle() { item_.Name = "STANDARD"; }
  ~TciDXFStyle() override { NotifyReferences(this); }
  TciDXFStyle(const TciDXFStyle&) = delete;
  TciDXFStyle& operator=(const TciDXFStyle&) = delete;

  std::string BigFont;
  double FixedHeight = 0;
  /// TrueType face name; empty for SHX styles.
  std::string FontName;
  TmvFontStyles FontStyle = 0;
  double LastHeightUsed = 2.5;
  double ObliqueAngle = 0;  // degrees
  /// 2 backward, 4 upside down.
  uint8_t TextGenFlags = 0;
  double WidthFactor = 1.0;

  const std::string& GetPrimaryFont() const { return primaryFont_; }
  void SetPrimaryFont(const std::string& s) { primaryFont_ = s; }
  /// The file-name part of the primary font.
  std::string GetPrimaryFontName() const;
  bool GetBackward() const { return TextGenFlags & 2; }
  bool GetUpsideDown() const { return TextGenFlags & 4; }
  void SetBackward(bool v) { TextGenFlags = uint8_t(v ? TextGenFlags | 2 : TextGenFlags & ~2); }
  void SetUpsideDown(bool v) { TextGenFlags = uint8_t(v ? TextGenFlags | 4 : TextGenFlags & ~4); }
  bool IsShapeFile() const { return flags_ & 1; }
  bool IsVertical() const { return flags_ & 4; }
  /// Copies every field (and the name and flags).
  void AssignEntity(const TciDXFStyle& source);
  /// A TrueType style as extended data: 1001 "ACAD", 1000 the face, 1071
  /// 0, 1071 the bold (bit 25) and italic (bit 24) flags. False, adding
  /// nothing, for an SHX style.
  bool GetExtData(TciCADExtendedData& data) const;
  /// A width factor below 1e-6 becomes 1; a TrueType file gives the face
  /// and its style; an empty font becomes the default SHX font.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  std::string primaryFont_ = "txt";
};

/// The dimension variables a dimension or leader may override.
enum TciDimNameVal : uint8_t {
  vnDIMASZ, vnDIMBLK, vnDIMBLK1, vnDIMBLK2, vnDIMLRBLK, vnDIMSD1, vnDIMSD2, vnDIMSE1, vnDIMSE2,
  vnDIMCLRD, vnDIMCLRE, vnDIMCLRT, vnDIMLWD, vnDIMLWE, vnDIMTIX, vnDIMLFAC, vnDIMDEC, vnDIMTXT,
  vnDIMTAD, vnDIMCEN, vnDIMTXSTY, vnDIMGAP, vnDIMEXE, vnDIMEXO, vnDIMTIH, vnDIMTOH, vnDIMSCALE,
  vnDIMENBL, vnDIMTXTALIGN, vnDIMSAH
};

enum TciDimTextPosVert : uint8_t { pvCenter, pvAbove, pvOutSide, pvJIS };

/// Arrow kind 255: not set.
constexpr uint8_t cnstArrowNotSet = 255;

/// A dimension style. Every variable is read from, and written to, the
/// style `GetActualStyle` answers: the style itself, or for overrides the
/// owner style until the variable is written once.
class TciDXFDimensionStyle : public TciDXFPenTableItem, public TciReferrers {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFDimensionStyle();
  ~TciDXFDimensionStyle() override;
  TciDXFDimensionStyle(const TciDXFDimensionStyle&) = delete;
  TciDXFDimensionStyle& operator=(const TciDXFDimensionStyle&) = delete;

  /// The record of scalar variables (this object's own values).
  TciDimStyle Props;

  virtual TciDXFDimensionStyle* GetActualStyle(TciDimNameVal name, bool forWriting);
  virtual TciDXFDimensionStyle* GetOwnerStyle() const { return nullptr; }
  virtual uint32_t GetPropertiesInit() const { return 0; }
  virtual void SetOwnerStyle(TciDXFDimensionStyle*) {}

#define CI_DIM_VAR(Get, Set, Type, Field, Var)                                  \
  Type Get() { return GetActualStyle(Var, false)->Props.Field; }                \
  void Set(Type v) { GetActualStyle(Var, true)->Props.Field = v; }
  CI_DIM_VAR(GetASZ, SetASZ, double, Asz, vnDIMASZ)
  CI_DIM_VAR(GetCEN, SetCEN, double, Cen, vnDIMCEN)
  CI_DIM_VAR(GetCLRD, SetCLRD, TciColorCAD, ClrD, vnDIMCLRD)
  CI_DIM_VAR(GetCLRE, SetCLRE, TciColorCAD, ClrE, vnDIMCLRE)
  CI_DIM_VAR(GetCLRT, SetCLRT, TciColorCAD, ClrT, vnDIMCLRT)
  CI_DIM_VAR(GetDEC, SetDEC, int32_t, Dec, vnDIMDEC)
  CI_DIM_VAR(GetDIMSAH, SetDIMSAH, bool, Sah, vnDIMSAH)
  CI_DIM_VAR(GetDIMSD1, SetDIMSD1, bool, SD1, vnDIMSD1)
  CI_DIM_VAR(GetDIMSD2, SetDIMSD2, bool, SD2, vnDIMSD2)
  CI_DIM_VAR(GetDIMSE1, SetDIMSE1, bool, SE1, vnDIMSE1)
  CI_DIM_VAR(GetDIMSE2, SetDIMSE2, bool, SE2, vnDIMSE2)
  CI_DIM_VAR(GetDIMTIH, SetDIMTIH, bool, Tih, vnDIMTIH)
  CI_DIM_VAR(GetDIMTOH, SetDIMTOH, bool, Toh, vnDIMTOH)
  CI_DIM_VAR(GetEXE, SetEXE, double, Exe, vnDIMEXE)
  CI_DIM_VAR(GetEXO, SetEXO, double, Exo, vnDIMEXO)
  CI_DIM_VAR(GetGAP, SetGAP, double, Gap, vnDIMGAP)
  CI_DIM_VAR(GetLFAC, SetLFAC, double, LFac, vnDIMLFAC)
  CI_DIM_VAR(GetLWD, SetLWD, double, LwD, vnDIMLWD)
  CI_DIM_VAR(GetLWE, SetLWE, double, LwE, vnDIMLWE)
  CI_DIM_VAR(GetScale, SetScale, double, Scale, vnDIMSCALE)
  CI_DIM_VAR(GetTXT, SetTXT, double, Txt, vnDIMTXT)
  CI_DIM_VAR(GetTAD, SetTAD, int32_t, Tad, vnDIMTAD)
  CI_DIM_VAR(GetTIX, SetTIX, int32_t, Tix, vnDIMTIX)
#undef CI_DIM_VAR
  TciDXFStyle* GetTXSTY() { return GetActualStyle(vnDIMTXSTY, false)->txsty_; }
  void SetTXSTY(TciDXFStyle* s) { GetActualStyle(vnDIMTXSTY, true)->SetTextStyleInternal(s); }

  // Arrows: slot 1 DIMBLK, 2 DIMBLK1, 3 DIMBLK2, 4 DIMLDRBLK.
  TciDXFBlock* GetDIMBLK() const { return blocks_[0]; }
  TciDXFBlock* GetDIMBLK1();
  TciDXFBlock* GetDIMBLK2();
  TciDXFBlock* GetDIMLDRBLK();
  /// The slot of the actual style, without falling back to DIMBLK.
  TciDXFBlock* GetBlocks(TciDimNameVal name);
  /// This object's own kind bytes: DIMBLK with 255 read as 0, the others
  /// with 255 read as DIMBLK's.
  uint8_t GetDIMBLKT() const;
  uint8_t GetDIMBLK1T() const;
  uint8_t GetDIMBLK2T() const;
  uint8_t GetDIMLDRBLKT() const;
  uint8_t GetDimArrowType1() { return GetDIMSAH() ? GetDIMBLK1T() : GetDIMBLKT(); }
  uint8_t GetDimArrowType2() { return GetDIMSAH() ? GetDIMBLK2T() : GetDIMBLKT(); }
  void SetDIMBLKT(uint8_t kind) { SetArrowTypeEx(kind, vnDIMBLK); }
  void SetDIMBLK1T(uint8_t kind) { SetArrowTypeEx(kind, vnDIMBLK1); }
  void SetDIMBLK2T(uint8_t kind) { SetArrowTypeEx(kind, vnDIMBLK2); }
  void SetDIMLDRBLKT(uint8_t kind) { SetArrowTypeEx(kind, vnDIMLRBLK); }
  void SetDIMBLK(TciDXFBlock* b) { SetBlocks(vnDIMBLK, b); }
  void SetDIMBLK1(TciDXFBlock* b) { SetBlocks(vnDIMBLK1, b); }
  void SetDIMBLK2(TciDXFBlock* b) { SetBlocks(vnDIMBLK2, b); }
  void SetDIMLDRBLK(TciDXFBlock* b) { SetBlocks(vnDIMLRBLK, b); }
  void SetBlocks(TciDimNameVal name, TciDXFBlock* b);
  /// A kind: 255 and 19 only set the kind byte; any other kind takes (and
  /// makes when missing) the block of its name.
  void SetArrowTypeEx(uint8_t kind, TciDimNameVal name);
  /// A block by name (the kind's name when empty and the kind is set):
  /// found in BLOCKS or made there with the built-in arrow of its kind.
  /// Nothing without a converter.
  void SetArrowTypeEx(const std::string& blockName, TciDimNameVal name, uint8_t kind);
  void SetDimArrowType1(uint8_t kind);
  void SetDimArrowType2(uint8_t kind);
  /// Byte 0 for DIMBLK, 1 for DIMBLK1, 2 for DIMBLK2.
  void SetArrows(uint32_t packed);
  /// 0 for none; the kind of the block's name (19 for any other name).
  static uint8_t GetArrowTypeByBlock(const TciDXFBlock* b);
  /// Every slot holding `from` takes `to`; true when any did.
  bool ReplaceBlock(TciDXFBlock* from, TciDXFBlock* to);

  /// The slot (1..4) of the actual style takes the block of this name once
  /// the drawing is linked (`Link`; the block may not be read yet); the
  /// kind byte is the name's kind now.
  void SetBlockName(TciDimNameVal name, const std::string& blockName);
  /// True while the slot (1..4) names a block read from XML that is not
  /// linked yet.
  bool HasPendingBlock(TciDimNameVal name) const {
    return name >= 1 && name <= 4 && !blockNames_[std::size_t(name - 1)].empty();
  }
  /// 0 when DIMTIH, else 2 when DIMTOH, else 1.
  int GetTextAlign();
  void SetTextAlign(int t);
  /// The header's dimension record (the library default when null); no
  /// text style.
  void InitProps(const TciHeadVarStruct* header);
  /// Arrow slots, record and text style.
  virtual void AssignEntity(const TciDXFDimensionStyle& source);

  void RemoveReferenceNotification(TciDXFEntity* e) override;
  /// Fills every empty arrow slot from its kind byte (making the blocks).
  void LoadedInternal(TciDXFConverter* conv) override;
  void Link(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  void SetBlocksInternal(TciDimNameVal name, TciDXFBlock* b);
  void SetTextStyleInternal(TciDXFStyle* s);
  void ClearLinks();
  /// One variable (with its pending link) copied from another style.
  void CopyVariable(const TciDXFDimensionStyle& source, TciDimNameVal name);
  /// The kind byte of slot 1..4 in the record.
  int8_t& KindByte(TciDimNameVal name);
  int8_t KindByte(TciDimNameVal name) const;

  std::array<TciDXFBlock*, 4> blocks_{};
  TciDXFStyle* txsty_ = nullptr;
  std::array<std::string, 4> blockNames_;  // read from XML, linked later
  std::string txstyName_;
};

/// The overrides of one dimension or leader: answers from its owner style
/// every variable it has not been given itself.
class TciDXFDimensionProperties : public TciDXFDimensionStyle {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFDimensionProperties() override;
  TciDXFDimensionStyle* GetActualStyle(TciDimNameVal name, bool forWriting) override;
  TciDXFDimensionStyle* GetOwnerStyle() const override { return owner_; }
  uint32_t GetPropertiesInit() const override { return init_; }
  /// Copies the style's values and answers from it from now on; clears
  /// every override.
  void SetOwnerStyle(TciDXFDimensionStyle* style) override;
  /// Answers from `style` from now on, keeping every override: the
  /// variables not overridden take the style's values (null keeps them
  /// and drops the owner).
  void SetOwnerReference(TciDXFDimensionStyle* style);
  void AssignEntity(const TciDXFDimensionStyle& source) override;
  /// The variable is no longer overridden: it answers from the owner
  /// again (its own value becomes the owner's).
  void DropOverride(TciDimNameVal name);
  void RemoveReferenceNotification(TciDXFEntity* e) override;
  /// The overrides as DSTYLE extended data; false, adding nothing, when
  /// there are none.
  bool GetExtData(TciCADExtendedData& data);
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The overridden variables as attributes of `node`, under the style's
  /// names (arrow blocks and text style by name); the answer is their
  /// number. Read back with `FromXMLNode`, they are the overrides again.
  int ToXMLAsProperties(TciNode* node, uint32_t modes);
  /// The override bit of a style attribute ("DimAsz" ... "DIMTXSTY"), -1
  /// for an attribute that overrides nothing.
  static int OverrideBit(const std::string& attribute);

 private:
  TciDXFDimensionStyle* owner_ = nullptr;
  uint32_t init_ = 0;
};

/// Adds the built-in entities of an arrow kind to the block (tip at the
/// origin, pointing along +X, unit size; colour and weight ByBlock).
/// Unknown kinds draw as kind 0.
void FillArrowBlock(TciDXFConverter* conv, TciDXFBlock* block, uint8_t kind);

/// The converter's header with the style's effective dimension values.
void DimStylePropsToHeadVarStruct(TciDXFDimensionStyle* style, TciDXFConverter* conv);

/// Registers the style classes with the XML class registry.
void RegisterStyleClasses();

}  // namespace cadlib
