#include "platform/qt/form_adapter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include "platform/application.h"
#include "platform/menus.h"
#include "platform/qt/adapter.h"
#include "platform/qt/menu_adapter.h"

namespace platform::qt {
namespace {

class FormAdapter;

// The client area: reports size changes to the form and hosts the MDI area.
class ClientWidget : public QWidget {
 public:
  ClientWidget(Form& form, QWidget* parent) : QWidget(parent), form_(form) {
    setAutoFillBackground(true);
    setAcceptDrops(true);
  }
  QMdiArea* mdi = nullptr;
  /// Set while the adapter sizes the window: those sizes are not the user's.
  bool sizing = false;
  void PlaceMdiArea() {
    if (!mdi) return;
    // The MDI client takes what the docked controls leave, as Align does.
    int l = 0, t = 0, r = width(), b = height();
    for (int i = 0; i < form_.ControlCount(); ++i) {
      Control* c = form_.Controls(i);
      if (!c->Visible()) continue;
      switch (c->GetAlign()) {
        case Align::alTop: t = std::max(t, c->Top() + c->Height()); break;
        case Align::alBottom: b = std::min(b, c->Top()); break;
        case Align::alLeft: l = std::max(l, c->Left() + c->Width()); break;
        case Align::alRight: r = std::min(r, c->Left()); break;
        default: break;
      }
    }
    mdi->setGeometry(l, t, std::max(0, r - l), std::max(0, b - t));
    // A maximised child fills the area; its form takes the new size.
    for (QMdiSubWindow* sub : mdi->subWindowList()) {
      if (!sub->isMaximized() || !sub->isVisible()) continue;
      if (sub->geometry() != mdi->viewport()->rect()) sub->setGeometry(mdi->viewport()->rect());
      if (sub->layout()) sub->layout()->activate();
      if (auto* child = dynamic_cast<ClientWidget*>(sub->widget())) child->FollowMaximised();
    }
  }
  /// A maximised MDI child: the form takes the size of the client area.
  void FollowMaximised() {
    if (form_.GetWindowState() == WindowState::wsMaximized && !sizing &&
        (width() != form_.ClientWidth() || height() != form_.ClientHeight()))
      form_.SetClientSize(width(), height());
  }
  /// After the user resized the window: the form takes the new client size.
  void UserResized() {
    if (!sizing && (width() != form_.ClientWidth() || height() != form_.ClientHeight())) {
      form_.SetClientSize(width(), height());
      // The form has docked its controls anew only after it synced: the MDI
      // area takes what they leave now.
      PlaceMdiArea();
    }
  }
  /// After the window manager moved a window that is neither maximised nor
  /// minimised: the form takes its place (the top-left corner inside the frame).
  void UserMoved(QPoint at) {
    if (sizing || (at.x() == form_.Left() && at.y() == form_.Top())) return;
    form_.SetBounds(at.x(), at.y(), form_.ClientWidth(), form_.ClientHeight());
  }
  /// The window's state as the window manager (or the user through it) set
  /// it: the form takes it.
  void UserChangedState(Qt::WindowStates now) {
    if (sizing || (now & Qt::WindowFullScreen) || form_.FullScreen()) return;
    WindowState s = WindowState::wsNormal;
    if (now & Qt::WindowMinimized) s = WindowState::wsMinimized;
    else if (now & Qt::WindowMaximized) s = WindowState::wsMaximized;
    if (s != form_.GetWindowState()) form_.SetWindowState(s);
  }
 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    PlaceMdiArea();
    if (mdi) {
      // Once the form has docked its controls for the new size.
      QPointer<ClientWidget> self(this);
      QTimer::singleShot(0, this, [self] {
        if (self) self->PlaceMdiArea();
      });
    }
    if (form_.GetFormStyle() == FormStyle::fsMDIChild && form_.GetWindowState() != WindowState::wsNormal) {
      // A maximised child fills the client area: the form takes that size
      // (its restored bounds are kept by the adapter). A minimised one is
      // only its title bar.
      // (While Qt restores a maximised window its state changes first.)
      if (form_.GetWindowState() == WindowState::wsMaximized && !sizing && parentWidget() &&
          parentWidget()->isMaximized() &&
          (width() != form_.ClientWidth() || height() != form_.ClientHeight()))
        form_.SetClientSize(width(), height());
      return;
    }
    // A size that Qt imposed (layouts, the MDI area) is put back to the
    // form's, a few times at most so that a constraint cannot loop.
    if (!sizing && (width() != form_.ClientWidth() || height() != form_.ClientHeight()) && corrections_ < 3) {
      ++corrections_;
      QPointer<ClientWidget> self(this);
      QTimer::singleShot(0, this, [self] {
        if (self && self->form_.Peer()) self->form_.Peer()->Sync(self->form_);
      });
    } else if (width() == form_.ClientWidth() && height() == form_.ClientHeight()) {
      corrections_ = 0;
    }
  }
  int corrections_ = 0;
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (form_.AcceptFiles() && e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    std::vector<std::string> files;
    for (const QUrl& u : e->mimeData()->urls())
      if (u.isLocalFile()) files.push_back(FromQ(u.toLocalFile()));
    if (!files.empty()) form_.DropFiles(files);
    e->acceptProposedAction();
  }
 private:
  Form& form_;
};

// A window that is neither maximised, minimised nor full-screen: the only
// kind whose place and size are the form's own.
bool Plain(const QWidget& w) {
  return (w.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) == 0;
}

// Top-level windows hand the close box to the form (which may refuse).
template <class Base>
class FormWindow : public Base {
 public:
  explicit FormWindow(Form& form) : form_(form) {}
  ClientWidget* client = nullptr;
 protected:
  void resizeEvent(QResizeEvent* e) override {
    Base::resizeEvent(e);
    // Only the window system's resizes are the user's; ours follow the form.
    if (e->spontaneous() && client) client->UserResized();
  }
  void moveEvent(QMoveEvent* e) override {
    Base::moveEvent(e);
    // A window moved by the window manager stays where it was put: the form
    // learns its place, so that the next sync does not move it back (our
    // own moves set `sizing`). The place of a maximised or minimised window
    // is not its own.
    if (client && this->isWindow() && this->isVisible() && Plain(*this)) client->UserMoved(this->geometry().topLeft());
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    form_.Close();
  }
 public:
  void KeepFrameTitle() {
    QString want = ToQ(form_.Caption());
    Form* child = form_.ActiveMDIChild();
    if (child && child->GetWindowState() == WindowState::wsMaximized && !child->Caption().empty())
      want = QStringLiteral("%1 - [%2]").arg(want, ToQ(child->Caption()));
    if (this->windowTitle() != want) this->setWindowTitle(want);
  }
 protected:
  void changeEvent(QEvent* e) override {
    Base::changeEvent(e);
    // The title of an MDI frame is the form's, with the active child's in
    // brackets while that is maximised. Qt writes its own when a child is
    // maximised or activated, from a frame title it kept when that child
    // was first maximised, which may hold another child's name: it is put
    // back to what the windows are now.
    if (e->type() == QEvent::WindowTitleChange && form_.GetFormStyle() == FormStyle::fsMDIForm) KeepFrameTitle();
    if (e->type() == QEvent::WindowStateChange && this->isWindow() && client)
      client->UserChangedState(this->windowState());
    // A form hosted inside another form's control is not activated by the
    // window it sits in.
    if (e->type() == QEvent::ActivationChange && this->isWindow() && this->isActiveWindow()) form_.Activate();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // A key that reached the window itself (no control has the focus).
    if (std::uint16_t vk = KeyCodeOf(*e)) form_.KeyDown(vk, ShiftOf(e->modifiers()));
  }
 private:
  Form& form_;
};

class MdiChildWindow : public QMdiSubWindow {
 public:
  explicit MdiChildWindow(Form& form) : form_(form) {}
  ClientWidget* client = nullptr;
 protected:
  void resizeEvent(QResizeEvent* e) override {
    QMdiSubWindow::resizeEvent(e);
    // A sub-window is resized by the user with the mouse inside the frame.
    // A double click on the title bar maximises it with the button still
    // held: that size is the client area's, not one the user gave it (taken
    // as the user's, it became the window's restored size, past the client
    // area, and the form was put back to normal while Qt maximised it).
    if (QApplication::mouseButtons() != Qt::NoButton && client && !changing_state_ && Plain(*this))
      client->UserResized();
  }
  void changeEvent(QEvent* e) override {
    const bool state = e->type() == QEvent::WindowStateChange;
    const bool was = changing_state_;
    if (state) changing_state_ = true;
    QMdiSubWindow::changeEvent(e);
    if (state) changing_state_ = was;
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    form_.Close();
  }
 private:
  Form& form_;
  bool changing_state_ = false;  // while Qt maximises, minimises or restores it
};

class FormAdapter : public ControlAdapter {
 public:
  FormAdapter(Form& form, QWidget* window, ClientWidget* client)
      : ControlAdapter(form, window), client_(client) {}
  QWidget* Container() const override { return client_; }
  ClientWidget* client() const { return client_; }
  QEventLoop* modal_loop = nullptr;

