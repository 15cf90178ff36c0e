#pragma once
// The feed in force on every block of an NC program, read apart from the
// writer: a small modal G-code reader (G00-G03, the canned cycles G73, G76
// and G81-G89, G80, G92, F) that sorts the blocks into rapids, plunges (a
// feed move that goes down: straight, ramped or helical), cuts (a feed move
// in XY at one height) and drilling cycles, and reports
// - a cut whose feed in force is not the cutting feed;
// - the first cut after a plunge without an F word of its own;
// - a plunge or a drilling cycle whose feed is not the plunge feed;
// - a block that moves nothing (written end equal to the position), a feed
//   move or a rapid;
// - an arc a control cuts as a whole circle (its written end within 0.001
//   of the position) or round a point (a radius below 0.001).
// It shares no code with the writer.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qz::testing_support {

struct FeedFault {
  int Line = 0;
  std::string Block;
  std::string What;
};

struct FeedReport {
  std::vector<FeedFault> Faults;
  int Cuts = 0, Plunges = 0, Drills = 0;

  std::string Describe() const {
    std::string s;
    for (std::size_t i = 0; i < Faults.size() && i < 8; ++i)
      s += "line " + std::to_string(Faults[i].Line) + " \"" + Faults[i].Block + "\": " + Faults[i].What + "\n";
    if (Faults.size() > 8) s += std::to_string(Faults.size() - 8) + " more\n";
    return s;
  }
};

/// Reads `program` (one block a line) with `cutFeed` the feed every cut must
/// run at and `plungeFeed` the feed of every plunge and drilling cycle. With
/// a `toolRadius`, a lift followed by a move of less than it and a plunge
/// back to the depth the tool left is a fault too: a link the tool could
/// have made at depth.
inline FeedReport CheckFeeds(const std::vector<std::string>& program, double cutFeed, double plungeFeed,
                             double toolRadius = 0) {
  FeedReport report;
  const double unknown = std::nan("");
  double x = unknown, y = unknown, z = unknown, feed = unknown;
  int motion = 0;
  bool cycle = false;
  bool afterPlunge = false;
  const auto fault = [&](std::size_t n, const std::string& what) {
    report.Faults.push_back({static_cast<int>(n), program[n], what});
  };
  const auto same = [](double a, double b) { return !std::isnan(a) && !std::isnan(b) && std::fabs(a - b) < 1e-9; };
  // The place and depth the tool last left by a lift, while it is up.
  bool lifted = false;
  double liftX = 0, liftY = 0, liftZ = 0;
  for (std::size_t n = 0; n < program.size(); ++n) {
    const std::string& line = program[n];
    if (line.empty() || line[0] == '%' || line[0] == 'O') continue;
    bool hasX = false, hasY = false, hasZ = false, hasArcWord = false, hasR = false, hasF = false, setsPosition = false;
    bool cycleWord = false;
    double nx = x, ny = y, nz = z, ai = 0, aj = 0, ar = 0;
    for (std::size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (c == '(') {
        const std::size_t close = line.find(')', i);
        if (close == std::string::npos) break;
        i = close + 1;
        continue;
      }
      char* end = nullptr;
      const double v = std::strtod(line.c_str() + i + 1, &end);
      if (end == line.c_str() + i + 1) {
        fault(n, std::string("unread word ") + c);
        break;
      }
      i = static_cast<std::size_t>(end - line.c_str());
      switch (c) {
        case 'G': {
          const int g = static_cast<int>(std::lround(v));
          if (g >= 0 && g <= 3) motion = g, cycle = false;
          else if (g == 73 || g == 76 || (g >= 81 && g <= 89)) cycle = cycleWord = true;
          else if (g == 80) cycle = false;
          else if (g == 92) setsPosition = true;
          break;
        }
        case 'X': hasX = true, nx = v; break;
        case 'Y': hasY = true, ny = v; break;
        case 'Z': hasZ = true, nz = v; break;
        case 'I': hasArcWord = true, ai = v; break;
        case 'J': hasArcWord = true, aj = v; break;
        case 'R': hasR = true, ar = v; break;
        case 'F': hasF = true, feed = v; break;
        default: break;
      }
    }
    if (setsPosition) {
      if (hasZ) z = nz;
      continue;
    }
    if (cycle) {
      // Z is the bottom and R the R plane of the cycle; the position moves
      // to every hole and the feed in force drills it.
      if (cycleWord || hasX || hasY) {
        ++report.Drills;
        if (!same(feed, plungeFeed))
          fault(n, "drilling cycle at F" + std::to_string(feed) + ", not the plunge feed");
      }
      x = nx, y = ny;
      continue;
    }
    if (!(hasX || hasY || hasZ || hasArcWord)) continue;
    if ((motion == 2 || motion == 3) && (hasX || hasY) && !std::isnan(x) && !std::isnan(y)) {
      const double radius = hasR ? std::fabs(ar) : std::hypot(ai, aj);
      if (radius < 0.001 - 1e-9) {
        fault(n, "arc of radius below 0.001: round a point");
      } else if (std::fabs(nx - x) <= 0.001 + 1e-9 && std::fabs(ny - y) <= 0.001 + 1e-9) {
        fault(n, "arc whose ends coincide: a control cuts a whole circle");
      } else if (!hasR && std::fabs(std::remainder(std::atan2(ny - y - aj, nx - x - ai) - std::atan2(-aj, -ai),
                                                   6.283185307179586)) < 1e-9) {
        fault(n, "arc that ends at the angle it starts: a control cuts a whole circle");
      }
    }
    const bool movesXY = !same(nx, x) || !same(ny, y) || ((motion == 2 || motion == 3) && hasArcWord && !hasR);
    const bool movesZ = !same(nz, z);
    if (toolRadius > 0 && movesZ && !movesXY) {
      if (nz > z && !lifted && report.Cuts > 0) {
        lifted = true;
        liftX = x, liftY = y, liftZ = z;
      } else if (nz < z && lifted && nz <= liftZ + 1e-9) {
        if (same(nz, liftZ) && std::hypot(x - liftX, y - liftY) < toolRadius)
          fault(n, "lift and plunge again " + std::to_string(std::hypot(x - liftX, y - liftY)) +
                       " from where the tool left the depth");
        lifted = false;
      }
    }
    if (motion != 0) {
      if (movesZ && nz < z) {
        ++report.Plunges;
        if (!same(feed, plungeFeed)) fault(n, "plunge at F" + std::to_string(feed) + ", not the plunge feed");
        afterPlunge = true;
      } else if (movesXY && !movesZ) {
        ++report.Cuts;
        if (!same(feed, cutFeed)) fault(n, "cut at F" + std::to_string(feed) + ", not the cutting feed");
        if (afterPlunge && !hasF) fault(n, "first cut after a plunge without its F word");
        afterPlunge = false;
      } else if (!movesXY && !movesZ) {
        fault(n, "feed block that moves nothing");
      }
    } else if (!movesXY && !movesZ) {
      fault(n, "rapid block that moves nothing");
    }
    x = nx, y = ny, z = nz;
  }
  return report;
}

}  // namespace qz::testing_support
