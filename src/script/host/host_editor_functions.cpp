// The editor, text and system functions of scripts (one function per declaration):
// the editor tab as the scripts' output text, formatting, NC words, width
// conversion, replacement, random numbers, the pause, Inc and Dec.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/atomic_file.h"
#include "platform/binary_stream.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "script/host/host_functions.h"
#include "script/host/script_host.h"

namespace qz {

using script::GetVarLink;
using script::TProcedure;
using script::TScPasScript;
using script::TScVariant;
using script::TVariableList;
using script::VM_Get;

namespace hostargs {
std::int32_t Int(TVariableList* params, int i) { return script::GetInteger(GetVarLink(VM_Get(*params, i))); }
double Real(TVariableList* params, int i) {
  return static_cast<double>(script::GetReal(GetVarLink(VM_Get(*params, i))));
}
std::string Str(TVariableList* params, int i) { return script::GetString(GetVarLink(VM_Get(*params, i))); }
bool Bool(TVariableList* params, int i) { return script::GetBoolean(GetVarLink(VM_Get(*params, i))); }
void SetInt(TVariableList* params, int i, std::int32_t v) { script::SetInteger(GetVarLink(VM_Get(*params, i)), v); }
void SetReal(TVariableList* params, int i, double v) { script::SetReal(GetVarLink(VM_Get(*params, i)), v); }
void SetStr(TVariableList* params, int i, const std::string& v) {
  script::SetString(GetVarLink(VM_Get(*params, i)), v);
}
}  // namespace hostargs

namespace {

const char kOutOfRange[] = "Error : Out Of Range";

// ---- formatting with one value ------------------------------------------------

struct Directive {
  bool left = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

// Splits `format` into literal text and directives; false for a format the
// run time refuses (a directive without type, an index other than 0, more
// than one directive).
bool ParseFormat(const std::string& format, std::string& before, Directive& d, std::string& after, bool& has) {
  has = false;
  std::string* out = &before;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      *out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      *out += '%';
      ++i;
      continue;
    }
    if (has) return false;  // a second value is asked for
    has = true;
    std::size_t j = i + 1;
    auto number = [&](int& v) {
      if (j < format.size() && format[j] == '*') return false;
      bool any = false;
      long n = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        n = std::min(n * 10 + (format[j] - '0'), 100000L);
        ++j;
        any = true;
      }
      if (any) v = static_cast<int>(n);
      return true;
    };
    int first = -1;
    if (!number(first)) return false;
    if (j < format.size() && format[j] == ':') {
      if (first != 0) return false;
      ++j;
      first = -1;
    }
    if (first < 0) {
      if (j < format.size() && format[j] == '-') {
        d.left = true;
        ++j;
      }
      if (!number(d.width)) return false;
    } else {
      d.width = first;
    }
    if (j < format.size() && format[j] == '.') {
      ++j;
      d.precision = 0;
      if (!number(d.precision)) return false;
    }
    if (j >= format.size()) return false;
    d.type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[j])));
    i = j;
    out = &after;
  }
  return true;
}

std::string Pad(std::string s, const Directive& d) {
  if (d.width > 0 && static_cast<int>(s.size()) < d.width) {
    const std::string fill(static_cast<std::size_t>(d.width) - s.size(), ' ');
    s = d.left ? s + fill : fill + s;
  }
  return s;
}

std::string Thousands(const std::string& fixed) {
  std::size_t start = (fixed[0] == '-') ? 1 : 0;
  std::size_t dot = fixed.find('.');
  if (dot == std::string::npos) dot = fixed.size();
  std::string head = fixed.substr(start, dot - start);
  std::string grouped;
  for (std::size_t k = 0; k < head.size(); ++k) {
    if (k > 0 && (head.size() - k) % 3 == 0) grouped += ',';
    grouped += head[k];
  }
  return fixed.substr(0, start) + grouped + fixed.substr(dot);
}

}  // namespace

