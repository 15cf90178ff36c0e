#pragma once
// XML documents as trees of node objects, the lenient reader that builds
// them and the writer that turns them back into text. The reader works on
// bytes: it interprets no byte order mark, encoding or numeric character
// reference; it replaces the five escapes and the document's own entities.
// It refuses (the load answers false) entity expansion beyond a size limit
// and nesting deeper than cnstXMLMaxDepth.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/xml/ci_xml_data.h"

namespace cadlib {

enum TciNodeType : uint8_t {
  ntUndefined, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity,
  ntProcessingInstr, ntComment, ntDocument, ntDocType, ntDocFragment, ntNotation
};

/// Deepest element nesting the reader follows.
constexpr int cnstXMLMaxDepth = 1000;
/// The share of the text between two progress reports, in percent.
constexpr int cnstPercentUpdateProgress = 5;

struct TciNodeSamplePosition {
  int32_t Column = -1, Line = -1;
};

class TciNode;
class TciNodeList;
class TciParser;

/// Root of the node classes: a source position and an owner.
class TciNodeSample : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample() = default;
  ~TciNodeSample() override;
  TciNodeSample(const TciNodeSample&) = delete;
  TciNodeSample& operator=(const TciNodeSample&) = delete;
  /// A new node of the same class.
  virtual TciNodeSample* NewInstance() const { return new TciNodeSample; }

  virtual void CheckText(TciNodeSample* /*node*/) {}
  virtual TciNodeSample* GetAttribNode(int /*index*/) const { return nullptr; }
  virtual int GetAttributeNodesCount() const { return 0; }
  virtual TciNodeSample* GetChildNode(int /*index*/) const { return nullptr; }
  virtual int GetChildNodeCount() const { return 0; }
  virtual int GetClassID() const { return 0; }
  virtual bool GetClosed() const { return true; }
  /// The class name without "TciNode" ("Comment", "CDATA"); named nodes
  /// give their name.
  virtual std::string GetName() const;
  virtual TciNodeType GetNodeType() const { return ntUndefined; }
  virtual TciNodeList* GetOwnerList(TciNodeType /*type*/) { return nullptr; }
  virtual bool GetPostamble() const { return false; }
  virtual std::string GetPrefix() const { return {}; }
  /// The value part of a start tag: '="value"', or "" without value.
  virtual std::string GetSaveValueStr();
  virtual TciData* GetTextData() { return nullptr; }
  virtual TciData* GetValueData() { return nullptr; }
  virtual const TciData* GetValueData() const { return nullptr; }
  virtual void Read(TciParser& /*parser*/) {}
  virtual void SaveToStream(std::string& out);
  virtual void SetClosed(bool /*flag*/) {}
  virtual void SetName(const std::string& /*name*/) {}
  virtual void SetNodeType(TciNodeType /*type*/) {}
  virtual void SetPostamble(bool /*flag*/) {}
  virtual void SetPrefix(const std::string& /*prefix*/) {}
  /// Deep copy of the source's data (not its owner, position or flags).
  virtual void Assign(const TciNodeSample* /*source*/) {}
  virtual void Clear() {}
  /// 0 when equal: same class, names and values alike ignoring ASCII case,
  /// attributes alike in order, and children too when asked.
  int Compare(TciNodeSample* node, bool compareChildren);
  virtual TciNodeSample* GetAttributeByName(const std::string& /*name*/) { return nullptr; }
  virtual TciNodeSample* GetChildByName(const std::string& /*name*/) { return nullptr; }

  std::string GetFullName() const;
  void SetFullName(const std::string& name);
  void ReName(const std::string& name);
  TciNodeSamplePosition GetPosition() const { return position_; }
  void SetPosition(const TciNodeSamplePosition& p) { position_ = p; }
  bool HasPosition() const { return position_.Column >= 0 && position_.Line >= 0; }
  TciNode* Owner() const { return owner_; }
  void SetOwner(TciNode* owner) { owner_ = owner; }
  int GetCountOwner() const;
  bool HasAttribute(const std::string& name) { return GetAttributeByName(name) != nullptr; }
  bool HasAttributeNodes() const { return GetAttributeNodesCount() > 0; }
  bool HasChildNodes() const { return GetChildNodeCount() > 0; }
  TciNodeSample* GetAttributeByTagID(TciTagID id);
  bool IsEqual(TciNodeSample* node, bool compareChildren) { return Compare(node, compareChildren) == 0; }
  int CompareAttributes(TciNodeSample* node);
  int CompareChilds(TciNodeSample* node, bool compareChildren);
  TciUnitsOfMeasurements GetUnitsOfMeasurements() {
    TciData* d = GetValueData();
    return d ? d->GetMeasurements() : umUndefined;
  }
  /// Two spaces per owner above the node.
  std::string GetSpacesBySave() const { return std::string(std::size_t(2 * GetCountOwner()), ' '); }
  static void SaveString(std::string& out, const std::string& text) { out += text; }
  /// Set when a text reference names the node (it is forgotten on destruction).
  void SetHandleRegistered() { handleRegistered_ = true; }

