#include "render/dxf_writer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "document/element_records.h"
#include "document/curve_spans.h"
#include "document/mdi_child.h"
#include "files/title_frame_file.h"
#include "platform/atomic_file.h"
#include "platform/binary_stream.h"
#include "platform/numbers.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;

double RadToDeg(double r) { return r * 180.0 / kPi; }

/// Collects the file and keeps the current layer, colour and line type.
class DxfOut {
 public:
  DxfOut(TMDIChild& doc, const DxfExportSettings& settings) : doc_(doc), settings_(settings) {}

  std::string text;
  std::string layer = "NULL";  // DxfCurrentLayer
  int color = 8;
  int lineType = 0;

  void Line(std::string_view s) {
    text += s;
    text += "\r\n";
  }
  void Code(int code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d", code);
    Line(buf);
  }
  void Pair(int code, std::string_view value) {
    Code(code);
    Line(value);
  }
  void Real(int code, double v) {
    Pair(code, platform::FormatFixed(v, 12));
  }
  void Int6(int code, int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", v);
    Pair(code, buf);
  }
  void Color() { Pair(62, std::to_string(color)); }
  void Head(const char* kind, bool withLineType) {
    Pair(0, kind);
    Pair(8, layer);
    if (withLineType) Pair(6, DxfLineTypeName(lineType));
    Color();
  }

  void WriteDxfPoint(double x, double y) {
    Pair(0, "POINT");
    Pair(8, layer);
    Real(10, x);
    Real(20, y);
    Color();
  }
  void WriteDxfLine(double x1, double y1, double x2, double y2) {
    Head("LINE", true);
    Real(10, x1);
    Real(20, y1);
    Real(11, x2);
    Real(21, y2);
  }
  void WriteDxfCircle(double cx, double cy, double r) {
    Head("CIRCLE", true);
    Real(10, cx);
    Real(20, cy);
    Real(40, r);
  }
  void WriteDxfArc(double cx, double cy, double r, double s, double e) {
    Head("ARC", true);
    Real(10, cx);
    Real(20, cy);
    Real(40, r);
    Real(50, RadToDeg(s));
    Real(51, RadToDeg(e));
  }
  void WriteDxfText(double x, double y, double angle, double height, std::string_view t) {
    Pair(0, "TEXT");
    Pair(8, layer);
    Color();
    Real(10, x);
    Real(20, y);
    Real(40, height * PageDimScale() * settings_.TextFactor);
    Pair(41, "0.7");
    Real(50, RadToDeg(angle));
    // A line break inside the value would end the group early.
    std::string one(t);
    for (auto& c : one)
      if (c == '\r' || c == '\n') c = ' ';
    Pair(1, one);
  }
  void WriteDxfEllipse(double cx, double cy, double rot, double axis1, double axis2, double s,
               double e) {
    if (settings_.EllipseToLine) {
      const double a = axis1 / 2, b = axis2 / 2;
      auto at = [&](double t, double& x, double& y) {
        double px = a * std::cos(t), py = b * std::sin(t);
        if (rot != 0) {
          const double c = std::cos(rot), sn = std::sin(rot);
          const double qx = px * c - py * sn, qy = px * sn + py * c;
          px = qx;
          py = qy;
        }
        x = px + cx;
        y = py + cy;
      };
      const double step = kPi / 180.0, limit = e + 0.00005;
      double px, py;
      at(s, px, py);
      // At most one turn and a bit: a damaged range cannot make a huge file.
      for (int k = 1; k <= 400; ++k) {
        double t = s + k * step;
        const bool last = t + step > limit;
        if (last) t = e;
        double x, y;
        at(t, x, y);
        WriteDxfLine(px, py, x, y);
        px = x;
        py = y;
        if (last) break;
      }
      return;
    }
    Head("ELLIPSE", true);
    Real(10, cx);
    Real(20, cy);
    Real(11, axis1 / 2 * std::cos(rot));
    Real(21, axis1 / 2 * std::sin(rot));
    const double big = std::max(axis1, axis2), small = std::min(axis1, axis2);
    Real(40, big > 0 ? small / big : 1.0);
    Real(41, s);
    Real(42, e);
    Pair(210, "0.0");
    Pair(220, "0.0");
    Pair(230, "1.0");
  }

