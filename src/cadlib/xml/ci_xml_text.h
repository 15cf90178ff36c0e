#pragma once
// Text functions beside the XML tree: Base64 between byte strings and text,
// UTF-8 to UTF-16, HTML-style character references, code-page names, node
// references inside texts and small string-list helpers.
#include <cstdint>
#include <string>
#include <vector>

namespace cadlib {

class TciNodeSample;

/// Base64 (RFC 4648 alphabet, '=' padding), lines of 76 characters ended
/// by CR LF; the output ends without a line end unless its last line is full.
std::string EncodeBase64(const std::string& source);
/// Decodes the text, or the lines when there are any; characters outside
/// the alphabet are skipped; a cut last group gives fewer bytes.
std::string DecodeBase64(const std::string& text, const std::vector<std::string>* lines = nullptr);
/// The text's lines, each ended by CR LF, coded; the coded lines each ended
/// by CR LF.
std::string StrEncodeBase64(const std::string& text);
/// The decoded bytes' lines, each ended by CR LF.
std::string StrDecodeBase64(const std::string& text);

/// UTF-8 bytes to UTF-16 (sequences of up to three bytes). With a
/// destination of `maxChars` places: converts, stores a terminating 0 and
/// gives the count + 1; without: counts. -1 for malformed input.
int32_t Utf8ToUni(char16_t* dest, uint32_t maxChars, const char* source, uint32_t sourceLen);

/// References ("&amp;", "&lt;", "&gt;", "&apos;", "&quot;", "&deg;",
/// "&copy;", "&reg;", "&nbsp;") to their characters (toCharacters) or back,
/// exactly as written; the 8-bit characters are those of code page 1252.
void ReplaceWebCode(bool toCharacters, std::string& text);
std::string ReplaceWebCodes(const std::string& text);
std::string ReplaceAnsiCodes(const std::string& text);

/// Code-page names through the code-page table.
bool GetCodePageByName(const std::string& name, int& codePage);
std::string GetCodePageName(int codePage);
bool GetNameByCodePage(int codePage, std::string& name);

/// References to nodes inside texts: byte 1, byte 2, the identity in
/// hexadecimal, byte 1. A reference resolves only to a node that was
/// referenced with GetHandleByNode and still exists.
std::string GetHandleByNode(TciNodeSample* node);
bool IsHandleOfNode(const std::string& text);
TciNodeSample* GetNodeByHandle(const std::string& text);
/// Forgets a node for GetNodeByHandle (called when a node is destroyed).
void ForgetNodeHandle(const TciNodeSample* node);
/// The lines joined, node references replaced by the nodes' texts.
std::string GetFullText(const std::vector<std::string>& lines);

/// Lines split at CR, LF or CR LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);
/// Removes every empty line.
void CheckStringParams(std::vector<std::string>& lines);
/// The separator a list of `text` splits at: `separator` when the text is
/// empty or holds it, else ' ' when `separator` is ',' or the text holds
/// no ',', else ','.
char SetStringsLineBreak(const std::string& text, char separator);
/// Splits the text at the separator; with ' ' the empty items are removed.
std::vector<std::string> SetStringsText(const std::string& text, char separator);

}  // namespace cadlib
