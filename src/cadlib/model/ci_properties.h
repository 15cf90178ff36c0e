#pragma once
// The root persistent classes of the drawing model: TciObject (a name
// derived from its class and a value as text) and TciListObject (reading
// from and writing to XML), the XML property ids, and the registries of
// model classes by XML name and by property name.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/xml/ci_xml_data.h"

namespace cadlib {

class TciNode;
class TciNodeSample;

/// Property ids of the model's XML form: 1..204 are names, 205 marks a
/// nested model class, names added later follow it (206 "XrefPath", 207 to
/// 213 the table style's, 214 to 219 the filled areas' and wipeouts').
using TciXMLId = uint8_t;
constexpr TciXMLId xmlUndefined = 0;
constexpr TciXMLId xmlLineWeight = 1;
constexpr TciXMLId xmlFlags = 2;
constexpr TciXMLId xmlSubEntities = 8;
constexpr TciXMLId xmlClassId = 205;
constexpr TciXMLId xmlXrefPath = 206;
/// The XML name of an id ("" for 0, the class-id GUID for 205).
const char* GetXMLIdName(TciXMLId id);
/// The id of a name, ignoring case; xmlUndefined for "" or an unknown name.
TciXMLId GetXMLId(const std::string& name);

/// The kind of value a property holds (dtUndefined for 0, 205 and ids
/// beyond the table).
TciDataType GetXMLIdDataType(TciXMLId id);
/// The property's help text: only LineWeight and Flags have one.
const char* GetXMLIdHelp(TciXMLId id);

struct TciXMLType {
  TciXMLId Id = xmlUndefined;
  TClass Class = nullptr;  // the nested model class, for xmlClassId
};

enum TciOperationMode : uint8_t { opAdd, opAddIfNotExist };
enum TciObjectPropertyEnum : uint8_t {
  opObject, opSizeMode, opWidth, opHeight, opSaveRatio, opPixelFormat, opHorDPU, opVertDPU,
  opDPURatio, opSpecUnitInMM, opSpecUnitInInch, opImageIndex, opUsable, opTif1BitCompress,
  opTifColorCompress, opJpegQuality, opGifTransparent
};

/// The class name without its library prefix: "TciDXF"/"TciCAD" go,
/// "Tci2D" becomes "h", any other "Tci" goes; other names stay whole.
std::string GetPropertyName(TClass cls);
/// "cst" and the property name.
std::string GetXMLName(TClass cls);
/// "Represents a(n) <property name> in a Drawing Database."
std::string XMLDescription(TClass cls);

class TciObject : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  virtual std::string GetStrValue() const { return GetPropertyName(ClassType()); }
  virtual bool SetStrValue(const std::string& /*text*/) { return false; }
  virtual bool IsLikeGroup() const { return false; }
  virtual bool IsSameValue(const TciObject* other) const = 0;
  void Assign(const TciObject& source) { SetStrValue(source.GetStrValue()); }
  TciObjectPropertyEnum GetEnumType() const;
  /// Deletes (destroys) every item of exactly that class, last first.
  static void RemoveProperty(std::vector<TciObject*>& list, TClass cls);
};

int IndexOfProperty(const std::vector<TciObject*>& list, TClass cls);
bool HasPropeprty(const std::vector<TciObject*>& list, TClass cls);
TciObject* GetPropertyByClass(const std::vector<TciObject*>& list, TClass cls);

using TciObjectFactory = TciObject* (*)();

/// Base of the drawing model with its XML reading and writing.
class TciListObject : public TciObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  bool IsSameValue(const TciObject* other) const override { return other == this; }
  virtual std::string GetNodeName() const { return GetXMLName(ClassType()); }
  virtual void EntityLoaded() {}
  /// Fills a node; the number of values written.
  virtual int ToXMLNode(TciNode* /*node*/, uint32_t /*modes*/) { return 0; }
  /// Handles one attribute or child: -1 not handled, 1 stop reading,
  /// anything else handled.
  virtual int FromXMLNode(const TciXMLType& /*type*/, TciNodeSample* /*node*/, bool /*isChild*/,
                          TciNode* /*report*/) {
    return -1;
  }
  virtual int FromXMLSubEntities(TciNodeSample* /*node*/, TciNode* /*report*/) { return 0; }
  /// Adds a child named GetNodeName to the parent, filled by ToXMLNode.
  virtual TciNode* ToXML(TciNode* parent, uint32_t modes);
  /// Reads the object from a node; unknown properties are reported under
  /// "Unsupported" in the report node. 1 when a handler stopped reading.
  virtual int FromXML(TciNode* source, TciNode* report);

  /// Appends the object (not when `opAddIfNotExist` finds its class there).
  static void AddProperty(std::vector<TciObject*>& list, TciObject* object, TciOperationMode mode);
  /// Appends a new object of the source's class with the source's value.
  static void AddPropertyCopy(std::vector<TciObject*>& list, const TciObject* source);
  static TciNode* AddErrorUnsupported(TciNode* report, bool isChild, TciNodeSample* source);
};

/// The registries of model classes: by XML name ("cstLine") and by
/// lower-cased property name ("line").
void AddClass(TClass cls, TciObjectFactory factory);
TClass GetClass(const std::string& propertyName);
TClass GetClassByName(const std::string& xmlName);
TClass GetClassByXMLName(const std::string& xmlName);
TciObjectFactory GetClassFactory(TClass cls);
void AddInfo(TClass cls, TciObjectPropertyEnum value);
/// (id, nil) for a property name; (xmlClassId, class) for a registered
/// XML class name.
TciXMLType GetXMLType(const std::string& name);
/// The help shown for a property in the XML interface: always empty.
inline std::string GetXMLHelp(const TciXMLType&) { return {}; }

}  // namespace cadlib
