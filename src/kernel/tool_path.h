// Tool paths: the ordered path commands (plunge, retract, rapid, link, cut
// along a chain of edges) that the pocket pass generators produce, the
// queries for where the tool stands, and the moves between chains.
#pragma once

#include <cstdint>

#include "kernel/kernel_list.h"
#include "kernel/loop_records.h"
#include "kernel/point2.h"

namespace kernel {

/// Command kinds the generators make.
inline constexpr uint8_t kPathPlunge = 0;
inline constexpr uint8_t kPathReplunge = 1;
inline constexpr uint8_t kPathRetract = 3;
inline constexpr uint8_t kPathLink = 5;
inline constexpr uint8_t kPathCut = 6;
inline constexpr uint8_t kPathRapid = 7;

/// Point data of a command: the one-point kinds (0, 1, 3) use the first
/// point only; a point whose given flag is 0 is absent.
struct PathPoints {
  Point2 first;
  Point2 second;
  uint8_t first_given;
  uint8_t second_given;
};

/// A command owns its data: PathPoints, or for kind 6 the KernelLoop.
struct PathCommand {
  uint8_t kind;
  void* data;
};

struct ToolPath {
  KernelList* commands;  // PathCommand, owned
  void* user;
  void (*user_free)(void*);
};

ToolPath* NewToolPath();
/// Frees the commands, then the user value through its destructor when both
/// are set. Null is accepted.
void FreeToolPath(ToolPath* path);
int32_t ToolPathCommandCount(const ToolPath* path);

/// A point command (kinds 0, 1, 3) or a two-point command (2, 4, 5, 7, 8,
/// 13); a null point is absent. Null for other kinds or without memory.
PathCommand* NewPointCommand(uint8_t kind, const Point2* first, const Point2* second);
/// A cut along the chain; the command takes the loop.
PathCommand* NewCutCommand(KernelLoop* chain);
void FreePathCommand(PathCommand* command);
void FreePathCommandData(void* command);
/// Appends (or with front set, inserts first) a new command; its node.
ListNode* AddPointCommand(ToolPath* path, uint8_t front, uint8_t kind, const Point2* first, const Point2* second);
ListNode* AddCutCommand(ToolPath* path, uint8_t front, KernelLoop* chain);

/// Where the tool is at the start / end of the command; 1 when written.
int CommandStartPoint(const PathCommand* command, Point2* out);
int CommandEndPoint(const PathCommand* command, Point2* out);
/// The end point of the last command that has one; 0 when none.
int ToolPathLastPoint(const ToolPath* path, Point2* out);
int CommandListFirstPoint(const KernelList* commands, Point2* out);
/// Reverses the command order and every command: plunges become retracts
/// and retracts plunges, two-point kinds swap their points, chains run
/// backwards.
void ReverseToolPath(ToolPath* path);
/// Marks the chain used (flag 4), restarts it at the position when given,
/// and appends what brings the tool to its start (a retract and rapid when
/// the tool stands elsewhere, a rapid without first point on an empty path,
/// then a plunge) and the chain itself (taken). 0 when the restart fails
/// (nothing appended).
int AppendChainPass(KernelLoop* chain, const Point2* start, KernelEdge* start_edge, const CurveParam* start_param,
                    ToolPath* path);
/// Ends the path with a retract (unless there is one) and a rapid without
/// destination, unless it ends in a rapid already. Always 1.
int FinishToolPath(ToolPath* path);

}  // namespace kernel