bool FormatOneInteger(const std::string& format, std::int32_t n, std::string& out) {
  std::string before, after;
  Directive d;
  bool has = false;
  if (!ParseFormat(format, before, d, after, has)) return false;
  if (!has) {
    out = before;
    return true;
  }
  char buf[64];
  switch (d.type) {
    case 'd': {
      std::string digits = std::to_string(n < 0 ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n));
      if (d.precision > static_cast<int>(digits.size()))
        digits = std::string(static_cast<std::size_t>(std::min(d.precision, 1000)) - digits.size(), '0') + digits;
      out = before + Pad((n < 0 ? "-" : "") + digits, d) + after;
      return true;
    }
    case 'u':
      std::snprintf(buf, sizeof buf, "%" PRIu32, static_cast<std::uint32_t>(n));
      out = before + Pad(buf, d) + after;
      return true;
    case 'x': {
      std::snprintf(buf, sizeof buf, "%" PRIX32, static_cast<std::uint32_t>(n));
      std::string digits = buf;
      if (d.precision > static_cast<int>(digits.size()))
        digits = std::string(static_cast<std::size_t>(std::min(d.precision, 1000)) - digits.size(), '0') + digits;
      out = before + Pad(digits, d) + after;
      return true;
    }
    default:
      return false;
  }
}

bool FormatOneFloat(const std::string& format, double f, std::string& out) {
  std::string before, after;
  Directive d;
  bool has = false;
  if (!ParseFormat(format, before, d, after, has)) return false;
  if (!has) {
    out = before;
    return true;
  }
  std::string text;
  const int prec = std::min(d.precision, 18);
  switch (d.type) {
    case 'f':
      text = platform::FormatFixed(f, prec < 0 ? 2 : prec);
      break;
    case 'n':
    case 'm':
      text = Thousands(platform::FormatFixed(f, prec < 0 ? 2 : prec));
      break;
    case 'e': {
      // The run time writes precision significant digits and an exponent of
      // at least three digits: 1.00000000000000E+003.
      const int digits = prec < 1 ? 15 : prec;
      text = platform::FormatScientific(f, digits - 1, true);
      const std::size_t e = text.find('E');
      if (e != std::string::npos && e + 2 < text.size()) {
        std::string exp = text.substr(e + 2);
        while (exp.size() < 3) exp = "0" + exp;
        text = text.substr(0, e + 2) + exp;
      }
      break;
    }
    case 'g':
      text = platform::FormatGeneral(f, prec < 1 ? 15 : prec, true);
      break;
    default:
      return false;
  }
  out = before + Pad(text, d) + after;
  return true;
}

std::string NcNumberText(double v) {
  std::string s = platform::FormatFixed(v, 3);
  if (s.find('.') != std::string::npos)
    while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s += '0';
  return s;
}

namespace {

// Half-width katakana U+FF61..U+FF9F and their full-width forms.
const char16_t kKanaWide[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

bool Voiceable(char16_t half) { return (half >= 0xFF76 && half <= 0xFF84) || (half >= 0xFF8A && half <= 0xFF8E); }
bool SemiVoiceable(char16_t half) { return half >= 0xFF8A && half <= 0xFF8E; }

std::u16string ToUtf16(const std::string& s) {
  std::u16string u;
  platform::CodePageToUtf16(s, 932, u, false);
  return u;
}

// Encodes each character on its own; one that CP932 cannot hold keeps the
// original character `fallback`.
void Append(std::string& out, std::u16string_view mapped, std::u16string_view fallback) {
  std::string bytes;
  if (platform::Utf16ToCodePage(mapped, 932, bytes, true)) out += bytes;
  else if (platform::Utf16ToCodePage(fallback, 932, bytes, false)) out += bytes;
}

}  // namespace

std::string HanToZen(const std::string& s) {
  const std::u16string u = ToUtf16(s);
  std::string out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    const char16_t c = u[i];
    std::u16string mapped(1, c);
    std::size_t used = 1;
    if (c == 0x20) mapped = u"\u3000";
    else if (c > 0x20 && c < 0x7F) mapped = std::u16string(1, static_cast<char16_t>(c - 0x21 + 0xFF01));
    else if (c >= 0xFF61 && c <= 0xFF9F) {
      char16_t w = kKanaWide[c - 0xFF61];
      const char16_t next = i + 1 < u.size() ? u[i + 1] : 0;
      if (next == 0xFF9E && Voiceable(c)) {
        w = static_cast<char16_t>(w + 1);
        used = 2;
      } else if (next == 0xFF9E && c == 0xFF73) {
        w = 0x30F4;
        used = 2;
      } else if (next == 0xFF9F && SemiVoiceable(c)) {
        w = static_cast<char16_t>(w + 2);
        used = 2;
      }
      mapped = std::u16string(1, w);
    }
    Append(out, mapped, std::u16string_view(u).substr(i, used));
    i += used - 1;
  }
  return out;
}

