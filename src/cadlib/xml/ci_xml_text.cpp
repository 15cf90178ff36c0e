#include "cadlib/xml/ci_xml_text.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "cadlib/base/ci_unicode.h"
#include "cadlib/xml/ci_xml.h"
#include "cadlib/xml/ci_xml_values.h"

namespace cadlib {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int AlphabetValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

const std::pair<const char*, const char*> kReferences[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""},
    {"&deg;", "\xB0"}, {"&copy;", "\xA9"}, {"&reg;", "\xAE"}, {"&nbsp;", " "}};

void ReplaceExact(std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  std::size_t start = 0, at;
  while ((at = text.find(from, start)) != std::string::npos) {
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

struct NodeHandles {
  std::unordered_map<uint32_t, TciNodeSample*> byId;
  std::unordered_map<const TciNodeSample*, uint32_t> byNode;
  uint32_t next = 0x100;  // two hexadecimal digits at least: shorter texts read as 0
};
NodeHandles& Handles() {
  static NodeHandles h;
  return h;
}

}  // namespace

std::string EncodeBase64(const std::string& source) {
  std::string out;
  int lineCount = 0;
  for (std::size_t block = 0; block < source.size(); block += 510) {
    std::size_t end = std::min(source.size(), block + 510);
    for (std::size_t i = block; i < end; i += 3) {
      std::size_t n = std::min<std::size_t>(3, end - i);
      uint32_t b0 = uint8_t(source[i]);
      uint32_t b1 = n > 1 ? uint8_t(source[i + 1]) : 0;
      uint32_t b2 = n > 2 ? uint8_t(source[i + 2]) : 0;
      out += kAlphabet[b0 >> 2];
      out += kAlphabet[(b0 & 3) << 4 | b1 >> 4];
      out += n > 1 ? kAlphabet[(b1 & 15) << 2 | b2 >> 6] : '=';
      out += n > 2 ? kAlphabet[b2 & 63] : '=';
      lineCount += 4;
      if (lineCount > 75) {
        out += "\r\n";
        lineCount = 0;
      }
    }
  }
  return out;
}

std::string DecodeBase64(const std::string& text, const std::vector<std::string>* lines) {
  std::string source;
  if (lines && !lines->empty()) {
    for (const std::string& l : *lines) source += l;
  } else {
    source = text;
  }
  std::string out;
  std::size_t pos = 0;
  auto next = [&]() -> int {
    while (pos < source.size()) {
      int v = AlphabetValue(source[pos++]);
      if (v >= 0) return v;
    }
    return -1;
  };
  while (true) {
    int real = 0;
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      int v = next();
      if (v >= 0) ++real;
      bits = bits << 6 | uint32_t(v < 0 ? 0 : v);
    }
    char bytes[3] = {char(bits >> 16), char(bits >> 8), char(bits)};
    if (real == 4) {
      out.append(bytes, 3);
      continue;
    }
    out.append(bytes, real == 0 ? 0 : real <= 2 ? 1 : 2);
    break;
  }
  return out;
}

std::string StrEncodeBase64(const std::string& text) {
  return JoinLines(SplitLines(EncodeBase64(JoinLines(SplitLines(text)))));
}

std::string StrDecodeBase64(const std::string& text) {
  return JoinLines(SplitLines(DecodeBase64(text)));
}

int32_t Utf8ToUni(char16_t* dest, uint32_t maxChars, const char* source, uint32_t sourceLen) {
  if (!source) return 0;
  if (dest && maxChars == 0) return 0;
  uint32_t read = 0, count = 0;
  auto trail = [&](uint32_t& ch) {
    if (read >= sourceLen) return false;
    uint8_t c = uint8_t(source[read++]);
    if ((c & 0xC0) != 0x80) return false;
    ch = ch << 6 | (c & 0x3F);
    return true;
  };
  while (read < sourceLen && (!dest || count < maxChars)) {
    uint8_t b = uint8_t(source[read++]);
    uint32_t ch = b;
    if (b >= 0x80) {
      if (!dest && ((b & 0xF0) == 0xF0 || (b & 0xC0) == 0x80)) return -1;
      if ((b & 0x20) == 0) {
        ch = b & 0x1F;
        if (!trail(ch)) return -1;
      } else {
        ch = b & 0x0F;
        if (!trail(ch) || !trail(ch)) return -1;
      }
    }
    if (dest) dest[count] = char16_t(ch & 0xFFFF);
    ++count;
  }
  if (dest) {
    count = std::min(count, maxChars - 1);
    dest[count] = 0;
  }
  return int32_t(count + 1);
}

void ReplaceWebCode(bool toCharacters, std::string& text) {
  if (text.empty()) return;
  for (const auto& [ref, ch] : kReferences) {
    if (toCharacters) ReplaceExact(text, ref, ch);
    else ReplaceExact(text, ch, ref);
  }
}

std::string ReplaceWebCodes(const std::string& text) {
  std::string s = text;
  ReplaceWebCode(true, s);
  return s;
}

std::string ReplaceAnsiCodes(const std::string& text) {
  std::string s = text;
  ReplaceWebCode(false, s);
  return s;
}

bool GetCodePageByName(const std::string& name, int& codePage) {
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  codePage = CodePageIdTable().GetCodePage(lower);
  return codePage >= 0;
}

std::string GetCodePageName(int codePage) { return CodePageIdTable().GetName(codePage); }

bool GetNameByCodePage(int codePage, std::string& name) {
  name = GetCodePageName(codePage);
  return !name.empty();
}

std::string GetHandleByNode(TciNodeSample* node) {
  NodeHandles& h = Handles();
  uint32_t id;
  auto it = h.byNode.find(node);
  if (it != h.byNode.end()) {
    id = it->second;
  } else {
    id = h.next++;
    h.byNode.emplace(node, id);
    h.byId.emplace(id, node);
    node->SetHandleRegistered();
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", id);
  return std::string("\x01\x02") + buf + "\x01";
}

bool IsHandleOfNode(const std::string& text) { return !text.empty() && text[0] == '\x02'; }

TciNodeSample* GetNodeByHandle(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && uint8_t(text[b]) <= ' ') ++b;
  while (e > b && uint8_t(text[e - 1]) <= ' ') --e;
  int32_t id;
  try {
    id = StrHexToInt(text.substr(b, e - b));
  } catch (const EConvertError&) {
    return nullptr;
  }
  auto it = Handles().byId.find(uint32_t(id));
  return it == Handles().byId.end() ? nullptr : it->second;
}

void ForgetNodeHandle(const TciNodeSample* node) {
  NodeHandles& h = Handles();
  auto it = h.byNode.find(node);
  if (it == h.byNode.end()) return;
  h.byId.erase(it->second);
  h.byNode.erase(it);
}

std::string GetFullText(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) {
    TciNodeSample* node = IsHandleOfNode(line) ? GetNodeByHandle(line) : nullptr;
    s += node ? node->GetTextAsStr() : line;
  }
  return s;
}

void CheckStringParams(std::vector<std::string>& lines) {
  lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
}

char SetStringsLineBreak(const std::string& text, char separator) {
  if (text.empty() || text.find(separator) != std::string::npos) return separator;
  if (separator == ',' || text.find(',') == std::string::npos) return ' ';
  return ',';
}

std::vector<std::string> SetStringsText(const std::string& text, char separator) {
  std::vector<std::string> items = SplitItems(text, separator);
  if (separator == ' ') CheckStringParams(items);
  return items;
}

}  // namespace cadlib
