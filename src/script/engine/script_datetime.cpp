// The date-time library (TDateTime: days since 30 December 1899, the time of
// day as the fraction) and the StringList class.
#include "script/engine/script_libraries.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "script/engine/script_text.h"

namespace qz::script {

namespace {

constexpr const char* kInvalidDate = "Invalid date";

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 (day 0) of a civil date.
long DayNumber(int y, int m, int d) {
  long n = 0;
  const long yy = y - 1;
  n = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int k = 1; k < m; ++k) n += DaysInMonth(y, k);
  return n + d - 1;
}

const long kDelta = DayNumber(1899, 12, 30);

bool TryEncodeDate(int y, int m, int d, double& out) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  out = static_cast<double>(DayNumber(y, m, d) - kDelta);
  return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, double& out) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
  out = (((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
  return true;
}

void DecodeDate(double dt, int& y, int& m, int& d) {
  long n = static_cast<long>(std::trunc(dt)) + kDelta;
  if (n < 0 || n > DayNumber(9999, 12, 31)) {
    y = m = d = 0;
    return;
  }
  // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
  long y400 = n / 146097;
  n %= 146097;
  long y100 = n / 36524;
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  long y4 = n / 1461;
  n %= 1461;
  long y1 = n / 365;
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  m = 1;
  while (n >= DaysInMonth(y, m)) n -= DaysInMonth(y, m++);
  d = static_cast<int>(n) + 1;
}

void DecodeTime(double dt, int& h, int& n, int& s, int& ms) {
  const double frac = std::fabs(dt - std::trunc(dt));
  long total = std::lround(frac * 86400000.0);
  if (total >= 86400000) total = 86399999;
  ms = static_cast<int>(total % 1000);
  total /= 1000;
  s = static_cast<int>(total % 60);
  total /= 60;
  n = static_cast<int>(total % 60);
  h = static_cast<int>(total / 60);
}

// Short date "yyyy/mm/dd" and long time "h:nn:ss", the Japanese system formats.
std::string DateToText(double dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
  return buf;
}

std::string TimeToText(double dt) {
  int h, n, s, ms;
  DecodeTime(dt, h, n, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, n, s);
  return buf;
}

// Reads "y/m/d" (year of 1 to 4 digits, month and day of 1 or 2).
bool ParseDate(std::string_view s, double& out) {
  int part[3] = {0, 0, 0};
  int index = 0, digits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (++digits > 4) return false;
      part[index] = part[index] * 10 + (c - '0');
    } else if (c == '/' && digits > 0 && index < 2) {
      ++index;
      digits = 0;
    } else {
      return false;
    }
  }
  if (index != 2 || digits == 0) return false;
  return TryEncodeDate(part[0], part[1], part[2], out);
}

// Reads "h:n" or "h:n:s".
bool ParseTime(std::string_view s, double& out) {
  int part[3] = {0, 0, 0};
  int index = 0, digits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (++digits > 2) return false;
      part[index] = part[index] * 10 + (c - '0');
    } else if (c == ':' && digits > 0 && index < 2) {
      ++index;
      digits = 0;
    } else {
      return false;
    }
  }
  if (index < 1 || digits == 0) return false;
  return TryEncodeTime(part[0], part[1], part[2], 0, out);
}

bool ParseDateTime(std::string_view s, double& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  const std::size_t blank = s.find(' ');
  if (blank == std::string_view::npos) {
    if (ParseDate(s, out)) return true;
    return ParseTime(s, out);
  }
  double date = 0, time = 0;
  std::string_view rest = s.substr(blank + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!ParseDate(s.substr(0, blank), date) || !ParseTime(rest, time)) return false;
  out = date + time;
  return true;
}

double NowValue() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  double date = 0, time = 0;
  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
  TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec < 60 ? tm.tm_sec : 59, ms, time);
  return date + time;
}

int InvalidDate(TScPasScript* e) {
  e->RunError2(e, kErrCustom, kInvalidDate);
  return kErrCustom;
}

int DateTimeProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  const std::string& n = proc->Name;
  auto num = [&](int i) { return GetInteger(VM_Get2(*params, i)); };
  auto real = [&](int i) { return static_cast<double>(GetReal(VM_Get2(*params, i))); };
  auto str = [&](int i) { return GetString(VM_Get2(*params, i)); };
  double v = 0;
  if (n == "ENCODEDATE") {
    if (!TryEncodeDate(num(0), num(1), num(2), v)) return InvalidDate(e);
    return SetReal(res, v), 0;
  }
  if (n == "ENCODETIME") {
    if (!TryEncodeTime(num(0), num(1), num(2), num(3), v)) return InvalidDate(e);
    return SetReal(res, v), 0;
  }
  if (n == "DECODEDATE") {
    int y, m, d;
    DecodeDate(real(0), y, m, d);
    SetInteger(VM_Get2(*params, 1), y);
    SetInteger(VM_Get2(*params, 2), m);
    SetInteger(VM_Get2(*params, 3), d);
    return 0;
  }
  if (n == "DECODETIME") {
    int h, mi, s, ms;
    DecodeTime(real(0), h, mi, s, ms);
    SetInteger(VM_Get2(*params, 1), h);
    SetInteger(VM_Get2(*params, 2), mi);
    SetInteger(VM_Get2(*params, 3), s);
    SetInteger(VM_Get2(*params, 4), ms);
    return 0;
  }
  if (n == "DATE") return SetReal(res, std::trunc(NowValue())), 0;
  if (n == "TIME") {
    const double now = NowValue();
    return SetReal(res, now - std::trunc(now)), 0;
  }
  if (n == "NOW") return SetReal(res, NowValue()), 0;
  if (n == "DATETOSTR") return SetString(res, DateToText(real(0))), 0;
  if (n == "TIMETOSTR") return SetString(res, TimeToText(real(0))), 0;
  if (n == "DATETIMETOSTR") {
    const double dt = real(0);
    std::string s = DateToText(dt);
    if (dt != std::trunc(dt)) s += " " + TimeToText(dt);
    return SetString(res, s), 0;
  }
  const bool withDefault = n.size() > 3 && n.compare(n.size() - 3, 3, "DEF") == 0;
  const std::string base = withDefault ? n.substr(0, n.size() - 3) : n;
  bool ok = false;
  if (base == "STRTODATE") ok = ParseDate(str(0), v);
  else if (base == "STRTOTIME") ok = ParseTime(str(0), v);
  else if (base == "STRTODATETIME") ok = ParseDateTime(str(0), v);
  else return 3;
  if (!ok) {
    if (!withDefault) return InvalidDate(e);
    v = real(1);
  }
  SetReal(res, v);
  return 0;
}

// ---- StringList -------------------------------------------------------------------

using TNativeList = std::vector<std::string>;
int gListTag = 0;  // its address marks resource pointers made by this library

void FreeStringList(void*, void* data) { delete static_cast<TNativeList*>(data); }

int StringListProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  TScVariant* self = VM_Get2(*params, 0);
  auto* obj = KindOf(self) == vkClass ? static_cast<TCreatedClass*>(self->Ref1) : nullptr;
  TScVariant* data = nullptr;
  if (!obj || obj->Freed || !e->GetClassVariable2(obj, proc->ClassType, "DATA", true, data)) return kErrNotSupported;
  data = GetVarLink(data);
  const std::string& n = proc->Name;
  if (n == "!CREATE") {
    auto* list = new TNativeList;
    data->Ref1 = list;
    data->Ref2 = &gListTag;
    e->AddResource(FreeStringList, list);
    return 0;
  }
  auto* list = static_cast<TNativeList*>(data->Ref1);
  const bool valid = list && data->Ref2 == &gListTag && e->IsValidResource(FreeStringList, list);
  if (n == "!DESTROY") {
    if (!valid) return kErrNotCreated;
    e->RemoveResource(list);
    delete list;
    data->Ref1 = nullptr;
    return 0;
  }
  if (n != "!CLEAR" && n != "!COUNT" && n != "!GETITEM" && n != "!SETITEM" && n != "!ADD" && n != "!DELETE") return 3;
  if (!valid) return kErrNotCreated;
  auto index = [&]() { return GetInteger(VM_Get2(*params, 1)); };
  auto inRange = [&](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < list->size(); };
  if (n == "!CLEAR") {
    list->clear();
  } else if (n == "!COUNT") {
    SetInteger(res, static_cast<std::int32_t>(list->size()));
  } else if (n == "!GETITEM") {
    SetString(res, inRange(index()) ? (*list)[static_cast<std::size_t>(index())] : std::string());
  } else if (n == "!SETITEM") {
    if (inRange(index())) {
      std::string item = GetString(VM_Get2(*params, 2));
      if (item.size() >= TScPasScript::kLargeValueBytes && e->MemoryExhausted(item.size())) return kErrOutOfMemory;
      (*list)[static_cast<std::size_t>(index())] = std::move(item);
    }
  } else if (n == "!ADD") {
    if (list->size() >= static_cast<std::size_t>(TScPasScript::kMaxArrayElements)) return e->LimitReached(true);
    std::string item = GetString(VM_Get2(*params, 1));
    if (item.size() >= TScPasScript::kLargeValueBytes && e->MemoryExhausted(item.size())) return kErrOutOfMemory;
    SetInteger(res, static_cast<std::int32_t>(list->size()));
    list->push_back(std::move(item));
  } else if (n == "!DELETE") {
    if (inRange(index())) list->erase(list->begin() + index());
  }
  return 0;
}

}  // namespace

void RegisterDateTimeLib(TScPasScript* e) {
  e->AddType("TDateTime", "Double");
  static constexpr const char* kTexts[] = {
      "function EncodeDate(Year, Month, Day: Word): TDateTime;",
      "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;",
      "procedure DecodeDate(DateTime: TDateTime; var Year, Month, Day: Word);",
      "procedure DecodeTime(DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);",
      "function Date: TDateTime;",
      "function Time: TDateTime;",
      "function Now: TDateTime;",
      "function DateToStr(DateTime: TDateTime): string;",
      "function TimeToStr(DateTime: TDateTime): string;",
      "function DateTimeToStr(DateTime: TDateTime): string;",
      "function StrToDate(S: string): TDateTime;",
      "function StrToDateDef(S: string; Default: TDateTime): TDateTime;",
      "function StrToTime(S: string): TDateTime;",
      "function StrToTimeDef(S: string; Default: TDateTime): TDateTime;",
      "function StrToDateTime(S: string): TDateTime;",
      "function StrToDateTimeDef(S: string; Default: TDateTime): TDateTime;",
  };
  for (const char* t : kTexts) e->AddFunction(DateTimeProc, t, nullptr);
}

void RegisterStringList(TScPasScript* e) {
  e->AddClass("StringList",
              "class private data: ResourcePointer; public constructor Create; destructor Destroy; override;"
              " procedure Clear; function GetItem(I: Integer): string; procedure SetItem(I: Integer; S: string);"
              " function Count: Integer; function Add(s: string): Integer; procedure Delete(I: Integer); end",
              StringListProc);
}

std::vector<std::string>* GetStringList(TScPasScript* e, TScVariant* object) {
  object = GetVarLink(object);
  auto* obj = KindOf(object) == vkClass ? static_cast<TCreatedClass*>(object->Ref1) : nullptr;
  TScVariant* data = nullptr;
  if (!obj || obj->Freed || !e->GetClassVariable2(obj, obj->ClassType, "DATA", true, data)) return nullptr;
  data = GetVarLink(data);
  auto* list = static_cast<TNativeList*>(data->Ref1);
  if (!list || data->Ref2 != &gListTag || !e->IsValidResource(FreeStringList, list)) return nullptr;
  return list;
}

}  // namespace qz::script
