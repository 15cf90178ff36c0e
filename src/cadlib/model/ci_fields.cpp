#include "cadlib/model/ci_fields.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

namespace {
const TClassInfo kField{"TciDXFField", TciDXFDictionaryItem::StaticClass()};
const TClassInfo kFieldList{"TciDXFFieldList", TciDXFDictionary::StaticClass()};

std::string TrimBlanks(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string TrimRightBlanks(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// One pair of enclosing parentheses goes, then the blanks.
std::string ClearBrackets(const std::string& s) {
  std::string r = TrimBlanks(s);
  if (r.size() >= 2 && r.front() == '(' && r.back() == ')') r = TrimBlanks(r.substr(1, r.size() - 2));
  return r;
}
}  // namespace

TClass TciDXFField::StaticClass() { return &kField; }
TClass TciDXFFieldList::StaticClass() { return &kFieldList; }

std::string TciDXFField::FieldEntName() const { return EntName() + " " + FieldCode; }

void TciDXFField::GenerateFieldCode() {
  std::string s;
  if (EvaluatorId.compare(0, 2, "Ac") == 0) s = "\\" + EvaluatorId;
  if (!s.empty()) s += ' ';
  if (EvaluatorId != "AcExpr") s += Expression;
  else s += "(" + Expression + ")";
  if (FormatFlag) s += " \\f";
  if (!Format.empty()) s += " \"" + Format + "\"";
  FieldCode = s;
}

void TciDXFField::LoadedInternal(TciDXFConverter* conv) {
  TciDXFDictionaryItem::LoadedInternal(conv);
  if (FieldCode.empty()) {
    GenerateFieldCode();
    return;
  }
  std::string e = TrimBlanks(FieldCode);
  const auto q = e.find("\"" + Format + "\"");
  if (q != std::string::npos) e = TrimRightBlanks(e.substr(0, q));
  const auto f = e.find("\\f");
  if (f != std::string::npos && f + 2 == e.size()) {
    e = TrimRightBlanks(e.substr(0, f));
    FormatFlag = true;
  }
  // An empty id names nothing in the code: the expression stays whole.
  const auto a = EvaluatorId.empty() ? std::string::npos : FieldCode.find(EvaluatorId);
  if (a != std::string::npos) {
    // The position is that in the code; the expression lost only its
    // leading blanks, as the code is read from its first character on.
    const std::size_t lead = std::min(FieldCode.find_first_not_of(' '), a);
    const std::size_t from = a + EvaluatorId.size() - lead;
    e = from < e.size() ? e.substr(from) : std::string();
    const auto b = e.find_first_not_of(' ');
    e = b == std::string::npos ? std::string() : e.substr(b);
  }
  Expression = ClearBrackets(e);
}

void TciDXFField::AssignEntity(const TciDXFField& other) {
  SetName(other.GetName());
  SetHandle(other.GetHandle());
  CachedValue.AssignData(other.CachedValue);
  FieldData.AssignData(other.FieldData);
  Children.clear();
  TciDXFEntity* owner = other.GetOwner();
  for (const TciDXFField* child : other.Children) {
    auto* copy = new TciDXFField;
    copy->SetConverter(other.GetConverter());
    copy->AssignEntity(*child);
    Children.push_back(copy);
    if (owner && owner->AddEntity(copy) >= 0) copy->SetOwner(owner);
  }
  EvaluatorId = other.EvaluatorId;
  Expression = other.Expression;
  FieldCode = other.FieldCode;
  FormatFlag = other.FormatFlag;
  ObjectIds = other.ObjectIds;
  Format = other.Format;
  ChildHandles = other.ChildHandles;
}

bool TciDXFFieldList::InsertEntity(int index, TciDXFEntity* e) {
  return e && TciDXFNamedGroup::InsertEntity(index, e);
}

TciDXFEntity* TciDXFFieldList::DeleteEntity(int i) {
  TciDXFEntity* e = TciDXFDictionary::DeleteEntity(i);
  if (!e) return e;
  for (int k = GetCount() - 1; k >= 0; --k)
    if (auto* f = dynamic_cast<TciDXFField*>(GetEntity(k))) {
      auto& c = f->Children;
      c.erase(std::remove(c.begin(), c.end(), e), c.end());
    }
  return e;
}

TciDXFField* TciDXFFieldList::FindField(uint64_t handle) const {
  if (handle == 0) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    auto* f = dynamic_cast<TciDXFField*>(GetEntity(i));
    if (f && f->GetHandle() == handle) return f;
  }
  return nullptr;
}

void TciDXFFieldList::LinkChildren() {
  std::unordered_map<uint64_t, TciDXFField*> byHandle;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* f = dynamic_cast<TciDXFField*>(GetEntity(i)); f && f->GetHandle() != 0)
      byHandle.emplace(f->GetHandle(), f);
  for (int i = 0; i < GetCount(); ++i) {
    auto* f = dynamic_cast<TciDXFField*>(GetEntity(i));
    if (!f) continue;
    f->Children.clear();
    for (uint64_t h : f->ChildHandles) {
      auto it = byHandle.find(h);
      if (it != byHandle.end() && it->second != f) f->Children.push_back(it->second);
    }
  }
}