std::string ZenToHan(const std::string& s) {
  const std::u16string u = ToUtf16(s);
  std::string out;
  for (char16_t c : u) {
    std::u16string mapped(1, c);
    if (c == 0x3000) mapped = u" ";
    else if (c >= 0xFF01 && c <= 0xFF5E) mapped = std::u16string(1, static_cast<char16_t>(c - 0xFF01 + 0x21));
    else if (c == 0x30F4) mapped = u"\uFF73\uFF9E";
    else {
      for (char16_t h = 0xFF61; h <= 0xFF9F; ++h) {
        const char16_t w = kKanaWide[h - 0xFF61];
        if (w == c) {
          mapped = std::u16string(1, h);
          break;
        }
        if (Voiceable(h) && c == w + 1) {
          mapped = std::u16string{h, 0xFF9E};
          break;
        }
        if (SemiVoiceable(h) && c == w + 2) {
          mapped = std::u16string{h, 0xFF9F};
          break;
        }
      }
    }
    Append(out, mapped, std::u16string(1, c));
  }
  return out;
}

std::size_t ReplacedSize(const std::string& s, const std::string& before, const std::string& after) {
  if (before.empty()) return s.size();
  std::size_t size = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, before.size(), before) == 0) {
      size += after.size();
      i += before.size();
      continue;
    }
    const std::size_t n = (platform::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    size += n;
    i += n;
  }
  return size;
}

std::string ReplaceAllText(const std::string& s, const std::string& before, const std::string& after) {
  if (before.empty()) return s;
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, before.size(), before) == 0) {
      out += after;
      i += before.size();
      continue;
    }
    const std::size_t n = (platform::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    out.append(s, i, n);
    i += n;
  }
  return out;
}

namespace {

std::mt19937& Generator() {
  static std::mt19937 gen(1u);
  return gen;
}

std::int32_t ScriptRandom(std::int32_t i) {
  const std::int64_t r = static_cast<std::int64_t>(Generator()() & 0x7FFFFFFFu);
  if (i == 0) return 0;
  const std::int64_t m = i < 0 ? -static_cast<std::int64_t>(i) : i;
  return static_cast<std::int32_t>(r % m);
}

void ScriptRandomize() { Generator().seed(static_cast<std::uint32_t>(std::time(nullptr))); }

platform::TextEditor* EditorOf(ScriptHost& host) { return host.Hooks.Editor ? host.Hooks.Editor() : nullptr; }

void ShowTab(ScriptHost& host) {
  if (host.Hooks.ShowEditorTab) host.Hooks.ShowEditorTab();
}

void ClearCompletely(platform::TextEditor* ed) {
  if (ed) ed->ClearAll();
}

// Byte offset of the start of line n (0-based) of a CR LF text.
std::size_t LineStartOffset(const std::string& text, int n) {
  std::size_t p = 0;
  for (int k = 0; k < n; ++k) {
    p = text.find("\r\n", p);
    if (p == std::string::npos) return text.size();
    p += 2;
  }
  return p;
}

std::size_t LineEndOffset(const std::string& text, int n) {
  const std::size_t start = LineStartOffset(text, n);
  const std::size_t e = text.find("\r\n", start);
  return e == std::string::npos ? text.size() : e;
}

std::string ReadLine(platform::TextEditor* ed, std::int32_t n) {
  const int count = ed ? ed->LineCount() : 0;
  if (n < 1 || n > count) return kOutOfRange;
  return ed->Line(n - 1);
}

void Wait(ScriptHost& host, std::int32_t n) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::uint32_t limit = static_cast<std::uint32_t>(n);
  for (;;) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (static_cast<std::uint32_t>(ms) >= limit) return;
    host.Pump();
    if (host.StopRequested()) return;
  }
}

}  // namespace

