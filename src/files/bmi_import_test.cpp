// BMI import: both dialects, their records and the rules the reader keeps
// (property values carried over, records abandoned, cards read past).
#include "files/bmi_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "document/element_records.h"
#include "files/files_test_fixture.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;

/// An 80-column card: text placed at 1-based columns.
std::string Card(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string c(80, ' ');
  for (const auto& [col, text] : parts) {
    if (c.size() < col - 1 + text.size()) c.resize(col - 1 + text.size(), ' ');
    c.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  }
  return c + "\n";
}

/// E12 fields in a row.
std::string E12(std::initializer_list<double> v) {
  std::string s;
  char buf[32];
  for (double d : v) {
    std::snprintf(buf, sizeof buf, "%12.5E", d);
    s += buf;
  }
  return s;
}

class BmiImportTest : public FilesTest {
 protected:
  /// Reads the text into a new drawing; false when it was said to be cut short.
  bool Read(const std::string& text) {
    doc_ = NewWindow();
    BmiImportSettings s;
    s.PenLine = 1, s.PenDim = 3, s.PenText = 12;
    s.FontName = "MS Gothic";
    return ReadBmiText(*doc_, text, s);
  }
  std::vector<const tgDrawBase*> Elements() const {
    std::vector<const tgDrawBase*> v;
    for (int i = 0; i < doc_->ElementCount; ++i) v.push_back(&doc_->Elements[static_cast<std::size_t>(i)]);
    return v;
  }
  std::unique_ptr<TMDIChild> doc_;
};

TEST_F(BmiImportTest, KeywordDialect) {
  Read("BMI DOUBLE DATA FORMAT\n"
       "POINT\n STXY  5.0,5.0\n"
       "LINE\n LTYP 3\n STXY  0.0,0.0\n EDXY  10.0,0.0\n"
       "LINE\n STXY  0.0,0.0\n EDXY  0.0,10.0\n"                    // line type carried over
       "CIRC\n RADS  5.0\n CTRP  1.0,2.0\n"                         // a circle by default
       "CIRC\n IIPT  2\n SANG  0.0\n EANG  90.0\n"                   // an arc
       "LINE\n STXY  abc,0.0\n EDXY  1.0,1.0\n"                     // abandoned
       "DIMI\n ITYP  1\n TXTP  5.0,-5.0\n EXY1  0.0,0.0\n EXY2  10.0,0.0\n EAB1  0.0,-1.0\n"
       " TEXT 10\n"
       "DIMI\n ITYP  7\n ANG1  0.0\n ANG2  0.0\n"                    // parallel: no angle
       "DIMI\n ITYP  6\n TXTP  3.0,3.0\n CTRP  0.0,0.0\n RADS  4.0\n TEXT \n"
       "LINE\n STXY  0.0,0.0\n EDXY  3.0,4.0\n");  // the last record, ended by the file's end
  const auto e = Elements();
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0]->Kind, EK_LINE);
  EXPECT_EQ(e[0]->LineType, 1);
  EXPECT_EQ(e[0]->Color, 1);
  EXPECT_EQ(e[1]->LineType, 1);
  EXPECT_EQ(e[1]->Line.Y2, 10);
  EXPECT_EQ(e[2]->Kind, EK_CIRCLE);
  EXPECT_EQ(e[2]->Arc.Cy, 2);
  ASSERT_EQ(e[3]->Kind, EK_ARC);
  EXPECT_EQ(e[3]->Arc.R, 5);
  EXPECT_NEAR(e[3]->Arc.EndAngle, kPi / 2, 1e-12);
  ASSERT_EQ(e[4]->Kind, EK_DIM_LINEAR);
  EXPECT_EQ(e[4]->Color, 3);
  EXPECT_NEAR(e[4]->LinearDim.Direction, 1.5 * kPi, 1e-12);  // sine < 0: 2 pi - arccos
  EXPECT_EQ(e[4]->LinearDim.Arrow1, 9);
  EXPECT_EQ(doc_->ElementString(e[4]->Str1), "10 ");
  ASSERT_EQ(e[5]->Kind, EK_DIM_DIAMETER);
  EXPECT_EQ(e[5]->DiameterDim.R, 4);
  EXPECT_EQ(doc_->ElementString(e[5]->Str1), " ");  // the line end of the empty text, a blank
  ASSERT_EQ(e[6]->Kind, EK_LINE);
  EXPECT_EQ(e[6]->Line.X2, 3);
}

