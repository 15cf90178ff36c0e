#pragma once
// Text fields: a field's code, its evaluated (cached) value and its data,
// kept as the drawing gives them (fields are not evaluated here), and the
// field list that owns the fields of a drawing.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_ext_data.h"

namespace cadlib {

class TciDXFField : public TciDXFDictionaryItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// The evaluated value, as records by group code.
  TciCADExtendedData CachedValue;
  /// Child fields of the same list; not owned.
  std::vector<TciDXFField*> Children;
  /// The field's data set (key strings and values).
  TciCADExtendedData FieldData;
  std::string EvaluatorId;
  /// The expression without the evaluator id, brackets and format.
  std::string Expression;
  std::string FieldCode;
  /// The code ends in "\f".
  bool FormatFlag = false;
  std::vector<int64_t> ObjectIds;
  std::string Format;
  /// The handles of the child fields as the file gives them; the field
  /// list turns them into Children (`LinkChildren`).
  std::vector<uint64_t> ChildHandles;

  /// The kind name, a blank and the field code.
  std::string FieldEntName() const;
  /// Rebuilds FieldCode from the evaluator id, expression and format.
  void GenerateFieldCode();
  /// The parts made consistent with the code (or the code with the parts
  /// when there is none).
  void LoadedInternal(TciDXFConverter* conv) override;
  /// A copy of another field; its children are copied deeply, and the
  /// copies join the owner of the other field when it has one.
  void AssignEntity(const TciDXFField& other);

  /// XML: the item's attributes, then "FieldCode", "EvaluatorId",
  /// "Expression", "Format" and "FormatFlag", "ObjectIds" and "ChildFields"
  /// (handles, "; " between them) when there are any, and the two data
  /// sets as "CachedValue" and "FieldData" children of "Item" records
  /// ("Code", "Group", "Type" and "Value"). The children are linked by the
  /// field list once it is read.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// The dictionary of the drawing's fields. Several entries may share a
/// name (every field is "FIELD"); removing a field drops it from the
/// children of the other fields.
class TciDXFFieldList : public TciDXFDictionary {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFFieldList() { item_.Name = "FIELDLIST"; }
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  /// The field of a handle; null when none.
  TciDXFField* FindField(uint64_t handle) const;
  /// Every field's ChildHandles become its Children (handles naming no
  /// field of the list are left out).
  void LinkChildren();
  /// The fields, then their children linked.
  int FromXMLSubEntities(TciNodeSample* node, TciNode* report) override;
};

/// Registers the field and the field list with the XML class registry.
void RegisterFieldClasses();

/// The field list of the drawing (the "FIELDLIST" object of OBJECTS);
/// null when there is none.
TciDXFFieldList* FindFieldList(const TciDXFConverter* conv);

/// The field list of the drawing, made (empty, in OBJECTS) when it has
/// none; null without a drawing or OBJECTS.
TciDXFFieldList* GetFieldList(TciDXFConverter* conv);

/// The text a table cell's field shows: the field's code names a child by
/// "_FldIdx" and a number; that child's cached value under code 301. False
/// when the code has no "_FldIdx", the number names no child, or the child
/// has no such value.
bool FieldDisplayText(const TciDXFField& field, std::string& text);

/// One DXF group of a FIELD object, as the reader hands it on.
struct TciFieldGroup {
  int Code = 0;
  std::string Text;       // string groups
  int32_t Int = 0;        // 90..98
  double Real = 0;        // 140
  uint64_t Handle = 0;    // 330, 331, 360
  std::string Bytes;      // 310, decoded
};

/// The state of reading one FIELD object's groups.
class TciFieldGroupReader {
 public:
  /// Applies one group (after the common handling of the object, which
  /// collected the owner handles outside braces into OwnerHandles).
  void Read(TciDXFField& f, const TciFieldGroup& g, bool inBraces,
            std::vector<uint64_t>& ownerHandles);
  /// The 331 handles (object ids) read.
  const std::vector<int64_t>& ObjectIds() const { return objectIds_; }

 private:
  uint32_t expected_ = 0;
  std::string buffer_, code_;
  bool inValue_ = false, inDataSet_ = false, subclass_ = false;
  std::vector<int64_t> objectIds_;
};

}  // namespace cadlib
