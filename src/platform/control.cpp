#include "platform/control.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/menus.h"

namespace platform {

namespace {
Control* g_drag_source = nullptr;

// Every control on `root` (itself included), depth first.
template <class F>
void ForEachControl(Control* root, F&& f) {
  f(root);
  for (int i = 0; i < root->ControlCount(); ++i) ForEachControl(root->Controls(i), f);
}
}  // namespace

Control::Control(Component* owner) : Component(owner) {}

Control::~Control() {
  SetPeer(nullptr);
  DestroyComponents();
  for (Control* c : children_) c->parent_ = nullptr;
  children_.clear();
  if (Form* f = ParentForm(); f && f != this && f->active_control_ == this) f->active_control_ = nullptr;
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_ = nullptr;
  }
  if (g_drag_source == this) g_drag_source = nullptr;
  Application::ForgetControl(this);
}

void Control::SetParent(Control* parent) {
  if (parent == parent_ || parent == this) return;
  if (parent_) {
    if (Form* f = ParentForm(); f && f != this) {
      ForEachControl(this, [f](Control* c) {
        if (f->active_control_ == c) f->active_control_ = nullptr;
      });
    }
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (align_ != Align::alNone) parent_->Realign();
    parent_->ControlsChanged();
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (align_ != Align::alNone) parent_->Realign();
    parent_->ControlsChanged();
    if (auto* ws = Application::Widgetset()) ws->ControlAdded(*this);
  }
  Changed();
}

Form* Control::ParentForm() const {
  const Control* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<Form*>(const_cast<Control*>(c));
}

void Control::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed();
  if (resized) {
    Realign();
    if (OnResize) OnResize(this);
  }
  if (parent_ && align_ != Align::alNone && !parent_->realigning_) parent_->Realign();
}

void Control::SetAlign(Align a) {
  if (a == align_) return;
  align_ = a;
  if (parent_) parent_->Realign();
  Changed();
}

void Control::Realign() {
  if (realigning_) return;
  realigning_ = true;
  int l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
  auto place = [&](Align which) {
    for (Control* c : children_) {
      if (c->align_ != which || !c->visible_) continue;
      switch (which) {
        case Align::alTop:
          c->SetBounds(l, t, r - l, c->height_);
          t += c->height_;
          break;
        case Align::alBottom:
          c->SetBounds(l, b - c->height_, r - l, c->height_);
          b -= c->height_;
          break;
        case Align::alLeft:
          c->SetBounds(l, t, c->width_, b - t);
          l += c->width_;
          break;
        case Align::alRight:
          c->SetBounds(r - c->width_, t, c->width_, b - t);
          r -= c->width_;
          break;
        case Align::alClient:
          c->SetBounds(l, t, r - l, b - t);
          break;
        case Align::alNone:
          break;
      }
    }
  };
  place(Align::alTop);
  place(Align::alBottom);
  place(Align::alLeft);
  place(Align::alRight);
  place(Align::alClient);
  realigning_ = false;
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!v) {
    if (Form* f = ParentForm(); f && f != this) {
      ForEachControl(this, [f](Control* c) {
        if (f->active_control_ == c) f->active_control_ = nullptr;
      });
    }
  }
  if (parent_ && align_ != Align::alNone) parent_->Realign();
  Changed();
}

bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void Control::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed();
}

void Control::SetColor(std::uint32_t c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void Control::SetFont(const FontSpec& f) {
  if (f == font_) return;
  font_ = f;
  Changed();
}

void Control::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  TextChanged();
  Changed();
}

void Control::SetHint(const std::string& s) {
  if (s == hint_) return;
  hint_ = s;
  Changed();
}

void Control::SetShowHint(bool v) {
  if (v == show_hint_) return;
  show_hint_ = v;
  Changed();
}

void Control::SetCursor(int cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Changed();
}

bool Control::CanFocus() const {
  Form* f = ParentForm();
  if (!f) return false;
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return c == f && c->enabled_;
  return true;
}

void Control::SetFocus() {
  if (Form* f = ParentForm()) {
    if (f == this) {
      f->Activate();
      return;
    }
    f->SetActiveControl(this);
  }
}

bool Control::Focused() const {
  Form* f = ParentForm();
  return f && f->active_control_ == this;
}

void Control::Invalidate() {
  if (invalidate_hook) {
    invalidate_hook();
    return;
  }
  Application::RequestPaint(this);
}

void Control::Click() {
  if (OnClick) OnClick(this);
}

void Control::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

TPoint Control::ClientToScreen(TPoint p) const {
  if (WidgetsetHooks* ws = Application::Widgetset(); ws && ws->ClientToScreen(*this, p)) return p;
  for (const Control* c = this; c; c = c->parent_) {
    p.x += c->left_;
    p.y += c->top_;
  }
  return p;
}

void Control::MouseDown(MouseButton button, ShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  if (button == MouseButton::mbRight && popup_menu_) {
    const TPoint s = ClientToScreen({x, y});
    popup_menu_->SetPopupComponent(this);
    popup_menu_->Popup(s.x, s.y);
  }
}

void Control::MouseMove(ShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void Control::MouseUp(MouseButton button, ShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool Control::MouseWheel(ShiftState shift, int wheel_delta, TPoint mouse_pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheel_delta, mouse_pos, handled);
  return handled;
}



std::uint16_t Control::KeyDown(std::uint16_t key, ShiftState shift) {
  Form* f = ParentForm();
  // The focused control's own pop-up menu sees its shortcuts before the form.
  if (popup_menu_)
    if (MenuItem* item = popup_menu_->FindShortCut(MakeShortCut(key, shift))) {
      item->Click();
      return 0;
    }
  if (f && f->IsShortCut(key, shift)) return 0;
  if (f && f != this && f->KeyPreview() && f->OnKeyDown) {
    f->OnKeyDown(f, key, shift);
    if (key == 0) return 0;
  }
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
    if (key == 0) return 0;
  }
  DoKeyDown(key, shift);
  if (key == 0) return 0;
  if (f && (key == VK_RETURN || key == VK_ESCAPE) && (shift & (ssCtrl | ssAlt)) == 0 &&
      f->PressDialogButton(key == VK_ESCAPE))
    return 0;
  return key;
}

std::uint16_t Control::KeyUp(std::uint16_t key, ShiftState shift) {
  Form* f = ParentForm();
  if (f && f != this && f->KeyPreview() && f->OnKeyUp) {
    f->OnKeyUp(f, key, shift);
    if (key == 0) return 0;
  }
  if (OnKeyUp) OnKeyUp(this, key, shift);
  return key;
}

char Control::KeyPress(char key) {
  Form* f = ParentForm();
  if (f && f != this && f->KeyPreview() && f->OnKeyPress) {
    f->OnKeyPress(f, key);
    if (key == 0) return 0;
  }
  if (OnKeyPress) {
    OnKeyPress(this, key);
    if (key == 0) return 0;
  }
  DoKeyPress(key);
  return key;
}

void Control::BeginDrag(bool /*immediate*/, int /*threshold*/) { g_drag_source = this; }

bool Control::Dragging() const { return g_drag_source == this; }

Control* Control::DragSource() { return g_drag_source; }

void Control::EndDrag() {
  if (g_drag_source == this) g_drag_source = nullptr;
}

bool Control::DragDropHere(int x, int y) {
  Control* source = g_drag_source;
  if (!source) return false;
  bool accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, source, x, y, DragState::dsDragMove, accept);
  g_drag_source = nullptr;
  if (accept && OnDragDrop) OnDragDrop(this, source, x, y);
  return accept;
}

}  // namespace platform
