#include "render/pdf_export.h"

#include <gtest/gtest.h>

#include <hpdf.h>
#include <hpdf_utils.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "document/mdi_child.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/raster_canvas.h"
#include "platform/shell_open.h"
#include "platform/text_cp932.h"
#include "support/comma_locale.h"
#include "render/file_cache.h"
#include "shell/dialogs/config_dlg.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8); }

class PdfExportTest : public ::testing::Test {
 protected:
  ~PdfExportTest() override {
    // A read-only folder a failed check left so must be writable again for
    // the scratch folder to go.
    std::error_code ec;
    fs::permissions(dir / "ro", fs::perms::owner_all, ec);
  }
  std::vector<std::string> Trace() {
    std::vector<std::string> trace;
    EXPECT_TRUE(WritePdf(window, (dir / "t.pdf").string(), settings, &trace).ok);
    return trace;
  }
  const qz::testing::ScratchFolder scratch{"pdf"};
  const fs::path dir = scratch.path();
  TMDIChild window;
  PrintSettings settings;
};

TEST_F(PdfExportTest, PenCirclesArcsAndTinyLines) {
  window.Pages[0].Paper = 3;  // A3: true size
  window.AddLine(0, 1, 2, 0, 0, 100, 0, 0);     // dashed, width 2
  window.AddCircle(0, 0, 1, 50, 50, 10, 0);
  window.AddArc(0, 0, 3, 50, 50, 10, 0, std::numbers::pi / 2, 0);
  window.AddArc(0, 0, 3, 50, 50, 10, 1, 1, 0);  // equal angles: nothing
  window.AddLine(0, 0, 1, 0, 0, 0.03, 0, 0);    // 0.085 pt: dropped
  const auto t = Trace();
  const std::vector<std::string> expected = {
      "dash 7 3", "width 1", "line 0.00 0.00 283.46 0.00", "stroke",  // the dashed line
      "dash", "width 0.5", "arc 0 180", "arc 180 360", "stroke",       // two arcs, one stroke
      "width 1.5", "arc 0 90", "stroke",                               // 0..pi/2 clockwise from north
      "width 0.5"};  // the empty arc and the tiny line write nothing; unchanged state is not repeated
  EXPECT_EQ(t, expected);
}

TEST_F(PdfExportTest, HideNotesDropsKinds32To49) {
  window.AddText(0, 10, 10, 0, 3.5, "AB", "", 0, 0);
  window.AddMultiText(0, 10, 30, 0, 3.5, "CD", "", 0, 0, 0);
  window.AddArrow(0, 1, {10, 10, 40, 40}, 9, 0);  // kind 34, lines of a note
  auto texts = [&] {
    const auto t = Trace();
    return std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("text", 0) == 0; }) +
           std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("line", 0) == 0; });
  };
  const auto shown = texts();
  EXPECT_GE(shown, 3);
  settings.TextHidden = true;
  EXPECT_EQ(texts(), 0);
}

TEST_F(PdfExportTest, PaperMapsOntoA3OrA4AtTrueScale) {
  struct Case {
    int paper, orientation;
    double length;    // mm along the paper's width from the frame offset
    const char* line;
  } cases[] = {
      {4, 1, 210, "line 0.00 0.00 595.28 0.00"},   // A4 portrait, true size
      {1, 0, 841, "line 0.00 0.00 1190.55 0.00"},  // A1 width onto the A3 420 mm side
      {2, 0, 594, "line 0.00 0.00 1190.55 0.00"},  // A2 likewise
      {3, 0, 420, "line 0.00 0.00 1190.55 0.00"},
  };
  window.Pages[0].FrameX = 5;
  window.Pages[0].FrameY = 7;
  const int i = window.AddLine(0, 0, 1, 5, 7, 6, 7, 0);
  for (const Case& c : cases) {
    window.Pages[0].Paper = static_cast<std::uint8_t>(c.paper);
    window.Pages[0].Orientation = static_cast<std::uint8_t>(c.orientation);
    window.Elements[static_cast<std::size_t>(i)].Line.X2 = 5 + c.length;
    const auto t = Trace();
    EXPECT_NE(std::find(t.begin(), t.end(), c.line), t.end()) << c.paper;
  }
}

