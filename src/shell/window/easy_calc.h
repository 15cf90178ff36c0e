#pragma once
// TEasyCalc: evaluates an arithmetic expression typed as text ("2*(3+4)",
// "X=4", "sin(PI/2)") and keeps named variables between evaluations.
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace qz {

class TEasyCalc : public platform::Component {
 public:
  explicit TEasyCalc(platform::Component* owner = nullptr) : Component(owner) {}
  const char* ClassName() const override { return "TEasyCalc"; }

  /// Evaluates `text`. True with the value in `value`, or false when the
  /// expression is malformed or a computation fails (division by zero, a
  /// function outside its domain, a result that is not a finite number).
  /// Text after a complete expression is ignored; an empty text gives 0.
  /// Assignments ("A=2*3") create or set variables for later calls.
  bool Evaluate(std::string_view text, double& value);

  /// The 1-based text position at which the last error was found.
  int ErrorPosition() const { return error_position_; }

 private:
  enum TokenKind { kOperator = 0, kOther = 1, kVariable = 2, kNumber = 3,
                   kSeparator = 4, kError = 5, kFunction = 6 };
  struct Variable {
    std::string name;  // upper case
    double value = 0;
  };

  char Current() const;
  void SkipBlanks();
  TokenKind Kind();
  void ReadIdentifier();
  void Fail();
  bool Failed() const { return kind_ == kError; }
  Variable& FindVariable(const std::string& name);

  double Expression();
  double Sum();
  double Product();
  double Power();
  double SignedAtom();
  double Atom();
  double Function();
  double Checked(double v);
  double Random(double range);

  std::string text_;
  std::size_t position_ = 1;
  std::size_t identifier_end_ = 1;
  std::string identifier_;
  int error_position_ = 0;
  TokenKind kind_ = kOther;
  int depth_ = 0;  // nesting of parentheses, function calls and powers
  std::vector<Variable> variables_;
  unsigned long long random_state_ = 0;  // 0 until RANDOM is first used
};

}  // namespace qz
