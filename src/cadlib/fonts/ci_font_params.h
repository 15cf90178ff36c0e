#pragma once
// Text measures in font units, filled by the SHX text layer and the
// TrueType glyph caches.

namespace cadlib {

struct TciFontParams {
  double Above = 0;    ///< height above the baseline
  double Below = 0;    ///< depth below the baseline
  double Width = 0;    ///< width of the text
  double Height = 0;   ///< ink height (Top - Bottom)
  double Left = 0;     ///< ink box
  double Bottom = 0;
  double Right = 0;
  double Top = 0;
  double Advance = 0;  ///< sum of the characters' advances
  double Over = 0;     ///< Top minus the nominal height (the text computes it)
  double After = 0;    ///< space after the last glyph (the text computes it)
};

inline constexpr TciFontParams cnstFontParamsZero{};

}  // namespace cadlib