  // The value and the text, by kind (missing data: defaults; Bool raises).
  bool GetValueAsBool() { return TciData::GetAsBool(GetValueData()); }
  void SetValueAsBool(bool v) { TciData::SetAsBool(GetValueData(), v); }
  int32_t GetValueAsInt() { return TciData::GetAsInt(GetValueData()); }
  void SetValueAsInt(int32_t v) { TciData::SetAsInt(GetValueData(), v); }
  int64_t GetValueAsInt64() { return TciData::GetAsInt64(GetValueData()); }
  void SetValueAsInt64(int64_t v) { TciData::SetAsInt64(GetValueData(), v); }
  double GetValueAsDouble() { return TciData::GetAsDouble(GetValueData()); }
  void SetValueAsDouble(double v) { TciData::SetAsDouble(GetValueData(), v); }
  std::string GetValueAsStr() { return TciData::GetAsStr(GetValueData()); }
  void SetValueAsStr(const std::string& v) { TciData::SetAsStr(GetValueData(), v); }
  std::string GetValueAsText() { return TciData::GetAsText(GetValueData()); }
  void SetValueAsText(const std::string& v) { TciData::SetAsText(GetValueData(), v); }
  TFPoint GetValueAsFPoint() { return TciData::GetAsFPoint(GetValueData()); }
  void SetValueAsFPoint(const TFPoint& v) { TciData::SetAsFPoint(GetValueData(), v); }
  TFRect GetValueAsFRect() { return TciData::GetAsFRect(GetValueData()); }
  void SetValueAsFRect(const TFRect& v) { TciData::SetAsFRect(GetValueData(), v); }
  TF2DRect GetValueAsF2DRect() { return TciData::GetAsF2DRect(GetValueData()); }
  void SetValueAsF2DRect(const TF2DRect& v) { TciData::SetAsF2DRect(GetValueData(), v); }
  void* GetValueAsPointer() { return TciData::GetAsPointer(GetValueData()); }
  void SetValueAsPointer(void* v) { TciData::SetAsPointer(GetValueData(), v); }
  uint64_t GetValueAsHandle() { return TciData::GetAsHandle(GetValueData()); }
  void SetValueAsHandle(uint64_t v) { TciData::SetAsHandle(GetValueData(), v); }
  bool GetTextAsBool() { return TciData::GetAsBool(GetTextData()); }
  void SetTextAsBool(bool v) { TciData::SetAsBool(GetTextData(), v); }
  int32_t GetTextAsInt() { return TciData::GetAsInt(GetTextData()); }
  void SetTextAsInt(int32_t v) { TciData::SetAsInt(GetTextData(), v); }
  int64_t GetTextAsInt64() { return TciData::GetAsInt64(GetTextData()); }
  void SetTextAsInt64(int64_t v) { TciData::SetAsInt64(GetTextData(), v); }
  double GetTextAsDouble() { return TciData::GetAsDouble(GetTextData()); }
  void SetTextAsDouble(double v) { TciData::SetAsDouble(GetTextData(), v); }
  std::string GetTextAsStr() { return TciData::GetAsStr(GetTextData()); }
  void SetTextAsStr(const std::string& v) { TciData::SetAsStr(GetTextData(), v); }
  std::string GetTextAsText() { return TciData::GetAsText(GetTextData()); }
  void SetTextAsText(const std::string& v) { TciData::SetAsText(GetTextData(), v); }
  TFPoint GetTextAsFPoint() { return TciData::GetAsFPoint(GetTextData()); }
  void SetTextAsFPoint(const TFPoint& v) { TciData::SetAsFPoint(GetTextData(), v); }
  TFRect GetTextAsFRect() { return TciData::GetAsFRect(GetTextData()); }
  void SetTextAsFRect(const TFRect& v) { TciData::SetAsFRect(GetTextData(), v); }
  TF2DRect GetTextAsF2DRect() { return TciData::GetAsF2DRect(GetTextData()); }
  void SetTextAsF2DRect(const TF2DRect& v) { TciData::SetAsF2DRect(GetTextData(), v); }
  void* GetTextAsPointer() { return TciData::GetAsPointer(GetTextData()); }
  void SetTextAsPointer(void* v) { TciData::SetAsPointer(GetTextData(), v); }
  uint64_t GetTextAsHandle() { return TciData::GetAsHandle(GetTextData()); }
  void SetTextAsHandle(uint64_t v) { TciData::SetAsHandle(GetTextData(), v); }

