#pragma once
// The drawing model: the entity tree (entities, groups, tables, sections,
// layers, line types, blocks, inserts, layouts), the converter that holds
// one drawing, the layout walk with its iteration record, the resolution of
// effective layer, colour, line weight and pen style, and the XML form.
#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cadlib/model/ci_owned_items.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/base/ci_stream.h"
#include "cadlib/base/ci_tables.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFConverter;
class TciDXFLayer;
class TciDXFLineType;
class TciDXFInsert;
class TciDXFGroup;
class TciDXFBlock;
class TciDXFStyle;
class TciDXFDimensionStyle;
class TciDXFBlockRecords;
class TciDXFPlotSettings;
class TciCADExtendedData;
class TciLayoutView;
class TciNode;
class TciNodeSample;
class TciDXFXref;
class TciCADImage;
class TciSHXFontList;
class TciDXFVport;
class TciDXFViewport;

/// A line pattern: dash lengths (positive dash, negative gap, 0 dot).
class TciLines {
 public:
  std::vector<double> Elements;
  /// A text or shape drawn as its outline where dash element `Index` of
  /// the pattern ends, moved by the offsets (pattern units) and turned
  /// with the line (or by `Rotation` alone when absolute).
  struct TMark {
    std::size_t Index = 0;
    /// 1 the rotation is absolute, 2 a text, 4 a shape.
    uint8_t Flags = 0;
    uint16_t ShapeNumber = 0;
    std::string Text;
    double Scale = 0, Rotation = 0, XOffset = 0, YOffset = 0;  // Rotation in degrees
    /// The handle of the text style (a shape file for shapes), looked up
    /// when drawn: a style that goes leaves nothing to dangle.
    uint64_t StyleHandle = 0;
  };
  std::vector<TMark> Marks;
  /// Laid from the first point on, the last dash cut at the end (true), or
  /// as whole repeats between two equal end dashes (false); see
  /// `TciLinePattern`.
  bool Uniform = false;
  /// The mark of the last dash element (made when it has none yet).
  TMark& LastMark();
  bool IsSolid() const { return Elements.size() < 2; }
  double PatternLength() const;
};
/// The shared solid pattern of entities without a line type.
TciLines* DefaultLines();

enum TciEntityKind : uint8_t {
  ekEntity, ekLine, ekInsert, ekGroup, ekPoint, ekSolid, ekTrace, ek3dFace, ekVertex,
  ekCircle, ekArc, ekEllipse,
  // Kinds of the polyline, style and text files.
  ekPolyline, ekLWPolyline, ekMText,
  ekPolyPolygon, ekGradientPolygon, ekCurvePolygon, ekHatch, ekMPolygon, ekImage, ekOle2Frame, ekMLine, ekSpline, ekHelix, ekLeader, ekFlatPoly, ekFlatHatch, ekFlatPoly3D,
  // Kinds of the text file.
  ekText, ekAttdef, ekAttrib, ekDimension,
  // Kinds of the viewport file.
  ekViewport,
  // Shapes, tolerance frames and wipeouts.
  ekShape, ekTolerance, ekWipeout,
  // An external reference's drawing inside its block (ci_xrefs).
  ekXRef,
  // The end mark of a polyline's vertices or an insert's attributes: the
  // format's own kind number.
  ekSeqEnd = 44
};
static_assert(ekWipeout < ekSeqEnd, "entity kinds run into the end mark's number");

using TciCADEntityProc = std::function<int(class TciDXFEntity*)>;

/// The walk's record: where the visited entity lands and which insert
/// holds it.
struct TciCADIterate {
  TFMatrix Matrix = cnstIdentityMat;
  TFMatrix SpaceMatrix = cnstIdentityMat;
  TciDXFInsert* Insert = nullptr;
  TFMatrix XMat = cnstIdentityMat;
  uint32_t Color = clCADByLayer;
  float ScaleX = 0, ScaleY = 0, Angle = 0;
  int32_t Rotated = 0;
  TciLines* Lines = nullptr;
};

// XML writing modes.
constexpr uint32_t xmAddSubEntities = 1;
constexpr uint32_t xmlNoSubEntitiesNode = 4;
constexpr uint32_t xmCallHelp = 8;
/// The modes ask for the help form (every field written, also a default).
inline bool IsXMLHelp(uint32_t modes) { return (modes & xmCallHelp) != 0; }
/// The drawing also writes its model space as an ENTITIES section.
constexpr uint32_t xmAddSectionEntities = 16;

/// Root of the model: every operation has a neutral default.
class TciDXFEntity : public TciListObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFEntity() { TouchModel(); }
  ~TciDXFEntity() override { TouchModel(); }
  /// The shared item of a named entry (nil for other entities).
  virtual TciNamedItem* NamedItem() const { return nullptr; }

  virtual TciDXFEntity* GetOwner() const { return nullptr; }
  virtual void SetOwner(TciDXFEntity*) {}
  virtual TciDXFConverter* GetConverter() const;
  virtual void SetConverter(TciDXFConverter*) {}
  virtual uint64_t GetHandle() const { return 0; }
  virtual void SetHandle(uint64_t) {}
  /// Whether the entity takes a handle of its own (object entities do).
  virtual bool CanHaveHandle() const { return false; }
  virtual std::string GetName() const { return EntName(); }
  virtual void SetName(const std::string&) {}
  virtual TciDXFLayer* GetLayer() const { return nullptr; }
  virtual void SetLayer(TciDXFLayer*) {}
  virtual TciDXFLineType* GetLineType() const { return nullptr; }
  virtual void SetLineType(TciDXFLineType*) {}
  virtual TciColorCAD GetColorCAD() const { return cnstColorCADByLayer; }
  virtual void SetColorCAD(const TciColorCAD&) {}
  virtual double GetLineWeight() const { return fLineWeightByLayer; }
  virtual void SetLineWeight(double) {}
  virtual double GetLineTypeScale() const { return 1.0; }
  virtual int32_t GetFlags() const { return 0; }
  virtual void SetFlags(int32_t) {}
  /// The library's own flags (`ifCountedTable`).
  virtual uint8_t GetInternalFlags() const { return 0; }
  virtual void SetInternalFlags(uint8_t) {}
  virtual bool GetVisibility() const { return true; }
  /// Whether the entity widens the box of the block that holds it (and so
  /// the boxes of the block's inserts): a visible one; an attribute
  /// definition only with flags set, not invisible and with a value.
  virtual bool CountsInBlockBox() const { return GetVisibility(); }
  /// The pen's end cap and join and whether the line weight follows the
  /// drawing's scale: round, round and no unless an object entity says
  /// otherwise.
  virtual uint32_t GetLineCap() const { return 0; }
  virtual uint32_t GetLineJoin() const { return 0; }
  virtual bool GetLineWeightScaled() const { return false; }
  /// False on a frozen or switched-off layer.
  virtual bool GetVisible() const;
  virtual TFRect GetBox() const { return BadRect(); }
  /// Whether the kind draws through the picture's own drawing step (false
  /// here; viewports, vertices, filled areas, flat entities and external
  /// references answer true).
  virtual bool CanDraw() const { return false; }
  virtual TciLines* GetLines() const { return DefaultLines(); }
  virtual TciEntityKind GetEntType() const { return ekEntity; }
  virtual bool IsInsert() const { return false; }
  /// Whether the picture may draw the entity as one pixel when it shows
  /// it smaller than a pixel and a half each way.
  virtual bool IsOnePixelOptimisationValid() const { return true; }

  // Children.
  virtual int GetCount() const { return 0; }
  virtual TciDXFEntity* GetEntity(int) const { return nullptr; }
  virtual bool InsertEntity(int, TciDXFEntity*) { return false; }
  /// Takes the child out (not freed); nil for a bad index.
  virtual TciDXFEntity* DeleteEntity(int) { return nullptr; }
  virtual void Clear(bool /*free*/) {}
  /// Extended data handed to an entity made for it (a class of the
  /// registry, `CreateRegEntity`): kept by the classes that use it,
  /// ignored here.
  virtual void SetExtData(const TciCADExtendedData&) {}
  /// A file's line-weight code (hundredths of a millimetre); kinds that
  /// keep a line weight take it under their own rule, the others ignore it.
  virtual void SetLWeight(int /*code*/) {}
  /// The line type of `lineType` when it is one, else none.
  void SetLType(TciDXFEntity* lineType);
  int AddEntity(TciDXFEntity* e) { return InsertEntity(GetCount(), e) ? GetCount() - 1 : -1; }
  int IndexOfEntity(const TciDXFEntity* e) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfHandle(uint64_t handle) const;
  /// The child of that name, letter case ignored (the last of several
  /// here; a table answers through its index).
  virtual TciDXFEntity* FindEntByName(const std::string& name) const;
  TciDXFEntity* FindEntByHandle(uint64_t handle, bool recursive) const;
  bool RemoveEntity(TciDXFEntity* e);

  /// One walk step: Proc(Self) when the clip test lets it through.
  virtual int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
                     const TciCADEntityProc& finish);
  virtual bool IsInvoke(TciDXFConverter* conv) const;
  /// Resolves references after reading.
  virtual void Link(TciDXFConverter*) {}
  /// An entity this one refers to is going away: drop every link to it.
  virtual void RemoveReferenceNotification(TciDXFEntity*) {}
  /// Registers the handle, takes the converter, then the class's own step.
  void Loaded(TciDXFConverter* conv);
  /// The converter registers this entity's handle (gives one when it has
  /// none).
  virtual void ChangeHandle(TciDXFConverter* conv);
  virtual void LoadedInternal(TciDXFConverter*) {}
  /// The kind name: the upper-case class name without "TciDXF".
  virtual std::string EntName() const;
  /// The colour as a Windows code (the three special codes for ByLayer,
  /// ByBlock and foreground).
  uint32_t GetColor() const;

  // XML.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  int FromXMLSubEntities(TciNodeSample* node, TciNode* report) override;
  TciNode* ToXML(TciNode* parent, uint32_t modes) override;
  void EntityLoaded() override;
  virtual void ToXMLSubEntities(TciNode* node, uint32_t modes);
  /// A child node this entity reads itself (true) instead of matching or
  /// making a child entity for it.
  virtual bool FromXMLOwnChild(TciNodeSample*, TciNode*) { return false; }
};

