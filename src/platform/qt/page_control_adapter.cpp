#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabBar>

#include "platform/bitmap.h"
#include "platform/page_control.h"
#include "platform/qt/bitmap_image.h"
#include "platform/qt/adapter.h"

namespace platform::qt {
namespace {

// A tab bar over the sheets; the sheets are child widgets placed and shown
// by the component (only the active one is visible).
class PageControlAdapter : public ControlAdapter {
 public:
  PageControlAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QWidget(parent)) {
    auto& pc = static_cast<PageControl&>(c);
    tabs_ = new QTabBar(Widget());
    tabs_->setDrawBase(true);
    tabs_->setMouseTracking(true);
    QObject::connect(tabs_, &QTabBar::tabBarClicked, [this, &pc](int i) {
      pc.ClickTab(i);
      Sync(pc);  // a refused change shows the old tab again
    });
    // The component sees the mouse over the tabs; the tab bar still needs
    // the presses to report its clicks.
    RouteInput(tabs_, true, false, true);
  }
  void SyncKind() override {
    auto& pc = static_cast<PageControl&>(GetControl());
    QSignalBlocker block(tabs_);
    int n = 0;
    for (int i = 0; i < pc.PageCount(); ++i) {
      TabSheet* s = pc.Pages(i);
      if (!s->TabVisible()) continue;
      if (n < tabs_->count()) tabs_->setTabText(n, CaptionToQ(s->Caption()));
      else tabs_->addTab(CaptionToQ(s->Caption()));
      tabs_->setTabEnabled(n, s->Enabled());
      // The sheet's picture from the control's image list, beside its caption.
      const Bitmap* picture = pc.Images() && s->ImageIndex() >= 0 ? pc.Images()->Get(s->ImageIndex()) : nullptr;
      tabs_->setTabIcon(n, picture ? QIcon(QPixmap::fromImage(ToQImage(*picture))) : QIcon());
      if (picture) tabs_->setIconSize(QSize(pc.Images()->Width(), pc.Images()->Height()));
      ++n;
    }
    while (tabs_->count() > n) tabs_->removeTab(tabs_->count() - 1);
    tabs_->setGeometry(0, 0, pc.Width(), pc.TabHeight() + 4);
    tabs_->setCurrentIndex(pc.ActivePage() ? pc.ActivePage()->TabIndex() : -1);
    tabs_->raise();
  }
 private:
  QTabBar* tabs_;
};

class TabSheetAdapter : public ControlAdapter {
 public:
  TabSheetAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QWidget(parent)) {
    Widget()->setAutoFillBackground(true);
    RouteInput(Widget(), true, false);
  }
  void SyncKind() override {
    // The sheet's tab (its caption, whether it is enabled) is the tab bar's.
    auto& sheet = static_cast<TabSheet&>(GetControl());
    if (PageControl* pc = sheet.GetPageControl(); pc && pc->Peer()) pc->Peer()->Sync(*pc);
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakePageControlAdapter(Control& c, QWidget* parent) {
  return std::make_unique<PageControlAdapter>(c, parent);
}
std::unique_ptr<ControlAdapter> MakeTabSheetAdapter(Control& c, QWidget* parent) {
  return std::make_unique<TabSheetAdapter>(c, parent);
}

}  // namespace platform::qt