TEST_F(PdfExportTest, PicturesAreEmbeddedWithoutTemporaryFilesOrShowTheirFrame) {
  platform::Bitmap bmp(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) bmp.SetPixel(x, y, platform::RGB(x * 30, y * 40, 90));
  const std::string bmpPath = (dir / "pic.bmp").string();
  ASSERT_TRUE(bmp.SaveToFile(bmpPath));
  window.AddImage(10, 10, 90, 70, 96, 8, 6, bmpPath, 0);
  const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  auto t = Trace();
  EXPECT_NE(std::find(t.begin(), t.end(), "image"), t.end());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before + 1);  // only t.pdf
  // A picture that cannot be read: its frame (four lines) and its path.
  fs::remove(bmpPath);
  t = Trace();
  EXPECT_EQ(std::find(t.begin(), t.end(), "image"), t.end());
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("line", 0) == 0; }), 4);
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [&](const std::string& s) { return s == "text " + bmpPath; }), 1);
}

TEST_F(PdfExportTest, TitleFrameIsDrawnAndEachRecordOfNoWidthBeeps) {
  // Three frame records: a line of width 2, then a line and a circle of
  // width 0 (damaged), each with line type 0.
  std::string b("QZTITLE V8", 11);
  auto record = [&](int kind, int width, std::array<double, 5> d) {
    const char head[8] = {static_cast<char>(kind), 5, 0, static_cast<char>(width), 0, 0, 0, 0};
    b.append(head, 8);
    b.append(8, '\0');
    for (double v : d) {
      char raw[8];
      std::memcpy(raw, &v, 8);  // the build machine is little-endian
      b.append(raw, 8);
    }
  };
  record(1, 2, {0, 0, 100, 0, 0});
  record(1, 0, {0, 10, 100, 10, 0});
  record(2, 0, {50, 50, 10, 0, 0});
  std::ofstream(dir / "F.WK8", std::ios::binary) << b;
  TConfigDlg config;
  config.TitleFolder = dir.string();
  ConfigDlg = &config;
  ClearFileCache();
  window.Pages[0].Paper = 3;
  window.Pages[0].FrameFile = "F.WK8";
  const int beeps = platform::HeadlessResponder().beeps;
  const auto t = Trace();
  ConfigDlg = nullptr;
  ClearFileCache();
  EXPECT_EQ(platform::HeadlessResponder().beeps - beeps, 2);
  const std::vector<std::string> expected = {"width 1", "line 0.00 0.00 283.46 0.00", "stroke",
                                             "width 0.1", "line 0.00 28.35 283.46 28.35", "stroke",
                                             "arc 0 180", "arc 180 360", "stroke"};
  EXPECT_EQ(t, expected);
}

TEST_F(PdfExportTest, MultiLineTextWritesOnlyTheLinesItHas) {
  const int i = window.AddMultiText(0, 10, 30, 0, 3.5, "first\r\nsecond", "", 0, 0, 0);
  window.Elements[static_cast<std::size_t>(i)].MultiText.LineCount = 9;
  const auto t = Trace();
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("text", 0) == 0; }), 2);
}

TEST_F(PdfExportTest, SavingFailsCleanlyAndJapanesePathsWork) {
  window.AddLine(0, 0, 1, 0, 0, 100, 100, 0);
  // A folder that does not exist.
  PdfExportResult r = WritePdf(window, (dir / "missing" / "a.pdf").string(), settings);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  // A path that names a folder: refused, the folder untouched.
  fs::create_directories(dir / "folder.pdf");
  r = WritePdf(window, (dir / "folder.pdf").string(), settings);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(fs::is_directory(dir / "folder.pdf"));
  // A path with Japanese characters (CP932 system path).
  const std::string jp = (dir.string() + "/") + Cp932("図面.pdf");
  ASSERT_TRUE(WritePdf(window, jp, settings).ok);
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes(jp, bytes));
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
  // A read-only folder: refused, and the old file stays whole (root may
  // write anywhere, so this case needs an ordinary user).
  if (::geteuid() != 0) {
    const fs::path ro = dir / "ro";
    fs::create_directories(ro);
    platform::SaveFileBytes((ro / "old.pdf").string(), "old");
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WritePdf(window, (ro / "old.pdf").string(), settings).ok);
    fs::permissions(ro, fs::perms::owner_all);
    std::string old;
    platform::LoadFileBytes((ro / "old.pdf").string(), old);
    EXPECT_EQ(old, "old");
  }
}

