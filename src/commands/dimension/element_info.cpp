#include "commands/dimension/element_info.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/measure_report.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kTextLineTypeFirst = 0x010710,
  kTextLineWidthFirst = 0x010720,
  kTextColourFirst = 0x010731,
  kPickElementToAnalyse = 0x190010,
  kLabelPointElement = 0x190051,
  kLabelPosition = 0x190052,
  kLabelAttributes = 0x190053,
  kLabelLineElement = 0x190054,
  kLabelStartPoint = 0x190055,
  kLabelEndPoint = 0x190056,
  kLabelAngle = 0x190057,
  kLabelLength = 0x190058,
  kLabelCircleElement = 0x190059,
  kLabelCentre = 0x190060,
  kLabelRadius = 0x190061,
  kLabelArcElement = 0x190062,
  kLabelStartAngle = 0x190063,
  kLabelEndAngle = 0x190064,
  kLabelArcLength = 0x190065,
  kLabelSymbolElement = 0x190066,
  kLabelName = 0x190067,
  kLabelScale = 0x190068,
  kLabelCount = 0x190069,
  kLabelOtherPageElements = 0x190070,
  kLabelEllipseElement = 0x190071,
  kLabelMajorAxis = 0x190072,
  kLabelMinorAxis = 0x190073,
  kLabelClosedCurveElement = 0x190074,
  kLabelCurveElement = 0x190075,
  kLabelNoteElement = 0x190076,
  kLabelText = 0x190077,
  kLabelFont = 0x190078,
  kLabelBaseFont = 0x190079,
  kLabelSize = 0x19007a,
  kLabelSlant = 0x19007b,
  kLabelMultiNoteElement = 0x19007c,
  kLabelRoughnessMarkElement = 0x190080,
  kLabelFinishMarkElement = 0x190081,
  kLabelImageElement = 0x190082,
  kLabelWidthHeight = 0x190083,
  kLabelDpi = 0x190084,
  kLabelPath = 0x190085,
  kLabelOwnerPage = 0x190091,
};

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

std::string LineTypeName(int type) { return type >= 0 && type <= 6 ? L(kTextLineTypeFirst + type) : "Unknown"; }
std::string LineWidthName(int width) { return width >= 1 && width <= 3 ? L(kTextLineWidthFirst + width - 1) : "Unknown"; }
std::string ColorName(int pen) { return pen >= 0 && pen <= 15 ? L(kTextColourFirst + pen) : "Unknown"; }

