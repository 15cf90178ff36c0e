#pragma once
// The ISO fit classes of the dimension edit dialog: the limit deviations of
// the 25 hole and 25 shaft classes for the 13 size ranges up to 500 mm
// (generated data, tools/make-fit-table), the nominal size read from a
// dimension text, and what a fit button and the clear button do to the
// dialog's three boxes.
#include <array>
#include <string>
#include <string_view>

namespace qz {

inline constexpr int kFitClassCount = 50;
inline constexpr int kFitRangeCount = 13;

/// The class names in button order: the hole tab (0-24), then the shaft tab.
extern const std::array<const char*, kFitClassCount> kFitClasses;

/// The two deviation texts of one class and range, as the boxes show them.
struct FitLimits {
  const char* Upper;
  const char* Lower;
};
extern const FitLimits kFitTable[kFitClassCount][kFitRangeCount];

/// Index of a class name in button order (byte-exact, case-sensitive), or -1.
int FitClassIndex(std::string_view name);
/// The size range (0-12) of a nominal size: range 0 up to and including 3,
/// range i above bound i-1 up to bound i; -1 above 500.
int FitRangeOf(double size);

/// The first run of digits and points of a dimension text, with any points
/// met before it ("φ10H7" -> "10", "R2.5" -> "2.5", "2-M6" -> "2").
std::string ExtractNominalSize(std::string_view text);
/// Removes the class names that end `text` (each of the 50 in button order,
/// each seeing what the ones before left), when it is longer than one byte.
void StripFitClassSuffix(std::string& text);

/// The three boxes of the dimension edit dialog a fit button works on.
struct FitBoxes {
  std::string Text, Upper, Lower;
};
enum class FitOutcome {
  Applied,    ///< the boxes changed
  NoSize,     ///< no digit or point in the text: beep, nothing changed
  BadNumber,  ///< the size text is not a number: the conversion error, nothing changed
};
/// A fit button pressed: `className` with the two check boxes "記号"
/// (writeClass) and "上下公差" (writeLimits).
FitOutcome ApplyFitClass(FitBoxes& boxes, std::string_view className, bool writeClass, bool writeLimits);

}  // namespace qz
