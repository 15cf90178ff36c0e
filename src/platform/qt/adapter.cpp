#include "platform/qt/adapter.h"

#include <functional>

#include "platform/scroll_box.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "platform/application.h"
#include "platform/containers.h"
#include "platform/font_map.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/hint_text.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/qt/form_adapter.h"
#include "platform/shell_controls.h"
#include "platform/status_bar.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/tool_bar.h"
#include "platform/track_bar.h"

namespace platform::qt {

QString ToQ(const std::string& cp932) { return QString::fromStdString(Cp932ToUtf8(cp932)); }
std::string FromQ(const QString& s) { return Utf8ToCp932(s.toStdString()); }

QString CaptionToQ(const std::string& cp932) { return ToQ(cp932); }  // '&' means the same in Qt

QString WidgetFamily(const std::string& cp932_name) {
  // The Windows face names the forms give ("ＭＳ Ｐゴシック", "MS UI Gothic")
  // stand for the installed families of the font map.
  const std::string_view mapped = MappedFamily(cp932_name);
  return mapped.empty() ? ToQ(cp932_name) : QString::fromUtf8(mapped.data(), static_cast<qsizetype>(mapped.size()));
}

QColor ToQColor(std::uint32_t c) {
  if (IsSystemColor(c)) {
    QPalette p = QApplication::palette();
    switch (c) {
      case clWindow: return p.color(QPalette::Base);
      case clWindowText: return p.color(QPalette::Text);
      default: return p.color(QPalette::Button);
    }
  }
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QCursor ToQCursor(int cursor) {
  switch (cursor) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: case crVSplit: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: case crHSplit: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop: return QCursor(Qt::ForbiddenCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
  }
  if (cursor > 0) {
    // Program cursors: the pictures are ours to choose; they are mapped to
    // the closest standard shapes by the names they were registered under.
    std::string name = Screen::CursorShape(cursor);
    if (name.find("CROSS") != std::string::npos || name.find("CENTER") != std::string::npos ||
        name.find("POLE") != std::string::npos || name.find("SIDE") != std::string::npos ||
        name.find("VERTICAL") != std::string::npos || name.find("ON") == 0)
      return QCursor(Qt::CrossCursor);
    if (name.find("ANS") != std::string::npos) return QCursor(Qt::WhatsThisCursor);
    if (name.find("PAGE") != std::string::npos) return QCursor(Qt::PointingHandCursor);
    if (!name.empty()) return QCursor(Qt::CrossCursor);
  }
  return QCursor(Qt::ArrowCursor);
}

ShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  ShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

MouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return MouseButton::mbRight;
  if (b == Qt::MiddleButton) return MouseButton::mbMiddle;
  return MouseButton::mbLeft;
}

// A widget that edits text of its own: a one-line edit, an editable combo
// box, a memo, a spin box.
bool EditsText(const QObject* w) {
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
      qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
    return true;
  auto* combo = qobject_cast<const QComboBox*>(w);
  return combo && combo->isEditable();
}

// The keys of the clipboard (Ctrl+X/C/V, Shift+Del, Ctrl+Ins, Shift+Ins).
bool ClipboardKey(const QKeyEvent& k) {
  return k.matches(QKeySequence::Paste) || k.matches(QKeySequence::Copy) || k.matches(QKeySequence::Cut);
}

// Routes mouse and key events of a widget to its control.
class ControlAdapter::InputFilter : public QObject {
 public:
  InputFilter(ControlAdapter& owner, bool mouse, bool keys, bool mouse_passes)
      : owner_(owner), mouse_(mouse), keys_(keys), mouse_passes_(mouse_passes) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    Control& c = owner_.GetControl();
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        if (!mouse_) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        ShiftState s = ShiftOf(m->modifiers(), m->buttons());
        if (e->type() == QEvent::MouseButtonDblClick) s |= ssDouble;
        QPoint p = m->position().toPoint();
        Screen::SetCursorPos({static_cast<int>(m->globalPosition().x()), static_cast<int>(m->globalPosition().y())});
        c.MouseDown(ButtonOf(m->button()), s, p.x(), p.y());
        if (e->type() == QEvent::MouseButtonDblClick) c.DblClick();
        return !mouse_passes_;
      }
      case QEvent::MouseMove: {
        if (!mouse_) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint p = m->position().toPoint();
        Screen::SetCursorPos({static_cast<int>(m->globalPosition().x()), static_cast<int>(m->globalPosition().y())});
        c.MouseMove(ShiftOf(m->modifiers(), m->buttons()), p.x(), p.y());
        return !mouse_passes_;
      }
      case QEvent::MouseButtonRelease: {
        if (!mouse_) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint p = m->position().toPoint();
        c.MouseUp(ButtonOf(m->button()), ShiftOf(m->modifiers(), m->buttons()), p.x(), p.y());
        if (m->button() == Qt::LeftButton && QRect(QPoint(0, 0), owner_.Widget()->size()).contains(p)) c.Click();
        return !mouse_passes_;
      }
      case QEvent::Wheel: {
        if (!mouse_) return false;
        auto* w = static_cast<QWheelEvent*>(e);
        QPoint g = w->globalPosition().toPoint();
        // A wheel no handler takes over a control in a scroll box scrolls
        // the box (a picture in it).
        const ShiftState shift = ShiftOf(w->modifiers(), w->buttons());
        if (!c.MouseWheel(shift, w->angleDelta().y(), {g.x(), g.y()}))
          for (Control* p = c.Parent(); p; p = p->Parent())
            if (auto* box = dynamic_cast<ScrollBox*>(p)) {
              box->MouseWheel(shift, w->angleDelta().y(), {g.x(), g.y()});
              break;
            }
        return !mouse_passes_;
      }
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        std::uint16_t vk = KeyCodeOf(*k);
        ShiftState s = ShiftOf(k->modifiers());
        Form* f = c.ParentForm();
        if (owner_.NativeEditing() || !keys_) {
          // The widget edits by itself: the form's shortcuts and the
          // handlers see the key first; Enter and Esc of one-line edits
          // press the dialog's default and cancel buttons. The clipboard's
          // keys are the text box's own, as in any text box (the main
          // window's Ctrl+V pastes elements, not the text into the box).
          if (EditsText(watched) && ClipboardKey(*k)) return false;
          if (vk && f && f->IsShortCut(vk, s)) return true;
          if (vk && f && f != &c && f->KeyPreview() && f->OnKeyDown) {
            f->OnKeyDown(f, vk, s);
            if (!vk) return true;
          }
          if (vk && c.OnKeyDown) {
            c.OnKeyDown(&c, vk, s);
            if (!vk) return true;
          }
          std::string text = FromQ(k->text());
          for (char ch : text) {
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\r' && ch != '\b') continue;
            char key = ch;
            if (f && f != &c && f->KeyPreview() && f->OnKeyPress) f->OnKeyPress(f, key);
            if (key && c.OnKeyPress) c.OnKeyPress(&c, key);
            if (!key) return true;
          }
          bool multi_line = dynamic_cast<Memo*>(&c) != nullptr;
          if (f && !multi_line && (vk == VK_RETURN || vk == VK_ESCAPE) && !(s & (ssCtrl | ssAlt)) &&
              f->PressDialogButton(vk == VK_ESCAPE))
            return true;
          return false;
        }
        if (vk) c.KeyDown(vk, s);
        if (!(s & (ssCtrl | ssAlt)))
          for (char ch : FromQ(k->text()))
            if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\b') c.KeyPress(ch);
        return true;
      }
      case QEvent::KeyRelease: {
        if (!keys_ || owner_.NativeEditing()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (std::uint16_t vk = KeyCodeOf(*k)) c.KeyUp(vk, ShiftOf(k->modifiers()));
        return true;
      }
      case QEvent::FocusIn:
        if (Form* f = c.ParentForm(); f && f != &c && c.ParentForm()->ActiveControl() != &c) c.SetFocus();
        return false;
      case QEvent::Enter:
        // The pointer on a control: its hint's long part for the status bar.
        SetApplicationHint(GetLongHint(c.Hint()));
        if (c.OnMouseEnter) c.OnMouseEnter(&c);
        return false;
      case QEvent::Leave:
        SetApplicationHint(std::string());
        if (c.OnMouseLeave) c.OnMouseLeave(&c);
        return false;
      default:
        return false;
    }
  }

 private:
  ControlAdapter& owner_;
  bool mouse_, keys_;
  // The widget acts on the mouse itself (a tab bar switches its tabs): the
  // component sees the events, and so does the widget.
  bool mouse_passes_;
};

