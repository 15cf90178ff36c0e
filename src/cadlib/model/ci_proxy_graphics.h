#pragma once
// Proxy entities: objects of applications this library does not know,
// shown through the simple graphics the drawing keeps with them. One
// decoder (`ReadProxyData`) turns the graphics stream into ordinary
// entities for the DXF and the DWG reader alike; `TciDXFProxy` holds them.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// A graphics stream that ends before its records do.
class EProxyDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The stream the decoder reads: little-endian values at a position that
/// moves past what was read.
class IProxyReader {
 public:
  virtual ~IProxyReader() = default;
  virtual double ReadDouble() = 0;
  virtual int32_t ReadInteger() = 0;
  virtual int16_t ReadSmallInt() = 0;
  virtual uint8_t ReadByte() = 0;
  virtual void SavePosition() = 0;
  virtual void RestorePosition() = 0;
  virtual void Skip(int64_t count) = 0;
};

/// The reader over bytes in memory, bounded by them: a read or a skip past
/// the end raises `EProxyDataError`.
class TProxyMemoryReader : public IProxyReader {
 public:
  TProxyMemoryReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  double ReadDouble() override;
  int32_t ReadInteger() override;
  int16_t ReadSmallInt() override;
  uint8_t ReadByte() override;
  void SavePosition() override { saved_ = pos_; }
  void RestorePosition() override { pos_ = saved_; }
  void Skip(int64_t count) override;
  std::size_t Position() const { return pos_; }

 private:
  const uint8_t* Take(std::size_t n);
  const uint8_t* data_;
  std::size_t size_, pos_ = 0, saved_ = 0;
};

/// What the stream said about an entity when it was made.
struct TciProxyAttributes {
  int32_t Layer = -1;     // index in the layer table; -1: the proxy's layer
  int32_t LineType = -1;  // index in the line-type table after BYBLOCK and BYLAYER
  int32_t Color = -1;     // colour index; 0 or less: the proxy's colour
  int32_t LineWeight = 0;
  int32_t Marker = 0;
  double LineTypeScale = 0;
  int32_t PlotStyle[2] = {0, 0};
  /// Texts: the font named in the stream (found among the text styles).
  std::string FontName;
};

/// Decodes the whole stream: each entity made is appended to `entities`
/// (new, not loaded, owned by the caller) and the attributes in force to
/// `attributes` at the same index. A stream that ends early raises
/// `EProxyDataError`; the entities made before stay in the lists.
void ReadProxyData(std::vector<TciDXFEntity*>& entities, std::vector<TciProxyAttributes>& attributes,
                   TciDXFConverter* conv, IProxyReader& reader);

/// A proxy entity: the decoded graphics as its children, in stream order.
class TciDXFProxy : public TciDXFPenLine {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFProxy() = default;
  ~TciDXFProxy() override;
  TciDXFProxy(const TciDXFProxy&) = delete;
  TciDXFProxy& operator=(const TciDXFProxy&) = delete;
  /// The DXF object name it came as ("ACAD_PROXY_ENTITY", "MESH" ...).
  std::string DxfName = "ACAD_PROXY_ENTITY";
  int GetCount() const override { return int(children_.size()); }
  TciDXFEntity* GetEntity(int i) const override;
  void SetEntity(int i, TciDXFEntity* e);
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool free) override;
  /// The box of the children, computed on load.
  TFRect GetBox() const override { return box_; }
  /// Its graphics gather in the added-entities group, by reference.
  bool GroupExists() const override { return true; }
  /// The proxy itself, then each child.
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  void Link(TciDXFConverter* conv) override;
  /// The children are loaded, then their boxes joined.
  void LoadedInternal(TciDXFConverter* conv) override;

 private:
  std::vector<TciDXFEntity*> children_;
  TFRect box_ = BadRect();
};

/// A surface, shown through its proxy graphics.
class TciDXFSurface : public TciDXFProxy {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

/// Gives each decoded entity its attributes (colour, layer, line type by
/// index, a text's style by its font) and the proxy's line-type scale,
/// and hands it to the proxy. The lists are emptied.
void AddProxyEntities(TciDXFProxy* proxy, TciDXFConverter* conv, std::vector<TciDXFEntity*>& entities,
                      std::vector<TciProxyAttributes>& attributes);

/// Decodes a graphics stream held in memory into the proxy; false when the
/// stream was cut short (what was decoded before stays).
bool LoadProxyGraphics(TciDXFProxy* proxy, TciDXFConverter* conv, const std::string& data);

}  // namespace cadlib
