#include "cadlib/xml/ci_xml_data.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "cadlib/base/ci_colors.h"

namespace cadlib {

const char* const sIncorrectTypeValue = "Incorrect type value!";

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Replaces every occurrence of `from` (ignoring ASCII case) by `to`, the
// search going on behind each inserted text.
std::string ReplaceAllNoCase(const std::string& text, const std::string& from,
                             const std::string& to) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool match = i + from.size() <= text.size();
    for (std::size_t k = 0; match && k < from.size(); ++k)
      match = Lower(text[i + k]) == Lower(from[k]);
    if (match) {
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

const std::pair<const char*, const char*> kEscapes[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}};
// Line breaks as character references: the writer puts every line of the
// document on a line of its own (ending in CR LF), so a break written as it
// is would not come back as it was.
const std::pair<const char*, const char*> kBreaks[] = {{"&#13;", "\r"}, {"&#10;", "\n"}};

// A whole-text integer with optional sign, "$" for hexadecimal; false when
// the text is no such number.
template <class T>
bool ReadInteger(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  bool neg = false;
  if (b != e && (*b == '-' || *b == '+')) neg = *b++ == '-';
  int base = 10;
  if (b != e && *b == '$') {
    base = 16;
    ++b;
  }
  if (b == e) return false;
  using U = std::make_unsigned_t<T>;
  U u = 0;
  auto [p, ec] = std::from_chars(b, e, u, base);
  if (ec != std::errc() || p != e) return false;
  if (base == 10) {
    if (!neg && u > U(std::numeric_limits<T>::max())) return false;
    if (neg && u > U(std::numeric_limits<T>::max()) + 1) return false;
  }
  out = neg ? T(U(0) - u) : T(u);
  return true;
}

}  // namespace

std::string EncodeXMLEntities(const std::string& text) {
  std::string s = text;
  for (const auto& [escape, ch] : kEscapes) s = ReplaceAllNoCase(s, ch, escape);
  for (const auto& [escape, ch] : kBreaks) s = ReplaceAllNoCase(s, ch, escape);
  return s;
}

