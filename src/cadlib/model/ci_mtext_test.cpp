#include "cadlib/model/ci_mtext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace cadlib {
namespace {

namespace fs = std::filesystem;

TciMTextFormat Base() {
  TciMTextFormat f;
  f.Height = 2;
  f.Font = "txt";
  return f;
}

std::vector<TciMTextRun> Parse(const std::string& s) { return TciMTextParser().Parse(s, Base()); }

TEST(MTextCodes, RunsAndFormats) {
  auto r = Parse("{\\C1;red}black");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Text, "red");
  EXPECT_EQ(r[0].Format.Color.Active, acIndexColor);
  EXPECT_EQ(r[0].Format.Color.Color, 1u);
  EXPECT_EQ(r[1].Text, "black");
  EXPECT_TRUE(r[1].Format == Base());

  struct Case {
    const char* text;
    double height, oblique, xscale;
  } cases[] = {
      {"\\H2x;a", 4, 0, 1},     {"\\H2.5;a", 2.5, 0, 1},  {"\\H2,5;a", 2.5, 0, 1},
      {"\\Hbad;a", 2, 0, 1},    {"\\Q100;a", 2, 100, 1},  {"\\Q400;a", 2, 40, 1},
      {"\\Q-30;a", 2, 150, 1},  {"\\W0.8;a", 2, 0, 0.8},  {"\\W;a", 2, 0, 1},
      {"\\T1.5;a", 2, 0, 1},    {"\\Q90;a", 2, 0, 1},    {"\\Q-90;a", 2, 0, 1},
      {"\\Q30.1;a", 2, double(30.1f), 1},
  };
  for (const Case& c : cases) {
    auto runs = Parse(c.text);
    ASSERT_EQ(runs.size(), 1u) << c.text;
    EXPECT_EQ(runs[0].Text, "a") << c.text;
    EXPECT_DOUBLE_EQ(runs[0].Format.Height, c.height) << c.text;
    EXPECT_DOUBLE_EQ(runs[0].Format.Oblique, c.oblique) << c.text;
    EXPECT_DOUBLE_EQ(runs[0].Format.XScale, c.xscale) << c.text;
  }

  auto f = Parse("\\fArial|b1|i0;x\\Ftxt;y\\Fromans.shx;z");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(f[0].Format.TrueType);
  EXPECT_EQ(f[0].Format.Font, "Arial");
  EXPECT_EQ(f[0].Format.Style, mvBit(fmBold));
  EXPECT_FALSE(f[1].Format.TrueType);
  EXPECT_EQ(f[1].Format.Font, "txt");
  EXPECT_EQ(f[1].Format.Style, 0);  // a font change clears bold and italic
  EXPECT_EQ(f[2].Format.Font, "romans");

  auto u = Parse("\\Lund\\lnot\\Oover\\o");
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u[0].Format.Style, mvBit(fmUnderline));
  EXPECT_EQ(u[1].Format.Style, 0);
  EXPECT_EQ(u[2].Format.Style, mvBit(fmStrikeOut));

  auto a = Parse("\\A1;mid");
  EXPECT_EQ(a[0].Format.VAlign, 4);
  EXPECT_TRUE(Parse("").empty());
}

TEST(MTextCodes, ParagraphsTabsAndIndents) {
  auto r = Parse("a\\Pb");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0].NewParagraph);
  EXPECT_TRUE(r[1].NewParagraph);
  EXPECT_EQ(r[1].Breaks, 1);
  EXPECT_EQ(MTextPlainText(Parse("a\\P\\Pb")), "a\n\nb");
  EXPECT_EQ(MTextPlainText(Parse("a^Ib^jc")), "a\tb\nc");
  auto p = Parse("\\pi-2,l3,t4,8;x");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].Paragraph.FirstIndent, -2 * 0.999963199872, 1e-12);
  EXPECT_NEAR(p[0].Paragraph.LeftIndent, 3 * 0.999963199872, 1e-12);
  ASSERT_EQ(p[0].Paragraph.TabStops.size(), 2u);
  auto n = Parse("a\\~b");
  EXPECT_EQ(n[0].Text, "a b");
  EXPECT_EQ(n[0].NonBreakingSpaces, 1);
}

TEST(MTextCodes, StackedTexts) {
  struct Case {
    const char* text;
    std::vector<TciDXFTextPos> kinds;
    std::vector<std::string> texts;
    const char* plain;
  } cases[] = {
      {"\\S1/2;", {csFraction, csDenominator}, {"1", "2"}, "1/2"},
      {"\\S1#2;", {csDivHi, csDivLow}, {"1", "2"}, "1#2"},
      {"\\S1^ 2;", {csIndexes, csDenominator}, {"1", "2"}, "1^2"},
      {"\\S^2;", {csDenominator}, {"2"}, "^2"},
      {"\\S1^;", {csHiWord}, {"1"}, "1^"},
      {"\\S1#;", {csDivision}, {"1"}, "1#"},
      {"\\S#2;", {csDivend}, {"2"}, "#2"},
      {"\\S/ 2;", {csLowWord}, {"2"}, "/2"},
      {"\\S12;", {csNone}, {"12"}, "12"},
      {"\\S^;", {}, {}, ""},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.text);
    ASSERT_EQ(r.size(), c.kinds.size()) << c.text;
    for (std::size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].Stack, c.kinds[i]) << c.text;
      EXPECT_EQ(r[i].Text, c.texts[i]) << c.text;
    }
    EXPECT_EQ(MTextPlainText(r), c.plain) << c.text;
  }
  // Without ";" the code is text.
  EXPECT_EQ(MTextPlainText(Parse("x\\S1/2")), "x\\S1/2");
}