ControlAdapter::ControlAdapter(Control& control, QWidget* widget) : control_(control), widget_(widget) {}

ControlAdapter::~ControlAdapter() {
  if (widget_) {
    // Nothing the widget does while it goes may reach the component.
    widget_->blockSignals(true);
    QObject::disconnect(widget_, nullptr, nullptr, nullptr);
    widget_->removeEventFilter(filter_);
    delete widget_.data();
  }
  delete filter_;
}

void ControlAdapter::Sync(Component& /*component*/) {
  if (!widget_ || syncing_) return;
  syncing_ = true;
  {
    QSignalBlocker block(widget_);
    SyncCommon();
    SyncKind();
  }
  syncing_ = false;
  if (children_wait_ && control_.Visible()) {
    children_wait_ = false;
    for (int i = 0; i < control_.ControlCount(); ++i) Realize(*control_.Controls(i), Container());
  }
}

void ControlAdapter::SyncCommon() {
  Control& c = control_;
  if (!dynamic_cast<Form*>(&c)) {
    widget_->setGeometry(c.Left(), c.Top(), c.Width(), c.Height());
    widget_->setVisible(c.Visible());
  }
  widget_->setEnabled(c.Enabled());
  KeepTabStop();
  // The looks are set again only when they changed: an editor's text
  // written line by line syncs once a line.
  const FontSpec& fs = c.Font();
  if (looks_.valid && looks_.font == fs && looks_.color == c.Color() && looks_.hint == c.Hint() &&
      looks_.show_hint == c.ShowHint() && looks_.cursor == c.Cursor())
    return;
  looks_ = {true, fs, c.Color(), c.Hint(), c.ShowHint(), c.Cursor()};
  widget_->setToolTip(c.ShowHint() || !c.Hint().empty() ? ToQ(GetShortHint(c.Hint())) : QString());
  QFont font = widget_->font();
  if (!fs.Name.empty()) font.setFamily(WidgetFamily(fs.Name));
  if (fs.Size > 0) font.setPointSize(fs.Size);
  else if (fs.Size < 0) font.setPixelSize(-fs.Size);
  font.setBold(fs.Style & fsBold);
  font.setItalic(fs.Style & fsItalic);
  font.setUnderline(fs.Style & fsUnderline);
  font.setStrikeOut(fs.Style & fsStrikeOut);
  widget_->setFont(font);
  if (!IsSystemColor(c.Color()) || !IsSystemColor(fs.Color) || fs.Color != 0) {
    QPalette p = widget_->palette();
    if (!IsSystemColor(c.Color())) {
      p.setColor(QPalette::Window, ToQColor(c.Color()));
      p.setColor(QPalette::Base, ToQColor(c.Color()));
    }
    p.setColor(QPalette::WindowText, ToQColor(fs.Color));
    p.setColor(QPalette::Text, ToQColor(fs.Color));
    widget_->setPalette(p);
  }
  if (c.Cursor() != crDefault) widget_->setCursor(ToQCursor(c.Cursor()));
  else widget_->unsetCursor();
}

