// Base and typed lists, comparers, hashes, text conversion and DWG codes.
#include <gtest/gtest.h>

#include "cadlib/base/ci_comparer.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/base/ci_stream.h"
#include "cadlib/base/ci_sort.h"
#include "cadlib/base/ci_text.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

TEST(CiBaseList, GrowthSteps) {
  TciIntegerList first;
  first.Add(1);
  EXPECT_EQ(first.GetCapacity(), 5);
  struct { int count, capacity; } cases[] = {{8, 12}, {10, 26}, {64, 80}, {100, 125}};
  for (const auto& c : cases) {
    TciIntegerList l;
    l.SetCount(c.count);
    EXPECT_EQ(l.GetCapacity(), c.capacity) << c.count;
  }
}

TEST(CiBaseList, SortedInsertionAndDuplicatePolicies) {
  TciIntegerList l;
  l.AppendArray({1, 2, 2, 3});
  l.SetSorted(true);
  EXPECT_EQ(l.Add(2), 1);  // dupAccept: before the equal items
  int idx = -1;
  EXPECT_TRUE(l.FindBase(&l.List()[1], idx));
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(l.Count(), 5);
  l.SetDuplicates(dupError);
  int at = l.Add(3);
  EXPECT_EQ(l.GetItem(at), 3);
  EXPECT_EQ(l.Count(), 5);
  TciIntegerList u;
  u.SetDuplicates(dupIgnore);
  u.Add(7);
  u.Add(8);
  EXPECT_EQ(u.Add(7), 0);
  EXPECT_EQ(u.Count(), 2);
  l.SetItem(0, 99);  // ignored while sorted
  EXPECT_EQ(l.GetItem(0), 1);
}

TEST(CiBaseList, SortShiftDeleteAndText) {
  TciIntegerList l;
  for (int i = 20; i >= 1; --i) l.Add(i);
  l.SetSorted(true);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(l.GetItem(i), i + 1);
  l.SetSorted(false);
  EXPECT_EQ(l.GetItem(0), 1);
  TciIntegerList abc;
  abc.AppendArray({1, 2, 3});
  abc.CyclicShiftLeft(1);
  EXPECT_EQ(abc.ToStr(), "3|1|2");
  abc.CyclicShiftRight(1);
  abc.CyclicShiftRight(1);
  EXPECT_EQ(abc.ToStr(), "2|3|1");
  abc.CyclicShiftLeft(-1);
  EXPECT_EQ(abc.ToStr(), "2|3|1");
  TciIntegerList empty;
  empty.CyclicShiftLeft(3);  // no division by an empty count
  abc.Delete(1, 10);
  EXPECT_EQ(abc.ToStr(), "2");
  abc.Delete(5);
  EXPECT_EQ(abc.Count(), 1);
  TciIntegerList parsed;
  parsed.FromStr("1|2|x");
  EXPECT_EQ(parsed.ToStr(), "1|2|0");
  TciDoubleList d;
  d.AppendArray({1.5, -2.0});
  TList out;
  EXPECT_FALSE(d.CopyTo(&out, cmCopy));
  EXPECT_EQ(out.Count(), 0);
  TciDoubleList sortedD;
  sortedD.SetSorted(true);
  sortedD.AssignArray({1.0, 2.0});
  EXPECT_EQ(sortedD.Count(), 0);
}

// The XML form: "Type", "Count" and "Values" on the element; reading
// refuses another type, takes the values and then one item per child (its
// first attribute); a list type without an XML name writes nothing.
TEST(CiBaseList, XmlFormWithItsTypeCheck) {
  TciIntegerList l;
  l.AppendArray({4, -7, 9});
  TciNode node;
  ASSERT_TRUE(l.ToXML(&node));
  EXPECT_EQ(node.GetAttributeByName("Type")->GetValueAsStr(), "Int");
  EXPECT_EQ(node.GetAttributeByName("Count")->GetValueAsStr(), "3");
  EXPECT_EQ(node.GetAttributeByName("Values")->GetValueAsStr(), "4|-7|9");
  EXPECT_FALSE(l.ToXML(nullptr));

  TciIntegerList back;
  back.AppendArray({1});
  node.AddChildNV("Item", "")->AddAttribNV("Value", "12");
  ASSERT_TRUE(back.FromXML(&node));
  EXPECT_EQ(back.ToStr(), "4|-7|9|12");

  TciNode doubles;
  doubles.AddAttribNV("Type", "double");
  doubles.AddAttribNV("Values", "1.5|2");
  TciIntegerList untouched;
  untouched.AppendArray({5});
  EXPECT_FALSE(untouched.FromXML(&doubles)) << "another type";
  EXPECT_EQ(untouched.ToStr(), "5");
  TciDoubleList d;
  ASSERT_TRUE(d.FromXML(&doubles)) << "the type name in other letter case";
  EXPECT_EQ(d.ToStr(), "1.5|2");
  TciNode noType;
  noType.AddAttribNV("Values", "3|4");
  ASSERT_TRUE(untouched.FromXML(&noType));
  EXPECT_EQ(untouched.ToStr(), "3|4");
}