/// An entity that keeps its own attributes.
class TciDXFObjectEntity : public TciDXFEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFEntity* GetOwner() const override { return owner_; }
  void SetOwner(TciDXFEntity* o) override { owner_ = o; }
  TciDXFConverter* GetConverter() const override;
  /// Nothing when unchanged. Otherwise the entity leaves the list of
  /// entities waiting for a generated handle it is in, takes the new
  /// converter and, while it has no handle, joins that converter's list
  /// (when the converter keeps one: while a drawing loads).
  void SetConverter(TciDXFConverter* c) override;
  /// Leaves the list it waits in for a handle.
  ~TciDXFObjectEntity() override;
  uint64_t GetHandle() const override { return handle_; }
  void SetHandle(uint64_t h) override {
    if (h != handle_) TouchModel();
    handle_ = h;
  }
  TciDXFLayer* GetLayer() const override { return layer_.Get(); }
  /// Counted: the layer stays while this entity refers to it.
  void SetLayer(TciDXFLayer* l) override;
  TciDXFLineType* GetLineType() const override { return ltype_.Get(); }
  /// Counted like the layer.
  void SetLineType(TciDXFLineType* l) override;
  TciColorCAD GetColorCAD() const override { return color_; }
  void SetColorCAD(const TciColorCAD& c) override { color_ = c; }
  double GetLineWeight() const override { return weight_; }
  void SetLineWeight(double w) override { weight_ = w; }
  double GetLineTypeScale() const override { return ltscale_; }
  void SetLineTypeScale(double s) { ltscale_ = s; }
  int32_t GetFlags() const override { return flags_; }
  void SetFlags(int32_t f) override { flags_ = f; }
  uint8_t GetInternalFlags() const override { return internalFlags_; }
  void SetInternalFlags(uint8_t f) override { internalFlags_ = f; }
  bool CanHaveHandle() const override { return true; }
  /// Shown unless the file marked it invisible (DXF group 60).
  bool GetVisibility() const override { return !(entityFlags_ & kInvisible); }
  void SetVisibility(bool visible) {
    entityFlags_ = visible ? entityFlags_ & ~kInvisible : entityFlags_ | kInvisible;
  }
  /// The line weight follows the drawing's scale.
  bool GetLineWeightScaled() const override { return (entityFlags_ & kWeightScaled) != 0; }
  void SetLineWeightScaled(bool on) {
    entityFlags_ = on ? entityFlags_ | kWeightScaled : entityFlags_ & ~kWeightScaled;
  }
  /// The entity's own flags (kInvisible, kWeightScaled); the kind's flags
  /// read from a file (group 70) are GetFlags.
  uint32_t GetEntityFlags() const { return entityFlags_; }
  void SetEntityFlags(uint32_t f) { entityFlags_ = f; }
  /// The pen's end cap (bits 8 to 11) and join (bits 12 to 15), coded as a
  /// pen style codes them; both 0 (round) on a new entity.
  uint32_t GetLineCap() const override { return capJoin_ & 0xF00u; }
  void SetLineCap(uint32_t v) { capJoin_ = uint16_t((capJoin_ & ~0xF00u) | (v & 0xF00u)); }
  uint32_t GetLineJoin() const override { return capJoin_ & 0xF000u; }
  void SetLineJoin(uint32_t v) { capJoin_ = uint16_t((capJoin_ & ~0xF000u) | (v & 0xF000u)); }
  uint16_t GetCapJoin() const { return capJoin_; }

  // The added-entities group: the parts an entity is made of, gathered for
  // export and drawing code that walks entities one by one.
  /// Whether the entity keeps such a group (none by default).
  virtual bool GroupExists() const { return false; }
  /// Whether the group owns what it holds (true) or only refers to the
  /// entity's own children (false).
  virtual bool GroupHasAddedEntities() const { return false; }
  TciDXFGroup* GroupGet() const { return addedGroup_.get(); }
  /// A new empty group (the old one cleared) filled by GroupFill; false
  /// when the entity keeps none or it stays empty.
  bool GroupCreate(TciDXFConverter* conv);
  /// False without a group; true at once when it already holds entities;
  /// else every child of a kind of its own that has a handle (or cannot
  /// have one) goes in, by reference. True when the group holds any.
  virtual bool GroupFill(TciDXFConverter* conv);
  /// Frees the group; what it owns goes with it, children it only refers
  /// to stay the entity's.
  void GroupClear();

  /// The attributes every entity keeps, taken from `source`: colour, layer,
  /// line type, line weight, line-type scale, flags, the entity's own flags
  /// and the cap and join. The handle, the owner and the internal flags
  /// stay this entity's own.
  void AssignCommonProperties(const TciDXFEntity& source);
  /// The line type's pattern unless it is "BYLAYER", else the layer's,
  /// else the solid default.
  TciLines* GetLines() const override;
  /// Not with a dashed pattern (its gaps would fill the pixel).
  bool IsOnePixelOptimisationValid() const override {
    const TciLines* l = GetLines();
    return !l || l->IsSolid();
  }
  /// Without a line type, the converter's "BYLAYER" one.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  TciDXFEntity* owner_ = nullptr;
  TciDXFConverter* conv_ = nullptr;
  uint64_t handle_ = 0;
  TciTableRef<TciDXFLayer> layer_;
  TciTableRef<TciDXFLineType> ltype_;
  TciColorCAD color_ = cnstColorCADByLayer;
  double weight_ = fLineWeightByLayer;
  double ltscale_ = 1.0;
  int32_t flags_ = 0;
  uint8_t internalFlags_ = 0;
  uint32_t entityFlags_ = 0;
  uint16_t capJoin_ = 0;
  std::unique_ptr<TciDXFGroup> addedGroup_;
  bool addedOwned_ = false;

 public:
  static constexpr uint32_t kWeightScaled = 0x10;
  static constexpr uint32_t kInvisible = 0x80;

 private:
  friend class TciMapEntities;
  /// The list it waits in for a handle while a drawing loads.
  TciMapEntities* waitingIn_ = nullptr;
};

/// Internal flag of a table whose entries entities hold by counted
/// reference (the drawing's LTYPE, LAYER, STYLE and DIMSTYLE tables): an
/// entry cleared from it that something still holds is freed by its last
/// holder. Other groups free a cleared entry at once when it tells its
/// holders (styles, dimension styles); one that cannot (a layer, a line
/// type) waits for its last holder there too.
constexpr uint8_t ifCountedTable = 2;

/// A container that owns its children.
class TciDXFGroup : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFGroup() override;
  TciEntityKind GetEntType() const override { return ekGroup; }
  int GetCount() const override { return int(items_.size()); }
  TciDXFEntity* GetEntity(int i) const override;
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool free) override;
  /// Each child's Invoke in order; the last result, -1 without children.
  virtual int Iterate(TciDXFConverter* conv, const TciCADEntityProc& proc,
                      const TciCADEntityProc& finish);
  /// The union of the children's boxes (bad when none has one).
  TFRect GetBox() const override;
  /// The child list itself, for reordering (draw order).
  std::vector<TciDXFEntity*>& Items() { return items_; }

 protected:
  /// Told of every child that enters (true) or leaves (false) the list,
  /// a leaving child before it is freed.
  virtual void ListNotify(TciDXFEntity*, bool /*added*/) {}
  std::vector<TciDXFEntity*> items_;
};

/// A group with a name of its own (tables, sections, blocks, layouts).
class TciDXFNamedGroup : public TciDXFGroup {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciNamedItem* NamedItem() const override { return const_cast<TciNamedItem*>(&item_); }
  /// The owner and the name live in the shared item.
  TciDXFEntity* GetOwner() const override { return item_.Owner; }
  void SetOwner(TciDXFEntity* o) override {
    item_.SetOwner(o);
    owner_ = o;  // for walks up the tree while the entity goes
  }
  std::string GetName() const override { return item_.Name; }
  void SetName(const std::string& n) override { item_.SetName(n); }
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// Called with every child that enters (true) or leaves (false).
  std::function<void(TciDXFEntity*, bool)> OnListNotify;

 protected:
  void ListNotify(TciDXFEntity* item, bool added) override {
    if (OnListNotify) OnListNotify(item, added);
  }
  TciNamedItem item_{this};
};

/// A table: named items found by name, letter case ignored, through an
/// index sorted by name, so that a look-up and an addition cost the
/// logarithm of the table's size. Items of one name are all kept (each
/// indexed); a look-up answers the one of them indexed first.
class TciDXFTable : public TciDXFNamedGroup {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFEntity* FindEntByName(const std::string& name) const override;
  /// Indexes the item under its present name; false when it already is.
  bool AddItem(TciDXFEntity* item);
  /// Takes the item's line out of the index; false when it had none.
  bool DeleteItem(TciDXFEntity* item);
  /// Renames the item (its table's index follows); whether its name is
  /// now exactly the new one.
  bool RenameItem(TciDXFEntity* item, const std::string& name);
  /// The index is made again from the children, in child order, when it
  /// holds another number of lines than the table holds children.
  void Link(TciDXFConverter* conv) override;
  /// The number of lines in the index.
  int IndexedCount() const { return int(index_.size()); }

 protected:
  void ListNotify(TciDXFEntity* item, bool added) override;
  void RebuildIndex() const;

 private:
  using TNameIndex = std::multimap<std::string, TciDXFEntity*>;
  // The upper-cased name of each item; items of one name in the order they
  // were indexed. `lines_` finds an item's line without its name, which may
  // have changed since.
  mutable TNameIndex index_;
  mutable std::unordered_map<const TciDXFEntity*, TNameIndex::iterator> lines_;
};

/// The containers of a drawing by kind.
enum TConvSection : uint8_t {
  csTables, csBlocks, csEntities, csLTypes, csLayers, csStyles, csDimStyles, csBlockRecords,
  csVPorts, csMLineStyles, csImageDefs, csLayouts, csTableStyles, csObjects
};

/// A top-level section (the drawing's TABLES, BLOCKS, OBJECTS, and the
/// sections of the XML form). It keeps whatever comes, several objects of
/// one name too, and takes no handle.
class TciDXFSection : public TciDXFTable {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  void ChangeHandle(TciDXFConverter*) override {}
  /// The children named in the XML end in its order, before any other
  /// (those made with the drawing are read into where they stand), so a
  /// drawing saved, read and saved again gives the same text.
  int FromXMLSubEntities(TciNodeSample* node, TciNode* report) override;
  /// Whether the container of that kind is one of this section's items.
  virtual bool IsTablesBelongSection(TConvSection) const { return false; }
};

