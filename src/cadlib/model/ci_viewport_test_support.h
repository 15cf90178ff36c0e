#pragma once
// A drawing with a model, a paper layout and the layer "HIDE" (with a
// handle, so that windows can freeze it), for the tests of paper layouts
// and the windows on them.
#include <cstdint>

#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib::testing {

struct PaperDrawing {
  TciDXFConverter conv;
  TciDXFBlock* model = nullptr;
  TciDXFLayout* layout = nullptr;
  TciDXFBlock* paper = nullptr;
  TciDXFLayer* hide = nullptr;

  PaperDrawing() {
    model = conv.GetLayout(0)->GetPaperSpaceBlock();
    layout = conv.LayoutsCount() > 1 ? conv.GetLayout(1) : conv.AddLayout("Layout1");
    paper = layout->GetPaperSpaceBlock();
    hide = conv.LayerByName("HIDE");
    conv.SetHandle(hide);
  }
  PaperDrawing(const PaperDrawing&) = delete;
  PaperDrawing& operator=(const PaperDrawing&) = delete;

  /// A loaded line from a to b in the block.
  TciDXFLine* AddLine(TciDXFBlock* owner, TFPoint a, TFPoint b) {
    auto* l = new TciDXFLine;
    l->Point = a;
    l->Point1 = b;
    owner->AddEntity(l);
    l->Loaded(&conv);
    return l;
  }
  /// A viewport with the handle, added to the owner when there is one
  /// (not loaded: the caller fills it first).
  TciDXFViewport* AddViewport(TciDXFEntity* owner, uint64_t handle) {
    auto* v = new TciDXFViewport;
    v->SetHandle(handle);
    if (owner) owner->AddEntity(v);
    return v;
  }
};

}  // namespace cadlib::testing
