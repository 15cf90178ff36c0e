#include "platform/form.h"

#include <algorithm>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/std_controls.h"

namespace platform {

Form::Form(Component* owner) : Control(owner) {
  InitVisible(false);
  Screen::AddForm(this);
}

Form::~Form() {
  DestroyComponents();
  for (Form* child : mdi_children_) child->mdi_parent_ = nullptr;
  mdi_children_.clear();
  DetachFromFrame();
  Screen::RemoveForm(this);
}

void Form::SetBorderStyle(BorderStyle s) {
  if (s == border_style_) return;
  border_style_ = s;
  SyncPeer();
}

void Form::SetBorderIcons(unsigned icons) {
  if (icons == border_icons_) return;
  border_icons_ = icons;
  SyncPeer();
}

void Form::SetFormStyle(FormStyle s) {
  if (s == form_style_) return;
  if (form_style_ == FormStyle::fsMDIChild) DetachFromFrame();
  form_style_ = s;
  if (s == FormStyle::fsMDIChild) AttachToFrame();
  SyncPeer();
}

void Form::AttachToFrame() {
  Form* frame = Application::MainForm();
  if (!frame || frame->form_style_ != FormStyle::fsMDIForm) {
    frame = nullptr;
    for (int i = 0; i < Screen::FormCount(); ++i)
      if (Screen::Forms(i)->form_style_ == FormStyle::fsMDIForm) {
        frame = Screen::Forms(i);
        break;
      }
  }
  if (!frame || frame == this) return;
  mdi_parent_ = frame;
  frame->mdi_children_.push_back(this);
}

void Form::DetachFromFrame() {
  Form* frame = mdi_parent_;
  if (!frame) return;
  mdi_parent_ = nullptr;
  auto& v = frame->mdi_children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (frame->active_mdi_child_ == this) {
    frame->active_mdi_child_ = nullptr;
    // The frame shows its active child (its title names it while it is
    // maximised): the next one takes its place, or none is left.
    if (!v.empty())
      v.back()->Activate();
    else
      frame->SyncPeer();
  }
}

void Form::SetWindowState(WindowState s) {
  if (s == window_state_) return;
  window_state_ = s;
  SyncPeer();
}

void Form::SetClientSize(int w, int h) {
  if (w == client_width_ && h == client_height_ && w == Width() && h == Height()) return;
  client_width_ = w;
  client_height_ = h;
  Control::SetBounds(Left(), Top(), w, h);
  Realign();
}

void Form::SetBounds(int left, int top, int width, int height) {
  client_width_ = std::max(0, width);
  client_height_ = std::max(0, height);
  Control::SetBounds(left, top, width, height);
}

void Form::Center(bool on_main_form) {
  int w = Width(), h = Height();
  Form* main = Application::MainForm();
  // A maximised main window fills the screen; its Left and Top are those it
  // is restored to, not where it is.
  if (on_main_form && main && main != this && main->GetWindowState() != WindowState::wsMaximized) {
    int left = main->Left() + (main->Width() - w) / 2, top = main->Top() + (main->Height() - h) / 2;
    // Wholly on the screen where it fits there.
    if (w <= Screen::Width()) left = std::clamp(left, 0, Screen::Width() - w);
    if (h <= Screen::Height()) top = std::clamp(top, 0, Screen::Height() - h);
    SetBounds(left, top, w, h);
  } else {
    SetBounds((Screen::Width() - w) / 2, (Screen::Height() - h) / 2, w, h);
  }
}

void Form::PlaceAt(TPoint p) {
  int w = Width(), h = Height();
  int left = p.x, top = p.y;
  if (left + w > Screen::Width()) left = Screen::Width() - w - 10;
  if (top + h > Screen::Height()) top = Screen::Height() - h - 10;
  SetBounds(std::max(0, left), std::max(0, top), w, h);
}

void Form::SetMenu(MainMenu* menu) {
  if (menu == menu_) return;
  menu_ = menu;
  SyncPeer();
}

bool Form::SetActiveControl(Control* control) {
  if (control == active_control_) return true;
  if (control && control->ParentForm() != this) return false;
  Control* old = active_control_;
  active_control_ = control;
  if (old && old->OnExit) old->OnExit(old);
  if (control && control->OnEnter) control->OnEnter(control);
  SyncPeer();
  // The focus is in one place: a control of an MDI child takes it from the
  // frame's controls, and a control of the frame from the children's.
  if (control) {
    if (mdi_parent_) mdi_parent_->SetActiveControl(nullptr);
    for (Form* child : std::vector<Form*>(mdi_children_))
      if (child->active_control_) child->SetActiveControl(nullptr);
  }
  return true;
}

void Form::DoShow() {
  switch (position_) {
    case FormPosition::poScreenCenter:
    case FormPosition::poDesktopCenter:
      Center(false);
      break;
    case FormPosition::poMainFormCenter:
    case FormPosition::poOwnerFormCenter:
      Center(true);
      break;
    default:
      break;
  }
  if (OnShow) OnShow(this);
}

void Form::SetVisible(bool v) {
  if (v == Visible()) return;
  if (v) {
    DoShow();
    Control::SetVisible(true);
    if (!modal_)
      if (auto* ws = Application::Widgetset()) ws->ShowForm(*this);
  } else {
    if (OnHide) OnHide(this);
    Control::SetVisible(false);
    if (!modal_)
      if (auto* ws = Application::Widgetset()) ws->HideForm(*this);
  }
}

void Form::ShowForm() {
  SetVisible(true);
  Activate();
}

void Form::SetModalResult(int r) {
  if (r == modal_result_) return;
  modal_result_ = r;
  SyncPeer();
}

bool Form::CloseModal() {
  CloseAction action = CloseAction::caHide;
  if (CloseQuery()) {
    if (OnClose) OnClose(this, action);
    if (action != CloseAction::caNone) return true;
  }
  modal_result_ = mrNone;
  SyncPeer();
  return false;
}

bool Form::CloseQuery() {
  for (Form* child : std::vector<Form*>(mdi_children_))
    if (!child->CloseQuery()) return false;
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void Form::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  CloseAction action = CloseAction::caHide;
  if (form_style_ == FormStyle::fsMDIChild)
    action = (border_icons_ & biMinimize) ? CloseAction::caMinimize : CloseAction::caNone;
  if (OnClose) OnClose(this, action);
  if (action == CloseAction::caNone) return;
  if (this == Application::MainForm()) {
    Application::Terminate();
    SetVisible(false);
    return;
  }
  switch (action) {
    case CloseAction::caHide:
      SetVisible(false);
      break;
    case CloseAction::caMinimize:
      SetWindowState(WindowState::wsMinimized);
      break;
    case CloseAction::caFree:
      SetVisible(false);
      Release();
      break;
    case CloseAction::caNone:
      break;
  }
}

void Form::Release() {
  Form* self = this;
  Application::QueueCall([self] {
    for (int i = 0; i < Screen::FormCount(); ++i)
      if (Screen::Forms(i) == self) {
        delete self;
        return;
      }
  });
}

void Form::Activate() {
  if (mdi_parent_) {
    Form* frame = mdi_parent_;
    Form* old = frame->active_mdi_child_;
    if (old == this) return;
    frame->active_mdi_child_ = this;
    if (old && old->OnDeactivate) old->OnDeactivate(old);
    if (OnActivate) OnActivate(this);
    frame->SyncPeer();
    return;
  }
  Form* old = Screen::ActiveForm();
  if (old == this) return;
  Screen::SetActiveForm(this);
  if (old && old->OnDeactivate) old->OnDeactivate(old);
  if (OnActivate) OnActivate(this);
}

bool Form::Active() const {
  if (mdi_parent_) return mdi_parent_->active_mdi_child_ == this;
  return Screen::ActiveForm() == this;
}

TRect Form::MDIClientRect() const {
  // What the aligned controls leave, as Realign gives it out.
  int l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
  for (Control* c : Children()) {
    if (!c->Visible()) continue;
    switch (c->GetAlign()) {
      case Align::alTop: t = std::max(t, c->Top() + c->Height()); break;
      case Align::alBottom: b = std::min(b, c->Top()); break;
      case Align::alLeft: l = std::max(l, c->Left() + c->Width()); break;
      case Align::alRight: r = std::min(r, c->Left()); break;
      default: break;
    }
  }
  return {l, t, std::max(l, r), std::max(t, b)};
}

// Cascade and Tile lay out every shown child, the minimised ones restored:
// a window the user minimised comes back with them.
void Form::Cascade() {
  const TRect area = MDIClientRect();
  int i = 0;
  int w = area.Width() * 3 / 4, h = area.Height() * 3 / 4;
  for (Form* c : mdi_children_) {
    if (!c->Visible()) continue;
    c->SetWindowState(WindowState::wsNormal);
    c->SetBounds(i * 24, i * 24, w, h);
    ++i;
  }
}

void Form::Tile() {
  std::vector<Form*> shown;
  for (Form* c : mdi_children_)
    if (c->Visible()) shown.push_back(c);
  if (shown.empty()) return;
  const TRect area = MDIClientRect();
  const int n = static_cast<int>(shown.size());
  const bool sideBySide = tile_mode_ == TileMode::tbVertical;
  const int w = sideBySide ? area.Width() / n : area.Width();
  const int h = sideBySide ? area.Height() : area.Height() / n;
  for (int i = 0; i < n; ++i) {
    Form* c = shown[i];
    c->SetWindowState(WindowState::wsNormal);
    // The cell holds the whole window, its frame with it.
    c->SetBounds(sideBySide ? i * w : 0, sideBySide ? 0 : i * h, w - c->FrameWidth(), h - c->FrameHeight());
  }
}

void Form::ArrangeIcons() {
  // A minimised child keeps its restored bounds; where its icon goes along
  // the bottom of the client area is the window system's (its place among
  // the minimised children, in this order).
  for (Form* c : mdi_children_)
    if (c->window_state_ == WindowState::wsMinimized) c->SyncPeer();
}

int Form::IconIndex() const {
  if (!mdi_parent_ || window_state_ != WindowState::wsMinimized) return -1;
  int i = 0;
  for (Form* c : mdi_parent_->mdi_children_) {
    if (c == this) return i;
    if (c->Visible() && c->window_state_ == WindowState::wsMinimized) ++i;
  }
  return -1;
}

void Form::MinimizeAll() {
  for (Form* c : mdi_children_) c->SetWindowState(WindowState::wsMinimized);
  ArrangeIcons();
}

void Form::Next() {
  if (mdi_children_.size() < 2) return;
  auto it = std::find(mdi_children_.begin(), mdi_children_.end(), active_mdi_child_);
  std::size_t i = it == mdi_children_.end() ? 0 : (it - mdi_children_.begin() + 1) % mdi_children_.size();
  mdi_children_[i]->Activate();
}

void Form::Previous() {
  if (mdi_children_.size() < 2) return;
  auto it = std::find(mdi_children_.begin(), mdi_children_.end(), active_mdi_child_);
  std::size_t n = mdi_children_.size();
  std::size_t i = it == mdi_children_.end() ? 0 : (it - mdi_children_.begin() + n - 1) % n;
  mdi_children_[i]->Activate();
}

void Form::SetAcceptFiles(bool v) {
  if (v == accept_files_) return;
  accept_files_ = v;
  SyncPeer();
}

void Form::DropFiles(const std::vector<std::string>& files) {
  if (accept_files_ && OnDropFiles) OnDropFiles(this, files);
}

void Form::SetFullScreen(bool v) {
  if (v == full_screen_) return;
  full_screen_ = v;
  SyncPeer();
}

void Form::Repaint() {
  if (OnPaint) OnPaint(this);
}

namespace {
Action* FindActionShortCut(Component& owner, ShortCut s) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    Component* c = owner.Components(i);
    if (auto* list = dynamic_cast<ActionList*>(c))
      if (Action* a = list->FindShortCut(s)) return a;
  }
  return nullptr;
}
}  // namespace