namespace hostfn {

using namespace hostargs;

namespace {

// Text that goes into the editor is held there several times over (the
// control's own copy and its lines): a large one asks the run's memory
// bound first.
bool EditorTextFits(const HostCall& c, int param) {
  const TScVariant* v = script::GetVarLink(script::VM_Get2(*c.params, param));
  const std::size_t size = script::KindOf(v) == script::vkString ? v->Str.size() : 0;
  return size < TScPasScript::kLargeValueBytes || !c.sender->MemoryExhausted(4 * size);
}

}  // namespace

int Beep(const HostCall&) {
  platform::Beep();
  return 0;
}

int Random(const HostCall& c) {
  script::SetInteger(c.res, ScriptRandom(c.I(0)));
  return 0;
}

int Randomize(const HostCall&) {
  ScriptRandomize();
  return 0;
}

int InitEditor(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  ShowTab(c.host);
  if (c.host.Hooks.SetEditorCaption) c.host.Hooks.SetEditorCaption(c.S(0));
  ClearCompletely(ed);
  return 0;
}

// Readln, EditorRead.
int ReadEditorLine(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  script::SetString(c.res, ReadLine(ed, c.I(0)));
  return 0;
}

int Readln(const HostCall& c) { return ReadEditorLine(c); }
int EditorRead(const HostCall& c) { return ReadEditorLine(c); }

int Writeln(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  if (!EditorTextFits(c, 0)) return script::kErrOutOfMemory;
  if (ed) ed->AddLine(c.S(0));
  return 0;
}

int EditorLength(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  script::SetInteger(c.res, ed ? ed->LineCount() : 0);
  return 0;
}

int EditorCrear(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  ShowTab(c.host);
  ClearCompletely(ed);
  return 0;
}

int EditorSetCaption(const HostCall& c) {
  ShowTab(c.host);
  if (c.host.Hooks.SetEditorCaption) c.host.Hooks.SetEditorCaption(c.S(0));
  return 0;
}

int EditorGetCaption(const HostCall& c) {
  ShowTab(c.host);
  script::SetString(c.res, c.host.Hooks.EditorCaption ? c.host.Hooks.EditorCaption() : std::string());
  return 0;
}

int EditorSave(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  // The path is used as given (no shell, no expansion) when it lies in
  // an allowed folder or the user agrees; a bare or relative name is one
  // in the user's Script folder. A file that cannot be written ends the
  // run with its path and the reason.
  int code = 0;
  const std::optional<std::string> path = c.host.WritablePath(c.sender, ScriptHost::InScriptFolder(c.S(0)), code);
  if (!path) return code;
  const std::string data = (ed && !ed->AllText().empty()) ? ed->AllText() + "\r\n" : std::string();
  platform::AtomicFileWriter file;
  if (!(file.Open(*path) && file.Write(data) && file.Commit())) {
    const int error = file.error();
    file.Abort();
    return c.host.EndWithWriteFailure(c.sender, *path, error);
  }
  return 0;
}

// EditorInsert, EditorDelete.
int InsertOrDeleteLine(const HostCall& c, std::string_view name) {
  platform::TextEditor* ed = EditorOf(c.host);
  if (name == "EDITORINSERT" && !EditorTextFits(c, 1)) return script::kErrOutOfMemory;
  const std::int32_t n = c.I(0);
  const int count = ed ? ed->LineCount() : 0;
  if (n < 1 || n >= count) {
    platform::Beep();
  } else if (name == "EDITORINSERT") {
    const std::size_t at = LineStartOffset(ed->AllText(), n - 1);
    ed->SetSelStart(static_cast<int>(at));
    ed->SetSelText(c.S(1) + "\r\n");
  } else {
    const std::size_t start = LineStartOffset(ed->AllText(), n - 1);
    const std::size_t next = LineStartOffset(ed->AllText(), n);
    ed->SetSelection(static_cast<int>(start), static_cast<int>(next));
    ed->SetSelText(std::string());
  }
  return 0;
}

int EditorInsert(const HostCall& c) { return InsertOrDeleteLine(c, "EDITORINSERT"); }
int EditorDelete(const HostCall& c) { return InsertOrDeleteLine(c, "EDITORDELETE"); }

int EditorWrite(const HostCall& c) {
  platform::TextEditor* ed = EditorOf(c.host);
  if (!EditorTextFits(c, 1)) return script::kErrOutOfMemory;
  const std::int32_t n = c.I(0);
  if (ed && n >= 1 && n <= ed->LineCount()) {
    ed->SetSelection(static_cast<int>(LineStartOffset(ed->AllText(), n - 1)),
                     static_cast<int>(LineEndOffset(ed->AllText(), n - 1)));
    ed->SetSelText(c.S(1));
  }
  return 0;
}

int Inc(const HostCall& c) {
  SetInt(c.params, 0, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.I(0)) + 1u));
  return 0;
}

