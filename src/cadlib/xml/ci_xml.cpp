#include "cadlib/xml/ci_xml.h"

#include "cadlib/xml/ci_xml_text.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

namespace cadlib {

namespace {

const TClassInfo kSample{"TciNodeSample", TObject::StaticClass()};
const TClassInfo kComment{"TciNodeComment", &kSample};
const TClassInfo kAttrib{"TciNodeAttrib", &kComment};
const TClassInfo kNode{"TciNode", &kAttrib};
const TClassInfo kCData{"TciNodeCDATA", &kComment};
const TClassInfo kDocument{"TciNodeDocument", &kNode};
const TClassInfo kDocType{"TciNodeDocType", &kDocument};
const TClassInfo kEntity{"TciNodeEntity", &kAttrib};
const TClassInfo kHTML{"TciNodeHTML", &kNode};
const TClassInfo kNodeList{"TciNodeList", TObject::StaticClass()};
const TClassInfo kParser{"TciParser", TObject::StaticClass()};

// Entity expansion may grow a document to this many bytes, or to four
// times its size when that is more; beyond it the load is refused.
constexpr std::size_t kEntityExpansionFloor = 8u << 20;

class XMLRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
    unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsName(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}
bool IsSpace(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }
bool IsApostrophe(char c) { return c == '"' || c == '\''; }

// The process-wide name table: names in order of first use, 1-based.
struct NameTable {
  std::vector<std::string> names;
  std::unordered_map<std::string, int32_t> index;
};
NameTable& Names() {
  static NameTable table;
  return table;
}

int32_t StoreName(const std::string& name) {
  NameTable& t = Names();
  auto it = t.index.find(name);
  if (it != t.index.end()) return it->second;
  t.names.push_back(name);
  int32_t pos = int32_t(t.names.size());
  t.index.emplace(name, pos);
  return pos;
}

const std::string& NameAt(int32_t pos) {
  static const std::string empty;
  const NameTable& t = Names();
  return (pos <= 0 || std::size_t(pos) > t.names.size()) ? empty : t.names[std::size_t(pos - 1)];
}

// Replaces every exact occurrence of `from` in `text`; false when none. Raises
// when the text would grow beyond `limit`.
bool ReplaceAll(std::string& text, const std::string& from, const std::string& to,
                std::size_t limit) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  std::string out;
  std::size_t start = 0;
  while (at != std::string::npos) {
    out.append(text, start, at - start);
    out += to;
    if (out.size() > limit) throw XMLRefused("entity expansion too large");
    start = at + from.size();
    at = text.find(from, start);
  }
  out.append(text, start, std::string::npos);
  if (out.size() > limit) throw XMLRefused("entity expansion too large");
  text = std::move(out);
  return true;
}

}  // namespace

TClass TciNodeSample::StaticClass() { return &kSample; }
TClass TciNodeComment::StaticClass() { return &kComment; }
TClass TciNodeAttrib::StaticClass() { return &kAttrib; }
TClass TciNode::StaticClass() { return &kNode; }
TClass TciNodeCDATA::StaticClass() { return &kCData; }
TClass TciNodeDocument::StaticClass() { return &kDocument; }
TClass TciNodeDocType::StaticClass() { return &kDocType; }
TClass TciNodeEntity::StaticClass() { return &kEntity; }
TClass TciNodeHTML::StaticClass() { return &kHTML; }
TClass TciNodeList::StaticClass() { return &kNodeList; }
TClass TciParser::StaticClass() { return &kParser; }

// ---- TciNodeSample ----

TciNodeSample::~TciNodeSample() {
  if (handleRegistered_) ForgetNodeHandle(this);
}

std::string TciNodeSample::GetName() const {
  const char* name = ClassName();
  return std::strlen(name) > 7 ? std::string(name + 7) : std::string();
}

std::string TciNodeSample::GetFullName() const {
  std::string prefix = GetPrefix();
  return prefix.empty() ? GetName() : prefix + ":" + GetName();
}

void TciNodeSample::SetFullName(const std::string& name) {
  std::size_t colon = name.find(':');
  if (colon == std::string::npos) {
    ReName(name);
    SetPrefix("");
  } else {
    SetPrefix(name.substr(0, colon));
    ReName(name.substr(colon + 1));
  }
}

void TciNodeSample::ReName(const std::string& name) {
  bool reindex = !GetName().empty() && owner_;
  SetName(name);
  if (reindex)
    if (TciNodeList* list = owner_->GetOwnerList(GetNodeType())) list->UpdateNode(this);
}

int TciNodeSample::GetCountOwner() const {
  int n = 0;
  for (const TciNodeSample* p = owner_; p; p = p->owner_) ++n;
  return n;
}