/// TABLES: the symbol tables (line types to viewport records).
class TciDXFSectionTables : public TciDXFSection {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFSectionTables() { item_.Name = "TABLES"; }
  bool IsTablesBelongSection(TConvSection s) const override { return s >= csLTypes && s <= csVPorts; }
};

/// OBJECTS: the dictionaries (multiline styles, image definitions,
/// layouts, table styles) and the other objects.
class TciDXFSectionObjects : public TciDXFSection {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFSectionObjects() { item_.Name = "OBJECTS"; }
  bool IsTablesBelongSection(TConvSection s) const override {
    return s >= csMLineStyles && s <= csTableStyles;
  }
};

/// BLOCKS: the blocks.
class TciDXFSectionBlocks : public TciDXFSection {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFSectionBlocks() { item_.Name = "BLOCKS"; }
};

/// The end mark of a polyline's vertices or an insert's attributes. No
/// group keeps one.
class TciDXFSeqend : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekSeqEnd; }
};

/// The name, the owner and the holder count of a named entry, kept in its
/// shared item (the owner counts as one holder while it is set).
template <class Base>
class TciNamedEntry : public Base {
 public:
  TciNamedItem* NamedItem() const override { return const_cast<TciNamedItem*>(&item_); }
  TciDXFEntity* GetOwner() const override { return item_.Owner; }
  void SetOwner(TciDXFEntity* o) override {
    item_.SetOwner(o);
    this->owner_ = o;  // for walks up the tree while the entity goes
  }
  std::string GetName() const override { return item_.Name; }
  void SetName(const std::string& n) override { item_.SetName(n); }
  /// A named entry lies on no layer and draws with no line type of its own
  /// (a layer's line type is the layer's own): entries never hold one
  /// another, so none keeps another alive for ever.
  void SetLayer(TciDXFLayer*) override {}
  void SetLineType(TciDXFLineType*) override {}
  /// "Name" before the entity's attributes.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  TciNamedItem item_{this};
};

/// A named item of a dictionary or a table of objects.
class TciDXFOwneredItem : public TciNamedEntry<TciDXFObjectEntity> {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

/// An entity drawn with a pen of its own: a colour and a line-type scale
/// (both kept by the object entity).
class TciDXFPenEntity : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

extern template class TciNamedEntry<TciDXFObjectEntity>;
extern template class TciNamedEntry<TciDXFPenEntity>;

/// A table record: a named entry of one of the drawing's tables with the
/// record's flags (the object entity's `GetFlags`). Layers, line types,
/// text and dimension styles derive from it; a plain one is a colour-book
/// colour.
class TciDXFPenTableItem : public TciNamedEntry<TciDXFPenEntity> {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFPenTableItem() override { ClearReferences(); }
  /// The entry also takes its owner's drawing (when the owner has one: an
  /// entry its table lets go keeps its drawing for those still holding it).
  void SetOwner(TciDXFEntity* o) override;
  /// Lets the owner go (it stops counting as a holder).
  void ClearReferences() { SetOwner(nullptr); }
  std::string GetStrValue() const override { return item_.Name; }
  /// The name; the kind name while it has none.
  std::string EntName() const override;
  /// The name and the flags.
  void AssignEntity(const TciDXFPenTableItem& source);
  /// As the named entry, without "Layer" (a table record has none).
  int ToXMLNode(TciNode* node, uint32_t modes) override;
};

/// "BYLAYER", "BYBLOCK" and "CONTINUOUS" in any letter case in upper case;
/// other names unchanged.
std::string CheckStandartNames(const std::string& name);

class TciDXFLayer : public TciDXFPenTableItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFLayer() { color_ = MakeColorCAD(acIndexColor, 7); weight_ = fLineWeightDefault; }
  /// Flag bits: 1 frozen, 2 frozen in new viewports, 4 locked, 16 xref link.
  bool GetFrozen() const { return flags_ & 1; }
  void SetFrozen(bool v) { flags_ = v ? flags_ | 1 : flags_ & ~1; }
  bool GetLocked() const { return flags_ & 4; }
  void SetLocked(bool v) { flags_ = v ? flags_ | 4 : flags_ & ~4; }
  /// Frozen in every viewport made from now on.
  bool GetFrozenByNewViewPort() const { return flags_ & 2; }
  void SetFrozenByNewViewPort(bool v) { flags_ = v ? flags_ | 2 : flags_ & ~2; }
  bool GetXrefLink() const { return flags_ & 16; }
  /// Sets or clears bits 16 and 32 together.
  void SetXrefLink(bool v) { flags_ = v ? flags_ | 48 : flags_ & ~48; }
  bool GetVisible() const override { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  /// False for "DEFPOINTS" in any letter case.
  bool GetIsPlotting() const;
  void SetIsPlotting(bool v) { plotting_ = v; }
  /// Frozen in the viewport being walked (set only during its walk).
  bool FrozenInViewport = false;
  /// Held by anything: its table or an entity drawn on it.
  bool GetUsed() const { return item_.References > 0; }
  /// The layer's line type, counted.
  void SetLineType(TciDXFLineType* l) override { TciDXFObjectEntity::SetLineType(l); }
  void SetName(const std::string& n) override;
  TciLines* GetLines() const override;
  /// A negative colour switches the layer off; a "BYLAYER" or "BYBLOCK"
  /// line type becomes "CONTINUOUS".
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The table record's copy (name and flags), the colour, line weight
  /// and line type; from another layer also its visibility and whether it
  /// plots (`GetIsPlotting`: a copy of "DEFPOINTS" does not plot).
  void AssignEntity(const TciDXFEntity& source);

 private:
  bool visible_ = true;
  bool plotting_ = true;
};

class TciDXFLineType : public TciDXFPenTableItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  void SetName(const std::string& n) override { item_.SetName(CheckStandartNames(n)); }
  /// "CONTINUOUS" loses its elements: it is always solid.
  void LoadedInternal(TciDXFConverter* conv) override;
  TciLines* GetLines() const override { return const_cast<TciLines*>(&lines_); }
  TciLines& Lines() { return lines_; }
  /// The table record's copy (name and flags); from another line type
  /// also its whole pattern.
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  TciLines lines_;
};

/// A one-point entity.
class TciDXFCustomVertex : public TciDXFObjectEntity {
 public:
  bool CanDraw() const override { return true; }
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TFPoint Point;
  virtual TFPoint GetPoint() const { return Point; }
  virtual void SetPoint(const TFPoint& p) { Point = p; }
  TFRect GetBox() const override { return {Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z}; }
  /// The common properties, then the point of a one-point source.
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// A one-point entity with extrusion and thickness.
class TciDXFPenLine : public TciDXFCustomVertex {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFPenLine() = default;
  TciDXFPenLine(const TciDXFPenLine&) = delete;
  TciDXFPenLine& operator=(const TciDXFPenLine&) = delete;
  TFPoint GetExtrusion() const { return extrusion_ ? *extrusion_ : TFPoint{0, 0, 1}; }
  /// (0, 0, 1) within 1e-9 drops the stored extrusion.
  void SetExtrusion(const TFPoint& p);
  bool IsExtruded() const { return extrusion_ != nullptr; }
  double ZThick = 0;
  /// The thickness as a vector in world coordinates: (0, 0, `ZThick`),
  /// along the extrusion when the entity has one.
  TFPoint ThicknessVector() const;
  /// A file's weight code (hundredths of a millimetre), taken only while
  /// the weight is still ByLayer.
  void SetLWeight(int code) override;
  /// Grows the box by half the entity's own line weight on each side in X
  /// and Y; nothing for ByLayer, ByBlock or the default weight (not above 0).
  void AddThickness(TFRect& box) const;
  /// The default line type, then the point into world coordinates (once).
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The one-point copy, then from a pen line its thickness and its
  /// extrusion (a copy, or none).
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  /// The point, extrusion and thickness of another pen line.
  void AssignPenLine(const TciDXFPenLine& source);
  std::unique_ptr<TFPoint> extrusion_;
  bool extruded_ = false;
};

/// A line from Point to Point1 (world coordinates).
class TciDXFLine : public TciDXFPenLine {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekLine; }
  TFPoint Point1;
  TFRect GetBox() const override;
  double GetLength() const;
  /// Direction in degrees, [0, 360).
  double GetAngle() const;
  void SetAngle(double degrees);
  void SetLength(double length);
  /// Only the layer "0" when it has none.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The pen line's copy, then the end point of a line.
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// Four corners: Point, Point1, Point2, Point3 as read; the outline runs
/// Point, Point1, Point3, Point2.
class TciDXFSolid : public TciDXFLine {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekSolid; }
  TFPoint Point2, Point3;
  /// The outline (through the extrusion when extruded and loaded).
  void GetPoints(TFPoint out[4]) const;
  bool HasCache() const { return cache_ != nullptr; }
  TFRect GetBox() const override;
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The line's copy, then the third and fourth corners of a solid (a
  /// trace, a 3D face); the extruded outline is made again by the next load.
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  std::unique_ptr<std::array<TFPoint, 4>> cache_;
};

class TciDXFTrace : public TciDXFSolid {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekTrace; }
};

class TciDXF3dFace : public TciDXFSolid {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ek3dFace; }
  int32_t GetAutoCADFlags() const { return GetFlags() & 15; }
};

/// A point, with the figures of the drawing's point display mode.
class TciDXFPoint : public TciDXFCustomVertex {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekPoint; }
  /// A point is drawn at its own size (two pixels side by side at the
  /// least), never by the one-pixel shortcut.
  bool IsOnePixelOptimisationValid() const override { return false; }
  TFPoint Extrusion{0, 0, 1};
  float Thickness = 0;
  /// The figures: connected point groups (a group of one is a dot) and
  /// their box; empty when the point is drawn as a dot.
  const std::vector<std::vector<TFPoint>>& Figures() const { return figures_; }
  TFRect GetBox() const override;
  /// Builds the figures from PDMODE and PDSIZE.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// Inside a dimension (the walk's insert is one) the point is first
  /// loaded again under PDMODE 1, so that it shows no figure there.
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  /// The one-point copy, then a point's extrusion and thickness; the
  /// figures go until the copy is loaded again.
  void AssignEntity(const TciDXFEntity& source);

 private:
  std::vector<std::vector<TFPoint>> figures_;
  TFRect figuresBox_ = BadRect();
};