 protected:
  TciNodeSamplePosition position_;
  TciNode* owner_ = nullptr;
  bool handleRegistered_ = false;
};

/// A comment; its text is its value.
class TciNodeComment : public TciNodeSample {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeComment; }
  TciNodeType GetNodeType() const override { return ntComment; }
  TciData* GetValueData() override { return &value_; }
  const TciData* GetValueData() const override { return &value_; }
  void Read(TciParser& parser) override;
  void SaveToStream(std::string& out) override;
  void Assign(const TciNodeSample* source) override;

 protected:
  TciData value_;
};

/// An attribute: a prefix, a name (kept in the process-wide name table) and
/// a value.
class TciNodeAttrib : public TciNodeComment {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeAttrib; }
  std::string GetName() const override;
  TciNodeType GetNodeType() const override { return ntAttribute; }
  std::string GetPrefix() const override { return prefix_; }
  void SetName(const std::string& name) override;
  void SetPrefix(const std::string& prefix) override { prefix_ = prefix; }
  void Read(TciParser& parser) override;
  void SaveToStream(std::string& out) override { TciNodeSample::SaveToStream(out); }
  void Assign(const TciNodeSample* source) override;

 protected:
  std::string prefix_;
  int32_t namePos_ = 0;
};

/// The ordered, owning list of an element's attributes or children, of a
/// document's root nodes or of a document type's values.
class TciNodeList : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeList() = default;
  ~TciNodeList() override { ClearNodes(); }
  TciNodeList(const TciNodeList&) = delete;
  TciNodeList& operator=(const TciNodeList&) = delete;
  static TciNodeList* CreateNodeList(bool quickFind);

  int Count() const { return int(nodes_.size()); }
  TciNodeSample* GetNode(int index) const { return nodes_.at(std::size_t(index)); }
  TciNodeSample* GetNodeByName(const std::string& name) const;
  int IndexOf(const TciNodeSample* node) const;
  int Add(TciNodeSample* node);
  void Insert(int index, TciNodeSample* node);
  /// Takes the node out without freeing it (the name index forgets it).
  bool Remove(TciNodeSample* node);
  /// Takes the node at `index` out without freeing it.
  TciNodeSample* Extract(int index);
  void UpdateNode(TciNodeSample* node);
  /// Frees every node, the last first.
  void ClearNodes();
  bool GetCaseSensitivity() const { return caseSensitive_; }
  void SetCaseSensitivity(bool flag) { caseSensitive_ = flag; }
  bool GetQwickFind() const { return index_ != nullptr; }
  void SetQwickFind(bool flag);

 private:
  void Notify(TciNodeSample* node, bool added);
  std::vector<TciNodeSample*> nodes_;
  bool caseSensitive_ = false;
  std::unique_ptr<std::vector<std::pair<std::string, TciNodeSample*>>> index_;
};

