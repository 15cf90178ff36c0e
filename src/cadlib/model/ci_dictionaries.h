#pragma once
// Dictionaries and the drawing's other non-graphic objects: named lists of
// object handles (`TciDXFDictionary`), dictionary variables, dictionary
// entries, page set-ups (`TciDXFPlotSettings`), lazy links to entities not
// read yet (`TciLinkObject`), the registry of custom entity classes, and
// the arrangement of the OBJECTS section after a drawing was read.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_tables.h"

namespace cadlib {

/// A named list of entries; each entry name appears once (ignoring case).
class TciDXFDictionary : public TciDXFTable {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFDictionary() { item_.Name = "DICTIONARY"; }
  virtual std::string GetValue() const { return std::string(); }
  virtual void SetValue(const std::string&) {}
};

/// A named variable of the drawing ("AcDbVariableDictionary" holds them).
class TciDXFDictionaryVar : public TciDXFDictionary {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFDictionaryVar() { item_.Name = "DICTIONARYVAR"; }
  std::string GetValue() const override { return value_; }
  void SetValue(const std::string& v) override { value_ = v; }
  /// The name; from another dictionary variable also its value.
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  std::string value_;
};

/// One entry of a dictionary: a name and the handle of the object it
/// names.
class TciDXFDictionaryItem : public TciDXFOwneredItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  virtual std::string GetValue() const { return std::string(); }
  virtual void SetValue(const std::string&) {}
  /// The common properties and the name; from another item its value
  /// (`GetValue` given to `SetValue`).
  void AssignEntity(const TciDXFEntity& source);
};

/// The drawing's wipeout settings ("WIPEOUTVARIABLES" of OBJECTS):
/// whether wipeout frames are shown (1, the default).
class TciCADWipeoutVariables : public TciDXFDictionaryItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADWipeoutVariables() { item_.Name = "WIPEOUTVARIABLES"; }
  uint8_t DisplayFrame = 1;
  /// The owned item's attributes, then "Visible" (frames shown, "1" or
  /// "0").
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// The drawing's image settings ("RASTERVARIABLES" of OBJECTS): image
/// frames shown (1, the default), high quality (1) and the units.
class TciCADRasterVariables : public TciCADWipeoutVariables {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADRasterVariables() { item_.Name = "RASTERVARIABLES"; }
  uint8_t HighQuality = 0;
  int32_t Units = 0;
  /// The wipeout settings' attributes, then "Mode" (the quality: 1 high,
  /// 0 draft) and "InsUnits" (the units).
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// A custom scale: paper units per drawing units.
struct TciPlotScale {
  double Numerator = 1.0;
  double Denominator = 1.0;
};

/// Two corners.
struct TciPointPair {
  TFPoint First, Second;
};

/// A page set-up: paper, margins, rotation and scale.
class TciDXFPlotSettings : public TciDXFOwneredItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFPlotSettings() : data_(cnstDefaultPlotSettingsData()) {}
  /// Also the page set-up name.
  void SetName(const std::string& n) override;
  TciPlotSettingsData& GetPlotData() { return data_; }
  const TciPlotSettingsData& GetPlotData() const { return data_; }
  /// The record takes Data, or without one the A4 page of
  /// `ciDefaultPlotSettingsData` (a new record starts from the other preset,
  /// `cnstDefaultPlotSettingsData`).
  void ResetForDefaultValue(const TciPlotSettingsData* data);
  TciPlotScale GetCustomPrintScale() const { return {data_.RealWorldUnits, data_.DrawingUnits}; }
  void SetCustomPrintScale(const TciPlotScale& s);
  /// Drawing units per paper millimetre (1 for a numerator of 0).
  double GetCustomPrintScaleKoef() const;
  bool GetIsLandscapePaper() const;
  bool GetLandScape() const;
  void SetLandScape(bool landscape);
  /// The margins permuted by the rotation and scaled into the drawing
  /// (left, top, right, bottom).
  TF2DRect GetCadMargins() const;
  /// The margins unscaled, permuted by the rotation.
  TF2DRect GetRotatedMargin() const;
  TF2DPoint GetCadOffset() const;
  TF2DPoint GetStartPoint() const;
  TciPointPair GetMagrinsArea() const;
  TciPointPair GetPaperArea() const;
  TciPointPair GetPrintableArea() const;
  TciPointPair GetPlotFrameArea() const;
  /// Page settings fitted to the extents; false (1 : 1) for bad extents.
  bool SetDefaultValueByExtents(const TFRect& extents);

