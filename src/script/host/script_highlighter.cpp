#include "script/host/script_highlighter.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/font_spec.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {

const char* const kKeys[] = {
    "and", "array", "begin", "Boolean", "Break", "case", "Chr", "const", "Dec", "div", "Do", "Double",
    "downto", "else", "end", "exit", "False", "for", "function", "if", "in", "Inc", "Integer", "mod",
    "nil", "not", "of", "or", "Procedure", "Program", "Real", "record", "repeat", "Result", "set", "String",
    "Text", "then", "to", "True", "type", "unit", "until", "uses", "var", "while", "with"};

const char* const kFunctionKeys[] = {
    "Abs", "ActiveLayer", "ActivePage", "AddCheckBox", "AddEdit", "AddImage", "AddLabel", "AnglCheck",
    "AnsiLowerCase", "AnsiUpperCase", "Arc", "ArcArcCross", "ArcCos", "ArcInner", "ArcSin", "ArcTan", "ArcTan2",
    "ArrowText", "Beep", "CheckBoxChecked", "Circle", "Clear", "Color", "CompareStr", "CompareText", "ContInfo",
    "Continue", "ContSeek", "Copy", "Cos", "Create", "DebFloat", "DebInt", "DebStr", "Delay", "Delete",
    "DimDistance", "DimHorizon", "DimVertical", "Distance", "EditorCrear", "EditorDelete", "EditorGetCaption",
    "EditorInsert", "EditorLength", "EditorRead", "EditorSave", "EditorSetCaption", "EditorWrite", "EncodeDate",
    "EncodeTime", "EntityCount", "Erase", "Exp", "FindFirst", "FindNext", "FindTrapFirst", "FindTrapNext",
    "FloatToStr", "FloatToStrF", "Format", "FormatDateTime", "Frac", "Free", "GetActiveLayer", "GetActivePage",
    "GetArcInfo", "GetArrayLength", "GetDimParmA", "GetDimParmB", "GetDimParmC", "GetDimParmD", "GetDimParmE",
    "GetDimParmF", "GetDimScale", "GetDlgText", "GetEntitie", "GetLayerMax", "GetLayerName", "GetLineInfo",
    "GetLineType", "GetLineWidth", "GetLocalX", "GetLocalY", "GetMax", "GetMousePos", "GetPageLayer", "GetPageMax",
    "GetpageName", "GetPenNo", "GetPos", "GetReal", "GetScale", "GetSysLineType", "GetSysLineWidth", "GetSysPenNo",
    "GetText", "HanToZen", "Hit", "HoleInfo", "Hot", "HotLayer", "IncMonth", "InitDlg", "InitEditor", "InputFloat",
    "InputInt", "inputStr", "Insert", "IntToHex", "IntToStr", "IntToStrF", "Length", "Line", "LineArcCross",
    "LineInner", "LineLineCross", "LineType", "LineWidth", "Log", "LowerCase", "Message", "MsgBox", "NcTag", "Now",
    "OkMsgBox", "OpenEditor", "PenNo", "Pi", "Point", "Pos", "PosToAngl", "PutText", "PutTextSize", "Randomize",
    "Readln", "Rondom", "Rotation", "Round", "ScanHole", "SetArrayLength", "SetAttrib", "SetEntitie", "SetLineType",
    "SetLineWidth", "SetPenNo", "SetTrap", "ShowDlg", "Sin", "Sqr", "Sqrt", "StringList", "StringOfChar",
    "StringReplace", "StrToFloat", "StrToInt", "StrToIntDef", "Symbol", "Tan", "Time", "TimeToStr", "Trim", "Trunc",
    "UpperCase", "Vector", "Write", "Writeln", "ZenToHan"};

bool IdentChar(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
int HashValue(unsigned char c) {
  if (!IdentChar(c)) return 0;
  return std::toupper(c) - 64;
}
int WordHash(std::string_view w) {
  int h = 0;
  for (unsigned char c : w) h += HashValue(c);
  return h;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct Slot {
  const char* Word;
  ScriptTokenKind Kind;
};

// The keyword slots by hash (0-201); function keys first, so that words in
// both lists (Frac, Delete) are function keys.
const std::array<std::vector<Slot>, 202>& Slots() {
  static const std::array<std::vector<Slot>, 202> slots = [] {
    std::array<std::vector<Slot>, 202> s;
    for (const char* w : kFunctionKeys) {
      const int h = WordHash(w);
      if (h <= 201) s[static_cast<std::size_t>(h)].push_back({w, ScriptTokenKind::tkFunctionKeys});
    }
    for (const char* w : kKeys) {
      const int h = WordHash(w);
      if (h <= 201) s[static_cast<std::size_t>(h)].push_back({w, ScriptTokenKind::tkKey});
    }
    return s;
  }();
  return slots;
}

}  // namespace

ScriptHighlighter::ScriptHighlighter() = default;

std::string ScriptHighlighter::GetKeyWords() {
  std::vector<std::string> words(std::begin(kKeys), std::end(kKeys));
  words.insert(words.end(), std::begin(kFunctionKeys), std::end(kFunctionKeys));
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::stable_sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  words.erase(std::unique(words.begin(), words.end(), [&](const std::string& a, const std::string& b) { return upper(a) == upper(b); }),
              words.end());
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : ",") + w;
  return out;
}