TEST_F(BmiImportTest, KeywordAngleDimension) {
  Read("BMI DOUBLE DATA FORMAT\r\n"
       "DIMI\r\n ITYP  7\r\n TXTP  5.0,5.0\r\n EXY1  10.0,0.0\r\n EXY2  0.0,10.0\r\n"
       " ANG1  180.0\r\n ANG2  270.0\r\n TEXT  90\r\nEND\r\n");
  const auto e = Elements();
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0]->Kind, EK_DIM_ANGLE);
  EXPECT_NEAR(e[0]->AngleDim.V[2], 0, 1e-9);  // the two lines meet at the origin
  EXPECT_NEAR(e[0]->AngleDim.V[3], 0, 1e-9);
  EXPECT_NEAR(e[0]->AngleDim.V[6], 10, 1e-9);
  EXPECT_NEAR(e[0]->AngleDim.V[7], 10, 1e-9);
}

TEST_F(BmiImportTest, CardDialect) {
  std::string f = Card({{1, "HEAD"}});
  f += Card({{1, "PONT"}, {5, E12({1, 2})}});
  f += Card({{1, "LINE"}, {8, "5"}, {17, E12({0, 0, 10, 10})}});
  f += Card({{1, "CIRC"}, {8, "1"}, {20, "1"}, {21, E12({0, 0, 5})}});
  f += Card({{1, "CIRC"}, {20, "2"}, {21, E12({0, 0, 5, 0, 90})}});
  f += Card({{1, "CIRC"}, {20, "3"}, {21, E12({0, 0, 5})}});     // nothing
  f += Card({{1, "ELPS"}, {17, E12({20, 10, 30})}, {60, "1"}});   // flag 1: nothing
  f += Card({{5, E12({0, 0, 10, 0, 10, 0})}});
  f += Card({{1, "ELPS"}, {17, E12({20, 10, 30})}, {60, "0"}});   // a full ellipse
  f += Card({{5, E12({0, 0, 10, 0, 10, 0})}});
  f += Card({{1, "SPLN"}, {26, "  2"}});                          // two points: a line
  f += Card({{5, E12({0, 0})}});
  f += Card({{5, E12({4, 0})}});
  f += Card({{1, "SPLN"}, {26, "150"}});                          // 150 points: the first 100
  for (int k = 0; k < 150; ++k) f += Card({{5, E12({double(k), double(k % 7)})}});
  f += Card({{1, "DIMI"}, {7, " 4"}, {17, " 0"}, {45, E12({1, 1, 0})}});  // type 4: nothing
  f += Card({{1, "LINE"}, {5, E12({1, 1})}});                      // ... its cards are records
  f += Card({{1, "DIMI"}, {7, " 1"}, {17, " 1"}, {45, E12({5, 5, 0})}});
  f += Card({{5, E12({0, 0, 10, 0, 0, 1})}});
  f += Card({{5, "skipped"}});
  f += Card({{5, "10.0  tail"}});
  f += Card({{1, "DIMI"}, {7, " 7"}, {17, " 0"}, {45, E12({5, 5, 0})}});
  f += Card({{5, E12({10, 0, 0, 10, 180, 270})}});
  f += Card({{5, "90!"}});
  f += Card({{1, "DIMI"}, {7, "11"}, {17, " 0"}, {45, E12({5, 5, 0})}});
  f += Card({{5, E12({0, 0, 2, 2})}});
  f += Card({{5, "C2"}});
  f += Card({{1, "SUPT"}, {17, "   1"}, {25, "   900"}, {31, E12({3.55555, 7, 8})}});
  f += Card({{5, std::string("AB") + '\0' + " CD  ignored"}});
  f += Card({{1, "LINE"}, {17, E12({0, 0, 0, 3})}});
  Read(f);
  std::map<int, int> kinds;
  const auto e = Elements();
  for (const auto* x : e) ++kinds[x->Kind];
  EXPECT_EQ(kinds[EK_POINT], 1);
  EXPECT_EQ(kinds[EK_CIRCLE], 1);
  EXPECT_EQ(kinds[EK_ARC], 1);
  EXPECT_EQ(kinds[EK_ELLIPSE], 1);
  EXPECT_EQ(kinds[EK_CURVE], 1);
  EXPECT_EQ(kinds[EK_LINE], 3);  // LINE, the two-point spline, the last card
  EXPECT_EQ(kinds[EK_DIM_LINEAR], 1);
  EXPECT_EQ(kinds[EK_DIM_ANGLE], 1);
  EXPECT_EQ(kinds[EK_DIM_CHAMFER], 1);
  EXPECT_EQ(kinds[EK_TEXT], 1);
  for (const auto* x : e) {
    if (x->Kind == EK_LINE && x->Line.X1 == 0 && x->Line.X2 == 10) {
      EXPECT_EQ(x->LineType, 3);
    }
    if (x->Kind == EK_DIM_LINEAR) {
      EXPECT_EQ(doc_->ElementString(x->Str1), "10.0");
      EXPECT_NEAR(x->LinearDim.Direction, kPi / 2, 1e-12);
    }
    if (x->Kind == EK_DIM_ANGLE) {
      EXPECT_EQ(doc_->ElementString(x->Str1), "90\xDF");
    }
    if (x->Kind == EK_DIM_CHAMFER) {
      EXPECT_EQ(x->ChamferDim.X2, 2);
    }
    if (x->Kind == EK_ELLIPSE) {
      EXPECT_NEAR(x->Ellipse.StartParam, 0, 1e-12);
      EXPECT_NEAR(x->Ellipse.EndParam, 2 * kPi, 1e-12);
      EXPECT_EQ(x->Ellipse.LengthX, 10);
    }
    if (x->Kind == EK_TEXT) {
      EXPECT_NEAR(x->Text.Angle, kPi / 2, 1e-12);
      EXPECT_EQ(x->Text.Size, 3.5555);
      EXPECT_EQ(doc_->ElementString(x->Str1), "AB\x81\x40" "CD");
      EXPECT_EQ(x->Color, 12);
    }
  }
}

