#pragma once
// TQZLine: the dashed-line plotter of printing. It draws straight segments
// with a solid canvas pen and decides itself where the pen is down, so that
// the dash phase runs on from one segment to the next: a circle or curve
// approximated by short chords keeps one dash rhythm. Only MoveTo (or a
// completed period) restarts the pattern.
#include <array>
#include <cstdint>

#include "platform/canvas.h"

namespace qz {

class TQZLine {
 public:
  /// Lengths in hundredths of an inch: dash, gap; dot, gap; dash-dot dash,
  /// gap, dot; two-dot dash, gap, dot; three-dot dash, gap, dot.
  using DashUnitArray = std::array<std::int32_t, 13>;
  static constexpr DashUnitArray kDefaultDashUnits = {24, 8, 4, 4, 16, 8, 4, 12, 4, 4, 12, 4, 4};

  TQZLine();

  void SetDashUnits(const DashUnitArray& units) { DashUnits = units; }
  /// Width in canvas units; 0 or below gives 1. Takes effect at the next MoveTo.
  void SetPenWidth(int width) { PenWidth = width > 0 ? width : 1; }
  /// 1 solid, 2 dotted, 3 dashed, 4 dash-dot, 5 two-dot, 6 three-dot chain;
  /// other codes keep the pattern held. Scales the units by the canvas's
  /// pixels per inch / 100.
  void SetLineStyle(int style);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);

  platform::Canvas* Canvas = nullptr;

  // Pattern state, 1-based as the algorithm is written.
  std::array<std::int32_t, 9> Pattern{};  ///< elements 1..8
  std::int32_t PatternLength = 0;
  std::int32_t PatternIndex = 1;
  std::int32_t PatternPos = 1;
  std::int32_t PatternCount = 0;
  std::uint8_t LineStyle = 0;
  std::int32_t PenWidth = 1;
  DashUnitArray DashUnits = kDefaultDashUnits;

 private:
  void Go(double x, double y, int k);
};

}  // namespace qz
