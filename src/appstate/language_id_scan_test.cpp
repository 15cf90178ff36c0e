// Every text id the program hands to the language table has a text in
// data/lang. The sources are read as text: each call of a function that
// takes a text id is found, its id argument is taken when it is a number or
// a named integer constant, and the id is looked up in the fragments. An id
// computed at run time is not seen; a missing text would otherwise show as
// "***" (or as the program title for id 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The functions that take a text id, and which argument it is. For the
// table lookups the owner argument (a form, a window state) may come
// first; the first argument that reads as an id is taken.
struct IdTaker {
  const char* name;
  std::vector<int> arguments;  // {-1}: the first argument that is a number or a constant
};
const IdTaker kTakers[] = {
    {"GetLangText", {-1}},
    {"GetLangTextPtr", {-1}},
    {"ShowErrorMessage", {0}},
    {"ShowDrawError", {0}},
    {"ShowPrompt", {1}},
    {"ShowNotice", {0}},
    // The wrappers that hand their id on to the table.
    {"MakeCamTabButton", {3}},
    {"InstallPostLists", {3, 6}},
    {"DeleteSelectedStage", {2, 3}},
    {"StageName", {0}},
    {"FinishStage", {2}},
    {"ShowElementPrompt", {2}},
    {"ChooseFolder", {2, 3}},
    {"Ask", {1}},
    {"AskName", {1}},
    {"LangText", {0}},
    {"Lang", {0}},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Comments and string or character literals blanked out (newlines kept, so
// offsets still give line numbers).
std::string StripCommentsAndStrings(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      const std::size_t end = out.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
      --i;
    } else if (out[i] == '"' || (out[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1]))))) {
      // (a quote after a hex digit is a digit separator, 1'000)
      const char q = out[i];
      if (q == '"' && i > 0 && out[i - 1] == 'R') {  // raw string R"x(...)x"
        const std::size_t open = out.find('(', i);
        const std::string close = ")" + out.substr(i + 1, open - i - 1) + "\"";
        const std::size_t end = out.find(close, open);
        const std::size_t stop = end == std::string::npos ? out.size() : end + close.size();
        for (std::size_t k = i + 1; k + 1 < stop; ++k)
          if (out[k] != '\n') out[k] = ' ';
        i = stop - 1;
        continue;
      }
      ++i;
      while (i < out.size() && out[i] != q) {
        if (out[i] == '\\' && i + 1 < out.size()) out[i++] = ' ';
        if (out[i] != '\n') out[i] = ' ';
        ++i;
      }
    }
  }
  return out;
}

bool ParseNumber(const std::string& token, long& value) {
  if (token.empty() || !std::isdigit(static_cast<unsigned char>(token[0]))) return false;
  std::string digits;
  for (char c : token)
    if (c != '\'') digits += c;
  while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' || digits.back() == 'L'))
    digits.pop_back();
  char* end = nullptr;
  value = std::strtol(digits.c_str(), &end, 0);
  return end && *end == '\0';
}

// Named integer constants of one file: "constexpr int kName = 0x123;" and
// the like, also "kName = 0x123," inside an enum.
std::map<std::string, long> Constants(const std::string& code) {
  std::map<std::string, long> constants;
  for (std::size_t i = 0; (i = code.find('=', i)) != std::string::npos; ++i) {
    if ((i > 0 && std::string("=!<>+-*/|&^%").find(code[i - 1]) != std::string::npos) ||
        (i + 1 < code.size() && code[i + 1] == '='))
      continue;
    std::size_t e = i;
    while (e > 0 && std::isspace(static_cast<unsigned char>(code[e - 1]))) --e;
    std::size_t b = e;
    while (b > 0 && IsIdentChar(code[b - 1])) --b;
    std::size_t v = i + 1;
    while (v < code.size() && std::isspace(static_cast<unsigned char>(code[v]))) ++v;
    std::size_t w = v;
    while (w < code.size() && (IsIdentChar(code[w]) || code[w] == '\'')) ++w;
    std::size_t after = w;
    while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
    if (b == e || after >= code.size() || (code[after] != ';' && code[after] != ',' && code[after] != '}')) continue;
    // Constants by the house's naming (kName); a local variable given a
    // number is no constant.
    const std::string name = code.substr(b, e - b);
    if (name.size() < 2 || name[0] != 'k' || !std::isupper(static_cast<unsigned char>(name[1]))) continue;
    long value = 0;
    if (ParseNumber(code.substr(v, w - v), value)) constants[name] = value;
  }
  return constants;
}

// The top-level arguments of the call whose "(" is at `open`.
std::vector<std::string> Arguments(const std::string& code, std::size_t open) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  for (std::size_t i = open + 1; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) {
        args.push_back(Trim(current));
        return args;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      args.push_back(Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  return {};
}

// The ids an argument names: a number, a constant, or either side of a
// choice (a ? 0x10 : 0x20). Anything else gives none.
std::vector<long> IdsOf(const std::string& arg, const std::map<std::string, long>& local,
                        const std::map<std::string, long>& global) {
  std::string expr = arg;
  const std::size_t q = expr.find('?');
  std::vector<std::string> parts;
  if (q != std::string::npos && expr.find(':', q) != std::string::npos) {
    const std::size_t c = expr.find(':', q);
    parts = {Trim(expr.substr(q + 1, c - q - 1)), Trim(expr.substr(c + 1))};
  } else {
    parts = {expr};
  }
  std::vector<long> ids;
  for (const std::string& p : parts) {
    long value = 0;
    if (ParseNumber(p, value)) {
      ids.push_back(value);
      continue;
    }
    bool identifier = !p.empty() && !std::isdigit(static_cast<unsigned char>(p[0]));
    for (char c : p) identifier = identifier && IsIdentChar(c);
    if (!identifier) continue;
    if (auto it = local.find(p); it != local.end())
      ids.push_back(it->second);
    else if (auto g = global.find(p); g != global.end())
      ids.push_back(g->second);
  }
  return ids;
}

struct Use {
  long id;
  std::string where;
};

std::vector<fs::path> SourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    const std::string name = p.filename().string();
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    // Tests use ids of their own for their stand-in tables.
    if (name.find("_test") != std::string::npos || name.find("test_") == 0) continue;
    files.push_back(p);
  }
  return files;
}

