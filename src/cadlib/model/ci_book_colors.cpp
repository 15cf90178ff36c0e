#include "cadlib/model/ci_book_colors.h"

#include <unordered_map>
#include <vector>

#include "cadlib/model/ci_model_text.h"

namespace cadlib {

namespace {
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

bool IsBookColor(const TciDXFEntity* e) {
  return e && e->ClassType() == TciDXFPenTableItem::StaticClass();
}

std::string BookColorName(const std::string& book, const std::string& color) {
  return book.empty() ? color : book + "$" + color;
}

TciDXFPenTableItem* BookColorByName(const TciDXFConverter* conv, const std::string& name) {
  TciDXFPenTableItem* found = nullptr;
  if (!conv || name.empty() || !conv->Objects()) return nullptr;
  const std::string wanted = modeltext::Upper(name);
  Walk(conv->Objects(), [&](TciDXFEntity* e) {
    auto* c = found || !IsBookColor(e) ? nullptr : static_cast<TciDXFPenTableItem*>(e);
    if (c && modeltext::Upper(c->GetName()) == wanted) found = c;
  });
  return found;
}

void LinkBookColors(TciDXFConverter* conv) {
  if (!conv || !conv->Objects()) return;
  std::unordered_map<std::string, TciDXFPenTableItem*> colors;
  Walk(conv->Objects(), [&](TciDXFEntity* e) {
    if (IsBookColor(e) && !e->GetName().empty())
      colors.emplace(modeltext::Upper(e->GetName()), static_cast<TciDXFPenTableItem*>(e));
  });
  if (colors.empty()) return;
  const auto link = [&](TciDXFEntity* e) {
    if (IsBookColor(e)) return;
    const TciColorCAD c = e->GetColorCAD();
    if (c.AlbumString.empty()) return;
    auto it = colors.find(modeltext::Upper(c.AlbumString));
    if (it == colors.end()) return;
    e->SetColorCAD(it->second->GetColorCAD());
  };
  for (int i = 0; i < conv->GetCount(); ++i)
    if (conv->GetEntity(i) != conv->Objects()) Walk(conv->GetEntity(i), link);
}

}  // namespace cadlib