// ---- checks with poppler-utils, an independent PDF reader.

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

#define REQUIRE_POPPLER()                                                                       \
  if (!HaveTool("pdfinfo") || !HaveTool("pdftotext") || !HaveTool("pdftoppm"))                  \
  GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm) are not installed: "            \
                  "run scripts/install-deps; the PDF is not checked by an outside reader"

TEST_F(PdfExportTest, PopplerReadsPageSizeAndTexts) {
  REQUIRE_POPPLER();
  struct Case {
    int paper, orientation;
    const char* size;
  } cases[] = {{4, 1, "595.276 x 841.89 pts (A4)"}, {1, 0, "1190.55 x 841.89 pts (A3)"}};
  window.AddText(0, 20, 20, 0, 5, Cp932("図面番号"), "", 0, 0);
  window.AddText(0, 20, 40, 0, 5, "QZCAD Drawing", "", 0, 0);
  for (const Case& c : cases) {
    window.Pages[0].Paper = static_cast<std::uint8_t>(c.paper);
    window.Pages[0].Orientation = static_cast<std::uint8_t>(c.orientation);
    const std::string path = (dir / "p.pdf").string();
    ASSERT_TRUE(WritePdf(window, path, settings).ok);
    EXPECT_NE(Capture("pdfinfo '" + path + "'").find(c.size), std::string::npos)
        << Capture("pdfinfo '" + path + "'");
    const std::string text = Capture("pdftotext -enc UTF-8 '" + path + "' -");
    EXPECT_NE(text.find("図面番号"), std::string::npos) << text;
    EXPECT_NE(text.find("QZCAD Drawing"), std::string::npos) << text;
  }
}

// The A1 sheet spans the A3 page: a line along the paper's 841 mm width
// reaches from the left to the right edge of the rendering.
TEST_F(PdfExportTest, PopplerRenderingMatchesThePrintedSheet) {
  REQUIRE_POPPLER();
  window.Pages[0].Paper = 4;
  window.Pages[0].Orientation = 1;
  window.AddLine(0, 0, 1, 10, 10, 200, 10, 0);
  window.AddLine(0, 0, 1, 10, 10, 10, 287, 0);
  window.AddLine(0, 0, 2, 200, 287, 10, 10, 0);
  window.AddCircle(0, 0, 1, 105, 150, 60, 0);
  window.AddArc(0, 0, 2, 105, 150, 30, 0.3, 2.5, 0);
  window.AddEllipse(0, 0, 1, 105, 80, 0.4, 80, 30, 0, 2 * std::numbers::pi, 0);
  const std::string path = (dir / "r.pdf").string();
  ASSERT_TRUE(WritePdf(window, path, settings).ok);
  // 254 dpi: one pixel is 0.1 mm, the print renderer's sheet unit.
  ASSERT_EQ(std::system(("pdftoppm -r 254 -gray -singlefile '" + path + "' '" + (dir / "r").string() + "'").c_str()), 0);
  QImage pdf((dir / "r.pgm").string().c_str());
  ASSERT_FALSE(pdf.isNull());
  ASSERT_NEAR(pdf.width(), 2100, 1);
  ASSERT_NEAR(pdf.height(), 2970, 1);

  QImage sheet(2100, 2970, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    platform::RasterCanvas canvas(painter, 254);
    TQZLine line;
    line.Canvas = &canvas;
    PrintRenderer r(window, line, settings);
    r.ClipRight = 2100;
    r.ClipBottom = 2970;
    r.SheetHeight = 2970;
    r.PrintPage(false);
  }
  auto ink = [](const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 160; };
  long inked = 0, matched = 0;
  for (int y = 0; y < 2970; ++y)
    for (int x = 0; x < 2100; ++x) {
      if (!ink(sheet, x, y)) continue;
      ++inked;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx) {
          const int px = x + dx, py = y + dy;
          found = px >= 0 && py >= 0 && px < pdf.width() && py < pdf.height() && ink(pdf, px, py);
        }
      matched += found;
    }
  ASSERT_GT(inked, 5000);
  EXPECT_GE(static_cast<double>(matched) / static_cast<double>(inked), 0.97) << matched << " of " << inked;
}

