#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include "platform/hint_text.h"
#include "platform/bitmap.h"
#include "platform/menus.h"
#include "platform/qt/adapter.h"
#include "platform/qt/bitmap_image.h"
#include "platform/tool_bar.h"

namespace platform::qt {
namespace {

// A bar too narrow for its buttons shows the style's overflow button (the
// chevron of Qt's own tool bars) at its right end; its menu holds the
// buttons the bar had no room for, as they are when it opens.
class ToolBarAdapter : public ControlAdapter {
 public:
  ToolBarAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QWidget(parent)) {
    Widget()->setAutoFillBackground(true);
    chevron_ = new QToolButton(Widget());
    chevron_->setObjectName("qt_toolbar_ext_button");
    chevron_->setAutoRaise(true);
    chevron_->setIcon(Widget()->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    chevron_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(chevron_);
    chevron_->setMenu(menu);
    auto& bar = static_cast<ToolBar&>(c);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &bar] { FillOverflowMenu(*menu, bar); });
    chevron_->hide();
  }
  void SyncKind() override {
    auto& bar = static_cast<ToolBar&>(GetControl());
    const TRect r = bar.OverflowButtonRect();
    chevron_->setVisible(!bar.OverflowButtons().empty());
    chevron_->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    chevron_->raise();
  }

 private:
  static void FillOverflowMenu(QMenu& menu, ToolBar& bar) {
    menu.clear();
    for (ToolButton* b : bar.OverflowButtons()) {
      if (b->Style() == ToolButtonStyle::tbsSeparator || b->Style() == ToolButtonStyle::tbsDivider) {
        menu.addSeparator();
        continue;
      }
      QString text = CaptionToQ(b->Caption());
      if (text.isEmpty()) text = ToQ(GetShortHint(b->Hint()));
      QAction* a = menu.addAction(text);
      a->setCheckable(b->Down());
      a->setChecked(b->Down());
      a->setEnabled(b->Enabled());
      a->setToolTip(ToQ(GetShortHint(b->Hint())));
      QObject::connect(a, &QAction::triggered, &menu, [b] { b->Click(); });
    }
  }
  QToolButton* chevron_;
};

class ToolButtonAdapter : public ControlAdapter {
 public:
  ToolButtonAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QToolButton(parent)) {
    auto* w = static_cast<QToolButton*>(Widget());
    auto& b = static_cast<ToolButton&>(c);
    // The component decides Down; the widget only shows it.
    QObject::connect(w, &QToolButton::clicked, [&b] { b.Click(); });
    RouteInput(w, false, false);
  }
  void SyncKind() override {
    auto& b = static_cast<ToolButton&>(GetControl());
    auto* w = static_cast<QToolButton*>(Widget());
    bool sep = b.Style() == ToolButtonStyle::tbsSeparator || b.Style() == ToolButtonStyle::tbsDivider;
    w->setAutoRaise(b.Flat());
    w->setCheckable(true);
    w->setChecked(b.Down());
    w->setEnabled(b.Enabled() && !sep);
    if (b.Overflowed()) w->hide();
    ImageList* images = b.Images();
    auto* bar = dynamic_cast<ToolBar*>(b.Parent());
    if (!images && bar) images = bar->Images();
    const Bitmap* img = images && b.ImageIndex() >= 0 ? images->Get(b.ImageIndex()) : nullptr;
    if (img) {
      w->setIcon(QIcon(QPixmap::fromImage(ToQImage(*img))));
      w->setIconSize(QSize(images->Width(), images->Height()));
    } else {
      w->setIcon(QIcon());
    }
    bool captions = !img || (bar && bar->ShowCaptions());
    w->setText(sep ? QString() : (captions ? CaptionToQ(b.Caption()) : QString()));
    w->setToolButtonStyle(img && captions ? Qt::ToolButtonTextUnderIcon
                                          : (img ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly));
    w->setPopupMode(b.Style() == ToolButtonStyle::tbsDropDown ? QToolButton::MenuButtonPopup
                                                               : QToolButton::DelayedPopup);
    if (b.Style() == ToolButtonStyle::tbsDropDown && !arrow_connected_) {
      // Qt shows the arrow's menu only when the button has one: an empty
      // stand-in is given, and as it is about to open it closes again and
      // the button's own drop-down menu opens instead.
      arrow_connected_ = true;
      auto* standIn = new QMenu(w);
      w->setMenu(standIn);
      QObject::connect(standIn, &QMenu::aboutToShow, standIn, [standIn, &b] {
        QMetaObject::invokeMethod(standIn, &QMenu::close, Qt::QueuedConnection);
        QMetaObject::invokeMethod(standIn, [&b] { b.ArrowClick(); }, Qt::QueuedConnection);
      });
    }
  }
 private:
  bool arrow_connected_ = false;
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeToolBarAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ToolBarAdapter>(c, parent);
}
std::unique_ptr<ControlAdapter> MakeToolButtonAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ToolButtonAdapter>(c, parent);
}

}  // namespace platform::qt
