#include "kernel/pocket_rest.h"

#include <algorithm>
#include <cmath>

namespace kernel {

namespace {

// Pieces of material below this area (mm² at the pocket's scale) are the
// offsets' round-off, not material left standing.
constexpr double kLeftArea = 1e-4;

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

// A box holding the contour (an arc's bulge at most its chord's half out).
Box BoxOf(const Contour& c) {
  Box b;
  const size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    const ContourVertex& v = c[i];
    const ContourVertex& w = c[(i + 1) % n];
    double pad = 0;
    if (v.bulge != 0) pad = std::hypot(w.x - v.x, w.y - v.y) * std::max(1.0, std::fabs(v.bulge));
    b.x0 = std::min(b.x0, v.x - pad), b.y0 = std::min(b.y0, v.y - pad);
    b.x1 = std::max(b.x1, v.x + pad), b.y1 = std::max(b.y1, v.y + pad);
  }
  return b;
}

bool Overlap(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

double RegionArea(const Region& r) {
  double a = std::fabs(ContourArea(r.outer));
  for (const Contour& c : r.islands) a -= std::fabs(ContourArea(c));
  return a;
}

}  // namespace

bool ShrinkRegions(const std::vector<Region>& regions, double depth, std::vector<Region>* out,
                   const GeometryTolerance& tolerance) {
  out->clear();
  for (const Region& r : regions) {
    if (depth == 0) {
      out->push_back(r);
      continue;
    }
    RegionsResult s = OffsetRegion(r, -depth, true, tolerance);
    if (s.status != GeometryStatus::kOk) return false;
    for (Region& piece : s.regions) out->push_back(std::move(piece));
  }
  return true;
}

bool SubtractRegions(const std::vector<Region>& a, const std::vector<Region>& b, std::vector<Region>* out,
                     const GeometryTolerance& tolerance) {
  out->clear();
  std::vector<Box> boxes;
  boxes.reserve(b.size());
  for (const Region& r : b) boxes.push_back(BoxOf(r.outer));
  for (const Region& r : a) {
    std::vector<Region> left{r};
    for (size_t k = 0; k < b.size() && !left.empty(); ++k) {
      std::vector<Region> next;
      for (Region& piece : left) {
        if (!Overlap(BoxOf(piece.outer), boxes[k])) {
          next.push_back(std::move(piece));
          continue;
        }
        RegionsResult d = CombineRegions(piece, b[k], BooleanOperation::kDifference, tolerance);
        if (d.status != GeometryStatus::kOk) return false;
        for (Region& p : d.regions) next.push_back(std::move(p));
      }
      left = std::move(next);
    }
    for (Region& p : left) out->push_back(std::move(p));
  }
  return true;
}

double RegionsArea(const std::vector<Region>& regions) {
  double a = 0;
  for (const Region& r : regions) a += RegionArea(r);
  return a;
}

// Rings r of the tool-centre region at depth t are cut: the tool removes
// every centre point of depth t..t+reach from inside r, since the nearest
// point of r is exactly that far. Between rings at k*step and (k+1)*step,
// what lies deeper than k*step + reach and farther than reach from the
// region at (k+1)*step is reached by neither. Rings at depths no more than
// `reach` apart in between reach all of it, from inside again; only the
// pieces of those rings' regions that hold such points are needed.
bool RestRings(const std::vector<Region>& centres, double step, double reach, std::vector<Contour>* rings,
               const GeometryTolerance& tolerance) {
  rings->clear();
  if (!(step > reach) || !(reach > 0)) return true;
  const int between = std::max(1, static_cast<int>(std::ceil(step / reach - 1e-9)) - 1);
  for (int k = 0;; ++k) {
    std::vector<Region> deep, next, grown, left;
    if (!ShrinkRegions(centres, k * step + reach, &deep, tolerance)) return false;
    if (deep.empty()) return true;  // the ring at k*step reaches the rest, and deeper rings are none
    if (!ShrinkRegions(centres, (k + 1) * step, &next, tolerance)) return false;
    for (const Region& r : next) {
      RegionsResult g = OffsetRegion(r, reach, true, tolerance);
      if (g.status != GeometryStatus::kOk) return false;
      for (Region& p : g.regions) grown.push_back(std::move(p));
    }
    if (!SubtractRegions(deep, grown, &left, tolerance)) return false;
    left.erase(std::remove_if(left.begin(), left.end(), [](const Region& r) { return RegionArea(r) < kLeftArea; }),
               left.end());
    for (int j = 1; j <= between && !left.empty(); ++j) {
      std::vector<Region> middle;
      if (!ShrinkRegions(centres, k * step + j * step / (between + 1), &middle, tolerance)) return false;
      for (const Region& m : middle) {
        const Box mb = BoxOf(m.outer);
        bool needed = false;
        for (const Region& u : left) {
          if (!Overlap(mb, BoxOf(u.outer))) continue;
          RegionsResult common = CombineRegions(m, u, BooleanOperation::kIntersection, tolerance);
          if (common.status != GeometryStatus::kOk) return false;
          if (RegionsArea(common.regions) >= kLeftArea / 10) {
            needed = true;
            break;
          }
        }
        if (!needed) continue;
        rings->push_back(m.outer);
        for (const Contour& c : m.islands) rings->push_back(c);
      }
    }
    if (next.empty()) return true;
  }
}

void AppendRingMoves(const Contour& ring, std::vector<PocketMove>* moves) {
  if (ring.size() < 2) return;
  const ContourVertex& p = ring.front();
  double lx = 0, ly = 0;
  bool known = false;
  for (auto it = moves->rbegin(); it != moves->rend() && !known; ++it) {
    if (it->kind == PocketMoveKind::kCut && !it->path.empty()) {
      lx = it->path.back().x, ly = it->path.back().y, known = true;
    } else if (it->kind == PocketMoveKind::kFeed) {
      lx = it->x1, ly = it->y1, known = true;
    } else if (it->kind == PocketMoveKind::kPlunge || it->kind == PocketMoveKind::kRetract) {
      lx = it->x0, ly = it->y0, known = true;
    } else if (it->kind == PocketMoveKind::kRapid && it->has_to) {
      lx = it->x1, ly = it->y1, known = true;
    }
  }
  if (!known || lx != p.x || ly != p.y) {
    PocketMove up;
    up.kind = PocketMoveKind::kRetract;
    up.x0 = lx, up.y0 = ly, up.has_from = known;
    if (known) moves->push_back(up);
    PocketMove rapid;
    rapid.kind = PocketMoveKind::kRapid;
    rapid.x0 = lx, rapid.y0 = ly, rapid.has_from = known;
    rapid.x1 = p.x, rapid.y1 = p.y, rapid.has_to = true;
    moves->push_back(rapid);
    PocketMove down;
    down.kind = PocketMoveKind::kPlunge;
    down.x0 = p.x, down.y0 = p.y, down.has_from = true;
    moves->push_back(down);
  }
  PocketMove cut;
  cut.kind = PocketMoveKind::kCut;
  cut.path = ring;
  cut.path.push_back({p.x, p.y, 0});
  moves->push_back(std::move(cut));
}

}  // namespace kernel
