#include "script/engine/script_tokens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/text_cp932.h"
#include "script/engine/script_values.h"

namespace qz::script {

namespace {

struct Keyword {
  const char* Word;
  TScPasToken Token;
};

// Sorted by word; binary search in LookupKeyword.
constexpr Keyword kKeywords[] = {
    {"AND", CSTII_and},         {"ARRAY", CSTII_array},
    {"AS", CSTII_As},           {"BEGIN", CSTII_begin},
    {"BREAK", CSTII_break},     {"CASE", CSTII_case},
    {"CLASS", CSTII_class},     {"CONST", CSTII_const},
    {"CONSTRUCTOR", CSTII_constructor}, {"CONTINUE", CSTII_Continue},
    {"DESTRUCTOR", CSTII_destructor},   {"DIV", CSTII_div},
    {"DO", CSTII_do},           {"DOWNTO", CSTII_downto},
    {"ELSE", CSTII_else},       {"END", CSTII_end},
    {"EXCEPT", CSTII_Except},   {"EXIT", CSTII_exit},
    {"EXTERNAL", CSTII_External}, {"FINALLY", CSTII_Finally},
    {"FOR", CSTII_for},         {"FORWARD", CSTII_Forward},
    {"FUNCTION", CSTII_function}, {"IF", CSTII_if},
    {"IN", CSTII_in},           {"INHERITED", CSTII_inherited},
    {"IS", CSTII_Is},           {"MOD", CSTII_mod},
    {"NOT", CSTII_not},         {"OF", CSTII_of},
    {"OR", CSTII_or},           {"OVERRIDE", CSTII_override},
    {"PRIVATE", CSTII_private}, {"PROCEDURE", CSTII_procedure},
    {"PROGRAM", CSTII_program}, {"PROPERTY", CSTII_property},
    {"PROTECTED", CSTII_protected}, {"PUBLIC", CSTII_public},
    {"PUBLISHED", CSTII_published}, {"RECORD", CSTII_record},
    {"REPEAT", CSTII_repeat},   {"SET", CSTII_set},
    {"SHL", CSTII_shl},         {"SHR", CSTII_shr},
    {"THEN", CSTII_then},       {"TO", CSTII_to},
    {"TRY", CSTII_Try},         {"TYPE", CSTII_type},
    {"UNIT", CSTII_Unit},       {"UNTIL", CSTII_until},
    {"USES", CSTII_uses},       {"VAR", CSTII_var},
    {"VIRTUAL", CSTII_virtual}, {"WHILE", CSTII_while},
    {"WITH", CSTII_with},       {"XOR", CSTII_xor},
};
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 56);

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHex(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads one token at `p`; returns false with the error kind on failure.
bool ScanToken(const char* s, std::size_t n, std::size_t p, std::uint8_t& id, std::size_t& len,
               TSCParserErrorKind& err) {
  auto at = [&](std::size_t k) -> unsigned char { return k < n ? static_cast<unsigned char>(s[k]) : 0; };
  unsigned char c = at(p);
  len = 1;
  switch (c) {
    case 0:
      id = CSTI_EOF;
      len = 0;
      return true;
    case 9: case 10: case 13: case ' ': {
      std::size_t q = p;
      while (at(q) == 9 || at(q) == 10 || at(q) == 13 || at(q) == ' ') ++q;
      id = CSTIINT_WhiteSpace;
      len = q - p;
      return true;
    }
    case '$': {
      std::size_t q = p + 1;
      while (IsHex(at(q))) ++q;
      id = CSTI_HexInt;
      len = q - p;
      return true;
    }
    case '#': {
      std::size_t q = p + 1;
      if (at(q) == '$') {
        ++q;
        while (IsLetter(at(q)) || IsDigit(at(q))) ++q;
      } else {
        while (IsDigit(at(q))) ++q;
        if (IsLetter(at(q))) {
          err = iCharError;
          return false;
        }
      }
      id = CSTI_Char;
      len = q - p;
      return true;
    }
    case '\'': {
      std::size_t q = p + 1;
      while (at(q) != '\'') {
        if (at(q) == 0 || at(q) == 10 || at(q) == 13) {
          err = iStringError;
          return false;
        }
        ++q;
      }
      id = CSTI_String;
      len = q + 1 - p;
      return true;
    }
    case '{': {
      std::size_t q = p + 1;
      // A Japanese character's second byte may be '}' (マ is 0x83 0x7D): a
      // lead byte takes the next byte with it.
      while (at(q) != '}') {
        if (at(q) == 0) {
          err = iCommentError;
          return false;
        }
        q += platform::IsLeadByte(at(q)) && at(q + 1) != 0 ? 2 : 1;
      }
      id = CSTIINT_Comment;
      len = q + 1 - p;
      return true;
    }
    case '(':
      if (at(p + 1) == '*') {
        std::size_t q = p + 2;
        while (!(at(q) == '*' && at(q + 1) == ')')) {
          if (at(q) == 0) {
            err = iCommentError;
            return false;
          }
          ++q;
        }
        id = CSTIINT_Comment;
        len = q + 2 - p;
        return true;
      }
      id = CSTI_OpenRound;
      return true;
    case '/':
      if (at(p + 1) == '/') {
        std::size_t q = p + 2;
        while (at(q) != 10 && at(q) != 13) {
          if (at(q) == 0) {
            err = iCommentError;
            return false;
          }
          ++q;
        }
        ++q;
        if (at(q) == 10 || at(q) == 13) ++q;
        id = CSTIINT_Comment;
        len = q - p;
        return true;
      }
      id = CSTI_Divide;
      return true;
    case ':':
      if (at(p + 1) == '=') { id = CSTI_Assignment; len = 2; } else id = CSTI_Colon;
      return true;
    case '<':
      if (at(p + 1) == '=') { id = CSTI_LessEqual; len = 2; }
      else if (at(p + 1) == '>') { id = CSTI_NotEqual; len = 2; }
      else id = CSTI_Less;
      return true;
    case '>':
      if (at(p + 1) == '=') { id = CSTI_GreaterEqual; len = 2; } else id = CSTI_Greater;
      return true;
    case ')': id = CSTI_CloseRound; return true;
    case '[': id = CSTI_OpenBlock; return true;
    case ']': id = CSTI_CloseBlock; return true;
    case ',': id = CSTI_Comma; return true;
    case '.': id = CSTI_Period; return true;
    case ';': id = CSTI_SemiColon; return true;
    case '=': id = CSTI_Equal; return true;
    case '+': id = CSTI_Plus; return true;
    case '-': id = CSTI_Minus; return true;
    case '*': id = CSTI_Multiply; return true;
    case '@': id = CSTI_AddressOf; return true;
    case '^': id = CSTI_Dereference; return true;
    default:
      break;
  }
  if (IsLetter(c)) {
    std::size_t q = p;
    while (IsLetter(at(q)) || IsDigit(at(q))) ++q;
    len = q - p;
    std::string word = FastUpperCase(std::string_view(s + p, std::min<std::size_t>(len, 255)));
    id = LookupKeyword(word);
    return true;
  }
  if (IsDigit(c)) {
    std::size_t q = p;
    bool real = false;
    while (IsDigit(at(q))) ++q;
    if (at(q) == '.' && at(q - 1) >= '0' && at(q - 1) <= '9') {
      real = true;
      ++q;
      while (IsDigit(at(q))) ++q;
    }
    if ((at(q) == 'E' || at(q) == 'e') &&
        (IsDigit(at(q + 1)) || ((at(q + 1) == '+' || at(q + 1) == '-') && IsDigit(at(q + 2))))) {
      real = true;
      q += 2;
      while (IsDigit(at(q))) ++q;
    }
    len = q - p;
    // A whole number past the 32-bit integers is kept as a real number
    // (reading it as an integer would give 0).
    if (!real) {
      std::size_t first = p;
      while (first + 1 < q && s[first] == '0') ++first;
      real = q - first > 10 || (q - first == 10 && std::string_view(s + first, 10) > "2147483647");
    }
    id = real ? CSTI_Real : CSTI_Integer;
    return true;
  }
  err = iSyntaxError;
  return false;
}

// A decimal or $hex literal as a 32-bit signed integer; 0 when it does not convert.
std::int32_t IntLiteral(const std::string& text) {
  if (!text.empty() && text[0] == '$') {
    if (text.size() < 2 || text.size() > 9) return 0;
    return static_cast<std::int32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
  }
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > 2147483647LL) return 0;
  return static_cast<std::int32_t>(v);
}

// The number a literal token stands for, read once.
long double TokenNumber(std::uint8_t id, const std::string& text) {
  if (id == CSTI_Real) return StrToReal(text);
  if (id == CSTI_Integer || id == CSTI_HexInt) return IntLiteral(text);
  return 0;
}

bool HasText(std::uint8_t id) { return id == CSTI_Identifier || (id >= CSTI_Integer && id <= CSTI_HexInt); }

}  // namespace

