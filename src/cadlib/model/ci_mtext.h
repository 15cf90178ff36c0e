#pragma once
// MTEXT format codes: the contents string of a multi-line text split into
// runs of one format each (font, height, width, oblique angle, colour,
// bold, italic, underline, overline, vertical alignment), with paragraph
// and line breaks, tabs, indents, non-breaking spaces and stacked
// fractions. Placing the runs (measuring, wrapping, aligning) is the text
// layer's work.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_mv_font.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// Where a run stands in a stacked text.
enum TciDXFTextPos : uint8_t {
  csNone,
  csStacked,      // marked by "\S", before stacking
  csFraction,     // "/" numerator over a bar
  csDenominator,  // the lower part of "/" and "^", or a lone lower part
  csHiWord,       // a lone upper part of "/" or "^"
  csLowWord,      // "/" in first place: a lone lower part
  csIndexes,      // "^" numerator
  csDivHi,        // "#" numerator
  csDivLow,       // "#" denominator
  csDivision,     // a lone "#" numerator
  csDivend        // a lone "#" denominator
};

struct TciMTextFormat {
  double Height = 0;
  double XScale = 1;
  double Oblique = 0;  // degrees
  TciColorCAD Color = cnstColorCADByLayer;
  /// Font name (an SHX file without ".shx", or a TrueType face).
  std::string Font;
  bool TrueType = false;
  uint8_t Charset = 1;
  TmvFontStyles Style = 0;
  /// 3 baseline, 4 centre, 5 top.
  int VAlign = 3;
  /// Colours compare by kind and value.
  bool operator==(const TciMTextFormat& o) const;
};

/// The paragraph settings a run carries ("\p").
struct TciMTextParagraph {
  double FirstIndent = 0, LeftIndent = 0;
  std::vector<float> TabStops;  // at most 15
  bool operator==(const TciMTextParagraph&) const = default;
};

struct TciMTextRun {
  /// The run's characters: bytes of the contents as they are, characters
  /// from "\U+" and "\M+" codes as UTF-8.
  std::string Text;
  TciMTextFormat Format;
  TciMTextParagraph Paragraph;
  /// Starts a paragraph ("\P" before it; the first run too).
  bool NewParagraph = false;
  /// Starts a line ("\P" or "^J" before it; the first run too).
  bool LineStart = false;
  /// Paragraph breaks before the run (2 and more leave blank lines).
  int Breaks = 0;
  int Tabs = 0;
  /// A line started by "\$": the index of the run it starts under (the
  /// first of the group the code stands in); -1 otherwise.
  int ReturnTo = -1;
  int NonBreakingSpaces = 0;
  TciDXFTextPos Stack = csNone;
  /// The separator of a stacked text ("/", "^" or "#") on both parts.
  char StackSeparator = 0;
};

/// Parses the format codes of MTEXT contents. Every format change makes a
/// new run; braces save and restore the format (a "}" without "{" is
/// ignored, a "{" left open ends with the contents). Never fails: text
/// that is no code stays text.
class TciMTextParser {
 public:
  /// Nested groups beyond this depth share the format of the deepest one.
  static constexpr int cnstMaxBraceDepth = 256;
  /// The runs of the contents, starting from the base format.
  std::vector<TciMTextRun> Parse(const std::string& contents, const TciMTextFormat& base);
};

/// The text a reader sees: runs joined, a paragraph or line break as
/// "\n", a tab as "\t", a stacked text as upper part, separator, lower
/// part.
std::string MTextPlainText(const std::vector<TciMTextRun>& runs);

/// An oblique angle as texts keep it: A - 180 x floor(A / 180), in
/// [0, 180) (the shear repeats every half turn), held to single
/// precision; 0 for 90 (a shear without end), also when only the rounding
/// makes it 90 or 180, and for angles that are not finite.
double FoldObliqueAngle(double degrees);

/// A code point as UTF-8.
std::string CodePointToUtf8(uint32_t cp);

}  // namespace cadlib