namespace {
template <class F>
void ForEachControl(Control* root, F&& f) {
  f(root);
  for (int i = 0; i < root->ControlCount(); ++i) ForEachControl(root->Controls(i), f);
}
}  // namespace

bool Form::PressDialogButton(bool cancel) {
  Button* found = nullptr;
  ForEachControl(this, [&](Control* c) {
    if (found) return;
    if (auto* b = dynamic_cast<Button*>(c); b && b->Showing() && b->Enabled() &&
                                            (cancel ? b->Cancel() : b->Default()))
      found = b;
  });
  if (!found) return false;
  found->Click();
  return true;
}

bool Form::IsShortCut(std::uint16_t key, ShiftState shift) {
  ShortCut s = MakeShortCut(key, shift);
  if (!s) return false;
  if (Action* a = FindActionShortCut(*this, s)) {
    a->Execute();
    return true;
  }
  if (menu_)
    if (MenuItem* item = menu_->FindShortCut(s)) {
      item->Click();
      return true;
    }
  if (mdi_parent_) return mdi_parent_->IsShortCut(key, shift);
  // The desktop's key of a window inside a window: Ctrl+F4 closes the
  // active child as its close box does (with the child's own question).
  if (form_style_ == FormStyle::fsMDIForm && key == VK_F4 &&
      (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
    if (Form* child = ActiveMDIChild()) child->Close();
    return true;
  }
  return false;
}

}  // namespace platform
