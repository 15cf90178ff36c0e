#pragma once
// W2D streams (the 2D graphics of DWF files): the stream reader with its
// operand encodings, the opcodes that build lines, polylines, circles,
// arcs, ellipses and texts, and the compressed blocks (LZ and zlib).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFConverter;
class TciDXFEntity;
class TciDXFStyle;

/// A stream whose first bytes are not the reader's signature.
class EFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
/// A malformed opcode or operand.
class ECmndError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A growable stack of 32-bit integers.
class TciEasyStack : public TObject {
 public:
  TciEasyStack() { items_.reserve(6); }
  void Push(int32_t v) { items_.push_back(v); }
  /// The caller makes sure the stack is not empty.
  int32_t Pop() {
    int32_t v = items_.back();
    items_.pop_back();
    return v;
  }
  void Clear() { items_.clear(); }
  /// Takes out the item `depth` places below the top (0 = the top).
  bool Extract(int depth, int32_t& value);
  int Count() const { return int(items_.size()); }
  int32_t Item(int i) const { return items_[std::size_t(i)]; }

 private:
  std::vector<int32_t> items_;
};

/// The drawing state the W2D opcodes change. One state is shared by the
/// sheets of one file, so a sheet that sets nothing goes on with the
/// values of the sheet before it.
struct TciW2DState {
  int32_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
  bool Indexed = false;
  uint32_t CurrColor = 0;
  int32_t LineWeight = 0;
  bool Visible = true;
  int32_t TextHeight = 0;
  double TextRotation = 0;
};

/// The default colour map: 256 entries of red, green, blue, alpha.
const std::array<uint8_t, 1024>& W2DDefaultColorMap();
/// The history preload of the compressed blocks, as far as the library carries it:
/// 13,523 bytes of which the ranges `W2DPreloadUnknown` are zero.
const std::string& W2DHistoryPreload();
/// The byte ranges [first, last) of the preload that the library does not
/// carry (zero in `W2DHistoryPreload`).
const std::array<std::pair<int, int>, 2>& W2DPreloadUnknown();

/// Common base of the W2D and W3D stream readers.
class TwxdParser : public TObject {
 public:
  using ProgressEvent = std::function<void(TObject* sender, double percent)>;
  TwxdParser();
  ~TwxdParser() override;
  TwxdParser(const TwxdParser&) = delete;
  TwxdParser& operator=(const TwxdParser&) = delete;

  /// Parses the bytes from `offset` on into the entity list; EFormatError
  /// "File Format Error" when they do not start with the signature.
  void LoadFromStream(TciDXFConverter* conv, const std::string& data, std::size_t offset = 0);
  /// The entities made, in stream order; the caller takes them over.
  std::vector<std::unique_ptr<TciDXFEntity>>& GetEntitiesList() { return entities_; }
  uint32_t GetBackgroundColor() const { return background_; }
  /// What could not be read but did not stop the stream (one line each).
  const std::vector<std::string>& Messages() const { return messages_; }
  ProgressEvent OnProgress;
  /// A stop asked of the converter (`StopLoading`) ends the parse at the
  /// next opcode; the entities made so far stay.
  bool StopAsked() const;
  /// The drawing state; a parser without one given uses its own.
  void SetState(TciW2DState* state) { state_ = state ? state : &ownState_; }
  /// Takes the entities made so far from the stream's logical coordinates
  /// into the drawing's units, when the stream gave them (W2D: its first
  /// "Units" outside a viewport). Done once.
  virtual void ApplyUnits() {}

  // Byte readers: beyond the window they read zero and never fail.
  uint8_t GetByte();
  uint8_t GetPDataValue() const;
  uint8_t GetPDataArray(int64_t index) const;
  uint16_t GetWord();
  int32_t GetLong();
  uint32_t GetUnsignedLong() { return uint32_t(GetLong()); }
  int16_t GetSmall() { return int16_t(GetWord()); }
  /// One byte n; when n is 0 a word w follows and the count is w + 256
  /// (16-bit arithmetic).
  uint16_t GetSmallint();
  int64_t Position() const { return pos_; }
  int64_t Size() const { return size_; }

