#pragma once
// The font object that text entities carry: a face name, height, pitch,
// character set and a style byte with three members beyond the usual four
// (condensed, upward, downward). TmvExtFont keeps four more logical-font
// values (width, weight, escapement, orientation) inside its stored face
// name, so that they travel with every copy of the name. Also small
// rectangle helpers.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

enum TmvFontStyle : uint8_t {
  fmBold = 0,
  fmItalic = 1,
  fmUnderline = 2,
  fmStrikeOut = 3,
  fmCondensed = 4,
  fmUpward = 5,
  fmDownward = 6,
};
/// A set of TmvFontStyle bits (bit n for member n).
using TmvFontStyles = uint8_t;
constexpr TmvFontStyles mvBit(TmvFontStyle s) { return TmvFontStyles(1u << s); }
inline TmvFontStyles IntegerToFontStyles(int n) { return TmvFontStyles(n & 127); }
inline int FontStylesToInteger(TmvFontStyles s) { return s; }

enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

/// The logical font a TmvFont describes.
struct TciLogFont {
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t Escapement = 0;   ///< tenths of a degree
  int32_t Orientation = 0;  ///< tenths of a degree
  int32_t Weight = 400;
  uint8_t Italic = 0, Underline = 0, StrikeOut = 0;
  uint8_t CharSet = 1;  ///< DEFAULT_CHARSET
  uint8_t OutPrecision = 0, ClipPrecision = 0, Quality = 0;
  uint8_t PitchAndFamily = 0;
  std::string FaceName;  ///< at most 30 characters
};

/// Four values stored in the last 8 characters of the face name.
struct TExtFontData {
  uint16_t Width = 0;
  uint16_t Weight = 0;
  int16_t Escapement = 0;
  int16_t Orientation = 0;
};

class TmvFont : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  int32_t Height = 0;
  TFontPitch Pitch = TFontPitch::fpDefault;
  uint8_t CharSet = 1;

  TmvFontStyles GetStyle() const { return Style_; }
  /// Upward and downward exclude each other: the newly asked one wins; both
  /// new at once cancel out.
  void SetStyle(TmvFontStyles styles);
  virtual std::string GetName() const { return StoredName_; }
  virtual void SetName(const std::string& name) { StoredName_ = name; }
  /// The stored face name as it is kept (for the extended font, 31
  /// characters with the extended data at the end).
  const std::string& StoredName() const { return StoredName_; }
  virtual void GetLogFont(TciLogFont& lf) const;

 protected:
  std::string StoredName_;
  TmvFontStyles Style_ = 0;
};

class TmvExtFont : public TmvFont {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  /// The face name up to its first zero character.
  std::string GetName() const override;
  /// Keeps at most 22 characters, padded with zeros to 31 (clearing the
  /// four values); an empty name is ignored.
  void SetName(const std::string& name) override;

  uint16_t GetWidth() const { return uint16_t(GetExtValue(0)); }
  uint16_t GetWeight() const { return uint16_t(GetExtValue(1)); }
  int16_t GetEscapement() const { return int16_t(GetExtValue(2)); }
  int16_t GetOrient() const { return int16_t(GetExtValue(3)); }
  void SetWidth(int v) { SetExtValue(0, v); }
  void SetWeight(int v) { SetExtValue(1, v); }
  void SetEscapement(int v);
  void SetOrient(int v);
  void GetExtData(TExtFontData& data) const;
  void SetExtData(const TExtFontData& data);
  bool IsOrientStored() const { return GetOrient() != GetEscapement(); }
  void GetLogFont(TciLogFont& lf) const override;

 private:
  int GetExtValue(int i) const;
  void SetExtValue(int i, int v);
};

/// The smallest power of two >= n (1 for n <= 1).
uint32_t RoundToPowerOf2(uint32_t n);
/// Swaps Left/Right and Top/Bottom where they are reversed.
void NormRect(TRect& r);
// ExpandRect (an integer rectangle grown to a point) is in ci_boxes.
/// The size a picture target takes from a source of `srcW` x `srcH`: its
/// own when both are set, the source's when both are 0, else the missing
/// side in the source's proportion. False when the source is empty (the
/// target is then cleared).
bool PictureTargetSize(int srcW, int srcH, int& width, int& height);

}  // namespace cadlib