  double PageDimScale() const {
    const auto p = static_cast<std::size_t>(doc_.CurrentPage);
    return p < doc_.Pages.size() ? doc_.Pages[p].DimScale : 1.0;
  }

  void WriteDxfDrawBuf() {
    const int n = DrawBufCount(doc_);
    for (int i = 0; i < n; ++i) {
      const tgDrawBuf& b = DrawBufEntry(doc_, i);
      color = DxfColorNumber(b.Color);
      lineType = b.LineType;
      const auto& d = b.D;
      switch (b.Kind) {
        case DB_LINE: WriteDxfLine(d[0], d[1], d[2], d[3]); break;
        case DB_CIRCLE:
        case DB_HOLLOW_DISC:
        case DB_FILLED_DISC: WriteDxfCircle(d[0], d[1], d[2]); break;
        case DB_ARC: WriteDxfArc(d[0], d[1], d[2], d[3], d[4]); break;
        case DB_HOLLOW_TRIANGLE:
        case DB_FILLED_TRIANGLE:
          WriteDxfLine(d[0], d[1], d[2], d[3]);
          WriteDxfLine(d[2], d[3], d[4], d[5]);
          WriteDxfLine(d[4], d[5], d[0], d[1]);
          break;
        case DB_TEXT: WriteDxfText(d[0], d[1], d[2], d[3], b.Text); break;
        default: break;
      }
    }
  }

 private:
  TMDIChild& doc_;
  const DxfExportSettings& settings_;
};

