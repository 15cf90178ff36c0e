#pragma once
// The base of the Qt adapters: one adapter per control kind builds its
// QWidget from the component's full state, mirrors later changes under a
// QSignalBlocker (Sync) and turns Qt input into the component's own calls.
// Nothing is ever read back from a widget: the component is the truth.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/control.h"

class QKeyEvent;
class QMouseEvent;

namespace platform::qt {

/// CP932 <-> QString at the edge of the widgetset.
QString ToQ(const std::string& cp932);
std::string FromQ(const QString& s);
/// A caption with the class library's "&" accelerators as Qt writes them.
QString CaptionToQ(const std::string& cp932);
/// The Qt family a control's face name (CP932) shows in: the installed
/// family the font map gives a Windows name, else the name itself.
QString WidgetFamily(const std::string& cp932_name);
/// A TColor or system colour as a QColor.
QColor ToQColor(std::uint32_t color);
/// The Qt cursor for a cursor id (standard or program cursor).
QCursor ToQCursor(int cursor);

/// Virtual-key code and shift state of a Qt key event (0 when unmapped).
std::uint16_t KeyCodeOf(const QKeyEvent& e);
ShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
MouseButton ButtonOf(Qt::MouseButton b);

class ControlAdapter : public ComponentPeer {
 public:
  /// `widget` is owned by the adapter (deleted with it unless Qt deleted it first).
  ControlAdapter(Control& control, QWidget* widget);
  ~ControlAdapter() override;

  void Sync(Component& component) final;
  QWidget* Widget() const { return widget_; }
  /// Where the control's children go.
  virtual QWidget* Container() const { return widget_; }
  Control& GetControl() const { return control_; }
  /// Whether the widget edits text itself (keys reach the component's
  /// handlers only, not its own key handling).
  virtual bool NativeEditing() const { return false; }

 protected:
  /// Mirrors the kind's own state (runs under a QSignalBlocker).
  virtual void SyncKind() {}
  /// Geometry, visibility, enabled state, font, colour, hint and cursor.
  virtual void SyncCommon();
  /// Routes the widget's mouse and key events to the component
  /// (installs an event filter). With `mouse_passes` the mouse events reach
  /// the widget too, for widgets that act on the mouse themselves.
  void RouteInput(QWidget* w, bool mouse, bool keys, bool mouse_passes = false);
  bool syncing() const { return syncing_; }

 private:
  friend void Realize(Control& control, QWidget* parent);
  friend bool ChildrenWaitForShow(const Control& control);
  class InputFilter;
  Control& control_;
  QPointer<QWidget> widget_;
  InputFilter* filter_ = nullptr;
  bool syncing_ = false;
  /// The widget's own focus policy, taken at its first sync: the Tab part
  /// of it follows the control's TabStop.
  Qt::FocusPolicy own_focus_policy_ = Qt::NoFocus;
  bool focus_policy_taken_ = false;
  QObject* restyle_filter_ = nullptr;  ///< owned by the widget
  /// What SyncCommon last gave the widget's font, colours, hint and cursor.
  struct Looks {
    bool valid = false;
    FontSpec font;
    std::uint32_t color = 0;
    std::string hint;
    bool show_hint = false;
    int cursor = 0;
  } looks_;
  /// The widget's Tab focus as the control's TabStop says.
  void KeepTabStop();
  // The children of a hidden control get their widgets once it is first
  // shown: a start then builds only what the window shows (the sheets
  // behind the front tabs of a page control wait).
  bool children_wait_ = false;
};

/// The adapter of a control, or null when it has none.
ControlAdapter* AdapterOf(const Control& c);

/// Builds the adapter of `control` inside `parent` unless it has one, and
/// those of its children; the children of a hidden control are built when
/// it is first shown.
void Realize(Control& control, QWidget* parent);
/// Whether `control` has its adapter while its children wait for its first show.
bool ChildrenWaitForShow(const Control& control);

/// Gives a form without explicit bounds a tidy arrangement: its controls
/// in one column, its buttons in a row at the bottom right.
void AutoArrange(class platform::Form& form);

// One factory per control kind (one file each).
std::unique_ptr<ControlAdapter> MakeLabelAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeButtonAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeCheckBoxAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeRadioButtonAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeEditAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeSpinEditAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeMemoAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeComboBoxAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeListBoxAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeRadioGroupAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakePanelAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeGroupBoxAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeBevelAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeSplitterAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeToolBarAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeToolButtonAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeStatusBarAdapter(Control& c, QWidget* parent);
/// Flashes the status bars of the active window (of every shown window when
/// none is active): the sight that goes with the beep.
void FlashStatusBars();
std::unique_ptr<ControlAdapter> MakePageControlAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeTabSheetAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeStringGridAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakePaintBoxAdapter(Control& c, QWidget* parent);
/// Asks every drawing surface whose image changed since it was last shown
/// (drawn outside a paint event) to show it again.
void ShowPaintBoxDrawing();
std::unique_ptr<ControlAdapter> MakeImageAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeTextEditorAdapter(Control& c, QWidget* parent);
/// The file browser's folder tree and folder list.
std::unique_ptr<ControlAdapter> MakeShellTreeAdapter(Control& c, QWidget* parent);
std::unique_ptr<ControlAdapter> MakeShellListAdapter(Control& c, QWidget* parent);
/// Track bars and progress bars.
std::unique_ptr<ControlAdapter> MakeTrackBarAdapter(Control& c, QWidget* parent);
/// The font a text editor's widget draws its text with (the widget's font as
/// a fixed-pitch face); the widget's own font for any other widget.
QFont EditorTextFont(const QWidget& editor_widget);
/// Any other control: a plain container.
std::unique_ptr<ControlAdapter> MakeGenericAdapter(Control& c, QWidget* parent);

}  // namespace platform::qt
