#include "kernel/pocket/tool_path.h"

#include <cstring>

#include "kernel/curve/curve_query.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loop_restart.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

bool IsPointKind(uint8_t k) { return k == 0 || k == 1 || k == 3; }
bool IsTwoPointKind(uint8_t k) { return k == 2 || k == 4 || k == 5 || k == 7 || k == 8 || k == 13; }

}  // namespace

ToolPath* NewToolPath() {
  auto* p = static_cast<ToolPath*>(KernelAlloc(sizeof(ToolPath)));
  if (!p) return nullptr;
  p->commands = ListCreate();
  p->user = nullptr;
  p->user_free = nullptr;
  if (!p->commands) {
    KernelFree(p);
    return nullptr;
  }
  return p;
}

void FreeToolPath(ToolPath* path) {
  if (!path) return;
  ListDestroyWith(path->commands, FreePathCommandData);
  if (path->user && path->user_free) path->user_free(path->user);
  KernelFree(path);
}

int32_t ToolPathCommandCount(const ToolPath* path) { return path && path->commands ? ListCount(path->commands) : 0; }

PathCommand* NewPointCommand(uint8_t kind, const Point2* first, const Point2* second) {
  if (!IsPointKind(kind) && !IsTwoPointKind(kind)) return nullptr;
  auto* c = static_cast<PathCommand*>(KernelAlloc(sizeof(PathCommand)));
  auto* d = static_cast<PathPoints*>(KernelAlloc(sizeof(PathPoints)));
  if (!c || !d) {
    KernelFree(c);
    KernelFree(d);
    return nullptr;
  }
  *d = PathPoints{{0, 0}, {0, 0}, 0, 0};
  if (first) d->first = *first, d->first_given = 1;
  if (second && IsTwoPointKind(kind)) d->second = *second, d->second_given = 1;
  c->kind = kind;
  c->data = d;
  return c;
}

static PathCommand* NewCommandWith(uint8_t kind, size_t size, void** data) {
  auto* c = static_cast<PathCommand*>(KernelAlloc(sizeof(PathCommand)));
  void* d = KernelAlloc(size);
  if (!c || !d) {
    KernelFree(c);
    KernelFree(d);
    return nullptr;
  }
  std::memset(d, 0, size);
  c->kind = kind;
  c->data = d;
  *data = d;
  return c;
}

PathCommand* NewSegmentCommand(uint8_t kind, const Point2* first, const Point2* second) {
  if ((kind != kPathSegmentA && kind != kPathSegmentB) || !first || !second) return nullptr;
  void* data = nullptr;
  PathCommand* c = NewCommandWith(kind, sizeof(PathPoints), &data);
  if (c) *static_cast<PathPoints*>(data) = PathPoints{*first, *second, 1, 1};
  return c;
}

PathCommand* NewPointIntsCommand(const Point2* point, int32_t first, int32_t second) {
  void* data = nullptr;
  PathCommand* c = NewCommandWith(kPathPointInts, sizeof(PathPointInts), &data);
  if (c) *static_cast<PathPointInts*>(data) = PathPointInts{point ? *point : Point2{0, 0}, first, second, point ? uint8_t{1} : uint8_t{0}};
  return c;
}

PathCommand* NewTextCommand(const char* text, int32_t value) {
  void* data = nullptr;
  PathCommand* c = NewCommandWith(kPathText, sizeof(PathText), &data);
  if (!c) return nullptr;
  auto* d = static_cast<PathText*>(data);
  if (text) {
    const size_t n = strnlen(text, sizeof(d->text) - 1);
    std::memcpy(d->text, text, n);
    d->text[n] = 0;
  }
  d->value = value;
  return c;
}

PathCommand* NewUserCommand(int32_t tag, void* user, void (*destroy)(void*)) {
  void* data = nullptr;
  PathCommand* c = NewCommandWith(kPathUser, sizeof(PathUserRecord), &data);
  if (c) *static_cast<PathUserRecord*>(data) = PathUserRecord{tag, user, destroy};
  return c;
}

PathCommand* NewCutCommand(KernelLoop* chain) {
  if (!chain) return nullptr;
  auto* c = static_cast<PathCommand*>(KernelAlloc(sizeof(PathCommand)));
  if (!c) return nullptr;
  c->kind = kPathCut;
  c->data = chain;
  return c;
}

void FreePathCommand(PathCommand* command) {
  if (!command) return;
  if (command->kind == kPathCut) {
    FreeLoop(static_cast<KernelLoop*>(command->data));
  } else {
    if (command->kind == kPathUser && command->data) {
      auto* u = static_cast<PathUserRecord*>(command->data);
      if (u->destroy)
        u->destroy(u->user);
      else
        KernelFree(u->user);
    }
    KernelFree(command->data);
  }
  KernelFree(command);
}

