#pragma once
// Compiled SHX shape files: text fonts and shape files ("AutoCAD-86 shapes
// 1.0/1.1"), big fonts for two-byte characters ("AutoCAD-86 bigfont 1.0")
// and Unicode fonts ("AutoCAD-86 unifont 1.0"). A font reads its index when
// it is loaded and each shape's definition on first use; the interpreter
// turns a definition into polylines that are cached per shape and
// orientation. The writer side turns polylines back into shape bytes and
// saves a shapes-1.1 file.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

enum TciSHXKinds : uint8_t { tkNormSHX, tkBigSHX, tkUnicodeSHX, tkUndefined };
enum TciTextGeneration : uint8_t { ttNormal, ttBackward, ttUpSideDown };

/// One interpreter output point (allocated with GetMem, 32 bytes). Pen 1: the
/// segment from the previous point is drawn; Pen 0: a run starts here.
struct TciSHXPoint {
  double X;
  double Y;
  double Bulge;  ///< tan(sweep / 4) of the arc ending here, counter-clockwise positive
  uint8_t Pen;
};

/// One shape of a font.
struct TciSHXRecord {
  uint16_t Code = 0;      ///< shape number or character code; 0 is the descriptor
  uint16_t DefBytes = 0;  ///< name, its zero byte and the shape bytes
  std::string Name;
  int32_t Offset = 0;     ///< file position of the definition
  std::vector<uint8_t> Data;  ///< the definition while loaded
  bool Loaded = false;
  TList* Lines = nullptr;      ///< cached horizontal polylines (TciSHXPoint), owned
  TList* VertLines = nullptr;  ///< cached vertical polylines, owned
  double EndX = 0, EndY = 0;   ///< the advance, in shape units
  double ScaleFactor = 0;      ///< product of the shape's scale commands
  double MinX = 0, MaxX = 0, MaxY = 0, MinY = 0;  ///< ink extents
};

/// Longest shape definition a file may declare (DefBytes is 16-bit).
constexpr int kSHXMaxDefBytes = 0xFFFF;