TciDXFFieldList* FindFieldList(const TciDXFConverter* conv) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects) return nullptr;
  for (int i = 0; i < objects->GetCount(); ++i)
    if (auto* l = dynamic_cast<TciDXFFieldList*>(objects->GetEntity(i))) return l;
  return nullptr;
}

TciDXFFieldList* GetFieldList(TciDXFConverter* conv) {
  if (TciDXFFieldList* l = FindFieldList(conv)) return l;
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects) return nullptr;
  auto* l = new TciDXFFieldList;
  l->SetConverter(conv);
  if (objects->AddEntity(l) < 0) {
    delete l;
    return nullptr;
  }
  conv->Loads(l);
  return l;
}

bool FieldDisplayText(const TciDXFField& field, std::string& text) {
  const auto at = field.FieldCode.find("_FldIdx");
  if (at == std::string::npos) return false;
  std::size_t p = at + 8;
  std::size_t index = 0;
  bool digits = false;
  while (p < field.FieldCode.size() && field.FieldCode[p] >= '0' && field.FieldCode[p] <= '9' &&
         index < field.Children.size()) {
    index = index * 10 + std::size_t(field.FieldCode[p++] - '0');
    digits = true;
  }
  if (!digits || index >= field.Children.size() || !field.Children[index]) return false;
  const TciCADExtendedData& v = field.Children[index]->CachedValue;
  for (int i = 0; i < v.GetDataCount(); ++i)
    if (v.GetDataCode(i) == 301) {
      text = v.GetDataString(i);
      return true;
    }
  return false;
}

// ---- XML ----

namespace {

std::string HandlesText(const std::vector<uint64_t>& handles) {
  std::string s;
  for (uint64_t h : handles) s += (s.empty() ? "" : "; ") + modeltext::HandleText(h);
  return s;
}

bool TextHandles(const std::string& text, std::vector<uint64_t>& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = TrimBlanks(text.substr(at, end - at));
    uint64_t h = 0;
    if (!modeltext::TextHandle(item, h)) return false;
    out.push_back(h);
    at = end + 1;
  }
  return true;
}

const char* const kHex = "0123456789ABCDEF";

/// A record's value as text; false for the kinds that have none to keep
/// (an object reference, an undefined record).
bool RecordText(const TciCADExtendedData& d, int i, std::string& text) {
  using namespace modeltext;
  switch (d.GetDataType(i)) {
    case edtByte: text = std::to_string(int(d.GetDataByte(i))); return true;
    case edtInt16: text = std::to_string(d.GetDataInt16(i)); return true;
    case edtInt: text = std::to_string(d.GetDataInt(i)); return true;
    case edtInt64: text = std::to_string(d.GetDataInt64(i)); return true;
    case edtSingle: text = DoubleText(d.GetDataSingle(i)); return true;
    case edtDouble: text = DoubleText(d.GetDataDouble(i)); return true;
    case edtString: text = d.GetDataString(i); return true;
    case edtF2DPoint: {
      TF2DPoint p{};
      d.GetDataPoint2D(i, p);
      text = PointText({p.X, p.Y, 0});
      return true;
    }
    case edtF3DPoint: {
      TFPoint p{};
      d.GetDataPoint(i, p);
      text = PointText(p);
      return true;
    }
    case edtBinary: {
      // The bytes in hexadecimal (the cell starts with their count).
      const uint8_t* cell = d.GetDataBinary(i);
      text.clear();
      for (int k = 0; cell && k < cell[0]; ++k) text += std::string{kHex[cell[1 + k] >> 4], kHex[cell[1 + k] & 15]};
      return true;
    }
    default: return false;
  }
}

bool TextInteger(const std::string& s, long long lo, long long hi, long long& v) {
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && !*end && v >= lo && v <= hi;
}