// The ids of every id-taking call in (stripped) code, with the offset of
// the call.
std::vector<std::pair<long, std::size_t>> IdsInCode(const std::string& text, const std::map<std::string, long>& local,
                                                    const std::map<std::string, long>& global) {
  std::vector<std::pair<long, std::size_t>> found;
  for (const IdTaker& taker : kTakers) {
    const std::string name = taker.name;
    for (std::size_t i = 0; (i = text.find(name, i)) != std::string::npos; i += name.size()) {
      if (i > 0 && (IsIdentChar(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == '>')) continue;
      if (i + name.size() < text.size() && IsIdentChar(text[i + name.size()])) continue;
      std::size_t open = i + name.size();
      while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
      if (open >= text.size() || text[open] != '(') continue;
      const std::vector<std::string> args = Arguments(text, open);
      // A declaration or definition names its parameter with a type.
      if (!args.empty() && args[0].find(' ') != std::string::npos && IsIdentChar(args[0].back()) &&
          args[0].find_first_of("?:()") == std::string::npos)
        continue;
      std::vector<long> ids;
      for (const int argument : taker.arguments) {
        if (argument >= 0) {
          if (static_cast<std::size_t>(argument) < args.size()) {
            const std::vector<long> more = IdsOf(args[static_cast<std::size_t>(argument)], local, global);
            ids.insert(ids.end(), more.begin(), more.end());
          }
          continue;
        }
        for (const std::string& a : args) {
          ids = IdsOf(a, local, global);
          if (!ids.empty()) break;
        }
      }
      for (long id : ids) found.emplace_back(id, i);
    }
  }
  return found;
}

std::vector<Use> TextIdUses(const fs::path& root) {
  std::map<fs::path, std::string> code;
  std::map<fs::path, std::map<std::string, long>> constants;
  std::map<std::string, long> global;
  for (const fs::path& p : SourceFiles(root)) {
    code[p] = StripCommentsAndStrings(ReadFile(p));
    constants[p] = Constants(code[p]);
    for (const auto& [name, value] : constants[p]) global.emplace(name, value);
  }
  std::vector<Use> uses;
  for (const auto& [path, text] : code) {
    for (const auto& [id, at] : IdsInCode(text, constants[path], global)) {
      const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
      uses.push_back({id, fs::relative(path, root.parent_path()).string() + ":" + std::to_string(line)});
    }
  }
  return uses;
}

std::set<long> LanguageIds(const fs::path& folder) {
  std::set<long> ids;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    std::istringstream in(ReadFile(entry.path()));
    for (std::string line; std::getline(in, line);) {
      if (line.size() < 7 || line.compare(0, 2, "//") == 0) continue;
      long id = 0;
      if (ParseNumber("0x" + line.substr(0, 6), id)) ids.insert(id);
    }
  }
  return ids;
}

TEST(LanguageIds, EveryIdHandedToTheTableHasAText) {
  const fs::path source = QZ_SOURCE_DIR;
  const std::vector<Use> uses = TextIdUses(source / "src");
  const std::set<long> known = LanguageIds(source / "data" / "lang");
  // The scan must see the program's texts at all: the error title and a
  // few hundred ids besides.
  ASSERT_GT(uses.size(), 300u);
  std::ostringstream missing;
  for (const Use& u : uses) {
    if (known.count(u.id)) continue;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06lX", u.id);
    missing << hex << "  " << u.where << "\n";
  }
  EXPECT_EQ(missing.str(), "") << "text ids without a text in data/lang";
}

// The scanner itself, on a small piece of code: calls with numbers,
// constants and choices are seen; declarations, comments, strings and ids
// computed at run time are not.
TEST(LanguageIds, ScannerFindsTheIdsOfCalls) {
  const std::string code = StripCommentsAndStrings(R"cpp(
constexpr int kPrompt = 0x91020;
enum { kFirst = 0x100, kSecond = 0x200 };
void ShowPrompt(TMDIChild& window, int id, std::string_view text = {});
void f(TMDIChild& w, int id) {
  ShowPrompt(w, kPrompt);
  ShowPrompt(w, 0x30300, Jp("x, y"));
  ShowErrorMessage(flag ? kFirst : 0x181840);
  // ShowErrorMessage(0x999999);
  Text("ShowErrorMessage(0x888888)");
  ShowErrorMessage(id);
  GetLangText(MainForm, kSecond, "fallback");
}
)cpp");
  std::vector<long> found;
  for (const auto& [id, at] : IdsInCode(code, Constants(code), {})) found.push_back(id);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<long>{0x100, 0x200, 0x30300, 0x91020, 0x181840}));
}

}  // namespace
