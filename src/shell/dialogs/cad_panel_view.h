#pragma once
// The CAD preview panel as a control of the tool dialogs: a paint box that
// holds a TCADPanel and paints its entities (white, no grid unless asked);
// the wheel zooms about the pointer, the middle button pans.
#include "files/cadpanel/cad_panel.h"
#include "platform/graphic_controls.h"

namespace qz {

class TCADPanelView : public platform::PaintBox {
 public:
  explicit TCADPanelView(platform::Component* owner);
  TCADPanel Panel;
  /// Fits the view to the entities and repaints.
  void AutoScale();
  /// Repaints with the current view.
  void PaintPanel() { Repaint(); }

 private:
  platform::TPoint last_{};  // the pointer's last place over the preview
};

}  // namespace qz
