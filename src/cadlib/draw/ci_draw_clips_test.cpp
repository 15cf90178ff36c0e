// Clipped things on the picture, in drawings made by ezdxf: a clipped
// image with or without its frame, wipeouts with or without theirs, a
// window on the paper cut to a region with a hole, and a block reference
// cut to its clip boundary. Where the ink must be (or must not) comes from
// ezdxf's own geometry of the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/model/ci_inserts.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace cadlib {
namespace {

using citest::kWhite;

// A drawing made by an ezdxf script (argv[1]: the DXF to write, argv[2]:
// a text file of numbers the script reports, then the extra arguments),
// loaded and drawn fitted on a 900 x 450 device.
struct EzdxfShot {
  bool skipped = false;
  std::string why;
  std::vector<double> numbers;  // what the script reported, in order
  TciCADdxfImage image;
  std::unique_ptr<TciCADPicture> pic;
  TciRasterDevice dev{900, 450};

  EzdxfShot(const char* script, const std::vector<std::string>& args, const char* layout = nullptr) {
    const std::string py = platform::FindProgram("/usr/bin/python3");
    if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) {
      skipped = true;
      why = "python3-ezdxf missing";
      return;
    }
    const qz::testing::ScratchFolder scratch("clips-ezdxf");
    const std::string file = (scratch / "made.dxf").string(), report = (scratch / "made.txt").string();
    std::vector<std::string> argv{py, "-c", script, file, report};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = platform::RunProgram(argv);
    if (!run.ok) {
      why = "the ezdxf script failed: " + run.message;
      return;
    }
    std::ifstream rin(report);
    rin.imbue(std::locale::classic());
    for (double v; rin >> v;) numbers.push_back(v);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pictures a drawing names are read while it loads.
    image.LoadFromStream(text);
    pic = std::make_unique<TciCADPicture>(image);
    if (layout) {
      TciDXFConverter* conv = pic->Converter();
      for (int i = 0; i < conv->LayoutsCount(); ++i)
        if (conv->GetLayout(i)->GetName() == layout) pic->SetCurrentLayout(conv->GetLayout(i));
    }
    pic->DrawFitted(dev);
  }
  // Pixels of the colour (any ink when `pixel` is 0) in the square of side
  // 2r + 1 round the device point of (x, y).
  int Near(double x, double y, uint32_t pixel = 0, int r = 1) const {
    const TciDevPoint p = pic->View.ToDevice({x, y, 0});
    const int cx = int(std::lround(p.X)), cy = int(std::lround(p.Y));
    int n = 0;
    for (int yy = cy - r; yy <= cy + r; ++yy)
      for (int xx = cx - r; xx <= cx + r; ++xx) {
        if (xx < 0 || yy < 0 || xx >= dev.Width() || yy >= dev.Height()) continue;
        const uint32_t got = dev.GetPixel(xx, yy);
        n += pixel ? got == pixel : got != kWhite;
      }
    return n;
  }
};

#define CLIPS_SHOT_OR_SKIP(shot)                  \
  if ((shot).skipped) GTEST_SKIP() << (shot).why; \
  ASSERT_TRUE((shot).why.empty()) << (shot).why;

constexpr uint32_t kRedInk = 0xFFFF0000, kBlueInk = 0xFF0000FF;

// ---- image and wipeout frames ----

// A 40 x 20 picture of red pixels placed one unit a pixel at the origin,
// clipped to pixels (10, 4) - (30, 16), in blue (its frame's colour); a
// line at y = 10 from 50 to 90 and a wipeout over 60..80 x 0..20 on it.
// argv[3]: the frame flag of both RASTERVARIABLES and WIPEOUTVARIABLES.
// Reported: the clip boundary as ezdxf places it (x y pairs).
const char kFramesScript[] = R"(
import sys, struct, ezdxf
out, report, frame = sys.argv[1], sys.argv[2], int(sys.argv[3])
folder = out.rsplit('/', 1)[0]
w, h = 40, 20
bits = (b'\x00\x00\xff' * w) * h
open(folder + '/red.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(bits), 0, 0, 54)
    + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0) + bits)
