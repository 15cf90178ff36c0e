#include "kernel/curve/diagnostics.h"

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

FILE* Out(FILE* f) { return f ? f : stdout; }

constexpr double kRadiansPerDegree = 0.0174532925199433;

}  // namespace

void PrintReal(FILE* f, double v) {
  if (v >= 0) std::fputc(' ', Out(f));
  std::fprintf(Out(f), "%.12lf", v);
}

void PrintInt(FILE* f, int32_t v) {
  if (v >= 0) std::fputc(' ', Out(f));
  std::fprintf(Out(f), "%d", static_cast<int>(v));
}

void PrintBool(FILE* f, uint8_t v) { std::fputs(v ? " TRUE" : "FALSE", Out(f)); }

void PrintText(FILE* f, const char* text) {
  if (text) std::fputs(text, Out(f));
}

void PrintTab(FILE* f) { std::fputc('\t', Out(f)); }

void PrintTabs(FILE* f, int32_t count) {
  for (int32_t i = 0; i < count; ++i) PrintTab(f);
}

void PrintNewline(FILE* f) { std::fputc('\n', Out(f)); }

void PrintPoint(FILE* f, const Point2* p) {
  PrintReal(f, p->x);
  PrintTab(f);
  PrintReal(f, p->y);
}

double ReadReal() {
  double v = 0;
  return std::scanf("%lf", &v) == 1 ? v : 0.0;
}

int32_t ReadInt() {
  int v = 0;
  return std::scanf("%d", &v) == 1 ? static_cast<int32_t>(v) : 0;
}

void ReadPoint(Point2* out) {
  if (!out) return;
  out->x = ReadReal();
  out->y = ReadReal();
}

void DumpLine(const LineRecord* l, double t0, double t1, FILE* f) {
  const Point2 a{l->sx + t0 * (l->ex - l->sx), l->sy + t0 * (l->ey - l->sy)};
  const Point2 b{l->sx + t1 * (l->ex - l->sx), l->sy + t1 * (l->ey - l->sy)};
  PrintText(f, "First endpoint\t\t");
  PrintPoint(f, &a);
  PrintNewline(f);
  PrintText(f, "Second endpoint\t\t");
  PrintPoint(f, &b);
}

void PrintPcurvePiece(const PcurvePiece* piece, FILE* f) {
  PrintNewline(f);
  if (!piece || piece->count <= 0 || !piece->vertices) return;
  const double* v = piece->vertices;
  for (int32_t i = 0; i + 1 < piece->count; ++i) {
    const Point2 p{v[3 * i], v[3 * i + 1]};
    PrintPoint(f, &p);
    PrintTabs(f, 2);
    PrintReal(f, v[3 * i + 2]);
    PrintNewline(f);
  }
  const int32_t last = piece->count - 1;
  const Point2 p{v[3 * last], v[3 * last + 1]};
  PrintPoint(f, &p);
}

void PrintPcurve(const Pcurve* p, FILE* f) {
  PrintTab(f);
  PrintText(f, "Points:\t\t\t\tBulge:");
  PrintNewline(f);
  if (!p) return;
  PrintPcurvePiece(&p->piece, f);
  for (ListNode* n = ListFirst(p->further); n; n = n->next) PrintPcurvePiece(static_cast<const PcurvePiece*>(n->data), f);
}

void PrintArcCurve(const KernelCurve* c, FILE* f) {
  Point2 centre{0, 0};
  double radius = 0, start = 0, sweep = 0;
  int32_t direction = 0;
  GetArcCurveData(c, &centre, &radius, &start, &sweep, &direction);
  const double end = direction == 1 ? start + sweep : start - sweep;
  PrintText(f, "Center");
  PrintTabs(f, 3);
  PrintPoint(f, &centre);
  PrintNewline(f);
  PrintText(f, "Radius");
  PrintTabs(f, 3);
  PrintReal(f, radius);
  PrintNewline(f);
  const char* names[3] = {"Start angle", "Sweep", "End Angle"};
  const double values[3] = {start, sweep, end};
  for (int i = 0; i < 3; ++i) {
    PrintText(f, names[i]);
    PrintTabs(f, 3);
    PrintReal(f, values[i]);
    PrintTab(f);
    PrintReal(f, values[i] / kRadiansPerDegree);
    PrintNewline(f);
  }
  PrintText(f, "Direction");
  PrintTabs(f, 3);
  PrintInt(f, direction);
  PrintNewline(f);
  Point2 p{0, 0};
  CurveStartPoint(c, &p);
  PrintText(f, "Start point");
  PrintTabs(f, 2);
  PrintPoint(f, &p);
  PrintNewline(f);
  p = {0, 0};
  CurveEndPoint(c, &p);
  PrintText(f, "End point");
  PrintTabs(f, 2);
  PrintPoint(f, &p);
}

void PrintCurve(const KernelCurve* c, FILE* f) {
  PrintNewline(f);
  if (!c) return;
  const double base = BaseTolerance();
  switch (c->kind) {
    case kCurveLine: PrintText(f, "The curve is a 2d line"); PrintNewline(f); break;
    case kCurveArc:
      PrintText(f, c->start.t <= base && c->end.t >= 2 - base ? "The curve is a 2d circle" : "The curve is a 2d arc");
      PrintNewline(f);
      break;
    case kCurvePcurve: PrintText(f, "The curve is a 2d pcurve"); PrintNewline(f); break;
    default: break;
  }
  PrintText(f, "The start parameter of the curve is");
  PrintTab(f);
  PrintReal(f, c->start.t);
  PrintNewline(f);
  PrintText(f, "The  end  parameter of the curve is");
  PrintTab(f);
  PrintReal(f, c->end.t);
  PrintNewline(f);
  if (c->geometry) {
    switch (c->kind) {
      case kCurveLine: DumpLine(static_cast<const LineRecord*>(c->geometry), c->start.t, c->end.t, f); break;
      case kCurveArc: PrintArcCurve(c, f); break;
      case kCurvePcurve: PrintPcurve(static_cast<const Pcurve*>(c->geometry), f); break;
      default: break;
    }
  }
  PrintNewline(f);
}

void PrintIntersection(const CurveIntersection* r, FILE* f) {
  PrintNewline(f);
  if (!r) return;
  if (r->code < 0) {
    PrintText(f, "Coincident segments");
    PrintNewline(f);
  }
  PrintText(f, "t1 = ");
  PrintReal(f, r->first.t);
  PrintTab(f);
  PrintText(f, "j1 = ");
  PrintInt(f, r->first.j);
  PrintTab(f);
  PrintText(f, "t2 = ");
  PrintReal(f, r->second.t);
  PrintTab(f);
  PrintText(f, "j2 = ");
  PrintInt(f, r->second.j);
  PrintNewline(f);
  const Point2 p{r->x, r->y};
  PrintText(f, "pt");
  PrintTab(f);
  PrintPoint(f, &p);
  PrintTab(f);
  PrintText(f, ", dist = ");
  PrintTab(f);
  PrintReal(f, r->distance);
  PrintNewline(f);
  if (r->code > 0) {
    PrintText(f, r->code % 2 == 1 ? "Transversal intersection" : "Tangential intersection");
    PrintNewline(f);
  }
}

}  // namespace kernel