std::string DecodeXMLEntities(const std::string& text) {
  // One pass from left to right, each reference turned back once: what a
  // reference gives is never read again ("&amp;lt;" is "&lt;", not "<").
  auto startsWith = [&text](std::size_t at, const char* ref) {
    std::size_t n = std::strlen(ref);
    if (at + n > text.size()) return false;
    for (std::size_t k = 0; k < n; ++k)
      if (Lower(text[at + k]) != ref[k]) return false;
    return true;
  };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char* found = nullptr;
    std::size_t length = 0;
    if (text[i] == '&') {
      for (const auto& [escape, ch] : kEscapes)
        if (!found && startsWith(i, escape)) found = ch, length = std::strlen(escape);
      for (const auto& [escape, ch] : kBreaks)
        if (!found && startsWith(i, escape)) found = ch, length = std::strlen(escape);
    }
    if (found) {
      out += found;
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void TciData::DoError(const std::string& message) { throw EConvertError(message); }

void TciData::ClearValue() {
  kind_ = dtUndefined;
  value_ = std::monostate{};
}

void TciData::NewValueWithType(TciDataType kind) {
  ClearValue();
  kind_ = kind;
}

void TciData::Assign(const TciData& source) {
  kind_ = source.kind_;
  value_ = source.value_;
}

template <class T>
void TciData::Store(TciDataType kind, const T& v) {
  if (kind_ != kind) {
    bool allowed = kind == dtString || kind_ == dtUndefined || kind_ == dtString ||
                   ((kind == dtSingle || kind == dtDouble) &&
                    (kind_ == dtSingle || kind_ == dtDouble));
    if (!allowed) DoError(sIncorrectTypeValue);
    NewValueWithType(kind);
  }
  value_ = v;
}

bool TciData::GetAsBool(TciData* d) {
  if (!d) DoError("");
  return d->GetValueAsBool();
}

// A getter: the stored value of its kind; a string converted (and kept when
// `keep`); any other kind raises.
#define CI_GET(Type, kind, convert, keep)                 \
  if (auto* p = As<Type>(kind)) return *p;                \
  if (const std::string* s = Str()) {                     \
    Type v = convert(*s);                                 \
    if (keep) Store(kind, v);                             \
    return v;                                             \
  }                                                       \
  DoError(sIncorrectTypeValue);

bool TciData::GetValueAsBool() {
  auto conv = [](const std::string& s) {
    std::string l;
    for (char c : s) l += Lower(c);
    if (l == "true") return true;
    if (l == "false") return false;
    DoError(sIncorrectTypeValue);
  };
  CI_GET(bool, dtBool, conv, true)
}
void TciData::SetValueAsBool(bool v) { Store(dtBool, v); }

int32_t TciData::GetValueAsInt() {
  auto conv = [](const std::string& s) {
    int32_t v = 0;
    return ReadInteger(s, v) ? v : 0;
  };
  CI_GET(int32_t, dtInteger, conv, GetMeasurements() == umUndefined)
}
void TciData::SetValueAsInt(int32_t v) { Store(dtInteger, v); }

uint8_t TciData::GetValueAsByte() {
  auto conv = [](const std::string& s) {
    int32_t v = 0;
    return uint8_t(ReadInteger(s, v) ? v : 0);
  };
  CI_GET(uint8_t, dtByte, conv, GetMeasurements() == umUndefined)
}
void TciData::SetValueAsByte(uint8_t v) { Store(dtByte, v); }

uint16_t TciData::GetValueAsWord() {
  auto conv = [](const std::string& s) {
    int32_t v = 0;
    return uint16_t(ReadInteger(s, v) ? v : 0);
  };
  CI_GET(uint16_t, dtWord, conv, GetMeasurements() == umUndefined)
}
void TciData::SetValueAsWord(uint16_t v) { Store(dtWord, v); }

int64_t TciData::GetValueAsInt64() {
  auto conv = [](const std::string& s) {
    int64_t v = 0;
    return ReadInteger(s, v) ? v : int64_t(0);
  };
  CI_GET(int64_t, dtInt64, conv, true)
}
void TciData::SetValueAsInt64(int64_t v) { Store(dtInt64, v); }

uint32_t TciData::GetValueAsColor() { CI_GET(uint32_t, dtColor, StrToColorHex, true) }
void TciData::SetValueAsColor(uint32_t v) { Store(dtColor, v); }

uint64_t TciData::GetValueAsHandle() { CI_GET(uint64_t, dtHandle, StrToHandle, true) }
void TciData::SetValueAsHandle(uint64_t v) { Store(dtHandle, v); }

double TciData::GetValueAsDouble() {
  auto conv = [](const std::string& s) { return s.empty() ? 0.0 : StrToVal(s); };
  CI_GET(double, dtDouble, conv, GetMeasurements() == umUndefined)
}
void TciData::SetValueAsDouble(double v) { Store(dtDouble, v); }

float TciData::GetValueAsSingle() {
  if (auto* d = As<double>(dtDouble)) return float(*d);
  auto conv = [](const std::string& s) { return float(s.empty() ? 0.0 : StrToVal(s)); };
  CI_GET(float, dtSingle, conv, GetMeasurements() == umUndefined)
}
void TciData::SetValueAsSingle(float v) { Store(dtSingle, v); }

void* TciData::GetValueAsPointer() { CI_GET(void*, dtPointer, StrToPointer, true) }
void TciData::SetValueAsPointer(void* v) { Store(dtPointer, v); }

TPoint TciData::GetValueAsPoint() { CI_GET(TPoint, dtPoint, StrToPoint, true) }
void TciData::SetValueAsPoint(const TPoint& v) { Store(dtPoint, v); }

TF2DPoint TciData::GetValueAsF2DPoint() {
  auto conv = [](const std::string& s) {
    TFPoint p = StrToFPoint(s);
    return TF2DPoint{p.X, p.Y};
  };
  CI_GET(TF2DPoint, dtTF2DPoint, conv, true)
}
void TciData::SetValueAsF2DPoint(const TF2DPoint& v) { Store(dtTF2DPoint, v); }

TFPoint TciData::GetValueAsFPoint() { CI_GET(TFPoint, dtTFPoint, StrToFPoint, true) }
void TciData::SetValueAsFPoint(const TFPoint& v) { Store(dtTFPoint, v); }

TRect TciData::GetValueAsRect() { CI_GET(TRect, dtRect, StrToRect, true) }
void TciData::SetValueAsRect(const TRect& v) { Store(dtRect, v); }

TF2DRect TciData::GetValueAsF2DRect() { CI_GET(TF2DRect, dtTF2DRect, StrToF2DRect, true) }
void TciData::SetValueAsF2DRect(const TF2DRect& v) { Store(dtTF2DRect, v); }

TFRect TciData::GetValueAsFRect() {
  auto conv = [](const std::string& s) { return StrToFRect(s, true); };
  CI_GET(TFRect, dtTFRect, conv, true)
}
void TciData::SetValueAsFRect(const TFRect& v) { Store(dtTFRect, v); }

TciVersion TciData::GetValueAsVersion() { CI_GET(TciVersion, dtVersion, StrToVersion, true) }
void TciData::SetValueAsVersion(const TciVersion& v) { Store(dtVersion, v); }

TciColorCAD TciData::GetValueAsColorCAD() {
  CI_GET(TciColorCAD, dtColorCAD, StrToColorCAD, true)
}
void TciData::SetValueAsColorCAD(const TciColorCAD& v) { Store(dtColorCAD, v); }

#undef CI_GET

void TciData::SetValueAsString(const std::string& v) { Store(dtString, v); }

void TciData::AppendString(const std::string& v) {
  if (auto* s = As<std::string>(dtString)) s->append(v);
  else SetValueAsString(GetValueAsString() + v);
}

std::string TciData::GetValueAsString() const {
  auto join = [](std::initializer_list<double> values) {
    std::string s;
    for (double v : values) s += (s.empty() ? "" : ",") + ValToStr(v);
    return s;
  };
  switch (kind_) {
    case dtUndefined: return "";
    case dtBool: return BoolToStr(std::get<bool>(value_));
    case dtByte: return std::to_string(std::get<uint8_t>(value_));
    case dtWord: return std::to_string(std::get<uint16_t>(value_));
    case dtInteger: return std::to_string(std::get<int32_t>(value_));
    case dtInt64: return std::to_string(std::get<int64_t>(value_));
    case dtColor: return ColorHexToStr(std::get<uint32_t>(value_));
    case dtHandle: return HandleToStr(std::get<uint64_t>(value_));
    case dtSingle: return ValToStr(double(std::get<float>(value_)));
    case dtDouble: return ValToStr(std::get<double>(value_));
    case dtPointer: return PointerToStr(std::get<void*>(value_));
    case dtString: return std::get<std::string>(value_);
    case dtPoint: return PointToStr(std::get<TPoint>(value_));
    case dtTF2DPoint: {
      const TF2DPoint& p = std::get<TF2DPoint>(value_);
      return FPointToStr(TFPoint{p.X, p.Y, 0});
    }
    case dtTFPoint: return FPointToStr(std::get<TFPoint>(value_));
    case dtRect: return RectToStr(std::get<TRect>(value_));
    case dtTF2DRect: {
      const TF2DRect& r = std::get<TF2DRect>(value_);
      return join({r.Left, r.Top, r.Right, r.Bottom});
    }
    case dtTFRect: return FRectToStr(std::get<TFRect>(value_), true);
    case dtVersion: return VersionToStr(std::get<TciVersion>(value_));
    case dtColorCAD: return ColorCADToStr(std::get<TciColorCAD>(value_));
    default: return "";
  }
}

std::string TciData::GetValueAsText() const { return EncodeXMLEntities(GetValueAsString()); }

void TciData::SetValueAsText(const std::string& text) {
  SetValueAsString(DecodeXMLEntities(text));
}

TciUnitsOfMeasurements TciData::GetMeasurements() const {
  const std::string* s = Str();
  return s ? GetUnitsMeasurements(*s) : umUndefined;
}

int TciData::Compare(const TciData& other, bool caseSensitive) const {
  std::string a = GetValueAsString(), b = other.GetValueAsString();
  if (!caseSensitive) {
    for (char& c : a) c = Lower(c);
    for (char& c : b) c = Lower(c);
  }
  int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace cadlib
