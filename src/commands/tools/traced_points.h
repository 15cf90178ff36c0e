#pragma once
// The traced point list: the boundaries of the black pixels of a grey
// picture followed into chains of pixel points, then seven passes that join
// broken chains, drop short ones, smooth the pixel staircase, straighten
// runs, fit circular arcs, smooth bends and sharpen corners. Coordinates are
// pixels: x the column, y the row from the top.
#include <cstdint>
#include <vector>

namespace qz {

class TMDIChild;

enum TracePointKind : std::int32_t {
  kTraceDropped = 0,    ///< removed by joining or corner sharpening
  kTraceVertex = 1,
  kTraceArcCw = 2,      ///< start of an arc, clockwise in drawing coordinates
  kTraceArcCcw = 3,     ///< start of an arc, counter-clockwise
  kTraceCentre = 4,     ///< centre of the arc starting before it
  kTraceSmoothed = 5,   ///< dropped by a smoothing pass
  kTraceChainEnd = 99,  ///< last point of a chain
};

struct TracePoint {
  double X = 0, Y = 0;
  std::int32_t Kind = kTraceChainEnd;
};

/// Grey levels of a picture, one byte per pixel, rows top-down (0 black).
struct GreyPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Pixels;
  std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

/// Pixels below the threshold black, the rest white.
void ExtractLines(GreyPicture& picture, int threshold);
/// A pixel black when it or its neighbours above, left and above-left are
/// below the threshold (dark areas grow one pixel right and down).
void ExtractContours(GreyPicture& picture, int threshold);
/// Black pixels whose four neighbours are black turn grey 223, so black
/// regions keep only their outline.
void HollowRegions(GreyPicture& picture);

class PNTs {
 public:
  /// Traces the picture and runs the seven passes.
  explicit PNTs(const GreyPicture& picture);
  /// The list as the constructor would have it after tracing only (for tests).
  static PNTs TraceOnly(const GreyPicture& picture);

  int Count() const { return static_cast<int>(points_.size()); }
  const TracePoint& operator[](int i) const { return points_[static_cast<std::size_t>(i)]; }
  std::vector<TracePoint>& Points() { return points_; }
  double Width = 0, Height = 0;
  double Scale = 1.0;

  void Append(double x, double y);
  void CloseChain();
  void JoinChains();
  void DropShortChains();
  void SmoothSteps();
  void StraightenRuns();
  void FitArcs();
  void SmoothBends();
  void SharpenCorners();

  /// (x * Scale, (Height - y) * Scale): the drawing's y axis points up.
  void DrawingPoint(int i, double& x, double& y) const;
  /// Adds the lines, arcs and circles of the list (Scale 0.1) to the current
  /// page and layer of `doc`, undrawn and without undo records. Returns the
  /// number of elements added.
  int SendToDrawing(TMDIChild& doc, int pen);

 private:
  PNTs() = default;
  void Trace(const GreyPicture& picture);
  std::vector<TracePoint> points_;
};

}  // namespace qz