TScPasToken LookupKeyword(std::string_view w) {
  int lo = 0, hi = 55;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = w.compare(kKeywords[mid].Word);
    if (c == 0) return kKeywords[mid].Token;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return CSTI_Identifier;
}

std::string_view KeywordName(std::uint8_t token) {
  for (const auto& k : kKeywords)
    if (k.Token == token) return k.Word;
  return {};
}

bool TScPascalParser::SetText(std::string_view text, TSCParserError& error) {
  tokens_.clear();
  cur_ = -1;
  const std::size_t nul = text.find('\0');
  const std::size_t n = nul == std::string_view::npos ? text.size() : nul;
  const char* s = text.data();
  std::size_t p = 0;
  error = TSCParserError{};
  for (;;) {
    std::uint8_t id = 0;
    std::size_t len = 0;
    TSCParserErrorKind kind = iNoError;
    if (!ScanToken(s, n, p, id, len, kind)) {
      error.Kind = kind;
      error.Position = static_cast<int>(p);
      tokens_.clear();
      return false;
    }
    if (id != CSTIINT_WhiteSpace && id != CSTIINT_Comment) {
      TSCToken t;
      t.Pos = static_cast<int>(p);
      t.Id = id;
      if (id == CSTI_Identifier) {
        t.Text = FastUpperCase(std::string_view(s + p, len));
        t.Hash = MKHash(t.Text);
      }
      else if (HasText(id)) t.Text.assign(s + p, len);
      t.Number = TokenNumber(id, t.Text);
      if (t.Id == CSTI_Integer || t.Id == CSTI_HexInt) t.Int = static_cast<std::int32_t>(t.Number);
      tokens_.push_back(std::move(t));
    }
    if (id == CSTI_EOF) break;
    p += len;
  }
  cur_ = 0;
  return true;
}