std::string ElementInfoReport(const TMDIChild& w, int index) {
  if (index < 0 || index >= w.ElementCount) return {};
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  const double ox = w.UserOriginOn ? w.UserOrigin.x : 0, oy = w.UserOriginOn ? w.UserOrigin.y : 0;
  const auto X = [&](double v) { return FormatReal5(v - ox); };
  const auto Y = [&](double v) { return FormatReal5(v - oy); };
  const auto F = [](double v) { return FormatReal5(v); };
  const auto D = [](double a) { return FormatReal5(a * 57.29577951308232) + L(kTextDegreeSign); };
  const std::string n = std::to_string(index);
  const std::string attributes =
      L(kLabelAttributes) + LineTypeName(e.LineType) + "," + LineWidthName(e.Width) + "," + ColorName(e.Color) + kCrLf;
  const auto fontLine = [&] {
    return e.Str2 == -1 ? L(kLabelBaseFont) + kCrLf : L(kLabelFont) + w.ElementString(e.Str2) + kCrLf;
  };
  std::string r;
  switch (e.Kind) {
    case EK_POINT:
      r = L(kLabelPointElement) + n + kCrLf + L(kLabelPosition) + X(e.Point.X) + "," + Y(e.Point.Y) + kCrLf + L(kLabelAttributes) +
          ColorName(e.Color) + kCrLf;
      break;
    case EK_LINE: {
      const LineBody& l = e.Line;
      const double angle = PseudoAngleToRadian(VectorPseudoAngle(l.X1, l.Y1, l.X2, l.Y2));
      r = L(kLabelLineElement) + n + kCrLf + L(kLabelStartPoint) + X(l.X1) + "," + Y(l.Y1) + kCrLf + L(kLabelEndPoint) + X(l.X2) + "," +
          Y(l.Y2) + kCrLf + L(kLabelAngle) + D(angle) + kCrLf + L(kLabelLength) + F(PointDistance(l.X1, l.Y1, l.X2, l.Y2)) +
          kCrLf + attributes;
      break;
    }
    case EK_CIRCLE:
      r = L(kLabelCircleElement) + n + kCrLf + L(kLabelCentre) + X(e.Arc.Cx) + "," + Y(e.Arc.Cy) + kCrLf + L(kLabelRadius) + F(e.Arc.R) +
          " (" + F(2 * e.Arc.R) + ")" + kCrLf + attributes;
      break;
    case EK_ARC: {
      const double degrees = std::fabs(e.Arc.EndAngle * 57.29577951308232 - e.Arc.StartAngle * 57.29577951308232);
      r = L(kLabelArcElement) + n + kCrLf + L(kLabelCentre) + X(e.Arc.Cx) + "," + Y(e.Arc.Cy) + kCrLf + L(kLabelRadius) + F(e.Arc.R) +
          " (" + F(2 * e.Arc.R) + ")" + kCrLf + L(kLabelStartAngle) + D(e.Arc.StartAngle) + kCrLf + L(kLabelEndAngle) +
          D(e.Arc.EndAngle) + kCrLf + L(kLabelArcLength) + F(e.Arc.R * 3.141592653589793 * (1.0 / 180.0) * degrees) + kCrLf +
          attributes;
      break;
    }
    case EK_SYMBOL: {
      const std::string name = w.ElementString(e.Str1);
      r = L(kLabelSymbolElement) + n + kCrLf + L(kLabelName) + name + kCrLf + L(kLabelPosition) + X(e.Symbol.X) + "," + Y(e.Symbol.Y) +
          kCrLf + L(kLabelScale) + F(e.Symbol.Scale) + kCrLf + L(kLabelAngle) + D(e.Symbol.Angle) + kCrLf;
      if (e.Page == w.CurrentPage) {
        int count = 0;
        const bool shown = w.CurrentPage >= 0 && static_cast<std::size_t>(w.CurrentPage) < w.Pages.size() &&
                           w.Pages[static_cast<std::size_t>(w.CurrentPage)].Shown;
        for (int i = 0; shown && i < w.ElementCount; ++i) {
          const tgDrawBase& o = w.Elements[static_cast<std::size_t>(i)];
          if (o.Kind == EK_SYMBOL && !w.IsDeleted(i) && o.Page == w.CurrentPage && w.ElementString(o.Str1) == name) ++count;
        }
        r += L(kLabelCount) + std::to_string(count) + kCrLf;
      } else {
        r += L(kLabelOtherPageElements) + kCrLf + kCrLf;
      }
      break;
    }
    case EK_ELLIPSE:
      r = L(kLabelEllipseElement) + n + kCrLf + L(kLabelPosition) + X(e.Ellipse.Cx) + "," + Y(e.Ellipse.Cy) + kCrLf + L(kLabelAngle) +
          D(e.Ellipse.Rotation) + kCrLf + L(kLabelMajorAxis) + F(e.Ellipse.LengthX) + kCrLf + L(kLabelMinorAxis) +
          F(e.Ellipse.LengthY) + kCrLf + L(kLabelStartAngle) + D(e.Ellipse.StartParam) + kCrLf + L(kLabelEndAngle) +
          D(e.Ellipse.EndParam) + kCrLf + attributes;
      break;
    case EK_CURVE: {
      r = L(e.Curve.Closed ? kLabelClosedCurveElement : kLabelCurveElement) + n + kCrLf;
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
      r = L(kLabelNoteElement) + n + kCrLf + L(kLabelPosition) + X(e.Text.X) + "," + Y(e.Text.Y) + kCrLf + L(kLabelAngle) +
          D(e.Text.Angle) + kCrLf + L(kLabelText) + w.ElementString(e.Str1) + kCrLf + fontLine() + L(kLabelSize) +
          F(e.Text.Size) + kCrLf + L(kLabelSlant) + (e.Text.Slant ? "On" : "Off") + kCrLf + L(kLabelAttributes) +
          ColorName(e.Color) + kCrLf;
      break;
    case EK_MULTI_TEXT:
      r = L(kLabelMultiNoteElement) + n + kCrLf + L(kLabelPosition) + X(e.MultiText.X) + "," + Y(e.MultiText.Y) + kCrLf + L(kLabelAngle) +
          D(e.MultiText.Angle) + kCrLf + fontLine() + platform::Jp("ｻｲｽﾞ : ") + F(e.MultiText.Size) + kCrLf +
          L(kLabelSlant) + (e.MultiText.Slant ? "On" : "Off") + kCrLf + L(kLabelAttributes) + ColorName(e.Color) + kCrLf;
      break;
    case EK_ROUGHNESS_MARK:
    case EK_FINISH_MARK:
      r = L(e.Kind == EK_ROUGHNESS_MARK ? kLabelRoughnessMarkElement : kLabelFinishMarkElement) + n + kCrLf + L(kLabelPosition) + F(e.Mark.X) + "," +
          F(e.Mark.Y) + kCrLf;
      break;
    case EK_IMAGE:
      r = L(kLabelImageElement) + n + kCrLf + L(kLabelPosition) + F(e.Image.X1) + "," + F(e.Image.Y1) + "/" + F(e.Image.X2) + "," +
          F(e.Image.Y2) + kCrLf + L(kLabelWidthHeight) + std::to_string(e.Image.WidthPx) + "*" +
          std::to_string(e.Image.HeightPx) + kCrLf + L(kLabelDpi) + std::to_string(e.Image.Dpi) + kCrLf + L(kLabelPath) +
          w.ElementString(e.Str1) + kCrLf;
      break;
    default:
      return {};
  }
  return r + L(kLabelOwnerPage) + std::to_string(e.Page) + ",L" + std::to_string(e.Layer) + ",G" + std::to_string(e.Group) +
         kCrLf;
}

void ElementInfoCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step == 0) {
    ShowPrompt(w, kPickElementToAnalyse);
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
