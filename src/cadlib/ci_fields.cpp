#include "cadlib/ci_fields.h"

#include <algorithm>
#include <unordered_map>

#include "cadlib/ci_model.h"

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
  const auto a = FieldCode.find(EvaluatorId);
  if (a != std::string::npos) {
    // The position is that in the code; the expression lost only its
    // leading blanks, as the code is read from its first character on.
    const std::size_t lead = FieldCode.find_first_not_of(' ');
    const std::size_t from = a + EvaluatorId.size() - (lead == std::string::npos ? 0 : lead);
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