void FreePathCommandData(void* command) { FreePathCommand(static_cast<PathCommand*>(command)); }

static ListNode* AddCommand(ToolPath* path, uint8_t front, PathCommand* c) {
  if (!path || !path->commands || !c) {
    FreePathCommand(c);
    return nullptr;
  }
  return ListPush(path->commands, c, front);
}

ListNode* AddPointCommand(ToolPath* path, uint8_t front, uint8_t kind, const Point2* first, const Point2* second) {
  return AddCommand(path, front, NewPointCommand(kind, first, second));
}

ListNode* AddCutCommand(ToolPath* path, uint8_t front, KernelLoop* chain) {
  if (!path || !path->commands) return nullptr;
  return AddCommand(path, front, NewCutCommand(chain));
}

ListNode* AddSegmentCommand(ToolPath* path, uint8_t front, uint8_t kind, const Point2* first, const Point2* second) {
  return AddCommand(path, front, NewSegmentCommand(kind, first, second));
}

ListNode* AddPointIntsCommand(ToolPath* path, uint8_t front, const Point2* point, int32_t first, int32_t second) {
  return AddCommand(path, front, NewPointIntsCommand(point, first, second));
}

ListNode* AddTextCommand(ToolPath* path, uint8_t front, const char* text, int32_t value) {
  return AddCommand(path, front, NewTextCommand(text, value));
}

ListNode* AddUserCommand(ToolPath* path, uint8_t front, int32_t tag, void* user, void (*destroy)(void*)) {
  if (!path || !path->commands) return nullptr;  // the user pointer stays the caller's
  return AddCommand(path, front, NewUserCommand(tag, user, destroy));
}

static int CommandPoint(const PathCommand* c, bool at_end, Point2* out) {
  if (!c || !c->data) return 0;
  if (c->kind == kPathCut) {
    const auto* loop = static_cast<const KernelLoop*>(c->data);
    return at_end ? (LoopEndPoint(loop, out) ? 1 : 0) : (LoopStartPoint(loop, out) ? 1 : 0);
  }
  const auto* d = static_cast<const PathPoints*>(c->data);
  if (c->kind == 0 || c->kind == 1) {
    if (!d->first_given) return 0;
    *out = d->first;
    return 1;
  }
  if (!IsTwoPointKind(c->kind)) return 0;
  const bool second_first = at_end;
  if (second_first ? d->second_given : d->first_given) {
    *out = second_first ? d->second : d->first;
    return 1;
  }
  if (second_first ? d->first_given : d->second_given) {
    *out = second_first ? d->first : d->second;
    return 1;
  }
  return 0;
}

int CommandStartPoint(const PathCommand* command, Point2* out) { return CommandPoint(command, false, out); }
int CommandEndPoint(const PathCommand* command, Point2* out) { return CommandPoint(command, true, out); }

int ToolPathLastPoint(const ToolPath* path, Point2* out) {
  if (!path || !path->commands) return 0;
  for (ListNode* n = ListLast(path->commands); n; n = ListPrev(n))
    if (CommandEndPoint(static_cast<const PathCommand*>(ListNodeData(n)), out)) return 1;
  return 0;
}

int CommandListFirstPoint(const KernelList* commands, Point2* out) {
  if (!commands) return 0;
  for (ListNode* n = ListFirst(commands); n; n = ListNext(n))
    if (CommandStartPoint(static_cast<const PathCommand*>(ListNodeData(n)), out)) return 1;
  return 0;
}

void ReverseToolPath(ToolPath* path) {
  if (!path || !path->commands) return;
  KernelList* reversed = ListCreate();
  if (!reversed) return;
  while (ListFirst(path->commands)) {
    auto* c = static_cast<PathCommand*>(ListFirstData(path->commands));
    ListRemoveFirst(path->commands);
    if (c->kind == 0 || c->kind == 1) {
      c->kind = kPathRetract;
    } else if (c->kind == kPathRetract) {
      c->kind = kPathPlunge;
    } else if (IsTwoPointKind(c->kind)) {
      auto* d = static_cast<PathPoints*>(c->data);
      *d = PathPoints{d->second, d->first, d->second_given, d->first_given};
    } else if (c->kind == kPathCut) {
      ReversePathChain(static_cast<KernelLoop*>(c->data));
    }
    ListPush(reversed, c, 1);
  }
  ListDestroy(path->commands);
  path->commands = reversed;
}

