#include "cadlib/acis/ci_acis.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "cadlib/acis/ci_acis_mesh.h"
#include "cadlib/base/ci_angles.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/base/ci_vector.h"
#include "platform/binary_stream.h"

namespace cadlib {

namespace {

const char kSabSignature[] = "ACIS BinaryFile";
// The same records as later releases write them (their header record,
// "asmheader", before the body is also written in ACIS data of 2013).
const char kAsmSignature[] = "ASM BinaryFile4";

// The whole token as a number with the full point, whatever the locale.
bool ToDouble(const std::string& t, double& v) {
  v = 0;
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

bool ToInt(const std::string& t, int32_t& v) {
  v = 0;
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

std::string DoubleText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

bool Contains(const std::string& s, const std::string& w) { return s.find(w) != std::string::npos; }

const TClassInfo kACIS{"TciDXFACISEntity", TciDXFGroup::StaticClass()};
const TClassInfo kRegion{"TciDXFRegion", &kACIS};
const TClassInfo kBody{"TciDXFBody", &kACIS};
const TClassInfo k3dSolid{"TciDXF3dSolid", &kACIS};

}  // namespace

// ---------------------------------------------------------------------------
// SAB to SAT

namespace {
bool StartsWith(const std::string& data, const char* signature) {
  const std::size_t n = std::strlen(signature);
  return data.size() > n && data.compare(0, n, signature) == 0;
}
}  // namespace

bool IsSatBinaryFile(const std::string& data) {
  return StartsWith(data, kSabSignature) || StartsWith(data, kAsmSignature);
}

void TciSATBinToTxtConv::Init(const std::string& data) {
  Clear();
  delimiter_ = ' ';
  terminator_ = '#';
  if (IsSatBinaryFile(data)) input_ = data;
}

void TciSATBinToTxtConv::Clear() {
  lines_.clear();
  input_.clear();
  pos_ = 0;
}

uint8_t TciSATBinToTxtConv::GetByte() { return pos_ < input_.size() ? uint8_t(input_[pos_++]) : (pos_++, 0); }

std::string TciSATBinToTxtConv::GetBytes(std::size_t n) {
  // Fewer bytes than asked: the whole value reads as zeros.
  if (pos_ >= input_.size() || input_.size() - pos_ < n) {
    pos_ = input_.size();
    return std::string(n, '\0');
  }
  std::string s = input_.substr(pos_, n);
  pos_ += n;
  return s;
}

std::string TciSATBinToTxtConv::ProcessStr() {
  std::string line;
  bool intcurve = false;
  auto num = [&](const std::string& b, int size, bool isSigned) -> int64_t {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | uint8_t(b[std::size_t(i)]);
    if (isSigned && size == 4) return int32_t(uint32_t(v));
    return int64_t(v);
  };
  auto dbl = [&](const std::string& b) {
    double d;
    std::memcpy(&d, b.data(), 8);
    return d;
  };
  auto str = [&](int lengthSize, bool withLength) {
    std::size_t n = std::size_t(num(GetBytes(std::size_t(lengthSize)), lengthSize, false));
    if (n == 0) return withLength ? std::string("0 ") : std::string();
    // A length beyond the data reads what is there.
    n = std::min(n, input_.size() - std::min(pos_, input_.size()));
    std::string s = GetBytes(n);
    return withLength ? std::to_string(n) + " " + s : s;
  };
  for (;;) {
    if (Eof()) return line;
    uint8_t tag = GetByte();
    // A tag that is the last byte is not acted upon.
    if (Eof()) return line;
    switch (tag) {
      case 2: line += std::to_string(num(GetBytes(1), 1, false)) + delimiter_; break;
      case 3: line += std::to_string(num(GetBytes(2), 2, false)) + delimiter_; break;
      case 4: line += std::to_string(num(GetBytes(4), 4, true)) + delimiter_; break;
      case 5: {
        std::string b = GetBytes(4);
        float f;
        std::memcpy(&f, b.data(), 4);
        line += DoubleText(f) + delimiter_;
        break;
      }
      case 6: line += DoubleText(dbl(GetBytes(8))) + delimiter_; break;
      case 7: line += str(1, true) + delimiter_; break;
      case 8: line += str(2, false) + delimiter_; break;
      case 9: line += str(4, false) + delimiter_; break;
      case 10: line += std::string("reversed") + delimiter_; break;
      case 11: line += std::string("forward") + delimiter_; break;
      case 12: line += "$" + std::to_string(num(GetBytes(4), 4, true)) + delimiter_; break;
      case 13: line += str(1, false) + delimiter_; break;
      case 14: {
        std::string s = str(1, false);
        intcurve = s == "intcurve";
        line += s + "-";
        break;
      }
      case 15: line += std::string("{") + delimiter_; break;
      case 16: line += std::string("}") + delimiter_; break;
      case 17:
        line += std::string(1, terminator_) + delimiter_;
        return line;
      case 19:
      case 20:
        for (int i = 0; i < 3; ++i) line += DoubleText(dbl(GetBytes(8))) + delimiter_;
        break;
      case 21: {
        int64_t v = num(GetBytes(4), 4, true);
        const char* word = v == 0 ? (intcurve ? "full" : "open") : v == 2 ? "periodic" : v == 1 ? "closed" : "unknown";
        intcurve = false;
        line += std::string(word) + delimiter_;
        break;
      }
      default: GetByte(); break;
    }
  }
}

bool TciSATBinToTxtConv::Convert(char delimiter, char terminator) {
  if (input_.empty()) return false;
  std::size_t at = input_.find("body");
  if (at == std::string::npos || at < 2) return false;
  pos_ = at - 2;
  lines_.clear();
  delimiter_ = delimiter;
  terminator_ = terminator;
  while (!Eof()) lines_.push_back(ProcessStr());
  bool any = false;
  for (const auto& l : lines_) any = any || !l.empty();
  if (!any) {
    lines_.clear();
    return false;
  }
  lines_.insert(lines_.begin(), "ACIS File Header");
  return true;
}

std::string TciSATBinToTxtConv::GetText() const {
  std::string t;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) t += "\r\n";
    t += lines_[i];
  }
  return t;
}

std::string TciSATBinToTxtConv::GetSatString(int index) const {
  return index >= 0 && index < int(lines_.size()) ? lines_[std::size_t(index)] : std::string();
}

// ---------------------------------------------------------------------------
// ACIS entities

TClass TciDXFACISEntity::StaticClass() { return &kACIS; }
TClass TciDXFRegion::StaticClass() { return &kRegion; }
TClass TciDXFBody::StaticClass() { return &kBody; }
TClass TciDXF3dSolid::StaticClass() { return &k3dSolid; }

TciDXFACISEntity::~TciDXFACISEntity() = default;

void TciDXFACISEntity::LoadFromStream(const std::string& data, bool standAlone) {
  if (data.empty()) return;
  Clear(true);
  ProprietaryData.clear();
  if (IsSatBinaryFile(data)) {
    TciSATBinToTxtConv conv(data);
    if (conv.Convert(Separator, Terminator)) ProprietaryData = conv.Lines();
  } else {
    std::string line;
    for (char c : data) {
      if (c == '\n' || c == '\r') {
        if (!line.empty()) ProprietaryData.push_back(line);
        line.clear();
      } else {
        line.push_back(c);
      }
    }
    if (!line.empty()) ProprietaryData.push_back(line);
  }
  if (!ProprietaryData.empty()) {
    PlainText = true;
    StandAlone = standAlone;
  }
}

bool TciDXFACISEntity::LoadFromFile(const std::string& path) {
  Separator = ' ';
  Terminator = '#';
  std::string data;
  if (!platform::LoadFileBytes(path, data)) return false;
  LoadFromStream(data, true);
  return true;
}

void TciDXFACISEntity::AssignEntity(const TciDXFACISEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  Clear(true);
  SetProprietaryData(source.ProprietaryData);
  PlainText = source.PlainText;
  StandAlone = source.StandAlone;
  Separator = source.Separator;
  Terminator = source.Terminator;
  DxfName = source.DxfName;
}

void TciDXFACISEntity::SetProprietaryData(const std::vector<std::string>& lines) {
  ProprietaryData = lines;
  meshedFaces_.clear();
  root_.reset();
}

void TciDXFACISEntity::Clear(bool free) {
  TciDXFGroup::Clear(free);
  meshedFaces_.clear();
  root_.reset();
}

void TciDXFACISEntity::SetColorCAD(const TciColorCAD& c) {
  TciDXFGroup::SetColorCAD(c);
  for (int i = 0; i < GetCount(); ++i)
    if (TciDXFEntity* e = GetEntity(i)) e->SetColorCAD(c);
}

void TciDXFRegion::LoadedInternal(TciDXFConverter* conv) {
  ciLockCallMeshBuilder();
  struct Unlock {
    ~Unlock() { ciUnLockCallMeshBuilder(); }
  } unlock;
  TciDXFACISEntity::LoadedInternal(conv);
}

void TciDXFACISEntity::LoadedInternal(TciDXFConverter* conv) {
  if (!GetLayer() && conv) SetLayer(conv->LayerByName("0"));
  if (!root_) {
    TciDXFGroup::Clear(true);
    root_ = std::make_unique<TciBrepRoot>();
    TciSATParser parser(conv);
    try {
      parser.Parse(this, root_.get());
    } catch (const std::exception&) {
      // A body that cannot be read leaves the entity empty.
      TciDXFGroup::Clear(true);
      root_->Bodies.clear();
    }
  }
  for (int i = 0; i < GetCount(); ++i)
    if (TciDXFEntity* e = GetEntity(i)) {
      e->SetLayer(GetLayer());
      e->SetColorCAD(GetColorCAD());
      e->SetLineWeight(GetLineWeight());
      e->Loaded(conv);
    }
  TciDXFGroup::LoadedInternal(conv);
}

int TciDXFACISEntity::Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                             const TciCADEntityProc& finish) {
  return IsInvoke(conv) ? Iterate(conv, proc, finish) : 0;
}