// A file cut inside its last record: that record is not made and the file
// is said to be cut short. The format has no end mark, so a file that ends
// after a whole record is whole; a record in the middle of the file takes
// what it does not give from the records before it.
TEST_F(BmiImportTest, ARecordTheFileWasCutInIsNotMadeAndTheCutIsTold) {
  struct Case {
    const char* what;
    std::string tail;  // after a file of one whole record
    bool whole;
    int elements;
  };
  const std::string head = "BMI DOUBLE DATA FORMAT\nLINE\n LTYP 5\n STXY  0.0,0.0\n EDXY  10.0,0.0\n";
  const std::string line = "LINE\n LTYP 3\n STXY  3.0,3.5\n EDXY  9.0,9.5";
  const std::string radius = "DIMI\n ITYP  5\n TXTP  3.0,3.0\n CTRP  0.0,0.0\n RADS  4.0\n";
  const Case keyword[] = {
      {"nothing more", "", true, 1},
      {"a bare record line", "LINE\n", false, 1},
      {"the line type only", "LINE\n LTYP 3\n", false, 1},
      {"no end point", "LINE\n LTYP 3\n STXY  3.0,3.5\n", false, 1},
      {"the end point without its line end", line, false, 1},
      {"a whole line", line + "\n", true, 2},
      {"a record line without its line end", "CIRC", false, 1},
      {"an arc without its end angle", "CIRC\n IIPT  2\n RADS  5.0\n CTRP  1.0,2.0\n SANG  0.0\n", false, 1},
      {"a whole circle", "CIRC\n RADS  5.0\n CTRP  1.0,2.0\n", true, 2},
      {"a dimension without its text", radius, false, 1},
      {"a whole dimension", radius + " TEXT R4\n", true, 2},
      {"a bare dimension", "DIMI\n", false, 1},
      {"a value that does not scan", "LINE\n STXY  abc,0.0\n EDXY  1.0,1.0\n", true, 1},
      {"a point, which makes nothing", "POINT\n", true, 1},
      {"a record ended by the next one", "LINE\n STXY  1.0,1.0\n" + line + "\n", true, 3},
  };
  for (const Case& c : keyword) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(head + c.tail), c.whole);
    EXPECT_EQ(doc_->ElementCount, c.elements);
  }
  EXPECT_EQ(doc_->Elements[2].LineType, 1);
  EXPECT_EQ(doc_->Elements[1].Line.X1, 1);
  EXPECT_EQ(doc_->Elements[1].Line.X2, 10);  // the end point of the record before

  const std::string card = Card({{1, "LINE"}, {17, E12({0, 0, 10, 10})}});
  const std::string spline = Card({{1, "SPLN"}, {26, "  3"}}) + Card({{5, E12({0, 0})}}) + Card({{5, E12({4, 0})}});
  const std::string linear = Card({{1, "DIMI"}, {7, " 1"}, {17, " 0"}, {45, E12({5, 5, 0})}}) +
                             Card({{5, E12({0, 0, 10, 0, 0, 1})}});
  const std::string baseline = Card({{1, "DIMI"}, {7, "10"}, {17, " 0"}, {45, E12({5, 5, 0})}}) +
                               Card({{5, E12({0, 0, 10, 0})}}) + Card({{5, "first"}});
  const std::string text = Card({{1, "SUPT"}, {17, "   0"}, {25, "     0"}, {31, E12({3.5, 7, 8})}}) +
                           Card({{5, "skipped"}});
  const std::string ellipse = Card({{1, "ELPS"}, {17, E12({20, 10, 30})}, {60, "0"}});
  const Case cards[] = {
      {"a whole card", card, true, 2},
      {"a card without its line end", card.substr(0, card.size() - 1), false, 1},
      {"an ellipse without its second card", ellipse, false, 1},
      {"a whole ellipse", ellipse + Card({{5, E12({0, 0, 10, 0, 10, 0})}}), true, 2},
      {"a spline short of a point", spline, false, 1},
      {"a whole spline", spline + Card({{5, E12({4, 4})}}), true, 2},
      {"a dimension without its text card", linear, false, 1},
      {"a whole dimension", linear + Card({{5, "10"}}), true, 2},
      {"a baseline dimension without its second text card", baseline, false, 1},
      {"a whole baseline dimension", baseline + Card({{5, "second"}}), true, 2},
      {"a text without its text card", text, false, 1},
      {"a whole text", text + Card({{5, "ABC"}}), true, 2},
  };
  for (const Case& c : cards) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(card + c.tail), c.whole);
    EXPECT_EQ(doc_->ElementCount, c.elements);
  }
}

