#pragma once
// Glyph outlines of Windows fonts (through the platform's FreeType layer),
// flattened into closed contours once per font, style and character at one
// fixed height (5472 units) and shared by all drawings through the
// process-wide container. From the cached outlines texts are measured,
// turned into polylines under a matrix and drawn onto a canvas.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/fonts/ci_font_params.h"
#include "cadlib/base/ci_mv_font.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace platform {
class Canvas;
class OutlineFont;
struct OutlineContour;
}  // namespace platform

namespace cadlib {

/// The fixed height at which outlines are taken.
constexpr double kGlyphHeight = 5472;

/// A contour point in font units, y up.
struct TciGlyphPoint {
  float X, Y;
};
using TciGlyphContour = std::vector<TciGlyphPoint>;

class TciGlyph : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  float Left = 0, Top = 0, Right = 0, Bottom = 0;  ///< cell: 0..advance, outline's y extent
  float InkLeft = 0, InkRight = 0;                 ///< the outline's x extent
  std::vector<TciGlyphContour> Contours;           ///< closed contours

  /// Flattens platform outline contours (lines kept, quadratic and cubic
  /// pieces flattened), closing each contour with a copy of its first point
  /// when it does not end there.
  void Decompose(const std::vector<platform::OutlineContour>& contours);
  void MoveTo(const TciGlyphPoint& p);
  /// A line record of a native outline: every point appended.
  void AddDecomposeLineInList(const std::vector<TciGlyphPoint>& points);
  /// A quadratic record p0..p(n-1) of a native outline: for i = 0..n-2 a
  /// curve with control p(i) ending at p(i+1), or at the midpoint of p(i)
  /// and p(i+1) while i < n-2 (the implied on-curve points).
  void AddDecomposeQSplineInList(const std::vector<TciGlyphPoint>& points);
  /// The quadratic from the contour's last point through `control` to `end`.
  void CurveTo(const TciGlyphPoint& control, const TciGlyphPoint& end);
  void CalcBox();
  void ClearPoints() { Contours.clear(); }
  /// The cell at `offset` joins `rect`; offset advances by the cell width.
  void UnionBoxAndMakeOffset(TFRect& rect, double& offset) const;
  /// Draws the contours at `xOffset` under the matrix's plane part, filled
  /// (one PolyPolygon) or as outlines (one PolyPolyline).
  void Draw(platform::Canvas& canvas, double xOffset, const TFMatrix& m, bool fill) const;

 private:
  void CloseContour();
};

/// Forwards polygon calls to the canvas it was given.
class TciGDIAdapter : public TObject {
 public:
  platform::Canvas* Canvas = nullptr;
  virtual void Polyline(const std::vector<TPoint>& points);
  virtual void PolyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts);
  virtual void PolyPolyline(const std::vector<TPoint>& points, const std::vector<int>& counts);
  virtual void SetPolyFillMode(bool winding);
};