// ---------------------------------------------------------------------------
// The SAT reader: text preparation

std::string TciSATParser::DecodeLine(const std::string& line) {
  std::string out;
  uint8_t state = 0;
  for (char ch : line) {
    uint8_t c = uint8_t(ch);
    if (state == 'A') {
      state = c;
      continue;
    }
    uint8_t d = c == ' ' ? ' ' : uint8_t(159 - c);
    out.push_back(char(d));
    state = d;
  }
  return out;
}

bool TciSATParser::Prepare(bool standAlone) {
  bodyLines_.clear();
  const std::string bodyWord = std::string("body") + delimiter_;
  int first = -1, n = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (Contains(lines_[i], bodyWord)) {
      ++n;
      bodyLines_.push_back(standAlone ? n - 1 : n);
      if (first < 0) first = int(i);
    } else if (n > 0) {
      break;
    }
  }
  if (first < 0) return false;
  std::vector<std::string> header(lines_.begin(), lines_.begin() + first);
  lines_.erase(lines_.begin(), lines_.begin() + first);
  LoadHeader(header);
  // Records split over lines are joined up to their terminator.
  std::vector<std::string> joined;
  joined.reserve(lines_.size());
  const std::string twice(2, delimiter_);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string line = lines_[i];
    if (line.find(terminator_) == std::string::npos) {
      while (i + 1 < lines_.size()) {
        line += lines_[++i];
        if (lines_[i].find(terminator_) != std::string::npos) break;
      }
      for (std::size_t p; (p = line.find(twice)) != std::string::npos;) line.erase(p, 1);
    }
    std::size_t b = line.find_first_not_of(' ');
    std::size_t e = line.find_last_not_of(' ');
    joined.push_back(b == std::string::npos ? std::string() : line.substr(b, e - b + 1));
  }
  lines_.swap(joined);
  if (!standAlone) {
    if (header_.Version >= 200) lines_.insert(lines_.begin(), "ACIS File Header");
    else
      for (int32_t& b : bodyLines_) --b;
  }
  return true;
}