TciNodeSample* TciNodeSample::GetAttributeByTagID(TciTagID id) {
  return GetAttributeByName(GetTagName(id));
}

int TciNodeSample::Compare(TciNodeSample* node, bool compareChildren) {
  if (!node || node->ClassType() != ClassType()) return 1;
  if (int r = CompareNoCase(GetName(), node->GetName())) return r;
  const TciData* a = GetValueData();
  const TciData* b = node->GetValueData();
  if (a && b) {
    if (int r = a->Compare(*b, false)) return r;
  } else if (a || b) {
    return a ? 1 : -1;
  }
  if (int r = CompareAttributes(node)) return r;
  if (compareChildren) return CompareChilds(node, true);
  return 0;
}

int TciNodeSample::CompareAttributes(TciNodeSample* node) {
  int mine = GetAttributeNodesCount(), theirs = node->GetAttributeNodesCount();
  if (mine == 0) return theirs ? -1 : 0;
  if (theirs == 0) return 1;
  if (mine != theirs) return mine < theirs ? -1 : 1;
  for (int i = 0; i < mine; ++i)
    if (int r = GetAttribNode(i)->Compare(node->GetAttribNode(i), false)) return r;
  return 0;
}

int TciNodeSample::CompareChilds(TciNodeSample* node, bool compareChildren) {
  int mine = GetChildNodeCount(), theirs = node->GetChildNodeCount();
  if (mine == 0) return theirs ? -1 : 0;
  if (theirs == 0) return 1;
  if (mine != theirs) return mine < theirs ? -1 : 1;
  for (int i = 0; i < mine; ++i)
    if (int r = GetChildNode(i)->Compare(node->GetChildNode(i), compareChildren)) return r;
  return 0;
}

std::string TciNodeSample::GetSaveValueStr() {
  if (GetValueAsStr().empty()) return {};
  return "=\"" + GetValueAsText() + "\"";
}

void TciNodeSample::SaveToStream(std::string& out) {
  std::string indent = GetSpacesBySave();
  std::string name = EncodeXMLEntities(GetName());
  std::string line = indent + "<" + name + GetSaveValueStr();
  for (int i = 0; i < GetAttributeNodesCount(); ++i) {
    TciNodeSample* a = GetAttribNode(i);
    line += " " + EncodeXMLEntities(a->GetName()) + "=\"" + a->GetValueAsText() + "\"";
  }
  bool children = GetChildNodeCount() > 0;
  if (children || !GetTextAsStr().empty()) {
    line += ">" + GetTextAsText();
    if (children) line += "\r\n";
    out += line;
    struct Closer {
      std::string& out;
      std::string text;
      ~Closer() { out += text; }
    } closer{out, (children ? indent : std::string()) + "</" + name + ">\r\n"};
    for (int i = 0; i < GetChildNodeCount(); ++i) GetChildNode(i)->SaveToStream(out);
  } else {
    out += line + "/>\r\n";
  }
}

// ---- TciNodeComment ----

void TciNodeComment::Assign(const TciNodeSample* source) {
  if (const TciData* v = source ? source->GetValueData() : nullptr)
    if (IsClass(source->ClassType(), TciNodeComment::StaticClass())) value_.Assign(*v);
}

void TciNodeComment::SaveToStream(std::string& out) {
  if (GetNodeType() != ntComment) {
    TciNodeSample::SaveToStream(out);
    return;
  }
  out += "<!--" + value_.GetValueAsText() + "-->\r\n";
}

void TciNodeComment::Read(TciParser& p) {
  p.BufferNext();
  int start = p.Position();
  std::string text = p.BufferValueToStr("-->");
  SetValueAsText(text);
  if (!GetValueAsStr().empty()) {
    p.SetPositionTo(p.Position() + 3);
    return;
  }
  // An empty comment ("<!---->") or one without "-->": up to the next '>'.
  p.SetPositionTo(start);
  text = p.BufferValueToChar('>');
  SetValueAsText(text);
  if (p.BufferStartsWith(">")) p.BufferNext();
}

// ---- TciNodeAttrib ----

std::string TciNodeAttrib::GetName() const { return NameAt(namePos_); }

void TciNodeAttrib::SetName(const std::string& name) { namePos_ = StoreName(name); }

void TciNodeAttrib::Assign(const TciNodeSample* source) {
  TciNodeComment::Assign(source);
  if (source && IsClass(source->ClassType(), TciNodeAttrib::StaticClass())) {
    auto* a = static_cast<const TciNodeAttrib*>(source);
    namePos_ = a->namePos_;
    prefix_ = a->prefix_;
  }
}