const std::string& TScPascalParser::GetToken() const {
  static const std::string kEmpty;
  return cur_ >= 0 ? tokens_[cur_].Text : kEmpty;
}

int TScPascalParser::GetCurrTokenPos() const {
  if (cur_ >= 0) return tokens_[cur_].Pos;
  if (!tokens_.empty()) return tokens_.back().Pos;
  return 0;
}

void TScPascalParser::SetCurrTokenPos(int position) {
  auto it = std::upper_bound(tokens_.begin(), tokens_.end(), position,
                             [](int pos, const TSCToken& t) { return pos < t.Pos; });
  cur_ = static_cast<int>(it - tokens_.begin()) - 1;
}

bool TScPascalParser::GetData(std::string& image) const {
  image.assign("\x00SFI", 4);
  for (const TSCToken& t : tokens_) {
    image += mi2s(static_cast<std::uint32_t>(t.Pos));
    image.push_back(static_cast<char>(t.Id));
    if (HasText(t.Id)) {
      image += mi2s(static_cast<std::uint32_t>(t.Text.size()));
      image += t.Text;
    }
  }
  return true;
}

bool TScPascalParser::SetData(std::string_view image) {
  tokens_.clear();
  cur_ = -1;
  if (image.size() < 4 || image.substr(0, 4) != std::string_view("\x00SFI", 4)) return false;
  std::size_t p = 4;
  while (p < image.size()) {
    if (p + 5 > image.size()) return false;
    TSCToken t;
    t.Pos = ms2i(image.substr(p));
    t.Id = static_cast<std::uint8_t>(image[p + 4]);
    p += 5;
    if (HasText(t.Id)) {
      if (p + 4 > image.size()) return false;
      std::uint32_t len = static_cast<std::uint32_t>(ms2i(image.substr(p)));
      p += 4;
      if (len > image.size() - p) return false;
      t.Text.assign(image.substr(p, len));
      if (t.Id == CSTI_Identifier) t.Hash = MKHash(t.Text);
      t.Number = TokenNumber(t.Id, t.Text);
      if (t.Id == CSTI_Integer || t.Id == CSTI_HexInt) t.Int = static_cast<std::int32_t>(t.Number);
      p += len;
    }
    tokens_.push_back(std::move(t));
  }
  cur_ = tokens_.empty() ? -1 : 0;
  return true;
}

// ---- TScList --------------------------------------------------------------

namespace {
int RoundUp32(int n) { return (n + 31) / 32 * 32; }
}  // namespace

void TScList::Changed() {
  if (++changes_ > 128) Recreate();
}

void TScList::Add(void* item) {
  if (Count() >= capacity_) capacity_ += 32;
  items_.push_back(item);
  Changed();
}

void TScList::AddBlock(void* const* items, int n) {
  if (n <= 0) return;
  if (capacity_ < Count() + n) capacity_ += RoundUp32(n);
  items_.insert(items_.end(), items, items + n);
  Changed();
}

void TScList::Insert(void* item, int index) {
  if (index < 0 || index > Count()) return;
  items_.insert(items_.begin() + index, item);
  capacity_ = std::max(64, RoundUp32(Count()));
  changes_ = 0;
}

void TScList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  Changed();
}

void TScList::Remove(void* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) Delete(static_cast<int>(it - items_.begin()));
}

void* TScList::GetItem(int index) const { return index >= 0 && index < Count() ? items_[index] : nullptr; }

void TScList::SetItem(int index, void* item) {
  if (index >= 0 && index < Count()) items_[index] = item;
}

void TScList::Clear() {
  items_.clear();
  Recreate();
}

void TScList::Recreate() {
  changes_ = 0;
  capacity_ = std::max(64, RoundUp32(Count()));
  items_.shrink_to_fit();
  items_.reserve(static_cast<std::size_t>(capacity_));
}

}  // namespace qz::script
