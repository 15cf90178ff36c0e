#pragma once
// Extended entity data (XDATA) and other loose group-code/value pairs: a
// typed list of records, each with its kind, its data code (the DXF group
// code of the item) and its base XDATA group code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

enum TciExtDataType : uint8_t {
  edtUndefined, edtByte, edtInt16, edtInt, edtInt64, edtSingle, edtDouble, edtString,
  edtF2DPoint, edtF3DPoint, edtBinary, edtObject
};

/// Longest text a string record keeps.
constexpr std::size_t cnstExtDataMaxString = 250;

/// One record. The value cell holds the kind's bytes: fixed-size kinds
/// their value, a string its 32-bit count and characters (no cell when
/// empty), binary data its length byte and bytes, an object its reference.
struct TciExtData {
  TciExtDataType DataType = edtUndefined;
  int16_t DataCode = 0;
  int16_t GroupCode = 0;
  std::vector<uint8_t> Cell;
  bool HasCell = false;
};

class TciCADExtendedData : public TObject {
 public:
  TciCADExtendedData() = default;
  ~TciCADExtendedData() override = default;
  TciCADExtendedData(const TciCADExtendedData&) = delete;
  TciCADExtendedData& operator=(const TciCADExtendedData&) = delete;

  int AddByte(int16_t code, uint8_t v, int16_t group);
  int AddInt16(int16_t code, int16_t v, int16_t group);
  int AddInt(int16_t code, int32_t v, int16_t group);
  int AddInt64(int16_t code, int64_t v, int16_t group);
  int AddSingle(int16_t code, float v, int16_t group);
  int AddDouble(int16_t code, double v, int16_t group);
  int AddString(int16_t code, const std::string& v, int16_t group);
  int AddPoint2D(int16_t code, const TF2DPoint& v, int16_t group);
  int AddPoint(int16_t code, const TFPoint& v, int16_t group);
  /// `size` bytes from `data` (zeros when null).
  int AddBinary(int16_t code, uint8_t size, const void* data, int16_t group);
  int AddObject(int16_t code, TObject* v, int16_t group);
  int AddExtData(int16_t code, TciExtDataType type, std::vector<uint8_t> cell, bool hasCell,
                 int16_t group);
  /// A count record (1071) and one point record (1010) per point; -1 for
  /// an empty list.
  int AddListPoints(int16_t countCode, int16_t pointCode, const std::vector<TFPoint>& points);
  int AddListPoints2D(int16_t countCode, int16_t pointCode, const std::vector<TF2DPoint>& points);

  int GetDataCount() const { return records_ ? int(records_->size()) : 0; }
  /// The record an index names: a position, or a data code while the
  /// use-code flag is set; null when missing.
  TciExtData* GetExtData(int index) const;
  TciExtData GetData(int index) const;
  TciExtDataType GetDataType(int index) const;
  /// By position; -1 without records.
  int GetDataCode(int index) const;
  int GetGroupCode(int index) const;
  uint8_t GetDataByte(int index) const;
  int16_t GetDataInt16(int index) const;
  int32_t GetDataInt(int index) const;
  int64_t GetDataInt64(int index) const;
  float GetDataSingle(int index) const;
  double GetDataDouble(int index) const;
  std::string GetDataString(int index) const;
  void GetDataPoint(int index, TFPoint& p) const;
  void GetDataPoint2D(int index, TF2DPoint& p) const;
  /// The length-prefixed cell (first byte n, then n bytes); null when missing.
  const uint8_t* GetDataBinary(int index) const;
  TObject* GetDataObject(int index) const;

  void SetDataByte(int index, uint8_t v);
  void SetDataInt16(int index, int16_t v);
  void SetDataInt(int index, int32_t v);
  void SetDataInt64(int index, int64_t v);
  void SetDataSingle(int index, float v);
  void SetDataDouble(int index, double v);
  void SetDataPoint(int index, const TFPoint& v);
  void SetDataPoint2D(int index, const TF2DPoint& v);
  void SetDataObject(int index, TObject* v);
  void SetDataCode(int index, int16_t code);
  void SetGroupCode(int index, int16_t group);
  void SetDataString(int index, const std::string& text);
  void SetDataBinary(int index, const uint8_t* cell);
  static void SetDataExtString(TciExtData& record, const std::string& text);

  int IndexOfCode(int code) const;
  bool HasCode(int code, int* index) const;
  /// By position: a new kind gets a fresh zeroed cell of its fixed size.
  void ChangeType(int index, TciExtDataType type);
  void Delete(int index);
  void ClearData() { records_.reset(); }
  virtual bool GetUseCode() const { return flags_ & 1; }
  virtual void SetUseCode(bool flag) { flags_ = uint8_t(flag ? flags_ | 1 : flags_ & ~1); }
  bool GetSorted() const { return flags_ & 2; }
  virtual void SetSorted(bool flag);
  virtual void AssignData(const TciCADExtendedData& source);
  static TciExtDataType GetTypeByCode(int code);

 protected:
  uint8_t flags_ = 0;

 private:
  template <class T>
  int AddValue(int16_t code, TciExtDataType type, const T& v, int16_t group);
  template <class T>
  T Get(int index, TciExtDataType type) const;
  template <class T>
  void Set(int index, const T& v);

  std::unique_ptr<std::vector<std::unique_ptr<TciExtData>>> records_;
  bool listSorted_ = false;
};

/// A fixed layout: six byte records (280, 281, 284-287), two integers (90,
/// 91) and eleven doubles (1040), addressed by position within each group.
class TciBTIExtendedData : public TciCADExtendedData {
 public:
  TciBTIExtendedData();
  bool GetUseCode() const override { return false; }
  void SetSorted(bool) override {}
  uint8_t GetxByteArray(int i);
  void SetxByteArray(int i, uint8_t v);
  int32_t GetxIntArray(int i);
  void SetxIntArray(int i, int32_t v);
  double GetxDoubleArray(int i);
  void SetxDoubleArray(int i, double v);
  static constexpr int GetxByteCount() { return 6; }
  static constexpr int GetxIntCount() { return 2; }
  static constexpr int GetxDoubleCount() { return 11; }
};

}  // namespace cadlib