/// A polyline vertex: no layer, colour or line type of its own.
class TciDXFVertex : public TciDXFEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekVertex; }
  TciDXFVertex() = default;
  TciDXFVertex(const TciDXFVertex&) = delete;
  TciDXFVertex& operator=(const TciDXFVertex&) = delete;
  TFPoint Point;
  uint64_t GetHandle() const override { return handle_; }
  void SetHandle(uint64_t h) override { handle_ = h; }
  int32_t GetFlags() const override { return flags_; }
  void SetFlags(int32_t f) override { flags_ = f; }
  TFRect GetBox() const override { return {Point.X, Point.Y, Point.Z, Point.X, Point.Y, Point.Z}; }
  double GetBulge() const { return bulge_; }
  double GetStartWidth() const { return startWidth_; }
  double GetEndWidth() const { return endWidth_; }
  bool HasBulge() const { return bulge_ != 0; }
  /// The three setters do nothing on a 3D-polyline vertex.
  void SetBulge(double v) { if (!GetIs3DVertex()) bulge_ = v; }
  void SetStartWidth(double v) { if (!GetIs3DVertex()) startWidth_ = v; }
  void SetEndWidth(double v) { if (!GetIs3DVertex()) endWidth_ = v; }
  bool GetIs3DVertex() const { return flags_ & 32; }
  /// Setting it also zeroes bulge and widths.
  void SetIs3DVertex(bool on);
  bool IsSplineFrameControlPoint() const { return flags_ & 16; }
  bool IsPolyfaceMeshVertex() const { return flags_ == 128; }
  /// Index i in 1..4: -1 without indexes.
  int GetPolyFaceIndex(int i) const;
  /// Makes the four indexes (0) when missing; i outside 1..4 is ignored.
  void SetPolyFaceIndex(int i, int32_t value);
  /// From another vertex: the point, a copy of the face indexes (or none),
  /// bulge, widths and flags (also those of a 3D-polyline vertex).
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  uint64_t handle_ = 0;
  int32_t flags_ = 0;
  double bulge_ = 0, startWidth_ = 0, endWidth_ = 0;
  std::unique_ptr<std::array<int32_t, 4>> faceIndexes_;
};

/// An entity drawn as a flattened outline.
class TciCADBasePolyline : public TciDXFPenLine {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// The outline in world coordinates, built on load.
  std::vector<TFPoint> PolyPoints;
  virtual bool GetClosed() const { return false; }
  /// The outline's box (raised copies for a thickness); bad before load.
  TFRect GetBox() const override;
};

/// A circle about Point (object coordinates of its extrusion).
class TciDXFCircle : public TciCADBasePolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekCircle; }
  double GetRadius() const { return radius_; }
  /// Ignored for radii of at most 1e-9.
  void SetRadius(double r) { if (r > 1e-9) radius_ = r; }
  bool GetClosed() const override { return true; }
  /// The outline's sampling: radii, angles (degrees) and the axis turn.
  virtual void Params(double& rx, double& ry, double& start, double& end, double& sinA,
                      double& cosA) const;
  virtual double GetArea() const;
  virtual double GetLength() const;
  /// The outline: n + 1 points from start to end, then into world
  /// coordinates through the extrusion.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The common properties, the point, extrusion and thickness; then, each
  /// when the source is of the class as well: a circle's radius, an arc's
  /// two angles, an ellipse's `InWorldCoords`, `RadPt` and `Ratio`. The
  /// outline is made again by the next load.
  void AssignEntity(const TciDXFEntity& source);

 protected:
  void BuildOutline(TciDXFConverter* conv);
  double radius_ = 0;
};

/// An arc counter-clockwise from StartAngle to EndAngle (degrees).
class TciDXFArc : public TciDXFCircle {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekArc; }
  double StartAngle = 0, EndAngle = 360;
  /// The two angles are equal modulo 360.
  bool GetClosed() const override;
  void Params(double& rx, double& ry, double& start, double& end, double& sinA,
              double& cosA) const override;
  double GetArea() const override;
  double GetLength() const override;
  /// The circle's point at the angle, in the arc's own plane.
  TFPoint RotPt(double degrees) const;
  TFPoint GetStartingPoint() const;
  TFPoint GetEndingPoint() const;
  /// The arc's height over its chord.
  virtual double GetHeight() const;
  /// Makes the arc through its ends with that height (|h| > 1e-6).
  void SetHeight(double h);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// An ellipse: RadPt the major axis from the centre, Ratio minor / major;
/// the angles are parametric.
class TciDXFEllipse : public TciDXFArc {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekEllipse; }
  TFPoint RadPt;
  double Ratio = 1;
  bool InWorldCoords = true;
  /// Direction of the major axis in degrees.
  double GetAxisAngle() const;
  void SetAxisAngle(double degrees);
  void Params(double& rx, double& ry, double& start, double& end, double& sinA,
              double& cosA) const override;
  double GetArea() const override { return 0; }
  double GetLength() const override { return 0; }
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// An arc or ellipse as a system arc primitive takes it.
struct TciEntArcParams {
  TFRect Box = BadRect();
  TFPoint Centre, EndPoint, StartPoint;
  double StartAngle = 0, EndAngle = 0;  // radians
  double RadiusX = 0, RadiusY = 0;
  bool Valid = false;
};
TciEntArcParams EntArc(const TciDXFArc* arc, const TciCADIterate& iterate);

/// The entities that refer to an object (each once), told when the
/// object goes.
class TciReferrers {
 public:
  void AddReference(TciDXFEntity* e);
  void RemoveReference(TciDXFEntity* e);
  /// In the order they came.
  const std::vector<TciDXFEntity*>& References() const;

 protected:
  /// RemoveReferenceNotification(self) to each, from the last to the first.
  void NotifyReferences(TciDXFEntity* self);

 private:
  void Compact() const;
  // A style may have hundreds of thousands of referrers: each is found by
  // its place, and one that goes leaves a hole until holes are half the
  // list (a search and an erase per referrer made a drawing's load and
  // release quadratic in its texts).
  mutable std::vector<TciDXFEntity*> refs_;
  mutable std::unordered_map<const TciDXFEntity*, std::size_t> places_;
  mutable std::size_t holes_ = 0;
};

/// Points `field` at a shared entry that tells its referrers when it goes:
/// the entity is listed with the entry and counted as one of its holders;
/// the old entry is let go (freed when nobody holds it and no table owns
/// it).
template <class T>
void SetSharedRef(T*& field, T* entry, TciDXFEntity* self) {
  if (field == entry) return;
  T* old = field;
  field = entry;
  if (entry) {
    entry->AddReference(self);
    HoldEntry(entry);
  }
  if (old) {
    old->RemoveReference(self);
    ReleaseEntry(old);
  }
}

class TciDXFBlockRecord;

/// A block: a named group of entities drawn relative to its base point.
class TciDXFBlock : public TciDXFNamedGroup, public TciReferrers {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFBlock() override;
  /// The block's record in BLOCK_RECORD (made with the block, owned).
  TciDXFBlockRecord* GetBlockRecord() const;
  /// Flag 1 or a name beginning with "*".
  bool IsBlockIntetnal() const;
  /// Flag 4 or 32.
  bool IsBlockByXRef() const { return flags_ & 0x24; }
  /// Flag 2 set when the block holds attribute definitions and none of
  /// them is constant (their flag 2), cleared otherwise; `leaving`, an
  /// entity on its way out, is not counted. Kept as definitions come and
  /// go and when the block loads (ci_block_records.cpp).
  void CheckAttdefFlag(const TciDXFEntity* leaving = nullptr);
  bool IsBlockXrefOverlay() const { return flags_ & 8; }
  /// The file of an external reference, as the drawing names it (the
  /// readers fill it).
  std::string XrefPath;
  const std::string& GetXrefPath() const { return XrefPath; }
  void SetXrefPath(const std::string& path) { XrefPath = path; }
  /// The blocks table entities make: "*T<digit>..." or "*TciTbl...".
  bool IsAcadTableBlock() const;
  TFPoint BasePoint;
  /// Set once the block and its entities are loaded.
  bool IsLoaded = false;
  /// Marks the block loaded; a record without a handle takes one.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// Refuses an insert that would make the block contain itself, and any
  /// entity once the block is loaded, unless it is a layout's space block.
  bool InsertEntity(int index, TciDXFEntity* e) override;
  /// The group's clear; the block is unloaded again.
  void Clear(bool free) override;
  /// True when this block, through its inserts, holds `target` (bounded).
  bool Refers(const TciDXFBlock* target) const;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  // External references (ci_xrefs).
  /// The reference child that holds the referenced drawing (nil without).
  TciDXFXref* GetXrefEntity() const { return xref_; }
  /// The path as the block names it, else its reference's.
  std::string GetXrefPathOrEntity() const;
  /// Empties the block and reads the referenced drawing into a new
  /// reference child; false (and no child) when the file is not found or
  /// cannot be read.
  bool AddFromXrefPath(TciDXFConverter* conv);
  /// A reference child entering becomes the block's and is listed with
  /// the drawing; leaving, it is taken off both.
  void ListNotify(TciDXFEntity* item, bool added) override;
  /// The box its layout gave it (`TciDXFLayout::SetBox`) until an entity
  /// enters or leaves it; otherwise (and for any other block) the union of
  /// its entities' boxes.
  TFRect GetBox() const override;
  void SetSpaceBox(const TFRect& box);
  /// The common properties and a group's name; from another block also
  /// the library's own flags, the base point, the reference's path and
  /// the record's properties. Its own reference child is freed and the
  /// block is not loaded afterwards; its entities stay as they are.
  void AssignEntity(const TciDXFEntity& source);

 private:
  /// Reads the referenced drawing when loaded (`LoadedInternal`).
  void LoadXref(TciDXFConverter* conv);
  mutable TciDXFBlockRecord* record_ = nullptr;
  TciDXFXref* xref_ = nullptr;
  TFRect spaceBox_ = BadRect();
  bool hasSpaceBox_ = false;
};