void TciNodeAttrib::Read(TciParser& p) {
  while (p.CheckState() && IsSpace(p.BufferValue())) p.BufferNext();
  if (!p.CheckState() || p.BufferValue() != '=') return;
  p.BufferNext();
  while (p.CheckState() && IsSpace(p.BufferValue())) p.BufferNext();
  if (!p.CheckState() || !IsApostrophe(p.BufferValue())) return;
  SetValueAsText(p.ReadValue());
}

// ---- TciNodeList ----

TciNodeList* TciNodeList::CreateNodeList(bool quickFind) {
  auto* list = new TciNodeList;
  list->SetQwickFind(quickFind);
  return list;
}

void TciNodeList::SetQwickFind(bool flag) {
  if (!flag) {
    index_.reset();
  } else if (!index_) {
    index_ = std::make_unique<std::vector<std::pair<std::string, TciNodeSample*>>>();
    index_->reserve(nodes_.size());
    for (TciNodeSample* n : nodes_) index_->emplace_back(n->GetName(), n);
  }
}

void TciNodeList::Notify(TciNodeSample* node, bool added) {
  if (!node || !index_) return;
  if (added) {
    index_->emplace_back(node->GetName(), node);
    return;
  }
  auto it = std::find_if(index_->begin(), index_->end(),
                         [&](const auto& e) { return e.second == node; });
  if (it != index_->end()) index_->erase(it);
}

void TciNodeList::UpdateNode(TciNodeSample* node) {
  if (!index_) return;
  auto it = std::find_if(index_->begin(), index_->end(),
                         [&](const auto& e) { return e.second == node; });
  if (it == index_->end()) return;
  index_->erase(it);
  index_->emplace_back(node->GetName(), node);
}

int TciNodeList::IndexOf(const TciNodeSample* node) const {
  auto it = std::find(nodes_.begin(), nodes_.end(), node);
  return it == nodes_.end() ? -1 : int(it - nodes_.begin());
}

int TciNodeList::Add(TciNodeSample* node) {
  nodes_.push_back(node);
  Notify(node, true);
  return Count() - 1;
}

void TciNodeList::Insert(int index, TciNodeSample* node) {
  nodes_.insert(nodes_.begin() + index, node);
  Notify(node, true);
}

bool TciNodeList::Remove(TciNodeSample* node) {
  int i = IndexOf(node);
  if (i < 0) return false;
  Extract(i);
  return true;
}

TciNodeSample* TciNodeList::Extract(int index) {
  TciNodeSample* node = nodes_.at(std::size_t(index));
  nodes_.erase(nodes_.begin() + index);
  Notify(node, false);
  return node;
}

void TciNodeList::ClearNodes() {
  if (index_) index_->clear();
  while (!nodes_.empty()) {
    TciNodeSample* node = nodes_.back();
    nodes_.pop_back();
    delete node;
  }
}

TciNodeSample* TciNodeList::GetNodeByName(const std::string& name) const {
  if (index_) {
    for (const auto& [n, node] : *index_)
      if (caseSensitive_ ? n == name : SameNoCase(n, name)) return node;
    return nullptr;
  }
  for (TciNodeSample* node : nodes_) {
    TciNodeType t = node->GetNodeType();
    if (t != ntElement && t != ntAttribute) continue;
    std::string n = node->GetName();
    if (caseSensitive_ ? n == name : SameNoCase(n, name)) return node;
  }
  return nullptr;
}

// ---- TciNode ----

TciNode::~TciNode() {
  delete attribs_;
  delete children_;
}

TciNodeList* TciNode::GetOwnerList(TciNodeType type) {
  if (type == ntElement) return children_;
  if (type == ntAttribute) return attribs_;
  return nullptr;
}

std::string TciNode::GetSaveValueStr() {
  std::string s = TciNodeSample::GetSaveValueStr();
  return s.empty() ? s : " NodeValue" + s;
}

TciData* TciNode::GetTextData() {
  if (!text_) text_ = std::make_unique<TciData>();
  return text_.get();
}

void TciNode::Clear() {
  if (attribs_) attribs_->ClearNodes();
  if (children_) children_->ClearNodes();
}

TciNodeSample* TciNode::GetAttributeByName(const std::string& name) {
  return attribs_ ? attribs_->GetNodeByName(name) : nullptr;
}

TciNodeSample* TciNode::GetChildByName(const std::string& name) {
  return children_ ? children_->GetNodeByName(name) : nullptr;
}

void TciNode::AddAttrib(TciNodeSample* node) {
  if (!attribs_) attribs_ = TciNodeList::CreateNodeList(false);
  node->SetOwner(this);
  attribs_->Add(node);
}

void TciNode::AddChild(TciNodeSample* node) {
  if (!children_) children_ = TciNodeList::CreateNodeList(false);
  node->SetOwner(this);
  children_->Add(node);
}

