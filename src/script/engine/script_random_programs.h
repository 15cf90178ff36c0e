#pragma once
// A seeded generator of script programs for the engine's tests and fuzz
// target: loops (for, while, repeat) with nested if, case and blocks over
// Integer, Boolean, Double, Single and string variables, arrays of numbers
// and booleans, a grid, an array of records, the standard library's text
// and number functions, script functions and procedures with value and var
// parameters, locals, recursion and Exit, arrays resized (in functions too,
// every element made anew under a caller's element assignment or var
// argument). Some expressions fail on a later
// pass (an index past the end, a division by zero, Trunc of a huge value,
// a text that is no number). Every loop ends: its counter is a name no
// other statement assigns. The same seed gives the same program.
#include <cstdint>
#include <string>
#include <vector>

namespace qz::script {

class RandomScriptProgram {
 public:
  // chains: the loops' statements also hold else-if chains of and/or
  // conditions and texts compared with literals, and pieces of texts
  // copied at computed places (without it, a seed gives the program it
  // always gave).
  explicit RandomScriptProgram(std::uint64_t seed, bool chains = false)
      : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull), chains_(chains) {}

  std::string Make() {
    std::string out =
        "type TR = record X: Integer; Y: Double; end;\n"
        "var i0, i1, i2: Integer; b0, b1: Boolean; d0, d1: Double; f0: Single; s0, s1: string;\n"
        " l0, l1, l2, w0, w1, w2, r0, r1, r2: Integer;\n"
        " ai: array of Integer; ad: array of Double; ab: array of Boolean;\n"
        " g: array of array of Integer; rp: array of TR; rv: TR; by: Byte; wd: Word; ch: Char;\n";
    // Functions: each may call only the ones declared before it and itself
    // (with a smaller depth), so every call ends.
    inFunction_ = true;
    // FB: Integer assignments only (to its parameter, Result and globals),
    // the kind of function a loop binds as steps.
    out += "function FB(k: Integer): Integer;\nbegin\n";
    locals_ = {"k"};
    realLocals_ = {};
    simple_ = true;
    out += "  Result := " + IntExpr(2) + ";\n";
    for (std::uint32_t n = Next(3); n > 0; --n) out += "  " + Pick({"i0", "i2", "k", "Result"}) + " := " + IntExpr(2) + ";\n";
    simple_ = false;
    out += "end;\n";
    functions_.push_back("FB");
    // FT: a Boolean result of Integer and Boolean assignments.
    out += "function FT(k: Integer): Boolean;\nbegin\n";
    simple_ = true;
    out += "  Result := " + BoolExpr(1) + ";\n  i2 := i2 + k;\n";
    simple_ = false;
    out += "end;\n";
    functions_.push_back("FT");
    out += "function FI(k: Integer): Integer; var t, u: Integer; z: Double;\nbegin\n";
    locals_ = {"k", "t", "u"};
    realLocals_ = {"z"};
    out += Statements(1, 2) + " Result := " + IntExpr(2) + ";\n";
    if (Chance(35)) out += " if " + BoolExpr(1) + " then " + Renew();
    if (Chance(50)) out += " if " + BoolExpr(1) + " then Exit(" + IntExpr(1) + ");\n Result := Result + t;\n";
    out += "end;\n";
    functions_.push_back("FI");
    out += "function FD(x: Double; k: Integer): Double; var t: Integer; z: Double;\nbegin\n";
    locals_ = {"k", "t"};
    realLocals_ = {"x", "z"};
    out += Statements(1, 2) + " Result := " + RealExpr(2) + ";\n";
    if (Chance(35)) out += " if " + BoolExpr(1) + " then " + Renew();
    if (Chance(40)) out += " if " + BoolExpr(1) + " then Exit;\n Result := Result * 0.5 + z;\n";
    out += "end;\n";
    functions_.push_back("FD");
    out += "procedure PV(var c: Integer; k: Integer); var t: Integer;\nbegin\n";
    locals_ = {"k", "t", "c"};
    realLocals_ = {};
    out += Statements(1, 2);
    if (Chance(35)) out += " if " + BoolExpr(1) + " then " + Renew();
    out += " c := " + IntExpr(2) + ";\nend;\n";
    procedures_.push_back("PV");
    out += "function Rec(k: Integer): Integer; var t: Integer; z: Double;\nbegin\n";
    locals_ = {"k", "t"};
    realLocals_ = {"z"};
    out += Statements(1, 1);
    out += " if k <= 0 then Result := " + IntExpr(1) + " else Result := Rec(k - 1) " + Pick({"+", "-", "*"}) + " " +
           IntExpr(1) + ";\n";
    out += "end;\n";
    functions_.push_back("Rec");
    // RecV: recursion passing a var parameter down; FV: a function with one.
    out += "procedure RecV(k: Integer; var c: Integer); var m: Integer;\nbegin\n";
    locals_ = {"k", "m", "c"};
    realLocals_ = {};
    simple_ = true;
    out += "  m := m + 1;\n  c := " + IntExpr(1) + ";\n";
    simple_ = false;
    out += "  if k > 0 then begin RecV(k - 1, c); c := c + m * k; end;\nend;\n";
    procedures_.push_back("RecV");
    out += "function FV(var c: Integer; k: Integer): Integer;\nbegin\n";
    locals_ = {"k", "c"};
    simple_ = true;
    out += "  c := " + IntExpr(1) + ";\n  Result := " + IntExpr(1) + ";\n";
    simple_ = false;
    out += "end;\n";
    functions_.push_back("FV");
    // FW (a while over a local, two recursive calls in one expression, a
    // real parameter) and PA (a recursive procedure passing its var
    // parameter on, writing a global), called at the end of the main
    // program: drawn from a stream of their own, so that the programs of
    // the seeds above stay as they were.
    const std::uint64_t mainStream = state_;
    state_ = mainStream ^ 0x9e3779b97f4a7c15ULL;
    out += "function FW(k: Integer; x: Double): Integer; var t, u: Integer; z: Double;\nbegin\n";
    locals_ = {"k", "t", "u"};
    realLocals_ = {"x", "z"};
    out += "  t := 0; u := " + IntExpr(1) + ";\n  while t < k do begin t := t + 1; u := u " + Pick({"+", "-", "*"}) + " " +
           IntExpr(1) + "; z := z + x * t; end;\n";
    out += "  if k <= 1 then Result := u else Result := FW(k - 1, z) + FW(k - 2, x) " + Pick({"+", "-", "*"}) + " " +
           IntExpr(1) + ";\nend;\n";
    out += "procedure PA(k: Integer; var c: Integer); var m: Integer;\nbegin\n";
    locals_ = {"k", "m", "c"};
    realLocals_ = {};
    out += "  m := " + IntExpr(1) + ";\n  c := c + m;\n  if k > 0 then begin PA(k - 1, c); i2 := i2 " + Pick({"+", "-"}) +
           " " + IntExpr(1) + "; end;\nend;\n";
    // FQ (two recursive calls under an operator, a global under an
    // operator with a literal) and PQ (a var parameter's value under an
    // operator with a literal, Exit), the same text for every seed.
    out += "function FQ(k: Integer): Integer;\nbegin\n  if k < 2 then Result := k - i2 mod 3 else Result := FQ(k - 1) - "
           "FQ(k - 2);\nend;\n";
    out += "procedure PQ(var c: Integer; k: Integer);\nbegin\n  c := c + k mod 7;\n  if c > 50 then exit;\n"
           "  c := c * 2 - k;\nend;\n";
    const std::uint64_t ownStream = state_;
    // FL (a while whose body is Integer assignments to its locals only, a
    // division by a local failing on a later pass) and FR (a real function
    // of operand pairs and Abs or Sqrt of them over Integer, Single and
    // Double), and the main program's calls of them: a stream of their own.
    state_ = mainStream ^ 0x5851f42d4c957f2dULL;
    {
      std::vector<std::string> p;  // drawn in order
      auto local = [&] { p.push_back(Pick({"t", "u", "m", "k", "3", "-2"})); };
      local();
      p.push_back(Pick({"+", "-", "*"}));
      local();
      local();
      p.push_back(Pick({"+", "-", "*", "div", "mod"}));
      p.push_back(Pick({"t", "m", "u", "7"}));
      out += "function FL(k, m: Integer): Integer; var t, u: Integer;\nbegin\n  t := 0; u := " + p[0] +
             ";\n  while t < k do begin t := t + 1; u := u " + p[1] + " " + p[2] + "; m := " + p[3] + " " + p[4] +
             " " + p[5] + "; end;\n  Result := u + m;\nend;\n";
      p.clear();
      auto real = [&] { p.push_back(Pick({"a", "p", "q", "d", "s", "0.5", "3"})); };
      real();
      p.push_back(Pick({"+", "-", "*"}));
      real();
      for (int k = 0; k < 4; ++k) real();
      p.push_back(Pick({"+", "-"}));
      p.push_back(Pick({"Sqrt", "Abs"}));
      for (int k = 0; k < 4; ++k) real();
      p.push_back(Pick({"+", "-"}));
      out += "function FR(a: Integer; p: Single; q: Double): Double; var d: Double; s: Single;\nbegin\n  d := " +
             p[0] + " " + p[1] + " " + p[2] + ";\n  s := " + p[3] + " * " + p[4] + " " + p[7] + " " + p[5] + " * " +
             p[6] + ";\n  Result := " + p[8] + "(" + p[9] + " * " + p[10] + " + " + p[11] + " * " + p[12] + ") " +
             p[13] + " s;\nend;\n";
    }
    const std::uint64_t loopStream = state_;
    state_ = mainStream;
    inFunction_ = false;
    locals_ = {};
    realLocals_ = {};
    out +=
        "begin\n"
        " SetArrayLength(ai, 5); SetArrayLength(ad, 5); SetArrayLength(ab, 5); SetArrayLength(rp, 4);\n"
        " SetArrayLength(g, 3); SetArrayLength(g[0], 4); SetArrayLength(g[1], 4); SetArrayLength(g[2], 4);\n"
        " s0 := 'ab1c'; s1 := 'x'; d1 := 0.75; f0 := 1.5; i1 := 3;\n";
    out += Statements(0, 3 + Next(4));
    state_ = ownStream;
    out += " i1 := i1 + FW(" + Mod(IntExpr(1), 7) + ", " + RealExpr(1) + ");\n PA(" + Mod(IntExpr(1), 5) + ", " +
           Pick({"i0", "i1", "i2"}) + ");\n";
    // A for whose body is a procedure statement of the main program.
    out += " for l0 := " + Pick({"0 to 3", "5 downto 1", "1 to 1"}) + " do PV(" + Pick({"i0", "i1", "i2"}) +
           ", l0 + " + IntExpr(1) + ");\n";
    // A for whose one assignment holds calls of functions with frames
    // (Integer, Double and Single targets, the call first or last, a
    // division after it).
    const std::string op = Pick({"+", "-", "*"});
    out += " for l0 := " + Pick({"1 to 4", "6 downto 2", "0 to 0"}) + " do " +
           PickOf(std::vector<std::string>{"i1 := i1 " + op + " FI(l0 + " + IntExpr(0) + ")",
                                           "i2 := FW(l0 mod 5, " + RealExpr(0) + ") " + op + " i2 div " + IntExpr(0),
                                           "d0 := d0 * 0.5 + FD(" + RealExpr(0) + ", l0) / " + IntExpr(0),
                                           "f0 := FD(d1, l0) " + op + " f0 + FI(l0) * " + IntExpr(0)}) +
           ";\n";
    state_ = loopStream;
    {
      std::vector<std::string> p;  // drawn in order
      p.push_back(Pick({"1 to 4", "3 downto 0"}));
      p.push_back(Pick({"+", "-"}));
      p.push_back(IntExpr(0));
      p.push_back(IntExpr(0));
      p.push_back(Mod(IntExpr(1), 6));
      p.push_back(IntExpr(1));
      p.push_back(Pick({"1 to 3", "2 downto 0"}));
      p.push_back(Pick({"+", "*"}));
      p.push_back(RealExpr(0));
      p.push_back(RealExpr(0));
      out += " for l0 := " + p[0] + " do i2 := i2 " + p[1] + " FL(l0 + " + p[2] + " mod 3, " + p[3] +
             ");\n i1 := i1 + FL(" + p[4] + ", " + p[5] + ");\n for l0 := " + p[6] + " do d1 := d1 " + p[7] +
             " FR(l0, " + p[8] + ", " + p[9] + ");\n";
    }
    out += " i0 := i0 + FQ(i1 mod 9); PQ(i2, i0); for l0 := 1 to 3 do PQ(i1, l0 + i0 mod 4);\n";
    out +=
        " WriteLn(IntToStr(i0) + ' ' + IntToStr(i1) + ' ' + IntToStr(i2) + ' ' + FloatToStr(d0) + ' ' + FloatToStr(d1)"
        " + ' ' + FloatToStr(f0) + ' ' + s0 + ' ' + s1);\n"
        " WriteLn(IntToStr(rv.X) + ' ' + FloatToStr(rv.Y) + ' ' + IntToStr(by) + ' ' + IntToStr(wd) + ' ' + ch);\n"
        " for l0 := 0 to 4 do WriteLn(IntToStr(ai[l0]) + ' ' + FloatToStr(ad[l0]));\n"
        " for l0 := 0 to 3 do WriteLn(IntToStr(rp[l0].X) + ' ' + FloatToStr(rp[l0].Y) + ' ' + IntToStr(g[l0 mod 3][l0]));\n"
        "end.\n";
    return out;
  }

