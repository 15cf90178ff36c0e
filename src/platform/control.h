#pragma once
// Control: a component with a place on a form. It holds its state (bounds,
// Align, Visible, Enabled, Color, Font, Caption/Text, Hint, Cursor) and its
// events; setters compare, store, fire what the class library fires, then
// tell the peer. Input is injected through the same calls a widgetset makes
// (Click, MouseDown, KeyDown, ...), so every control works headless.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/font_spec.h"

namespace platform {

class Form;
class PopupMenu;
class Canvas;

enum class Align { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// System colours (resolved by the widgetset); plain colours are TColor
/// values 0x00BBGGRR (canvas.h).
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clCream = 0xF0FBFF;
/// Whether `c` is one of the system colours above.
constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == 0xFF000000u; }

/// The standard cursor ids; positive ids are the program's own (cursors.h).
enum : int {
  crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
  crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
  crHSplit = -14, crVSplit = -15, crHandPoint = -21, crSizeAll = -22,
};

class Control : public Component {
 public:
  explicit Control(Component* owner);
  ~Control() override;
  const char* ClassName() const override { return "TControl"; }

  // --- parent and children -------------------------------------------------
  Control* Parent() const { return parent_; }
  /// Places the control on `parent` (null removes it), after its current children.
  void SetParent(Control* parent);
  int ControlCount() const { return static_cast<int>(children_.size()); }
  Control* Controls(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  /// Whether other controls can be placed on this one.
  virtual bool IsContainer() const { return false; }
  /// The form this control sits on (itself for a form), or null.
  Form* ParentForm() const;

  // --- bounds and docking --------------------------------------------------
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  /// Places and sizes in one step (pixels, relative to the parent's client
  /// area); fires OnResize when the size changed and re-docks the children.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  /// A point of this control's client area on the screen: where the
  /// widgetset shows it, or headless the control's and its parents'
  /// offsets added up.
  TPoint ClientToScreen(TPoint p) const;
  Align GetAlign() const { return align_; }
  void SetAlign(Align a);
  /// Docks the children by their Align in creation order: top, bottom,
  /// left, right, then client takes what is left.
  void Realign();

  // --- appearance ----------------------------------------------------------
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  /// Visible and every parent visible.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t c);
  const FontSpec& Font() const { return font_; }
  void SetFont(const FontSpec& f);
  /// Caption and Text share one store, as in the class library; edits fire
  /// OnChange when it changes (TextChanged).
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& s) { SetText(s); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& s);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& s);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool v);
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);
  PopupMenu* GetPopupMenu() const { return popup_menu_; }
  void SetPopupMenu(PopupMenu* menu) { popup_menu_ = menu; }

  // --- focus ---------------------------------------------------------------
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool v) {
    if (tab_stop_ == v) return;
    tab_stop_ = v;
    SyncPeer();
  }
  /// Visible, enabled and on a form.
  bool CanFocus() const;
  /// Makes this the focused control of its form (OnExit of the old one,
  /// OnEnter of this one).
  void SetFocus();
  bool Focused() const;

  // --- painting ------------------------------------------------------------
  /// Asks for a repaint: the peer repaints later; headless, the next
  /// Application::ProcessMessages paints.
  void Invalidate();
  /// Paints now (OnPaint of paint boxes and forms).
  virtual void Repaint() {}

  // --- input, as a user or a widgetset gives it ------------------------------
  /// A click: fires what the control does on a click, then OnClick.
  virtual void Click();
  virtual void DblClick();
  /// Mouse events at client coordinates. MouseDown on a control with a
  /// pop-up menu and the right button shows the menu after OnMouseDown.
  virtual void MouseDown(MouseButton button, ShiftState shift, int x, int y);
  virtual void MouseMove(ShiftState shift, int x, int y);
  virtual void MouseUp(MouseButton button, ShiftState shift, int x, int y);
  /// Returns whether a handler took the wheel.
  virtual bool MouseWheel(ShiftState shift, int wheel_delta, TPoint mouse_pos);
  /// A key pressed while this control has the focus: the form's shortcuts
  /// (actions, menus) first, then the form's key preview, then OnKeyDown,
  /// then the control's own key handling. Returns the key left over (0 when
  /// something took it).
  std::uint16_t KeyDown(std::uint16_t key, ShiftState shift);
  std::uint16_t KeyUp(std::uint16_t key, ShiftState shift);
  /// A character typed (one CP932 byte): key preview, OnKeyPress, then the
  /// control's own handling (edits insert it).
  char KeyPress(char key);

  // --- drag and drop inside the program -------------------------------------
  /// Starts dragging this control; `immediate` false starts it once the mouse
  /// has moved `threshold` pixels. Headless, the drag is in progress at once.
  void BeginDrag(bool immediate, int threshold = 5);
  bool Dragging() const;
  /// Drops the current drag on this control at (x, y): OnDragOver decides,
  /// then OnDragDrop. Returns whether it was accepted.
  bool DragDropHere(int x, int y);
  void EndDrag();
  /// The control being dragged, or null.
  static Control* DragSource();

  NotifyEvent OnClick, OnDblClick, OnResize, OnEnter, OnExit, OnChange;
  MouseEvent OnMouseDown, OnMouseUp;
  MouseMoveEvent OnMouseMove;
  MouseWheelEvent OnMouseWheel;
  KeyEvent OnKeyDown, OnKeyUp;
  KeyPressEvent OnKeyPress;
  DragOverEvent OnDragOver;
  DragDropEvent OnDragDrop;
  NotifyEvent OnMouseEnter, OnMouseLeave;

  /// The widgetset's repaint request (set by paint-surface peers).
  std::function<void()> invalidate_hook;

 protected:
  /// Called on a parent after a child was placed on it or taken off.
  virtual void ControlsChanged() {}
  /// Called after the text changed (fire OnChange in edits).
  virtual void TextChanged() {}
  /// The control's own handling of a key that no handler took.
  virtual void DoKeyDown(std::uint16_t& /*key*/, ShiftState /*shift*/) {}
  virtual void DoKeyPress(char& /*key*/) {}
  void SyncPeer() { Changed(); }
  /// Sets Visible without events or re-docking (forms start hidden).
  void InitVisible(bool v) { visible_ = v; }
  /// Children in creation order, for derived controls.
  const std::vector<Control*>& Children() const { return children_; }

 private:
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Align align_ = Align::alNone;
  bool visible_ = true;
  bool enabled_ = true;
  std::uint32_t color_ = clBtnFace;
  FontSpec font_;
  std::string text_;
  std::string hint_;
  bool show_hint_ = false;
  int cursor_ = crDefault;
  PopupMenu* popup_menu_ = nullptr;
  bool tab_stop_ = false;
  bool realigning_ = false;
};

}  // namespace platform
