#pragma once
// What every dimension, annotation and mark expansion shares: the working
// sizes read from the window, plane-vector helpers, the arrow heads, the
// straight dimension line with its two heads, and the placing of main and
// deviation texts. Everything appends to the window's display list through
// AddDrawBuf (the window's current pen); nothing here clears the list.
//
// Conventions: drawing units, y upward, angles in radians counter-clockwise
// from +x. Texts are CP932 and their widths are estimated, never measured:
// one byte counts the half character height c.
#include <cmath>
#include <string_view>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

namespace expansion {

// ---- plane vectors ---------------------------------------------------------

inline tgDPoint operator+(tgDPoint a, tgDPoint b) { return {a.x + b.x, a.y + b.y}; }
inline tgDPoint operator-(tgDPoint a, tgDPoint b) { return {a.x - b.x, a.y - b.y}; }
inline tgDPoint operator-(tgDPoint a) { return {-a.x, -a.y}; }
inline tgDPoint operator*(double k, tgDPoint a) { return {k * a.x, k * a.y}; }
/// The unit vector at angle `angle`.
inline tgDPoint Dir(double angle) { return {std::cos(angle), std::sin(angle)}; }
/// The vector turned by +90 degrees.
inline tgDPoint Left(tgDPoint v) { return {-v.y, v.x}; }
inline double Length(tgDPoint v) { return std::hypot(v.x, v.y); }
inline double Distance(tgDPoint a, tgDPoint b) { return Length(b - a); }
/// Unit vector from a to b; (0, 0) when they coincide.
tgDPoint UnitFromTo(tgDPoint a, tgDPoint b);
/// The vector turned counter-clockwise by `angle`.
tgDPoint Rotated(tgDPoint v, double angle);

// ---- working sizes ----------------------------------------------------------

/// The window's dimension working sizes as last stored, plus the current
/// page's dimension scale.
struct DimSizes {
  double ArrowLength;     ///< a
  double ArrowHalfWidth;  ///< w
  double DotRadius;
  double ExtensionLength;
  double Overshoot;
  double Gap;
  double TextShift;
  double HalfChar;        ///< c: half character height, the width of one text byte
  double CharSize;        ///< paper millimetres (unscaled)
  double DeviationSize;   ///< paper millimetres (unscaled)
  double Scale;           ///< s: the current page's dimension scale
};
DimSizes SizesOf(const TMDIChild& window);

/// The dimension scale of the window's current page (1 without a page).
double CurrentPageDimScale(const TMDIChild& window);
/// Divides a drawn height by the page's dimension scale to get the entry's
/// paper height; a scale that is not positive leaves the height as it is.
double PaperHeight(double drawnHeight, double dimScale);

// ---- entries ----------------------------------------------------------------

void AddLineEntry(TMDIChild& window, tgDPoint a, tgDPoint b);
void AddCircleEntry(TMDIChild& window, tgDPoint c, double r);
void AddArcEntry(TMDIChild& window, tgDPoint c, double r, double start, double end);
void AddTextEntry(TMDIChild& window, tgDPoint p, double angle, double size, std::string_view text,
                  bool slanted);

/// The frame of one head: tip E, body direction t (unit, from the tip into
/// the head), the cross vector m of the arrow's corners (B +- w m) and of
/// the triangle's base (E +- a/2 m), the apex direction of the triangle
/// heads, and the angle at which the oblique stroke starts (the stroke runs
/// from E + a/2 dir(strokeStart) to E + a/2 dir(strokeStart + pi)).
struct HeadFrame {
  tgDPoint Tip;
  tgDPoint Body;
  tgDPoint Cross;
  tgDPoint Apex;
  double StrokeStart;
};
/// The head of an ArrowHeadCode; codes without a head add nothing.
void AddHead(TMDIChild& window, const DimSizes& z, int code, const HeadFrame& f);

// ---- the shared operations --------------------------------------------------

/// A line from s to e and the head of `code` at e pointing along s->e;
/// coincident ends point the head along (-1, 0).
void AddArrowLine(TMDIChild& window, tgDPoint s, tgDPoint e, int code);

/// The reading angle of a text laid along p1->p2 and whether it kept the
/// direction of p1->p2 (false when turned by pi so that it reads upright).
struct TextAngle {
  double Theta;
  bool Unturned;
};
TextAngle ReadableTextAngle(tgDPoint p1, tgDPoint p2);

/// A straight dimension line between p1 and p2 with a head at each end,
/// running on under a text of width `textWidth` at t; returns the text angle.
double AddDimensionLine(TMDIChild& window, tgDPoint p1, tgDPoint p2, tgDPoint t, double textWidth,
                        int code1, int code2);

/// The lower and upper deviation texts after a main text of `mainBytes`
/// bytes that starts at t and reads at `theta`; empty ones are left out.
void AddToleranceTexts(TMDIChild& window, tgDPoint t, double theta, int mainBytes,
                       std::string_view lower, std::string_view upper, bool slanted);

/// The text width W of a dimension: the main text at c per byte, plus the
/// deviation part when either deviation text is not empty.
double DimTextWidth(const TMDIChild& window, std::string_view main, std::string_view lower,
                    std::string_view upper);

/// The main text at t (shifted off the line by the text shift), angle theta,
/// the character size as height, then the deviations when there are any.
void AddMainText(TMDIChild& window, tgDPoint t, double theta, std::string_view main,
                 std::string_view lower, std::string_view upper, bool slanted);

inline int Bytes(std::string_view s) { return static_cast<int>(s.size()); }

}  // namespace expansion
}  // namespace qz