/// An element: attributes, children, a text and flags (Closed, Postamble).
class TciNode : public TciNodeAttrib {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNode; }
  ~TciNode() override;
  TciNodeSample* GetAttribNode(int index) const override { return attribs_->GetNode(index); }
  int GetAttributeNodesCount() const override { return attribs_ ? attribs_->Count() : 0; }
  TciNodeSample* GetChildNode(int index) const override { return children_->GetNode(index); }
  int GetChildNodeCount() const override { return children_ ? children_->Count() : 0; }
  bool GetClosed() const override { return flags_ & 1; }
  TciNodeType GetNodeType() const override { return type_; }
  TciNodeList* GetOwnerList(TciNodeType type) override;
  bool GetPostamble() const override { return flags_ & 2; }
  std::string GetSaveValueStr() override;
  TciData* GetTextData() override;
  void Read(TciParser& parser) override;
  void SaveToStream(std::string& out) override { TciNodeSample::SaveToStream(out); }
  void SetClosed(bool flag) override { flags_ = uint8_t(flag ? flags_ | 1 : flags_ & ~1); }
  void SetNodeType(TciNodeType type) override { type_ = type; }
  void SetPostamble(bool flag) override { flags_ = uint8_t(flag ? flags_ | 2 : flags_ & ~2); }
  void Assign(const TciNodeSample* source) override;
  void Clear() override;
  TciNodeSample* GetAttributeByName(const std::string& name) override;
  TciNodeSample* GetChildByName(const std::string& name) override;

  TciNodeList* Attributes() const { return attribs_; }
  TciNodeList* Children() const { return children_; }
  void AddAttrib(TciNodeSample* node);
  void AddChild(TciNodeSample* node);
  TciNodeAttrib* AddAttribNV(const std::string& name, const std::string& value);
  TciNode* AddChildNV(const std::string& name, const std::string& value);
  bool RemoveAttrib(TciNodeSample* node) { return RemoveNode(attribs_, node); }
  bool RemoveChild(TciNodeSample* node) { return RemoveNode(children_, node); }
  bool RemoveNode(TciNodeList* list, TciNodeSample* node);
  bool RemoveAttributeByName(const std::string& name, bool free) {
    return RemoveByName(attribs_, name, free);
  }
  bool RemoveChildByName(const std::string& name, bool free) {
    return RemoveByName(children_, name, free);
  }
  bool RemoveByName(TciNodeList* list, const std::string& name, bool free);
  TciNodeSample* GetNodeByAttribValue(const std::string& nodeName, const std::string& attribName,
                                      const std::string& value, bool caseSensitive);
  void ReadTextAndChildNodes(TciParser& parser);

 protected:
  void CopyList(TciNodeList*& dest, const TciNodeList* source);
  TciNodeList* attribs_ = nullptr;
  TciNodeList* children_ = nullptr;
  uint8_t flags_ = 0;
  std::unique_ptr<TciData> text_;
  TciNodeType type_ = ntElement;
};

/// A CDATA section; its content is its value.
class TciNodeCDATA : public TciNodeComment {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeCDATA; }
  TciNodeType GetNodeType() const override { return ntCData; }
  void Read(TciParser& parser) override;
  void SaveToStream(std::string& out) override;
};

/// A declaration whose tag begins with '?' (above all the XML declaration).
class TciNodeDocument : public TciNode {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeDocument; }
  bool GetClosed() const override { return true; }
  TciNodeType GetNodeType() const override { return ntDocument; }
  void SaveToStream(std::string& out) override;
};

/// The document type declaration; its value is the internal subset and its
/// value list the nodes read from it (the entity declarations).
class TciNodeDocType : public TciNodeDocument {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeDocType; }
  ~TciNodeDocType() override { FreeValues(); }
  std::string GetName() const override { return "DOCTYPE"; }
  TciNodeType GetNodeType() const override { return ntDocType; }
  void SetName(const std::string& /*name*/) override {}
  void Read(TciParser& parser) override;
  void SaveToStream(std::string& out) override;
  void Assign(const TciNodeSample* source) override;
  TciNodeList* Values() const { return values_; }
  void ReadValues(TciParser& parser);
  void FreeValues();

 private:
  TciNodeList* values_ = nullptr;
};

/// One entity declaration: its name and replacement text.
class TciNodeEntity : public TciNodeAttrib {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeEntity; }
  std::string GetName() const override;
  TciNodeType GetNodeType() const override { return ntEntity; }
  void SetName(const std::string& name) override;
  void Read(TciParser& parser) override;
  std::string ReadNodeName(TciParser& parser);
};

/// An element that reports class id 2.
class TciNodeHTML : public TciNode {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNodeSample* NewInstance() const override { return new TciNodeHTML; }
  int GetClassID() const override { return 2; }
};

using TciNodeFactory = TciNodeSample* (*)();
using TciNodeCompareFunc = std::function<int(TciNodeSample* pattern, TciNodeSample* node)>;
/// Progress: stage 0 starting, 1 running, 2 ending.
using TciProgressEvent = std::function<void(int stage, int done, int count)>;

