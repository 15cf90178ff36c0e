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
  int GetRange() const { return range_; }
  void SetRange(int range) { range_ = range; }
  void ResetRange() { range_ = rsUnKnown; }

  /// All words coloured, comma-separated, in alphabetical order ignoring case.
  static std::string GetKeyWords();
  /// The colour (0x00BBGGRR) and style of a token kind.
  static void Attribute(ScriptTokenKind kind, std::uint32_t& color, unsigned& style);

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