TciNodeAttrib* TciNode::AddAttribNV(const std::string& name, const std::string& value) {
  if (name.empty()) return nullptr;
  auto* a = new TciNodeAttrib;
  a->SetFullName(name);
  a->SetValueAsStr(value);
  AddAttrib(a);
  return a;
}

TciNode* TciNode::AddChildNV(const std::string& name, const std::string& value) {
  if (name.empty()) return nullptr;
  auto* n = new TciNode;
  n->SetFullName(name);
  if (!value.empty()) n->SetValueAsStr(value);
  AddChild(n);
  return n;
}

bool TciNode::RemoveNode(TciNodeList* list, TciNodeSample* node) {
  if (!node || node->Owner() != this) return false;
  node->SetOwner(nullptr);
  return list && list->Remove(node);
}

bool TciNode::RemoveByName(TciNodeList* list, const std::string& name, bool free) {
  if (!list) return false;
  TciNodeSample* node = list->GetNodeByName(name);
  if (!node) return false;
  bool removed = RemoveNode(list, node);
  if (removed && free) delete node;
  return removed;
}

TciNodeSample* TciNode::GetNodeByAttribValue(const std::string& nodeName,
                                             const std::string& attribName,
                                             const std::string& value, bool caseSensitive) {
  for (int i = 0; i < GetChildNodeCount(); ++i) {
    TciNodeSample* child = GetChildNode(i);
    if (!nodeName.empty()) {
      std::string n = child->GetName();
      if (children_->GetCaseSensitivity() ? n != nodeName : !SameNoCase(n, nodeName)) continue;
    }
    if (!child->HasAttributeNodes()) continue;
    TciNodeSample* a = child->GetAttributeByName(attribName);
    if (!a) continue;
    std::string v = a->GetValueAsStr();
    if (caseSensitive ? v == value : SameNoCase(v, value)) return child;
  }
  return nullptr;
}

void TciNode::CopyList(TciNodeList*& dest, const TciNodeList* source) {
  if (!source) {
    delete dest;
    dest = nullptr;
    return;
  }
  if (dest) dest->ClearNodes();
  else dest = TciNodeList::CreateNodeList(false);
  dest->SetQwickFind(false);
  for (int i = 0; i < source->Count(); ++i) {
    TciNodeSample* src = source->GetNode(i);
    TciNodeSample* copy = src->NewInstance();
    dest->Add(copy);
    copy->Assign(src);
    copy->SetOwner(this);
  }
  dest->SetQwickFind(source->GetQwickFind());
}

void TciNode::Assign(const TciNodeSample* source) {
  TciNodeAttrib::Assign(source);
  if (!source || !IsClass(source->ClassType(), TciNode::StaticClass())) return;
  auto* n = static_cast<const TciNode*>(source);
  type_ = n->type_;
  text_.reset();
  if (n->text_) text_ = std::make_unique<TciData>(*n->text_);
  CopyList(attribs_, n->attribs_);
  CopyList(children_, n->children_);
}

// ---- TciNodeCDATA ----

void TciNodeCDATA::SaveToStream(std::string& out) {
  // The standard section form, so that a written section reads back as one.
  std::string content = value_.GetValueAsString();
  std::string safe;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content.compare(i, 3, "]]>") == 0) {
      safe += "]]]]><![CDATA[>";
      i += 2;
    } else {
      safe += content[i];
    }
  }
  out += GetSpacesBySave() + "<![CDATA[" + safe + "]]>\r\n";
}

// ---- TciNodeDocument and TciNodeDocType ----

void TciNodeDocument::SaveToStream(std::string& out) {
  std::string name = GetName();
  if (name.empty()) return;
  if (name[0] != '?') name = "?" + name;
  std::string line = GetSpacesBySave() + "<" + name;
  for (int i = 0; i < GetAttributeNodesCount(); ++i) {
    TciNodeSample* a = GetAttribNode(i);
    line += " " + a->GetName() + "=\"" + a->GetValueAsStr() + "\"";
  }
  out += line + "?>\r\n";
}

void TciNodeDocType::SaveToStream(std::string& out) {
  // The internal subset is written back so that its entities survive.
  std::string subset = GetValueAsStr();
  out += GetSpacesBySave() + "<!DOCTYPE" + (subset.empty() ? "" : " [" + subset + "]") + ">\r\n";
}

void TciNodeDocType::FreeValues() {
  delete values_;
  values_ = nullptr;
}

void TciNodeDocType::Assign(const TciNodeSample* source) {
  TciNode::Assign(source);
  if (!source || source->ClassType() != TciNodeDocType::StaticClass()) return;
  auto* d = static_cast<const TciNodeDocType*>(source);
  TciNodeList* dest = values_;
  CopyList(dest, d->values_);
  values_ = dest;
}

// ---- TciNodeEntity ----