 protected:
  virtual bool IsDWF() const = 0;
  virtual void GetEntities() = 0;
  void DoProgress();
  /// Keeps the current window (and, unless `remaining` is -1, moves the
  /// position to size - remaining first).
  void StoreData(const uint8_t*& data, int64_t& position, int64_t remaining, int64_t& size);
  void RestoreData(const uint8_t* data, int64_t position, int64_t size);
  /// Makes the block the current window and parses it.
  void SetData(const uint8_t* data, int64_t position, int64_t size);
  [[noreturn]] void Error(const std::string& message) const;
  /// Ends the stream with an error when compressed blocks already nest as
  /// deep as they may.
  void CheckBlockDepth() const;
  /// Inflates the zlib stream at the position, 64 KiB a step, until a step
  /// fills less or the stream stops; `left` gets the input it did not take.
  /// False, with nothing in `out`, when the stream asks for a preset
  /// dictionary; an error when all blocks together would expand past their
  /// limit.
  bool InflateHere(std::string& out, int64_t& left);
  /// Parses an expanded block from `start` on as the current window, one
  /// nesting level deeper, then puts the window back (its position at
  /// size - `remaining` unless that is -1), also when the parse throws.
  void ParseExpanded(const std::string& block, int64_t start, int64_t remaining);
  void TextStyle(const std::string& name);
  void AddEntity(TciDXFEntity* e);

  TciDXFConverter* conv_ = nullptr;
  const uint8_t* data_ = nullptr;
  int64_t pos_ = 0;
  int64_t size_ = 0;
  uint32_t background_ = 0xFFFFFF;
  double progressBase_ = 0;
  TFPoint current_{0, 0, 0};
  TciDXFStyle* textStyle_ = nullptr;
  double widthFactor_ = 1.0;
  TciW2DState ownState_;
  TciW2DState* state_ = &ownState_;
  std::vector<std::unique_ptr<TciDXFEntity>> entities_;
  std::vector<std::string> messages_;
  int blockDepth_ = 0;        // nested compressed blocks
  std::size_t expanded_ = 0;  // bytes produced by compressed blocks
};

/// The W2D stream reader.
class Tw2dParser : public TwxdParser {
 public:
  Tw2dParser();
  ~Tw2dParser() override;
  /// The most entities one stream may make; more stop the stream with
  /// "Corrupt File Error: too many entities".
  static constexpr std::size_t kMaxEntities = 2'000'000;

 protected:
  bool IsDWF() const override;
  void GetEntities() override;

 private:
  using PointReader = void (Tw2dParser::*)();
  void Parse();
  void ExecuteOneByte();
  void ExecuteExtASCII();
  void ExecuteExtBinary();
  void DecompressLZ();
  void DecompressZlib();
  /// Skips a compressed block that cannot be expanded and says why.
  void SkipBlock(const std::string& why);

  // ASCII operands.
  void SkipWhiteSpace();
  int32_t GetInt();
  int32_t GetIntSkipWhiteSpace();
  void GetAbsPointInt();
  void GetRGBAInt();
  std::string GetTextValue();
  std::string GetText();
  int GetExtASCIIndex();
  void SkipExtASCII();
  // Binary operands.
  void GetRelPointSmall();
  void GetRelPointLong();
  double GetAngle();
  void SkipTextOption();

  // Drawing.
  uint32_t SetCurrColor(bool indexed);
  void Style(class TciDXFEntity* e, bool weight);
  void NewLine(const TFPoint& a, const TFPoint& b);
  void Line(int count, PointReader reader);
  void PolyLine(int count, bool withValues, PointReader reader);
  void PolyTriangle(int count, bool withValues, PointReader reader);
  void ContourSet(PointReader reader);
  void PolyMarker(PointReader reader);
  void NewCircle(double radius);
  void NewArc(double radius, double start, double end);
  void NewEllipse(double major, double minor, double start, double end);
  void NewText(const std::string& text, double rotation);
  void SetColorMap(std::vector<uint8_t> map);
  bool PointsLeft() const { return pos_ < size_; }

  double originX_ = 0, originY_ = 0;
  double relX_ = 0, relY_ = 0;
  std::vector<uint8_t> colorMap_;
  const uint8_t* currentMap_ = nullptr;
  int mapSize_ = 256;
  // The drawing's units: logical = (x, y) * Units + UnitsShift, from the
  // stream's first "Units" outside a viewport.
  void ReadUnits();
  bool hasUnits_ = false, unitsApplied_ = false;
  double units_[2][2] = {{1, 0}, {0, 1}};
  double unitsShift_[2] = {0, 0};

 public:
  void ApplyUnits() override;
  /// The units read (false when the stream gave none).
  bool Units(double matrix[2][2], double shift[2]) const;

 private:
  int depth_ = 0;        // nested extended ASCII opcodes
};

}  // namespace cadlib