doc = ezdxf.new('R2000')
doc.set_raster_variables(frame=frame)
doc.set_wipeout_variables(frame=frame)
msp = doc.modelspace()
d = doc.add_image_def(folder + '/red.bmp', size_in_pixel=(w, h))
im = msp.add_image(d, insert=(0, 0), size_in_units=(40, 20), dxfattribs={'color': 5})
im.set_boundary_path([(10, 4), (30, 4), (30, 16), (10, 16)])
msp.add_line((50, 10), (90, 10))
msp.add_wipeout([(60, 0), (80, 0), (80, 20), (60, 20)])
doc.saveas(out)
open(report, 'w').write(' '.join('%r %r' % (v.x, v.y) for v in im.boundary_path_wcs()))
)";

// A clipped image shows only inside its clip boundary, and its frame runs
// along that boundary exactly when the drawing shows image frames; a
// wipeout hides what lies under it and has its frame exactly when the
// drawing shows wipeout frames.
TEST(CiClips, ImageAndWipeoutFramesFollowTheDrawingsFrameSettings) {
  for (int frame : {0, 1}) {
    SCOPED_TRACE(frame ? "frames shown" : "frames hidden");
    EzdxfShot shot(kFramesScript, {std::to_string(frame)});
    CLIPS_SHOT_OR_SKIP(shot);
    const std::vector<double>& b = shot.numbers;
    ASSERT_GE(b.size(), 8u);
    double l = 1e300, r = -1e300, lo = 1e300, hi = -1e300;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
      l = std::min(l, b[i]), r = std::max(r, b[i]), lo = std::min(lo, b[i + 1]), hi = std::max(hi, b[i + 1]);
    // Red inside the boundary, nothing of the picture outside it.
    EXPECT_GT(shot.Near((l + r) / 2, (lo + hi) / 2, kRedInk), 0);
    EXPECT_EQ(shot.Near(l - 4, (lo + hi) / 2), 0) << "left of the clip";
    EXPECT_EQ(shot.Near((l + r) / 2, hi + 2), 0) << "above the clip";
    EXPECT_EQ(shot.Near(2, 2), 0) << "corner of the picture";
    // The frame along each edge of the boundary, in the image's colour.
    for (std::size_t i = 0; i + 3 < b.size(); i += 2) {
      const double mx = (b[i] + b[i + 2]) / 2, my = (b[i + 1] + b[i + 3]) / 2;
      EXPECT_EQ(shot.Near(mx, my, kBlueInk) > 0, frame == 1) << "edge at " << mx << "," << my;
    }
    // The wipeout: the line hidden under it, shown beside it; its frame.
    EXPECT_EQ(shot.Near(70, 10), 0);
    EXPECT_GT(shot.Near(55, 10), 0);
    for (const auto& [x, y] : {std::pair{60.0, 16.0}, {80.0, 4.0}, {70.0, 20.0}, {65.0, 0.0}})
      EXPECT_EQ(shot.Near(x, y) > 0, frame == 1) << "wipeout edge at " << x << "," << y;
  }
}

// ---- a window cut to a region ----

// Model: a red solid fill over 0..100 x 0..100. Paper ("Layout1"): the
// sheet's own viewport, and a window 100 x 100 centred on (100, 100)
// showing the model at scale 1, cut to a region: one plane face (ACIS 4.0
// text) bounded by the square 50..150 and, inside it, the square 80..120
// (a hole). Reported: the two loops, x y pairs a line.
const char kRegionScript[] = R"(
import sys, ezdxf
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
msp = doc.modelspace()
h = msp.add_hatch(color=1)
h.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True)
psp = doc.layout('Layout1')
psp.reset_main_viewport()
vp = psp.add_viewport(center=(100, 100), size=(100, 100), view_center_point=(50, 50), view_height=100)
loops = [[(50, 50), (150, 50), (150, 150), (50, 150)], [(80, 80), (80, 120), (120, 120), (120, 80)]]
# ACIS 4.0 text of one plane face (z = 0) bounded by the two loops.
recs = ['body $-1 $1 $-1 $-1 #', 'lump $-1 $-1 $2 $0 #', 'shell $-1 $-1 $-1 $3 $-1 $1 #',
        'face $-1 $-1 $5 $2 $-1 $4 forward single out #', 'plane-surface $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #']