/// Nesting deeper than this many inserts is not walked.
constexpr int cnstMaxInsertDepth = 64;
/// Entities (and insert cells) one walk reaches through inserts at most,
/// unless the drawing sets its own `TciDXFConverter::InsertWalkLimit`: a
/// small file of arrays of arrays of arrays stands for far more entities
/// than any picture shows, so past this the walk passes over the inserts
/// it meets (`TciDXFConverter::InsertWalkStops` counts them).
constexpr std::size_t cnstMaxInsertWalk = std::size_t(1) << 22;

class TciBlockBoxWalk;

class TciDXFInsert : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekInsert; }
  bool IsInsert() const override { return true; }
  /// An insert is never one pixel: its block is walked whatever its size.
  bool IsOnePixelOptimisationValid() const override { return false; }
  TciDXFInsert() = default;
  ~TciDXFInsert() override;
  TciDXFInsert(const TciDXFInsert&) = delete;
  TciDXFInsert& operator=(const TciDXFInsert&) = delete;
  /// The attributes (owned): only ATTRIB entities are taken. The walk
  /// visits them after the block, in the insert's surroundings (their
  /// points are not the block's).
  int GetCount() const override { return int(attribs_.size()); }
  TciDXFEntity* GetEntity(int i) const override;
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool free) override;
  TciDXFBlock* GetBlock() const { return block_; }
  /// The block a reader names; linked by `Link`.
  void SetBlockName(const std::string& name) { if (!block_) blockName_ = name; }
  /// Refuses (false) a block that holds, directly or deeper, the block
  /// that owns this insert.
  bool SetBlock(TciDXFBlock* b);
  TFPoint Point;
  /// Moves the insert to `p` with its attributes (`OffsetAttribs`).
  void SetPoint(const TFPoint& p);
  /// Every attribute's point, and its second alignment point when it has
  /// one, moved by `delta` (ci_inserts.cpp).
  void OffsetAttribs(const TFPoint& delta);
  TFPoint Scale{1, 1, 1};
  /// Rescales the attributes about the insertion point by the new scale
  /// over the old, per axis (their heights by Y, their widths by X), then
  /// takes the scale. An axis whose old scale is 0 (or whose ratio is not
  /// a finite number) leaves the attributes as they are along it.
  void SetScale(const TFPoint& s);
  double Angle = 0;  // degrees, [0, 360)
  /// Reduces into [0, 360) and turns the attributes about the insertion
  /// point by the change; nothing for |a| of 2^31 - 1 or more.
  void SetAngle(double a);
  TFPoint GetExtrusion() const { return extrusion_; }
  /// (0, 0, 0) is kept as (0, 0, 1).
  void SetExtrusion(const TFPoint& e);
  /// The point of its block taken off before placing: the block's base
  /// point; for a block of an external reference whose drawing is read,
  /// plus that drawing's insertion base ($INSBASE) (ci_xrefs).
  virtual TFPoint GetBlockOffset() const;
  /// Block offset off, scaled, turned about Z and into the extrusion's
  /// axes, moved to Point (taken into world coordinates).
  virtual TFMatrix GetMatrix() const;
  /// The insert that held this one when the walk reached it.
  TciDXFInsert* OuterInsert() const { return outer_; }
  /// The layer its content's layer "0" stands for.
  TciDXFLayer* RealLayer() const;
  /// Its block's box turned by its matrix (by the corners), with the
  /// boxes of its visible attributes.
  TFRect GetBox() const override;
  /// Walks its block with the record composed (always when the converter
  /// expands inserts; otherwise as Proc(insert) asks: 0 nothing more, 1 the
  /// block, anything else only the finish call).
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  void Link(TciDXFConverter* conv) override;
  /// Loads its block first when that is not loaded yet.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The common properties and the point; from another insert also its
  /// attributes (copies, this insert's own freed first), block, angle,
  /// extrusion, scale and outer insert.
  void AssignEntity(const TciDXFEntity& source);
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  /// The box with this insert `depth` inserts deep in the box question
  /// under way: none deeper than cnstMaxInsertDepth.
  TFRect BoxAt(TciBlockBoxWalk& walk, int depth) const;
  std::vector<TciDXFEntity*> attribs_;
  TciDXFBlock* block_ = nullptr;
  std::string blockName_;  // read from XML, linked later
  TciDXFInsert* outer_ = nullptr;
  TFPoint extrusion_{0, 0, 1};
  mutable bool walking_ = false;
};

/// A layout: a name and its space block.
/// The kind of space a layout shows: flat (a W2D sheet), 3D (a drawing's
/// model, a W3D sheet), or not known (a DXF or DWG file's first paper
/// layout).
enum TciCADSpace : uint8_t { cs2D, cs3D, csUndefined };

class TciDXFLayout : public TciDXFOwneredItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFLayout() { item_.Name = "Model"; }
  ~TciDXFLayout() override;
  /// The layout's page set-up, made on first use (ci_dictionaries).
  TciDXFPlotSettings* GetPlotSettings();
  /// The layout's view record, made on first use (ci_dictionaries).
  TciLayoutView* GetView();
  /// The page set-up takes the values of `settings` (its record; nil:
  /// nothing changes).
  void SetPlotSettings(const TciDXFPlotSettings* settings);
  /// The layout has a page set-up whose paper has an area.
  bool UsingPlotSettings() const;
  /// The page set-up's paper units (millimetres without one).
  TciPlotPaperUnits GetPlotPaperUnits() const;
  void SetPlotPaperUnits(TciPlotPaperUnits units);
  /// The kind of space the layout shows.
  TciCADSpace CADSpace = cs3D;
  /// The space block; a layout of a drawing that has none yet finds or
  /// makes the block of its name (`GetBlockName`, or the name read from
  /// XML), whose block and record take handles after every handle given.
  TciDXFBlock* GetPaperSpaceBlock() const;
  /// The space block as it stands (nil while there is none): never makes one.
  TciDXFBlock* SpaceBlock() const { return block_; }
  void SetPaperSpaceBlock(TciDXFBlock* b) { block_ = b; }
  /// The index in the drawing's LAYOUTS (-1 without a drawing or when not
  /// there).
  int GetIndex() const;
  /// "*MODEL_SPACE" for index 0, "*PAPER_SPACE" for 1, "*PAPER_SPACE"
  /// and n - 2 for n of 2 or more, "*[" name "]" outside LAYOUTS.
  std::string GetBlockName() const;
  /// Walks the space block from a fresh record.
  int Iterate(TciDXFConverter* conv, const TciCADEntityProc& proc,
              const TciCADEntityProc& finish);
  /// True without a drawing or for the drawing's model layout (index 0).
  bool GetIsModel() const;
  /// The layout's extents as `DoExtents` last found them (bad on a new
  /// layout). `SetBox` stores a box and gives it to the space block too.
  TFRect GetBox() const override { return box_; }
  void SetBox(const TFRect& box);
  /// The box's corners: (Left, Bottom, Z1) and (Right, Top, Z2); the
  /// limits are the same corners.
  TFPoint GetExtMin() const { return {box_.Left, box_.Bottom, box_.Z1}; }
  TFPoint GetExtMax() const { return {box_.Right, box_.Top, box_.Z2}; }
  TFPoint GetLinMin() const { return GetExtMin(); }
  TFPoint GetLinMax() const { return GetExtMax(); }
  /// The box becomes the union of the boxes of the space block's entities
  /// that count (`CountsForExtents`): not a plain entity, not a point
  /// while $PDMODE is not 0, not one made invisible, and (viewports aside)
  /// not one on a layer switched off or frozen, except an insert on a
  /// layer only switched off whose block holds an entity on a layer that
  /// is on, thawed and not frozen in the viewport being walked. An insert
  /// counts with what it shows as the walk places it, attributes too.
  void DoExtents(TciDXFConverter* conv);
  /// The object step, then `DoExtents`.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  void Link(TciDXFConverter* conv) override;

  /// The layout's user coordinate system as the file gives it (all zero
  /// when it gives none).
  TFPoint UCSOrigin{0, 0, 0};
  TFPoint UCSXDir{0, 0, 0};
  TFPoint UCSYDir{0, 0, 0};
  /// The turn of the layout's space (identity unless a reader sets one).
  TFMatrix RotMatrix = cnstIdentityMat;
  /// Degrees the pictures showing the layout have turned it about the
  /// screen axis: each drawing adds what its picture turned since the
  /// last one.
  double RotationAngle = 0;
  /// The handle of the layout's last active viewport as the file gives it
  /// (0: none given). The model layout's names the VPORT entry whose view
  /// the drawing opens in, among several "*ACTIVE" ones.
  uint64_t ActiveViewportHandle = 0;

 private:
  mutable TciDXFBlock* block_ = nullptr;
  TFRect box_ = BadRect();
  std::string blockName_;
  TciDXFPlotSettings* plot_ = nullptr;
  TciLayoutView* view_ = nullptr;
};

enum TciImportMode : uint8_t { imView, imImport };

/// A container of the wrong class given for a kind of the drawing.
class EInvalidCast : public std::runtime_error {
 public:
  EInvalidCast() : std::runtime_error("Invalid class typecast") {}
};
enum TConvStatus : uint8_t { stDefault, stLoading, stEditing, stClearing, stDestroying, stReading };

/// One drawing: the section tree and the layouts.
class TciDXFConverter : public TciDXFNamedGroup {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFConverter();
  /// With `generateHandles`, entities that arrive without a handle while a
  /// reader fills the drawing wait for one until the reading ends, so that
  /// they are numbered after every handle the file gives.
  explicit TciDXFConverter(bool generateHandles);
  ~TciDXFConverter() override;
  /// The display-frame flag of the "RASTERVARIABLES" object of OBJECTS
  /// (true without one); setting it makes the object when needed
  /// (ci_dictionaries).
  bool GetDisplayImageFrame() const;
  void SetDisplayImageFrame(bool value);
  /// Wipeout frames hidden by the "WIPEOUTVARIABLES" object of OBJECTS
  /// (false without one); setting it makes the object when needed.
  bool GetHideWipeouts() const;
  void SetHideWipeouts(bool value);
  /// The list of entities waiting for a generated handle.
  void CreateEntitiesWithGeneratedHandles() { map_.CreateGeneratedList(); }
  /// Gives the waiting entities their handles and drops the list.
  void FreeEntitiesWithGeneratedHandles();
  /// The entity waits for a generated handle, when the converter keeps a
  /// list of such entities (nothing otherwise).
  void AddEntitiesWithGeneratedHandles(TciDXFEntity* e);
  /// The entity no longer waits for a generated handle here.
  void RemoveFromEntitiesWithGeneratedHandles(TciDXFEntity* e);
  /// Every entity of the drawing gives its handle back (0); with a list of
  /// waiting entities, each joins it.
  void ResetHandles();
  /// Empties the drawing to the state of a new one (its sections, own
  /// dictionaries and two layouts; the handle seed from 0). The header
  /// variables stay.
  void ClearDrawing();
  TciDXFConverter* GetConverter() const override { return const_cast<TciDXFConverter*>(this); }