std::string TciNodeEntity::GetName() const {
  std::string n = TciNodeAttrib::GetName();
  return n.empty() ? "ENTITY" : n;
}

void TciNodeEntity::SetName(const std::string& name) {
  TciNodeAttrib::SetName(SameNoCase(name, "ENTITY") ? std::string() : name);
}

std::string TciNodeEntity::ReadNodeName(TciParser& p) {
  while (p.CheckState() && !IsLetter(p.BufferValue())) p.BufferNext();
  std::string name;
  while (p.CheckState() && IsName(p.BufferValue())) {
    name += p.BufferValue();
    p.BufferNext();
  }
  return name;
}

void TciNodeEntity::Read(TciParser& p) {
  std::string name = ReadNodeName(p);
  while (p.CheckState() && (IsSpace(p.BufferValue()) || p.BufferValue() == '>')) p.BufferNext();
  if (name.empty() || !p.CheckState() || !IsApostrophe(p.BufferValue())) return;
  char quote = p.BufferValue();
  p.BufferNext();
  std::string text;
  while (p.CheckState() && p.BufferValue() != quote) {
    text += p.BufferValue();
    p.BufferNext();
  }
  if (p.CheckState()) p.BufferNext();
  if (text.empty()) return;
  ReName(name);
  SetValueAsText(text);
}

// ---- TciParser ----

TciParser::TciParser() : root_(TciNodeList::CreateNodeList(false)) {}

TciParser::~TciParser() { delete root_; }

std::string TciParser::BufferValueToChar(char c) {
  if (pos_ < 1 || pos_ > len_) return {};
  std::size_t at = buffer_.find(c, std::size_t(pos_ - 1));
  if (at == std::string::npos) return {};
  std::string s = buffer_.substr(std::size_t(pos_ - 1), at - std::size_t(pos_ - 1));
  pos_ = int(at) + 1;
  return s;
}

std::string TciParser::BufferValueToStr(const std::string& text) {
  if (pos_ < 1 || pos_ > len_) return {};
  std::size_t at = buffer_.find(text, std::size_t(pos_ - 1));
  if (at == std::string::npos) return {};
  std::string s = buffer_.substr(std::size_t(pos_ - 1), at - std::size_t(pos_ - 1));
  pos_ = int(at) + 1;
  return s;
}

void TciParser::EnterElement() {
  if (++depth_ > cnstXMLMaxDepth) throw XMLRefused("nesting too deep");
}

TciNodeType TciParser::ReadNodeName(bool& closing, std::string& name) {
  TciNodeType type = ntElement;
  closing = false;
  name.clear();
  while (CheckState()) {
    char c = BufferValue();
    if (c == '/') {
      closing = true;
      BufferNext();
    } else if (c == '?') {
      type = ntDocument;
      BufferNext();
    } else if (c == '!') {
      type = ntDocType;
      BufferNext();
    } else if (c == '[') {
      type = ntCData;
      BufferNext();
    } else if (c == '-' || IsLetter(c)) {
      if (c == '-' && type == ntDocType) {
        BufferNext();
        if (CheckState() && BufferValue() == '-') return ntComment;
        --pos_;
      }
      if (c == '-') type = ntElement;
      name += c;
      BufferNext();
      while (CheckState() && IsName(BufferValue())) {
        name += BufferValue();
        BufferNext();
      }
      return type;
    } else {
      BufferNext();
    }
  }
  return type;
}

TciNodeSample* TciParser::CreateNodeSample(const std::string& name,
                                           TciNodeFactory defaultFactory) {
  std::size_t colon = name.find(':');
  std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
  TciNodeFactory factory = defaultFactory;
  for (const auto& [n, f] : registry_)
    if (SameNoCase(n, local)) factory = f;
  TciNodeSample* node = factory();
  node->SetFullName(name);
  return node;
}

void TciParser::RegisterClass(const std::string& name, TciNodeFactory factory) {
  for (const auto& entry : registry_)
    if (SameNoCase(entry.first, name)) return;
  registry_.emplace_back(name, factory);
}

void TciParser::UnRegisterClass(const std::string& name) {
  registry_.erase(std::remove_if(registry_.begin(), registry_.end(),
                                 [&](const auto& e) { return SameNoCase(e.first, name); }),
                  registry_.end());
}

