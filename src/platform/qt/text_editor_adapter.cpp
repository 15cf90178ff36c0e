#include <QFocusEvent>
#include <QFontMetrics>
#include <unordered_map>

#include <QHash>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QWheelEvent>
#include <QWidget>

#include "platform/form.h"
#include "platform/keys.h"
#include "platform/qt/adapter.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"

namespace platform::qt {
namespace {

QFont QFontOf(const FontSpec& fs, const QFont& base) {
  QFont f = base;
  if (!fs.Name.empty()) f.setFamily(WidgetFamily(fs.Name));
  if (fs.Size > 0) f.setPointSize(fs.Size);
  else if (fs.Size < 0) f.setPixelSize(-fs.Size);
  f.setBold(fs.Style & fsBold);
  f.setItalic(fs.Style & fsItalic);
  return f;
}

// Paints the editor from the component: gutter with line numbers, the
// active line, the highlighter's tokens, the selection and the right edge.
// Text sits on the component's column grid (a byte a column, tabs to their
// stops), so what is drawn and where a click lands agree. Keys and mouse go
// to the component, which edits and selects its own text.
class EditorWidget : public QWidget {
 public:
  EditorWidget(TextEditor& ed, QWidget* parent) : QWidget(parent), ed_(ed) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
  }
  const QFont& TextFont() const { return text_font_; }
  /// The text and gutter fonts; the component's metrics follow them.
  void UpdateFonts() {
    QFont text = font();
    text.setStyleHint(QFont::Monospace);
    const QFont gutter = QFontOf(ed_.GutterFont(), text);
    // Every change of the component comes here: the faces, the laid-out
    // glyphs and the metrics are made again only when a font changed.
    if (fonts_made_ && text == text_font_ && gutter == gutter_font_) return;
    fonts_made_ = true;
    text_font_ = text;
    gutter_font_ = gutter;
    for (unsigned style = 0; style < 4; ++style) {
      style_font_[style] = text_font_;
      if (style & fsBold) style_font_[style].setBold(true);
      if (style & fsItalic) style_font_[style].setItalic(true);
      baseline_shift_[style] = QFontMetrics(style_font_[style]).ascent() - QFontMetricsF(style_font_[style]).ascent();
    }
    cells_.clear();
    QFontMetrics fm(text_font_), gm(gutter_font_);
    ed_.SetCharMetrics(std::max(1, fm.horizontalAdvance(QLatin1Char('0'))), std::max(1, fm.height()),
                       std::max(1, gm.horizontalAdvance(QLatin1Char('0'))));
  }

