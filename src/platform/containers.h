#pragma once
// Controls that hold others or frame them: panel, group box, bevel and the
// splitter that resizes its docked neighbour.
#include "platform/control.h"

namespace platform {

enum class BevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A rectangular container with bevels and a centred caption.
class Panel : public Control {
 public:
  explicit Panel(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TPanel"; }
  bool IsContainer() const override { return true; }
  BevelCut BevelOuter() const { return bevel_outer_; }
  BevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelOuter(BevelCut b);
  void SetBevelInner(BevelCut b);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int w);
 private:
  BevelCut bevel_outer_ = BevelCut::bvRaised, bevel_inner_ = BevelCut::bvNone;
  int border_width_ = 0;
};

// A framed container with a caption in its top edge.
class GroupBox : public Control {
 public:
  explicit GroupBox(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TGroupBox"; }
  bool IsContainer() const override { return true; }
};

enum class BevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

// A drawn frame or line.
class Bevel : public Control {
 public:
  explicit Bevel(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TBevel"; }
  BevelShape Shape() const { return shape_; }
  void SetShape(BevelShape s);
  bool Raised() const { return raised_; }
  void SetRaised(bool v);
 private:
  BevelShape shape_ = BevelShape::bsBox;
  bool raised_ = false;
};

// A bar between docked controls; dragging it resizes the control docked
// before it on the same side (MinSize keeps both sides usable).
class Splitter : public Control {
 public:
  explicit Splitter(Component* owner);
  const char* ClassName() const override { return "TSplitter"; }
  int MinSize() const { return min_size_; }
  void SetMinSize(int v) { min_size_ = v; }
  /// The control this splitter resizes, or null.
  Control* Neighbour() const;
  /// The user drags the bar by `delta` pixels (right or down positive).
  void DragBy(int delta);
  NotifyEvent OnMoved;
 private:
  int min_size_ = 30;
};

}  // namespace platform
