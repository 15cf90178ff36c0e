#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include "platform/qt/adapter.h"
#include "platform/text_editor.h"

namespace platform::qt {
namespace {

// Paints the editor from the component: gutter with line numbers, the
// active line, the highlighter's tokens and the selection. Keys go to the
// component (KeyDown / KeyPress), which edits its own text.
class EditorWidget : public QWidget {
 public:
  EditorWidget(TextEditor& ed, QWidget* parent) : QWidget(parent), ed_(ed) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
  }
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont font = this->font();
    font.setStyleHint(QFont::Monospace);
    p.setFont(font);
    QFontMetrics fm(font);
    int lh = fm.height();
    p.fillRect(rect(), ToQColor(ed_.Color()));
    std::vector<std::string> lines = ed_.Lines();
    int gutter = 0;
    if (ed_.GutterVisible()) {
      gutter = fm.horizontalAdvance(QString(ed_.GutterDigitCount() + 1, '0')) + 6;
      p.fillRect(0, 0, gutter, height(), ToQColor(clCream));
    }
    int caret_line = ed_.CaretY() - 1;
    int start = 0;
    for (int i = 0; i < ed_.TopLine() - 1 && i < static_cast<int>(lines.size()); ++i) start += static_cast<int>(lines[i].size()) + 2;
    int y = 0;
    int offset = start;
    for (int i = ed_.TopLine() - 1; i < static_cast<int>(lines.size()) && y < height(); ++i, y += lh) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      if (i == caret_line && ed_.ActiveLineColor() != clNone)
        p.fillRect(gutter, y, width() - gutter, lh, ToQColor(ed_.ActiveLineColor()));
      if (ed_.GutterVisible() && ed_.ShowLineNumbers()) {
        p.setPen(Qt::gray);
        p.drawText(QRect(0, y, gutter - 4, lh), Qt::AlignRight | Qt::AlignVCenter, ToQ(ed_.GutterText(i)));
      }
      // Runs of one colour: the highlighter's tokens over the plain text.
      std::vector<QColor> colors(line.size(), ToQColor(ed_.Font().Color));
      for (const HighlightToken& t : ed_.LineTokens(i))
        for (int k = std::max(0, t.Start); k < t.Start + t.Length && k < static_cast<int>(line.size()); ++k)
          colors[static_cast<std::size_t>(k)] = ToQColor(t.Color);
      int x = gutter + 2;
      std::size_t k = 0;
      while (k < line.size()) {
        std::size_t e = k;
        while (e < line.size() && colors[e] == colors[k]) ++e;
        QString run = ToQ(line.substr(k, e - k));
        int w = fm.horizontalAdvance(run);
        int sel_from = std::max<int>(ed_.SelStart(), offset + static_cast<int>(k));
        int sel_to = std::min<int>(ed_.SelEnd(), offset + static_cast<int>(e));
        if (sel_from < sel_to) p.fillRect(x, y, w, lh, palette().color(QPalette::Highlight));
        p.setPen(colors[k]);
        p.drawText(x, y + fm.ascent(), run);
        x += w;
        k = e;
      }
      if (i == caret_line && hasFocus()) {
        int col = ed_.SelStart() - offset;
        int cx = gutter + 2 + fm.horizontalAdvance(ToQ(line.substr(0, static_cast<std::size_t>(std::max(0, col)))));
        p.setPen(palette().color(QPalette::Text));
        p.drawLine(cx, y, cx, y + lh - 1);
      }
      offset += static_cast<int>(line.size()) + 2;
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    std::uint16_t vk = KeyCodeOf(*e);
    ShiftState s = ShiftOf(e->modifiers());
    if (vk) vk = ed_.KeyDown(vk, s);
    if (!vk && KeyCodeOf(*e)) {
      ed_.EnsureCursorPosVisible();
      return;
    }
    if (!(s & (ssCtrl | ssAlt)))
      for (char ch : FromQ(e->text()))
        if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\b' || ch == '\t') ed_.KeyPress(ch);
    ed_.EnsureCursorPosVisible();
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!e->commitString().isEmpty()) ed_.SetSelText(FromQ(e->commitString()));
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!ed_.MouseWheel(ShiftOf(e->modifiers()), e->angleDelta().y(), {}))
      ed_.ScrollLines(e->angleDelta().y() > 0 ? -3 : 3);
  }
 private:
  TextEditor& ed_;
};

class TextEditorAdapter : public ControlAdapter {
 public:
  TextEditorAdapter(Control& c, QWidget* parent)
      : ControlAdapter(c, new EditorWidget(static_cast<TextEditor&>(c), parent)) {}
  void SyncKind() override { Widget()->update(); }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeTextEditorAdapter(Control& c, QWidget* parent) {
  return std::make_unique<TextEditorAdapter>(c, parent);
}

}  // namespace platform::qt