TEST(CiTypedLists, PointerListsInt64AndCollections) {
  TciInt64List handles(0, 1000);
  EXPECT_EQ(handles.GetCapacity(), 1);
  int a = 0, b = 0, c = 0;
  TciPointerList pl;
  for (int i = 0; i < 5; ++i) pl.Add(&a);
  TList three;
  three.Add(&a); three.Add(&b); three.Add(&c);
  pl.AppendArray(&three);
  EXPECT_EQ(pl.Count(), 3);
  EXPECT_EQ(pl.GetFPointCount(), 0);
  pl.SetSorted(true);
  pl.SetItem(0, &c);
  EXPECT_FALSE(pl.GetSorted());
  TciCollection col;
  col.Add(5, &a);
  col.Add(3, &b);
  EXPECT_EQ(col.GetFirst().HashCode, 3u);
  EXPECT_EQ(col.Add(5, &c), 1);  // dupAccept: before the equal item
  EXPECT_EQ(col.Count(), 3);
  EXPECT_EQ(col.IndexOf(3), 0);
}

TEST(CiTypedLists, SortOnAngle) {
  TFPointList l;
  for (TFPoint p : {TFPoint{0, -1, 0}, TFPoint{-1, 0, 0}, TFPoint{1, 0, 0}, TFPoint{0, 1, 0}}) l.Add(p);
  l.SortOnAngle({0, 0, 0}, 0);
  EXPECT_EQ(l.GetItem(0).X, 1);
  EXPECT_EQ(l.GetItem(1).Y, 1);
  EXPECT_EQ(l.GetItem(2).X, -1);
  EXPECT_EQ(l.GetItem(3).Y, -1);
  l.SortOnAngle({0, 0, 0}, 180);
  EXPECT_EQ(l.GetItem(0).X, -1);
  EXPECT_EQ(l.GetItem(1).Y, -1);
  EXPECT_EQ(l.GetItem(2).X, 1);
  EXPECT_EQ(l.GetItem(3).Y, 1);
}

TEST(CiComparer, RulesAndHashes) {
  EXPECT_EQ(TciTypeComparer::CmpDouble(1.0, 1.0 + 5e-10), 0);
  EXPECT_EQ(TciTypeComparer::CmpDouble(1.0, 1.000000002), -1);
  EXPECT_LT(TciTypeComparer::CmpInteger(2147483647, -1), 0);  // wraps
  EXPECT_EQ(TciTypeComparer::CmpF2DPointByX({1.0, 0}, {1.0 + 5e-10, 0}), -1);
  EXPECT_EQ(TciTypeComparer::CmpColorCAD({acIndexColor, 250, ""}, {acRGBColor, 1, ""}), -1);
  EXPECT_EQ(TciTypeComparer::CmpFPoint2DXnegY({2, 0, 0}, {1, 0, 0}), -1);
  EXPECT_EQ(TciTypeComparer::CmpFPoint2DXnegY({1, 0, 0}, {1, 1, 0}), -1);
  EXPECT_EQ(GetHashCodeStr(""), 0u);
  EXPECT_NE(GetHashCodeStr("abcdefghijklm"), GetHashCodeStr("abcdefghijkl"));
  EXPECT_NEAR(ciAngleByPoints({0, 0, 0}, {0, -5, 0}, false, 1e-9, 1, 1), 270, 1e-12);
  EXPECT_EQ(ciAngleByPoints({0, 0, 0}, {1, -1e-12, 0}, false, 1e-9, 1, 1), 0);
  EXPECT_NEAR(ciAngleByPoints({0, 0, 0}, {-1, -1, 0}, false, 1e-9, 1, 1), 225, 1e-12);
  EXPECT_NEAR(ciAngleByPoints({0, 0, 0}, {1, 0, 0}, false, 1e-9, -1, 1), 180, 1e-12);
  int32_t pt[2];
  TciPointerConverter::SetAsPPoint(pt, {2.5, 3.5, 0});
  EXPECT_EQ(pt[0], 2);
  EXPECT_EQ(pt[1], 4);
}