TciNodeSample* TciParser::ReadNode() {
  while (CheckState() && BufferValue() != '<') BufferNext();
  bool closing = false;
  std::string name;
  TciNodeType type = ReadNodeName(closing, name);
  TciNodeSample* node = nullptr;
  switch (type) {
    case ntCData: node = new TciNodeCDATA; break;
    case ntComment: node = new TciNodeComment; break;
    case ntDocument:
      node = new TciNodeDocument;
      node->SetFullName(name);
      break;
    case ntDocType:
      if (SameNoCase(name, "DOCTYPE")) {
        node = new TciNodeDocType;
      } else if (SameNoCase(name, "ENTITY")) {
        node = new TciNodeEntity;
      } else {
        node = new TciNode;
        node->SetNodeType(ntDocType);
        node->SetFullName(name);
      }
      break;
    default:
      if (!name.empty()) {
        node = CreateNodeSample(name, [] { return static_cast<TciNodeSample*>(new TciNode); });
        node->SetNodeType(ntElement);
        node->SetPostamble(closing);
      }
      break;
  }
  if (node) SetNodePosition(node);
  UpdateProgress();
  return node;
}

TciNodeAttrib* TciParser::ReadAttrib() {
  auto* a = new TciNodeAttrib;
  std::string name;
  while (CheckState() && IsName(BufferValue())) {
    name += BufferValue();
    BufferNext();
  }
  a->SetFullName(name);
  SetNodePosition(a);
  return a;
}

std::string TciParser::ReadValue() {
  char quote = BufferValue();
  BufferNext();
  std::string v = BufferValueToChar(quote);
  if (BufferStartsWith(std::string(1, quote))) BufferNext();
  return v;
}

std::string TciParser::ReadText() {
  std::string text;
  while (CheckState() && BufferValue() != '<') {
    if (static_cast<unsigned char>(BufferValue()) > 13) text += BufferValue();
    BufferNext();
  }
  return text;
}

void TciNode::Read(TciParser& p) {
  TciNodeAttrib::Read(p);  // a value written right after the name
  enum { inTag, content, attribute } state = inTag;
  while (p.CheckState()) {
    if (state == inTag) {
      char c = p.BufferValue();
      if (c == '/') {
        if (GetName().empty()) SetPostamble(true);
        else SetClosed(true);
        p.BufferNext();
      } else if (c == '>') {
        p.BufferNext();
        if (GetClosed() || GetPostamble()) return;
        state = content;
      } else if (IsLetter(c)) {
        state = attribute;
      } else {
        p.BufferNext();
      }
    } else if (state == content) {
      if (!GetClosed() && !GetPostamble()) ReadTextAndChildNodes(p);
      return;
    } else {
      TciNodeAttrib* attr = p.ReadAttrib();
      AddAttrib(attr);
      state = inTag;
      attr->Read(p);
      if (attr->GetFullName() == "NodeValue" && RemoveAttrib(attr)) {
        value_.Assign(*attr->GetValueData());
        delete attr;
      }
    }
  }
}

void TciNode::ReadTextAndChildNodes(TciParser& p) {
  p.EnterElement();
  struct Leave {
    TciParser& p;
    ~Leave() { p.LeaveElement(); }
  } leave{p};
  while (p.CheckState()) {
    std::string text = DecodeXMLEntities(p.ReadText());
    if (!text.empty()) GetTextData()->AppendString(text);
    if (!p.CheckState()) break;
    std::unique_ptr<TciNodeSample> node(p.ReadNode());
    if (!node) break;
    node->Read(p);
    if (node->GetPostamble()) {
      SetClosed(true);
      break;
    }
    TciNodeSample* child = node.release();
    AddChild(child);
    CheckText(child);
  }
}

void TciNodeCDATA::Read(TciParser& p) {
  while (p.CheckState() && p.BufferValue() != '[') p.BufferNext();
  if (p.CheckState()) p.BufferNext();
  std::string content = p.BufferValueToStr("]]>");
  if (!p.BufferStartsWith("]]>")) {
    // No end: the rest of the text.
    while (p.CheckState()) {
      content += p.BufferValue();
      p.BufferNext();
    }
  } else {
    p.SetPositionTo(p.Position() + 3);
  }
  SetValueAsText(content);
}

