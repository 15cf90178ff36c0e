#include "cadlib/model/ci_ext_data.h"

#include <algorithm>
#include <cstring>

namespace cadlib {

namespace {

std::size_t FixedSize(TciExtDataType t) {
  switch (t) {
    case edtByte: return 1;
    case edtInt16: return 2;
    case edtInt: return 4;
    case edtInt64: return 8;
    case edtSingle: return 4;
    case edtDouble: return 8;
    case edtF2DPoint: return 16;
    case edtF3DPoint: return 24;
    default: return 0;
  }
}

template <class T>
std::vector<uint8_t> CellOf(const T& v) {
  std::vector<uint8_t> cell(sizeof(T));
  std::memcpy(cell.data(), &v, sizeof(T));
  return cell;
}

}  // namespace

int TciCADExtendedData::AddExtData(int16_t code, TciExtDataType type, std::vector<uint8_t> cell,
                                   bool hasCell, int16_t group) {
  if (!records_) {
    records_ = std::make_unique<std::vector<std::unique_ptr<TciExtData>>>();
    listSorted_ = GetSorted();
  }
  auto r = std::make_unique<TciExtData>();
  r->DataType = type;
  r->DataCode = code;
  r->GroupCode = group;
  r->Cell = std::move(cell);
  r->HasCell = hasCell;
  if (!listSorted_) {
    records_->push_back(std::move(r));
    return int(records_->size()) - 1;
  }
  auto at = std::upper_bound(records_->begin(), records_->end(), code,
                             [](int16_t c, const auto& e) { return c < e->DataCode; });
  int index = int(at - records_->begin());
  records_->insert(at, std::move(r));
  return index;
}

template <class T>
int TciCADExtendedData::AddValue(int16_t code, TciExtDataType type, const T& v, int16_t group) {
  return AddExtData(code, type, CellOf(v), true, group);
}

int TciCADExtendedData::AddByte(int16_t c, uint8_t v, int16_t g) { return AddValue(c, edtByte, v, g); }
int TciCADExtendedData::AddInt16(int16_t c, int16_t v, int16_t g) { return AddValue(c, edtInt16, v, g); }
int TciCADExtendedData::AddInt(int16_t c, int32_t v, int16_t g) { return AddValue(c, edtInt, v, g); }
int TciCADExtendedData::AddInt64(int16_t c, int64_t v, int16_t g) { return AddValue(c, edtInt64, v, g); }
int TciCADExtendedData::AddSingle(int16_t c, float v, int16_t g) { return AddValue(c, edtSingle, v, g); }
int TciCADExtendedData::AddDouble(int16_t c, double v, int16_t g) { return AddValue(c, edtDouble, v, g); }
int TciCADExtendedData::AddPoint2D(int16_t c, const TF2DPoint& v, int16_t g) {
  return AddValue(c, edtF2DPoint, v, g);
}
int TciCADExtendedData::AddPoint(int16_t c, const TFPoint& v, int16_t g) {
  return AddValue(c, edtF3DPoint, v, g);
}
int TciCADExtendedData::AddObject(int16_t c, TObject* v, int16_t g) {
  return AddValue(c, edtObject, v, g);
}

int TciCADExtendedData::AddString(int16_t code, const std::string& v, int16_t group) {
  TciExtData tmp;
  SetDataExtString(tmp, v);
  return AddExtData(code, edtString, std::move(tmp.Cell), tmp.HasCell, group);
}

int TciCADExtendedData::AddBinary(int16_t code, uint8_t size, const void* data, int16_t group) {
  std::vector<uint8_t> cell(std::size_t(size) + 1, 0);
  cell[0] = size;
  if (data && size) std::memcpy(cell.data() + 1, data, size);
  return AddExtData(code, edtBinary, std::move(cell), true, group);
}

int TciCADExtendedData::AddListPoints(int16_t countCode, int16_t pointCode,
                                      const std::vector<TFPoint>& points) {
  if (points.empty()) return -1;
  int index = AddInt(countCode, int32_t(points.size()), 1071);
  for (const TFPoint& p : points) AddPoint(pointCode, p, 1010);
  return index;
}

int TciCADExtendedData::AddListPoints2D(int16_t countCode, int16_t pointCode,
                                        const std::vector<TF2DPoint>& points) {
  if (points.empty()) return -1;
  int index = AddInt(countCode, int32_t(points.size()), 1071);
  for (const TF2DPoint& p : points) AddPoint2D(pointCode, p, 1010);
  return index;
}

TciExtData* TciCADExtendedData::GetExtData(int index) const {
  if (!records_) return nullptr;
  if (GetUseCode()) index = IndexOfCode(index);
  if (index < 0 || index >= int(records_->size())) return nullptr;
  return (*records_)[std::size_t(index)].get();
}

TciExtData TciCADExtendedData::GetData(int index) const {
  TciExtData* r = GetExtData(index);
  return r ? *r : TciExtData{};
}

TciExtDataType TciCADExtendedData::GetDataType(int index) const {
  TciExtData* r = GetExtData(index);
  return r ? r->DataType : edtUndefined;
}

int TciCADExtendedData::GetDataCode(int index) const {
  if (!records_) return -1;
  if (index < 0 || index >= int(records_->size())) return -1;
  return (*records_)[std::size_t(index)]->DataCode;
}

int TciCADExtendedData::GetGroupCode(int index) const {
  TciExtData* r = GetExtData(index);
  return r ? r->GroupCode : 0;
}

// A value of the record's cell; the default when the record is missing or
// its cell is too small for the type asked (a record of another kind).
template <class T>
T TciCADExtendedData::Get(int index, TciExtDataType) const {
  TciExtData* r = GetExtData(index);
  T v{};
  if (r && r->HasCell && r->Cell.size() >= sizeof(T) && r->DataType != edtString &&
      r->DataType != edtBinary)
    std::memcpy(&v, r->Cell.data(), sizeof(T));
  return v;
}

template <class T>
void TciCADExtendedData::Set(int index, const T& v) {
  TciExtData* r = GetExtData(index);
  if (!r || r->DataType == edtString || r->DataType == edtBinary) return;
  if (r->Cell.size() < sizeof(T)) r->Cell.resize(sizeof(T));
  std::memcpy(r->Cell.data(), &v, sizeof(T));
  r->HasCell = true;
}

uint8_t TciCADExtendedData::GetDataByte(int i) const { return Get<uint8_t>(i, edtByte); }
int16_t TciCADExtendedData::GetDataInt16(int i) const { return Get<int16_t>(i, edtInt16); }
int32_t TciCADExtendedData::GetDataInt(int i) const { return Get<int32_t>(i, edtInt); }
int64_t TciCADExtendedData::GetDataInt64(int i) const { return Get<int64_t>(i, edtInt64); }
float TciCADExtendedData::GetDataSingle(int i) const { return Get<float>(i, edtSingle); }
double TciCADExtendedData::GetDataDouble(int i) const { return Get<double>(i, edtDouble); }
TObject* TciCADExtendedData::GetDataObject(int i) const { return Get<TObject*>(i, edtObject); }
void TciCADExtendedData::GetDataPoint(int i, TFPoint& p) const { p = Get<TFPoint>(i, edtF3DPoint); }
void TciCADExtendedData::GetDataPoint2D(int i, TF2DPoint& p) const {
  p = Get<TF2DPoint>(i, edtF2DPoint);
}

std::string TciCADExtendedData::GetDataString(int index) const {
  TciExtData* r = GetExtData(index);
  if (!r || !r->HasCell || r->DataType != edtString || r->Cell.size() < 4) return {};
  uint32_t n = 0;
  std::memcpy(&n, r->Cell.data(), 4);
  n = std::min<uint32_t>(n, uint32_t(r->Cell.size() - 4));
  return std::string(reinterpret_cast<const char*>(r->Cell.data() + 4), n);
}

const uint8_t* TciCADExtendedData::GetDataBinary(int index) const {
  TciExtData* r = GetExtData(index);
  return (r && r->HasCell && r->DataType == edtBinary) ? r->Cell.data() : nullptr;
}

void TciCADExtendedData::SetDataByte(int i, uint8_t v) { Set(i, v); }
void TciCADExtendedData::SetDataInt16(int i, int16_t v) { Set(i, v); }
void TciCADExtendedData::SetDataInt(int i, int32_t v) { Set(i, v); }
void TciCADExtendedData::SetDataInt64(int i, int64_t v) { Set(i, v); }
void TciCADExtendedData::SetDataSingle(int i, float v) { Set(i, v); }
void TciCADExtendedData::SetDataDouble(int i, double v) { Set(i, v); }
void TciCADExtendedData::SetDataPoint(int i, const TFPoint& v) { Set(i, v); }
void TciCADExtendedData::SetDataPoint2D(int i, const TF2DPoint& v) { Set(i, v); }
void TciCADExtendedData::SetDataObject(int i, TObject* v) { Set(i, v); }

void TciCADExtendedData::SetDataCode(int index, int16_t code) {
  if (TciExtData* r = GetExtData(index)) r->DataCode = code;
}

void TciCADExtendedData::SetGroupCode(int index, int16_t group) {
  if (TciExtData* r = GetExtData(index)) r->GroupCode = group;
}

void TciCADExtendedData::SetDataExtString(TciExtData& record, const std::string& text) {
  record.Cell.clear();
  record.HasCell = false;
  std::string t = text.substr(0, cnstExtDataMaxString);
  if (t.empty()) return;
  uint32_t n = uint32_t(t.size());
  record.Cell.resize(4 + t.size());
  std::memcpy(record.Cell.data(), &n, 4);
  std::memcpy(record.Cell.data() + 4, t.data(), t.size());
  record.HasCell = true;
}

void TciCADExtendedData::SetDataString(int index, const std::string& text) {
  if (TciExtData* r = GetExtData(index)) SetDataExtString(*r, text);
}

void TciCADExtendedData::SetDataBinary(int index, const uint8_t* cell) {
  TciExtData* r = GetExtData(index);
  if (!r) return;
  r->Cell.clear();
  r->HasCell = false;
  if (!cell) return;
  r->Cell.assign(cell, cell + 1 + cell[0]);
  r->HasCell = true;
}

int TciCADExtendedData::IndexOfCode(int code) const {
  if (!records_) return -1;
  if (listSorted_) {
    auto at = std::lower_bound(records_->begin(), records_->end(), code,
                               [](const auto& e, int c) { return e->DataCode < c; });
    return (at != records_->end() && (*at)->DataCode == code) ? int(at - records_->begin()) : -1;
  }
  for (std::size_t i = 0; i < records_->size(); ++i)
    if ((*records_)[i]->DataCode == code) return int(i);
  return -1;
}

bool TciCADExtendedData::HasCode(int code, int* index) const {
  int i = IndexOfCode(code);
  if (i < 0) return false;
  if (index) *index = i;
  return true;
}

void TciCADExtendedData::ChangeType(int index, TciExtDataType type) {
  if (!records_ || index < 0 || index >= int(records_->size())) return;
  TciExtData& r = *(*records_)[std::size_t(index)];
  if (r.DataType == type) return;
  r.DataType = type;
  std::size_t size = FixedSize(type);
  r.Cell.assign(size, 0);
  r.HasCell = size > 0;
}

void TciCADExtendedData::Delete(int index) {
  if (!records_) return;
  if (GetUseCode()) index = IndexOfCode(index);
  if (index < 0 || index >= int(records_->size())) return;
  records_->erase(records_->begin() + index);
  if (records_->empty()) records_.reset();
}

void TciCADExtendedData::SetSorted(bool flag) {
  flags_ = uint8_t(flag ? flags_ | 2 : flags_ & ~2);
  if (records_) {
    listSorted_ = flag;
    if (flag)
      std::stable_sort(records_->begin(), records_->end(),
                       [](const auto& a, const auto& b) { return a->DataCode < b->DataCode; });
  }
}

void TciCADExtendedData::AssignData(const TciCADExtendedData& source) {
  ClearData();
  flags_ = source.flags_;
  for (int i = 0; i < source.GetDataCount(); ++i) {
    int16_t code = int16_t(source.GetDataCode(i));
    int16_t group = int16_t(source.GetGroupCode(i));
    switch (TciExtDataType(source.GetDataType(i) & 0x7F)) {
      case edtByte: AddByte(code, source.GetDataByte(i), group); break;
      case edtInt16: AddInt16(code, source.GetDataInt16(i), group); break;
      case edtInt: AddInt(code, source.GetDataInt(i), group); break;
      case edtInt64: AddInt64(code, source.GetDataInt64(i), group); break;
      case edtSingle: AddSingle(code, source.GetDataSingle(i), group); break;
      case edtDouble: AddDouble(code, source.GetDataDouble(i), group); break;
      case edtString: AddString(code, source.GetDataString(i), group); break;
      case edtF2DPoint: {
        TF2DPoint p;
        source.GetDataPoint2D(i, p);
        AddPoint2D(code, p, group);
        break;
      }
      case edtF3DPoint: {
        TFPoint p;
        source.GetDataPoint(i, p);
        AddPoint(code, p, group);
        break;
      }
      case edtBinary: {
        const uint8_t* cell = source.GetDataBinary(i);
        AddBinary(code, cell ? cell[0] : 0, cell ? cell + 1 : nullptr, 1004);
        break;
      }
      case edtObject: AddObject(code, source.GetDataObject(i), group); break;
      default: break;
    }
  }
}

TciExtDataType TciCADExtendedData::GetTypeByCode(int c) {
  auto in = [c](int a, int b) { return c >= a && c <= b; };
  if (in(0, 4) || in(6, 9) || in(100, 104) || in(106, 109) || in(300, 309) || in(410, 419) ||
      in(999, 1009))
    return edtString;
  if (c == 5 || c == 105 || in(310, 369) || in(390, 399)) return edtInt64;
  if (in(10, 37)) return edtF3DPoint;
  if (in(38, 59) || in(110, 149) || in(210, 239) || in(1010, 1059)) return edtDouble;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
      in(1060, 1070))
    return edtInt16;
  if (in(90, 99) || c == 1071) return edtInt;
  if (in(290, 299)) return edtByte;
  return edtUndefined;
}

TciBTIExtendedData::TciBTIExtendedData() {
  TciCADExtendedData::SetSorted(false);
  for (int16_t code : {280, 281, 284, 285, 286, 287}) AddByte(code, 0, 1070);
  for (int16_t code : {90, 91}) AddInt(code, 0, 1071);
  for (int i = 0; i < 11; ++i) AddDouble(1040, 0, 1040);
}

uint8_t TciBTIExtendedData::GetxByteArray(int i) { return GetDataByte(i); }
void TciBTIExtendedData::SetxByteArray(int i, uint8_t v) { SetDataByte(i, v); }
int32_t TciBTIExtendedData::GetxIntArray(int i) { return GetDataInt(6 + i); }
void TciBTIExtendedData::SetxIntArray(int i, int32_t v) { SetDataInt(6 + i, v); }
double TciBTIExtendedData::GetxDoubleArray(int i) { return GetDataDouble(8 + i); }
void TciBTIExtendedData::SetxDoubleArray(int i, double v) { SetDataDouble(8 + i, v); }

}  // namespace cadlib