TEST(CiSort, ComparersSwapsAndPalette) {
  EXPECT_EQ(ProcCompareDouble(1, 1 + 1e-10), 0);
  EXPECT_EQ(ProcCompareDouble(1, 1.1), -1);
  EXPECT_EQ(ciCompareHandles(0x0000000100000000ull, 0x00000000FFFFFFFFull), 1);
  EXPECT_EQ(ciCompareCardinal(0xFFFFFFFFu, 1), 1);
  EXPECT_EQ(SwapBytes(0x1234), 0x3412);
  EXPECT_EQ(SwapWords(0x12345678u), 0x78563412u);
  EXPECT_EQ(GetBit64(0, 1), 1);
  EXPECT_EQ(GetBit64(63, 0x8000000000000000ull), 1);
  EXPECT_EQ(GetBit64(64, ~0ull), 0);
  EXPECT_EQ(GetCADColor(0x000000FF, false), 1);
  EXPECT_EQ(GetCADColor(0x2FFFFFFF, false), 256);
  EXPECT_EQ(GetCADColor(0, false), 0);
  EXPECT_EQ(GetCADColor(0, true), 18);
  EXPECT_EQ(AnsiCmprStr("abc", "ABC", false), 0);
  EXPECT_NE(AnsiCmprStr("abc", "ABC", true), 0);
  TList empty;
  QSortList(&empty, ProcCompareFPointByX);
  TFPoint p[4] = {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  TList pts;
  for (auto& q : p) pts.Add(&q);
  QSortList(&pts, ProcCompareFPointByX);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<TFPoint*>(pts.Get(i))->X, i);
}

TEST(CiText, NumbersAndSeparators) {
  char before = GetDecimalSeparator();
  EXPECT_EQ(DoubleToStr(1.5, ','), "1,5");
  EXPECT_EQ(GetDecimalSeparator(), before);
  EXPECT_EQ(DoubleToStr(1e20, '.'), "1E20");
  EXPECT_EQ(DoubleToStrF(2.5, 3, '.'), "2.500");
  EXPECT_NE(DoubleToStrF(123456789.0, 2, '.').find('E'), std::string::npos);
  EXPECT_EQ(DoubleToStrFEx(1.5, 1, false), "1,5");
  EXPECT_EQ(FPointToStr({1.5, 2, -3}, '.'), "1.5; 2; -3");
  TFPoint p;
  ASSERT_TRUE(StrToFPoint("1.5;2,5;3", p, ','));
  EXPECT_EQ(p.X, 1.5); EXPECT_EQ(p.Y, 2.5); EXPECT_EQ(p.Z, 3);
  ASSERT_TRUE(StrToFPoint("7", p, '.'));
  EXPECT_EQ(p.X, 7); EXPECT_EQ(p.Y, 0);
  EXPECT_FALSE(StrToFPoint("", p, '.'));
  int code = -1;
  EXPECT_EQ(StrToVal("12.5x", code), 0);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(StrToDouble("abc", '.'), 0);
}

TEST(CiText, SearchReplaceAndTrim) {
  EXPECT_EQ(StringPos("b", "abcb", 3), 4);
  EXPECT_EQ(StringPos("b", "abcb", 5), 0);
  EXPECT_EQ(SubStrCount("aa", "aaaa"), 3);
  EXPECT_EQ(StringPosNum("aa", "aaaa", 2, 1), 2);
  EXPECT_EQ(StringScan('a', "banana", 6, true), 6);
  EXPECT_EQ(StringScan('b', "banana", 1, true), 0);
  EXPECT_EQ(StringScan('a', "banana", 3, false), 4);
  std::string s = "aXbX";
  EXPECT_TRUE(StringReplace(s, "X", "XX"));
  EXPECT_EQ(s, "aXXbXX");
  s = "%%u text %%u";
  ReplaceEvenUnEven(s, "%%U", "[", "]");
  EXPECT_EQ(s, "[ text ]");
  s = "aXa";
  EXPECT_GT(ReplaceToPos(s, "x", "xx", 100), 0);  // a self-containing pair stops instead of looping
  EXPECT_EQ(s.front(), 'a');
  EXPECT_EQ(s.back(), 'a');
  EXPECT_EQ(StringTrim("a{b}c", '{', '}', true), "b");
  EXPECT_EQ(StringTrim("a{b}c", '{', '}', false), "ac");
  EXPECT_EQ(StringTrim("abc", '{', '}', true), "");
  EXPECT_EQ(StringTrimLeftRightInside("  a b\r\nc ", true), "abc");
  EXPECT_EQ(StringTrimLeftRightInside("  a b\r\nc ", false), "a bc");
  EXPECT_EQ(ExtractWebFileName("dir/sub/name.dwf"), "name.dwf");
  EXPECT_EQ(ExtractWebFileName("C:name"), "name");
  EXPECT_EQ(ExtractWebFileName("plain"), "plain");
  TFPointList points;  // class name without the library prefix
  EXPECT_EQ(GetClassEntName(&points, 6), "TFPOINTLIST");
  TciList list;
  EXPECT_EQ(GetClassEntName(&list, 3), "LIST");
}

