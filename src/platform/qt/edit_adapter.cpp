#include <QLineEdit>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

// Byte offset of character index `index` of `s` in its CP932 form.
int ByteOffsetOf(const QString& s, int index) {
  return static_cast<int>(FromQ(s.left(std::max(0, index))).size());
}

// Character index of byte offset `bytes` into the CP932 form of `cp932`.
int CharIndexOf(const std::string& cp932, int bytes) {
  return static_cast<int>(ToQ(cp932.substr(0, static_cast<std::size_t>(std::max(0, bytes)))).size());
}

// A one-line edit. Without a mask the QLineEdit edits by itself (input
// methods, its own keys) and each edit goes to the component as SetText.
// With a mask the component decides what may be typed: keys are routed to
// it (KeyDown, KeyPress) and the widget only shows its text and selection.
class EditAdapter : public ControlAdapter {
 public:
  EditAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QLineEdit(parent)) {
    auto* w = static_cast<QLineEdit*>(Widget());
    auto& e = static_cast<Edit&>(c);
    QObject::connect(w, &QLineEdit::textEdited, [this, &e, w](const QString& s) {
      std::string t = FromQ(s);
      FromWidget guard(*this);
      if (!e.EditMask().empty() || (e.MaxLength() > 0 && static_cast<int>(t.size()) > e.MaxLength())) {
        // The mask and the byte limit are the component's: refuse what
        // they would not take.
        Sync(e);
        return;
      }
      e.SetModified(true);
      e.SetText(t);
      FollowCursor(e, w);
    });
    // Clicks and the widget's own cursor keys move the component's caret.
    QObject::connect(w, &QLineEdit::cursorPositionChanged, [this, &e, w](int, int) { FollowCursor(e, w); });
    QObject::connect(w, &QLineEdit::selectionChanged, [this, &e, w] { FollowCursor(e, w); });
    RouteInput(w, false, true);
  }
  bool NativeEditing() const override { return static_cast<Edit&>(GetControl()).EditMask().empty(); }
  void SyncKind() override {
    auto& e = static_cast<Edit&>(GetControl());
    auto* w = static_cast<QLineEdit*>(Widget());
    QString t = ToQ(e.Text());
    if (w->text() != t) w->setText(t);
    w->setReadOnly(e.ReadOnly());
    // Masked input is the component's, and so is its caret.
    w->setAttribute(Qt::WA_InputMethodEnabled, e.EditMask().empty());
    // The program's selection (SelectAll, SetSelStart) is shown; one the
    // user just made in the widget is already there.
    if (!from_widget_) {
      int from = CharIndexOf(e.Text(), e.SelStart());
      int to = CharIndexOf(e.Text(), e.SelStart() + e.SelLength());
      if (to > from) w->setSelection(from, to - from);
      else w->setCursorPosition(from);
    }
  }

 private:
  struct FromWidget {
    explicit FromWidget(EditAdapter& a) : a(a), was(a.from_widget_) { a.from_widget_ = true; }
    ~FromWidget() { a.from_widget_ = was; }
    EditAdapter& a;
    bool was;
  };
  void FollowCursor(Edit& e, QLineEdit* w) {
    if (syncing()) return;
    FromWidget guard(*this);
    const QString t = w->text();
    if (FromQ(t) != e.Text()) return;  // mid-edit; textEdited follows
    int from = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    int len = w->hasSelectedText() ? static_cast<int>(w->selectedText().size()) : 0;
    int start = ByteOffsetOf(t, from), length = ByteOffsetOf(t, from + len) - start;
    if (start == e.SelStart() && length == e.SelLength()) return;
    e.SetSelStart(start);
    e.SetSelLength(length);
  }
  bool from_widget_ = false;
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeEditAdapter(Control& c, QWidget* parent) {
  return std::make_unique<EditAdapter>(c, parent);
}

}  // namespace platform::qt