namespace {
// Runs `apply` after the widget has taken a polish or a style change (a
// style gives buttons its own focus policy then, over the one set before).
class AfterRestyle : public QObject {
 public:
  explicit AfterRestyle(std::function<void()> apply) : apply_(std::move(apply)) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::Polish && t != QEvent::StyleChange) return false;
    // The widget's own handling first (QObject::event is public and
    // dispatches to the widget's), then ours; the event is spent.
    static_cast<QObject*>(watched)->event(e);
    apply_();
    return true;
  }

 private:
  std::function<void()> apply_;
};
}  // namespace

void ControlAdapter::KeepTabStop() {
  // A control out of the Tab order (TabStop off) still takes the focus by
  // a click; Tab and Shift+Tab pass it by. The widget's own policy is taken
  // once; a style that sets it again later is followed by this again.
  if (dynamic_cast<Form*>(&control_)) return;
  if (!focus_policy_taken_) {
    own_focus_policy_ = widget_->focusPolicy();
    focus_policy_taken_ = true;
    if (own_focus_policy_ & Qt::TabFocus) {
      restyle_filter_ = new AfterRestyle([this] {
        if (!widget_) return;
        own_focus_policy_ = static_cast<Qt::FocusPolicy>(widget_->focusPolicy() | (own_focus_policy_ & Qt::TabFocus));
        KeepTabStop();
      });
      restyle_filter_->setParent(widget_);
      widget_->installEventFilter(restyle_filter_);
    }
  }
  if (!(own_focus_policy_ & Qt::TabFocus)) return;
  const Qt::FocusPolicy wanted = control_.TabStop() ? own_focus_policy_
                                                    : static_cast<Qt::FocusPolicy>(own_focus_policy_ & ~Qt::TabFocus);
  if (widget_->focusPolicy() != wanted) widget_->setFocusPolicy(wanted);
}

void ControlAdapter::RouteInput(QWidget* w, bool mouse, bool keys, bool mouse_passes) {
  if (!filter_) filter_ = new InputFilter(*this, mouse, keys, mouse_passes);
  w->installEventFilter(filter_);
}

ControlAdapter* AdapterOf(const Control& c) { return dynamic_cast<ControlAdapter*>(c.Peer()); }

