#pragma once
// The mesh side of ACIS solids. A mesh builder turns a face (its surface
// and boundary wires) into the lines of a mesh and reports them through
// callbacks; there is none on this system, so solids are shown as the
// wireframe of their edges (ci_acis) and a caller asking for a mesh gets
// none. What does not need one is here: the switches and call lock that
// decide whether a mesh builder is asked, the entity stack, the per-face
// entities, and the creator that turns mesh lines and segments (what a
// mesh builder reports) into entities under the solid: flat 3D polylines
// per parent, and generated blocks and inserts for the segments.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/acis/ci_acis.h"

namespace cadlib {

class TciFlatPoly3D;

// ---------------------------------------------------------------------------
// Whether a mesh builder is used

/// When true no mesh builder is ever looked for or used.
extern bool cnstMeshBuilderNotUsing;
/// Set by the first look for a mesh builder, found or not; there is no
/// second.
extern bool cnstMeshBuilderDllExistsTestWas;
/// False while the call lock is set or the mesh builder is not to be used;
/// otherwise the first call looks for one (there is none on this system)
/// and the answer is whether one was found.
bool IsLoadMeshBuilderDll();
/// The call lock: while set no mesh builder is asked (a region loads so).
void ciLockCallMeshBuilder();
void ciUnLockCallMeshBuilder();
bool IsMeshBuilderCallLocked();

/// A solid's mesh: nothing without a mesh builder, so the solid keeps the
/// wireframe its reading made. Answers whether a mesh was made.
bool GetMeshBrep(TciDXFACISEntity* entity, double tolerance);

// ---------------------------------------------------------------------------
// The entity stack

/// Entities in the order they were pushed; `Clear` (and the stack's end)
/// frees those it still holds.
class TciStackObject {
 public:
  TciStackObject() = default;
  TciStackObject(const TciStackObject&) = delete;
  TciStackObject& operator=(const TciStackObject&) = delete;
  ~TciStackObject() { Clear(); }
  void Push(TciDXFEntity* e) { items_.push_back(e); }
  /// The last entity, taken off; nil when empty.
  TciDXFEntity* Pop();
  void Clear();
  int Count() const { return int(items_.size()); }

 private:
  std::vector<TciDXFEntity*> items_;
};

// ---------------------------------------------------------------------------
// Per-face entities

/// The lines meshed for one face of a solid (a face's index in the
/// solid's list of meshed faces).
class TciBrepIndexFace : public TciDXFGroup {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int32_t FaceIndex = 0;
};

/// The same for a face of an ACIS entity, which it names (not owned).
class TciDXFACISIndexFace : public TciBrepIndexFace {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFEntity* AcisEntity = nullptr;
};

// ---------------------------------------------------------------------------
// The creator

/// The colour, index and name of a segment as a mesh builder gives them.
#pragma pack(push, 1)
struct TciSegmentData {
  int32_t ColorGiven = 0;
  double Red = 0, Green = 0, Blue = 0;  // 0 to 1
  const char* Name = nullptr;
};
/// One line of a mesh and the creator it goes to.
struct TciTestLine {
  int32_t Unused = 0;
  double First[3] = {0, 0, 0};
  double Second[3] = {0, 0, 0};
  class TciCreatorEntityBase* Creator = nullptr;
};
#pragma pack(pop)

class TciCreatorEntityBase {
 public:
  TciCreatorEntityBase(TciDXFConverter* conv, TciDXFEntity* target);
  TciCreatorEntityBase(const TciCreatorEntityBase&) = delete;
  TciCreatorEntityBase& operator=(const TciCreatorEntityBase&) = delete;
  virtual ~TciCreatorEntityBase();

  /// The target outside any segment; else the current index face, or the
  /// current block without one.
  TciDXFEntity* GetCurrentParent() const;
  void AddEntity(TciDXFEntity* e) { AddEntityInternal(e); }
  /// A new entity with the converter, the target's line-type scale, line
  /// type and layer, and the target's colour when it goes straight into
  /// the target, else ByBlock. Not added anywhere.
  template <class T>
  T* CreateEntityInternal() {
    auto* e = new T;
    Prepare(e);
    return e;
  }
  /// The flat polyline the line from `first` to `second` goes into: the
  /// current parent's last child other than an insert when that is a
  /// flat 3D polyline (a new run unless it ends at `first`), else a new
  /// one (`added`), which the caller adds.
  TciFlatPoly3D* CreateEntity(const TFPoint* first, bool& added, const TFPoint* second);
  /// A segment: a new block (ByBlock) named "ciBrepBlock_<name>_<n>" in
  /// the drawing's blocks, an insert of it in the current parent with the
  /// colour; index -2 keeps the current index face, other negative ones
  /// clear it, 0 and more make one in the block.
  void BeginSegment(const TciColorCAD& color, int index, const std::string& name);
  /// Back to the enclosing block; the block is finished: empty index faces
  /// and inserts of empty blocks (with the blocks) go, the rest is loaded.
  void EndSegment();

  TciDXFBlock* CurrentBlock() const { return block_; }
  TciDXFInsert* CurrentInsert() const { return insert_; }
  TciDXFEntity* CurrentIndexFace() const { return indexFace_; }
  TciDXFEntity* Target() const { return target_; }

  /// A segment's name with #, <, >, space, / and ? as "$" and two hex
  /// digits.
  static std::string EscapeName(const std::string& name);

 protected:
  virtual void AddEntityInternal(TciDXFEntity* e);
  virtual TciDXFEntity* CreateIndexFace(int index);
  void Prepare(TciDXFEntity* e);
  TciDXFConverter* conv_;
  TciDXFEntity* target_;

 private:
  void Finish(TciDXFBlock* b);
  TciStackObject stack_;
  TciDXFBlock* block_ = nullptr;
  TciDXFEntity* indexFace_ = nullptr;
  TciDXFInsert* insert_ = nullptr;
};

/// The creator of a solid's reading: its index faces name the solid.
class TciSatCreatorEntity : public TciCreatorEntityBase {
 public:
  TciSatCreatorEntity(TciDXFConverter* conv, TciDXFACISEntity* target) : TciCreatorEntityBase(conv, target) {}

 protected:
  TciDXFEntity* CreateIndexFace(int index) override;
};

/// What a mesh builder calls back. `userData` points at a cell holding
/// the creator.
extern "C" void ciBeginSegmentCallback(void* userData, int32_t index, const TciSegmentData* data);
extern "C" void ciEndSegmentCallback(void* userData);
/// One mesh line: 1 and nothing made for a coordinate that is no number,
/// 0 and nothing made when neither end lies within 9e9 of the origin in
/// every coordinate; otherwise it joins the current parent's polyline.
extern "C" int32_t CallBackVertexDraw(const TciTestLine* line);

}  // namespace cadlib