void WriteTables(DxfOut& o, const tgPage& page) {
  o.Pair(0, "SECTION");
  o.Pair(2, "HEADER");
  o.Pair(9, "$ACADVER");
  o.Pair(1, "AC1006");
  // Texts are written as stored (Shift-JIS); without the code page other
  // readers take them for their own default page and garble them.
  o.Pair(9, "$DWGCODEPAGE");
  o.Pair(3, "ANSI_932");
  o.Pair(0, "ENDSEC");
  o.Pair(0, "SECTION");
  o.Pair(2, "TABLES");
  o.Pair(0, "TABLE");
  o.Pair(2, "LTYPE");
  o.Int6(70, 9);
  struct LType {
    const char* name;
    const char* desc;
    int count;
    const char* total;
    std::vector<const char*> dashes;
  };
  const LType types[] = {
      {"CONTINUOUS", "SOLID", 0, "0.0", {}},
      {"DASHED", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", 2, "4.0", {"3.0", "-1.0"}},
      {"DOT", "...............................................", 2, "2.0", {"1.0", "-1.0"}},
      {"DASHDOT", "____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____", 4, "8.0",
       {"5.0", "-1.0", "1.0", "-1.0"}},
      {"DIVIDE", "_____ _ _ _____ _ _ _____ _ _ _____ _ _ ____", 6, "10.0",
       {"5.0", "-1.0", "1.0", "-1.0", "1.0", "-1.0"}},
  };
  for (const auto& t : types) {
    o.Pair(0, "LTYPE");
    o.Pair(2, t.name);
    o.Int6(70, 64);
    o.Pair(3, t.desc);
    o.Int6(72, 65);
    o.Int6(73, t.count);
    o.Pair(40, t.total);
    for (const char* d : t.dashes) o.Pair(49, d);
  }
  o.Pair(0, "ENDTAB");
  o.Pair(0, "TABLE");
  o.Pair(2, "LAYER");
  o.Int6(70, 2);
  // Every layer, a hidden one turned off (a negative colour), so that its
  // entities go into the file with it and stay hidden there.
  auto layer = [&](std::string_view name, bool shown) {
    o.Pair(0, "LAYER");
    o.Pair(2, name);
    o.Int6(70, 64);
    o.Int6(62, shown ? 7 : -7);
    o.Pair(6, "CONTINUOUS");
  };
  // "NULL" holds the elements of nameless layers and the title frame: once.
  bool nullShown = true;
  for (const auto& l : page.Layers)
    if (l.Name == "NULL") nullShown = nullShown && l.Shown != 0;
  layer("NULL", nullShown);
  for (const auto& l : page.Layers)
    if (l.Name != "NULL") layer(l.Name.empty() ? std::string_view("0") : std::string_view(l.Name), l.Shown != 0);
  o.Pair(0, "ENDTAB");
  o.Pair(0, "ENDSEC");
}

void ExportTitleFrameDxf(DxfOut& o, const tgPage& page) {
  std::vector<TitleFrameItem> items;
  if (page.FrameFile.empty() || !ReadTitleFrame(page.FrameFile, items)) return;
  o.layer = "NULL";
  for (const auto& item : items) {
    const TitleFrameItem p = PlaceFrameItem(item, page);
    o.color = DxfColorNumber(0);
    o.lineType = item.LineType;
    switch (item.Kind) {
      case 1: o.WriteDxfLine(p.D[0], p.D[1], p.D[2], p.D[3]); break;
      case 2: o.WriteDxfCircle(p.D[0], p.D[1], p.D[2]); break;
      case 3: o.WriteDxfArc(p.D[0], p.D[1], p.D[2], p.D[3], p.D[4]); break;
      case 32:
        if (!item.Text.empty()) o.WriteDxfText(p.D[0], p.D[1], p.D[2], p.D[3], item.Text);
        break;
      default: break;
    }
  }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

void WriteDxfCurve(DxfOut& o, const TMDIChild& doc, const tgDrawBase& e) {
  const auto block = static_cast<std::size_t>(e.Curve.Block);
  if (block >= doc.CurveBlocks.size()) return;
  const int n = std::min<int>(e.Curve.Count, kMaxCurvePoints);
  if (n < 2) return;
  const tgDPoint* p = doc.CurveBlocks[block].p;
  std::vector<tgDPoint> list;
  int first = 1, last = n - 1;
  if (e.Curve.Closed) {
    // n spans, the last one back to the first point (two points: there and back).
    list.push_back(p[n - 2]);
    list.push_back(p[n - 1]);
    for (int i = 0; i < n; ++i) list.push_back(p[i]);
    list.push_back(p[0]);
    list.push_back(p[1]);
    first = 2;
    last = n + 1;
  } else {
    list.push_back(p[0]);
    for (int i = 0; i < n; ++i) list.push_back(p[i]);
    list.push_back(p[n - 1]);
  }
  tgDPoint prev = p[0];
  for (int i = first; i <= last; ++i) {
    const auto b = CurveSpanControls(list[static_cast<std::size_t>(i - 1)],
                                     list[static_cast<std::size_t>(i)],
                                     list[static_cast<std::size_t>(i + 1)],
                                     list[static_cast<std::size_t>(i + 2)]);
    for (int k = 1; k <= 20; ++k) {
      const tgDPoint q = BezierPoint(b, k * 0.05);
      o.WriteDxfLine(prev.x, prev.y, q.x, q.y);
      prev = q;
    }
  }
}

void WriteDxfMultiText(DxfOut& o, const tgDrawBase& e, std::string_view text) {
  const auto& m = e.MultiText;
  const double s = o.PageDimScale();
  const auto lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const int shortfall = m.LongestLine - static_cast<int>(lines[i].size());
    double offset = 0;
    if (shortfall > 0 && m.Align == 1) offset = m.Size * 0.25 * shortfall;
    if (shortfall > 0 && m.Align == 2) offset = m.Size * 0.5 * shortfall;
    o.WriteDxfText(m.X + s * offset, m.Y - s * m.Size * static_cast<double>(i + 1), m.Angle, m.Size,
           lines[i]);
  }
}

}  // namespace

int DxfColorNumber(int pen) {
  static const int table[16] = {8, 1, 3, 5, 2, 6, 4, 7, 9, 10, 11, 12, 13, 14, 15, 16};
  return pen >= 0 && pen < 16 ? table[pen] : 8;
}

const char* DxfLineTypeName(int lineType) {
  switch (lineType) {
    case 1: return "DASHED";
    case 2: return "DOT";
    case 3: return "DASHDOT";
    case 4:
    case 5: return "DIVIDE";
    default: return "CONTINUOUS";
  }
}

