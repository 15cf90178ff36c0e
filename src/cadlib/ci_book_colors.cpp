#include "cadlib/ci_book_colors.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "cadlib/ci_model_text.h"

namespace cadlib {

namespace {
const TClassInfo kPenTableItem{"TciDXFPenTableItem", TciDXFOwneredItem::StaticClass()};

/// Every entity below `root`, containers before their children.
template <class Proc>
void Walk(TciDXFEntity* root, Proc&& proc) {
  std::vector<TciDXFEntity*> stack{root};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    proc(e);
    for (int i = e->GetCount() - 1; i >= 0; --i) stack.push_back(e->GetEntity(i));
  }
}
}  // namespace

TClass TciDXFPenTableItem::StaticClass() { return &kPenTableItem; }

std::string BookColorName(const std::string& book, const std::string& color) {
  return book.empty() ? color : book + "$" + color;
}

TciDXFPenTableItem* BookColorByName(const TciDXFConverter* conv, const std::string& name) {
  TciDXFPenTableItem* found = nullptr;
  if (!conv || name.empty() || !conv->Objects()) return nullptr;
  const std::string wanted = modeltext::Upper(name);
  Walk(conv->Objects(), [&](TciDXFEntity* e) {
    auto* c = found ? nullptr : dynamic_cast<TciDXFPenTableItem*>(e);
    if (c && modeltext::Upper(c->GetName()) == wanted) found = c;
  });
  return found;
}

void LinkBookColors(TciDXFConverter* conv) {
  if (!conv || !conv->Objects()) return;
  std::unordered_map<std::string, TciDXFPenTableItem*> colors;
  Walk(conv->Objects(), [&](TciDXFEntity* e) {
    if (auto* c = dynamic_cast<TciDXFPenTableItem*>(e); c && !c->GetName().empty())
      colors.emplace(modeltext::Upper(c->GetName()), c);
  });
  if (colors.empty()) return;
  const auto link = [&](TciDXFEntity* e) {
    if (dynamic_cast<TciDXFPenTableItem*>(e)) return;
    const TciColorCAD c = e->GetColorCAD();
    if (c.AlbumString.empty()) return;
    auto it = colors.find(modeltext::Upper(c.AlbumString));
    if (it == colors.end()) return;
    e->SetColorCAD(it->second->GetColorCAD());
  };
  for (int i = 0; i < conv->GetCount(); ++i)
    if (conv->GetEntity(i) != conv->Objects()) Walk(conv->GetEntity(i), link);
}

void RegisterBookColorClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFPenTableItem::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFPenTableItem); });
  });
}

}  // namespace cadlib