// Every byte of a file of both dialects changed in turn: a record the
// change costs is told (as damaged, or as a cut), never lost in silence.
// A number's bytes changed make another number, not a lost record: those
// bytes change only into a line end.
TEST_F(BmiImportTest, AByteChangeThatCostsARecordIsTold) {
  const std::string keyword =
      "BMI DOUBLE DATA FORMAT\n"
      "LINE\n LTYP 3\n STXY  1.0,2.0\n EDXY  13.0,24.0\n"
      "CIRC\n LTYP 0\n RADS  55.0\n CTRP  1.0,2.0\n"
      "CIRC\n IIPT  2\n RADS  55.0\n CTRP  1.0,2.0\n SANG  10.0\n EANG  90.0\n"
      "DIMI\n ITYP  6\n TXTP  3.0,3.0\n CTRP  1.0,2.0\n RADS  44.0\n TEXT 8\n"
      "LINE\n LTYP 3\n STXY  1.0,5.0\n EDXY  13.0,25.0\n"
      "POINT\n STXY  0.0,5.0\n";
  const std::string cards = Card({{1, "LINE"}, {17, E12({1, 2, 13, 24})}}) +
                            Card({{1, "CIRC"}, {20, "1"}, {21, E12({1, 2, 55})}}) +
                            Card({{1, "PONT"}, {5, E12({1, 2})}}) +
                            Card({{1, "LINE"}, {17, E12({1, 5, 13, 25})}});
  for (const std::string& file : {keyword, cards}) {
    ASSERT_TRUE(Read(file));
    const int all = doc_->ElementCount;
    ASSERT_GE(all, 4);
    // The bytes of numbers: in a keyword value (from column 7) or a card's
    // fields (from column 5).
    std::vector<bool> number(file.size(), false);
    for (std::size_t at = 0, start = 0; at < file.size(); ++at) {
      if (file[at] == '\n') {
        start = at + 1;
        continue;
      }
      const bool value = file == keyword ? file[start] == ' ' && at - start >= 6 : at - start >= 4;
      number[at] = value && file[at] != ',' && file.compare(start, 5, " TEXT") != 0;
    }
    for (std::size_t at = 0; at < file.size(); ++at)
      for (char to : {'X', ' ', '\n', '7', 'E'}) {
        if (file[at] == to || (number[at] && to != '\n')) continue;
        std::string changed = file;
        changed[at] = to;
        doc_ = NewWindow();
        int damaged = 0;
        const bool whole = ReadBmiText(*doc_, changed, {}, &damaged);
        // A first line that no longer names the keyword dialect makes
        // another file: the import says it is no BMI file when nothing
        // comes of it.
        const bool dialect = file == cards || changed.substr(0, changed.find('\n')).find("BMI DOUBLE DATA FORMAT") !=
                                                  std::string::npos;
        if (doc_->ElementCount < all && whole && damaged == 0 && dialect)
          ADD_FAILURE() << "byte " << at << " to " << int(to) << ": " << doc_->ElementCount << " of " << all;
      }
  }
}

TEST_F(BmiImportTest, MissingAndDamagedFiles) {
  doc_ = NewWindow();
  EXPECT_FALSE(ReadBmiFile(*doc_, Path("none.bmi"), {}));
  Read("");
  EXPECT_EQ(doc_->ElementCount, 0);
  Read("BMI DOUBLE DATA FORMAT\nLINE\n STXY  1e400,0\n EDXY 1,1\nCIRC\n RADS\n");
  EXPECT_EQ(doc_->ElementCount, 0);
  Read(Card({{1, "SPLN"}, {26, "-5"}}) + Card({{1, "DIMI"}, {7, " 1"}}) + "CIRC");
  EXPECT_EQ(doc_->ElementCount, 0);
}

}  // namespace
}  // namespace qz