void TciNodeDocType::Read(TciParser& p) {
  int depth = 0;
  std::string text;
  while (p.CheckState()) {
    char c = p.BufferValue();
    p.BufferNext();
    if (c == '>') {
      if (depth == 0) break;
      text += c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (depth > 0) {
      text += c;
    }
  }
  FreeValues();
  if (text.empty()) return;
  SetValueAsText(text);
  ReadValues(p);
}

void TciNodeDocType::ReadValues(TciParser& parser) {
  TciParser second;
  second.Assign(parser);
  second.LoadFromString(GetValueAsStr());
  if (second.Root()->Count() == 0) return;
  values_ = TciNodeList::CreateNodeList(false);
  while (second.Root()->Count() > 0) values_->Add(second.Root()->Extract(0));
}

bool TciParser::CheckEntities(TciNodeDocType* node) {
  TciNodeList* values = node->Values();
  if (!values) return false;
  std::size_t limit = std::max(kEntityExpansionFloor, buffer_.size() * 4);
  bool replaced = false;
  for (int i = 0; i < values->Count(); ++i) {
    TciNodeSample* e = values->GetNode(i);
    if (e->GetNodeType() != ntEntity) continue;
    if (ReplaceAll(buffer_, "&" + e->GetName() + ";", e->GetValueAsStr(), limit))
      replaced = true;
  }
  if (!replaced) return false;
  delete node;
  BeginAnalize();
  return true;
}

void TciParser::BeginAnalize() {
  pos_ = 1;
  len_ = int(buffer_.size());
  root_->ClearNodes();
  lastReported_ = 0;
}

void TciParser::Analize() {
  LoadDebugInfo();
  bool declaration = false, docType = false;
  bool restart = true;
  while (restart) {
    restart = false;
    while (CheckState()) {
      std::unique_ptr<TciNodeSample> node(ReadNode());
      if (!node) break;
      node->Read(*this);
      std::string upper = node->GetName();
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (node->GetNodeType() == ntDocument && !declaration && upper == "XML") {
        declaration = true;  // the declared encoding is not applied
      } else if (auto* dt = dynamic_cast<TciNodeDocType*>(node.get()); dt && !docType && upper == "DOCTYPE") {
        // Only a declaration read as one: a prefixed "x:DOCTYPE" has the
        // local name but is a plain node.
        docType = true;
        if (CheckEntities(dt)) {
          node.release();  // destroyed by CheckEntities
          restart = true;
          break;
        }
      }
      root_->Add(node.release());
    }
  }
}

bool TciParser::LoadFromString(const std::string& text) {
  BeforeLoadFromStream();
  root_->ClearNodes();
  buffer_.clear();
  pos_ = 1;
  len_ = 0;
  depth_ = 0;
  try {
    buffer_ = text;
    if (!buffer_.empty()) {
      pos_ = 1;
      len_ = int(std::min<std::size_t>(buffer_.size(), 0x7FFFFFF0));
      lastReported_ = 0;
      progressStep_ = int(int64_t(cnstPercentUpdateProgress) * len_ / 100);
      if (progress_) progress_(0, 0, 100);
      try {
        Analize();
      } catch (...) {
        if (progress_) progress_(2, 100, 100);
        throw;
      }
      if (progress_) progress_(2, 100, 100);
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    len_ = 0;
    pos_ = 1;
    AfterLoadFromStream();
    return true;
  } catch (const std::exception&) {
    buffer_.clear();
    len_ = 0;
    pos_ = 1;
    return false;
  }
}

bool TciParser::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadFromString(bytes);
}

void TciParser::UpdateProgress() {
  if (pos_ - lastReported_ > progressStep_) {
    lastReported_ = pos_;
    if (progress_) progress_(1, pos_, len_);
  }
}

void TciParser::SetDebugInfo(bool on) {
  if (on) lines_ = std::make_unique<std::vector<int>>();
  else lines_.reset();
}

void TciParser::LoadDebugInfo() {
  if (!lines_) return;
  lines_->clear();
  int sum = 0;
  std::size_t i = 0, start = 0;
  while (i <= buffer_.size()) {
    if (i == buffer_.size() || buffer_[i] == '\r' || buffer_[i] == '\n') {
      if (i == buffer_.size() && start == i && i != 0) break;
      sum += int(i - start) + 1;
      lines_->push_back(sum);
      if (i < buffer_.size() && buffer_[i] == '\r' && i + 1 < buffer_.size() && buffer_[i + 1] == '\n')
        ++i;
      start = i + 1;
    }
    ++i;
  }
}

void TciParser::SetNodePosition(TciNodeSample* node) {
  if (!lines_ || lines_->empty()) return;
  auto it = std::upper_bound(lines_->begin(), lines_->end(), pos_);
  if (it == lines_->end()) {
    node->SetPosition({0, 0});
    return;
  }
  int line = int(it - lines_->begin());
  int prev = line == 0 ? 0 : (*lines_)[std::size_t(line - 1)];
  node->SetPosition({pos_ - prev - int(node->GetFullName().size()), line + 1});
}

TciNode* TciParser::CreateRootNode(const std::string& name, const std::string& value) {
  auto* n = new TciNode;
  n->SetName(name);
  n->SetValueAsStr(value);
  root_->Add(n);
  return n;
}

bool TciParser::AddDeclaration(const std::string& version, const std::string& encoding) {
  if (root_->Count() > 0) {
    TciNodeSample* first = root_->GetNode(0);
    if (first->ClassType() == TciNodeDocument::StaticClass() && first->GetName() == "xml")
      return false;
  }
  auto* d = new TciNodeDocument;
  d->SetName("xml");
  d->AddAttribNV("version", version);
  d->AddAttribNV("encoding", encoding.empty() ? "UTF-8" : encoding);
  root_->Insert(0, d);
  return true;
}

TciNodeSample* TciParser::FindNodeByAttribValue(TciNodeSample* node, const std::string& attribName,
                                                std::vector<TciNodeSample*>* result,
                                                const std::string& value) {
  if (node->HasAttributeNodes()) {
    TciNodeSample* a = node->GetAttributeByName(attribName);
    if (a && a->GetValueAsStr() == value) return node;
  }
  TciNodeSample* found = nullptr;
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    found = FindNodeByAttribValue(node->GetChildNode(i), attribName, result, value);
    if (!result) {
      if (found) return found;
    } else if (found) {
      result->push_back(found);
    }
  }
  return found;
}