  void SyncCommon() override {
    Form& f = static_cast<Form&>(GetControl());
    QWidget* w = Widget();
    w->setEnabled(f.Enabled());
    client_->setPalette(QPalette());
    if (!IsSystemColor(f.Color())) {
      QPalette p = client_->palette();
      p.setColor(QPalette::Window, ToQColor(f.Color()));
      client_->setPalette(p);
    }
    if (f.Cursor() != crDefault) client_->setCursor(ToQCursor(f.Cursor()));
  }

  void SyncKind() override {
    Form& f = static_cast<Form&>(GetControl());
    QWidget* w = Widget();
    w->setWindowTitle(ToQ(f.Caption()));
    auto* sub = dynamic_cast<QMdiSubWindow*>(w);
    Qt::WindowStates state = Qt::WindowNoState;
    if (f.GetWindowState() == WindowState::wsMinimized) state = Qt::WindowMinimized;
    if (f.GetWindowState() == WindowState::wsMaximized) state = Qt::WindowMaximized;
    if (f.FullScreen()) state = Qt::WindowFullScreen;
    if (sub) {
      // A drawing window: its state first (Qt restores its own geometry),
      // then the form's bounds while it is neither minimised nor maximised.
      // The MDI area keeps its own account of minimised and active windows
      // from the sub-window's signals, so they are not blocked here (the
      // form already has the state they report).
      const bool blocked = w->blockSignals(false);
      FollowChildState(f);
      if ((w->windowState() & ~Qt::WindowActive) != state && w->isVisible()) {
        if (state & Qt::WindowMinimized) sub->showMinimized();
        else if (state & Qt::WindowMaximized) sub->showMaximized();
        else sub->showNormal();
      }
      if (f.GetWindowState() == WindowState::wsNormal) {
        PlaceChild(f, *sub);
      } else if (f.GetWindowState() == WindowState::wsMaximized) {
        // The form takes the size of the client area it fills.
        if (sub->layout()) sub->layout()->activate();
        if (client_->width() != f.ClientWidth() || client_->height() != f.ClientHeight())
          f.SetClientSize(client_->width(), client_->height());
      } else if (f.GetWindowState() == WindowState::wsMinimized && w->isVisible()) {
        PlaceIcon(f, *sub);
      }
      w->blockSignals(blocked);
    } else {
      // A top-level window's state changes only when the program changed the
      // form's; one the window manager set (the user maximised or restored
      // it) has already come back to the form. A maximised, minimised or
      // full-screen window keeps the place and size the window system gave
      // it; so does one the program has just restored, whose normal bounds
      // the window system brings back and reports.
      const bool asked = state != applied_state_;
      const bool restored = asked && applied_state_ != Qt::WindowNoState && state == Qt::WindowNoState;
      applied_state_ = state;
      if (!f.Parent() && asked && (w->windowState() & ~Qt::WindowActive) != state && w->isVisible())
        w->setWindowState(state | (w->windowState() & Qt::WindowActive));
      // (A hidden window's place and size are those it gets back when it is
      // restored after being shown maximised.)
      const bool own_bounds = f.Parent() || !w->isVisible() || (Plain(*w) && !restored);
      QSize want(f.ClientWidth(), f.ClientHeight());
      if (own_bounds && client_->size() != want) {
        client_->sizing = true;
        if (auto* mw = dynamic_cast<QMainWindow*>(w)) {
          int extra_h = mw->menuWidget() ? mw->menuWidget()->sizeHint().height() : 0;
          mw->resize(want.width(), want.height() + extra_h);
        } else {
          w->resize(want);
        }
        client_->resize(want);
        client_->sizing = false;
      }
      if (f.Parent()) {
        PlaceHosted(f, *w);
      } else {
        if (!w->isWindow()) Unhost(*w);
        // The place is the window's own (without the frame): a frame whose
        // size the window system tells only after the window is shown must
        // not shift it from run to run.
        if (own_bounds && (f.Left() || f.Top()) && w->geometry().topLeft() != QPoint(f.Left(), f.Top())) {
          client_->sizing = true;
          w->setGeometry(QRect(QPoint(f.Left(), f.Top()), w->size()));
          client_->sizing = false;
        }
      }
    }
    if (client_->mdi) {
      ShowActiveChild(f);
      if (auto* frame = dynamic_cast<FormWindow<QMainWindow>*>(w)) frame->KeepFrameTitle();
    }
    // A child's caption or state is in its frame's title.
    if (sub && f.MDIParent())
      if (FormAdapter* fa = dynamic_cast<FormAdapter*>(f.MDIParent()->Peer()))
        if (auto* frame = dynamic_cast<FormWindow<QMainWindow>*>(fa->Widget())) frame->KeepFrameTitle();
    client_->setAcceptDrops(f.AcceptFiles());
    if (auto* mw = dynamic_cast<QMainWindow*>(w)) SyncMenuBar(*mw, f.Menu(), &f);
    client_->PlaceMdiArea();
    // The focus goes to the active control of the active window only: a
    // focused control activates its MDI child in Qt.
    if (f.ActiveControl() && (!sub || f.Active()))
      if (ControlAdapter* a = AdapterOf(*f.ActiveControl()); a && a->Widget() && !a->Widget()->hasFocus() && w->isVisible())
        a->Widget()->setFocus();
    if (modal_loop && f.ModalResult() != mrNone) modal_loop->quit();
  }

