// The two diagnostic listings of a drawing: the element dump and the page
// list, written into the main window's editor.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "document/mdi_child.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

// printf into a string of any length.
std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, pattern, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), pattern, args);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

// "yyyy/mm/dd" of a date counted in days from 1899-12-30; empty before 1900
// (a date never set is 0.0) and for values that are no date.
std::string DateText(double days) {
  if (!std::isfinite(days) || days < 0.0 || days > 2958465.0) return {};  // up to 9999-12-31
  // Days from 1970-01-01, then the civil date.
  long long z = static_cast<long long>(std::floor(days)) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  if (y < 1900) return {};
  return Format("%04lld/%02lld/%02lld", y, m, d);
}

}  // namespace

std::vector<std::string> TMDIChild::ElementDumpLines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(ElementCount));
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    const tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    std::string line = Format("ID:%.4d P%d L%d ", i, e.Page, e.Layer);
    if (const char* name = ElementDumpName(e.Kind)) line += name;
    switch (e.Kind) {
      case EK_POINT:
        line += Format(" X%.2f Y%.2f", e.Point.X, e.Point.Y);
        break;
      case EK_LINE:
        line += Format(" X1%.2f Y1%.2f X2%.2f Y2%.2f", e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2);
        break;
      case EK_CIRCLE:
        line += Format(" X%.2f Y%.2f R2%.2f", e.Arc.Cx, e.Arc.Cy, e.Arc.R);
        break;
      case EK_ARC:
        line += Format(" X%.2f Y%.2f R2%.2f SA%.2f EA%.2f", e.Arc.Cx, e.Arc.Cy, e.Arc.R,
                       e.Arc.StartAngle, e.Arc.EndAngle);
        break;
      case EK_SYMBOL:
        line += Format(" X%.2f Y%.2f", e.Symbol.X, e.Symbol.Y);
        break;
      default:
        break;
    }
    if (IsDeleted(i)) line += " *";
    lines.push_back(std::move(line));

    if (e.Kind == EK_CURVE && e.Curve.Block >= 0 &&
        static_cast<std::size_t>(e.Curve.Block) < CurveBlocks.size()) {
      const tgP100& block = CurveBlocks[static_cast<std::size_t>(e.Curve.Block)];
      const int n = std::clamp(e.Curve.Count, 0, kMaxCurvePoints);
      for (int k = 0; k < n; ++k)
        lines.push_back(Format("   X%.2f Y%.2f", block.p[k].x, block.p[k].y));
    } else if (e.Kind == EK_HATCH && e.Hatch.Block >= 0 &&
               static_cast<std::size_t>(e.Hatch.Block) < HatchBlocks.size()) {
      for (const tgP2& s : HatchBlocks[static_cast<std::size_t>(e.Hatch.Block)])
        lines.push_back(Format("   X1%.2f Y1%.2f X2%.2f Y2%.2f", s.x1, s.y1, s.x2, s.y2));
    }
  }
  return lines;
}

void TMDIChild::DumpElementList() {
  if (Hooks.SetBusyCursor) Hooks.SetBusyCursor(true);
  const std::vector<std::string> lines = ElementDumpLines();
  if (Hooks.SetEditorLines) Hooks.SetEditorLines(lines);
  if (Hooks.ShowEditorTab) Hooks.ShowEditorTab();
  if (Hooks.SetBusyCursor) Hooks.SetBusyCursor(false);
}

std::vector<std::string> TMDIChild::PageListLines() const {
  using platform::Jp;
  std::vector<std::string> lines;
  const std::string hyphens(80, '-');
  lines.push_back(Jp("ＱＺＣＡＤページリスト ") + Caption);
  lines.emplace_back();
  lines.push_back(Jp("題名 : ") + DrawingSpec::FieldText(Header.Title, sizeof Header.Title));
  lines.push_back(Jp("作者 : ") + DrawingSpec::FieldText(Header.Author, sizeof Header.Author));
  lines.push_back(Jp("作成日 : ") + DateText(Header.CreateDate));
  lines.push_back(Jp("更新日 : ") + DateText(Header.UpdateDate));
  lines.emplace_back();
  lines.push_back(Jp("番号 用紙  倍率    寸法    ページ名") + std::string(29, ' ') + Jp("図枠名"));
  lines.push_back(hyphens);
  for (std::size_t i = 0; i < Pages.size(); ++i) {
    const tgPage& page = Pages[i];
    const std::string paper = Format("A%i", page.Paper) + (page.Orientation != 0 ? "R" : " ");
    lines.push_back(Format("%03i  %-s %7.3f %7.3f   %-36s %s", static_cast<int>(i),
                           paper.c_str(), page.DrawScale, page.DimScale, page.Name.c_str(),
                           page.FrameFile.c_str()));
    if ((i + 1) % 10 == 0) lines.push_back(hyphens);
  }
  return lines;
}

void TMDIChild::ListPages() {
  if (Hooks.SetEditorLines) Hooks.SetEditorLines(PageListLines());
}

}  // namespace qz