namespace {
// The attributes in the order they are made; identifiers are black and
// spaces too, as the script window sets them.
const ScriptAttribute kAttributes[] = {
    {"Comment", 0x008080, platform::fsItalic},  {"FunctionKeys", 0xFF0000, platform::fsBold},
    {"Identifier", 0x000000, 0},                {"Reserved Word", 0x008000, platform::fsBold},
    {"Space", 0x000000, 0},                     {"String", 0x000080, platform::fsBold},
};
enum { kAttrComment, kAttrFunctionKeys, kAttrIdentifier, kAttrKey, kAttrSpace, kAttrString };
}  // namespace

const ScriptAttribute* ScriptHighlighter::AttributeOf(ScriptTokenKind kind) {
  switch (kind) {
    case ScriptTokenKind::tkComment: return &kAttributes[kAttrComment];
    case ScriptTokenKind::tkFunctionKeys: return &kAttributes[kAttrFunctionKeys];
    case ScriptTokenKind::tkKey: return &kAttributes[kAttrKey];
    case ScriptTokenKind::tkString: return &kAttributes[kAttrString];
    case ScriptTokenKind::tkSpace: return &kAttributes[kAttrSpace];
    case ScriptTokenKind::tkIdentifier:
    case ScriptTokenKind::tkUnknown: return &kAttributes[kAttrIdentifier];
    case ScriptTokenKind::tkNull: break;
  }
  return nullptr;
}

void ScriptHighlighter::Attribute(ScriptTokenKind kind, std::uint32_t& color, unsigned& style) {
  const ScriptAttribute* a = AttributeOf(kind);
  color = a ? a->Color : 0x000000;
  style = a ? a->Style : 0;
}

const ScriptAttribute* ScriptHighlighter::GetDefaultAttribute(int index) {
  switch (index) {
    case SYN_ATTR_COMMENT: return &kAttributes[kAttrComment];
    case SYN_ATTR_IDENTIFIER: return &kAttributes[kAttrIdentifier];
    case SYN_ATTR_KEYWORD: return &kAttributes[kAttrKey];
    case SYN_ATTR_STRING: return &kAttributes[kAttrString];
    case SYN_ATTR_WHITESPACE: return &kAttributes[kAttrSpace];
    default: return nullptr;
  }
}

std::string ScriptHighlighter::GetIdentChars() {
  std::string chars;
  for (char c = 'A'; c <= 'Z'; ++c) chars += c;
  chars += '_';
  for (char c = 'a'; c <= 'z'; ++c) chars += c;
  return chars;
}

std::string ScriptHighlighter::GetSampleSource() {
  return platform::Jp("{ 長穴作図サンプルプログラム\r\n") +
         "  QZCAD8  2001/02/08 }\r\n"
         "Program LongHole;\r\n"
         "var\r\n"
         "  x, y, w, l, a, r: Double;\r\n"
         "  centre: Boolean;\r\n"
         "begin\r\n"
         "  InitDlg;\r\n"
         "  AddImage(8, 8, 'longhole.bmp');\r\n"
         "  AddLabel(120, 8, 80, 20, 'Width');\r\n"
         "  AddEdit(1, 200, 8, 80, 20, '10');\r\n"
         "  AddLabel(120, 36, 80, 20, 'Length');\r\n"
         "  AddEdit(2, 200, 36, 80, 20, '30');\r\n"
         "  AddLabel(120, 64, 80, 20, 'Angle');\r\n"
         "  AddEdit(3, 200, 64, 80, 20, '0');\r\n"
         "  AddCheckBox(1, 120, 92, True, 'Centre lines');\r\n"
         "  if not ShowDlg(300, 160, 'Long hole') then exit;\r\n"
         "  w := StrToFloat(GetDlgText(1));\r\n"
         "  l := StrToFloat(GetDlgText(2));\r\n"
         "  a := StrToFloat(GetDlgText(3));\r\n"
         "  centre := CheckBoxChecked(1);\r\n"
         "  r := w / 2;\r\n"
         "  while GetPos(x, y) do\r\n"
         "  begin\r\n"
         "    Rotation(x, y, a);  // the slot turned about the picked point\r\n"
         "    Line(x - l / 2 + r, y + r, x + l / 2 - r, y + r);\r\n"
         "    Line(x - l / 2 + r, y - r, x + l / 2 - r, y - r);\r\n"
         "    Arc(x + l / 2 - r, y, r, 270, 90);\r\n"
         "    Arc(x - l / 2 + r, y, r, 90, 270);\r\n"
         "    if centre then\r\n"
         "    begin\r\n"
         "      LineType(3);\r\n"
         "      Line(x - l / 2 - r, y, x + l / 2 + r, y);\r\n"
         "      Line(x - l / 2 + r, y - w, x - l / 2 + r, y + w);\r\n"
         "      LineType(1);\r\n"
         "    end;\r\n"
         "    Rotation(0, 0, 0);\r\n"
         "  end;\r\n"
         "end.\r\n";
}