 protected:
  bool event(QEvent* e) override {
    // Tab would move the focus before keyPressEvent sees it.
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && ed_.WantTabs() &&
          !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        keyPressEvent(k);
        return true;
      }
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(text_font_);
    painter_style_ = -1;
    const int lh = ed_.LineHeight(), cw = ed_.CharWidth();
    const int gutter = ed_.GutterWidth(), left = ed_.TextLeft(), shift = (ed_.LeftChar() - 1) * cw;
    p.fillRect(rect(), ToQColor(ed_.Color()));
    // Only the lines in view are read: a repaint costs the same at the end
    // of a long text as at its start.
    const int line_count = ed_.LineCount();
    const int caret = ed_.CaretPos();
    const int caret_line = ed_.CaretY() - 1;
    int offset = ed_.TopLine() - 1 < line_count ? ed_.LineStart(ed_.TopLine() - 1) : 0;
    p.setClipRect(gutter, 0, width() - gutter, height());
    int y = 0;
    for (int i = ed_.TopLine() - 1; i < line_count && y < height(); ++i, y += lh) {
      const std::string line = ed_.Line(i);
      if (i == caret_line && ed_.ActiveLineColor() != clNone)
        p.fillRect(gutter, y, width() - gutter, lh, ToQColor(ed_.ActiveLineColor()));
      std::vector<QColor> colors(line.size(), ToQColor(ed_.Font().Color));
      std::vector<unsigned> styles(line.size(), 0);
      for (const HighlightToken& t : ed_.LineTokens(i))
        for (int k = std::max(0, t.Start); k < t.Start + t.Length && k < static_cast<int>(line.size()); ++k) {
          colors[static_cast<std::size_t>(k)] = ToQColor(t.Color);
          styles[static_cast<std::size_t>(k)] = t.Style & (fsBold | fsItalic);
        }
      // Each character is drawn into its own cell of the column grid (a
      // column a byte, a double-byte character two, tabs to their stops), so
      // the ink sits where the caret, the selection and the mouse put it
      // whatever the face's own advances are.
      const int n = static_cast<int>(line.size());
      auto in_sel = [&](int b) { return offset + b >= ed_.SelStart() && offset + b < ed_.SelEnd(); };
      for (int k = 0; k < n;) {
        const char c = line[static_cast<std::size_t>(k)];
        const int e = IsLeadByte(static_cast<unsigned char>(c)) && k + 1 < n ? k + 2 : k + 1;
        const int col = ed_.ColumnOfByte(line, k);
        const int x = left + col * cw - shift;
        const int w = (ed_.ColumnOfByte(line, e) - col) * cw;
        if (x + w >= gutter && x < width()) {
          const bool selected = in_sel(k);
          if (selected) p.fillRect(x, y, w, lh, palette().color(QPalette::Highlight));
          if (c != '\t' && c != ' ') {
            const unsigned style = styles[static_cast<std::size_t>(k)];
            p.setPen(selected ? palette().color(QPalette::HighlightedText) : colors[static_cast<std::size_t>(k)]);
            DrawCell(p, line.data() + k, e - k, style, x, y, w);
          }
        }
        k = e;
      }
      // A selected line break shows as one column.
      if (offset + n >= ed_.SelStart() && offset + n < ed_.SelEnd())
        p.fillRect(left + ed_.ColumnOfByte(line, n) * cw - shift, y, cw, lh, palette().color(QPalette::Highlight));
      if (i == caret_line && hasFocus()) {
        TPoint cp = ed_.PointOfPos(caret);
        p.setPen(palette().color(QPalette::Text));
        p.drawLine(cp.x, y, cp.x, y + lh - 1);
      }
      offset += n + 2;
    }
    if (ed_.RightEdge() > 0) {
      const int x = left + ed_.RightEdge() * cw - shift;
      p.setPen(Qt::lightGray);
      p.drawLine(x, 0, x, height());
    }
    p.setClipping(false);
    if (gutter > 0) {
      QLinearGradient g(0, 0, gutter, 0);
      g.setColorAt(0, ToQColor(ed_.GutterColor()));
      g.setColorAt(1, ToQColor(clWindow));
      p.fillRect(0, 0, gutter, height(), g);
      if (ed_.ShowLineNumbers()) {
        p.setFont(gutter_font_);
        p.setPen(ed_.GutterFont().Color ? ToQColor(ed_.GutterFont().Color) : QColor(Qt::gray));
        int gy = 0;
        for (int i = ed_.TopLine() - 1; i < line_count && gy < height(); ++i, gy += lh)
          p.drawText(QRect(0, gy, gutter - 4, lh), Qt::AlignRight | Qt::AlignVCenter, ToQ(ed_.GutterText(i)));
      }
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
  void mousePressEvent(QMouseEvent* e) override { Press(e, 0); }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    Press(e, ssDouble);
    ed_.DblClick();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    ed_.MouseMove(ShiftOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    ed_.MouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
    if (e->button() == Qt::LeftButton && rect().contains(pt)) ed_.Click();
  }
  void focusInEvent(QFocusEvent* e) override {
    // The form's active control follows the keyboard focus.
    if (Form* f = ed_.ParentForm(); f && f->ActiveControl() != &ed_) ed_.SetFocus();
    QWidget::focusInEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!ed_.MouseWheel(ShiftOf(e->modifiers()), e->angleDelta().y(), {}))
      ed_.ScrollLines(e->angleDelta().y() > 0 ? -3 : 3);
  }

