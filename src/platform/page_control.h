#pragma once
// Page control with tab sheets. Changing the page by the user asks
// OnChanging, then fires OnChange; setting ActivePage from code fires neither.
#include <vector>

#include "platform/control.h"

namespace platform {

class PageControl;
class ImageList;

class TabSheet : public Control {
 public:
  explicit TabSheet(Component* owner);
  ~TabSheet() override;
  const char* ClassName() const override { return "TTabSheet"; }
  bool IsContainer() const override { return true; }
  PageControl* GetPageControl() const { return page_control_; }
  /// Puts the sheet into a page control (at the end), or out with null.
  void SetPageControl(PageControl* pc);
  bool TabVisible() const { return tab_visible_; }
  void SetTabVisible(bool v);
  int PageIndex() const;
  void SetPageIndex(int i);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  /// The sheet's index among the visible tabs, or -1.
  int TabIndex() const;
 protected:
  void TextChanged() override;
 private:
  friend class PageControl;
  PageControl* page_control_ = nullptr;
  bool tab_visible_ = true;
  int image_index_ = -1;
};

class PageControl : public Control {
 public:
  explicit PageControl(Component* owner);
  ~PageControl() override;
  const char* ClassName() const override { return "TPageControl"; }
  bool IsContainer() const override { return true; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TabSheet* Pages(int i) const { return pages_.at(static_cast<std::size_t>(i)); }
  TabSheet* ActivePage() const { return active_; }
  void SetActivePage(TabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  bool MultiLine() const { return multi_line_; }
  void SetMultiLine(bool v);
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images);
  /// The visible tab at client point p (index among visible tabs), or -1.
  int IndexOfTabAt(int x, int y) const;
  /// The sheet of the visible tab `tab_index`, or null.
  TabSheet* PageForTab(int tab_index) const;
  /// The user clicks a visible tab: a disabled sheet and OnChanging may
  /// refuse; then the page changes and OnChange fires. Returns whether the
  /// page changed.
  bool ClickTab(int tab_index);
  /// Bounds of a visible tab in a single row of tabs (headless geometry).
  TRect TabRect(int tab_index) const;
  /// The height of a tab: 20 headless; under a widgetset what its tab
  /// strip needs (the strip is TabHeight() + 4 high).
  int TabHeight() const;
  std::function<void(Component* Sender, bool& AllowChange)> OnChanging;
  void SetBounds(int left, int top, int width, int height) override;
 private:
  void PlaceSheets();
  friend class TabSheet;
  void Insert(TabSheet* page);
  void Remove(TabSheet* page);
  void PagesChanged();
  std::vector<TabSheet*> pages_;
  TabSheet* active_ = nullptr;
  bool multi_line_ = false;
  ImageList* images_ = nullptr;
};

}  // namespace platform
