// The view history of a drawing window (32 views back, 32 forward) and the
// scale shown on the main window.
#include <cstdio>
#include <string>

#include "document/mdi_child.h"
#include "document/page_view.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

// A view stored after fitting a huge drawing comes back as it was.
constexpr double kMinRestoredScale = kMinViewScale;

void Warn(std::string_view utf8Text, std::string_view caption) {
  platform::MessageBox(platform::Jp(utf8Text), caption, platform::MB_OK);
}

}  // namespace

void TMDIChild::StoreView(std::array<ViewRecord, kViewHistorySize>& stack, std::int32_t& count) {
  const ViewRecord current{ViewOffset[0], ViewOffset[1], Scale};
  if (count >= kViewHistorySize) {
    std::copy(stack.begin() + 1, stack.end(), stack.begin());
    stack[kViewHistorySize - 1] = current;
    count = kViewHistorySize;
  } else {
    stack[static_cast<std::size_t>(count)] = current;
    ++count;
  }
}

void TMDIChild::PushViewHistory() {
  if (ViewBackCount < 0) {
    Warn("何かへん？", "Worninng");
    return;
  }
  StoreView(ViewBackStack, ViewBackCount);
}

void TMDIChild::ViewUndo() {
  if (ViewBackCount == 0) {
    platform::Beep();
    return;
  }
  // The forward stack takes the current view: a count outside it would
  // write beside the stack.
  if (ViewBackCount - 1 < 0 || ViewBackCount - 1 >= kViewHistorySize || ViewForwardCount < 0) {
    Warn("何かへん？", "ViewUndo Worninng");
    return;
  }
  StoreView(ViewForwardStack, ViewForwardCount);
  --ViewBackCount;
  const ViewRecord& v = ViewBackStack[static_cast<std::size_t>(ViewBackCount)];
  ViewOffset = {v.OffsetX, v.OffsetY};
  Scale = v.Scale;
  if (!(Scale >= kMinRestoredScale)) {
    platform::Beep();
    Warn("Undo 何かへん？", "ViewUndo Worninng");
    Scale = 1.0;
  }
  if (Hooks.RepaintPage) Hooks.RepaintPage(*this, 1);
  ShowScale();
}

void TMDIChild::ViewRedo() {
  if (ViewForwardCount == 0) {
    platform::Beep();
    return;
  }
  if (ViewForwardCount - 1 < 0 || ViewForwardCount - 1 >= kViewHistorySize || ViewBackCount < 0) {
    Warn("何かへん？", "ViewRedo Worninng");
    return;
  }
  StoreView(ViewBackStack, ViewBackCount);
  --ViewForwardCount;
  const ViewRecord& v = ViewForwardStack[static_cast<std::size_t>(ViewForwardCount)];
  ViewOffset = {v.OffsetX, v.OffsetY};
  Scale = v.Scale;
  if (!(Scale >= kMinRestoredScale)) {
    platform::Beep();
    Warn("Redo 何かへん？", "ViewRedo Worninng");
    Scale = 1.0;
  }
  if (Hooks.RepaintPage) Hooks.RepaintPage(*this, 1);
  ShowScale();
}

void TMDIChild::ShowScale() {
  if (!Hooks.SetScaleCaption) return;
  char text[64];
  if (Scale > 0 && Scale < 0.001) {
    // A huge drawing fitted: three significant digits with a short
    // exponent ("S 4.75e-5"), which fits the button, not "S 0.000".
    std::snprintf(text, sizeof text, "S %.3g", Scale);
    std::string caption = text;
    if (const std::size_t e = caption.find("e-0"); e != std::string::npos) caption.erase(e + 2, 1);
    Hooks.SetScaleCaption(caption);
    return;
  }
  std::snprintf(text, sizeof text, "S %.3f", Scale);
  Hooks.SetScaleCaption(text);
}

}  // namespace qz