std::unique_ptr<ControlAdapter> MakeScrollBoxAdapter(Control& c, QWidget* parent);

namespace {
std::unique_ptr<ControlAdapter> MakeAdapter(Control& c, QWidget* parent) {
  // Most derived kinds first.
  if (dynamic_cast<SpinEdit*>(&c)) return MakeSpinEditAdapter(c, parent);
  if (dynamic_cast<Edit*>(&c)) return MakeEditAdapter(c, parent);
  if (dynamic_cast<Label*>(&c)) return MakeLabelAdapter(c, parent);
  if (dynamic_cast<Button*>(&c)) return MakeButtonAdapter(c, parent);
  if (dynamic_cast<CheckBox*>(&c)) return MakeCheckBoxAdapter(c, parent);
  if (dynamic_cast<RadioButton*>(&c)) return MakeRadioButtonAdapter(c, parent);
  if (dynamic_cast<Memo*>(&c)) return MakeMemoAdapter(c, parent);
  if (dynamic_cast<ComboBox*>(&c)) return MakeComboBoxAdapter(c, parent);
  if (dynamic_cast<ListBox*>(&c)) return MakeListBoxAdapter(c, parent);
  if (dynamic_cast<RadioGroup*>(&c)) return MakeRadioGroupAdapter(c, parent);
  if (dynamic_cast<ScrollBox*>(&c)) return MakeScrollBoxAdapter(c, parent);
  if (dynamic_cast<Panel*>(&c)) return MakePanelAdapter(c, parent);
  if (dynamic_cast<GroupBox*>(&c)) return MakeGroupBoxAdapter(c, parent);
  if (dynamic_cast<Bevel*>(&c)) return MakeBevelAdapter(c, parent);
  if (dynamic_cast<Splitter*>(&c)) return MakeSplitterAdapter(c, parent);
  if (dynamic_cast<ToolBar*>(&c)) return MakeToolBarAdapter(c, parent);
  if (dynamic_cast<ToolButton*>(&c)) return MakeToolButtonAdapter(c, parent);
  if (dynamic_cast<StatusBar*>(&c)) return MakeStatusBarAdapter(c, parent);
  if (dynamic_cast<PageControl*>(&c)) return MakePageControlAdapter(c, parent);
  if (dynamic_cast<TabSheet*>(&c)) return MakeTabSheetAdapter(c, parent);
  if (dynamic_cast<StringGrid*>(&c)) return MakeStringGridAdapter(c, parent);
  if (dynamic_cast<PaintBox*>(&c)) return MakePaintBoxAdapter(c, parent);
  if (dynamic_cast<Image*>(&c)) return MakeImageAdapter(c, parent);
  if (dynamic_cast<TextEditor*>(&c)) return MakeTextEditorAdapter(c, parent);
  if (dynamic_cast<ShellTree*>(&c)) return MakeShellTreeAdapter(c, parent);
  if (dynamic_cast<ShellList*>(&c)) return MakeShellListAdapter(c, parent);
  if (dynamic_cast<TrackBar*>(&c) || dynamic_cast<ProgressBar*>(&c)) return MakeTrackBarAdapter(c, parent);
  return MakeGenericAdapter(c, parent);
}
}  // namespace

void Realize(Control& control, QWidget* parent) {
  if (auto* form = dynamic_cast<Form*>(&control)) {
    // A form placed on a control (a form panel) keeps its own window kind,
    // hosted in the control's widget.
    EnsureFormWindow(*form);
    form->Peer()->Sync(*form);
    return;
  }
  if (!AdapterOf(control)) {
    auto adapter = MakeAdapter(control, parent);
    ControlAdapter* raw = adapter.get();
    control.SetPeer(std::move(adapter));
    raw->Widget()->show();
    raw->Sync(control);
  }
  ControlAdapter* a = AdapterOf(control);
  if (!control.Visible()) {
    a->children_wait_ = true;
    return;
  }
  for (int i = 0; i < control.ControlCount(); ++i) Realize(*control.Controls(i), a->Container());
}

bool ChildrenWaitForShow(const Control& control) {
  const ControlAdapter* a = AdapterOf(control);
  return a && a->children_wait_;
}

namespace {
class GenericAdapter : public ControlAdapter {
 public:
  GenericAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QWidget(parent)) {
    Widget()->setAutoFillBackground(true);
    RouteInput(Widget(), true, true);
  }
};
}  // namespace

std::unique_ptr<ControlAdapter> MakeGenericAdapter(Control& c, QWidget* parent) {
  return std::make_unique<GenericAdapter>(c, parent);
}

}  // namespace platform::qt