  TciDXFSection* Tables() const { return tables_; }
  TciDXFSection* Blocks() const { return blocks_; }
  TciDXFSection* Objects() const { return objects_; }
  /// The container of a kind: the model layout's space block for
  /// csEntities; nil when there is none.
  TciDXFGroup* GetSection(TConvSection section) const;
  /// The LAYOUTS dictionary (nil while there is none).
  TciDXFTable* Layouts() const { return layouts_; }
  /// The FIELDLIST dictionary of OBJECTS (nil while there is none).
  TciDXFTable* FieldList() const { return fieldList_; }
  /// Installs the container of a kind: TABLES, BLOCKS and OBJECTS must be
  /// sections, the tables and the dictionaries tables, else `EInvalidCast`
  /// is raised; the model space and MLINESTYLES are not installed here.
  void SetSection(TConvSection section, TciDXFGroup* group);
  /// Empties the space blocks of the layouts and frees every other block
  /// (status stClearing meanwhile, the one before restored after).
  void ClearBlocks();
  /// Puts TABLES, BLOCKS and OBJECTS into the main section, BLOCK_RECORD
  /// into TABLES, and IMAGEDEFS, MLINESTYLES, LAYOUTS, TABLESTYLES and
  /// FIELDLIST into OBJECTS: each that exists and is not there yet.
  void FillMainSection();
  /// The table of that name in TABLES, created when asked.
  TciDXFTable* Table(const std::string& name, bool create);

  /// Finds (ignoring case) or creates the layer.
  TciDXFLayer* LayerByName(const std::string& name);
  /// The number after the first "@" (201 for 200 or more); -1 without one.
  static int GetIndexHandle(const std::string& text);
  /// For a text "...@n" (n 0..199): gives the entity a handle when it has
  /// none and keeps that handle in slot n. Other texts are ignored.
  void SaveHandle(const std::string& text, TciDXFEntity* e);
  /// Gives every entity without a handle, or with one met before in the
  /// walk of the sections (containers before their children), a new one.
  /// Each change adds "Class(name) $OLD = $NEW" to the report when given.
  /// The answer is the number of entities changed.
  int CheckEqualHandles(std::vector<std::string>* report);
  /// A section, or a dictionary the drawing keeps of its own (multiline
  /// styles, image definitions, layouts, table styles).
  bool IsOwnContainer(const TciDXFEntity* e) const;
  /// Slot n for "...@n" (0 for n of 200 or more); without "@" the text as
  /// a number ("$" for hexadecimal; 0 when it is none).
  uint64_t RestoreHandle(const std::string& text) const;
  /// Finds the line type; never creates.
  TciDXFLineType* LTypeByName(const std::string& name);
  /// A layer named in XML: "$" and a handle among the LAYER table's
  /// entries (nil when none has it), else a name (`LayerByName`).
  TciDXFLayer* GetLayerByNode(const std::string& text);
  /// A line type named in XML: "$" and a handle among the LTYPE table's
  /// entries ("CONTINUOUS" when none has it), else a name (`LTypeByName`).
  TciDXFLineType* GetLineTypeByNode(const std::string& text);
  /// Finds or creates the line type with the pattern.
  TciDXFLineType* AddLineType(const std::string& name, const std::vector<double>& pattern) {
    return AddLineType(name, false, pattern);
  }
  /// The same with the pattern's uniform flag (`TciLines::Uniform`); an
  /// existing line type is returned as it is.
  TciDXFLineType* AddLineType(const std::string& name, bool uniform, const std::vector<double>& pattern);
  TciDXFBlock* BlockByName(const std::string& name) const;
  /// Finds or creates the block.
  TciDXFBlock* AddBlock(const std::string& name);

  // Styles and the standard tables (ci_styles.cpp, ci_block_records.cpp).
  /// The name upper-cased ("STANDARD" for an empty one), found or created.
  TciDXFStyle* StyleByName(const std::string& name);
  /// Found (ignoring case) or created.
  TciDXFDimensionStyle* DimensionStyleByName(const std::string& name);
  /// The first text style whose primary font name is exactly that; null
  /// for an empty name.
  TciDXFStyle* StyleByPrimaryFont(const std::string& fontName) const;
  /// Without apply: the style $TEXTSTYLE names. With apply: the language's
  /// default style becomes current and the predefined styles are made.
  TciDXFStyle* CreateTextStyles(TciLangugeID language, bool apply);
  TciDXFDimensionStyle* CreateDimStyles(TciLangugeID language, bool apply);
  /// Makes the LTYPE, LAYER, STYLE, DIMSTYLE, BLOCK_RECORD and VPORT
  /// tables.
  void InitializeSectionsBegin();
  /// The BLOCK_RECORD table: the records of the blocks (made when asked).
  TciDXFBlockRecords* BlockRecords(bool create);

  int LayoutsCount() const;
  TciDXFLayout* GetLayout(int i) const;
  TciDXFLayout* AddLayout(const std::string& name);
  /// Takes the layout out of LAYOUTS (not freed); False for the model
  /// layout or one that is not there.
  bool DeleteLayout(TciDXFLayout* layout);