// The PDF library limits font sizes; a larger text (here 1,200 mm = 3,402 pt,
// as DXF drawings of buildings hold) is still written, at its size.
TEST_F(PdfExportTest, PopplerReadsTextsLargerThanTheLibrarysFontLimitAtTheirSize) {
  REQUIRE_POPPLER();
  window.Pages[0].Paper = 1;
  window.Pages[0].DimScale = 1;
  window.AddText(0, 10, 20, 0, 1200, "B", "", 0, 0);
  window.AddMultiText(0, 10, 270, 0, 250, "TALL", "", 0, 0, 0);
  window.AddText(0, 10, 5, 0, 5, "SMALL", "", 0, 0);
  const std::string path = (dir / "big.pdf").string();
  const PdfExportResult r = WritePdf(window, path, settings);
  ASSERT_TRUE(r.ok) << r.error;
  // Word boxes: <word xMin=".." yMin=".." xMax=".." yMax="..">TEXT</word>
  const std::string html = Capture("pdftotext -bbox '" + path + "' -");
  auto height = [&](const std::string& word) {
    const std::size_t end = html.find(">" + word + "</word>");
    if (end == std::string::npos) return -1.0;
    const std::size_t start = html.rfind("<word", end);
    auto attr = [&](const char* name) {
      const std::size_t p = html.find(name, start);
      return std::stod(html.substr(p + std::strlen(name)));
    };
    return attr("yMax=\"") - attr("yMin=\"");
  };
  // Same font, so the word boxes scale as the sizes: 1,200 and 250 mm against 5 mm.
  ASSERT_GT(height("SMALL"), 0) << html;
  EXPECT_NEAR(height("B") / height("SMALL"), 240, 2.4) << html;
  EXPECT_NEAR(height("TALL") / height("SMALL"), 50, 0.5) << html;
}

// A page of many lines and texts written compressed: each stream marked
// FlateDecode inflates (python's zlib, an independent inflater) and the
// page's content is byte for byte the content of the same page written
// uncompressed; poppler reads the compressed file without a word on stderr.
TEST_F(PdfExportTest, CompressedPageContentInflatesToTheUncompressedContent) {
  REQUIRE_POPPLER();
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty()) GTEST_SKIP() << "/usr/bin/python3 is missing: the streams are not inflated";
  window.Pages[0].Paper = 4;
  for (int i = 0; i < 3000; ++i) {
    const double x = 10 + (i % 60) * 3.0, y = 10 + (i / 60) * 5.0;
    window.AddLine(i % 8, 0, 1, x, y, x + 2.5, y + 1.5, 0);
    if (i % 50 == 0) window.AddText(0, x, y, 0, 2, "N" + std::to_string(i), "", 0, 0);
  }
  const std::string packed = (dir / "packed.pdf").string(), plain = (dir / "plain.pdf").string();
  ASSERT_TRUE(WritePdf(window, packed, settings).ok);
  ASSERT_TRUE(WritePdf(window, plain, settings, nullptr, false).ok);
  // Prints, per file, the longest page content stream (inflated where the
  // stream says FlateDecode) as its length and SHA-256.
  const char* script = R"PY(
