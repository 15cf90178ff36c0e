#include "cadlib/model/ci_text_fields.h"

#include <unordered_map>
#include <vector>

#include "cadlib/base/ci_fast_cast.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {

namespace {

// Every text, attribute and multi-line text under the blocks (attributes
// are children of their inserts).
template <class Visit>
void ForEachText(TciDXFConverter* conv, const Visit& visit) {
  TciDXFEntity* blocks = conv ? conv->Blocks() : nullptr;
  if (!blocks) return;
  std::vector<TciDXFEntity*> stack{blocks};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (auto* t = FastCast<TciDXFText>(e)) visit(t->ExtDictHandle, t->FieldHandle, t->Text);
    else if (auto* m = FastCast<TciDXFMText>(e)) visit(m->ExtDictHandle, m->FieldHandle, m->Text);
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (TciDXFEntity* c = e->GetEntity(i)) stack.push_back(c);
  }
}

uint64_t EntryHandle(const TciDXFDictionary* d, const char* name) {
  const int at = d ? d->IndexOfName(name) : -1;
  const TciDXFEntity* item = at >= 0 ? d->GetEntity(at) : nullptr;
  return item ? item->GetHandle() : 0;
}

}  // namespace

bool FieldCodeText(const TciDXFField& field, std::string& text) {
  static const std::string kOpen = "%<\\_FldIdx";
  const std::string& code = field.FieldCode;
  std::string out;
  std::size_t from = 0;
  bool any = false;
  for (std::size_t at = code.find(kOpen); at != std::string::npos; at = code.find(kOpen, from)) {
    std::size_t p = at + kOpen.size();
    while (p < code.size() && code[p] == ' ') ++p;
    std::size_t index = 0;
    bool digits = false;
    while (p < code.size() && code[p] >= '0' && code[p] <= '9' && index <= field.Children.size()) {
      index = index * 10 + std::size_t(code[p++] - '0');
      digits = true;
    }
    const std::size_t close = code.find(">%", p);
    if (!digits || close == std::string::npos || index >= field.Children.size() || !field.Children[index])
      return false;
    const TciCADExtendedData& v = field.Children[index]->CachedValue;
    bool found = false;
    for (int i = 0; i < v.GetDataCount() && !found; ++i)
      if (v.GetDataCode(i) == 301) {
        out += code.substr(from, at - from) + v.GetDataString(i);
        found = true;
      }
    if (!found) return false;
    from = close + 2;
    any = true;
  }
  if (!any) return false;
  text = out + code.substr(from);
  return true;
}

void LinkTextFields(TciDXFConverter* conv) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects) return;
  std::unordered_map<uint64_t, const TciDXFDictionary*> dictionaries;
  for (int i = 0; i < objects->GetCount(); ++i)
    if (auto* d = FastCast<const TciDXFDictionary>(objects->GetEntity(i)); d && d->GetHandle() != 0)
      dictionaries.emplace(d->GetHandle(), d);
  auto find = [&](uint64_t h) -> const TciDXFDictionary* {
    auto it = dictionaries.find(h);
    return it == dictionaries.end() ? nullptr : it->second;
  };
  ForEachText(conv, [&](uint64_t xdict, uint64_t& field, std::string&) {
    if (xdict == 0) return;
    const uint64_t h = EntryHandle(find(EntryHandle(find(xdict), "ACAD_FIELD")), "TEXT");
    if (h != 0) field = h;
  });
}

int ApplyTextFields(TciDXFConverter* conv) {
  const TciDXFFieldList* list = FindFieldList(conv);
  if (!list) return 0;
  int n = 0;
  ForEachText(conv, [&](uint64_t, uint64_t field, std::string& text) {
    const TciDXFField* f = field != 0 ? list->FindField(field) : nullptr;
    if (f && FieldCodeText(*f, text)) ++n;
  });
  return n;
}

}  // namespace cadlib