  /// The model layout's turn.
  TFMatrix GetModelMatrix() const;
  /// A direct child of the model space with that handle (blocks and
  /// inserts are not searched); nil when none has it.
  TciDXFEntity* FindEntityByHandle(uint64_t handle) const;
  /// The entity taken out of a group that holds it; nil for a missing or
  /// empty group or an entity that is not there.
  TciDXFEntity* ExtractFromTable(TciDXFGroup* group, TciDXFEntity* e);
  /// Takes the block out of BLOCKS (freed with `free`); false when it was
  /// not there.
  bool DeleteBlock(TciDXFBlock* block, bool free);
  /// Takes the style out of DIMSTYLE (freed with `free`); false when it
  /// was not there.
  bool DeleteDimStyle(TciDXFDimensionStyle* style, bool free);
  /// The names of the layers (all, or those held by something), each with
  /// its layer; the list emptied first with `clearFirst`.
  void GetLayerNames(std::vector<std::pair<std::string, TciDXFLayer*>>& names, bool clearFirst,
                     bool all);
  /// The active VPORT record's circle zoom percent.
  int GetCircleZoomPercent();
  void SetCircleZoomPercent(int percent);
  /// $LTSCALE.
  double GetLTScale() const { return HeadVars.LTScale; }
  void SetLTScale(double scale) { HeadVars.LTScale = scale; }
  /// A reader that is filling the drawing stops at its next entity and
  /// keeps what it read (`StopRequested`); the drawing is then completed
  /// and loaded as after a whole file. The request ends when the next
  /// reading starts (`BeginRead`).
  virtual void StopLoading() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }
  /// A viewport showing the paper itself: centred on the origin, the size
  /// given, loaded; nobody owns it yet.
  TciDXFViewport* GenerateDisplayViewPort(double width, double height);
  /// A viewport at `center` of the size given showing the model's extents
  /// (as the model matrix turns them), fitted whole with `fitExtents`, with
  /// the active VPORT's view; loaded with `loadNow`; nobody owns it yet.
  TciDXFViewport* GenerateModelViewPort(const TFPoint& center, double width, double height,
                                        bool loadNow, bool fitExtents);
  /// Puts a paper viewport of that width into the layout (the height from
  /// the model's proportions when `count` > 0) and, with the library's
  /// `cnstCreateViewportInNewLayouts`, a model viewport over it (showing
  /// `rect` when given); then loads the layout.
  void GenerateDisplayAndModelViewPort(TciDXFLayout* layout, double width, double height,
                                       int count, const TFRect* rect);

  /// Gives a zero handle the next one; a larger handle raises the seed.
  /// True when a new handle was made.
  bool CheckHandle(uint64_t& handle);
  uint64_t HandleSeed() const { return seed_; }
  void SetHandleSeed(uint64_t s) { seed_ = s; }
  /// Registers an entity: a handle when it has none. While loading with a
  /// list of waiting entities, one without a handle joins the list instead
  /// (`Map().ApplyAndFreeGeneratedList` numbers them).
  void SetHandle(TciDXFEntity* e);
  using TciDXFNamedGroup::SetHandle;
  /// The entity of a handle through the register (built when stale); nil
  /// for 0 or an unknown handle.
  TciDXFEntity* FindObjByHandle(uint64_t handle);
  TciMapEntities& Map() { return map_; }

  /// Walks the model layout.
  using TciDXFNamedGroup::Iterate;
  int Iterate(const TciCADEntityProc& proc, const TciCADEntityProc& finish,
              TciCADIterate& params);
  /// The box of a layout's entities as the walk places them, every insert
  /// expanded (bad when nothing has a box).
  TFRect IteratedExtents(int layout);

  TciCADIterate* Params = nullptr;
  /// True while `LoadFromXML` reads: entities then load before the
  /// drawing's references are linked.
  bool ReadingXML = false;
  bool ExpandInserts = false;
  TciImportMode ImportMode = imView;
  bool ClipActive = false;
  TFRect ClipRect = BadRect();
  /// Inserts whose block refers back to itself met while walking.
  int CycleErrors = 0;
  /// What the walk under way has reached through inserts (entities of
  /// their blocks, cells of arrays): the outermost layout or insert walk
  /// opened starts it again (`TciInsertWalkCount`).
  std::size_t InsertWalked = 0;
  int InsertWalksOpen = 0;
  /// What one walk may reach through inserts, and the inserts passed over
  /// since a walk had reached it.
  std::size_t InsertWalkLimit = cnstMaxInsertWalk;
  int InsertWalkStops = 0;
  /// Edge visits each hatch of the drawing may spend cutting its pattern
  /// lines; a hatch that needs more gets no strokes ("Hatch Time Limit").
  /// Every hatch has the whole of it: many hatches never starve the last.
  double HatchWorkLimit = 4e8;
  /// The header variables.
  TciHeadVarStruct HeadVars = cnstDefHeadVarStruct();
  /// Parts of a circle; 0 takes the library's setting.
  int CircleParts = 0;
  /// Parts of a spline span; 0 takes the library's setting.
  int SplineParts = 0;
  /// Nothing for the present value; otherwise stored (1 or less: the
  /// library's setting) and the splines and filled areas (their spline
  /// boundary edges) loaded again, referenced drawings too.
  void SetNumberOfPartsInSpline(int n);
  /// The turn and place of the drawing in the one that references it
  /// (identity); `GetMainConverter(matrix)` composes them along the chain.
  const TFMatrix& GetTransform3d() const { return transform3d_; }
  void SetTransform3d(const TFMatrix& m) { transform3d_ = m; }
  /// The end of the chain of drawings holding this one, with `matrix` the
  /// product of their 3D transforms, this drawing's first.
  TciDXFConverter* GetMainConverter(TFMatrix& matrix);
  /// The default layout's index, worked out once: 1 when $TILEMODE is 0
  /// and there are two layouts or more, else 0.
  int GetDefaultLayoutIndex();

  // The text the drawing is read from.
  /// The bytes kept (nil without), freed with the drawing while the
  /// own-source flag is set.
  TMemoryStream* GetSource() const { return source_; }
  /// The previous source goes when it was owned; the new one is kept.
  void SetSource(TMemoryStream* source);
  /// A change of the flag frees the present source.
  void SetOwnSource(bool own);
  bool GetOwnSource() const { return ownSource_; }
  /// Frees the source when owned; none is kept after.
  void FreeSource();
  /// The bytes of `stream` from its position to its end become the owned
  /// source, followed by CR, LF, 0, 0; the end of the text (`SourceEnd`)
  /// is the offset of that CR.
  void SetSourceStream(TStream& stream);
  std::size_t SourceEnd() const { return sourceEnd_; }

  // Read notifications: a reader tells `OnBeginRead` once before it
  // reads, `OnRead` as it goes (`ReadPosition` of `ReadCount`, in units
  // of its own) and `OnEndRead` once when it is done, also after a
  // failure.
  std::function<void()> OnBeginRead, OnRead, OnEndRead;
  int64_t ReadPosition = 0, ReadCount = 0;
  /// A reading starts: a stop asked before it is forgotten.
  void BeginRead(int64_t count);
  /// Sets the position (kept within the count) and tells `OnRead`.
  void ReadAt(int64_t position);
  void EndRead();

  // Loading and linking after a reader filled the drawing.
  TConvStatus Status = stDefault;
  /// Loading starts (stLoading) or ends (stDefault, then the standard
  /// tables are completed). A drawing made with a list of waiting entities
  /// starts each load with every handle given back and the seed from 0,
  /// and a new list.
  void SetLoading(bool loading);
  /// Loaded plus one count.
  void Loads(TciDXFEntity* e);
  int LoadedCount() const { return loaded_; }
  /// Entities loaded by a step of their own (`LoadsGroup`) count too.
  void CountLoaded(int n) { loaded_ += n; }
  /// Every object resolves its references: tables two levels deep (line
  /// types and layers then sorted by handle), OBJECTS, BLOCKS.
  void LinkDataBase();
  /// Every object computes what it derives: table items, OBJECTS, the
  /// blocks (each before the inserts that use it), the layouts.
  void LoadDataBase();
  /// Loads a block's entities and then the block; nothing for a block
  /// already being loaded (a block reaching itself through inserts).
  void LoadBlock(TciDXFBlock* b);
  /// Ensures LTYPE with BYLAYER, BYBLOCK and CONTINUOUS, and gives every
  /// layer without a line type CONTINUOUS.
  void InitializeSectionsEnd();
  /// Loads circles, arcs, ellipses, polylines, filled areas (their curved
  /// boundary edges) and referenced drawings again (new parts).
  void ReLoadEntities();
  void SetNumberOfPartsInCircle(int n);
  /// Proc on every entity of the blocks, the layouts' space blocks last;
  /// true when any call answered true.
  bool IterateEntitiesInBlocks(const std::function<bool(TciDXFEntity*)>& proc);
  /// Sorts the model space by the mean depth of the boxes when they
  /// differ; true when it sorted.
  bool SortEntitiesInZDepth();
  /// Resolves the names read from XML into links.
  void LinkAll();

  // External references (ci_xrefs).
  /// The file the drawing was read from ("" for one read from no file):
  /// its references are looked for beside it.
  std::string SourceName;
  /// The reference whose drawing this is, and the drawing holding it.
  TciDXFXref* OwnerXref = nullptr;
  TciDXFConverter* ParentConverter = nullptr;
  /// The end of the chain of drawings holding this one.
  TciDXFConverter* GetMainConverter();
  /// The references held by this drawing's blocks (a block lists its
  /// reference child here as it enters and takes it off as it leaves).
  std::vector<TciDXFXref*> XRefs;
  /// Folders searched, in order, for a referenced file not found beside
  /// the drawing (";"-separated in text form, sorted, each once).
  std::vector<std::string> XRefSearchPaths;
  std::string GetXRefSearchPath() const;
  void SetXRefSearchPath(const std::string& text);
  /// What the references met on reading, kept by the outermost drawing:
  /// paths whose file was found nowhere, and paths refused because they
  /// lead back to a drawing on the way there.
  std::vector<std::string> XRefNotFound, XRefCycles;
  /// Entities of the model a reader met and made nothing of (kinds the
  /// model has no class for: XLINE, RAY, MULTILEADER ...), by their DXF
  /// name, counted, in the order first met.
  std::vector<std::pair<std::string, long>> LeftOutKinds;
  void NoteLeftOut(const std::string& kind) {
    for (auto& [k, n] : LeftOutKinds)
      if (k == kind) {
        ++n;
        return;
      }
    LeftOutKinds.emplace_back(kind, 1);
  }
  /// The same for the entities of a block, by block: told for each
  /// placing of the block.
  std::map<const TciDXFBlock*, std::vector<std::pair<std::string, long>>> BlockLeftOutKinds;
  void NoteLeftOutInBlock(const TciDXFBlock* block, const std::string& kind) {
    auto& kinds = BlockLeftOutKinds[block];
    for (auto& [k, n] : kinds)
      if (k == kind) {
        ++n;
        return;
      }
    kinds.emplace_back(kind, 1);
  }
  /// The references' drawings being walked; one met again walks nothing.
  std::vector<const TciDXFConverter*> XRefWalks;
  /// The referenced drawing's converter is told its reference and this
  /// drawing as its parent (nothing for nil).
  void InitXRefConverter(TciDXFConverter* xrefConv, TciDXFXref* xref);
  /// Adds `picture`'s drawing as a reference: a block named as the file
  /// (without folder and extension) flagged as one (4) with the file as
  /// its path, its reference child holding the picture, and an insert of
  /// it at the place, scale and turn (degrees) on the layer $CLAYER names,
  /// in the layout's space block (the model's without one). The insert.
  TciDXFInsert* AddXRef(std::shared_ptr<TciCADImage> picture, const std::string& fileName,
                        const TFPoint& position, const TFPoint& scale, double angle, TciDXFLayout* layout);
  /// The same, reusing (emptied) a block of that name; with `copyLayers`
  /// the referenced drawing's layers but "0" come in as "name|layer",
  /// marked as coming from a reference. Nil on any failure.
  TciDXFInsert* AddXRefEx(std::shared_ptr<TciCADImage> picture, const std::string& fileName,
                          const TFPoint& position, const TFPoint& scale, double angle, TciDXFLayout* layout,
                          bool copyLayers);
  /// A layout of that name (found or made) holding the picture's drawing
  /// as a reference at the origin.
  TciDXFLayout* AddDrawingLayout(std::shared_ptr<TciCADImage> picture, const std::string& name);
  /// The picture class that reads referenced files of an extension
  /// (".dwg" and ".dxf" are known from the start).
  using TciXRefGraphicFactory = std::function<std::unique_ptr<TciCADImage>()>;
  static void RegisterXRefGraphicClass(const std::string& extension, TciXRefGraphicFactory factory);
  /// Removes the class registered for the extension.
  static void UnRegisterXRefGraphicClass(const std::string& extension);
  static bool HasXRefGraphicClass(const std::string& extension);
  /// Loads every entity of the blocks of the kind again (`Loaded`), also
  /// in the references' drawings.
  void LoadsByKind(TciEntityKind kind);

  // The drawing's SHX fonts and view.
  /// The SHX font list of the drawing, made on first use from the
  /// library's search settings (`bSearchSHXPaths`, `sSHXSearchPaths`) and
  /// default font (`sDefaultSHXFont`).
  TciSHXFontList* GetSHXFonts();
  /// The active VPORT record: the one set, else the one the model layout
  /// names, else the first "*ACTIVE" of the VPORT table (made when
  /// missing).
  TciDXFVport* GetActiveVPort();
  /// Sets it (nil drops it); the view-twist matrix follows its view
  /// direction and twist.
  void SetActiveVPort(TciDXFVport* vport);
  /// False without an active record; true, the record dropped, when its
  /// view height is 0 or `size` / height is below 1e-10; false when the
  /// record stays.
  bool CheckActiveVPort(double size);
  /// The active VPORT record's view direction ((0, 0, 1) when no record
  /// can be had); `SetVPort` sets it.
  TFPoint GetVPort();
  void SetVPort(const TFPoint& direction);
  /// The drawing is seen from off its Z axis: the view direction has an X
  /// or a Y.
  bool GetIs3D();
  const TFMatrix& ViewTwistMatrix() const { return viewTwist_; }
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  /// "Handle" (the seed); a child node of a drawing class is one of the
  /// drawing's containers (HEADER, the tables, BLOCKS, ENTITIES, OBJECTS)
  /// found by its "Name", letter case ignored, or without one by its
  /// "Handle", and read into it. A child that names none raises
  /// `std::runtime_error` "Error section!".
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  int FromXMLSubEntities(TciNodeSample* node, TciNode* report) override;
  // The HEADER and ENTITIES sections of the XML form (ci_xml_sections):
  // made on first use, owned, outside the section tree.
  TciDXFSection* XMLHeaderSection();
  TciDXFSection* XMLEntitiesSection();
  /// HEADER first, then the sections (ENTITIES after BLOCKS with
  /// xmAddSectionEntities).
  void ToXMLSubEntities(TciNode* node, uint32_t modes) override;
  /// Reads a HEADER or ENTITIES section node.
  bool FromXMLOwnChild(TciNodeSample* child, TciNode* report) override;
  /// The whole drawing as an XML text, and back.
  std::string SaveToXML();
  /// The root's converter node, or the root itself taken as a bare list
  /// of drawing items (see `FromXML`). False, and an empty drawing, when
  /// the text names a container the drawing has not ("Error section!") or
  /// gives none at all (nothing read).
  bool LoadFromXML(const std::string& text, TciNode* report);
  /// A node of the converter's own name is read as it is. Any other node
  /// is a bare list of drawing items: its children naming one of the
  /// drawing's containers go to that container, every other child into the
  /// model space; the node is rearranged into a converter node first (which
  /// stays appended to it).
  int FromXML(TciNode* source, TciNode* report) override;

 private:
  void Init();
  /// Containers and lists of containers the XML reading met.
  int xmlContainersRead_ = 0;
  // The containers follow their sections: a known name entering points
  // its field at it, leaving clears the field.
  void ListNotify(TciDXFEntity* item, bool added) override;
  void TablesNotify(TciDXFEntity* item, bool added);
  void ObjectsNotify(TciDXFEntity* item, bool added);
  template <class T>
  T* NewContainer(TciDXFNamedGroup* owner, const std::string& name);
  void LoadSubtree(TciDXFEntity* e);
  bool IsSpaceBlock(const TciDXFBlock* b) const;
  int loaded_ = 0;
  std::vector<uint64_t> savedHandles_ = std::vector<uint64_t>(200, 0);
  std::unordered_set<const TciDXFBlock*> loadingBlocks_;
  TciDXFSection* tables_ = nullptr;
  TciDXFSection* blocks_ = nullptr;
  TciDXFSection* objects_ = nullptr;
  TciDXFTable *ltypes_ = nullptr, *layers_ = nullptr, *styles_ = nullptr, *dimStyles_ = nullptr,
              *vports_ = nullptr, *blockRecords_ = nullptr;
  TciDXFTable *layouts_ = nullptr, *imageDefs_ = nullptr, *mlineStyles_ = nullptr,
              *tableStyles_ = nullptr, *fieldList_ = nullptr, *sortents_ = nullptr;
  uint64_t seed_ = 0;
  /// The seed once the layouts made with the drawing took their handles.
  uint64_t initialSeed_ = 0;
  /// Made with a list of entities waiting for a handle: every load starts
  /// one again.
  bool generateHandles_ = false;
  /// Making the containers of a new drawing.
  bool initializing_ = false;
  TciMapEntities map_{this};
  std::unique_ptr<TciDXFSection> xmlHeader_, xmlEntities_;
  std::unique_ptr<TciSHXFontList> shxFonts_;
  TciDXFVport* activeVPort_ = nullptr;
  TFMatrix viewTwist_ = cnstIdentityMat;
  bool stopRequested_ = false;
  TFMatrix transform3d_ = cnstIdentityMat;
  int defaultLayoutIndex_ = -1;
  TMemoryStream* source_ = nullptr;
  bool ownSource_ = false;
  std::size_t sourceEnd_ = 0;
};