  /// The container a hosted form's window sits in: its parent control's
  /// (null while that has no widget yet).
  static QWidget* HostOf(const Form& f) {
    ControlAdapter* pa = f.Parent() ? AdapterOf(*f.Parent()) : nullptr;
    return pa ? pa->Container() : nullptr;
  }

 private:
  // A form placed on another control (a form panel) is a child widget of
  // that control at the form's bounds, shown with the form.
  void PlaceHosted(Form& f, QWidget& w) {
    QWidget* host = HostOf(f);
    if (!host) {
      w.hide();
      return;
    }
    if (w.parentWidget() != host || w.isWindow()) {
      ClearFocusInside(w);
      w.setParent(host, Qt::Widget);
    }
    w.setFocusPolicy(Qt::StrongFocus);
    w.setGeometry(f.Left(), f.Top(), f.ClientWidth(), f.ClientHeight());
    w.setVisible(f.Visible());
  }
  // The window the widget leaves keeps no focus inside it.
  static void ClearFocusInside(QWidget& w) {
    QWidget* focus = w.window()->focusWidget();
    if (focus && (focus == &w || w.isAncestorOf(focus))) focus->clearFocus();
  }
  // A form given back by its host is a window of its own again.
  void Unhost(QWidget& w) {
    const bool visible = w.isVisible();
    ClearFocusInside(w);
    w.setParent(nullptr, dynamic_cast<QDialog*>(&w) ? Qt::Dialog : Qt::Window);
    w.setFocusPolicy(Qt::NoFocus);
    if (visible) w.show();
  }
  // The restored bounds of a child while it is minimised or maximised
  // (a maximised child's form takes the client area's size); they come back
  // when it is restored, whoever restores it.
  void FollowChildState(Form& f) {
    const WindowState now = f.GetWindowState();
    if (now == shown_state_) return;
    if (shown_state_ == WindowState::wsNormal) {
      normal_ = {f.Left(), f.Top(), f.Left() + f.ClientWidth(), f.Top() + f.ClientHeight()};
      has_normal_ = true;
    } else if (now == WindowState::wsNormal && has_normal_) {
      f.SetBounds(normal_.Left, normal_.Top, normal_.Width(), normal_.Height());
    }
    shown_state_ = now;
  }
  void PlaceChild(Form& f, QMdiSubWindow& sub) {
    QSize want(f.ClientWidth(), f.ClientHeight());
    if (client_->size() != want) {
      client_->sizing = true;
      // The frame's own size is known only once it is laid out.
      for (int i = 0; i < 3 && client_->size() != want; ++i) {
        sub.resize(sub.size() + want - client_->size());
        if (sub.layout()) sub.layout()->activate();
      }
      client_->sizing = false;
    }
    f.SetFrameSize(sub.width() - client_->width(), sub.height() - client_->height());
    sub.move(f.Left(), f.Top());
  }
  // A minimised child is a title bar along the bottom of the client area,
  // in its slot among the minimised children, left to right, rows upwards.
  void PlaceIcon(Form& f, QMdiSubWindow& sub) {
    const int slot = f.IconIndex();
    QMdiArea* area = sub.mdiArea();
    if (slot < 0 || !area) return;
    const QSize icon = sub.size();
    const int width = area->viewport()->width();
    const int per_row = std::max(1, width / std::max(1, icon.width()));
    sub.move((slot % per_row) * icon.width(), area->viewport()->height() - (slot / per_row + 1) * icon.height());
  }
  // The frame shows its active child as Qt's active sub-window.
  void ShowActiveChild(Form& frame) {
    Form* child = frame.ActiveMDIChild();
    FormAdapter* a = child ? dynamic_cast<FormAdapter*>(child->Peer()) : nullptr;
    auto* sub = a ? dynamic_cast<QMdiSubWindow*>(a->Widget()) : nullptr;
    if (sub && sub->isVisible() && client_->mdi->activeSubWindow() != sub) client_->mdi->setActiveSubWindow(sub);
  }