TEST(MTextCodes, EscapesAndCharacterCodes) {
  EXPECT_EQ(MTextPlainText(Parse("a\\\\b\\{c\\}")), "a\\b{c}");
  EXPECT_EQ(MTextPlainText(Parse("108\\U+00B0")), "108\xC2\xB0");
  EXPECT_EQ(MTextPlainText(Parse("\\U+22052.5")), "\xE2\x88\x85" "2.5");
  EXPECT_EQ(MTextPlainText(Parse("\\U+12")), "\\U+12");  // cut short: text
  EXPECT_EQ(MTextPlainText(Parse("\\M+1")), "\\M+1");
  EXPECT_EQ(MTextPlainText(Parse("a\\Xb")), "a\\Xb");  // no code
  EXPECT_EQ(MTextPlainText(Parse("end\\")), "end\\");
}

TEST(MTextCodes, UnbalancedBracesAndDeepNesting) {
  EXPECT_EQ(MTextPlainText(Parse("}}a{\\C3;b")), "ab");
  auto r = Parse("{\\C1;a}}b");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[1].Format == Base());
  // A million open braces: bounded memory, one pass.
  std::string deep(1000000, '{');
  deep += "\\C2;x";
  deep += std::string(1000000, '}');
  deep += "y";
  auto d = Parse(deep);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].Format.Color.Color, 2u);
  EXPECT_TRUE(d[1].Format == Base());
  // Codes cut off at the end.
  for (const char* s : {"\\H", "\\C", "\\F", "\\p", "\\S", "\\W", "\\T", "\\Q", "\\A", "^"})
    EXPECT_NO_THROW(Parse(s)) << s;
}

// ---- the corpus ----

std::string Utf8(uint32_t cp) { return CodePointToUtf8(cp); }

// An independent strip of the codes: regular expressions over the whole
// string, in an order of their own.
std::string Strip(std::string s) {
  auto replace = [&](const std::string& re, const std::function<std::string(const std::smatch&)>& f) {
    std::regex r(re);
    std::string out;
    auto begin = std::sregex_iterator(s.begin(), s.end(), r);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      out += s.substr(last, std::size_t(it->position()) - last);
      out += f(*it);
      last = std::size_t(it->position() + it->length());
    }
    out += s.substr(last);
    s = out;
  };
  replace(R"(\\\\|\\\{|\\\})", [](const std::smatch& m) {
    return std::string(1, m.str()[1] == '\\' ? '\x01' : m.str()[1] == '{' ? '\x02' : '\x03');
  });
  replace(R"(\\S([^;]*);)", [](const std::smatch& m) {
    std::string body = m[1];
    std::size_t k = body.find('/');
    if (k == std::string::npos) k = body.find('^');
    if (k == std::string::npos) k = body.find('#');
    if (k == std::string::npos) return body;
    if (body[k] == '/' && k == 0) {
      std::size_t s0 = body.find_first_not_of(" #/^");
      return s0 == std::string::npos ? std::string() : "/" + body.substr(s0);
    }
    std::string num = body.substr(0, k), den = body.substr(k + 1);
    den.erase(0, den.find_first_not_of(' ') == std::string::npos ? den.size() : den.find_first_not_of(' '));
    bool hasNum = num.find_first_not_of(' ') != std::string::npos;
    if (!hasNum && den.empty()) return std::string();
    return (hasNum ? num : std::string()) + body[k] + den;
  });
  replace(R"(\\U\+([0-9A-Fa-f]{4}))",
          [](const std::smatch& m) { return Utf8(uint32_t(std::stoul(m[1], nullptr, 16))); });
  replace(R"(\\P)", [](const std::smatch&) { return std::string("\n"); });
  replace(R"(\^[Ii])", [](const std::smatch&) { return std::string("\t"); });
  replace(R"(\^[Jj])", [](const std::smatch&) { return std::string("\n"); });
  replace(R"(\\~)", [](const std::smatch&) { return std::string(" "); });
  replace(R"(\\[ABI].;?)", [](const std::smatch&) { return std::string(); });
  replace(R"(\\[FfHQTWpCc][^;\\]*;?)", [](const std::smatch&) { return std::string(); });
  replace(R"(\\[LlOoKk])", [](const std::smatch&) { return std::string(); });
  replace(R"([{}])", [](const std::smatch&) { return std::string(); });
  for (char& c : s) c = c == '\x01' ? '\\' : c == '\x02' ? '{' : c == '\x03' ? '}' : c;
  return s;
}

// The contents of every MTEXT of a text DXF file: groups 3 then 1.
std::vector<std::string> MTextContents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  std::string code, value, text;
  bool inMText = false;
  auto trim = [](std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? 0 : s.find_first_not_of(' '));
    return s;
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    code = trim(code);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (code == "0") {
      if (inMText) out.push_back(text);
      inMText = trim(value) == "MTEXT";
      text.clear();
    } else if (inMText && (code == "1" || code == "3")) {
      text += value;
    }
  }
  if (inMText) out.push_back(text);
  return out;
}

TEST(MTextCodes, CorpusPlainTextEqualsAnIndependentStrip) {
  fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "no test data";
  int count = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().extension() != ".dxf") continue;
    for (const std::string& s : MTextContents(e.path())) {
      ++count;
      auto runs = Parse(s);
      EXPECT_EQ(MTextPlainText(runs), Strip(s)) << e.path() << ": " << s;
    }
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace cadlib
