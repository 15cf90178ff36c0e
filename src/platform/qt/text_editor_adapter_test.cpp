// The Qt editor paints highlighted text on the component's column grid: each
// character's ink stays inside the columns the caret and the mouse give it,
// blanks stay blank, and the highlighter's bold and italic show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/adapter.h"
#include "platform/qt/qt_test_fixture.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"

namespace platform::qt {
namespace {

// Colours the tokens given for every line, whatever its text.
class FixedTokens : public Highlighter {
 public:
  std::vector<HighlightToken> tokens;
  std::vector<HighlightToken> ScanLine(const std::string&, int&) override { return tokens; }
};

constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000, kBlack = 0;

class EditorPaintQt : public FormFixture {
 protected:
  EditorPaintQt() : FormFixture(600, 200) {}
  // An editor showing `text` in `font`, highlighted by `hl`, with the caret
  // on the last line so the first has no active-line band.
  TextEditor* Editor(const std::string& font, const std::string& text, FixedTokens& hl) {
    auto* ed = new TextEditor(form.get());
    ed->SetParent(form.get());
    ed->SetBounds(0, 0, 600, 200);
    FontSpec fs = ed->Font();
    fs.Name = font;
    fs.Size = 12;
    fs.Color = kBlack;
    ed->SetFont(fs);
    ed->SetColor(0xFFFFFF);
    ed->SetHighlighter(&hl);
    ed->SetAllText(text + "\n");
    ed->SetSelStart(static_cast<int>(text.size()) + 2);
    form->ShowForm();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return ed;
  }
  static QImage Shot(TextEditor& ed) { return AdapterOf(ed)->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Whether `px` is a blend of the white ground and the colour `c`.
bool BlendOf(QRgb px, std::uint32_t c) {
  const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>((c >> 16) & 0xFF);
  const int pr = qRed(px), pg = qGreen(px), pb = qBlue(px);
  // px = white + t * (c - white) for one t in (0, 1].
  const int dr = 255 - r, dg = 255 - g, db = 255 - b;
  const int dmax = std::max({dr, dg, db});
  const double t = dmax == 0 ? 0 : (dr == dmax ? 255 - pr : dg == dmax ? 255 - pg : 255 - pb) / double(dmax);
  return std::abs(255 - t * dr - pr) <= 40 && std::abs(255 - t * dg - pg) <= 40 && std::abs(255 - t * db - pb) <= 40;
}

struct InkCheck {
  int inked_cells = 0;      // cells that hold ink
  int stray = 0;            // ink pixels outside every cell of their colour
  std::vector<int> counts;  // ink pixels per character
};

// Walks the first line's band pixel by pixel: every non-white pixel must lie
// in the cell [caret x of the character, caret x of the next) of a character
// whose colour it is made of.
InkCheck CheckInk(TextEditor& ed, const QImage& img, const std::string& line, const std::vector<std::uint32_t>& colour) {
  InkCheck r;
  std::vector<std::pair<int, int>> cells;  // byte range start -> [x0, x1)
  std::vector<int> starts;
  for (int k = 0; k < static_cast<int>(line.size());) {
    const int e = IsLeadByte(static_cast<unsigned char>(line[static_cast<std::size_t>(k)])) ? k + 2 : k + 1;
    cells.push_back({ed.PointOfPos(k).x, ed.PointOfPos(e).x});
    starts.push_back(k);
    k = e;
  }
  r.counts.assign(cells.size(), 0);
  const int y0 = ed.PointOfPos(0).y;
  for (int y = y0; y < y0 + ed.LineHeight(); ++y)
    for (int x = ed.TextLeft(); x < img.width(); ++x) {
      const QRgb px = img.pixel(x, y);
      if (qRed(px) > 245 && qGreen(px) > 245 && qBlue(px) > 245) continue;
      bool placed = false;
      for (std::size_t c = 0; c < cells.size(); ++c)
        if (x >= cells[c].first && x < cells[c].second && BlendOf(px, colour[static_cast<std::size_t>(starts[c])])) {
          ++r.counts[c];
          placed = true;
        }
      if (!placed) ++r.stray;
    }
  for (int n : r.counts) r.inked_cells += n > 0;
  return r;
}

TEST_F(EditorPaintQt, EachCharacterInksOnlyItsOwnColumnsInProportionalFixedAndJapaneseFaces) {
  // "x *cos(a)" and a line with double-byte characters, coloured by token;
  // the blank before the coloured word and the one between the kanji stay
  // blank, every other character shows, and nothing spills into a
  // neighbour whatever the face's own advances (proportional Latin and
  // Japanese faces, a fixed one, and the Windows name the script editor
  // asks for). The cells are the caret's x of a character and of the next.
  const std::string kanji = Jp("漢字") + " " + Jp("あ") + "=1;";
  for (const std::string& font : {std::string("DejaVu Sans"), std::string("IPAGothic"), std::string("IPAPGothic"), Jp("ＭＳ ゴシック")})
    for (const std::string& line : {std::string("x *cos(a)  mmm:=iii;"), kanji}) {
      SCOPED_TRACE(Cp932ToUtf8(font) + " / " + Cp932ToUtf8(line));
      FixedTokens hl;
      hl.tokens = {{2, 1, kRed, 0}, {3, 3, kBlue, fsBold}, {7, 1, kGreen, fsItalic}, {11, 3, kRed, fsBold | fsItalic}};
      form = std::make_unique<Form>();
      form->SetClientSize(600, 200);
      TextEditor* ed = Editor(font, line, hl);
      std::vector<std::uint32_t> colour(line.size(), kBlack);
      for (const HighlightToken& t : hl.tokens)
        for (int k = t.Start; k < t.Start + t.Length && k < static_cast<int>(line.size()); ++k)
          colour[static_cast<std::size_t>(k)] = t.Color;
      const InkCheck ink = CheckInk(*ed, Shot(*ed), line, colour);
      EXPECT_EQ(ink.stray, 0);
      int blanks = 0;
      std::size_t c = 0;
      for (int k = 0; k < static_cast<int>(line.size()); ++c) {
        const bool blank = line[static_cast<std::size_t>(k)] == ' ';
        blanks += blank;
        EXPECT_EQ(ink.counts[c] > 0, !blank) << "character at byte " << k;
        k += IsLeadByte(static_cast<unsigned char>(line[static_cast<std::size_t>(k)])) ? 2 : 1;
      }
      EXPECT_EQ(ink.inked_cells, static_cast<int>(ink.counts.size()) - blanks);
    }
}

TEST_F(EditorPaintQt, BoldAndItalicTokensAreDrawnInTheirFaces) {
  // The same word plain, bold and italic: bold lays more ink, italic slants
  // it (its top rows sit further right than the plain word's).
  const std::string line = "Hello";
  struct Face {
    unsigned style;
    int ink = 0;
    double top_x = 0;  // mean x of the ink in the upper third
  };
  std::vector<Face> faces = {{0}, {fsBold}, {fsItalic}};
  for (Face& f : faces) {
    FixedTokens hl;
    hl.tokens = {{0, 5, kBlack, f.style}};
    form = std::make_unique<Form>();
    form->SetClientSize(600, 200);
    TextEditor* ed = Editor("DejaVu Sans Mono", line, hl);
    const QImage img = Shot(*ed);
    const int y0 = ed->PointOfPos(0).y, lh = ed->LineHeight();
    double sum = 0;
    int top = 0;
    for (int y = y0; y < y0 + lh; ++y)
      for (int x = ed->TextLeft(); x < ed->PointOfPos(5).x; ++x) {
        const int dark = 255 - qGray(img.pixel(x, y));
        f.ink += dark;
        if (y < y0 + lh / 2 && dark > 128) {
          sum += x;
          ++top;
        }
      }
    ASSERT_GT(top, 0);
    f.top_x = sum / top;
  }
  EXPECT_GT(faces[1].ink, faces[0].ink * 11 / 10);
  EXPECT_GT(faces[2].top_x, faces[0].top_x + 0.5);
}

}  // namespace
}  // namespace platform::qt