import hashlib, re, sys, zlib
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    best = b""
    for m in re.finditer(rb"<<(.*?)>>\s*stream\r?\n", data, re.S):
        end = data.find(b"endstream", m.end())
        raw = data[m.end():end]
        raw = raw[:-2] if raw.endswith(b"\r\n") else raw[:-1] if raw.endswith(b"\n") else raw
        if b"/FlateDecode" in m.group(1):
            raw = zlib.decompress(raw)
        if b" l\nS\n" in raw and len(raw) > len(best):
            best = raw
    print(len(best), hashlib.sha256(best).hexdigest())
)PY";
  const std::string script_path = (dir / "content.py").string();
  ASSERT_TRUE(platform::SaveFileBytes(script_path, script));
  const std::string out =
      Capture("'" + py + "' '" + script_path + "' '" + packed + "' '" + plain + "' 2>&1");
  std::istringstream lines(out);
  std::string first, second;
  ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second)) << out;
  EXPECT_EQ(first, second) << out;
  EXPECT_GT(std::stol(first), 100000) << out;  // 3,000 lines of about 40 bytes each
  EXPECT_LT(fs::file_size(packed) * 3, fs::file_size(plain));
  for (const std::string& run : {"pdfinfo '" + packed + "'", "pdftotext '" + packed + "' -",
                                  "pdftoppm -r 10 -singlefile '" + packed + "' '" + (dir / "packed").string() + "'"})
    EXPECT_EQ(Capture(run + " 2>&1 >/dev/null"), "") << run;
  EXPECT_NE(Capture("pdftotext '" + packed + "' -").find("N1000"), std::string::npos);
}

// Lines are written beside the PDF library's own number writer: the same
// bytes for every value (the library is the oracle), over the page's
// whole range and past its limits, the rounding edges and signs included.
TEST(PdfNumberText, WritesEveryValueAsThePdfLibraryDoes) {
  std::vector<float> values = {0.0f,      -0.0f,      1.0f,       -1.0f,   0.5f,       1e-6f,     -1e-6f,
                               4.99e-6f,  5e-6f,      5.1e-6f,    0.1f,    99.999996f, 1.999999f, 12.3456789f,
                               32767.0f,  -32767.0f,  32766.999f, 1e9f,    -1e9f,      3e38f,     841.89f,
                               1190.55f,  0.000015f, 10.0f,      100.0f,  1234.5f};
  std::mt19937 random(81);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x47000000u);  // up to 32768, either sign
  std::uniform_real_distribution<float> page(-2000.0f, 2000.0f);
  for (int i = 0; i < 300000; ++i) {
    std::uint32_t b = bits(random) | (i % 2 ? 0x80000000u : 0u);
    float v;
    std::memcpy(&v, &b, sizeof v);
    values.push_back(v);
    values.push_back(page(random));
  }
  for (const float v : values) {
    char want[64], got[64];
    char* const want_end = HPDF_FToA(want, v, want + sizeof want - 1);
    char* const got_end = PdfNumberText(got, v);
    ASSERT_EQ(std::string(want, want_end), std::string(got, got_end)) << v;
  }
}