/// Adds the record an "Item" node gives; false when it is malformed.
bool ReadRecord(TciCADExtendedData& d, TciNodeSample* item) {
  using namespace modeltext;
  auto attr = [item](const char* name, std::string& v) {
    TciNodeSample* a = item->GetAttributeByName(name);
    if (a) v = AttrText(a);
    return a != nullptr;
  };
  std::string codeText, groupText, typeText, value;
  if (!attr("Code", codeText) || !attr("Type", typeText)) return false;
  attr("Value", value);
  long long code = 0, group = 0, type = 0;
  if (!TextInteger(codeText, -32768, 32767, code) || !TextInteger(typeText, edtByte, edtBinary, type)) return false;
  if (attr("Group", groupText) && !TextInteger(groupText, -32768, 32767, group)) return false;
  const auto c = int16_t(code), g = int16_t(group);
  long long n = 0;
  double x = 0;
  TFPoint p{};
  switch (TciExtDataType(type)) {
    case edtByte:
      if (!TextInteger(value, 0, 255, n)) return false;
      d.AddByte(c, uint8_t(n), g);
      return true;
    case edtInt16:
      if (!TextInteger(value, -32768, 32767, n)) return false;
      d.AddInt16(c, int16_t(n), g);
      return true;
    case edtInt:
      if (!TextInteger(value, INT32_MIN, INT32_MAX, n)) return false;
      d.AddInt(c, int32_t(n), g);
      return true;
    case edtInt64:
      if (!TextInteger(value, INT64_MIN, INT64_MAX, n)) return false;
      d.AddInt64(c, int64_t(n), g);
      return true;
    case edtSingle:
    case edtDouble:
      if (!TextDouble(value, x)) return false;
      if (type == edtSingle) d.AddSingle(c, float(x), g);
      else d.AddDouble(c, x, g);
      return true;
    case edtString: d.AddString(c, value, g); return true;
    case edtF2DPoint:
    case edtF3DPoint:
      if (!TextPoint(value, p)) return false;
      if (type == edtF2DPoint) d.AddPoint2D(c, {p.X, p.Y}, g);
      else d.AddPoint(c, p, g);
      return true;
    case edtBinary: {
      if (value.size() % 2 || value.size() > 2 * 255) return false;
      std::string bytes;
      for (std::size_t k = 0; k < value.size(); k += 2) {
        const char* hi = std::strchr(kHex, std::toupper(static_cast<unsigned char>(value[k])));
        const char* lo = std::strchr(kHex, std::toupper(static_cast<unsigned char>(value[k + 1])));
        if (!hi || !lo || !*hi || !*lo) return false;
        bytes += char(((hi - kHex) << 4) | (lo - kHex));
      }
      d.AddBinary(c, uint8_t(bytes.size()), bytes.data(), g);
      return true;
    }
    default: return false;
  }
}

void DataToXML(TciNode* node, const char* name, const TciCADExtendedData& d) {
  if (d.GetDataCount() == 0) return;
  TciNode* list = node->AddChildNV(name, "");
  for (int i = 0; i < d.GetDataCount(); ++i) {
    std::string value;
    if (!RecordText(d, i, value)) continue;
    TciNode* item = list->AddChildNV("Item", "");
    item->AddAttribNV("Code", std::to_string(d.GetDataCode(i)));
    item->AddAttribNV("Group", std::to_string(d.GetGroupCode(i)));
    item->AddAttribNV("Type", std::to_string(int(d.GetDataType(i))));
    item->AddAttribNV("Value", value);
  }
}

}  // namespace

int TciDXFField::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFDictionaryItem::ToXMLNode(node, modes);
  node->AddAttribNV("FieldCode", FieldCode);
  node->AddAttribNV("EvaluatorId", EvaluatorId);
  node->AddAttribNV("Expression", Expression);
  node->AddAttribNV("Format", Format);
  node->AddAttribNV("FormatFlag", FormatFlag ? "1" : "0");
  n += 5;
  std::vector<uint64_t> ids(ObjectIds.begin(), ObjectIds.end()), children;
  for (const TciDXFField* c : Children)
    if (c) children.push_back(c->GetHandle());
  if (!ids.empty()) {
    node->AddAttribNV("ObjectIds", HandlesText(ids));
    ++n;
  }
  if (!children.empty()) {
    node->AddAttribNV("ChildFields", HandlesText(children));
    ++n;
  }
  DataToXML(node, "CachedValue", CachedValue);
  DataToXML(node, "FieldData", FieldData);
  return n;
}

