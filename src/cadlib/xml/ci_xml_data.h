#pragma once
// The value cell of an XML node: one value of one kind with its text form.
// A value read from a document is a string; the first read as another kind
// parses it and, for most kinds, keeps the parsed value in its place.
#include <cstdint>
#include <string>
#include <variant>

#include "cadlib/base/ci_types.h"
#include "cadlib/xml/ci_xml_values.h"

namespace cadlib {

enum TciDataType : uint8_t {
  dtUndefined, dtBool, dtByte, dtWord, dtInteger, dtInt64, dtColor, dtHandle, dtSingle,
  dtDouble, dtPointer, dtString, dtPoint, dtTF2DPoint, dtTFPoint, dtRect, dtTF2DRect, dtTFRect,
  dtVersion, dtColorCAD, dtEntHandle, dtEntName, dtList, dtListItem, dtStringInternal,
  dtBase64, dtSingles, dtFPoints2DOr3D, dtProcedure, dtParameters, dtGuid
};

/// "Incorrect type value!"
extern const char* const sIncorrectTypeValue;

/// The five XML characters to and from their escapes ("&amp;" first when
/// encoding), CR and LF to and from "&#13;" and "&#10;". Decoding matches
/// the references without regard to ASCII case in one pass from left to
/// right, so the text a reference gives is never decoded again.
std::string EncodeXMLEntities(const std::string& text);
std::string DecodeXMLEntities(const std::string& text);

class TciData {
 public:
  TciData() = default;
  TciData(const TciData& other) { Assign(other); }
  TciData& operator=(const TciData& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  TciDataType Kind() const { return kind_; }
  void Assign(const TciData& source);
  void ClearValue();
  void NewValueWithType(TciDataType kind);

  bool GetValueAsBool();
  void SetValueAsBool(bool v);
  uint8_t GetValueAsByte();
  void SetValueAsByte(uint8_t v);
  uint16_t GetValueAsWord();
  void SetValueAsWord(uint16_t v);
  int32_t GetValueAsInt();
  void SetValueAsInt(int32_t v);
  int64_t GetValueAsInt64();
  void SetValueAsInt64(int64_t v);
  uint32_t GetValueAsColor();
  void SetValueAsColor(uint32_t v);
  uint64_t GetValueAsHandle();
  void SetValueAsHandle(uint64_t v);
  float GetValueAsSingle();
  void SetValueAsSingle(float v);
  double GetValueAsDouble();
  void SetValueAsDouble(double v);
  void* GetValueAsPointer();
  void SetValueAsPointer(void* v);
  std::string GetValueAsString() const;
  void SetValueAsString(const std::string& v);
  /// Appends to the string form (a string value grows in place).
  void AppendString(const std::string& v);
  TPoint GetValueAsPoint();
  void SetValueAsPoint(const TPoint& v);
  TF2DPoint GetValueAsF2DPoint();
  void SetValueAsF2DPoint(const TF2DPoint& v);
  TFPoint GetValueAsFPoint();
  void SetValueAsFPoint(const TFPoint& v);
  TRect GetValueAsRect();
  void SetValueAsRect(const TRect& v);
  TF2DRect GetValueAsF2DRect();
  void SetValueAsF2DRect(const TF2DRect& v);
  TFRect GetValueAsFRect();
  void SetValueAsFRect(const TFRect& v);
  TciVersion GetValueAsVersion();
  void SetValueAsVersion(const TciVersion& v);
  TciColorCAD GetValueAsColorCAD();
  void SetValueAsColorCAD(const TciColorCAD& v);

  /// The string form with the five XML characters escaped, and back.
  std::string GetValueAsText() const;
  void SetValueAsText(const std::string& text);
  TciUnitsOfMeasurements GetMeasurements() const;
  /// Compares the string forms; ignoring ASCII case unless `caseSensitive`.
  int Compare(const TciData& other, bool caseSensitive) const;
  bool IsEqual(const TciData& other, bool caseSensitive) const {
    return Compare(other, caseSensitive) == 0;
  }

  [[noreturn]] static void DoError(const std::string& message);

  // For a value that may be missing (nil): defaults instead of reading;
  // GetAsBool raises the conversion error with an empty message.
  static bool GetAsBool(TciData* d);
  static uint8_t GetAsByte(TciData* d) { return d ? d->GetValueAsByte() : 0; }
  static double GetAsDouble(TciData* d) { return d ? d->GetValueAsDouble() : 0.0; }
  static TF2DRect GetAsF2DRect(TciData* d) { return d ? d->GetValueAsF2DRect() : TF2DRect{}; }
  static TFPoint GetAsFPoint(TciData* d) { return d ? d->GetValueAsFPoint() : TFPoint{}; }
  static TFRect GetAsFRect(TciData* d) { return d ? d->GetValueAsFRect() : TFRect{}; }
  static uint64_t GetAsHandle(TciData* d) { return d ? d->GetValueAsHandle() : 0; }
  static int32_t GetAsInt(TciData* d) { return d ? d->GetValueAsInt() : 0; }
  static int64_t GetAsInt64(TciData* d) { return d ? d->GetValueAsInt64() : 0; }
  static void* GetAsPointer(TciData* d) { return d ? d->GetValueAsPointer() : nullptr; }
  static std::string GetAsStr(const TciData* d) { return d ? d->GetValueAsString() : ""; }
  static std::string GetAsText(const TciData* d) { return d ? d->GetValueAsText() : ""; }
  static void SetAsBool(TciData* d, bool v) { if (d) d->SetValueAsBool(v); }
  static void SetAsByte(TciData* d, uint8_t v) { if (d) d->SetValueAsByte(v); }
  static void SetAsDouble(TciData* d, double v) { if (d) d->SetValueAsDouble(v); }
  static void SetAsF2DRect(TciData* d, const TF2DRect& v) { if (d) d->SetValueAsF2DRect(v); }
  static void SetAsFPoint(TciData* d, const TFPoint& v) { if (d) d->SetValueAsFPoint(v); }
  static void SetAsFRect(TciData* d, const TFRect& v) { if (d) d->SetValueAsFRect(v); }
  static void SetAsHandle(TciData* d, uint64_t v) { if (d) d->SetValueAsHandle(v); }
  static void SetAsInt(TciData* d, int32_t v) { if (d) d->SetValueAsInt(v); }
  static void SetAsInt64(TciData* d, int64_t v) { if (d) d->SetValueAsInt64(v); }
  static void SetAsPointer(TciData* d, void* v) { if (d) d->SetValueAsPointer(v); }
  static void SetAsStr(TciData* d, const std::string& v) { if (d) d->SetValueAsString(v); }
  static void SetAsText(TciData* d, const std::string& v) { if (d) d->SetValueAsText(v); }

 private:
  using Value = std::variant<std::monostate, bool, uint8_t, uint16_t, int32_t, int64_t, uint32_t,
                             uint64_t, float, double, void*, std::string, TPoint, TF2DPoint,
                             TFPoint, TRect, TF2DRect, TFRect, TciVersion, TciColorCAD>;
  // Stores `v` as `kind`, changing the kind only where that is allowed.
  template <class T>
  void Store(TciDataType kind, const T& v);
  template <class T>
  T* As(TciDataType kind) {
    return kind_ == kind ? std::get_if<T>(&value_) : nullptr;
  }
  const std::string* Str() const {
    return kind_ == dtString ? std::get_if<std::string>(&value_) : nullptr;
  }

  TciDataType kind_ = dtUndefined;
  Value value_;
};

}  // namespace cadlib
