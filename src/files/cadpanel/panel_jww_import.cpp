// JWW drawings into the panel: the top-level lines, arcs, points and texts
// the JWW reader read, class by class in file order.
#include <cmath>
#include <string>

#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/jww_reader.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;

void AddJwwDrawing(TCADPanel& panel, const JwwDrawing& d) {
  auto layer = [](const JwwAttr& a) { return std::to_string(a.Layer); };
  for (const JwwLine& l : d.Lines)
    panel.AddLine(MapJwwLineType(l.A.LineType), 1, l.X1, l.Y1, l.X2, l.Y2,
                  MapJwwColour(l.A.Colour), layer(l.A));
  for (const JwwArc& a : d.Arcs) {
    const int lt = MapJwwLineType(a.A.LineType);
    const int colour = MapJwwColour(a.A.Colour);
    double s = a.Start;
    if (a.Flatness != 1.0) {
      const double start = a.Span > 0 ? s : s + a.Span;
      const double end = a.Span > 0 ? s + a.Span : s;
      panel.AddEllipse(lt, 1, a.Cx, a.Cy, a.Axis, a.Radius, a.Radius * a.Flatness, start, end,
                       colour, layer(a.A));
    } else if (a.FullCircle != 0) {
      panel.AddCircle(lt, 1, a.Cx, a.Cy, a.Radius, colour, layer(a.A));
    } else {
      s += a.Axis;
      const double start = a.Span > 0 ? s : s + a.Span;
      const double end = a.Span > 0 ? s + a.Span : s;
      panel.AddArc(lt, 1, a.Cx, a.Cy, a.Radius, start, end, colour, layer(a.A));
    }
  }
  for (const JwwPoint& p : d.Points) panel.AddPoint(MapJwwColour(p.A.Colour), layer(p.A), p.X, p.Y);
  for (const JwwText& t : d.Texts)
    panel.AddText(MapJwwColour(t.A.Colour), t.Text, t.X1, t.Y1, t.Angle * kPi / 180.0, t.Size,
                  layer(t.A));
}

}  // namespace

int MapJwwLineType(int t) {
  switch (t) {
    case 2: case 9: return 2;
    case 3: case 4: return 1;
    case 5: case 6: return 3;
    case 7: case 8: return 4;
    default: return 0;
  }
}

int MapJwwColour(int c) {
  switch (c) {
    case 1: return 7;
    case 3: return 2;
    case 4: return 5;
    case 5: return 4;
    case 6: return 3;
    case 7: return 12;
    case 8: return 11;
    default: return 0;
  }
}

void TCADPanel::LoadJwwBytes(std::string_view bytes, std::string& errorText) {
  errorText.clear();
  JwwDrawing d;
  try {
    ReadJwwEntitiesBytes(bytes, d);
  } catch (const JwwReadError& e) {
    errorText = e.what();
    return;  // nothing is converted
  }
  AddJwwDrawing(*this, d);
}

void TCADPanel::LoadJww(const std::string& fileName, std::string& errorText) {
  errorText.clear();
  std::string bytes;
  if (!platform::LoadFileBytes(fileName, bytes)) return;
  LoadJwwBytes(bytes, errorText);
}

}  // namespace qz
