#include "commands/dimension/fit_table.h"

#include <charconv>

namespace qz {

const std::array<const char*, kFitClassCount> kFitClasses = {
    "E6", "E7", "F6", "F7", "F8", "G6", "G7", "H5", "H6", "H7", "H8", "H9", "H10",
    "Js6", "Js7", "J6", "J7", "K6", "K7", "M6", "M7", "N6", "N7", "P6", "P7",
    "e6", "e7", "f6", "f7", "f8", "g6", "g7", "h5", "h6", "h7", "h8", "h9", "h10",
    "js6", "js7", "j5", "j6", "k6", "k7", "m5", "m6", "n5", "n6", "p5", "p6"};

int FitClassIndex(std::string_view name) {
  for (int i = 0; i < kFitClassCount; ++i)
    if (name == kFitClasses[static_cast<std::size_t>(i)]) return i;
  return -1;
}

int FitRangeOf(double size) {
  static constexpr double kBounds[kFitRangeCount] = {3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400, 500};
  for (int i = 0; i < kFitRangeCount; ++i)
    if (!(size > kBounds[i])) return i;
  return -1;
}

std::string ExtractNominalSize(std::string_view text) {
  std::string out;
  bool digit = false;
  for (const char c : text) {
    if (c == '.') {
      out += c;
    } else if (c >= '0' && c <= '9') {
      out += c;
      digit = true;
    } else if (digit) {
      break;
    }
  }
  return out;
}

void StripFitClassSuffix(std::string& text) {
  if (text.size() <= 1) return;
  for (const char* name : kFitClasses) {
    const std::string_view n(name);
    if (text.size() >= n.size() && std::string_view(text).substr(text.size() - n.size()) == n)
      text.erase(text.size() - n.size());
  }
}

FitOutcome ApplyFitClass(FitBoxes& boxes, std::string_view className, bool writeClass, bool writeLimits) {
  const std::string s = ExtractNominalSize(boxes.Text);
  if (s.empty()) return FitOutcome::NoSize;
  double size = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), size);
  if (ec != std::errc() || end != s.data() + s.size()) return FitOutcome::BadNumber;
  StripFitClassSuffix(boxes.Text);
  boxes.Upper.clear();
  boxes.Lower.clear();
  if (writeClass) boxes.Text += className;
  if (!writeLimits) return FitOutcome::Applied;
  boxes.Lower = "*";
  boxes.Upper = "*";
  const bool holeH = className.size() >= 2 && className[0] == 'H';
  const bool shaftH = className.size() >= 2 && className[0] == 'h';
  if (holeH) boxes.Lower = "-0";
  if (shaftH) boxes.Upper = "+0";
  const int cls = FitClassIndex(className);
  const int range = FitRangeOf(size);
  if (cls < 0 || range < 0) return FitOutcome::Applied;
  const FitLimits& limits = kFitTable[cls][range];
  if (!holeH) boxes.Lower = limits.Lower;
  if (!shaftH) boxes.Upper = limits.Upper;
  return FitOutcome::Applied;
}

}  // namespace qz