TciNodeSample* TciParser::FindNodeByAttrib(const std::string& attribName, const std::string& value,
                                           std::vector<TciNodeSample*>* result,
                                           TciNodeList* list) {
  if (!list) return nullptr;
  TciNodeSample* found = nullptr;
  for (int i = 0; i < list->Count(); ++i) {
    found = FindNodeByAttribValue(list->GetNode(i), attribName, result, value);
    if (!result) {
      if (found) return found;
    } else if (found) {
      result->push_back(found);
    }
  }
  return found;
}

TciNodeSample* TciParser::FindEqualNode(TciNodeSample* node, TciNodeSample* pattern,
                                        std::vector<TciNodeSample*>* path,
                                        const TciNodeCompareFunc& compare) {
  if (!pattern && !compare) return nullptr;
  if (!node) {
    for (int i = 0; i < root_->Count(); ++i)
      if (TciNodeSample* hit = FindEqualNode(root_->GetNode(i), pattern, path, compare)) return hit;
    return nullptr;
  }
  int r = pattern ? pattern->Compare(node, false) : compare(pattern, node);
  if (r == 0) return node;
  if (path) path->push_back(node);
  for (int i = 0; i < node->GetChildNodeCount(); ++i)
    if (TciNodeSample* hit = FindEqualNode(node->GetChildNode(i), pattern, path, compare))
      return hit;
  if (path) path->pop_back();
  return nullptr;
}

bool TciParser::SaveToStream(std::string& out) {
  try {
    for (int i = 0; i < root_->Count(); ++i) root_->GetNode(i)->SaveToStream(out);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TciParser::SaveToFile(const std::string& fileName) {
  std::ofstream f(fileName, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("Cannot create file \"" + fileName + "\"");
  std::string out;
  bool ok = SaveToStream(out);
  f.write(out.data(), std::streamsize(out.size()));
  return ok && bool(f);
}

bool TciParser::SaveToStrings(std::vector<std::string>& lines) {
  lines.clear();
  std::string out;
  if (!SaveToStream(out)) return false;
  lines = SplitLines(out);
  return true;
}

std::string TciParser::SaveToString() {
  std::vector<std::string> lines;
  if (!SaveToStrings(lines)) return {};
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string SaveNodeToXMLString(TciNodeSample* node) {
  TciParser parser;
  parser.Root()->Add(node);
  std::string s;
  try {
    s = parser.SaveToString();
  } catch (...) {
    parser.Root()->Extract(0);
    throw;
  }
  parser.Root()->Extract(0);
  return s;
}

bool IsNodeSample(const TObject* object) {
  return object && IsClass(object->ClassType(), TciNodeSample::StaticClass());
}

int GetXMLNodeTextAsInt(TciNodeSample* node, int def) { return node ? node->GetTextAsInt() : def; }
bool GetXMLNodeTextAsBool(TciNodeSample* node, bool def) {
  return node ? node->GetTextAsBool() : def;
}
double GetXMLNodeTextAsDouble(TciNodeSample* node, double def) {
  return node ? node->GetTextAsDouble() : def;
}
std::string GetXMLNodeTextAsString(TciNodeSample* node, const std::string& def) {
  return node ? node->GetTextAsStr() : def;
}
TFRect GetXMLNodeTextAsFRect(TciNodeSample* node, const TFRect& def) {
  return node ? node->GetTextAsFRect() : def;
}
bool GetAttributeBool(TciNodeSample* node, const std::string& name, bool def) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? a->GetValueAsBool() : def;
}
double GetAttributeFloat(TciNodeSample* node, const std::string& name, double def) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? a->GetValueAsDouble() : def;
}
int GetAttributeInt(TciNodeSample* node, const std::string& name, int def) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? a->GetValueAsInt() : def;
}
std::string GetAttributeStr(TciNodeSample* node, const std::string& name,
                            const std::string& def) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? a->GetValueAsStr() : def;
}

}  // namespace cadlib
