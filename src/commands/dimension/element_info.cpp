#include "commands/dimension/element_info.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/command_protocol.h"
#include "commands/dimension/measure_report.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {

const char* const kCrLf = "\r\n";

std::string L(int id) { return GetLangText(id); }

}  // namespace

std::string FormatReal5(double value) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.5f", value);
  std::string t(buf);
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t += '0';
  }
  return t;
}

std::string LineTypeName(int type) { return type >= 0 && type <= 6 ? L(0x010710 + type) : "Unknown"; }
std::string LineWidthName(int width) { return width >= 1 && width <= 3 ? L(0x010720 + width - 1) : "Unknown"; }
std::string ColorName(int pen) { return pen >= 0 && pen <= 15 ? L(0x010731 + pen) : "Unknown"; }

std::string ElementInfoReport(const TMDIChild& w, int index) {
  if (index < 0 || index >= w.ElementCount) return {};
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  const double ox = w.UserOriginOn ? w.UserOrigin.x : 0, oy = w.UserOriginOn ? w.UserOrigin.y : 0;
  const auto X = [&](double v) { return FormatReal5(v - ox); };
  const auto Y = [&](double v) { return FormatReal5(v - oy); };
  const auto F = [](double v) { return FormatReal5(v); };
  const auto D = [](double a) { return FormatReal5(a * 57.29577951308232) + L(0x190090); };
  const std::string n = std::to_string(index);
  const std::string attributes =
      L(0x190053) + LineTypeName(e.LineType) + "," + LineWidthName(e.Width) + "," + ColorName(e.Color) + kCrLf;
  const auto fontLine = [&] {
    return e.Str2 == -1 ? L(0x190079) + kCrLf : L(0x190078) + w.ElementString(e.Str2) + kCrLf;
  };
  std::string r;
  switch (e.Kind) {
    case EK_POINT:
      r = L(0x190051) + n + kCrLf + L(0x190052) + X(e.Point.X) + "," + Y(e.Point.Y) + kCrLf + L(0x190053) +
          ColorName(e.Color) + kCrLf;
      break;
    case EK_LINE: {
      const LineBody& l = e.Line;
      const double angle = PseudoAngleToRadian(VectorPseudoAngle(l.X1, l.Y1, l.X2, l.Y2));
      r = L(0x190054) + n + kCrLf + L(0x190055) + X(l.X1) + "," + Y(l.Y1) + kCrLf + L(0x190056) + X(l.X2) + "," +
          Y(l.Y2) + kCrLf + L(0x190057) + D(angle) + kCrLf + L(0x190058) + F(PointDistance(l.X1, l.Y1, l.X2, l.Y2)) +
          kCrLf + attributes;
      break;
    }
    case EK_CIRCLE:
      r = L(0x190059) + n + kCrLf + L(0x190060) + X(e.Arc.Cx) + "," + Y(e.Arc.Cy) + kCrLf + L(0x190061) + F(e.Arc.R) +
          " (" + F(2 * e.Arc.R) + ")" + kCrLf + attributes;
      break;
    case EK_ARC: {
      const double degrees = std::fabs(e.Arc.EndAngle * 57.29577951308232 - e.Arc.StartAngle * 57.29577951308232);
      r = L(0x190062) + n + kCrLf + L(0x190060) + X(e.Arc.Cx) + "," + Y(e.Arc.Cy) + kCrLf + L(0x190061) + F(e.Arc.R) +
          " (" + F(2 * e.Arc.R) + ")" + kCrLf + L(0x190063) + D(e.Arc.StartAngle) + kCrLf + L(0x190064) +
          D(e.Arc.EndAngle) + kCrLf + L(0x190065) + F(e.Arc.R * 3.141592653589793 * (1.0 / 180.0) * degrees) + kCrLf +
          attributes;
      break;
    }
    case EK_SYMBOL: {
      const std::string name = w.ElementString(e.Str1);
      r = L(0x190066) + n + kCrLf + L(0x190067) + name + kCrLf + L(0x190052) + X(e.Symbol.X) + "," + Y(e.Symbol.Y) +
          kCrLf + L(0x190068) + F(e.Symbol.Scale) + kCrLf + L(0x190057) + D(e.Symbol.Angle) + kCrLf;
      if (e.Page == w.CurrentPage) {
        int count = 0;
        const bool shown = w.CurrentPage >= 0 && static_cast<std::size_t>(w.CurrentPage) < w.Pages.size() &&
                           w.Pages[static_cast<std::size_t>(w.CurrentPage)].Shown;
        for (int i = 0; shown && i < w.ElementCount; ++i) {
          const tgDrawBase& o = w.Elements[static_cast<std::size_t>(i)];
          if (o.Kind == EK_SYMBOL && !o.Deleted && o.Page == w.CurrentPage && w.ElementString(o.Str1) == name) ++count;
        }
        r += L(0x190069) + std::to_string(count) + kCrLf;
      } else {
        r += L(0x190070) + kCrLf + kCrLf;
      }
      break;
    }
    case EK_ELLIPSE:
      r = L(0x190071) + n + kCrLf + L(0x190052) + X(e.Ellipse.Cx) + "," + Y(e.Ellipse.Cy) + kCrLf + L(0x190057) +
          D(e.Ellipse.Rotation) + kCrLf + L(0x190072) + F(e.Ellipse.LengthX) + kCrLf + L(0x190073) +
          F(e.Ellipse.LengthY) + kCrLf + L(0x190063) + D(e.Ellipse.StartParam) + kCrLf + L(0x190064) +
          D(e.Ellipse.EndParam) + kCrLf + attributes;
      break;
    case EK_CURVE: {
      r = L(e.Curve.Closed ? 0x190074 : 0x190075) + n + kCrLf;
      const int block = e.Curve.Block;
      if (block >= 0 && static_cast<std::size_t>(block) < w.CurveBlocks.size())
        for (int i = 0; i < e.Curve.Count && i < 100; ++i) {
          const tgDPoint& p = w.CurveBlocks[static_cast<std::size_t>(block)].p[i];
          r += std::to_string(i) + ":" + "X" + F(p.x) + ",Y" + F(p.y) + kCrLf;
        }
      r += attributes;
      break;
    }
    case EK_TEXT:
      r = L(0x190076) + n + kCrLf + L(0x190052) + X(e.Text.X) + "," + Y(e.Text.Y) + kCrLf + L(0x190057) +
          D(e.Text.Angle) + kCrLf + L(0x190077) + w.ElementString(e.Str1) + kCrLf + fontLine() + L(0x19007A) +
          F(e.Text.Size) + kCrLf + L(0x19007B) + (e.Text.Slant ? "On" : "Off") + kCrLf + L(0x190053) +
          ColorName(e.Color) + kCrLf;
      break;
    case EK_MULTI_TEXT:
      r = L(0x19007C) + n + kCrLf + L(0x190052) + X(e.MultiText.X) + "," + Y(e.MultiText.Y) + kCrLf + L(0x190057) +
          D(e.MultiText.Angle) + kCrLf + fontLine() + platform::Jp("ｻｲｽﾞ : ") + F(e.MultiText.Size) + kCrLf +
          L(0x19007B) + (e.MultiText.Slant ? "On" : "Off") + kCrLf + L(0x190053) + ColorName(e.Color) + kCrLf;
      break;
    case EK_ROUGHNESS_MARK:
    case EK_FINISH_MARK:
      r = L(e.Kind == EK_ROUGHNESS_MARK ? 0x190080 : 0x190081) + n + kCrLf + L(0x190052) + F(e.Mark.X) + "," +
          F(e.Mark.Y) + kCrLf;
      break;
    case EK_IMAGE:
      r = L(0x190082) + n + kCrLf + L(0x190052) + F(e.Image.X1) + "," + F(e.Image.Y1) + "/" + F(e.Image.X2) + "," +
          F(e.Image.Y2) + kCrLf + L(0x190083) + std::to_string(e.Image.WidthPx) + "*" +
          std::to_string(e.Image.HeightPx) + kCrLf + L(0x190084) + std::to_string(e.Image.Dpi) + kCrLf + L(0x190085) +
          w.ElementString(e.Str1) + kCrLf;
      break;
    default:
      return {};
  }
  return r + L(0x190091) + std::to_string(e.Page) + ",L" + std::to_string(e.Layer) + ",G" + std::to_string(e.Group) +
         kCrLf;
}

void ElementInfoCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step == 0) {
    ShowPrompt(w, 0x190010);
    SetInputMode(w, 0x1E7F, 0);
    step = 1;
    return;
  }
  if (step != 1) return;
  if (event == CE_PICK && PickedElement(w) != nullptr) {
    const std::string report = ElementInfoReport(w, w.PickState);
    if (report.empty()) {
      platform::Beep();
      return;
    }
    WriteInfoReport(w, report);
    CommandStep(w, CE_START);
    return;
  }
  platform::Beep();
  CommandStep(w, CE_START);
}

}  // namespace qz