nxt = len(recs)
loop_at = [nxt, nxt + 1 + 5 * 4]
for k, pts in enumerate(loops):
    lp = loop_at[k]
    c0 = lp + 1
    ref = lambda i: '$%d' % i
    recs.append('loop $-1 %s %s $3 #' % (ref(loop_at[1]) if k == 0 else '$-1', ref(c0)))
    n = len(pts)
    for i in range(n):
        c, e, v, p, cv = c0 + 5 * i, c0 + 5 * i + 1, c0 + 5 * i + 2, c0 + 5 * i + 3, c0 + 5 * i + 4
        cn, cp = c0 + 5 * ((i + 1) % n), c0 + 5 * ((i - 1) % n)
        vn = c0 + 5 * ((i + 1) % n) + 2
        (x, y), (x2, y2) = pts[i], pts[(i + 1) % n]
        L = ((x2 - x) ** 2 + (y2 - y) ** 2) ** 0.5
        recs.append('coedge $-1 %s %s $-1 %s forward %s $-1 #' % (ref(cn), ref(cp), ref(e), ref(lp)))
        recs.append('edge $-1 %s %s %s %s forward #' % (ref(v), ref(vn), ref(c), ref(cv)))
        recs.append('vertex $-1 %s %s #' % (ref(e), ref(p)))
        recs.append('point $-1 %r %r 0 #' % (float(x), float(y)))
        recs.append('straight-curve $-1 %r %r 0 %r %r 0 I I #' % (float(x), float(y), (x2 - x) / L, (y2 - y) / L))
region = psp.add_region()
region.sat = ['400 %d 1 0' % len(recs), '8 qz tests 8 ACIS 4.0 0', '1 9.9999999999999995e-07 1e-10'] + recs
vp.dxf.clipping_boundary_handle = region.dxf.handle
vp.dxf.flags = vp.dxf.flags | 0x10000
doc.saveas(out)
with open(report, 'w') as f:
    for pts in loops:
        f.write(' '.join('%r %r' % p for p in pts) + '\n')
)";