std::string DxfFileText(TMDIChild& doc, const DxfExportSettings& settings) {
  DxfOut o(doc, settings);
  if (doc.CurrentPage < 0 || doc.CurrentPage >= static_cast<int>(doc.Pages.size()))
    return {};
  const tgPage page = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)];
  WriteTables(o, page);
  o.Pair(0, "SECTION");
  o.Pair(2, "ENTITIES");
  o.layer = "NULL";
  if (settings.WriteTitle) ExportTitleFrameDxf(o, page);
  const ScreenSwitches& sw = MainScreenSwitches();
  const int savedColor = doc.PenColor, savedLineType = doc.PenLineType,
            savedWidth = doc.PenWidth;
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || e.Page != doc.CurrentPage) continue;
    if (e.Layer < 0 || static_cast<std::size_t>(e.Layer) >= page.Layers.size()) continue;
    const tgLayer& layer = page.Layers[static_cast<std::size_t>(e.Layer)];
    if (e.LineType == 6) continue;
    if (sw.DimHidden && e.Kind >= 16 && e.Kind <= 25) continue;
    if (sw.TextHidden && e.Kind >= 32 && e.Kind <= 38) continue;
    o.layer = layer.Name.empty() ? "NULL" : layer.Name;
    o.color = DxfColorNumber(e.Color);
    o.lineType = e.LineType;
    SetDrawPen(doc, e.Color, e.LineType, e.Width);
    switch (e.Kind) {
      case EK_POINT: o.WriteDxfPoint(e.Point.X, e.Point.Y); break;
      case EK_LINE: o.WriteDxfLine(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2); break;
      case EK_CIRCLE: o.WriteDxfCircle(e.Arc.Cx, e.Arc.Cy, e.Arc.R); break;
      case EK_ARC: o.WriteDxfArc(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle); break;
      case EK_SYMBOL:
        ExpandSymbol(doc, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale,
                     doc.ElementString(e.Str1), false);
        o.WriteDxfDrawBuf();
        break;
      case EK_ELLIPSE:
        o.WriteDxfEllipse(e.Ellipse.Cx, e.Ellipse.Cy, e.Ellipse.Rotation, e.Ellipse.LengthX,
                  e.Ellipse.LengthY, e.Ellipse.StartParam, e.Ellipse.EndParam);
        break;
      case EK_CURVE: WriteDxfCurve(o, doc, e); break;
      case EK_HATCH: {
        const auto block = static_cast<std::size_t>(e.Hatch.Block);
        if (block < doc.HatchBlocks.size())
          for (const tgP2& s : doc.HatchBlocks[block]) o.WriteDxfLine(s.x1, s.y1, s.x2, s.y2);
        break;
      }
      case EK_TEXT:
        o.WriteDxfText(e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size, doc.ElementString(e.Str1));
        break;
      case EK_MULTI_TEXT: WriteDxfMultiText(o, e, doc.ElementString(e.Str1)); break;
      default:
        if (ExpandElement(doc, e)) o.WriteDxfDrawBuf();
        break;
    }
  }
  SetDrawPen(doc, savedColor, savedLineType, savedWidth);
  o.Pair(0, "ENDSEC");
  o.Pair(0, "EOF");
  return std::move(o.text);
}

bool ExportDxf(TMDIChild& doc, const std::string& path, const DxfExportSettings& settings, int* error) {
  return ExportDxf(doc, platform::CheckedSaveTarget(path), settings, error);
}

bool ExportDxf(TMDIChild& doc, const platform::SaveTarget& target, const DxfExportSettings& settings,
               int* error) {
  if (doc.Hooks.SetBusyCursor) doc.Hooks.SetBusyCursor(true);
  const std::string text = DxfFileText(doc, settings);
  platform::AtomicFileWriter file;
  const bool ok = !text.empty() && file.Open(target) && file.Write(text) && file.Commit();
  file.Abort();
  if (error) *error = ok ? 0 : file.error();
  if (doc.Hooks.SetBusyCursor) doc.Hooks.SetBusyCursor(false);
  return ok;
}

}  // namespace qz
