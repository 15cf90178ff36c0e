#include "shell/window/easy_calc.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace qz {
namespace {

constexpr double kPi = 3.141592653589793;
// Deepest nesting of parentheses, function calls and "^" accepted; deeper
// text is refused instead of running the evaluator out of stack.
constexpr int kMaxDepth = 255;

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperatorChar(char c) {
  return c == '%' || c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '=' ||
         c == '^';
}
// Characters that end an identifier (besides blanks).
bool EndsIdentifier(char c) {
  return IsBlankChar(c) || c == '%' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' ||
         c == ';' || c == '=' || c == '\\' || c == '^';
}
// Characters that end a number (besides blanks).
bool EndsNumber(char c) { return EndsIdentifier(c) || c == '('; }

}  // namespace

char TEasyCalc::Current() const {
  return position_ >= 1 && position_ <= text_.size() ? text_[position_ - 1] : '\0';
}

void TEasyCalc::SkipBlanks() {
  while (position_ <= text_.size() && IsBlankChar(text_[position_ - 1])) ++position_;
}

void TEasyCalc::ReadIdentifier() {
  identifier_.clear();
  std::size_t p = position_;
  while (p <= text_.size() && !EndsIdentifier(text_[p - 1])) {
    char c = text_[p - 1];
    identifier_ += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    ++p;
  }
  identifier_end_ = p;
}

TEasyCalc::TokenKind TEasyCalc::Kind() {
  if (Failed()) return kError;
  SkipBlanks();
  char c = Current();
  if (position_ > text_.size()) return kind_ = kOther;
  if (IsOperatorChar(c)) return kind_ = kOperator;
  if (c == ';') return kind_ = kSeparator;
  if (IsDigit(c) || c == '.') return kind_ = kNumber;
  if (IsLetter(c)) {
    ReadIdentifier();
    bool function = identifier_.find('(') != std::string::npos || identifier_ == "PI" || identifier_ == "E";
    return kind_ = function ? kFunction : kVariable;
  }
  return kind_ = kOther;
}

void TEasyCalc::Fail() {
  if (Failed()) return;
  kind_ = kError;
  error_position_ = static_cast<int>(position_);
}

double TEasyCalc::Checked(double v) {
  if (Failed()) return 0;
  if (!std::isfinite(v)) {
    Fail();
    return 0;
  }
  return v;
}

TEasyCalc::Variable& TEasyCalc::FindVariable(const std::string& name) {
  for (Variable& v : variables_)
    if (v.name == name) return v;
  variables_.push_back({name, 0});
  return variables_.back();
}

bool TEasyCalc::Evaluate(std::string_view text, double& value) {
  text_ = std::string(text);
  position_ = 1;
  error_position_ = 0;
  kind_ = kOther;
  depth_ = 0;
  value = 0;
  TokenKind first = Kind();
  if (first == kOther || first == kSeparator) return true;
  double result = Expression();
  if (Failed()) {
    value = 0;
    return false;
  }
  value = result;
  return true;
}

double TEasyCalc::Expression() {
  if (Kind() == kVariable && identifier_end_ <= text_.size() && text_[identifier_end_ - 1] == '=') {
    std::string name = identifier_;
    position_ = identifier_end_ + 1;
    double v = Sum();
    if (Failed()) return 0;
    FindVariable(name).value = v;
    return v;
  }
  return Sum();
}

double TEasyCalc::Sum() {
  double v = Product();
  while (!Failed() && Kind() == kOperator && (Current() == '+' || Current() == '-')) {
    char op = Current();
    ++position_;
    double r = Product();
    if (Failed()) return 0;
    v = Checked(op == '+' ? v + r : v - r);
  }
  return Failed() ? 0 : v;
}

double TEasyCalc::Product() {
  double v = Power();
  while (!Failed() && Kind() == kOperator && (Current() == '*' || Current() == '/' || Current() == '%')) {
    char op = Current();
    ++position_;
    double r = Power();
    if (Failed()) return 0;
    if (op == '*') {
      v = Checked(v * r);
    } else if (op == '/') {
      if (r == 0) {
        Fail();
        return 0;
      }
      v = Checked(v / r);
    } else {
      // Remainder of the operands truncated to 64-bit integers.
      constexpr double kLimit = 9223372036854775808.0;  // 2^63
      double tl = std::trunc(v), tr = std::trunc(r);
      if (tr == 0 || !(tl > -kLimit && tl < kLimit) || !(tr > -kLimit && tr < kLimit)) {
        Fail();
        return 0;
      }
      std::int64_t a = static_cast<std::int64_t>(tl), b = static_cast<std::int64_t>(tr);
      v = b == -1 ? 0.0 : static_cast<double>(a % b);
    }
  }
  return Failed() ? 0 : v;
}

double TEasyCalc::Power() {
  // Every nested parenthesis, call and "^" passes through here.
  struct Nesting {
    int& depth;
    explicit Nesting(int& d) : depth(d) { ++depth; }
    ~Nesting() { --depth; }
  } nesting(depth_);
  if (depth_ > kMaxDepth) {
    Fail();
    return 0;
  }
  double x = SignedAtom();
  if (Failed()) return 0;
  if (Kind() == kOperator && Current() == '^') {
    ++position_;
    double y = Power();
    if (Failed()) return 0;
    if (x == 0) return y == 0 ? 1.0 : 0.0;
    double magnitude = std::exp(std::log(std::fabs(x)) * y);
    return Checked(x < 0 ? -magnitude : magnitude);
  }
  return x;
}

