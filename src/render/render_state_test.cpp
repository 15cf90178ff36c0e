#include "render/render_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/mdi_child.h"
#include "platform/recording_canvas.h"

namespace qz {
namespace {

// The drawing code asks for a window's renderer many times per element; the
// answer must follow renderers that are made and destroyed in between.
TEST(RendererOf, FollowsRenderersThatComeAndGo) {
  TMDIChild first, second;
  platform::RecordingCanvas canvas_a(100, 100), canvas_b(100, 100);
  auto a = std::make_unique<ScreenRenderer>(first, canvas_a);
  ScreenRenderer b(second, canvas_b);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(&RendererOf(first), a.get());
    EXPECT_EQ(&RendererOf(second), &b);
  }
  a.reset();
  // The window's renderer is gone: it gets a detached one of its own.
  ScreenRenderer& detached = RendererOf(first);
  EXPECT_NE(detached.WindowCanvas, &canvas_a);
  EXPECT_EQ(&RendererOf(second), &b);
  // A new renderer takes over from the detached one.
  ScreenRenderer c(first, canvas_b);
  EXPECT_EQ(&RendererOf(first), &c);
  EXPECT_EQ(RendererOf(first).Canvas, &canvas_b);
}

}  // namespace
}  // namespace qz
