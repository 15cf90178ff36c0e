#include "platform/page_control.h"

#include <algorithm>

#include "platform/application.h"

namespace platform {

namespace {
int TabTextWidth(const std::string& caption) {
  int n = 0;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    ++n;
  }
  return n * 7 + 16;
}
}  // namespace

TabSheet::TabSheet(Component* owner) : Control(owner) {}

TabSheet::~TabSheet() {
  if (page_control_) page_control_->Remove(this);
}

void TabSheet::SetPageControl(PageControl* pc) {
  if (pc == page_control_) return;
  if (page_control_) page_control_->Remove(this);
  page_control_ = nullptr;
  SetParent(pc);
  if (pc) pc->Insert(this);
}

void TabSheet::SetTabVisible(bool v) {
  if (v == tab_visible_) return;
  tab_visible_ = v;
  if (page_control_) page_control_->PagesChanged();
}

int TabSheet::PageIndex() const {
  if (!page_control_) return -1;
  auto& p = page_control_->pages_;
  return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TabSheet::SetPageIndex(int i) {
  if (!page_control_) return;
  auto& p = page_control_->pages_;
  i = std::clamp(i, 0, static_cast<int>(p.size()) - 1);
  p.erase(std::find(p.begin(), p.end(), this));
  p.insert(p.begin() + i, this);
  page_control_->PagesChanged();
}

void TabSheet::SetImageIndex(int i) {
  if (i == image_index_) return;
  image_index_ = i;
  if (page_control_) page_control_->PagesChanged();
}

int TabSheet::TabIndex() const {
  if (!page_control_ || !tab_visible_) return -1;
  int n = 0;
  for (TabSheet* s : page_control_->pages_) {
    if (s == this) return n;
    if (s->tab_visible_) ++n;
  }
  return -1;
}

void TabSheet::TextChanged() {
  if (page_control_) page_control_->PagesChanged();
}

PageControl::PageControl(Component* owner) : Control(owner) { SetTabStop(true); }

PageControl::~PageControl() {
  for (TabSheet* s : pages_) s->page_control_ = nullptr;
}

void PageControl::Insert(TabSheet* page) {
  pages_.push_back(page);
  page->page_control_ = this;
  if (!active_) active_ = page;
  PlaceSheets();
  PagesChanged();
}

void PageControl::Remove(TabSheet* page) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  page->page_control_ = nullptr;
  if (active_ == page) {
    active_ = pages_.empty() ? nullptr : pages_.front();
    PlaceSheets();
  }
  PagesChanged();
}

void PageControl::PagesChanged() { SyncPeer(); }

int PageControl::TabHeight() const {
  if (WidgetsetHooks* ws = Application::Widgetset())
    if (const int strip = ws->TabStripHeight(); strip > 4) return strip - 4;
  return 20;
}

void PageControl::PlaceSheets() {
  int w = Width(), h = Height();
  for (TabSheet* s : pages_) {
    s->SetBounds(4, TabHeight() + 4, std::max(0, w - 8), std::max(0, h - TabHeight() - 8));
    s->SetVisible(s == active_);
  }
}

void PageControl::SetBounds(int left, int top, int width, int height) {
  Control::SetBounds(left, top, width, height);
  PlaceSheets();
}

void PageControl::SetActivePage(TabSheet* page) {
  if (page && page->page_control_ != this) return;
  if (page == active_) return;
  active_ = page;
  PlaceSheets();
  SyncPeer();
}

int PageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void PageControl::SetActivePageIndex(int i) {
  if (i < 0 || i >= PageCount()) SetActivePage(nullptr);
  else SetActivePage(pages_[i]);
}

void PageControl::SetMultiLine(bool v) {
  if (v == multi_line_) return;
  multi_line_ = v;
  SyncPeer();
}

void PageControl::SetImages(ImageList* images) {
  images_ = images;
  SyncPeer();
}

TabSheet* PageControl::PageForTab(int tab_index) const {
  if (tab_index < 0) return nullptr;
  int n = 0;
  for (TabSheet* s : pages_) {
    if (!s->TabVisible()) continue;
    if (n == tab_index) return s;
    ++n;
  }
  return nullptr;
}

TRect PageControl::TabRect(int tab_index) const {
  int x = 0, n = 0;
  for (TabSheet* s : pages_) {
    if (!s->TabVisible()) continue;
    int w = TabTextWidth(s->Caption());
    if (n == tab_index) return {x, 0, x + w, TabHeight()};
    x += w;
    ++n;
  }
  return {};
}

int PageControl::IndexOfTabAt(int x, int y) const {
  for (int i = 0; PageForTab(i); ++i)
    if (PtInRect(TabRect(i), {x, y})) return i;
  return -1;
}

bool PageControl::ClickTab(int tab_index) {
  TabSheet* page = PageForTab(tab_index);
  if (!Enabled() || !page || !page->Enabled() || page == active_) return false;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return false;
  SetActivePage(page);
  if (OnChange) OnChange(this);
  return true;
}

}  // namespace platform