 private:
  void Press(QMouseEvent* e, ShiftState extra) {
    QPoint pt = e->position().toPoint();
    ed_.MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()) | extra, pt.x(), pt.y());
  }
  /// A character in one of the four faces (plain, bold, italic, bold
  /// italic): where its ink lies against its pen position, and its glyphs
  /// laid out once (a repaint draws them without shaping the text again).
  struct Cell {
    int from = 0, to = 0;  ///< span covering the advance and the ink
    QStaticText text;
  };
  const Cell& CellOf(const char* bytes, int len, unsigned style) {
    const std::uint32_t key = style << 16 | static_cast<unsigned char>(bytes[0]) << 8 |
                              (len > 1 ? static_cast<unsigned char>(bytes[1]) : 0u);
    auto it = cells_.find(key);
    if (it != cells_.end()) return it->second;
    const QString ch = ToQ(std::string(bytes, static_cast<std::size_t>(len)));
    QFontMetrics fm(style_font_[style]);
    const QRect ink = fm.boundingRect(ch);
    Cell c;
    c.from = std::min(0, ink.left());
    c.to = std::max(fm.horizontalAdvance(ch), ink.right() + 1);
    c.text.setText(ch);
    c.text.setTextFormat(Qt::PlainText);
    c.text.setPerformanceHint(QStaticText::AggressiveCaching);
    c.text.prepare(QTransform(), style_font_[style]);
    return cells_.emplace(key, std::move(c)).first->second;
  }
  /// Draws one character centred in the cell [x, x + w) of the line at y;
  /// a glyph wider than its cell (a proportional or slanted face) is
  /// narrowed to fit, so it never reaches into a neighbour's columns.
  void DrawCell(QPainter& p, const char* bytes, int len, unsigned style, int x, int y, int w) {
    const Cell& cell = CellOf(bytes, len, style);
    const int span = std::max(1, cell.to - cell.from);
    if (painter_style_ != static_cast<int>(style)) {
      p.setFont(style_font_[style]);
      painter_style_ = static_cast<int>(style);
    }
    // A static text is placed by the top of its line, its baseline one
    // (fractional) ascent below: put the baseline on the whole pixel the
    // face's ascent gives.
    const qreal top = y + baseline_shift_[style];
    if (span <= w) {
      p.drawStaticText(QPointF(x + (w - span) / 2 - cell.from, top), cell.text);
      return;
    }
    p.save();
    p.translate(x, y);
    p.scale(static_cast<qreal>(w) / span, 1.0);
    p.drawStaticText(QPointF(-cell.from, top - y), cell.text);
    p.restore();
  }
  TextEditor& ed_;
  QFont text_font_, gutter_font_;
  QFont style_font_[4];
  qreal baseline_shift_[4] = {};
  bool fonts_made_ = false;
  int painter_style_ = -1;  ///< the face the painter holds during a paint
  std::unordered_map<std::uint32_t, Cell> cells_;
};

class TextEditorAdapter : public ControlAdapter {
 public:
  TextEditorAdapter(Control& c, QWidget* parent)
      : ControlAdapter(c, new EditorWidget(static_cast<TextEditor&>(c), parent)) {}
  void SyncKind() override {
    static_cast<EditorWidget*>(Widget())->UpdateFonts();
    Widget()->update();
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeTextEditorAdapter(Control& c, QWidget* parent) {
  return std::make_unique<TextEditorAdapter>(c, parent);
}

QFont EditorTextFont(const QWidget& editor_widget) {
  if (const auto* w = dynamic_cast<const EditorWidget*>(&editor_widget)) return w->TextFont();
  return editor_widget.font();
}

}  // namespace platform::qt
