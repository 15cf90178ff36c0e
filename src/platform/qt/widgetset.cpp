#include "platform/qt/widgetset.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/numbers.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/paint_messages.h"
#include "platform/screen_metrics.h"
#include "platform/qt/adapter.h"
#include "platform/qt/clipboard_backend.h"
#include "platform/qt/dialog_backend.h"
#include "platform/qt/find_dialog_adapter.h"
#include "platform/qt/form_adapter.h"
#include "platform/qt/menu_adapter.h"
#include "platform/qt/program_style.h"
#include "platform/timer.h"

namespace platform::qt {
namespace {

// Keeps the layer's mouse position (Screen::CursorPos) where the pointer is:
// every press, release and move the application sees tells it, also those
// on widgets whose input the program does not handle itself (a tool button
// that opens a box at the pointer).
class CursorTracker : public QObject {
 public:
  bool eventFilter(QObject* /*watched*/, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        const QPointF g = static_cast<QMouseEvent*>(e)->globalPosition();
        Screen::SetCursorPos({static_cast<int>(g.x()), static_cast<int>(g.y())});
        break;
      }
      default: break;
    }
    return false;
  }
};

// A timer's QTimer; lives and dies with the timer component.
class TimerPeer : public ComponentPeer {
 public:
  explicit TimerPeer(Timer& t) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [&t] { t.Fire(); });
  }
  void Sync(Component& c) override {
    auto& t = static_cast<Timer&>(c);
    if (t.Enabled() && t.Interval() > 0) timer_.start(t.Interval());
    else timer_.stop();
  }
 private:
  QTimer timer_;
};

class Hooks : public WidgetsetHooks {
 public:
  void ShowForm(Form& form) override { ShowFormWindow(form); }
  void HideForm(Form& form) override {
    if (ControlAdapter* a = AdapterOf(form); a && a->Widget()) a->Widget()->hide();
  }
  void ControlAdded(Control& control) override {
    Control* parent = control.Parent();
    if (!parent) return;
    ControlAdapter* pa = AdapterOf(*parent);
    // A parent without widgets, or one whose children wait for its show,
    // builds this one with the rest, in their order.
    if (!pa) return;
    if (ControlAdapter* a = AdapterOf(control)) {
      a->Widget()->setParent(pa->Container());
      a->Sync(control);
      a->Widget()->setVisible(control.Visible());
      return;
    }
    if (ChildrenWaitForShow(*parent)) return;
    Realize(control, pa->Container());
  }
  void TimerChanged(Timer& timer) override {
    if (!timer.Peer()) timer.SetPeer(std::make_unique<TimerPeer>(timer));
    else timer.Peer()->Sync(timer);
  }
  void ProcessEvents() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Show what was drawn on drawing surfaces outside their paint events.
    ShowPaintBoxDrawing();
  }
  void ProcessPaintEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ShowPaintBoxDrawing();
  }
  void CursorChanged(int cursor) override {
    if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    if (cursor != crDefault) QGuiApplication::setOverrideCursor(ToQCursor(cursor));
  }
  void ShowPopup(PopupMenu& menu, int x, int y) override { ShowPopupMenu(menu, x, y); }
  bool ClientToScreen(const Control& control, TPoint& p) override {
    ControlAdapter* a = AdapterOf(control);
    if (!a || !a->Widget()) return false;
    const QPoint g = a->Widget()->mapToGlobal(QPoint(p.x, p.y));
    p = {g.x(), g.y()};
    return true;
  }
  void ShowFindDialog(FindDialog& dialog, bool show) override { qt::ShowFindDialog(dialog, show); }
  int TabStripHeight() override {
    // What the style gives a tab bar with one tab of text, measured again
    // only when the application's font has changed.
    static QString font_key;
    static int height = 0;
    const QString key = QApplication::font().key();
    if (height == 0 || key != font_key) {
      QTabBar bar;
      bar.addTab(QStringLiteral("Xg"));
      height = bar.sizeHint().height();
      font_key = key;
    }
    return height;
  }
  ShiftState KeyboardState() override {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ShiftModifier ? ssShift : 0u) | (m & Qt::ControlModifier ? ssCtrl : 0u) |
           (m & Qt::AltModifier ? ssAlt : 0u);
  }
  ShiftState ButtonState() override {
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    return (b & Qt::LeftButton ? ssLeft : 0u) | (b & Qt::RightButton ? ssRight : 0u) |
           (b & Qt::MiddleButton ? ssMiddle : 0u);
  }
};

}  // namespace

