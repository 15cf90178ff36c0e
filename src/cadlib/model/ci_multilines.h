#pragma once
// Multilines (MLINE): parallel lines along one path, looked up in a
// multiline style (MLINESTYLE). A multiline is an insert of a block of its
// own that loading fills with one polyline per element piece and an
// optional fill.
#include <cstdint>
#include <memory>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// One element of a multiline style.
class TciMLineEntry : public TciDXFObjectEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  double Offset = 0;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

class TciMLineStyle : public TciDXFOwneredItem, public TciReferrers {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciMLineStyle() override;
  TciMLineStyle() = default;
  TciMLineStyle(const TciMLineStyle&) = delete;
  TciMLineStyle& operator=(const TciMLineStyle&) = delete;
  /// The fill colour.
  TciColorCAD FillColor;
  /// Flag 1: filled.
  bool GetFill() const { return flags_ & 1; }
  void SetFill(bool v) { flags_ = v ? flags_ | 1 : flags_ & ~1; }
  TciMLineEntry* NewEntry(double offset, const TciColorCAD& color, TciDXFLineType* lineType);
  TciMLineEntry* GetEntry(int i) const;
  int GetCount() const override { return int(entries_.size()); }
  TciDXFEntity* GetEntity(int i) const override { return GetEntry(i); }
  /// Takes only elements.
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool free) override;
  /// Reverses the order of the elements.
  void Invert();
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  std::vector<TciMLineEntry*> entries_;
};

/// A vertex of a multiline's path with the numbers that place each
/// element: value 0 along the miter to the element's line, then the
/// distances along the segment where its pieces start and stop.
class TciMVertex : public TciDXFEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TFPoint Point, Direction, Miter;
  uint64_t GetHandle() const override { return handle_; }
  void SetHandle(uint64_t h) override { handle_ = h; }
  /// Completes the last list and starts the next element's.
  void NewList();
  void Add(float v);
  /// The last list gets zeros up to two values.
  void Complete();
  /// Appends a list as it is (XML reading: nothing completed).
  void AppendList(std::vector<float> values) { params_.push_back(std::move(values)); }
  int GetParamsCount() const { return int(params_.size()); }
  int GetPCount(int list) const;
  float GetParam(int list, int i) const;
  void SetParam(int list, int i, float v);

 private:
  uint64_t handle_ = 0;
  std::vector<std::vector<float>> params_;
};

class TciCADMLine : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADMLine();
  ~TciCADMLine() override;
  TciCADMLine(const TciCADMLine&) = delete;
  TciCADMLine& operator=(const TciCADMLine&) = delete;
  TciEntityKind GetEntType() const override { return ekMLine; }
  /// Flag 2: closed.
  bool GetClosed() const { return mflags_ & 2; }
  int32_t GetMLineFlags() const { return mflags_; }
  void SetMLineFlags(int32_t f) { mflags_ = f; }
  uint8_t Justify = 0;
  double ScaleFactor = 1;
  TFPoint StartPoint;
  TciMLineStyle* GetStyle() const { return style_; }
  void SetStyle(TciMLineStyle* s);
  /// The style a reader names; linked by `Link`.
  void SetStyleName(const std::string& n) { styleName_ = n; }

  // The vertices are the children.
  int GetCount() const override { return int(vertices_.size()); }
  TciDXFEntity* GetEntity(int i) const override;
  TciMVertex* GetItem(int i) const;
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool free) override;
  /// The polylines and fill of the last load.
  TciDXFBlock* OwnBlock() const { return block_.get(); }

  void RemoveReferenceNotification(TciDXFEntity* e) override;
  void Link(TciDXFConverter* conv) override;
  /// Rebuilds the block from the vertices and the style; nothing without
  /// a style. A vertex short of lists for the style's elements gives the
  /// missing pieces no points.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// The vertices with their numbers as a "Vertexes" child (the vertices
  /// are no entities of the drawing of their own).
  void ToXMLSubEntities(TciNode* node, uint32_t modes) override;

 private:
  int32_t mflags_ = 0;
  std::vector<TciMVertex*> vertices_;
  TciMLineStyle* style_ = nullptr;
  std::string styleName_;
  std::unique_ptr<TciDXFBlock> block_;
};

void RegisterMultilineClasses();

}  // namespace cadlib