int TciDXFField::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) {
  const int r = TciDXFDictionaryItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id);
  if (isChild) {
    TciCADExtendedData* d = name == "CachedValue" ? &CachedValue : name == "FieldData" ? &FieldData : nullptr;
    if (!d) return -1;
    d->ClearData();
    for (int i = 0; i < node->GetChildNodeCount(); ++i) {
      TciNodeSample* item = node->GetChildNode(i);
      if (item->GetName() != "Item") {
        TciListObject::AddErrorUnsupported(report, true, item);
        continue;
      }
      if (!ReadRecord(*d, item)) return 1;
    }
    return 0;
  }
  const std::string v = modeltext::AttrText(node);
  if (name == "FieldCode") FieldCode = v;
  else if (name == "EvaluatorId") EvaluatorId = v;
  else if (name == "Expression") Expression = v;
  else if (name == "Format") Format = v;
  else if (name == "FormatFlag") {
    if (v != "0" && v != "1") return 1;
    FormatFlag = v == "1";
  } else if (name == "ObjectIds") {
    std::vector<uint64_t> ids;
    if (!TextHandles(v, ids)) return 1;
    ObjectIds.assign(ids.begin(), ids.end());
  } else if (name == "ChildFields") {
    if (!TextHandles(v, ChildHandles)) return 1;
  } else {
    return -1;
  }
  return 0;
}

int TciDXFFieldList::FromXMLSubEntities(TciNodeSample* node, TciNode* report) {
  // Every entry is named "FIELD": a field is found by its handle only (the
  // name would read every field into the first).
  for (int i = 0; i < node->GetChildNodeCount(); ++i) {
    TciNodeSample* c = node->GetChildNode(i);
    if (c->GetNodeType() != ntElement) continue;
    if (GetClassByXMLName(c->GetName()) != TciDXFField::StaticClass()) {
      TciListObject::AddErrorUnsupported(report, true, c);
      continue;
    }
    uint64_t h = 0;
    TciNodeSample* ha = c->GetAttributeByName("Handle");
    if (ha && modeltext::TextHandle(modeltext::AttrText(ha), h) && h != 0)
      if (TciDXFField* found = FindField(h)) {
        found->FromXML(static_cast<TciNode*>(c), report);
        continue;
      }
    auto* f = new TciDXFField;
    f->SetConverter(GetConverter());
    if (AddEntity(f) < 0) {
      delete f;
      continue;
    }
    if (f->FromXML(static_cast<TciNode*>(c), report) != 0) {
      RemoveEntity(f);
      delete f;
    }
  }
  LinkChildren();
  return 0;
}

void RegisterFieldClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFField::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFField); });
    AddClass(TciDXFFieldList::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFFieldList); });
  });
}

void TciFieldGroupReader::Read(TciDXFField& f, const TciFieldGroup& g, bool inBraces,
                               std::vector<uint64_t>& ownerHandles) {
  TciCADExtendedData* target = inValue_ ? &f.CachedValue : inDataSet_ ? &f.FieldData : nullptr;
  switch (g.Code) {
    case 1:
      if (target) target->AddString(1, g.Text, 1000);
      else f.EvaluatorId = g.Text;
      break;
    // A code longer than 250 characters goes on in 3 groups.
    case 2:
      code_ = g.Text;
      f.FieldCode = TrimBlanks(code_);
      break;
    case 3:
      code_ += g.Text;
      f.FieldCode = TrimBlanks(code_);
      break;
    case 4: f.Format = g.Text; break;
    case 6: f.FieldData.AddString(6, g.Text, 1000); break;
    case 7:
      inValue_ = true;
      inDataSet_ = false;
      f.CachedValue.AddString(7, g.Text, 1000);
      break;
    case 9:
    case 301:
      if (inValue_) f.CachedValue.AddString(int16_t(g.Code), g.Text, 1000);
      break;
    case 90:
    case 91:
      if (target) target->AddInt(int16_t(g.Code), g.Int, 1071);
      break;
    case 92:
      if (target) {
        expected_ = uint32_t(g.Int);
        buffer_.clear();
      }
      break;
    case 93: inDataSet_ = g.Int > 0; break;
    case 98:
      if (inValue_) f.CachedValue.AddInt(98, g.Int, 1071);
      break;
    case 100: subclass_ = g.Text == "AcDbField"; break;
    case 140:
      if (target) target->AddDouble(140, g.Real, 1040);
      break;
    case 310:
      buffer_ += g.Bytes;
      if (buffer_.size() == expected_) {
        // The record keeps its size in one byte.
        (inValue_ ? f.CachedValue : f.FieldData)
            .AddBinary(310, uint8_t(buffer_.size()), buffer_.data(), 1004);
        buffer_.clear();
        expected_ = 0;
      }
      break;
    case 330:
      if (inBraces) break;
      if (!subclass_) ownerHandles.clear();
      else if (target && !ownerHandles.empty()) target->AddInt64(330, int64_t(ownerHandles.back()), 1005);
      break;
    case 331: objectIds_.push_back(int64_t(g.Handle)); break;
    case 360:
      if (subclass_ && !inBraces && !target) f.ChildHandles.push_back(g.Handle);
      break;
    default: break;
  }
}

}  // namespace cadlib
