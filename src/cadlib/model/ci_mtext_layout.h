#pragma once
// Placing the runs of MTEXT contents: lines broken at paragraph and line
// breaks and, with a reference width, between words; indents and tabs;
// stacked texts (fractions over a bar, indexes, diagonal fractions); the
// lines aligned by the attachment point. Measuring is the caller's: the
// layout asks a measurer for each piece of text.
#include <functional>
#include <string>
#include <vector>

#include "cadlib/model/ci_mtext.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// A piece of text at height 1 and width factor 1: its advance, and the
/// height above and depth below its base line.
struct TciRunMetrics {
  double Advance = 0;
  double Above = 1;
  double Below = 0;
  /// How far the ink rises above the nominal height (SHX fonts whose
  /// glyphs reach over it); lines spaced "at least" make room for it.
  double Rise = 0;
};

/// Measures a run's characters (as the parser gives them) in its format's
/// font; the format's height and width factor are applied by the layout.
using TciRunMeasurer = std::function<TciRunMetrics(const TciMTextFormat& format, const std::string& text)>;

/// The measure without fonts: 0.6 of the height per character (UTF-8
/// sequences count once), a depth of a third of the height.
TciRunMetrics EstimateRunMetrics(const TciMTextFormat& format, const std::string& text);

/// A run in its place: the base line starts at (X, Y) of the text's own
/// frame (X along the text's direction, Y up; the insertion point at the
/// origin).
struct TciMTextPlacedRun {
  std::string Text;
  TciMTextFormat Format;
  double X = 0, Y = 0;
  /// The advance at the run's height and width factor.
  double Width = 0;
  TciDXFTextPos Stack = csNone;
  int Line = 0;
};

/// A stroke the layout adds: the bar of a "/" fraction, the slash of a
/// "#" fraction.
struct TciMTextStroke {
  TF2DPoint A, B;
  TciMTextFormat Format;
};

struct TciMTextLayout {
  std::vector<TciMTextPlacedRun> Runs;
  std::vector<TciMTextStroke> Strokes;
  /// The box of what is drawn (base lines raised by the heights above and
  /// lowered by the depths below) in the own frame; bad when nothing shows.
  TFRect Box = cnstBadRect;
  int LineCount = 0;
  /// The width the lines are aligned in: the reference width, or the
  /// widest line when that is wider.
  double BlockWidth = 0;
};

struct TciMTextLayoutParams {
  /// The reference rectangle's width; 0 or less: no wrapping.
  double Width = 0;
  /// 1 top left ... 9 bottom right; 10 (a single-line text laid out as a
  /// multi-line one): left, the block's middle half the nominal height
  /// below the insertion point.
  int Attach = 1;
  /// The nominal character height (attachment 10).
  double Height = 0;
  /// Multiplies the distance of base lines (5/3 of the tallest run).
  double LineSpacing = 1;
  /// Exact spacing: a line makes no room for ink rising above its runs'
  /// nominal height (`TciRunMetrics::Rise`); otherwise the line drops by
  /// that rise times the spacing factor.
  bool ExactSpacing = false;
  /// With a reference width: a word wider than the width is cut by
  /// characters where it reaches the width, the rest going on in the next
  /// line; and for attachments other than left, blanks at the ends of
  /// lines do not count in their alignment. Without it a word stays whole.
  bool Hyphenation = false;
};

/// Lays out parsed runs. Never fails: an empty or blank contents gives
/// no runs and a bad box.
TciMTextLayout LayoutMText(const std::vector<TciMTextRun>& runs, const TciMTextLayoutParams& params,
                           const TciRunMeasurer& measure);

/// The frames of a geometric tolerance: rows at "^J" or "\P", cells at
/// "%%v" (consecutive ones count once, empty ends are dropped). A row is
/// two heights high; each cell holds its text on the row's middle with half
/// a height before and after it; a line parts neighbouring cells and a
/// rectangle goes round each row. The insertion point is the left end of
/// the first row's middle; rows follow downwards.
TciMTextLayout LayoutTolerance(const std::string& contents, const TciMTextFormat& base,
                               const TciRunMeasurer& measure);

}  // namespace cadlib