/// The glyph cache of one font and style.
class TciTextGlyph : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciTextGlyph();
  ~TciTextGlyph() override;

  int32_t Ascent = 0;   ///< cell ascent at the fixed height
  int32_t Descent = 0;  ///< cell descent, positive
  uint8_t Fill = 1;     ///< drawing fills the outlines
  double Koef = 0;      ///< 5472 / height of the reference character

  void SetFontParams(const std::string& name, TmvFontStyles style);
  void SetFontParams(const TmvFont& font) { SetFontParams(font.GetName(), font.GetStyle()); }
  const std::string& FontName() const { return FontName_; }
  TmvFontStyles FontStyle() const { return FontStyle_; }

  /// Loads the glyphs of "Q", "y" and every character of the text, and the
  /// scale factor when it is not known yet. False when the font cannot be
  /// opened.
  bool LoadedW(const std::string& text, const std::u16string& wideText);
  bool LoadedW(const std::string& text, const std::u16string& wideText, const std::string& name,
               TmvFontStyles style, int charset);

  /// The wide text's length when it is not empty (isWide), else the byte text's.
  static int GetTextLength(const std::string& text, const std::u16string& wideText, bool& isWide);
  /// The i-th code (1-based).
  static uint32_t GetTextChar(int i, const std::string& text, const std::u16string& wideText, bool isWide);

  TciGlyph* GetGlyph(uint32_t code) const;
  TciGlyph* GetGlyphUni(uint32_t code) const;
  /// Creates and stores the glyph when missing.
  TciGlyph* AddGlyph(uint32_t code);
  int ExtraCount() const { return int(ExtraCodes_.size()); }

  TFRect GetBox(const std::string& text, const TFMatrix& m, TciFontParams* params) const;
  TFRect GetBoxW(const std::string& text, const std::u16string& wideText, const TFMatrix& m,
                 TciFontParams* params) const;
  /// Appends one TList of TFPoint records (GetMem) per contour and stroke;
  /// `boundaries` (optional) receives a closed rectangle per glyph. Points
  /// within `tolerance` of the previous one are dropped. Returns the count
  /// of polylines added.
  int GetPolyPolylineW(const std::string& text, const std::u16string& wideText, int styleBits, const TFMatrix& m,
                       TList* polylines, TList* boundaries, const TFPoint* tolerance) const;
  /// Draws the text on the canvas: glyphs filled (or outlined), then the
  /// underline and strike-out strokes of the style bits.
  void DrawTextExtW(platform::Canvas& canvas, int styleBits, const std::string& text,
                    const std::u16string& wideText, const TFMatrix& m);
  /// One glyph's transformed contours (and strokes) and its box.
  bool GetGlyphParams(uint32_t code, int styleBits, const TFMatrix& m, TList* contours, TFRect* rect) const;
  void SetPointsForUnderLine(double width, TFPoint& p1, TFPoint& p2) const;
  void SetPointsForStrikeOut(double width, TFPoint& p1, TFPoint& p2) const;
  void SetPointsForAboveLine(double width, TFPoint& p1, TFPoint& p2) const;
  /// Above and Below of the font under the matrix.
  TciFontParams GetFontParams(const TFMatrix& m) const;
  void ClearPointsInGplyphs();

 private:
  bool OpenFont();
  TciGlyph* CreateGlyph(uint32_t code);
  void InitKoef();
  void SetKoef(uint32_t code);
  void GetGlyphParamsInternal(const TciGlyph* g, int styleBits, const TFMatrix& m, TList* contours,
                              TFRect* rect) const;

  std::string FontName_;
  TmvFontStyles FontStyle_ = 0;
  std::unique_ptr<platform::OutlineFont> Font_;
  double EmSize_ = 0;  ///< em size that makes the cell 5472 high
  std::vector<TciGlyph*> Glyphs_;       ///< 256 slots, then one per extra code
  std::vector<uint32_t> ExtraCodes_;    ///< codes >= 256 in Glyphs_ order from 256
  mutable std::recursive_mutex Lock_;
};

/// The process-wide caches, one per font and style.
class TciContainerOfTextGlyphs : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciContainerOfTextGlyphs() override;

  void Reference() { ++Count_; }
  /// Count - 1 (not below 0); at 0 the caches are cleared.
  void Release();
  int RefCount() const { return Count_; }
  int IndexOf(const std::string& name, TmvFontStyles style) const;
  TciTextGlyph* GetTextGlyph(int index) const;
  int GetCount() const { return int(List_.size()); }
  /// Always a new cache (callers look up with IndexOf first), loaded with
  /// its reference glyphs.
  TciTextGlyph* AddTextGlyphsByFont(const TmvFont& font);
  TciTextGlyph* AddTextGlyphsByFont(const std::string& name, TmvFontStyles style, int charset);
  void Clear();
  void Lock() { Mutex_.lock(); }
  void Unlock() { Mutex_.unlock(); }

 private:
  std::vector<std::pair<std::string, TciTextGlyph*>> List_;  // sorted by key, duplicates kept
  int Count_ = 0;
  mutable std::recursive_mutex Mutex_;
};

TciContainerOfTextGlyphs& ContainerOfTextGlyphs();

/// Approximation quality of curved outline pieces (1..6, 4 at start).
int GetQualityApproximation();
void SetQualityApproximation(int quality);

}  // namespace cadlib
