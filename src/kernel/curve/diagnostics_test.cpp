#include "kernel/curve/diagnostics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"

namespace kernel {
namespace {

// Captures what a print routine writes to a stream.
template <class Fn>
std::string Capture(Fn&& fn) {
  FILE* f = std::tmpfile();
  fn(f);
  std::fflush(f);
  std::rewind(f);
  std::string out;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) out.push_back(static_cast<char>(c));
  std::fclose(f);
  return out;
}

TEST(Diagnostics, NumbersLineUpBySign) {
  EXPECT_EQ(Capture([](FILE* f) { PrintReal(f, 1.5); }), " 1.500000000000");
  EXPECT_EQ(Capture([](FILE* f) { PrintReal(f, -1.5); }), "-1.500000000000");
  EXPECT_EQ(Capture([](FILE* f) { PrintReal(f, 0); }), " 0.000000000000");
  EXPECT_EQ(Capture([](FILE* f) { PrintInt(f, -1); }), "-1");
  EXPECT_EQ(Capture([](FILE* f) { PrintInt(f, 7); }), " 7");
  EXPECT_EQ(Capture([](FILE* f) { PrintBool(f, 1); PrintBool(f, 0); }), " TRUEFALSE");
  EXPECT_EQ(Capture([](FILE* f) { PrintTabs(f, 0); PrintTabs(f, -3); }), "");
  EXPECT_EQ(Capture([](FILE* f) { PrintTabs(f, 2); }), "\t\t");
}

// The readers take what is typed on standard input, and 0 once it runs dry.
TEST(Diagnostics, ReadersTakeNumbersFromStandardInput) {
  // Standard input is put back afterwards (closed again when it was closed).
  const int saved = dup(0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string typed = "1.5 -2\n-7 0.25e1 3";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(fds[1]);
  if (fds[0] != 0) {
    dup2(fds[0], 0);
    close(fds[0]);
  }
  clearerr(stdin);
  Point2 p{9, 9};
  ReadPoint(&p);
  const int32_t i = ReadInt();
  const double r = ReadReal();
  const int32_t j = ReadInt();
  const double dry = ReadReal();
  const int32_t dry_int = ReadInt();
  if (saved >= 0) {
    dup2(saved, 0);
    close(saved);
  } else {
    close(0);
  }
  clearerr(stdin);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(r, 2.5);
  EXPECT_EQ(j, 3);
  EXPECT_EQ(dry, 0);
  EXPECT_EQ(dry_int, 0);
}

TEST(Diagnostics, TextIsNeverAFormat) {
  EXPECT_EQ(Capture([](FILE* f) { PrintText(f, "100% %s %n %d"); }), "100% %s %n %d");
}

TEST(Diagnostics, CircleOrArcByRange) {
  const Point2 o{0, 0};
  KernelCurve* c = NewCircleCurve(&o, 1);
  const std::string full = Capture([c](FILE* f) { PrintCurve(c, f); });
  EXPECT_NE(full.find("The curve is a 2d circle\n"), std::string::npos);
  EXPECT_NE(full.find("The  end  parameter of the curve is\t 2.000000000000\n"), std::string::npos);
  EXPECT_NE(full.find("Radius\t\t\t 1.000000000000\n"), std::string::npos);
  SetCurveRangeT(c, 0.5, 2);
  const std::string part = Capture([c](FILE* f) { PrintCurve(c, f); });
  EXPECT_NE(part.find("The curve is a 2d arc\n"), std::string::npos);
  FreeCurve(c);
  const Point2 a{0, 0}, b{4, 2};
  KernelCurve* l = NewLineCurve(&a, &b);
  EXPECT_EQ(Capture([l](FILE* f) { PrintCurve(l, f); }),
            "\nThe curve is a 2d line\nThe start parameter of the curve is\t 0.000000000000\n"
            "The  end  parameter of the curve is\t 1.000000000000\n"
            "First endpoint\t\t 0.000000000000\t 0.000000000000\n"
            "Second endpoint\t\t 4.000000000000\t 2.000000000000\n");
  FreeCurve(l);
}

TEST(Diagnostics, IntersectionDumpByContactCode) {
  CurveIntersection r{1, 2, 0, {0.5, 0}, {0.25, 1}, -2, 0};
  const std::string shared = Capture([&](FILE* f) { PrintIntersection(&r, f); });
  EXPECT_EQ(shared.rfind("\nCoincident segments\n", 0), 0u);
  EXPECT_EQ(shared.find("intersection"), std::string::npos);
  r.code = 3;
  EXPECT_NE(Capture([&](FILE* f) { PrintIntersection(&r, f); }).find("Transversal intersection\n"), std::string::npos);
  r.code = 2;
  EXPECT_NE(Capture([&](FILE* f) { PrintIntersection(&r, f); }).find("Tangential intersection\n"), std::string::npos);
}

}  // namespace
}  // namespace kernel