int AppendChainPass(KernelLoop* chain, const Point2* start, KernelEdge* start_edge, const CurveParam* start_param,
                    ToolPath* path) {
  if (!chain || !path) return 0;
  chain->flags = 4;
  if (start_edge && start_param && !RestartLoopAt(chain, start_edge, start_param)) return 0;
  Point2 s;
  if (start)
    s = *start;
  else if (!LoopStartPoint(chain, &s))
    return 0;
  Point2 last;
  bool plunge = true;
  if (ToolPathLastPoint(path, &last)) {
    if (Point2Equal(&last, &s)) {
      plunge = false;
    } else {
      AddPointCommand(path, 0, kPathRetract, &last, nullptr);
      AddPointCommand(path, 0, kPathRapid, &last, &s);
    }
  } else {
    AddPointCommand(path, 0, kPathRapid, nullptr, &s);
  }
  if (plunge) AddPointCommand(path, 0, kPathPlunge, &s, nullptr);
  AddCutCommand(path, 0, chain);
  return 1;
}

int AppendCommandList(ToolPath* path, KernelList* commands) {
  if (!path || !path->commands || !commands) return 0;
  if (!ListFirst(commands)) return 1;
  Point2 last, first;
  const bool has_last = ToolPathLastPoint(path, &last) != 0;
  const bool has_first = CommandListFirstPoint(commands, &first) != 0;
  if (!(has_last && has_first && Point2Equal(&last, &first))) {
    const Point2* l = has_last ? &last : nullptr;
    const Point2* f = has_first ? &first : nullptr;
    AddPointCommand(path, 0, kPathRetract, l, nullptr);
    AddPointCommand(path, 0, kPathRapid, l, f);
    AddPointCommand(path, 0, kPathPlunge, f, nullptr);
  }
  ListConcat(path->commands, commands);
  return 1;
}

int FinishToolPath(ToolPath* path) {
  Point2 last;
  if (!path || !ToolPathLastPoint(path, &last)) return 1;
  const auto* c = static_cast<const PathCommand*>(ListLastData(path->commands));
  if (c && c->kind == kPathRapid) return 1;
  if (!c || c->kind != kPathRetract) AddPointCommand(path, 0, kPathRetract, &last, nullptr);
  AddPointCommand(path, 0, kPathRapid, &last, nullptr);
  return 1;
}

namespace {

void ResetCursor(PathCursor* c) { *c = PathCursor{nullptr, nullptr, kStepReset, nullptr, -1}; }

void SetCode(PathCursor* c, uint8_t code) { c->code = (c->code & ~0xFFu) | code; }

// The cursor on the edge node of a chain.
void StepOntoEdge(PathCursor* c, ListNode* node) {
  const auto* e = static_cast<const KernelEdge*>(node->data);
  c->edge = node;
  c->data = e->curve;
  c->direction = e->direction;
  uint8_t code = kPathCut;
  if (e->curve && e->curve->kind == kCurveLine) {
    code = kStepLine;
  } else if (e->curve && e->curve->kind == kCurveArc) {
    int32_t sense = 0;
    ArcCurveDirection(e->curve, &sense);
    if (e->direction < 0) sense = -sense;
    code = sense > 0 ? kStepArcCcw : sense < 0 ? kStepArcCw : kStepLine;
  }
  SetCode(c, code);
}

}  // namespace

PathCursor* NewPathCursor() {
  auto* c = static_cast<PathCursor*>(KernelAlloc(sizeof(PathCursor)));
  if (c) ResetCursor(c);
  return c;
}

void FreePathCursor(PathCursor* cursor) { KernelFree(cursor); }

int ResetPathCursor(const ToolPath* path, PathCursor* cursor) {
  if (cursor) ResetCursor(cursor);
  return path && path->commands && ListFirst(path->commands) ? 1 : -4;
}

int NextPathStep(const ToolPath* path, PathCursor* cursor) {
  if (!path || !path->commands || !cursor) return 1;
  if (cursor->edge && cursor->edge->next) {
    StepOntoEdge(cursor, cursor->edge->next);
    return 3;
  }
  ListNode* next = cursor->command ? cursor->command->next : ListFirst(path->commands);
  if (!next) return 1;
  cursor->command = next;
  cursor->edge = nullptr;
  const auto* c = static_cast<const PathCommand*>(next->data);
  SetCode(cursor, c->kind);
  if (c->kind != kPathText && c->kind != kPathUser) cursor->data = c->data;
  if (c->kind == kPathCut) {
    const auto* chain = static_cast<const KernelLoop*>(c->data);
    if (ListNode* first = chain ? ListFirst(chain->edges) : nullptr) StepOntoEdge(cursor, first);
  }
  return 3;
}

}  // namespace kernel
