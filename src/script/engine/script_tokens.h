#pragma once
// The script tokenizer (text -> token list, walked by index by the loader and
// the executor), its precompiled token image, and the growable pointer list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz::script {

enum TScPasToken : std::uint8_t {
  CSTIINT_Comment = 0, CSTIINT_WhiteSpace, CSTI_EOF, CSTI_Identifier, CSTI_SemiColon, CSTI_Comma,
  CSTI_Period, CSTI_Colon, CSTI_OpenRound, CSTI_CloseRound, CSTI_OpenBlock, CSTI_CloseBlock,
  CSTI_Assignment, CSTI_Equal, CSTI_NotEqual, CSTI_Greater, CSTI_GreaterEqual, CSTI_Less,
  CSTI_LessEqual, CSTI_Plus, CSTI_Minus, CSTI_Divide, CSTI_Multiply, CSTI_Integer, CSTI_Real,
  CSTI_String, CSTI_Char, CSTI_HexInt, CSTI_AddressOf, CSTI_Dereference,
  CSTII_and = 30, CSTII_array, CSTII_begin, CSTII_case, CSTII_const, CSTII_div, CSTII_do, CSTII_downto,
  CSTII_else, CSTII_end, CSTII_for, CSTII_function, CSTII_if, CSTII_in, CSTII_mod, CSTII_not, CSTII_of,
  CSTII_or, CSTII_procedure, CSTII_program, CSTII_repeat, CSTII_record, CSTII_set, CSTII_shl, CSTII_shr,
  CSTII_then, CSTII_to, CSTII_type, CSTII_until, CSTII_uses, CSTII_var, CSTII_while, CSTII_with,
  CSTII_xor, CSTII_exit, CSTII_break, CSTII_class, CSTII_constructor, CSTII_destructor, CSTII_inherited,
  CSTII_private, CSTII_public, CSTII_published, CSTII_protected, CSTII_property, CSTII_virtual,
  CSTII_override, CSTII_As, CSTII_Is, CSTII_Unit, CSTII_Continue, CSTII_Try, CSTII_Except,
  CSTII_Finally, CSTII_External, CSTII_Forward,
};

enum TSCParserErrorKind : std::uint8_t { iNoError = 0, iCommentError, iStringError, iCharError, iSyntaxError };

struct TSCParserError {
  TSCParserErrorKind Kind = iNoError;
  int Position = 0;
};

struct TSCToken {
  int Pos = 0;
  std::uint8_t Id = CSTI_EOF;
  std::uint32_t Hash = 0;  // MKHash of Text for identifiers
  std::string Text;
  long double Number = 0;  // value of a number literal, read once
  std::int32_t Int = 0;    // Number converted to a 32-bit integer, once
};

/// The keyword token of an upper-case word, or CSTI_Identifier.
TScPasToken LookupKeyword(std::string_view upperWord);
/// The upper-case word of a keyword token; empty for any other token.
std::string_view KeywordName(std::uint8_t token);

class TScPascalParser {
 public:
  bool SetText(std::string_view text, TSCParserError& error);
  /// Releases the tokens; with them goes the current token (an index into
  /// no tokens would read one that is gone).
  void Clear() {
    tokens_.clear();
    cur_ = -1;
  }
  void Next() {
    if (cur_ >= 0 && cur_ + 1 < static_cast<int>(tokens_.size())) ++cur_;
    else cur_ = -1;
  }
  std::uint8_t CurrTokenID() const { return cur_ >= 0 ? tokens_[cur_].Id : std::uint8_t(CSTI_EOF); }
  const std::string& GetToken() const;
  std::uint32_t GetTokenHash() const { return cur_ >= 0 ? tokens_[cur_].Hash : 0; }
  long double GetTokenNumber() const { return cur_ >= 0 ? tokens_[cur_].Number : 0; }
  std::int32_t GetTokenInt() const { return cur_ >= 0 ? tokens_[cur_].Int : 0; }
  int GetCurrTokenPos() const;
  void SetCurrTokenPos(int position);
  /// The token after the current one (CSTI_EOF past the end).
  std::uint8_t PeekTokenID() const {
    return cur_ >= 0 && cur_ + 1 < static_cast<int>(tokens_.size()) ? tokens_[cur_ + 1].Id
                                                                    : std::uint8_t(CSTI_EOF);
  }
  int CurrentIndex() const { return cur_; }
  void SetCurrentIndex(int index) { cur_ = index >= 0 && index < static_cast<int>(tokens_.size()) ? index : -1; }
  /// SetCurrentIndex of an index known to be a token's (one a compiled
  /// statement found in this token list).
  void MoveTo(int index) { cur_ = index; }
  const std::vector<TSCToken>& Tokens() const { return tokens_; }

  bool GetData(std::string& image) const;
  bool SetData(std::string_view image);

 private:
  std::vector<TSCToken> tokens_;
  int cur_ = -1;
};

/// The growable list of untyped pointers with its own growth and compaction
/// rules (steps of 32, compaction on every 129th change).
class TScList {
 public:
  TScList() { items_.reserve(16); capacity_ = 16; }
  void Add(void* item);
  void AddBlock(void* const* items, int n);
  void Insert(void* item, int index);
  void Delete(int index);
  void Remove(void* item);
  void* GetItem(int index) const;
  void SetItem(int index, void* item);
  int Count() const { return static_cast<int>(items_.size()); }
  int Capacity() const { return capacity_; }
  void Clear();
  void Recreate();

 private:
  void Changed();
  std::vector<void*> items_;
  int capacity_ = 16;
  unsigned changes_ = 0;
};

}  // namespace qz::script