/// Reads an XML document into a tree and writes it back; owns the
/// top-level nodes in its root list.
class TciParser : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciParser();
  ~TciParser() override;
  TciParser(const TciParser&) = delete;
  TciParser& operator=(const TciParser&) = delete;

  bool LoadFromFile(const std::string& fileName);
  bool LoadFromStream(const std::string& data) { return LoadFromString(data); }
  bool LoadFromString(const std::string& text);
  bool SetXMLString(const std::string& text) { return LoadFromString(text); }

  TciNodeList* Root() const { return root_; }
  TciNode* CreateRootNode(const std::string& name, const std::string& value);
  bool AddDeclaration(const std::string& version, const std::string& encoding);
  void Clear() { root_->ClearNodes(); }

  void RegisterClass(const std::string& name, TciNodeFactory factory);
  void UnRegisterClass(const std::string& name);
  /// Copies the other parser's class registry.
  void Assign(const TciParser& other) { registry_ = other.registry_; }
  TciNodeSample* CreateNodeSample(const std::string& name, TciNodeFactory defaultFactory);

  void SetDebugInfo(bool on);
  bool GetDebugInfo() const { return lines_ != nullptr; }
  void SetNodePosition(TciNodeSample* node);
  void SetProgress(TciProgressEvent event) { progress_ = std::move(event); }
  void SetStopQuery(std::function<bool()> query) { stop_ = std::move(query); }

  TciNodeSample* FindNode(const std::string& value, TciNodeList* list) {
    return FindNodeByAttrib("id", value, nullptr, list);
  }
  TciNodeSample* FindNodeByAttrib(const std::string& attribName, const std::string& value,
                                  std::vector<TciNodeSample*>* result, TciNodeList* list);
  TciNodeSample* FindNodeByAttribValue(TciNodeSample* node, const std::string& attribName,
                                       std::vector<TciNodeSample*>* result,
                                       const std::string& value);
  TciNodeSample* FindEqualNode(TciNodeSample* node, TciNodeSample* pattern,
                               std::vector<TciNodeSample*>* path,
                               const TciNodeCompareFunc& compare);

  bool SaveToStream(std::string& out);
  bool SaveToFile(const std::string& fileName);
  bool SaveToStrings(std::vector<std::string>& lines);
  std::string SaveToString();
  std::string GetXMLString() { return SaveToString(); }

  // Reading primitives used by the node readers (1-based position).
  bool BufferCheckPos() const { return pos_ <= len_; }
  bool Stopped() const { return stop_ && stop_(); }
  bool CheckState() const { return BufferCheckPos() && !Stopped(); }
  char BufferValue() const { return buffer_[std::size_t(pos_ - 1)]; }
  void BufferNext() { ++pos_; }
  int Position() const { return pos_; }
  void SetPositionTo(int pos) { pos_ = pos; }
  /// True when the text at the position begins with `s`.
  bool BufferStartsWith(const std::string& s) const {
    return pos_ >= 1 && pos_ <= len_ && buffer_.compare(std::size_t(pos_ - 1), s.size(), s) == 0;
  }
  std::string BufferValueToChar(char c);
  std::string BufferValueToStr(const std::string& s);
  TciNodeSample* ReadNode();
  TciNodeType ReadNodeName(bool& closing, std::string& name);
  TciNodeAttrib* ReadAttrib();
  std::string ReadValue();
  std::string ReadText();
  /// Nesting guard of the element reader: raises beyond cnstXMLMaxDepth.
  void EnterElement();
  void LeaveElement() { --depth_; }

 protected:
  virtual void BeforeLoadFromStream() {}
  virtual void AfterLoadFromStream() {}

 private:
  void Analize();
  bool CheckEntities(TciNodeDocType* node);
  void BeginAnalize();
  void LoadDebugInfo();
  void UpdateProgress();

  std::string buffer_;
  int pos_ = 1;
  int len_ = 0;
  int lastReported_ = 0;
  int progressStep_ = 0;
  int depth_ = 0;
  std::unique_ptr<std::vector<int>> lines_;
  TciProgressEvent progress_;
  std::vector<std::pair<std::string, TciNodeFactory>> registry_;
  TciNodeList* root_;
  std::function<bool()> stop_;
};

/// The text of one node and its subtree; the node is left as it was.
std::string SaveNodeToXMLString(TciNodeSample* node);
bool IsNodeSample(const TObject* object);

int GetXMLNodeTextAsInt(TciNodeSample* node, int def);
bool GetXMLNodeTextAsBool(TciNodeSample* node, bool def);
double GetXMLNodeTextAsDouble(TciNodeSample* node, double def);
std::string GetXMLNodeTextAsString(TciNodeSample* node, const std::string& def);
TFRect GetXMLNodeTextAsFRect(TciNodeSample* node, const TFRect& def);
bool GetAttributeBool(TciNodeSample* node, const std::string& name, bool def);
double GetAttributeFloat(TciNodeSample* node, const std::string& name, double def);
int GetAttributeInt(TciNodeSample* node, const std::string& name, int def);
std::string GetAttributeStr(TciNodeSample* node, const std::string& name, const std::string& def);

}  // namespace cadlib