int Dec(const HostCall& c) {
  SetInt(c.params, 0, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.I(0)) - 1u));
  return 0;
}

int Delay(const HostCall& c) {
  Wait(c.host, c.I(0));
  return 0;
}

int IntToStrF(const HostCall& c) {
  std::string out;
  if (!FormatOneInteger(c.S(0), c.I(1), out)) return c.host.Abort();
  script::SetString(c.res, out);
  return 0;
}

int FloatToStrF(const HostCall& c) {
  std::string out;
  if (!FormatOneFloat(c.S(0), c.R(1), out)) return c.host.Abort();
  script::SetString(c.res, out);
  return 0;
}

int HanToZen(const HostCall& c) {
  script::SetString(c.res, qz::HanToZen(c.S(0)));
  return 0;
}

int ZenToHan(const HostCall& c) {
  script::SetString(c.res, qz::ZenToHan(c.S(0)));
  return 0;
}

int StringReplace(const HostCall& c) {
  // The result's size is known before it is built: a text may not grow
  // past the engine's largest text, nor past the run's memory bound.
  const std::string s = c.S(0), before = c.S(1), after = c.S(2);
  const std::size_t size = ReplacedSize(s, before, after);
  if (size > TScPasScript::kMaxStringBytes) return c.sender->LimitReached(false);
  if (size >= TScPasScript::kLargeValueBytes && c.sender->MemoryExhausted(2 * size)) return script::kErrOutOfMemory;
  script::SetString(c.res, ReplaceAllText(s, before, after));
  return 0;
}

int NcTag(const HostCall& c) {
  script::SetString(c.res, c.S(0) + NcNumberText(c.R(1)));
  return 0;
}

// The script language has no notion of a numeric character here: always false.
int IsNumeric(const HostCall&) { return 0; }

// StrToFloat: the standard library's function of this name is registered
// before the SYSTEM declarations and is the one scripts reach; this one
// answers 0.
int StrToFloat(const HostCall&) { return 0; }

}  // namespace hostfn

}  // namespace qz