  ClientWidget* client_;
  Qt::WindowStates applied_state_ = Qt::WindowNoState;  // a top-level window's, as last asked
  WindowState shown_state_ = WindowState::wsNormal;
  TRect normal_;
  bool has_normal_ = false;
};

FormAdapter* FormAdapterOf(const Form& f) { return dynamic_cast<FormAdapter*>(f.Peer()); }

}  // namespace

QWidget* FormClient(const Form& form) {
  FormAdapter* a = FormAdapterOf(form);
  return a ? a->client() : nullptr;
}

QWidget* EnsureFormWindow(Form& form) {
  if (FormAdapter* a = FormAdapterOf(form)) return a->Widget();
  AutoArrange(form);
  QWidget* window = nullptr;
  ClientWidget* client = nullptr;
  Form* frame = form.MDIParent();
  if (form.GetFormStyle() == FormStyle::fsMDIChild && frame) {
    EnsureFormWindow(*frame);
    FormAdapter* fa = FormAdapterOf(*frame);
    auto* sub = new MdiChildWindow(form);
    client = new ClientWidget(form, sub);
    client->sizing = true;
    sub->client = client;
    sub->setWidget(client);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    fa->client()->mdi->addSubWindow(sub);
    // The window's own buttons (minimise, maximise, restore) change the
    // form's state; our own changes arrive with the signals blocked.
    Form* child = &form;
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, [child](Qt::WindowStates, Qt::WindowStates now) {
      WindowState s = WindowState::wsNormal;
      if (now & Qt::WindowMinimized) s = WindowState::wsMinimized;
      else if (now & Qt::WindowMaximized) s = WindowState::wsMaximized;
      if (s != child->GetWindowState()) child->SetWindowState(s);
    });
    window = sub;
  } else if (form.GetBorderStyle() == BorderStyle::bsDialog && !form.Menu()) {
    auto* dlg = new FormWindow<QDialog>(form);
    client = new ClientWidget(form, dlg);
    client->sizing = true;
    dlg->client = client;
    dlg->setSizeGripEnabled(false);
    window = dlg;
  } else {
    auto* mw = new FormWindow<QMainWindow>(form);
    client = new ClientWidget(form, mw);
    client->sizing = true;
    mw->client = client;
    mw->setCentralWidget(client);
    window = mw;
  }
  if (form.GetFormStyle() == FormStyle::fsMDIForm) {
    client->mdi = new QMdiArea(client);
    // Like the MDI client of the class library, the area scrolls to a
    // window that lies partly beyond it.
    client->mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    client->mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The children's states are the forms': activating a child neither
    // restores the maximised one it replaces nor maximises it in turn (a
    // drawing opened while another is maximised opens maximised in front,
    // and the other stays maximised behind it).
    client->mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    Form* frame_form = &form;
    QObject::connect(client->mdi, &QMdiArea::subWindowActivated, [frame_form](QMdiSubWindow* sub) {
      if (!sub) return;
      for (int i = 0; i < frame_form->MDIChildCount(); ++i)
        if (FormAdapterOf(*frame_form->MDIChildren(i)) &&
            FormAdapterOf(*frame_form->MDIChildren(i))->Widget() == sub)
          frame_form->MDIChildren(i)->Activate();
    });
    client->mdi->show();
  }
  window->resize(std::max(form.ClientWidth(), 1), std::max(form.ClientHeight(), 1));
  client->resize(std::max(form.ClientWidth(), 1), std::max(form.ClientHeight(), 1));
  auto adapter = std::make_unique<FormAdapter>(form, window, client);
  FormAdapter* raw = adapter.get();
  form.SetPeer(std::move(adapter));
  for (int i = 0; i < form.ControlCount(); ++i) Realize(*form.Controls(i), client);
  client->sizing = false;
  raw->Sync(form);
  return window;
}