 private:
  std::uint64_t state_;
  bool inFunction_ = false;
  // Only what a bound loop takes: Integer, Boolean and real variables and
  // fields, literals, operators, Integer array elements, Length, Pos,
  // Ord(StrGet()), appends of a literal or a variable, FB.
  bool simple_ = false;
  bool chains_ = false;
  int loopDepth_ = 0;
  std::vector<std::string> locals_, realLocals_, functions_, procedures_, counters_;

  std::uint32_t Next(std::uint32_t n) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 33) % n;
  }
  bool Chance(int percent) { return static_cast<int>(Next(100)) < percent; }
  std::string Pick(std::initializer_list<const char*> items) {
    return *(items.begin() + Next(static_cast<std::uint32_t>(items.size())));
  }
  template <typename T>
  const T& PickOf(const std::vector<T>& items) {
    return items[Next(static_cast<std::uint32_t>(items.size()))];
  }

  // An index of an array of n elements: in range, or (rarely) one that
  // leaves the range on a later pass of a loop.
  std::string Index(int n, int depth) {
    if (!counters_.empty() && Chance(4)) return PickOf(counters_) + " + " + std::to_string(n - 2 + Next(2));
    if (!counters_.empty() && Chance(40)) return PickOf(counters_) + " mod " + std::to_string(n);
    if (Chance(30)) return std::to_string(Next(n));
    return Mod(IntExpr(depth), n);
  }

  // (e) mod n in 0 .. n-1 whatever the sign of e.
  static std::string Mod(const std::string& e, const std::string& n) { return "((" + e + ") mod " + n + " + " + n + ") mod " + n; }
  static std::string Mod(const std::string& e, int n) { return Mod(e, std::to_string(n)); }

  bool Has(const std::string& name) const {
    for (const std::string& f : functions_)
      if (f == name) return true;
    return false;
  }

  std::string IntVar() {
    std::vector<std::string> names = {"i0", "i1", "i2"};
    for (const std::string& c : counters_) names.push_back(c);
    for (const std::string& l : locals_) names.push_back(l);
    return PickOf(names);
  }
  std::string RealVar() {
    std::vector<std::string> names = {"d0", "d1", "f0"};
    for (const std::string& l : realLocals_) names.push_back(l);
    return PickOf(names);
  }

  std::string IntExpr(int depth) {
    if (simple_) return SimpleInt(depth);
    const int choice = static_cast<int>(Next(depth <= 0 ? 6 : 24));
    switch (choice) {
      case 0:
      case 1:
        return Chance(10) ? std::to_string(2000000000 + Next(100000000)) : std::to_string(Next(20));
      case 2:
      case 3:
      case 4:
        return IntVar();
      case 5:
        return "ai[" + Index(5, depth - 1) + "]";
      case 6:
        return "g[" + Index(3, depth - 1) + "][" + Index(4, depth - 1) + "]";
      case 7:
        return "rp[" + Index(4, depth - 1) + "].X";
      case 8:
      case 9:
      case 10:
        return IntExpr(depth - 1) + " " + Pick({"+", "-", "*", "+"}) + " " + IntExpr(depth - 1);
      case 11:
        return "(" + IntExpr(depth - 1) + " " + Pick({"+", "-", "*"}) + " " + IntExpr(depth - 1) + ")";
      case 12:
        if (!counters_.empty() && Chance(15))  // zero on one pass
          return "(" + IntExpr(depth - 1) + ") " + Pick({"div", "mod"}) + " (" + PickOf(counters_) + " - 2)";
        return "(" + IntExpr(depth - 1) + ") " + Pick({"div", "mod"}) + " (" + Mod(IntExpr(depth - 1), 5) + " + 1)";
      case 13:
        return Pick({"Length(s0)", "Length(s1)", "Pos('1', s0)", "Pos('b', s1)"});
      case 14:
        return "Ord(StrGet(s0, " + Mod(IntExpr(depth - 1), "Length(s0)") + " + 1))";
      case 15:
        if (Chance(8)) return "Trunc(" + RealVar() + " * 1e12)";
        return Pick({"Trunc", "Round"}) + "(" + RealExpr(depth - 1) + " / 1000)";
      case 16:
        return "Trunc(Abs(" + IntExpr(depth - 1) + "))";
      case 17:
        // a function declared before this one (or in the main program any)
        if (Has("Rec") && Chance(50)) return "Rec(" + Mod(IntExpr(depth - 1), 6) + ")";
        if (Has("FV") && Chance(30)) return "FV(" + Pick({"i0", "i1", "i2"}) + ", " + IntExpr(depth - 1) + ")";
        if (Has("FI")) return "FI(" + IntExpr(depth - 1) + ")";
        return IntVar();
      case 18:
        if (Chance(10)) return "StrToInt(" + Pick({"s0", "s1", "'12'"}) + ")";
        return "StrToInt(IntToStr(" + IntExpr(depth - 1) + "))";
      case 19:
        return Chance(50) ? "-" + IntVar() : Pick({"rv.X", "by", "wd"});
      default:
        return IntVar() + " " + Pick({"+", "-"}) + " " + std::to_string(Next(9));
    }
  }

  std::string RealExpr(int depth) {
    if (simple_) return SimpleReal(depth);
    const int choice = static_cast<int>(Next(depth <= 0 ? 4 : 14));
    switch (choice) {
      case 0:
        return Pick({"0.5", "1.25", "3", "0.1", "2.5e3"});
      case 1:
      case 2:
        return RealVar();
      case 3:
        return IntVar();
      case 4:
        return "ad[" + Index(5, depth - 1) + "]";
      case 5:
        return Chance(70) ? "rp[" + Index(4, depth - 1) + "].Y" : "rv.Y";
      case 6:
      case 7:
        return RealExpr(depth - 1) + " " + Pick({"+", "-", "*", "/"}) + " " + RealExpr(depth - 1);
      case 8:
        return "(" + RealExpr(depth - 1) + " " + Pick({"+", "-", "*"}) + " " + IntExpr(depth - 1) + ")";
      case 9:
        return Pick({"Sqrt", "Abs"}) + "(" + Pick({"Abs", ""}) + "(" + RealExpr(depth - 1) + "))";
      case 10:
        if (!counters_.empty() && Chance(20)) return "(" + RealExpr(depth - 1) + ") / (" + PickOf(counters_) + " - 1)";
        return IntExpr(depth - 1) + " / " + std::to_string(1 + Next(7));
      case 11:
        if (!Has("FD")) return RealVar();
        return "FD(" + RealExpr(depth - 1) + ", " + IntExpr(depth - 1) + ")";
      default:
        return RealExpr(depth - 1) + " * " + Pick({"0.5", "2", "1.5", "0.25"});
    }
  }

  std::string BoolExpr(int depth) {
    if (simple_) return SimpleBool(depth);
    const int choice = static_cast<int>(Next(depth <= 0 ? 3 : 9));
    switch (choice) {
      case 0:
        return Pick({"b0", "b1"});
      case 1:
        return IntExpr(0) + " " + Pick({"<", ">", "=", "<>", "<=", ">="}) + " " + IntExpr(0);
      case 2:
        return Pick({"True", "False", "b1"});
      case 3:
        return "ab[" + Index(5, depth - 1) + "]";
      case 4:
      case 5:
        return "(" + IntExpr(depth - 1) + " " + Pick({"<", ">", "=", "<>"}) + " " + IntExpr(depth - 1) + ")";
      case 6:
        return "(" + RealExpr(depth - 1) + " " + Pick({"<", ">", "<=", ">="}) + " " + RealExpr(depth - 1) + ")";
      case 7:
        return "not " + Pick({"b0", "b1"});
      default:
        return "(" + BoolExpr(depth - 1) + ") " + Pick({"and", "or", "xor"}) + " (" + BoolExpr(depth - 1) + ")";
    }
  }

  std::string Indent(int level) { return std::string(static_cast<std::size_t>(level + 1), ' '); }

  std::string SimpleIndex() {
    if (counters_.empty() || Chance(30)) return Chance(70) ? IntVar() : IntVar() + " + " + std::to_string(Next(3));
    return PickOf(counters_);
  }
  // An element of an array of five at one operand: a counter (past the
  // end on a later pass of a longer loop) or a literal.
  std::string AtOne(const char* array) {
    const std::string at = counters_.empty() || Chance(20) ? std::to_string(Next(5)) : PickOf(counters_);
    return std::string(array) + "[" + at + "]";
  }

  std::string SimpleInt(int depth) {
    switch (Next(depth <= 0 ? 4 : 13)) {
      case 0:
        return std::to_string(Next(12));
      case 1:
      case 2:
      case 3:
        return IntVar();
      case 4:
        switch (Next(4)) {
          case 0:
            return "g[" + SimpleIndex() + " mod 3][" + SimpleIndex() + " mod 4]";
          case 1:
            return "rp[" + SimpleIndex() + " mod 4].X";
          default:
            return Chance(20) ? AtOne("ai") : "ai[" + SimpleIndex() + " mod 5]";
        }
      case 5:
      case 6:
        return SimpleInt(depth - 1) + " " + Pick({"+", "-", "*", "+"}) + " " + SimpleInt(depth - 1);
      case 7:
        if (!counters_.empty() && Chance(15)) return SimpleInt(depth - 1) + " div (" + PickOf(counters_) + " - 2)";
        return SimpleInt(depth - 1) + " " + Pick({"div", "mod"}) + " " + std::to_string(1 + Next(7));
      case 8:
        return Pick({"Length(s0)", "Pos('1', s0)", "Pos(s1, s0)", "Length(s1)"});
      case 9:
        return "Ord(StrGet(s0, " + (counters_.empty() ? std::string("1") : PickOf(counters_) + " + 1") + "))";
      case 10:
        return "(" + SimpleInt(depth - 1) + " " + Pick({"+", "-", "*"}) + " " + SimpleInt(depth - 1) + ")";
      case 11:
        return Has("FB") ? "FB(" + SimpleInt(depth - 1) + ")" : IntVar();
      default:
        return Pick({"rv.X", "-i1", "i0 and 7", "i2 xor i0", "by", "wd", "by - wd"});
    }
  }

  std::string SimpleReal(int depth) {
    switch (Next(depth <= 0 ? 3 : 7)) {
      case 0:
        return Pick({"0.5", "1.25", "3", "0.1"});
      case 1:
        return RealVar();
      case 2:
        return IntVar();
      case 3:
      case 4:
        return SimpleReal(depth - 1) + " " + Pick({"+", "-", "*", "/"}) + " " + SimpleReal(depth - 1);
      case 5:
        return "(" + SimpleReal(depth - 1) + " " + Pick({"+", "-", "/"}) + " " + SimpleInt(depth - 1) + ")";
      case 6:
        return Chance(50) ? "ad[" + SimpleIndex() + " mod 5]" : "rp[" + SimpleIndex() + " mod 4].Y";
      default:
        return Pick({"rv.Y", "-d1", "f0"});
    }
  }

  std::string SimpleBool(int depth) {
    switch (Next(depth <= 0 ? 2 : 6)) {
      case 0:
        if (Chance(10)) return AtOne("ab");
        return Chance(25) ? "ab[" + SimpleIndex() + " mod 5]" : Pick({"b0", "b1", "not b0"});
      case 1:
        if (Chance(15)) return AtOne("ai") + " " + Pick({"<", ">", "<>", ">="}) + " " + SimpleInt(0);
        return SimpleInt(0) + " " + Pick({"<", ">", "=", "<>", "<=", ">="}) + " " + SimpleInt(0);
      case 2:
        return "(" + SimpleReal(depth - 1) + " " + Pick({"<", ">="}) + " " + SimpleReal(depth - 1) + ")";
      case 3:
        return "(" + SimpleInt(depth - 1) + " " + Pick({"<", ">", "="}) + " " + SimpleInt(depth - 1) + ")";
      case 4:
        if (Chance(40)) {
          // texts and characters compared
          const std::string at = counters_.empty() ? std::string("1") : PickOf(counters_) + " + 1";
          return "(" + PickOf(std::vector<std::string>{"StrGet(s0, " + at + ") = 'a'", "StrGet(s0, " + at + ") <> ch", "s0 = s1", "ch = 'b'",
                             "s1 < s0", "Length(s1) > " + SimpleInt(0)}) +
                 ")";
        }
        if (Has("FT") && Chance(40)) return "FT(" + SimpleInt(0) + ")";
        return "(" + SimpleBool(depth - 1) + ") " + Pick({"and", "or", "xor"}) + " (" + SimpleBool(depth - 1) + ")";
      default:
        return "(" + SimpleBool(depth - 1) + ") " + Pick({"and", "or", "xor"}) + " (" + SimpleBool(depth - 1) + ")";
    }
  }

  std::string SimpleStatement(int level) {
    const std::string in = Indent(level);
    std::vector<std::string> ints = {"i0", "i1", "i2", "rv.X", "by", "wd"};
    for (const std::string& l : locals_)
      if (l != "k") ints.push_back(l);
    switch (Next(loopDepth_ >= 3 ? 9 : 10)) {
      case 0:
      case 1:
      case 2:
        return in + PickOf(ints) + " := " + SimpleInt(2) + ";\n";
      case 3:
        return in + Pick({"d0", "d1", "f0", "rv.Y"}) + " := " + SimpleReal(2) + ";\n";
      case 4:
        return in + Pick({"b0", "b1"}) + " := " + SimpleBool(1) + ";\n";
      case 5:
        switch (Next(5)) {
          case 0:
            return in + "g[" + SimpleIndex() + " mod 3][" + SimpleIndex() + " mod 4] := " + SimpleInt(1) + ";\n";
          case 1:
            return in + "rp[" + SimpleIndex() + " mod 4].X := " + SimpleInt(1) + ";\n";
          case 2:
            return in + "ad[" + SimpleIndex() + " mod 5] := " + SimpleReal(1) + ";\n";
          default:
            if (Chance(10)) return in + AtOne("ab") + " := " + SimpleBool(1) + ";\n";
            if (Chance(20)) return in + AtOne("ai") + " := " + SimpleInt(1) + ";\n";
            return in + "ai[" + SimpleIndex() + " mod 5] := " + SimpleInt(1) + ";\n";
        }
      case 6:
        if (chains_ && Chance(40)) {
          // A piece of a text at a computed place, possibly past its end
          // or below one, the text itself possibly.
          const std::string from = Pick({"s0", "s1"}), to = Pick({"s0", "s1"});
          return in + to + " := Copy(" + from + ", " + Mod(SimpleInt(1), 7) + ", " +
                 (Chance(50) ? std::to_string(Next(4)) : Mod(SimpleInt(0), 5)) + ");\n";
        }
        if (Chance(40)) {
          const std::string at = counters_.empty() ? std::string("2") : PickOf(counters_) + " + 1";
          return in + PickOf(std::vector<std::string>{"ch := StrGet(s0, " + at + ");\n", "s1 := s1 + ch;\n", "ch := 'a';\n", "s1 := Copy(s0, 2, 2);\n"});
        }
        return in + "s0 := s0 + " + Pick({"'7'", "s1", "'ab'", "ch"}) + ";\n";
      case 7: {
        if (chains_ && Chance(50)) return Chain(level);
        std::string s = in + "if " + SimpleBool(1) + " then\n" + SimpleStatement(level + 1);
        if (Chance(50)) {
          s.resize(s.size() - 2);
          s += "\n" + in + "else\n" + SimpleStatement(level + 1);
        }
        return s;
      }
      case 8:
        if (Chance(30)) {
          std::string s = in + "case " + SimpleInt(1) + " mod 3 of\n" + in + " 0: " + SimpleStatement(level + 2) + in +
                          " 1, 2: " + SimpleStatement(level + 2);
          if (Chance(50)) s += in + "else\n" + SimpleStatement(level + 2);
          return s + in + "end;\n";
        }
        return in + "begin\n" + SimpleStatement(level + 1) + SimpleStatement(level + 1) + in + "end;\n";
      default:
        return Loop(level);
    }
  }

  // if ... then ... else if ... (two to four links), an else at the end
  // or not: conditions of and/or over comparisons, texts compared alone.
  std::string Chain(int level) {
    const std::string in = Indent(level);
    std::string s;
    const std::uint32_t links = 2 + Next(3);
    for (std::uint32_t k = 0; k < links; ++k) {
      std::string cond;
      switch (Next(4)) {
        case 0:
          cond = Pick({"s0", "s1"}) + " " + Pick({"=", "<>", "<", ">", "<=", ">="}) + " " +
                 Pick({"'ab'", "''", "'b'", "s1", "'abcdefghijklmnopqrstu'"});
          break;
        case 1:
          cond = "(" + SimpleInt(0) + " mod " + std::to_string(2 + Next(5)) + " = " + std::to_string(Next(2)) + ") " +
                 Pick({"and", "or"}) + " (" + SimpleBool(0) + ")";
          break;
        default:
          cond = SimpleBool(1);
          break;
      }
      s += (k == 0 ? in + "if " : in + "else if ") + cond + " then\n" + SimpleStatement(level + 1);
      s.resize(s.size() - 2);
      s += "\n";
    }
    if (Chance(50)) s += in + "else\n" + SimpleStatement(level + 1);
    else s += in + ";\n";
    return s;
  }

  std::string Statement(int level) {
    if (simple_) return SimpleStatement(level);
    const int exprDepth = 1 + static_cast<int>(Next(2));
    const int choice = static_cast<int>(Next(loopDepth_ >= 3 || level >= 4 ? 16 : 22));
    const std::string in = Indent(level);
    std::vector<std::string> ints = {"i0", "i1", "i2"};
    for (const std::string& l : locals_)
      if (l != "k") ints.push_back(l);
    switch (choice) {
      case 0:
      case 1:
      case 2:
        return in + PickOf(ints) + " := " + IntExpr(exprDepth) + ";\n";
      case 3:
        if (Chance(30)) {
          // record fields and narrow integers (which wrap at their width)
          switch (Next(4)) {
            case 0:
              return in + "rv.X := " + IntExpr(exprDepth) + ";\n";
            case 1:
              return in + "rv.Y := " + RealExpr(exprDepth) + ";\n";
            case 2:
              return in + "by := by + " + IntExpr(0) + ";\n";
            default:
              return in + "wd := wd * 3 + " + IntExpr(0) + ";\n";
          }
        }
        return in + PickOf(ints) + " := " + PickOf(ints) + " " + Pick({"+", "-", "*"}) + " " + IntExpr(0) + ";\n";
      case 4:
      case 5: {
        std::vector<std::string> reals = {"d0", "d1", "f0"};
        for (const std::string& l : realLocals_) reals.push_back(l);
        if (Chance(3)) return in + "d0 := " + Pick({"s0", "'1.5'"}) + ";\n";  // a text where a number goes
        return in + PickOf(reals) + " := " + RealExpr(exprDepth) + ";\n";
      }
      case 6:
        return in + Pick({"b0", "b1"}) + " := " + BoolExpr(exprDepth) + ";\n";
      case 7:
        if (Has("FD") && Chance(25)) {
          // the right side calls a function that may take the element away
          switch (Next(3)) {
            case 0:
              return in + "ai[" + Index(5, 1) + "] := FI(" + IntExpr(1) + ") " + Pick({"+", "-"}) + " " + IntExpr(1) +
                     ";\n";
            case 1:
              return in + "g[" + Index(3, 1) + "][" + Index(4, 1) + "] := FI(" + IntExpr(1) + ");\n";
            default:
              return in + "rp[" + Index(4, 1) + "].Y := FD(" + RealExpr(1) + ", " + IntExpr(1) + ");\n";
          }
        }
        switch (Next(5)) {
          case 0:
            return in + "ai[" + Index(5, 1) + "] := " + IntExpr(exprDepth) + ";\n";
          case 1:
            return in + "ad[" + Index(5, 1) + "] := " + RealExpr(exprDepth) + ";\n";
          case 2:
            return in + "ab[" + Index(5, 1) + "] := " + BoolExpr(exprDepth) + ";\n";
          case 3:
            return in + "g[" + Index(3, 1) + "][" + Index(4, 1) + "] := " + IntExpr(exprDepth) + ";\n";
          default:
            return in + "rp[" + Index(4, 1) + "]." + (Chance(50) ? "X := " + IntExpr(exprDepth) : "Y := " + RealExpr(exprDepth)) +
                   ";\n";
        }
      case 8: {
        const std::string a = "ai[" + Index(5, 0) + "]";
        return in + a + " := " + a + " " + Pick({"+", "-"}) + " " + IntExpr(1) + ";\n";
      }
      case 9:
        switch (Next(5)) {
          case 0:
            return in + "s0 := s0 + IntToStr(" + IntExpr(exprDepth) + ");\n";
          case 1:
            return in + "s0 := Copy(s0 + " + Pick({"'xy'", "s1", "'7'"}) + ", " + Pick({"1", "2"}) + ", 12);\n";
          case 2:
            return in + "s1 := Copy(s0, " + Mod(IntExpr(1), 5) + " + 1, " + std::to_string(Next(4)) + ");\n";
          case 3:
            return in + "s1 := s1 + StrGet(s0, " + Mod(IntExpr(1), "Length(s0)") + " + 1) + 'q';\n";
          default:
            return in + "s0 := s0 + s1 + 'z';\n";
        }
      case 10:
        if (procedures_.empty()) return in + PickOf(ints) + " := " + IntExpr(1) + ";\n";
        if (procedures_.size() > 1 && Chance(40))
          return in + "RecV(" + Mod(IntExpr(1), 5) + ", " + Pick({"i0", "i1", "i2"}) + ");\n";
        if (Chance(25)) return in + "PV(ai[" + Index(5, 1) + "], " + IntExpr(1) + ");\n";  // an element it may take away
        return in + "PV(" + PickOf(ints) + ", " + IntExpr(1) + ");\n";
      case 11:
        if (Chance(30)) return in + "WriteLn(IntToStr(" + IntExpr(1) + ") + s1);\n";
        return in + "i" + std::to_string(Next(3)) + " := " + IntExpr(1) + " mod 1000;\n";
      case 12:
      case 13:
      {
        std::string s = in + "if " + BoolExpr(exprDepth) + " then\n" + Body(level + 1);
        if (Chance(50)) {
          s.resize(s.size() - 2);  // no semicolon before else
          s += "\n" + in + "else\n" + Body(level + 1);
        }
        return s;
      }
      case 14: {
        std::string s = in + "case " + IntExpr(1) + " mod 4 of\n";
        s += in + " 0: " + Body(level + 2);
        s += in + " 1, -1: " + Body(level + 2);
        if (Chance(50)) s += in + " 2: " + Body(level + 2);
        if (Chance(50)) s += in + "else\n" + Body(level + 2);
        return s + in + "end;\n";
      }
      case 15:
        // Arrays are resized in functions too: an element an assignment has
        // found may be taken away by a function its right side calls.
        if (Chance(15)) {
          if (inFunction_ && Chance(50)) return in + Renew();
          // arrays resized: an index that was in range may no longer be
          switch (Next(3)) {
            case 0:
              return in + "SetArrayLength(ai, " + std::to_string(4 + Next(3)) + ");\n";
            case 1:
              return in + "SetArrayLength(g[" + Index(3, 0) + "], " + std::to_string(3 + Next(3)) + ");\n";
            default:
              return in + "SetArrayLength(rp, " + std::to_string(3 + Next(3)) + ");\n";
          }
        }
        if (inFunction_ && Chance(20)) return in + "if " + BoolExpr(1) + " then Exit;\n";
        return in + "begin\n" + Statements(level + 1, 1 + Next(3)) + in + "end;\n";
      default:
        return Loop(level);
    }
  }

  // Every element of an array taken away and made anew (in a function: an
  // element the caller's assignment or var argument found is gone).
  std::string Renew() {
    switch (Next(3)) {
      case 0:
        return "begin SetArrayLength(ai, 0); SetArrayLength(ai, 5); end;\n";
      case 1:
        return "begin SetArrayLength(g, 1); SetArrayLength(g, 3); SetArrayLength(g[1], 4); SetArrayLength(g[2], 4); end;\n";
      default:
        return "begin SetArrayLength(rp, 0); SetArrayLength(rp, 4); end;\n";
    }
  }

  // A statement standing as a body: one statement or a block.
  std::string Body(int level) {
    if (Chance(50)) return Statement(level);
    return Indent(level) + "begin\n" + Statements(level + 1, 1 + Next(3)) + Indent(level) + "end;\n";
  }

  std::string Statements(int level, std::uint32_t count) {
    std::string out;
    for (std::uint32_t i = 0; i < count; ++i) out += Statement(level);
    return out;
  }

  std::string Loop(int level) {
    const std::string in = Indent(level);
    const std::string depth = std::to_string(loopDepth_);
    ++loopDepth_;
    std::string out;
    const std::uint32_t kind = Next(3);
    const std::string counter = (kind == 0 ? "l" : kind == 1 ? "w" : "r") + depth;
    const std::string passes = std::to_string(2 + Next(5));
    if (inFunction_) {
      // A function's loops count with its local "t", which no other of its
      // statements assigns; one loop deep.
      --loopDepth_;
      for (const std::string& c : counters_)
        if (c == "t") return in + "i0 := " + IntExpr(1) + ";\n";
      return in + "for t := 0 to " + passes + " do\n" + FunctionLoopBody(level + 1);
    }
    counters_.push_back(counter);
    const bool wasSimple = simple_;
    if (Chance(40)) simple_ = true;
    if (kind == 0) {
      const std::string from = Chance(25) ? Mod(IntExpr(1), 3) : "0";
      out = in + "for " + counter + " := " + (Chance(70) ? from + " to " + passes : passes + " downto " + from) + " do\n" +
            Body(level + 1);
    } else if (kind == 1) {
      // A block around the counter's start and the loop: it may stand as a body.
      out = in + "begin " + counter + " := 0;\n" + in + "while " + counter + " < " + passes + " do begin\n" +
            Statements(level + 1, 1 + Next(3)) + Indent(level + 1) + counter + " := " + counter + " + 1;\n" + in +
            "end; end;\n";
    } else {
      out = in + "begin " + counter + " := 0;\n" + in + "repeat\n" + Statements(level + 1, 1 + Next(3)) +
            Indent(level + 1) + counter + " := " + counter + " + 1;\n" + in + "until " + counter + " >= " + passes +
            "; end;\n";
    }
    simple_ = wasSimple;
    counters_.pop_back();
    --loopDepth_;
    return out;
  }

  std::string FunctionLoopBody(int level) {
    std::vector<std::string> saved = locals_;
    std::vector<std::string> withoutT;
    for (const std::string& l : locals_)
      if (l != "t") withoutT.push_back(l);
    locals_ = withoutT;
    counters_.push_back("t");
    ++loopDepth_;
    const bool wasSimple = simple_;
    if (Chance(50)) simple_ = true;
    const std::string body = Body(level);
    simple_ = wasSimple;
    --loopDepth_;
    counters_.pop_back();
    locals_ = saved;
    return body;
  }
};

inline std::string MakeRandomScriptProgram(std::uint64_t seed, bool chains = false) {
  return RandomScriptProgram(seed, chains).Make();
}

}  // namespace qz::script
