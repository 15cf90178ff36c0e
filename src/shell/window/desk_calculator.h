#pragma once
// The desk calculator of the tool panel's information tab: a display, the
// digit and operation keys, and a tape of each finished calculation that goes
// to the top of the information panel. DeskCalculator is the arithmetic;
// InstallDeskCalculator builds its form, which the information tab hosts.
#include <cstdint>
#include <functional>
#include <string>

namespace qz {

class TMainForm;

class DeskCalculator {
 public:
  /// Key tags: 0-9 digits, then these.
  enum Key : int { kSign = 10, kDot = 11, kAdd = 12, kSub = 13, kMul = 14, kDiv = 15,
                   kPercent = 16, kClear = 17, kEquals = 18 };

  /// Presses the key with tag `tag` (0 to 18).
  void Press(int tag);
  /// A key typed while the calculator has the focus (virtual-key code).
  /// Answers whether the calculator took it; Insert is reported through
  /// `insert` and not handled here.
  bool KeyDown(std::uint16_t key);

  const std::string& Display() const { return display_; }
  const std::string& Tape() const { return tape_; }
  long double Accumulator() const { return accumulator_; }

  /// Numbers as the display shows them: general format, at most 15
  /// significant digits, no trailing zeros.
  static std::string FormatNumber(long double value);

  std::function<void()> beep;                                 ///< a key that does nothing
  std::function<void(const std::string&)> error;              ///< the display is not a number
  std::function<void(const std::string&)> line_done;          ///< a finished tape line
  std::function<void()> insert;                               ///< the Insert key

 private:
  bool ReadOperand();
  bool ApplyPendingOp(bool percent);
  void OperationKey(int tag);
  void CompleteLine(char last_key);
  void Beep() { if (beep) beep(); }

  long double accumulator_ = 0, operand_ = 0;
  int pending_op_ = 0;
  char last_key_ = 0;
  std::string tape_;
  std::string display_ = "0";
};

/// Builds the calculator form "CalcForm" (display "LED" and its keys),
/// connected to the information panel and the command input box, and the
/// form panel "FormPanel1" at the top of the information tab that the show
/// handler docks it into.
void InstallDeskCalculator(TMainForm& form);

}  // namespace qz