double TEasyCalc::SignedAtom() {
  if (Kind() == kOperator && (Current() == '+' || Current() == '-')) {
    bool negate = Current() == '-';
    ++position_;
    double v = Atom();
    return negate ? -v : v;
  }
  return Atom();
}

double TEasyCalc::Atom() {
  switch (Kind()) {
    case kOperator:
      if (Current() == '(') {
        ++position_;
        double v = Expression();
        if (Failed()) return 0;
        if (Kind() != kOperator || Current() != ')') {
          Fail();
          return 0;
        }
        ++position_;
        return v;
      }
      break;  // an operator where an operand belongs
    case kNumber: {
      std::size_t end = position_;
      while (end <= text_.size() && !EndsNumber(text_[end - 1])) ++end;
      std::string digits = text_.substr(position_ - 1, end - position_);
      if (!digits.empty() && digits.front() == '.') digits.insert(digits.begin(), '0');
      position_ = end;
      double v = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
      if (ec == std::errc::result_out_of_range) {
        Fail();
        return 0;
      }
      if (ec != std::errc() || p != digits.data() + digits.size()) return 0;  // not a number: 0
      return v;
    }
    case kVariable: {
      position_ = identifier_end_;
      return FindVariable(identifier_).value;
    }
    case kFunction:
      return Function();
    default:
      break;
  }
  // Nothing that can be an operand (end of text, ")", ";", another operator).
  Fail();
  return 0;
}

double TEasyCalc::Random(double range) {
  // xorshift64*: seeded from the clock on first use, so each run differs.
  if (random_state_ == 0)
    random_state_ = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
  random_state_ ^= random_state_ >> 12;
  random_state_ ^= random_state_ << 25;
  random_state_ ^= random_state_ >> 27;
  unsigned long long r = random_state_ * 2685821657736338717ULL;
  double n = std::trunc(range);
  if (n < 1) return 0;
  return std::floor(static_cast<double>(r >> 11) * 0x1.0p-53 * n);
}

double TEasyCalc::Function() {
  std::string name = identifier_.substr(0, identifier_.find('('));
  if (name == "PI" || name == "E") {
    position_ += name.size();
    return name == "PI" ? kPi : std::exp(1.0);
  }
  enum Fn { kAbs, kArcTan, kArcSin, kArcCos, kCos, kCoTan, kExp, kLn, kLog10, kLog2, kRandom, kRound,
            kSin, kSqr, kSqrt, kTan, kTrunc, kUnknown };
  struct Entry {
    const char* name;
    Fn fn;
  };
  static const Entry kTable[] = {
      {"ABS", kAbs},     {"ARCTAN", kArcTan}, {"ARCSIN", kArcSin}, {"ARCCOS", kArcCos},
      {"COS", kCos},     {"COTAN", kCoTan},   {"EXP", kExp},       {"LN", kLn},
      {"LOG10", kLog10}, {"LOG2", kLog2},     {"RANDOM", kRandom}, {"ROUND", kRound},
      {"SIN", kSin},     {"SQR", kSqr},       {"SQRT", kSqrt},     {"TAN", kTan},
      {"TRUNC", kTrunc}};
  Fn fn = kUnknown;
  for (const Entry& e : kTable)
    if (name == e.name) fn = e.fn;
  if (fn == kUnknown) {
    Fail();
    return 0;
  }
  position_ += name.size();
  if (Current() != '(') {
    Fail();
    return 0;
  }
  ++position_;
  double x = Expression();
  if (Failed()) return 0;
  if (Kind() != kOperator || Current() != ')') {
    Fail();
    return 0;
  }
  ++position_;

  auto domain_error = [this]() {
    Fail();
    return 0.0;
  };
  switch (fn) {
    case kAbs: return std::fabs(x);
    case kArcTan: return std::atan(x);
    case kArcSin:
      if (std::fabs(x) >= 1) return domain_error();
      return Checked(std::atan(x / std::sqrt(1 - x * x)));
    case kArcCos:
      if (x == 0 || x >= 1 || x < -1) return domain_error();
      return Checked(std::atan(std::sqrt(1 - x * x) / x));
    case kCos: return Checked(std::cos(x));
    case kCoTan:
      if (std::sin(x) == 0) return domain_error();
      return Checked(std::cos(x) / std::sin(x));
    case kExp: return Checked(std::exp(x));
    case kLn:
      if (x <= 0) return domain_error();
      return Checked(std::log(x));
    case kLog10:
      if (x <= 0) return domain_error();
      return Checked(std::log(x) / std::log(10.0));
    case kLog2:
      if (x <= 0) return domain_error();
      return Checked(std::log(x) / std::log(2.0));
    case kRandom: return Random(x);
    case kRound: return std::nearbyint(x);
    case kSin: return Checked(std::sin(x));
    case kSqr: return Checked(x * x);
    case kSqrt:
      if (x < 0) return domain_error();
      return std::sqrt(x);
    case kTan:
      if (std::cos(x) == 0) return domain_error();
      return Checked(std::sin(x) / std::cos(x));
    case kTrunc: return std::trunc(x);
    case kUnknown: break;
  }
  return domain_error();
}

}  // namespace qz