/// Held while a walk goes through a drawing: the outermost one opened
/// starts the drawing's count of what the walk reaches through inserts.
class TciInsertWalkCount {
 public:
  explicit TciInsertWalkCount(TciDXFConverter* conv) : conv_(conv) {
    if (conv_ && conv_->InsertWalksOpen++ == 0) conv_->InsertWalked = 0;
  }
  ~TciInsertWalkCount() {
    if (conv_) --conv_->InsertWalksOpen;
  }
  TciInsertWalkCount(const TciInsertWalkCount&) = delete;
  TciInsertWalkCount& operator=(const TciInsertWalkCount&) = delete;

 private:
  TciDXFConverter* conv_;
};

// Reloading what uses a changed definition (ci_xrefs).
/// The tests `ReLoadEntities` takes: an insert of the block, a text,
/// multi-line text or dimension (through its dimension style) of the text
/// style, a dimension of the dimension style.
bool IsIncludeBlock(const TciDXFEntity* e, const TciDXFEntity* reference);
bool IsIncludeStyle(const TciDXFEntity* e, const TciDXFEntity* reference);
bool IsIncludeDimStyle(const TciDXFEntity* e, const TciDXFEntity* reference);
using TciIncludeTest = bool (*)(const TciDXFEntity*, const TciDXFEntity*);
/// Loads again every entity of the drawing's layouts that `test` finds
/// using `reference`, and every insert whose block (at any depth) or
/// attribute holds one, then the blocks that changed: the current layout
/// first, whose reloaded entities' old and new boxes are answered (bad
/// when nothing there was reloaded).
TFRect ReLoadEntities(TciDXFConverter* conv, TciDXFLayout* current, const TciDXFEntity* reference,
                      TciIncludeTest test);

/// A drawing's reordering of one block: pairs of an entity handle and the
/// handle of the entity whose place in the drawing order it takes.
class TciDXFSortEntsTable : public TciDXFOwneredItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// Pair i: EntityHandles[i] moves to the place of SortHandles[i]; an
  /// entity handle of 0 is skipped.
  std::vector<uint64_t> SortHandles, EntityHandles;
  /// The block whose entities are sorted.
  TciDXFBlock* Block = nullptr;
  void AddPair(uint64_t entity, uint64_t sort) {
    EntityHandles.push_back(entity);
    SortHandles.push_back(sort);
  }
  /// Reorders a group's children; false for anything else.
  bool SortEntities(TciDXFEntity* e);
  void SortEntitiesList(std::vector<TciDXFEntity*>& list);
  /// The smallest and largest of the entities' handles and both lists.
  void FindMinMaxHandles(const std::vector<TciDXFEntity*>& list, uint64_t& mn, uint64_t& mx) const;
  /// The entity takes the sort handle paired with its own; false when
  /// its handle has no pair.
  bool ReplaceHandle(TciDXFEntity* e) const;
  /// Slot sort, for handle ranges below 5,000,000.
  void SortSmallList(std::vector<TciDXFEntity*>& list, uint64_t mx, uint64_t mn);
  /// Sort by carried sort handles, for any range.
  void SortByQwickMetod(std::vector<TciDXFEntity*>& list);

 private:
  static void ReplaceHandles(std::vector<TciDXFEntity*>& list, const std::vector<uint64_t>& from,
                             const std::vector<uint64_t>& to);
};

/// List compare functions: -1, 0, 1 as the list sort takes them.
int CompareHandles(uint64_t a, uint64_t b);
int CompareEntitiesByHandle(const TciDXFEntity* e1, const TciDXFEntity* e2);
int CompareEntitiesByZ(const TciDXFEntity* e1, const TciDXFEntity* e2);

/// The eight simple built-in line types ("CONTINUOUS", "CENTER", "ISO
/// dash" ... "ISO dash long gaps") and, with `complex`, the eighteen
/// complex ones: `GenerateLineTypesEx(conv, "", complex, false)`. The
/// answer is the number added.
int GenerateLineTypes(TciDXFConverter* conv, bool complex = false);
/// A prefix goes through `GenerateLineTypesEx`, not as the flag.
int GenerateLineTypes(TciDXFConverter* conv, const char* prefix) = delete;
/// The eight simple types (named prefix + name, their patterns uniform
/// when `uniform` is set) and, with `complex`, the eighteen that place
/// shapes of "ciShapes.shx" along the line ("BETON" ... "HVoltageTL",
/// plain names), through a shape style of that file (the drawing's own
/// when it has one). Existing line types are kept. The answer is the
/// number added.
int GenerateLineTypesEx(TciDXFConverter* conv, const std::string& prefix, bool complex, bool uniform = false);

/// Registers the model classes with the XML class registry (idempotent),
/// the entity kinds' among them.
void RegisterModelClasses();
/// Lets every entity kind and table entry register its classes (their
/// makers by XML name) with the class registry; one table in
/// ci_entity_kinds.cpp lists them, so the model itself knows none of its
/// kinds. Idempotent.
void RegisterEntityKinds();
/// The kinds of the picture's folder the XML form names (references,
/// attaching inserts, fills); defined there (draw/ci_xrefs.cpp) and called
/// by `RegisterEntityKinds`.
void RegisterPictureKinds();

// Effective attributes of a visited entity.
void DoScale2D(TciCADIterate& params);
/// The layer of the outermost drawing that stands for `layer` of a
/// referenced drawing: "<reference's block>|<name>" ("0" stays "0") in the
/// main drawing's LAYER table. Null for a layer of no referenced drawing
/// and when the main drawing has no such layer (built in draw/ci_xrefs,
/// beside the references it needs).
TciDXFLayer* GetContainerLayer(const TciDXFLayer* layer);
/// The layer the walk shows `e` on: its own, or the main drawing's layer
/// standing for it when it comes from a referenced drawing; inside an
/// insert, one named "0" (or none) gives the insert's real layer.
TciDXFLayer* EntLayer(const TciDXFEntity* e, const TciDXFInsert* insert);
uint32_t EntColor(const TciDXFEntity* e, const TciDXFInsert* insert);
/// The colour `e` would be drawn in if its own colour were `own` (an RGB
/// value or one of the special codes).
uint32_t EntColorAs(const TciDXFEntity* e, const TciDXFInsert* insert, uint32_t own);
double EntLineWeight(const TciDXFEntity* e, const TciDXFInsert* insert);
/// 0 solid, 1 dash, 2 dot, 3 dash-dot: the pen of a line entity's pattern
/// (its first two lengths, the third for dash-dot); solid for a hatch and
/// for what draws no line of a pattern.
uint8_t EntStyle(const TciDXFEntity* e);
/// The block record of the external reference a table record comes from:
/// the record of the BLOCK_RECORD table named (letter case ignored) as the
/// part of the record's name before its first "|". Nil for an entity that
/// is no table record, for a name without "|", and when there is none.
TciDXFEntity* EntXrefBlock(const TciDXFEntity* e, const TciDXFConverter* conv);

}  // namespace cadlib