// Even-odd inside test of a point and a polygon.
bool ClipsInsidePolygon(double x, double y, const std::vector<std::pair<double, double>>& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto [xi, yi] = poly[i];
    const auto [xj, yj] = poly[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// A window whose clip boundary is a region shows the model only inside the
// region's faces: nothing in the hole they leave, nothing beyond them.
TEST(CiClips, AWindowCutToARegionShowsNothingInItsHole) {
  EzdxfShot shot(kRegionScript, {}, "Layout1");
  CLIPS_SHOT_OR_SKIP(shot);
  ASSERT_EQ(shot.numbers.size(), 16u);
  std::vector<std::pair<double, double>> outer, hole;
  for (std::size_t i = 0; i < 16; i += 2) (i < 8 ? outer : hole).push_back({shot.numbers[i], shot.numbers[i + 1]});
  // Inside the region: inside the outer loop and not inside the hole.
  auto inRegion = [&](double x, double y) { return ClipsInsidePolygon(x, y, outer) != ClipsInsidePolygon(x, y, hole); };
  // Points away from every loop: the hole, the ring round it, and the
  // model shown beyond the region would the window keep its rectangle.
  struct Probe {
    double x, y;
  };
  int in = 0, out = 0;
  for (const Probe& p : std::vector<Probe>{{100, 100}, {95, 105}, {110, 92}, {65, 100}, {100, 65}, {135, 100},
                                           {100, 135}, {60, 140}, {100, 160}, {40, 100}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const bool shown = inRegion(p.x, p.y);
    (shown ? in : out)++;
    EXPECT_EQ(shot.Near(p.x, p.y, kRedInk, 2) > 0, shown);
  }
  EXPECT_GE(in, 4);
  EXPECT_GE(out, 4);
}

// ---- a clipped block reference ----

// A block "GRID" of lines two units apart over 0..20 (base point (5, 5)),
// placed at (100, 50) at scale 2; its extension dictionary holds the clip
// ("ACAD_FILTER", "SPATIAL"): a SPATIAL_FILTER of the rectangle
// (96, 46) - (116, 76) of the world, with the inverse of the insert's
// matrix as ezdxf makes it; an attribute "T" inside the clip. A line below
// widens the picture. Reported: the
// world ends of every line of the insert as ezdxf places them.
const char kXclipScript[] = R"(
import sys, ezdxf
from ezdxf.lldxf.extendedtags import ExtendedTags
from ezdxf.entities.dxfentity import DXFTagStorage
out, report = sys.argv[1], sys.argv[2]
doc = ezdxf.new('R2000')
msp = doc.modelspace()
blk = doc.blocks.new('GRID', base_point=(5, 5))
for i in range(11):
    blk.add_line((i * 2, 0), (i * 2, 20))
    blk.add_line((0, i * 2), (20, i * 2))
ins = msp.add_blockref('GRID', (100, 50), dxfattribs={'xscale': 2, 'yscale': 2})
ins.add_attrib('TAG', 'T', (100, 55), dxfattribs={'height': 1})
msp.add_line((70, 20), (150, 20))
inverse = ins.matrix44()
inverse.inverse()
rows = [v for k in range(3) for v in inverse.get_col(k)]
xd = ins.new_extension_dict()
fd = doc.objects.add_dictionary(owner=xd.dictionary.dxf.handle, hard_owned=True)
xd.dictionary['ACAD_FILTER'] = fd
groups = ['0', 'SPATIAL_FILTER', '5', doc.entitydb.next_handle(), '330', fd.dxf.handle,
          '100', 'AcDbFilter', '100', 'AcDbSpatialFilter', '70', '2', '10', '96', '20', '46', '10', '116', '20', '76',
          '210', '0', '220', '0', '230', '1', '11', '0', '21', '0', '31', '0', '71', '1', '72', '0', '73', '0']
for v in rows + [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0]:
    groups += ['40', repr(float(v))]
spatial = DXFTagStorage.load(ExtendedTags.from_text('\n'.join(groups) + '\n'), doc)
doc.entitydb.add(spatial)
doc.objects.add_object(spatial)
fd['SPATIAL'] = spatial
doc.saveas(out)
with open(report, 'w') as f:
    for e in ins.virtual_entities():
        f.write('%r %r %r %r\n' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
)";

// A block reference clipped by its spatial filter is drawn only inside the
// clip: along every line of the block as ezdxf places it, ink where the
// line runs inside the clip rectangle and none where it runs outside.
TEST(CiClips, AClippedBlockReferenceDrawsOnlyInsideItsClip) {
  EzdxfShot shot(kXclipScript, {});
  CLIPS_SHOT_OR_SKIP(shot);
  const std::vector<double>& v = shot.numbers;
  ASSERT_EQ(v.size(), 22u * 4u);
  // The insert read as a clipped one, its clip box in the world.
  TciDXFEntity* model = shot.image.Converter()->Blocks()->FindEntByName("*MODEL_SPACE");
  ASSERT_NE(model, nullptr);
  TciCADClipInsert* clipped = nullptr;
  for (int i = 0; i < model->GetCount() && !clipped; ++i) clipped = dynamic_cast<TciCADClipInsert*>(model->GetEntity(i));
  ASSERT_NE(clipped, nullptr);
  ASSERT_EQ(clipped->GetCount(), 1) << "its attribute goes with it";
  EXPECT_EQ(clipped->GetEntity(0)->GetOwner(), clipped);
  const TFRect clip = clipped->GetClipBox();
  EXPECT_NEAR(clip.Left, 96, 1e-9);
  EXPECT_NEAR(clip.Bottom, 46, 1e-9);
  EXPECT_NEAR(clip.Right, 116, 1e-9);
  EXPECT_NEAR(clip.Top, 76, 1e-9);
  int inside = 0, outside = 0;
  for (std::size_t i = 0; i < v.size(); i += 4) {
    for (double t = 0; t <= 1.0; t += 1.0 / 64) {
      const double x = v[i] + (v[i + 2] - v[i]) * t, y = v[i + 1] + (v[i + 3] - v[i + 1]) * t;
      // Away from the clip's edges by a unit (several pixels) either way.
      const bool in = x > 97 && x < 115 && y > 47 && y < 75;
      const bool out = x < 95 || x > 117 || y < 45 || y > 77;
      if (!in && !out) continue;
      (in ? inside : outside)++;
      EXPECT_EQ(shot.Near(x, y, 0, 0) > 0, in) << "at " << x << "," << y;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 100);
}

}  // namespace
}  // namespace cadlib