// The lines written straight into the page's content keep their places
// among what the PDF library writes itself (dash and width changes, arcs,
// texts): each comes after the pen it was drawn with. Their numbers keep
// the point under a decimal-comma locale (where one is installed).
TEST_F(PdfExportTest, LinesKeepTheirPlaceAmongTheLibrarysOwnOperators) {
  const qz::testing::CommaLocale comma;
  window.Pages[0].Paper = 3;  // A3: 1 mm is 2.83465 pt
  window.AddLine(0, 0, 1, 10, 10, 20, 10, 0);  // solid
  window.AddLine(0, 1, 1, 10, 20, 20, 20, 0);  // dashed
  window.AddCircle(0, 0, 1, 50, 50, 10, 0);    // the library's arcs
  window.AddLine(0, 0, 3, 10, 30, 20, 30, 0);  // solid, wider
  window.AddText(0, 10, 40, 0, 5, "T", "", 0, 0);
  window.AddLine(0, 0, 3, 10, 50, 20, 50, 0);
  const std::string path = (dir / "order.pdf").string();
  ASSERT_TRUE(WritePdf(window, path, settings, nullptr, false).ok);
  std::string pdf;
  ASSERT_TRUE(platform::LoadFileBytes(path, pdf));
  const std::size_t start = pdf.find("28.34646 28.34646 m");
  ASSERT_NE(start, std::string::npos);
  const std::string content = pdf.substr(start, pdf.find("endstream", start) - start);
  std::vector<std::string> seen;
  for (const char* mark : {"28.34646 28.34646 m", "[7 3 ] 0 d", "28.34646 56.69291 m", "[] 0 d", " c\012",
                           "1.5 w", "28.34646 85.03937 m", "BT", "28.34646 141.73228 m"})
    seen.push_back(std::to_string(content.find(mark)) + " " + mark);
  std::vector<std::size_t> at;
  for (const std::string& s : seen) at.push_back(std::stoul(s));
  for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NE(at[k], std::string::npos) << seen[k] << "\n" << content;
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << ::testing::PrintToString(seen) << "\n" << content;
  EXPECT_EQ(content.find("1.5 w"), content.rfind("1.5 w"));  // the pen is written once for both wide lines
}

// The font keeps the glyphs of the characters written on the page and no
// others (the font file holds thousands), each at the glyph the page's CID
// map points to; poppler reads the PDF without a word on stderr and the
// Japanese still extracts. The font is read back by a reader of its own
// (maxp and the Windows cmap) beside the PDF's CIDToGIDMap.
TEST_F(PdfExportTest, TheEmbeddedFontHoldsOnlyTheGlyphsOfThePagesTexts) {
  REQUIRE_POPPLER();
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty()) GTEST_SKIP() << "/usr/bin/python3 is missing: the embedded font is not read back";
  window.Pages[0].Paper = 4;
  window.Pages[0].Orientation = 1;
  window.AddText(0, 20, 40, 0, 5, Cp932("部品 A-12"), "", 0, 0);
  window.AddText(0, 20, 60, 0.5, 5, Cp932("個数"), "", 0, 0);
  window.AddMultiText(0, 20, 120, 0, 5, Cp932("二行目\r\nzz"), "", 0, 0, 0);
  window.AddText(0, 1e6, 40, 0, 5, "QQQ", "", 0, 0);  // off the page: not written, not embedded
  const std::string path = (dir / "subset.pdf").string();
  ASSERT_TRUE(WritePdf(window, path, settings).ok);
  const std::string font =
      Capture("'" + py + "' '" QZ_SOURCE_DIR "/src/render/testdata/pdf_font_oracle.py' '" + path + "' 2>&1");
  if (font.empty()) GTEST_SKIP() << "no TrueType font installed for the settings' face: the PDF uses a built-in font";
  EXPECT_EQ(std::count(font.begin(), font.end(), '\n'), 1) << font;
  EXPECT_NE(font.find("\"chars\": \" -12Az二個品数目行部\""), std::string::npos) << font;
  EXPECT_NE(font.find("\"glyphs\": 14,"), std::string::npos) << font;  // 13 characters and .notdef
  EXPECT_NE(font.find("\"wrong\": \"\""), std::string::npos) << font;
  for (const std::string& run : {"pdffonts '" + path + "'", "pdftotext '" + path + "' -",
                                  "pdftoppm -r 10 -singlefile '" + path + "' '" + (dir / "page").string() + "'"})
    EXPECT_EQ(Capture(run + " 2>&1 >/dev/null"), "") << run;
  const std::string text = Capture("pdftotext -enc UTF-8 '" + path + "' -");
  for (const char* words : {"部品 A-12", "個数", "二行目", "zz"}) EXPECT_NE(text.find(words), std::string::npos) << text;
  EXPECT_EQ(text.find("QQQ"), std::string::npos) << text;
}

}  // namespace
}  // namespace qz

#undef REQUIRE_POPPLER