class TciSHXFont : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  explicit TciSHXFont(const std::string& fileName);
  ~TciSHXFont() override;
  TciSHXFont(const TciSHXFont&) = delete;
  TciSHXFont& operator=(const TciSHXFont&) = delete;

  /// Reads the header and the index. False when the file is missing or a
  /// read failed (the path is then marked missing); true otherwise, also for
  /// a file whose header is not recognised (the font stays tkUndefined).
  bool Load();

  /// Index of the record for a character code, -1 when absent.
  int FindSymbol(uint16_t code) const;
  bool BigFontInRange(uint8_t b) const;
  bool BigFontWordInRange(uint16_t w) const;
  bool HasPairSymbol(uint8_t lead, uint8_t trail) const;
  bool HasPairSymbolWord(uint16_t w) const;
  /// By name when `name` is not empty (code receives the shape's code), else
  /// by code (name receives the shape's name). False when none matches.
  bool FindShape(uint16_t& code, std::string& name);

  // ---- writer ----
  /// Writes a shapes-1.1 file of the records in list order.
  bool SaveAs(const std::string& fileName);
  /// Appends a shape made from interpreter points (the first one is the
  /// start). False when the encoded definition would be too long.
  bool AddNewShape(uint16_t code, const std::string& name, const TList* points);
  /// Appends a shape with the given shape bytes (after the name).
  void AddNewShapeBytes(uint16_t code, const std::string& name, const std::vector<uint8_t>& bytes);
  /// Encodes interpreter points as shape bytes (appended to `buffer`, ending
  /// with 0); the result is the number of bytes written.
  static int ConvertPolyToShape(std::vector<uint8_t>& buffer, const TList* points);

  void CleareShapes();
  void ClearFixedTable();
  void PrepareShapes();

  /// Ink height of character 10 in this font alone.
  double GetLineFeed();

  int32_t GetAbove() const { return Above_; }
  int32_t GetBelow() const { return Below_; }
  const std::string& GetName() const { return Name_; }
  void SetName(const std::string& name) { Name_ = name; }
  uint16_t GetNumChars() const { return NumChars_; }
  TList* GetShapes() const { return Shapes_; }
  TciSHXRecord* Record(int index) const { return static_cast<TciSHXRecord*>(Shapes_->Get(index)); }
  bool GetLoaded() const { return Kind_ != tkUndefined; }
  TciSHXKinds GetKind() const { return Kind_; }
  bool GetIsShapeFile() const { return IsShapeFile_ != 0; }
  bool GetExtended() const { return Extended_ != 0; }
  uint8_t GetExtHeight() const { return ExtHeight_; }
  uint8_t GetExtWidth() const { return ExtWidth_; }
  uint8_t GetModes() const { return Modes_; }
  uint16_t GetRangeCount() const { return RangeCount_; }
  /// Escape range k (0-based): start and end words.
  uint16_t RangeStart(int k) const { return Ranges_[k][0]; }
  uint16_t RangeEnd(int k) const { return Ranges_[k][1]; }
  uint8_t GetUnifontType() const { return UnifontType_; }
  uint8_t GetUnifontEncoding() const { return UnifontEncoding_; }
  /// The shape bytes of a record (after the name's zero byte), reading the
  /// definition when it is not loaded. Empty when it cannot be read.
  std::vector<uint8_t> ShapeBytes(int index);

  // ---- interpreter ----
  bool ProcessSymb(uint16_t code, double& X, double& Y, double& Scale, bool vertical, bool reserved,
                   TList* list);
  bool SubSymb(int index, double& X, double& Y, double& Scale, bool vertical, bool reserved, TList* list);
  bool ExtSubSymb(int index, double& X, double& Y, double& Scale, int width, int height, bool vertical,
                  bool reserved, TList* list);
  bool GetSymbol(uint16_t code, double X, double Y, bool vertical, bool reserved, bool underline,
                 bool overline, TList* list, double& AX, double& AY);
  bool GetScaledSymbol(uint16_t code, double X, double Y, double factor, bool vertical, bool reserved,
                       bool underline, bool overline, TList* list, double& AX, double& AY);

 private:
  bool ParseNormSHX(std::istream& in);
  bool ParseBigSHX(std::istream& in);
  bool ParseUnicodeSHX(std::istream& in);
  bool ReadDefinition(int index);
  /// Reads shape 0 at the stream's position: above, below and modes after
  /// its name. The result is the name's length.
  int ReadDescriptor(std::istream& in, TciSHXRecord* rec);
  int SetShapeName(TciSHXRecord* rec) const;
  bool RunShape(int index, double& X, double& Y, double& Scale, bool vertical, bool reserved,
                TList* list, bool extended, int depth);
  /// `base`: the list's count when the calling shape began (the points it
  /// has drawn so far are bounded).
  bool ProcessSymbAt(uint16_t code, double& X, double& Y, double& Scale, bool vertical, bool reserved,
                     TList* list, int depth, int base);
  void SortByCode();
  // Opens the font's file. The name as found on disk is kept: finding it
  // lists every folder of the path, and glyph definitions are read from the
  // file one at a time as texts first use them.
  bool OpenOwnFile(std::ifstream& in);

  uint8_t IsShapeFile_ = 0;
  int32_t Above_ = 0;
  int32_t Below_ = 0;
  std::string Name_;
  std::string ResolvedFor_, Resolved_;  // Name_ when found, and as found
  uint16_t NumChars_ = 0;
  TciSHXKinds Kind_ = tkUndefined;
  uint8_t Modes_ = 0;
  uint8_t UnifontType_ = 0, UnifontEncoding_ = 0;
  TList* Shapes_;
  uint16_t RangeCount_ = 0;
  uint8_t Extended_ = 0;
  uint8_t ExtHeight_ = 0, ExtWidth_ = 0;
  uint16_t Ranges_[64][2] = {};
  uint8_t FixedTable_[255];
};

/// Recognises the header at the stream's position. False when none of the
/// four signatures matches or reading failed.
bool GetSHXKind(std::istream& in, TciSHXKinds& kind);
bool GetSHXKind(const std::string& fileName, TciSHXKinds& kind);
/// A normal-kind file without a shape 0 (a shape file, not a text font).
bool IsShapeSHX(std::istream& in);
bool IsShapeSHX(const std::string& fileName);
/// Re-checks every path of the folder and file existence caches.
void RefreshHashLists();
/// Frees every point of the list, the list, and sets it to null.
void SHXFreePoly(TList*& list);

/// Process-wide existence answers (created on first use).
bool CachedDirectoryExists(const std::string& path);
bool CachedFileExists(const std::string& path);
void MarkFileMissing(const std::string& path);

/// Upper-cases the ASCII letters of a CP932 text (double-byte characters
/// are kept as they are).
std::string SHXUpperCase(const std::string& s);
/// Appends one point record (GetMem) to the list.
void SHXAddPoint(TList* list, double x, double y, double bulge, uint8_t pen);

}  // namespace cadlib
