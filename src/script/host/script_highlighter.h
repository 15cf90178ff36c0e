#pragma once
// The script editor's highlighter: comments, strings, the key words of the
// script language and the names of the functions scripts call, scanned one
// line at a time; brace and parenthesis comments carry over line ends.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_editor.h"

namespace qz {

enum class ScriptTokenKind { tkComment, tkFunctionKeys, tkIdentifier, tkKey, tkNull, tkSpace, tkString, tkUnknown };
enum ScriptRange : int { rsUnKnown = 0, rsCppComment, rsBraceComment, rsCStyleComment, rsString };

/// A colour attribute of the highlighter: its storage name, colour
/// (0x00BBGGRR) and font style (platform::fs... bits).
struct ScriptAttribute {
  const char* Name;
  std::uint32_t Color;
  unsigned Style;
};

/// The editor's indexes of its default attributes.
enum ScriptDefaultAttribute : int {
  SYN_ATTR_COMMENT = 0,
  SYN_ATTR_IDENTIFIER = 1,
  SYN_ATTR_KEYWORD = 2,
  SYN_ATTR_STRING = 3,
  SYN_ATTR_WHITESPACE = 4
};

class ScriptHighlighter : public platform::Highlighter {
 public:
  ScriptHighlighter();

  // The scanner, as the editor drives it.
  void SetLine(const std::string& line, int lineNumber);
  void Next();
  bool GetEol() const { return kind_ == ScriptTokenKind::tkNull; }
  std::string GetToken() const { return line_.substr(static_cast<std::size_t>(start_), static_cast<std::size_t>(pos_ - start_)); }
  int GetTokenPos() const { return start_; }
  ScriptTokenKind GetTokenKind() const { return kind_; }
  ScriptTokenKind GetTokenID() const { return kind_; }
  /// The attribute of the current token; nil at the end of the line.
  const ScriptAttribute* GetTokenAttribute() const { return AttributeOf(kind_); }
  int GetRange() const { return range_; }
  void SetRange(int range) { range_ = range; }
  void ResetRange() { range_ = rsUnKnown; }

  /// All words coloured, comma-separated, in alphabetical order ignoring case.
  static std::string GetKeyWords();
  /// The colour (0x00BBGGRR) and style of a token kind.
  static void Attribute(ScriptTokenKind kind, std::uint32_t& color, unsigned& style);
  /// The attribute of a token kind (identifiers and unknown tokens share
  /// one); nil for the end of the line.
  static const ScriptAttribute* AttributeOf(ScriptTokenKind kind);

  // What the editor's options ask of a highlighter.
  /// By the editor's index (`ScriptDefaultAttribute`): comment, identifier,
  /// key word, string, space; nil for any other index.
  static const ScriptAttribute* GetDefaultAttribute(int index);
  /// The characters of a word: "A" to "Z", "_" and "a" to "z".
  static std::string GetIdentChars();
  /// A script to show the colours on: a slot-drawing program.
  static std::string GetSampleSource();
  /// The language's name: none.
  static std::string GetLanguageName() { return {}; }
  /// The file filter of the editor's open dialog, and whether it differs
  /// from the default one (so that options storing it keep it).
  static constexpr const char* kDefaultFilter = "All files (*.*)|*.*";
  std::string DefaultFilter = kDefaultFilter;
  bool IsFilterStored() const { return DefaultFilter != kDefaultFilter; }

  std::vector<platform::HighlightToken> ScanLine(const std::string& line, int& range) override;

 private:
  void ContinueComment(bool brace);
  ScriptTokenKind WordKind(int start, int length) const;
  std::string line_;
  int line_number_ = 0;
  int start_ = 0, pos_ = 0;
  ScriptTokenKind kind_ = ScriptTokenKind::tkNull;
  int range_ = rsUnKnown;
};

}  // namespace qz