void TciSATParser::LoadHeader(const std::vector<std::string>& header) {
  status_ = true;
  std::string text;
  for (const auto& l : header) text += l + "\r\n";
  std::vector<std::string> fields;
  std::string cur;
  for (char c : text) {
    if (c == delimiter_) {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  fields.push_back(cur);
  auto field = [&](std::size_t i, int32_t def) {
    int32_t v;
    return i < fields.size() && ToInt(fields[i], v) ? v : def;
  };
  header_.Version = header_.WrittenVersion = field(0, 200);
  header_.RecordCount = field(1, 0);
  header_.BodyCount = field(2, 0);
  header_.History = field(3, 0);
  if (bodyLines_.empty()) return;
  int line = bodyLines_[0];
  if (GetNameValueOfString(line) != "body") --line;
  status_ = true;
  if (GetNameValueOfString(line) == "body") {
    int dollars = int(std::count(lines_[std::size_t(line)].begin(), lines_[std::size_t(line)].end(), '$'));
    header_.Version = dollars < 5 ? std::min(header_.Version, 199) : std::max(header_.Version, 200);
  }
  status_ = true;
}

// ---------------------------------------------------------------------------
// Record access

std::string TciSATParser::GetSATString(int index) {
  if (index < 0 || index >= int(lines_.size())) {
    GetErrorData();
    return {};
  }
  std::string s = lines_[std::size_t(index)];
  s.erase(std::remove(s.begin(), s.end(), '\t'), s.end());
  return s;
}

std::string TciSATParser::GetSATStringsClear(int index) const {
  if (index < 0 || index >= int(lines_.size())) return {};
  std::string s = lines_[std::size_t(index)];
  s.erase(std::remove(s.begin(), s.end(), '\t'), s.end());
  if (delimiter_ != ' ') std::replace(s.begin(), s.end(), delimiter_, ' ');
  return s;
}

int TciSATParser::CheckSatName(int index, const std::vector<std::string>& names) {
  const std::string name = GetNameValueOfString(index);
  status_ = std::find(names.begin(), names.end(), name) != names.end();
  return index;
}

std::size_t TciSATParser::GetPosNext(const std::string& word, const std::string& text) {
  const std::size_t at = text.find(word);
  return at == std::string::npos ? 0 : at + word.size();
}

void TciSATParser::ChangeDelimiter(char delimiter) {
  auto fold = [](char c) { return char(std::tolower(uint8_t(c))); };
  const char old = fold(delimiter_);
  for (std::string& line : lines_)
    for (char& c : line)
      if (fold(c) == old) c = delimiter;
  delimiter_ = delimiter;
}

std::string TciSATParser::GetNameValueOfString(int index) {
  if (index < 0 || index >= int(lines_.size())) {
    status_ = false;
    return {};
  }
  const std::string& s = lines_[std::size_t(index)];
  std::size_t b = 0;
  while (b < s.size() && !(std::tolower(uint8_t(s[b])) >= 'a' && std::tolower(uint8_t(s[b])) <= 'z')) ++b;
  if (b >= s.size()) {
    status_ = false;
    return {};
  }
  std::size_t e = s.find(delimiter_, b);
  if (e == std::string::npos) {
    status_ = false;
    return {};
  }
  return s.substr(b, e - b);
}

int TciSATParser::PtRecPos(const std::string& line, int n) const {
  int k = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '$' && ++k == n) return int(i) + 1;
  return 0;
}

bool TciSATParser::NameTest(int target, const std::vector<std::string>& names, int mode) {
  if (!status_ || target <= 0 || target >= int(lines_.size())) return false;
  bool keep = status_;
  std::string name = GetNameValueOfString(target);
  status_ = keep;
  int count = -1;
  for (const auto& n : names)
    if (mode == 1 ? n != name : Contains(name, n)) ++count;
  return count == int(names.size()) - 1;
}

int32_t TciSATParser::PtRecFindByIndex(int index, int position, const std::vector<std::string>& names,
                                       int mode, bool allowSelf, bool checking) {
  std::string line = index >= 0 && index < int(lines_.size()) ? lines_[std::size_t(index)] : std::string();
  int p = PtRecPos(line, position);
  if (p == 0) {
    status_ = false;
    return 0;
  }
  std::size_t e = line.find(delimiter_, std::size_t(p));
  if (e == std::string::npos) e = line.find(terminator_, std::size_t(p));
  int32_t result = 0;
  if (e != std::string::npos) ToInt(line.substr(std::size_t(p), e - std::size_t(p)), result);
  if (checking) shift_ = NameTest(result, names, mode);
  if (shift_) --result;
  if (result == index && !allowSelf) {
    status_ = false;
    return -1;
  }
  return result;
}

std::string TciSATParser::GetStrWithDataValues(int index, int n) {
  if (!status_ || index < 0 || index >= int(lines_.size()) || lines_[std::size_t(index)].empty()) return {};
  const std::string& line = lines_[std::size_t(index)];
  int p = PtRecPos(line, n);
  if (p == 0) {
    status_ = false;
    return {};
  }
  std::size_t d = line.find(delimiter_, std::size_t(p - 1));
  if (d == std::string::npos) {
    status_ = false;
    return {};
  }
  return line.substr(d + 1);
}

std::string TciSATParser::GetSubString(const std::string& text, int n) const {
  if (text.empty()) return {};
  int k = 0;
  std::size_t from = 0;
  for (;;) {
    std::size_t d = text.find(delimiter_, from);
    if (d == std::string::npos) return k == n ? std::string() : std::string(" ");
    if (k == n) return text.substr(from, d - from);
    ++k;
    from = d + 1;
  }
}

std::string TciSATParser::GetContentData(int index) {
  std::string line = index >= 0 && index < int(lines_.size()) ? lines_[std::size_t(index)] : std::string();
  std::size_t b = line.find('{'), e = line.rfind('}');
  if (b != std::string::npos && e != std::string::npos && e > b + 1) {
    std::string s = line.substr(b + 1, e - b - 1);
    if (!s.empty()) return s;
  }
  return line;
}

int TciSATParser::GetReversed(int index, const std::string& word) {
  std::string line = index >= 0 && index < int(lines_.size()) ? lines_[std::size_t(index)] : std::string();
  std::size_t w = line.find(word);
  if (w == std::string::npos) return 0;
  std::size_t f = line.find("forward");
  if (f != std::string::npos && f < w) return 0;
  return int(w) + 1;
}

std::string TciSATParser::ReadParam(const std::string& text, std::size_t from, std::size_t& count) const {
  std::size_t d = from <= text.size() ? text.find(delimiter_, from) : std::string::npos;
  if (d == std::string::npos) {
    count = 0;
    return {};
  }
  count = d - from + 1;
  return text.substr(from, d - from);
}

std::string TciSATParser::ReadString(const std::string& text, std::size_t& pos) const {
  std::size_t count;
  std::string t = ReadParam(text, pos, count);
  pos += count;
  return t;
}

double TciSATParser::ReadFloat(const std::string& text, std::size_t& pos) const {
  double v;
  ToDouble(ReadString(text, pos), v);
  return v;
}

int32_t TciSATParser::ReadInteger(const std::string& text, std::size_t& pos) const {
  int32_t v;
  ToInt(ReadString(text, pos), v);
  return v;
}

int TciSATParser::ReadParamAsString(const std::string& text, std::size_t& pos, std::string& value) const {
  std::size_t count;
  std::string t = ReadParam(text, pos, count);
  if (count == 0) return -1;
  pos += count;
  value = std::move(t);
  return 1;
}

int TciSATParser::ReadParamAsFloat(const std::string& text, std::size_t& pos, double& value) const {
  std::string t;
  if (ReadParamAsString(text, pos, t) < 0) return -1;
  value = 0;
  if (ToDouble(t, value)) return 1;
  value = 0;
  return 0;
}

int TciSATParser::ReadParamAsInteger(const std::string& text, std::size_t& pos, int32_t& value) const {
  std::string t;
  if (ReadParamAsString(text, pos, t) < 0) return -1;
  value = 0;
  if (ToInt(t, value)) return 1;
  value = 0;
  return 0;
}

TFPoint TciSATParser::ReadFPoint(const std::string& text, std::size_t& pos) const {
  TFPoint p;
  for (;;) {
    std::size_t count;
    std::string t = ReadParam(text, pos, count);
    if (count == 0) return p;
    pos += count;
    if (ToDouble(t, p.X)) break;
  }
  p.Y = ReadFloat(text, pos);
  p.Z = ReadFloat(text, pos);
  return p;
}

void TciSATParser::ReadInterval(const std::string& text, std::size_t& pos, double& start, double& end) const {
  start = ReadString(text, pos) == "F" ? ReadFloat(text, pos) : cnstBrepUnboundedBelow;
  end = ReadString(text, pos) == "F" ? ReadFloat(text, pos) : cnstBrepUnboundedAbove;
}

TFPoint TciSATParser::GetPoint(int index) {
  TFPoint p;
  if (!status_) return p;
  std::string v = GetStrWithDataValues(index, CheckIndex(2));
  if (v.empty()) {
    status_ = false;
    return p;
  }
  ToDouble(GetSubString(v, 0), p.X);
  ToDouble(GetSubString(v, 1), p.Y);
  ToDouble(GetSubString(v, 2), p.Z);
  return p;
}

TFPoint TciSATParser::GetVertex(int index) {
  // Vertex records may lead to further vertex records: at most one step
  // per line.
  for (std::size_t guard = 0; guard <= lines_.size(); ++guard) {
    if (index < 0 || index >= int(lines_.size())) return {};
    const std::string& line = lines_[std::size_t(index)];
    int target = PtRecFindByIndex(index, CheckIndex(4), {"point"}, 1, false, false);
    if (!status_) return {};
    if (target < 0 || target >= int(lines_.size())) {
      status_ = false;
      return {};
    }
    (void)line;
    const std::string& t = lines_[std::size_t(target)];
    if (Contains(t, "point")) return GetPoint(target);
    if (Contains(t, "attrib")) {
      status_ = false;
      return {};
    }
    index = target;
  }
  status_ = false;
  return {};
}

bool TciSATParser::Step() {
  // Every walk together visits each record a few times at most.
  if (++steps_ > 8 * lines_.size() + 64) {
    status_ = false;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The topology walk

bool TciSATParser::Parse(TciDXFACISEntity* entity, TciBrepRoot* root) {
  if (!entity || !conv_ || !root || entity->ProprietaryData.empty()) return false;
  entity_ = entity;
  root_ = root;
  delimiter_ = entity->Separator;
  terminator_ = entity->Terminator;
  lines_.clear();
  for (const auto& l : entity->ProprietaryData) lines_.push_back(entity->PlainText ? l : DecodeLine(l));
  if (!Prepare(entity->StandAlone)) return false;
  status_ = true;
  shift_ = false;
  steps_ = 0;
  for (int32_t b : bodyLines_) MakeBody(b);
  // Offered to a mesh builder; without one the wireframe stays.
  GetMeshBrep(entity, 0.001);
  return status_;
}

std::string TciSATParser::Values(int record) { return GetStrWithDataValues(record, CheckIndex(2)); }

int32_t TciSATParser::MakeBody(int record) {
  if (!status_) return record;
  TFMatrix m{};
  m.M[0][0] = m.M[1][1] = m.M[2][2] = 1;
  double scale = 1;
  int32_t t = PtRecFindByIndex(record, CheckIndex(5), {"transform"}, 1, false, false);
  if (t >= 1 && status_) {
    std::string v = GetStrWithDataValues(t, 1);
    std::size_t pos = 0;
    if (header_.Version >= 200) ReadString(v, pos);
    for (auto& row : m.M) {
      TFPoint p = ReadFPoint(v, pos);
      row[0] = p.X;
      row[1] = p.Y;
      row[2] = p.Z;
    }
    scale = ReadFloat(v, pos);
  }
  int32_t lump = PtRecFindByIndex(record, CheckIndex(3), {"lump"}, 1, false, false);
  if (lump < 0) return GetErrorData();
  auto* body = new TciBody;
  body->Matrix = m;
  body->Scale = scale;
  root_->Bodies.emplace_back(body);
  while (lump > 0 && status_ && Step()) lump = MakeLump(body, lump);
  return record;
}

int32_t TciSATParser::MakeLump(TciBody* body, int record) {
  auto* lump = body->Add<TciBrepLump>();
  int32_t shell = PtRecFindByIndex(record, CheckIndex(4), {"shell"}, 1, false, true);
  while (shell > 0 && status_ && Step()) shell = MakeShell(lump, shell);
  return PtRecFindByIndex(record, CheckIndex(3), {"lump"}, 1, false, false);
}

int32_t TciSATParser::MakeShell(TciBrepLump* lump, int record) {
  auto* shell = lump->Add<TciBrepShell>();
  int32_t face = PtRecFindByIndex(record, CheckIndex(5), {"face"}, 1, false, true);
  while (face > 0 && status_ && Step()) face = MakeFace(shell, face);
  return PtRecFindByIndex(record, CheckIndex(3), {"shell"}, 1, false, false);
}

int32_t TciSATParser::MakeFace(TciBrepShell* shell, int record) {
  auto* face = shell->Add<TciBrepFace>();
  unsupportedCurve_ = false;
  face->Reversed = GetReversed(record, "reversed") > 0;
  int32_t surface = PtRecFindByIndex(record, CheckIndex(7), {}, 1, false, false);
  if (surface > 0 && status_) MakeSurface(face, surface);
  int32_t loop = PtRecFindByIndex(record, CheckIndex(4), {"loop"}, 1, false, false);
  while (loop > 0 && status_ && Step()) loop = MakeLoop(face, loop);
  if (unsupportedCurve_) face->Surface.reset();
  return PtRecFindByIndex(record, CheckIndex(3), {"face"}, 1, false, false);
}

int32_t TciSATParser::MakeLoop(TciBrepFace* face, int record) {
  const std::vector<std::string> names{"coedge", "tcoedge-coedge"};
  int32_t first = PtRecFindByIndex(record, CheckIndex(4), names, 1, false, false);
  if (status_) {
    std::string n = GetNameValueOfString(first);
    status_ = status_ && std::find(names.begin(), names.end(), n) != names.end();
  }
  auto* loop = face->Add<TciBrepLoop>();
  int32_t coedge = first;
  // A ring that comes back anywhere but at its first coedge never ends.
  std::unordered_set<int32_t> seen;
  while (status_ && Step()) {
    seen.insert(coedge);
    coedge = MakeCoEdge(loop, coedge);
    if (coedge == first) break;
    if (seen.count(coedge)) {
      GetErrorData();
      break;
    }
  }
  if (status_) return PtRecFindByIndex(record, CheckIndex(3), {"loop"}, 1, false, false);
  return GetErrorData();
}

int32_t TciSATParser::MakeCoEdge(TciBrepLoop* loop, int record) {
  if (!status_) return GetErrorData();
  const std::vector<std::string> edgeNames{"edge", "tedge-edge"};
  int32_t edge = PtRecFindByIndex(record, CheckIndex(6), edgeNames, 1, false, false);
  if (status_) {
    std::string n = GetNameValueOfString(edge);
    status_ = status_ && std::find(edgeNames.begin(), edgeNames.end(), n) != edgeNames.end();
  }
  coedgeReversed_ = GetReversed(record, "reversed") != 0;
  auto* coedge = loop->Add<TciBrepCoEdge>();
  coedge->Reversed = coedgeReversed_;
  if (status_) MakeEdge(coedge, edge);
  return PtRecFindByIndex(record, CheckIndex(3), {"coedge", "tcoedge-coedge"}, 1, true, false);
}

void TciSATParser::MakeEdge(TciBrepCoEdge* coedge, int record) {
  const std::vector<std::string> names{"vertex", "tvertex-vertex"};
  auto vertex = [&](int position, TFPoint& p) {
    int32_t v = PtRecFindByIndex(record, CheckIndex(position), names, 1, false, false);
    if (!status_) return false;
    std::string n = GetNameValueOfString(v);
    if (!status_ || std::find(names.begin(), names.end(), n) == names.end()) {
      status_ = false;
      return false;
    }
    p = GetVertex(v);
    return status_;
  };
  if (!vertex(3, start_) || !vertex(4, end_)) return;
  auto* edge = coedge->Add<TciBrepEdge>();
  edge->StartPoint = start_;
  edge->EndPoint = end_;
  std::string v = Values(record);
  if (!Contains(GetSubString(v, 1), "$")) {
    std::size_t pos = 0;
    ReadString(v, pos);
    edge->StartParam = ReadFloat(v, pos);
    ReadString(v, pos);
    edge->EndParam = ReadFloat(v, pos);
  }
  edge->Reversed = GetReversed(record, "reversed") != 0;
  int32_t curve = PtRecFindByIndex(record, CheckIndex(6), {}, 1, false, false);
  if (curve > 0 && status_) MakeCurve(edge, curve);
}

void TciSATParser::MakeSurface(TciBrepFace* face, int record) {
  std::string name = GetNameValueOfString(record);
  if (!status_) return;
  std::string v = Values(record);
  std::size_t pos = 0;
  if (name == "plane-surface") {
    auto* s = new TciBrepPlaneSurface;
    s->Root = ReadFPoint(v, pos);
    s->Normal = ReadFPoint(v, pos);
    s->UDirection = ReadFPoint(v, pos);
    s->ReverseV = GetReversed(record, "reverse_v") > 0;
    face->Surface.reset(s);
  } else if (name == "cone-surface") {
    auto* s = new TciBrepConeSurface;
    s->Base.Center = ReadFPoint(v, pos);
    s->Base.Normal = ReadFPoint(v, pos);
    s->Base.MajorAxis = ReadFPoint(v, pos);
    s->Base.Ratio = ReadFloat(v, pos);
    ReadInterval(v, pos, s->Base.Start, s->Base.End);
    s->SinHalfAngle = ReadFloat(v, pos);
    s->CosHalfAngle = ReadFloat(v, pos);
    s->UScale = ReadFloat(v, pos);
    s->Reversed = GetReversed(record, "reversed") > 0;
    face->Surface.reset(s);
  } else if (name == "sphere-surface") {
    auto* s = new TciBrepSphereSurface;
    s->Center = ReadFPoint(v, pos);
    s->Radius = ReadFloat(v, pos);
    s->UDirection = ReadFPoint(v, pos);
    s->Pole = ReadFPoint(v, pos);
    s->ReverseV = GetReversed(record, "reverse_v") > 0;
    face->Surface.reset(s);
  } else if (name == "torus-surface") {
    auto* s = new TciBrepTorusSurface;
    s->Center = ReadFPoint(v, pos);
    s->Normal = ReadFPoint(v, pos);
    s->MajorRadius = ReadFloat(v, pos);
    s->MinorRadius = ReadFloat(v, pos);
    s->UDirection = ReadFPoint(v, pos);
    s->ReverseV = GetReversed(record, "reverse_v") > 0;
    face->Surface.reset(s);
  } else if (name == "spline-surface") {
    std::string content = GetContentData(record);
    if (GetSubString(content, 1) != "exactsur") return;
    auto s = std::make_unique<TciBrepExactSplineSurface>();
    int field = header_.WrittenVersion > 300 || (conv_ && conv_->HeadVars.Version >= acR2004) ? 3 : 2;
    std::string keyword = GetSubString(content, field);
    // Reading goes on after the keyword field.
    std::size_t at = AfterField(content, field);
    if (at == std::string::npos) return;
    pos = at;
    s->U.Degree = ReadInteger(content, pos);
    s->V.Degree = ReadInteger(content, pos);
    if (keyword == "nurbs" || keyword == "nubs") {
      if (keyword == "nurbs") ReadString(content, pos);
      s->U.Closure = WordIndex(ReadString(content, pos), {"open", "closed", "periodic", "unknown"});
      s->V.Closure = WordIndex(ReadString(content, pos), {"open", "closed", "periodic", "unknown"});
      s->U.Singularity = WordIndex(ReadString(content, pos), {"none", "low", "high", "both"});
      s->V.Singularity = WordIndex(ReadString(content, pos), {"none", "low", "high", "both"});
    }
    int32_t nu = ReadInteger(content, pos), nv = ReadInteger(content, pos);
    // No count can be larger than the text that would hold its items.
    const int64_t room = int64_t(content.size());
    if (nu < 0 || nv < 0 || nu > room || nv > room) return;
    int64_t counts[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
      TciBrepBs3Surface& dir = d == 0 ? s->U : s->V;
      int64_t sum = 0;
      if (!ReadKnots(content, pos, d == 0 ? nu : nv, dir.Knots, dir.Multiplicities, sum)) return;
      counts[d] = sum - dir.Degree + 1;
      if (counts[d] < 0 || counts[d] > room) return;
    }
    const int64_t total = counts[0] * counts[1];
    if (total > room) return;
    s->U.Controls.resize(std::size_t(counts[0]));
    s->V.Controls.resize(std::size_t(counts[1]));
    // A record that ends before its last knot or point gives no surface.
    if (!ReadControls(content, pos, total, keyword == "nurbs", s->Controls, s->Weights)) return;
    face->Surface = std::move(s);
  }
}

void TciSATParser::AddWire(TciDXFEntity* e, TciBrepEdge* edge) {
  auto* o = dynamic_cast<TciDXFObjectEntity*>(e);
  if (o) {
    o->SetLayer(entity_->GetLayer());
    o->SetLineType(entity_->GetLineType());
    o->SetLineTypeScale(entity_->GetLineTypeScale());
    o->SetColorCAD(entity_->GetColorCAD());
  }
  // The sense of the coedge turns the wire round.
  if (coedgeReversed_) {
    if (auto* l = dynamic_cast<TciDXFLine*>(e)) std::swap(l->Point, l->Point1);
    else e->SetFlags(e->GetFlags() | 8);
  }
  if (entity_->AddEntity(e) < 0) {
    delete e;
    return;
  }
  if (edge) edge->Wire = e;
}

void TciSATParser::AddEllipseWire(TciBrepEdge* edge, const TciBrepEllipsCurve& c) {
  auto* e = new TciDXFEllipse;
  e->Point = c.Center;
  e->RadPt = c.MajorAxis;
  e->Ratio = c.Ratio;
  e->SetExtrusion(c.Normal);
  TFPoint s = start_, f = end_;
  if (e->IsExtruded()) {
    TFPoint n = e->GetExtrusion();
    DoPreExtrusion(e->Point, n);
    DoPreExtrusion(e->RadPt, n);
    DoPreExtrusion(s, n);
    DoPreExtrusion(f, n);
  }
  e->InWorldCoords = false;
  double a = GetAngleParam(e->Point, e->RadPt, e->Ratio, s, true);
  double b = GetAngleParam(e->Point, e->RadPt, e->Ratio, f, true);
  if (a >= b) b += 360;
  e->StartAngle = a;
  e->EndAngle = b;
  AddWire(e, edge);
}

void TciSATParser::MakeCurve(TciBrepEdge* edge, int record) {
  if (!status_) return;
  std::string name = GetNameValueOfString(record);
  if (!status_) return;
  std::string v = Values(record);
  std::size_t pos = 0;
  if (name == "straight-curve") {
    auto c = std::make_unique<TciBrepStraightCurve>();
    c->Root = ReadFPoint(v, pos);
    c->Direction = ReadFPoint(v, pos);
    ReadInterval(v, pos, c->Start, c->End);
    edge->Curve = std::move(c);
    auto* l = new TciDXFLine;
    l->Point = start_;
    l->Point1 = end_;
    AddWire(l, edge);
  } else if (name == "ellipse-curve") {
    auto c = std::make_unique<TciBrepEllipsCurve>();
    c->Center = ReadFPoint(v, pos);
    c->Normal = ReadFPoint(v, pos);
    c->MajorAxis = ReadFPoint(v, pos);
    for (;;) {
      std::size_t count;
      std::string t = ReadParam(v, pos, count);
      if (count == 0) break;
      pos += count;
      if (ToDouble(t, c->Ratio)) break;
    }
    ReadInterval(v, pos, c->Start, c->End);
    AddEllipseWire(edge, *c);
    edge->Curve = std::move(c);
  } else if (name == "intcurve-curve") {
    // The curve is kept on its edge; without a mesh builder it is drawn
    // as a spline and its face is not meshed.
    edge->Curve = ReadExactCurve(record);
    unsupportedCurve_ = true;
    AddSplineWire(record);
    if (edge->Owner && !entity_->Items().empty()) {
      TciDXFEntity* last = entity_->Items().back();
      if (dynamic_cast<TciDXFSpline*>(last)) edge->Wire = last;
    }
  } else {
    unsupportedCurve_ = true;  // helix and every other kind
  }
}

std::size_t TciSATParser::AfterField(const std::string& text, int field) const {
  std::size_t at = 0;
  for (int k = 0; k <= field && at != std::string::npos; ++k) {
    at = text.find(delimiter_, at);
    if (at != std::string::npos) ++at;
  }
  return at;
}

int32_t TciSATParser::WordIndex(const std::string& word, std::initializer_list<const char*> words) {
  int32_t i = 0;
  for (const char* w : words) {
    if (word == w) return i;
    ++i;
  }
  return -1;
}

std::string TciSATParser::NextValue(const std::string& text, std::size_t& pos) const {
  std::size_t taken = 0;
  std::string t;
  do {  // runs of delimiters are one
    t = ReadParam(text, pos, taken);
    pos += taken;
  } while (taken > 0 && t.empty());
  return t;
}

bool TciSATParser::ReadKnots(const std::string& text, std::size_t& pos, int32_t count, std::vector<double>& knots,
                             std::vector<int32_t>& multiplicities, int64_t& sum) const {
  sum = 0;
  for (int32_t k = 0; k < count; ++k) {
    double knot;
    int32_t multiplicity;
    if (!ToDouble(NextValue(text, pos), knot) || !ToInt(NextValue(text, pos), multiplicity)) return false;
    knots.push_back(knot);
    multiplicities.push_back(multiplicity);
    sum += multiplicity;
  }
  return true;
}

bool TciSATParser::ReadControls(const std::string& text, std::size_t& pos, int64_t count, bool weighted,
                                std::vector<TFPoint>& points, std::vector<double>& weights) const {
  for (int64_t k = 0; k < count; ++k) {
    double v[4] = {0, 0, 0, 1};
    for (int i = 0; i < (weighted ? 4 : 3); ++i)
      if (!ToDouble(NextValue(text, pos), v[i])) return false;
    points.push_back({v[0], v[1], v[2]});
    if (weighted) weights.push_back(v[3]);
  }
  return true;
}

std::unique_ptr<TciBrepExactCurve> TciSATParser::ReadExactCurve(int record) {
  std::string content = GetContentData(record);
  if (delimiter_ != ' ') {
    const std::string twice(2, delimiter_);
    for (std::size_t d; (d = content.find(twice)) != std::string::npos;) content.erase(d, 1);
  }
  const std::string subtype = GetSubString(content, 1);
  if (subtype != "exactcur" && subtype != "surfintcur" && subtype != "int_int_cur") return nullptr;
  auto c = std::make_unique<TciBrepExactCurve>();
  TciBrepBs3Curve& b = c->Spline;
  std::string keyword = GetSubString(content, 2);
  int field = 2;
  if (keyword != "nullbs" && keyword != "nurbs" && keyword != "nubs") {
    field = 3;
    keyword = GetSubString(content, 3);
  }
  // "nullbs": the curve has no B-spline of its own to read.
  if (keyword == "nullbs") return c;
  // A record cut short or with counts it cannot hold gives no curve.
  std::size_t pos = AfterField(content, field);
  if (pos == std::string::npos) return nullptr;
  b.Degree = ReadInteger(content, pos);
  b.Closure = WordIndex(ReadString(content, pos), {"open", "closed", "periodic"});
  const int32_t knots = ReadInteger(content, pos);
  const int64_t room = int64_t(content.size());
  if (knots < 0 || knots > room) return nullptr;
  int64_t sum = 0;
  if (!ReadKnots(content, pos, knots, b.Knots, b.Multiplicities, sum)) return nullptr;
  const int64_t count = sum - b.Degree + 1;
  if (count < 0 || count > room) return nullptr;
  if (!ReadControls(content, pos, count, keyword == "nurbs", b.Controls, b.Weights)) return nullptr;
  // A number and four words follow that nothing here uses.
  return c;
}

void TciSATParser::AddSplineWire(int record) {
  std::string content = GetContentData(record);
  int degree = 3;
  bool bldcur = false;
  std::size_t b = content.find("bldcur");
  if (b != std::string::npos) {
    bldcur = true;
    std::size_t pos = b;
    ReadString(content, pos);
    std::string second = ReadString(content, pos);
    if (second == "open" || second == "periodic") return;
  }
  auto after = [&](const char* w) -> std::size_t {
    std::size_t p = content.find(w);
    return p == std::string::npos ? 0 : p + std::strlen(w);
  };
  std::size_t pos = std::max(after("nubs"), after("nurbs"));
  auto readValidInt = [&](int32_t& v) {
    while (pos < content.size()) {
      std::size_t count;
      std::string t = ReadParam(content, pos, count);
      if (count == 0) return false;
      pos += count;
      if (ToInt(t, v)) return true;
    }
    return false;
  };
  auto readValidFloat = [&](double& v) {
    while (pos < content.size()) {
      std::size_t count;
      std::string t = ReadParam(content, pos, count);
      if (count == 0) return false;
      pos += count;
      if (ToDouble(t, v)) return true;
    }
    return false;
  };
  if (pos > 0) {
    int32_t d;
    if (readValidInt(d)) degree = d;
  }
  pos = std::max({pos, after("open"), after("periodic"), after("closed")});
  if (pos == 0) return;
  auto spline = std::make_unique<TciDXFSpline>();
  int32_t groups = 0;
  if (!readValidInt(groups) || groups < 0 || std::size_t(groups) > content.size()) return;
  for (int32_t g = 0; g < groups; ++g) {
    double knot;
    int32_t mult;
    if (!readValidFloat(knot) || !readValidInt(mult)) break;
    if (mult < 0 || std::size_t(mult) > content.size()) return;
    for (int32_t k = 0; k < mult; ++k) spline->AddKnot(knot);
  }
  std::size_t knots = spline->Knots.size();
  if (knots < (bldcur ? 3u : 2u)) return;
  bool nurbs = Contains(content, "nurbs");
  int64_t want = int64_t(knots) + 1 - degree;
  for (int64_t i = 0; i < want; ++i) {
    double c[3];
    bool ok = true;
    for (double& x : c) {
      std::size_t count = 0;
      std::string t;
      do {
        t = ReadParam(content, pos, count);
        pos += count;
      } while (count > 0 && t.empty());
      if (count == 0 || !ToDouble(t, x)) {
        ok = false;
        break;
      }
    }
    if (!ok) break;
    spline->Controls.push_back({c[0], c[1], c[2]});
    if (nurbs) spline->AddWeight(ReadFloat(content, pos));
  }
  if (spline->Controls.size() < 2 || int64_t(knots) < int64_t(spline->Controls.size()) + 1) return;
  if (degree > 0) spline->Degree = uint8_t(std::min(degree, 255));
  if (degree == 2) spline->SetFlags(spline->GetFlags() | 4);
  std::size_t controls = spline->Controls.size();
  if (knots > 0 && knots > controls && knots - controls < 4) {
    float first = spline->Knots.front(), last = spline->Knots.back();
    spline->Knots.insert(spline->Knots.begin(), first);
    spline->Knots.push_back(last);
  }
  AddWire(spline.release(), nullptr);
}

}  // namespace cadlib