TEST(CiDwgCodes, CodePagesHandlesAndChecksums) {
  EXPECT_EQ(ciCodePageFromDWG(30), 1252);
  EXPECT_EQ(ciCodePageFromDWG(31), 0);
  EXPECT_EQ(ciCodePageFromDWG(61), 0);
  EXPECT_EQ(ciDWGCodePageFromCP(932, false), 38);
  EXPECT_EQ(ciDWGCodePageFromCP(1252, false), 30);
  EXPECT_EQ(ciDWGCodePageFromCP(437, false), 0);
  EXPECT_EQ(ciDWGCodePageFromCP(0, false), 0);
  EXPECT_EQ(ciDWGVerToString(acR2000), "AC1015");
  EXPECT_EQ(ciDWGVerToString(acR13), "AC1013");
  struct { uint64_t h, r, v; uint8_t code; } refs[] = {
      {101, 100, 0, 6}, {99, 100, 0, 8}, {150, 100, 50, 10}, {50, 100, 50, 12}, {100, 100, 0, 10}};
  for (const auto& c : refs) {
    TciDWGHandle h = CreateDWGHandleRef(c.h, c.r);
    EXPECT_EQ(h.Code, c.code) << c.h;
    EXPECT_EQ(h.Value, c.v) << c.h;
  }
  EXPECT_EQ(CRC32("abc", 0, 3), 0x352441C2u);
  EXPECT_EQ(CRC8("123456789", 0, 9), 0xBB3D);  // CRC-16/ARC check value
  {
    // Every length and start (the folding eight bytes at a time and the
    // bytes left over) against the polynomial worked bit by bit.
    std::string bytes;
    for (int i = 0; i < 61; ++i) bytes += char((i * 151 + 7) & 0xFF);
    for (uint16_t seed : {uint16_t(0), uint16_t(0xC0C1), uint16_t(0x1234)})
      for (std::size_t from = 0; from < 5; ++from)
        for (std::size_t n = 0; from + n <= bytes.size(); ++n) {
          uint16_t crc = seed;
          for (std::size_t i = from; i < from + n; ++i) {
            crc ^= uint8_t(bytes[i]);
            for (int k = 0; k < 8; ++k) crc = uint16_t(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
          }
          ASSERT_EQ(CRC8(bytes.data() + from, seed, n), crc) << from << " " << n << " " << seed;
        }
  }
  EXPECT_EQ(GetArrowTypeByName("dot", 0), 3);
  EXPECT_EQ(GetArrowTypeByName("nothing", 0), 19);
  EXPECT_EQ(GetArrowTypeByName("", 7), 7);
  EXPECT_EQ(CheckInt32Range(3000000000ll), 2147483647);
  EXPECT_EQ(CheckInt32Range(-3000000000ll), -2147483647);
  EXPECT_EQ(DimSubclassNum(7), 6);
  EXPECT_EQ(DimSubclassNum(5), 5);
  EXPECT_EQ(GetNameByEntTypeEx(255), "DIMCONSTRUCTION");
  EXPECT_EQ(GetNameByEntTypeEx(99), "UNKNOW");
  EXPECT_EQ(GetNameByEntTypeEx(8), "ELEMENT MODIFIER");
  EXPECT_STREQ(sEntNamesEx[GetBTITypeByEntTypeEx(2147483647)], "BLOCK PATTERN");
  EXPECT_EQ(ciDXFCodePageName(1252), "ANSI_1252");
  EXPECT_EQ(ciDXFCodePageName(0), "ANSI_932");
  EXPECT_EQ(ciDXFCodePageName(28592), "iso8859-2");
  EXPECT_EQ(ciDXFCodePageName(12345), "ANSI_12345");
  TMemoryStream stream(std::string(100000, 'q') + "abc");
  stream.Seek(17, soBeginning);
  uint32_t whole = CRC32(stream.Bytes().data(), 0, stream.Bytes().size());
  EXPECT_EQ(GetCrc32FromStream(stream), whole);
  EXPECT_EQ(stream.Position(), int64_t(stream.Bytes().size()));
}

}  // namespace
}  // namespace cadlib
