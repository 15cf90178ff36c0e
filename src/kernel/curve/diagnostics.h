// Plain-text dumps of kernel numbers and records to a stream the caller
// gives (standard output for null). Texts are written as they are, never
// interpreted as formats.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/base/curve_records.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve.h"
#include "kernel/base/point2.h"

namespace kernel {

/// " " for values >= 0, then "%.12lf".
void PrintReal(FILE* f, double v);
/// " " for values >= 0, then "%d".
void PrintInt(FILE* f, int32_t v);
/// " TRUE" or "FALSE".
void PrintBool(FILE* f, uint8_t v);
/// The text as it is (a '%' is an ordinary character).
void PrintText(FILE* f, const char* text);
void PrintTab(FILE* f);
/// count tabs; nothing for count <= 0.
void PrintTabs(FILE* f, int32_t count);
void PrintNewline(FILE* f);
void PrintPoint(FILE* f, const Point2* p);
/// Numbers typed on standard input in the formats above ("%lf", "%d"),
/// for a kernel driven from a console; 0 when nothing can be read.
double ReadReal();
int32_t ReadInt();
/// x, then y.
void ReadPoint(Point2* out);
/// Curve dumps (curve first, then the stream).
void PrintCurve(const KernelCurve* c, FILE* f);
void PrintArcCurve(const KernelCurve* c, FILE* f);
void PrintIntersection(const CurveIntersection* r, FILE* f);
void DumpLine(const LineRecord* l, double t0, double t1, FILE* f);
void PrintPcurve(const Pcurve* p, FILE* f);
void PrintPcurvePiece(const PcurvePiece* piece, FILE* f);

}  // namespace kernel
