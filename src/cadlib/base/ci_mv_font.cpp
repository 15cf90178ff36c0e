#include "cadlib/base/ci_mv_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/glyph_outline.h"

namespace cadlib {

namespace {

const TClassInfo kTmvFont{"TmvFont", TObject::StaticClass()};
const TClassInfo kTmvExtFont{"TmvExtFont", &kTmvFont};

constexpr std::size_t kStoredLength = 31;
constexpr std::size_t kNameLength = 22;
constexpr std::size_t kExtOffset = kStoredLength - 8;

// Two thirds of the face's width-to-height ratio applied to the height,
// rounded (integer arithmetic as the logical fonts report it).
int32_t CondensedWidth(const std::string& face, int32_t height) {
  auto font = platform::OutlineFont::OpenByName(face);
  if (!font) return 0;
  // Width and height of the face's logical font at its design size: the
  // average advance of the lower-case letters and the cell height.
  const int h = font->CellAscent() + font->CellDescent();
  if (h <= 0) return 0;
  double sum = 0;
  for (char32_t c = 'a'; c <= 'z'; ++c) sum += font->Outline(c).advance;
  const int w = int(std::lround(sum / 26));
  return (std::abs(height) * w * 2 + (3 * h) / 2) / (3 * h);
}

}  // namespace

TClass TmvFont::StaticClass() { return &kTmvFont; }
TClass TmvExtFont::StaticClass() { return &kTmvExtFont; }

void TmvFont::SetStyle(TmvFontStyles styles) {
  const TmvFontStyles up = mvBit(fmUpward), down = mvBit(fmDownward);
  if ((styles & up) && (styles & down)) {
    if (Style_ & up) styles &= TmvFontStyles(~up);
    if (Style_ & down) styles &= TmvFontStyles(~down);
    if ((styles & up) && (styles & down)) styles &= TmvFontStyles(~(up | down));
  }
  if (styles != Style_) Style_ = styles;
}

void TmvFont::GetLogFont(TciLogFont& lf) const {
  lf = TciLogFont{};
  lf.Height = Height;
  lf.PitchAndFamily = Pitch == TFontPitch::fpVariable ? 2 : Pitch == TFontPitch::fpFixed ? 1 : 0;
  lf.CharSet = CharSet;
  lf.Italic = (Style_ & mvBit(fmItalic)) ? 1 : 0;
  lf.Underline = (Style_ & mvBit(fmUnderline)) ? 1 : 0;
  lf.StrikeOut = (Style_ & mvBit(fmStrikeOut)) ? 1 : 0;
  lf.Weight = (Style_ & mvBit(fmBold)) ? 700 : 400;
  const std::string name = GetName();
  lf.Width = (Style_ & mvBit(fmCondensed)) ? CondensedWidth(name, Height) : 0;
  lf.Escapement = (Style_ & mvBit(fmUpward)) ? 900 : (Style_ & mvBit(fmDownward)) ? 2700 : 0;
  lf.Orientation = lf.Escapement;
  lf.FaceName = name.substr(0, 30);
}

std::string TmvExtFont::GetName() const { return StoredName_.substr(0, StoredName_.find('\0')); }

void TmvExtFont::SetName(const std::string& name) {
  if (name.empty()) return;
  StoredName_ = name.substr(0, std::min(kNameLength, name.find('\0')));
  StoredName_.resize(kStoredLength, '\0');
}

int TmvExtFont::GetExtValue(int i) const {
  TExtFontData d;
  GetExtData(d);
  switch (i) {
    case 0: return d.Width;
    case 1: return d.Weight;
    case 2: return d.Escapement;
    default: return d.Orientation;
  }
}

void TmvExtFont::GetExtData(TExtFontData& data) const {
  data = TExtFontData{};
  // A name stored by other means with no room for the data reads as zeros.
  if (StoredName_.size() < kStoredLength) return;
  uint8_t b[8];
  std::memcpy(b, StoredName_.data() + kExtOffset, 8);
  data.Width = uint16_t(b[0] | (b[1] << 8));
  data.Weight = uint16_t(b[2] | (b[3] << 8));
  data.Escapement = int16_t(b[4] | (b[5] << 8));
  data.Orientation = int16_t(b[6] | (b[7] << 8));
}

void TmvExtFont::SetExtData(const TExtFontData& data) {
  if (StoredName_.empty()) return;
  StoredName_.resize(kStoredLength, '\0');
  const uint16_t v[4] = {data.Width, data.Weight, uint16_t(data.Escapement), uint16_t(data.Orientation)};
  for (int k = 0; k < 4; ++k) {
    StoredName_[kExtOffset + 2 * std::size_t(k)] = char(v[k] & 0xFF);
    StoredName_[kExtOffset + 2 * std::size_t(k) + 1] = char(v[k] >> 8);
  }
}

void TmvExtFont::SetExtValue(int i, int v) {
  if (GetExtValue(i) == v) return;
  TExtFontData d;
  GetExtData(d);
  if (i == 2 && d.Orientation == d.Escapement) d.Orientation = int16_t(v);
  switch (i) {
    case 0: d.Width = uint16_t(v); break;
    case 1: d.Weight = uint16_t(v); break;
    case 2: d.Escapement = int16_t(v); break;
    default: d.Orientation = int16_t(v); break;
  }
  SetExtData(d);
}

void TmvExtFont::SetEscapement(int v) {
  if (std::abs(v) >= 3600) v %= 3600;
  SetExtValue(2, v);
}

void TmvExtFont::SetOrient(int v) {
  if (std::abs(v) >= 3600) v %= 3600;
  SetExtValue(3, v);
}

void TmvExtFont::GetLogFont(TciLogFont& lf) const {
  TExtFontData d;
  GetExtData(d);
  if (d.Width != 0) {
    TmvExtFont plain(*this);
    plain.Style_ &= TmvFontStyles(~mvBit(fmCondensed));
    plain.TmvFont::GetLogFont(lf);
  } else {
    TmvFont::GetLogFont(lf);
  }
  if (d.Width) lf.Width = d.Width;
  if (d.Weight) lf.Weight = d.Weight;
  if (d.Escapement) lf.Escapement = d.Escapement;
  if (d.Orientation) lf.Orientation = d.Orientation;
  if (lf.Escapement < 0) lf.Escapement += 3600;
  if (lf.Orientation < 0) lf.Orientation += 3600;
}

uint32_t RoundToPowerOf2(uint32_t n) {
  uint32_t r = 1;
  while (r < n && r < 0x80000000u) r <<= 1;
  return r;
}

void NormRect(TRect& r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
}

bool PictureTargetSize(int srcW, int srcH, int& width, int& height) {
  if (srcW <= 0 || srcH <= 0) {
    width = height = 0;
    return false;
  }
  if (width == 0 && height == 0) {
    width = srcW;
    height = srcH;
  } else if (width == 0) {
    width = int(std::lround(double(height) * srcW / srcH));
  } else if (height == 0) {
    height = int(std::lround(double(width) * srcH / srcW));
  }
  return true;
}

}  // namespace cadlib
