#include "cadlib/base/ci_contour_graph.h"

#include <algorithm>
#include <memory>

#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

bool IsArc(const TciEdgeEntity* e) { return e->EdgeType(); }
const TciLine& LineOf(const TciEdgeEntity* e) { return static_cast<const TciEdgeLine*>(e)->Line; }
const TciArcR& ArcOf(const TciEdgeEntity* e) { return static_cast<const TciEdgeArc*>(e)->Arc; }

/// New edges of the pieces in a record list (lines or arcs); the records
/// are released.
void EdgesFromRecords(TList& records, bool arcs, std::vector<TciEdgeEntity*>& out) {
  TciContourGraph::CreateEdgesByType(arcs ? eetArc : eetLine, records, out);
  ClearRecordList(&records, true);
}

}  // namespace

TciContourGraph::~TciContourGraph() {
  for (TciEdgeEntity* e : edges_) delete e;
  for (TciVertexPoint* v : vertices_) delete v;
}

TciEdgeEntity* TciContourGraph::CreateEdgeLine(const TciLine& line) { return new TciEdgeLine(line); }

TciEdgeEntity* TciContourGraph::CreateEdgeArc(const TciArcR& arc) { return new TciEdgeArc(NormalizeArcAngels(arc)); }

void TciContourGraph::CreateEdgesFromLines(const TList& source, std::vector<TciEdgeEntity*>& dest) {
  for (int i = 0; i < source.Count(); ++i)
    if (auto* l = static_cast<const TciLine*>(source.Get(i))) dest.push_back(CreateEdgeLine(*l));
}

void TciContourGraph::CreateEdgesFromArcs(const TList& source, std::vector<TciEdgeEntity*>& dest) {
  for (int i = 0; i < source.Count(); ++i)
    if (auto* a = static_cast<const TciArcR*>(source.Get(i))) dest.push_back(CreateEdgeArc(*a));
}

void TciContourGraph::CreateEdgesByType(TciEdgeType type, const TList& source, std::vector<TciEdgeEntity*>& dest) {
  if (type == eetArc) CreateEdgesFromArcs(source, dest);
  else CreateEdgesFromLines(source, dest);
}

void TciContourGraph::CreateEdgesFromCurves(const std::vector<TciCurveLink*>& links,
                                            std::vector<TciEdgeEntity*>& dest) {
  for (const TciCurveLink* l : links) {
    // Only plain lines and arcs become edges: a record of any other kind
    // (other flag bits set) is left out.
    if (!l) continue;
    if (l->Flags == 0) dest.push_back(CreateEdgeLine(l->Line));
    else if (l->Flags == cnstLinkArc) dest.push_back(CreateEdgeArc(l->Arc));
  }
}

void TciContourGraph::ImportCurverList(const std::vector<TciCurveLink*>& links) {
  std::vector<TciEdgeEntity*> made;
  CreateEdgesFromCurves(links, made);
  for (TciEdgeEntity* e : made) InsertEdge(e);
  RemoveMultiplicityEdges();
}

bool TciContourGraph::CrossEdges(TciEdgeEntity* a, TciEdgeEntity* b, std::vector<TciEdgeEntity*>& piecesA,
                                 std::vector<TciEdgeEntity*>& piecesB) {
  TList la, lb;
  const bool arcA = IsArc(a), arcB = IsArc(b);
  if (!arcA && !arcB) DSplitLineAndLine(LineOf(a), LineOf(b), &la, &lb);
  else if (!arcA && arcB) DSplitLineAndArc(LineOf(a), ArcOf(b), &la, &lb);
  else if (arcA && !arcB) DSplitLineAndArc(LineOf(b), ArcOf(a), &lb, &la);
  else DSplitArcAndArc(ArcOf(a), ArcOf(b), &la, &lb);
  EdgesFromRecords(la, arcA, piecesA);
  EdgesFromRecords(lb, arcB, piecesB);
  return !piecesA.empty() || !piecesB.empty();
}

void TciContourGraph::InsertEdge(TciEdgeEntity* n) {
  std::vector<TciEdgeEntity*> fresh{n};
  std::vector<TciEdgeEntity*> piecesE, piecesP;
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    TciEdgeEntity* e = edges_[i];
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      TciEdgeEntity* p = fresh[k];
      CrossEdges(e, p, piecesE, piecesP);
      if (!piecesE.empty()) {
        DeleteEdge(e);
        delete e;
        AddEdgeList(piecesE, int(i));
        e = edges_[i];
        piecesE.clear();
      }
      if (!piecesP.empty()) {
        fresh.erase(fresh.begin() + long(k));
        delete p;
        fresh.insert(fresh.begin() + long(k), piecesP.begin(), piecesP.end());
        k += piecesP.size() - 1;
        piecesP.clear();
      }
    }
  }
  AddEdgeList(fresh, -1);
}

void TciContourGraph::HookEdge(TciEdgeEntity* edge) {
  for (int end = 1; end <= 2; ++end) {
    if (TciVertex* v = edge->GetVertex(end)) v->DeleteEdge(edge);
    edge->SetVertex(end, nullptr);
  }
  for (int end = 1; end <= 2; ++end)
    if (!HookPoint(edge, end)) InitVertex(edge, end);
}

bool TciContourGraph::HookPoint(TciEdgeEntity* edge, int end) {
  const TFPoint p = edge->GetVetrexPoints(end);
  for (TciVertexPoint* v : vertices_) {
    const double dx = v->Point.X - p.X, dy = v->Point.Y - p.Y, dz = v->Point.Z - p.Z;
    if (dx * dx + dy * dy + dz * dz > 1e-9) continue;
    v->AddEdge(edge, end);
    if (auto* line = dynamic_cast<TciEdgeLine*>(edge)) (end == 1 ? line->Line.Point1 : line->Line.Point2) = v->Point;
    return true;
  }
  return false;
}