void ScriptHighlighter::SetLine(const std::string& line, int lineNumber) {
  line_ = line;
  line_number_ = lineNumber;
  pos_ = 0;
  Next();
}

ScriptTokenKind ScriptHighlighter::WordKind(int start, int length) const {
  const std::string_view w(line_.data() + start, static_cast<std::size_t>(length));
  const int h = WordHash(w);
  if (h > 201) return ScriptTokenKind::tkIdentifier;
  for (const Slot& s : Slots()[static_cast<std::size_t>(h)])
    if (SameIgnoringCase(w, s.Word)) return s.Kind;
  return ScriptTokenKind::tkIdentifier;
}

void ScriptHighlighter::ContinueComment(bool brace) {
  const int n = static_cast<int>(line_.size());
  if (pos_ >= n) {
    kind_ = ScriptTokenKind::tkNull;
    return;
  }
  if (line_[static_cast<std::size_t>(pos_)] == '\n' || line_[static_cast<std::size_t>(pos_)] == '\r') {
    kind_ = ScriptTokenKind::tkSpace;
    ++pos_;
    return;
  }
  kind_ = ScriptTokenKind::tkComment;
  while (pos_ < n) {
    if (brace && line_[static_cast<std::size_t>(pos_)] == '}') {
      ++pos_;
      range_ = rsUnKnown;
      return;
    }
    if (!brace && line_[static_cast<std::size_t>(pos_)] == '*' && pos_ + 1 < n && line_[static_cast<std::size_t>(pos_ + 1)] == ')') {
      pos_ += 2;
      range_ = rsUnKnown;
      return;
    }
    ++pos_;
  }
}

void ScriptHighlighter::Next() {
  start_ = pos_;
  if (range_ == rsBraceComment) return ContinueComment(true);
  if (range_ == rsCStyleComment) return ContinueComment(false);
  range_ = rsUnKnown;
  const int n = static_cast<int>(line_.size());
  const unsigned char c = pos_ < n ? static_cast<unsigned char>(line_[static_cast<std::size_t>(pos_)]) : 0;
  auto at = [&](int p) { return p < n ? static_cast<unsigned char>(line_[static_cast<std::size_t>(p)]) : 0; };
  if (c == 0) {
    kind_ = ScriptTokenKind::tkNull;
  } else if (c == 10) {
    kind_ = ScriptTokenKind::tkSpace;
    ++pos_;
  } else if (c == 13) {
    kind_ = ScriptTokenKind::tkSpace;
    ++pos_;
    if (at(pos_) == 10) ++pos_;
  } else if (c <= 32) {
    kind_ = ScriptTokenKind::tkSpace;
    while (at(pos_) >= 1 && at(pos_) <= 32) ++pos_;
  } else if (c == '\'') {
    kind_ = ScriptTokenKind::tkString;
    ++pos_;
    while (pos_ < n && at(pos_) != '\'') ++pos_;
    if (pos_ < n) ++pos_;
  } else if (c == '(' && at(pos_ + 1) == '*') {
    range_ = rsCStyleComment;
    pos_ += 2;
    ContinueComment(false);
    kind_ = ScriptTokenKind::tkComment;
  } else if (c == '/' && at(pos_ + 1) == '/') {
    kind_ = ScriptTokenKind::tkComment;
    pos_ = n;
  } else if (c == '{') {
    range_ = rsBraceComment;
    ++pos_;
    ContinueComment(true);
    kind_ = ScriptTokenKind::tkComment;
  } else if (IdentChar(c)) {
    while (IdentChar(at(pos_))) ++pos_;
    kind_ = WordKind(start_, pos_ - start_);
  } else if (c == '(' || c == '/') {
    kind_ = ScriptTokenKind::tkIdentifier;
    ++pos_;
  } else {
    kind_ = ScriptTokenKind::tkUnknown;
    pos_ += (platform::IsLeadByte(c) && pos_ + 1 < n) ? 2 : 1;
  }
}

std::vector<platform::HighlightToken> ScriptHighlighter::ScanLine(const std::string& line, int& range) {
  range_ = (range == rsBraceComment || range == rsCStyleComment) ? range : rsUnKnown;
  SetLine(line, 0);
  std::vector<platform::HighlightToken> tokens;
  while (!GetEol()) {
    platform::HighlightToken t;
    t.Start = start_;
    t.Length = pos_ - start_;
    Attribute(kind_, t.Color, t.Style);
    tokens.push_back(t);
    Next();
  }
  range = range_;
  return tokens;
}

}  // namespace qz
