#include "render/screen_image.h"

#include <cctype>
#include <cmath>
#include <string>

#include "document/mdi_child.h"
#include "platform/paths.h"
#include "render/file_cache.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_text.h"
#include "render/view_transform.h"

namespace qz {

namespace {

// Size of the path text shown for a picture that cannot be read, paper mm.
constexpr double kFailureTextSize = 3.2;

std::string UpperExt(std::string_view path) {
  std::string ext = platform::ExtractFileExt(path);
  for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return ext;
}

}  // namespace

bool DrawImageElement(TMDIChild& window, double x1, double y1, double x2, double y2,
                      int pixelWidth, int pixelHeight, std::string_view path) {
  const std::string ext = UpperExt(path);
  const ScreenPoint s1 = WorldToScreen(window, x1, y1);
  const ScreenPoint s2 = WorldToScreen(window, x2, y2);
  if (ClipOutcode(window, s1.x, s1.y) & ClipOutcode(window, s1.x, s2.y) &
      ClipOutcode(window, s2.x, s2.y) & ClipOutcode(window, s2.x, s1.y))
    return false;
  auto frame = [&] {
    DrawScreenSegment(window, s1.x, s1.y, s1.x, s2.y);
    DrawScreenSegment(window, s1.x, s2.y, s2.x, s2.y);
    DrawScreenSegment(window, s2.x, s2.y, s2.x, s1.y);
    DrawScreenSegment(window, s2.x, s1.y, s1.x, s1.y);
  };
  ScreenRenderer& r = RendererOf(window);
  platform::Canvas& c = *r.Canvas;
  // Erasing fills the rectangle. Clearing a highlight's place does not: a
  // highlight changes only the frame (the picture or the path is drawn
  // again as it was), so only the frame is cleared.
  if (*r.PenColor == PAL_BACKGROUND && r.ErasingRim) {
    frame();
    return false;
  }
  if (*r.PenColor == PAL_BACKGROUND) {
    c.Brush = {PaletteColor(PAL_BACKGROUND), platform::TBrushStyle::bsSolid};
    c.Rectangle(Trunc(s1.x), Trunc(s1.y), Trunc(s2.x), Trunc(s2.y));
    frame();
    return false;
  }
  if (c.Pen.Mode == platform::TPenMode::pmNotXor) {
    frame();
    return true;
  }
  if (ext != ".BMP" && ext != ".JPG" && ext != ".JPEG") {
    frame();
    return false;
  }
  // Pictures come from the cache (read again only when the file changed).
  // A missing or unreadable file, or a picture smaller than the part the
  // element shows, is drawn as its path.
  std::shared_ptr<const platform::Bitmap> picture = CachedPicture(path);
  const bool usable = picture && pixelWidth > 0 && pixelHeight > 0 &&
                      pixelWidth <= picture->Width() && pixelHeight <= picture->Height();
  if (usable) {
    const platform::TRect dest{Trunc(s1.x), Trunc(s2.y), Trunc(s1.x) + Trunc(s2.x - s1.x),
                               Trunc(s2.y) + Trunc(s1.y - s2.y)};
    c.CopyRect(dest, *picture, {0, 0, pixelWidth, pixelHeight}, true);
  } else {
    *r.PenColor = 1;
    DrawBufText(window, x1, y1, 0, kFailureTextSize, path, false);
  }
  frame();
  return true;
}

}  // namespace qz
