#pragma once
// W3D streams (the 3D graphics of DWF packages): the scene stream reader
// with its segments, colours, texts, lines and circles, and the shells,
// whose faces come packed or Edgebreaker-compressed, as polyface meshes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadlib/dwf/ci_w2d.h"

namespace cadlib {

class TciDXFBlock;
class TciDXFInsert;
class TciDXFPolyline;

/// The W3D stream reader.
class Tw3dParser : public TwxdParser {
 public:
  Tw3dParser();
  ~Tw3dParser() override;
  /// The most entities and vertices one stream may make; more stop the
  /// stream with "Corrupt File Error: too many entities".
  static constexpr std::size_t kMaxObjects = 4'000'000;
  /// The stream's format version (1170 for "V11.70"), 0 before its comment.
  int32_t Version() const { return version_; }
  /// Segments opened and not closed yet.
  std::size_t OpenSegments() const { return owners_.size(); }

 protected:
  bool IsDWF() const override;
  void GetEntities() override;

 private:
  // Operands.
  float GetSingle();
  TFPoint GetPoint();
  TFMatrix GetMatrix();
  std::string GetStr(int64_t n);
  std::string GetStringBT();
  std::string GetStringST();
  std::string GetStringVT();
  std::string GetStringVariableLength();
  void Skip(int64_t n);
  /// How many of `n` items of `itemSize` bytes the window still holds.
  int64_t Available(int64_t n, int64_t itemSize) const;

  void Execute(uint8_t op);
  TciDXFEntity* NewEntity(TciDXFEntity* e);
  void Counted(std::size_t n);
  void SetInitMatrix(TciDXFInsert* insert, const TFMatrix& m);
  TciDXFBlock* NewBlock(const std::string& name);
  TciDXFBlock* FindBlock(const std::string& name);

  void Comment();
  void OpenSegment();
  void CloseSegment();
  void Matrix();
  void IncludeSegment();
  void Color();
  void ColorRGB();
  void TextFont();
  void TextWithEncoding();
  void Polyline();
  void Circle(bool closed);
  void BoundingInfo();
  void NurbsCurve();
  void Heuristics();
  void Visibility();
  void Texture();
  void RenderingOptions();
  void View();
  void Decompress();

  // Shells.
  void Shell();
  void ShellStandard(uint8_t flags, uint16_t ext);
  void ShellEdgebreaker(uint8_t flags, uint16_t ext);
  TciDXFPolyline* NewMesh();
  void ReadMeshPoints(TciDXFPolyline* mesh, int64_t n);
  void AddFaces(TciDXFPolyline* mesh, const std::vector<int32_t>& faces, int64_t points,
                int maxIndexes);
  void ReadOptionals(uint8_t flags, int64_t points, const std::vector<int32_t>& faces);

  bool versionFound_ = false;
  int32_t version_ = 0;
  uint32_t color_ = 0;
  double lineWeight_ = 0;
  double textRotation_ = 0, textHeight_ = 0;
  TciDXFInsert* insert_ = nullptr;
  TciDXFBlock* owner_ = nullptr;
  int savedCount_ = 0;
  std::vector<TciDXFBlock*> shadows_;
  std::vector<TciDXFBlock*> owners_;
  std::size_t objects_ = 0;
  uint32_t blockSerial_ = 0;
  class TciDXFLayer* layer0_ = nullptr;
  bool namesLoaded_ = false;
  std::unordered_map<std::string, TciDXFBlock*> blocks_;
  std::unordered_map<std::string, int> suffixes_;
};

/// Unpacks a packed face list in place: the first value is the bits per
/// value (8, 16 or 32), the others bytes that make little-endian values of
/// that width. False, list unchanged, for any other width.
bool TrivialDecompressFaces(std::vector<int32_t>& faces);
/// The number of distinct edges (unordered point pairs) of a face list of
/// counts and point indices; 0 with `flags` bit 0x04.
int64_t EnumerateEdges(const std::vector<int32_t>& faces, uint8_t flags);
/// Decodes the triangles of an Edgebreaker block into `faces` (3, a, b, c
/// per triangle, dummies removed and patches applied). `pointCount` is
/// the header's point count. False when the block is not decoded (an
/// unknown scheme, no operations, a damaged header or table); triangles
/// decoded before the decoding stopped early are kept.
bool EdgebreakerDecompress(const std::string& block, std::vector<int32_t>& faces,
                              int32_t& pointCount);

}  // namespace cadlib
