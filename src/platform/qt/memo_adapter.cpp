#include <QPlainTextEdit>

#include <string>
#include <vector>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class MemoAdapter : public ControlAdapter {
 public:
  MemoAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QPlainTextEdit(parent)) {
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    auto& m = static_cast<Memo&>(c);
    QObject::connect(w, &QPlainTextEdit::textChanged, [this, &m, w] {
      if (syncing()) return;
      // Every line of the widget is a line of the memo, the empty one after
      // a line break at the end included: the memo then holds the text as
      // typed, and the widget is not written back (which put the caret at
      // the start after Enter at the end).
      std::vector<std::string> lines;
      const QString text = w->toPlainText();
      if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(FromQ(line));
      m.Lines().Assign(lines);
    });
    RouteInput(w, false, true);
  }
  bool NativeEditing() const override { return true; }
  void SyncKind() override {
    auto& m = static_cast<Memo&>(GetControl());
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    QString t = ToQ(m.AllText()).replace("\r\n", "\n");
    if (w->toPlainText() != t) w->setPlainText(t);
    w->setReadOnly(m.ReadOnly());
    w->setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    auto policy = [](bool on) { return on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded; };
    w->setVerticalScrollBarPolicy(policy(m.ScrollBars() == ScrollStyle::ssVertical || m.ScrollBars() == ScrollStyle::ssBoth));
    w->setHorizontalScrollBarPolicy(policy(m.ScrollBars() == ScrollStyle::ssHorizontal || m.ScrollBars() == ScrollStyle::ssBoth));
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeMemoAdapter(Control& c, QWidget* parent) {
  return std::make_unique<MemoAdapter>(c, parent);
}

}  // namespace platform::qt
