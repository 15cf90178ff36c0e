#pragma once
// A change of many elements shown by one repaint of the page instead of a
// redraw of each: past a few thousand elements the repaint costs less (the
// redraw of one element clears its rim and draws it again, a wide pen
// through the slow path), and it leaves no element under an erased one cut.
#include <cstddef>
#include <functional>

#include "document/mdi_child.h"

namespace qz {

/// Changes of more elements than this are shown by a repaint of the page.
inline constexpr std::size_t kRedrawEachUpTo = 4096;

/// While it lives, the window's element redraws are held back when `count`
/// elements are to change (more than kRedrawEachUpTo) and the window can
/// repaint its page; the page is repainted once when it ends. A smaller
/// change, or a window without a repaint, redraws each element as before.
class BulkRedraw {
 public:
  BulkRedraw(TMDIChild& window, std::size_t count) : window_(window) {
    if (count <= kRedrawEachUpTo || !window.Hooks.RepaintPage) return;
    held_ = std::move(window.Hooks.RedrawElement);
    window.Hooks.RedrawElement = nullptr;
    active_ = true;
  }
  ~BulkRedraw() {
    if (!active_) return;
    window_.Hooks.RedrawElement = std::move(held_);
    if (window_.Hooks.RepaintPage) window_.Hooks.RepaintPage(window_, 0);
  }
  BulkRedraw(const BulkRedraw&) = delete;
  BulkRedraw& operator=(const BulkRedraw&) = delete;

  /// Whether the redraws are held back for one repaint.
  bool Active() const { return active_; }

 private:
  TMDIChild& window_;
  std::function<void(TMDIChild&, int, int, int)> held_;
  bool active_ = false;
};

}  // namespace qz