 private:
  TciPlotSettingsData data_;
};

/// How a DXF group of a page set-up holds its value: 0 not a page set-up
/// group, 1 text, 2 real, 3 integer.
int PlotSettingsGroupKind(int code);
/// Stores one page set-up group into the record (the value of its kind).
void SetPlotSettingsGroup(TciPlotSettingsData& d, int code, const std::string& text, double real,
                          int32_t integer);

/// A layout's view record: a drawing matrix and a stack of view
/// rectangles whose first (base) view is never popped. (The picture's
/// world-to-device view is `TciView` of ci_view.)
class TciLayoutView {
 public:
  /// Flags 0, the identity matrix, no views.
  void Clear();
  void SetMatrix(const TFMatrix& m);
  bool HasDrawMatrix() const { return flags_ & 1; }
  const TFMatrix& DrawMatrix() const { return matrix_; }
  /// Past 1024 numbers the second oldest view goes before the push.
  void PushView(const TRect& r);
  /// The last view; removed unless it is the base view. The zero
  /// rectangle without views.
  TRect PopView();
  void SetView(const TRect& r);
  TRect GetView() const;
  bool HasBaseView() const { return hasViews_; }
  bool HasView() const { return views_.size() > 4; }
  void ClearView();
  int ViewCount() const { return int(views_.size() / 4); }

 private:
  uint32_t flags_ = 0;
  TFMatrix matrix_ = cnstIdentityMat;
  bool hasViews_ = false;
  std::vector<int32_t> views_;  // Left, Top, Bottom, Right per view
};

enum TciLinkObjectDataType : uint8_t { lodtName, lodtHandle, lodtIndex };

/// A reference to an entity not read yet: by name, handle or index in a
/// group, resolved once.
class TciLinkObject : public TObject {
 public:
  explicit TciLinkObject(const std::string& name) : kind_(lodtName), name_(name) {}
  TciLinkObject(TciLinkObjectDataType kind, uint64_t handleOrIndex)
      : kind_(kind), handle_(kind == lodtIndex ? 0 : handleOrIndex), index_(kind == lodtIndex ? int64_t(handleOrIndex) : 0) {}
  TciLinkObjectDataType Kind() const { return kind_; }
  uint64_t Handle() const { return handle_; }
  std::string GetName() const { return kind_ == lodtName ? name_ : std::string(); }
  void SetName(const std::string& n) {
    kind_ = lodtName;
    name_ = n;
  }
  /// The entity, found in the group on the first call that finds it and
  /// kept from then on.
  TciDXFEntity* GetObject(const TciDXFEntity* group);

 private:
  TciDXFEntity* object_ = nullptr;
  TciLinkObjectDataType kind_;
  std::string name_;
  uint64_t handle_ = 0;
  int64_t index_ = 0;
};

// The registry of custom entity classes: a reader may replace an insert by
// an instance of a class registered for a DXF name and an identifier.
using TciEntityFactory = TciDXFEntity* (*)();
/// A name already holding that identifier keeps its first class.
void RegisterEntityClass(const std::string& name, int id, TciEntityFactory factory);
void UnRegisterEntityClass(const std::string& name, int id);
/// A new entity of the class registered for the name (ignoring case) and
/// identifier, with the converter and, when given, the extended data
/// (`SetExtData`); nil when none.
TciDXFEntity* CreateRegEntity(const std::string& name, int id, TciDXFConverter* conv,
                              const TciCADExtendedData* ext = nullptr);

/// After a drawing was read into OBJECTS (the root dictionary first, then
/// the other objects in file order): every entry of the root dictionary
/// names its object; the plot-settings and variable dictionaries take
/// their objects in place of their entries ("PLOTSETTINGS",
/// "AcDbVariableDictionary"); the root and these dictionaries are kept
/// (the root first), every other object read into OBJECTS is freed. The
/// converter's own containers (LAYOUTS, MLINESTYLES, IMAGEDEFS) stay.
/// Without a dictionary, an empty root is made.
void ArrangeObjects(TciDXFConverter* conv);
/// The root dictionary: OBJECTS' first child when it is a dictionary.
TciDXFDictionary* RootDictionary(const TciDXFConverter* conv);

/// Registers the classes of this file with the XML class registry.
void RegisterDictionaryClasses();

}  // namespace cadlib