void TciContourGraph::InitVertex(TciEdgeEntity* edge, int end) {
  if (edge->GetVertex(end)) return;
  auto* v = new TciVertexPoint(edge->GetVetrexPoints(end));
  vertices_.push_back(v);
  v->AddEdge(edge, end);
}

void TciContourGraph::AddEdgeList(const std::vector<TciEdgeEntity*>& list, int position) {
  for (TciEdgeEntity* e : list) HookEdge(e);
  if (position < 0 || position > int(edges_.size())) edges_.insert(edges_.end(), list.begin(), list.end());
  else edges_.insert(edges_.begin() + position, list.begin(), list.end());
}

void TciContourGraph::DeleteEdge(TciEdgeEntity* edge) {
  edges_.erase(std::remove(edges_.begin(), edges_.end(), edge), edges_.end());
  for (int end = 1; end <= 2; ++end)
    if (TciVertex* v = edge->GetVertex(end)) v->DeleteEdge(edge);
}

void TciContourGraph::RemoveMultiplicityEdges() {
  std::vector<TciEdgeEntity*> duplicates;
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    TciEdgeEntity* e = edges_[i];
    for (std::size_t j = i + 1; j < edges_.size(); ++j) {
      TciEdgeEntity* f = edges_[j];
      if (f->HasVertex(e->GetVertex(1)) >= 0 && f->HasVertex(e->GetVertex(2)) >= 0 && f->IsIdentical(e)) {
        duplicates.push_back(e);
        break;
      }
    }
  }
  for (TciEdgeEntity* e : duplicates) {
    DeleteEdge(e);
    delete e;
  }
}

std::vector<TciEdgeEntity*> TciContourGraph::SplitAt(const TciEdgeEntity* e, const TFPoint& p) {
  std::vector<TciEdgeEntity*> out;
  if (IsArc(e)) {
    TciArcR *a = nullptr, *b = nullptr;
    if (SafeSplitArcPt(ArcOf(e), p, a, b)) {
      out = {CreateEdgeArc(*a), CreateEdgeArc(*b)};
      FreeMem(a);
      FreeMem(b);
    }
  } else {
    TciLine *a = nullptr, *b = nullptr;
    if (SafeSplitLinePt(LineOf(e), p, a, b)) {
      out = {CreateEdgeLine(*a), CreateEdgeLine(*b)};
      FreeMem(a);
      FreeMem(b);
    }
  }
  return out;
}

bool TciContourGraph::ProcessContour(std::vector<TciEdgeEntity*>* out) {
  if (edges_.empty() || vertices_.empty() || !out) return false;
  std::vector<TciEdgeEntity*>& l = *out;
  l.clear();
  if (edges_.size() == 1 && edges_[0]->IsLoop()) {
    l.push_back(edges_[0]);
    return false;
  }
  // The ray from the reference point towards the first vertex, shortened
  // to the nearest crossing found so far.
  TciLine ray{ReferencePoint, vertices_[0]->Point};
  TciEdgeEntity* best = nullptr;
  double bestDistance = 1.7e308;
  for (TciEdgeEntity* e : edges_) {
    std::vector<TFPoint> xs;
    if (!e->IsCrossLine(ray, xs)) continue;
    TFPoint nearest = xs[0];
    for (const TFPoint& x : xs)
      if (DistanceFPoint(ReferencePoint, x) < DistanceFPoint(ReferencePoint, nearest)) nearest = x;
    ray.Point2 = nearest;
    const double d = DistanceFPoint(ReferencePoint, nearest);
    if (!best || d < bestDistance) {
      best = e;
      bestDistance = d;
    }
  }
  if (!best) return false;
  const TFPoint x = ray.Point2;
  std::vector<TciEdgeEntity*> pieces = SplitAt(best, x);
  if (!pieces.empty()) {
    DeleteEdge(best);
    AddEdgeList(pieces, -1);
  }
  // The ray's own edge starts the walk; it never stays in the graph.
  auto ray_edge = std::make_unique<TciEdgeLine>(TciLine{ReferencePoint, x});
  TciEdgeEntity* t = ray_edge.get();
  HookEdge(t);
  t->CalcBypass(1, t->GetVertex(1));
  bool result = false;
  try {
    result = t->BypassJoin(l);
  } catch (const EJoinInfLoop&) {
    l.clear();
    result = false;
  }
  if (result && !l.empty()) l.erase(l.begin());
  DeleteEdge(t);
  if (!pieces.empty()) {
    const bool both = pieces.size() >= 2 && std::find(l.begin(), l.end(), pieces[0]) != l.end() &&
                      std::find(l.begin(), l.end(), pieces[1]) != l.end();
    if (both && l.size() > 2 && l.front()->EdgeType() == l.back()->EdgeType()) {
      // The split edge joins again in place of its two pieces.
      TciEdgeEntity* last = l.back();
      AddEdgeList({best}, -1);
      best->CalcBypass(1, last->GetVertex1());
      l.erase(l.begin());
      l.pop_back();
      for (TciEdgeEntity* p : {pieces[0], pieces[1]}) {
        l.erase(std::remove(l.begin(), l.end(), p), l.end());
        DeleteEdge(p);
        delete p;
      }
      l.insert(l.begin(), best);
    } else {
      delete best;
    }
  }
  return result;
}

}  // namespace cadlib
