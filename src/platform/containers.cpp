#include "platform/containers.h"

#include <algorithm>

namespace platform {

void Panel::SetBevelOuter(BevelCut b) {
  if (b == bevel_outer_) return;
  bevel_outer_ = b;
  SyncPeer();
}

void Panel::SetBevelInner(BevelCut b) {
  if (b == bevel_inner_) return;
  bevel_inner_ = b;
  SyncPeer();
}

void Panel::SetBorderWidth(int w) {
  if (w == border_width_) return;
  border_width_ = std::max(0, w);
  SyncPeer();
}

void Bevel::SetShape(BevelShape s) {
  if (s == shape_) return;
  shape_ = s;
  SyncPeer();
}

void Bevel::SetRaised(bool v) {
  if (v == raised_) return;
  raised_ = v;
  SyncPeer();
}

Splitter::Splitter(Component* owner) : Control(owner) {
  SetAlign(Align::alLeft);
  SetBounds(0, 0, 3, 100);
  SetCursor(crHSplit);
}

Control* Splitter::Neighbour() const {
  Control* p = Parent();
  if (!p) return nullptr;
  for (int i = 0; i < p->ControlCount(); ++i) {
    Control* c = p->Controls(i);
    if (c == this || !c->Visible() || c->GetAlign() != GetAlign()) continue;
    switch (GetAlign()) {
      case Align::alLeft:
        if (c->Left() + c->Width() == Left()) return c;
        break;
      case Align::alRight:
        if (Left() + Width() == c->Left()) return c;
        break;
      case Align::alTop:
        if (c->Top() + c->Height() == Top()) return c;
        break;
      case Align::alBottom:
        if (Top() + Height() == c->Top()) return c;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

void Splitter::DragBy(int delta) {
  Control* n = Neighbour();
  if (!n || delta == 0) return;
  switch (GetAlign()) {
    case Align::alLeft: n->SetWidth(std::max(min_size_, n->Width() + delta)); break;
    case Align::alRight: n->SetWidth(std::max(min_size_, n->Width() - delta)); break;
    case Align::alTop: n->SetHeight(std::max(min_size_, n->Height() + delta)); break;
    case Align::alBottom: n->SetHeight(std::max(min_size_, n->Height() - delta)); break;
    default: return;
  }
  if (OnMoved) OnMoved(this);
}

}  // namespace platform