void ShowFormWindow(Form& form) {
  QWidget* w = EnsureFormWindow(form);
  FormAdapter* a = FormAdapterOf(form);
  if (form.Parent()) {
    // A hosted form shows inside its host once that has its widget.
    a->Sync(form);
    return;
  }
  // Showing lays the window out; the sizes that come from that are Qt's,
  // not the user's, so the form's own size is put back afterwards.
  a->client()->sizing = true;
  if (form.GetWindowState() == WindowState::wsMaximized) w->showMaximized();
  else if (form.FullScreen()) w->showFullScreen();
  else w->show();
  QCoreApplication::sendPostedEvents();
  a->client()->sizing = false;
  a->Sync(form);
  w->raise();
}

int RunModal(Form& form) {
  QWidget* w = EnsureFormWindow(form);
  FormAdapter* a = FormAdapterOf(form);
  // The window the user worked in gets the keyboard back when the dialog
  // goes: a window manager may leave the focus on the hidden dialog, and
  // the main window's keys (F7 and the rest) would go nowhere until a click.
  QPointer<QWidget> before = QApplication::activeWindow();
  if (!before) before = w->parentWidget() ? w->parentWidget()->window() : nullptr;
  w->setWindowModality(Qt::ApplicationModal);
  ShowFormWindow(form);
  QEventLoop loop;
  a->modal_loop = &loop;
  for (;;) {
    if (form.ModalResult() == mrNone) loop.exec();
    if (form.ModalResult() == mrNone) continue;
    if (form.CloseModal()) break;
  }
  a->modal_loop = nullptr;
  w->hide();
  w->setWindowModality(Qt::NonModal);
  if (before && before != w && before->isVisible()) before->activateWindow();
  return form.ModalResult();
}

}  // namespace platform::qt