struct Widgetset::Impl {
  std::unique_ptr<QApplication> app;
  Hooks hooks;
  QtDialogBackend dialogs;
  QtClipboardBackend clipboard;
  CursorTracker cursor;
};

Widgetset::Widgetset(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  if (!QApplication::instance()) impl_->app = std::make_unique<QApplication>(argc, argv);
  ProgramStyle::Install();
  // Qt set LC_ALL from the environment; numbers in files keep their ".".
  KeepCNumericLocale();
  if (QScreen* s = QGuiApplication::primaryScreen()) Screen::SetSize(s->geometry().width(), s->geometry().height());
  Application::SetWidgetset(&impl_->hooks);
  QCoreApplication::instance()->installEventFilter(&impl_->cursor);
  // The primary screen's metrics in device pixels; a screen that tells no
  // physical size (virtual displays) is measured by its logical resolution.
  SetScreenMetricsSource([] {
    ScreenMetrics m;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return m;
    const double ratio = s->devicePixelRatio();
    m.width_px = static_cast<int>(s->geometry().width() * ratio + 0.5);
    m.height_px = static_cast<int>(s->geometry().height() * ratio + 0.5);
    m.logical_dpi_x = static_cast<int>(s->logicalDotsPerInchX() + 0.5);
    m.logical_dpi_y = static_cast<int>(s->logicalDotsPerInchY() + 0.5);
    if (m.logical_dpi_x <= 0) m.logical_dpi_x = 96;
    if (m.logical_dpi_y <= 0) m.logical_dpi_y = 96;
    const QSizeF mm = s->physicalSize();
    m.width_mm = mm.width() > 0 ? mm.width() : m.width_px * 25.4 / m.logical_dpi_x;
    m.height_mm = mm.height() > 0 ? mm.height() : m.height_px * 25.4 / m.logical_dpi_y;
    return m;
  });
  SetPaintMessagePump([this] { impl_->hooks.ProcessPaintEvents(); });
  SetDialogBackend(&impl_->dialogs);
  SetClipboardBackend(&impl_->clipboard);
}

Widgetset::~Widgetset() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(&impl_->cursor);
  Application::SetWidgetset(nullptr);
  SetScreenMetricsSource(nullptr);
  SetPaintMessagePump(nullptr);
  SetDialogBackend(nullptr);
  SetClipboardBackend(nullptr);
}

int Widgetset::Run() {
  Form* main = Application::MainForm();
  if (main && !main->Visible()) main->ShowForm();
  while (!Application::Terminated() && Application::MainForm() && Application::MainForm()->Visible()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Application::ProcessMessages();
  }
  return 0;
}

QWidget* Widgetset::WindowOf(Form& form) { return EnsureFormWindow(form); }

namespace {

// The program's picture drawn from its SVG file at each size asked for (a
// window's title bar, the task bar, a drawing window's corner), once per
// size and mode: an SVG file icon would load Qt's icon-engine plugin.
class ProgramIconEngine : public QIconEngine {
 public:
  explicit ProgramIconEngine(std::shared_ptr<QSvgRenderer> svg) : svg_(std::move(svg)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
    if (size.isEmpty()) return {};
    const auto key = std::make_tuple(size.width(), size.height(), int(mode));
    if (auto found = drawn_.find(key); found != drawn_.end()) return found->second;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg_->render(&painter);
    painter.end();
    QPixmap out = QPixmap::fromImage(std::move(picture));
    if (mode != QIcon::Normal) {
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, out, &option);
      if (!generated.isNull()) out = generated;
    }
    return drawn_.emplace(key, out).first->second;
  }
  QIconEngine* clone() const override { return new ProgramIconEngine(svg_); }
  QString key() const override { return QStringLiteral("qzcad8-program"); }

 private:
  std::shared_ptr<QSvgRenderer> svg_;
  std::map<std::tuple<int, int, int>, QPixmap> drawn_;
};

}  // namespace

bool SetProgramIcon(const std::string& programFolder) {
  QIcon icon = QIcon::fromTheme(QStringLiteral("qzcad8"));
  if (icon.isNull()) {
    auto svg = std::make_shared<QSvgRenderer>(QString::fromStdString(programFolder + "Icons/qzcad8.svg"));
    if (!svg->isValid()) return false;
    icon = QIcon(new ProgramIconEngine(std::move(svg)));
  }
  // A theme's entry without a readable file still makes an icon, one that
  // draws nothing.
  if (icon.pixmap(32).isNull()) return false;
  QApplication::setWindowIcon(icon);
  return true;
}

}  // namespace platform::qt
