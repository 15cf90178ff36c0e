// Tool paths: the ordered path commands (plunge, retract, rapid, link, cut
// along a chain of edges) that the pocket pass generators produce, the
// queries for where the tool stands, and the moves between chains.
#pragma once

#include <cstdint>

#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_records.h"
#include "kernel/base/point2.h"

namespace kernel {

/// Command kinds the generators make.
inline constexpr uint8_t kPathPlunge = 0;
inline constexpr uint8_t kPathReplunge = 1;
inline constexpr uint8_t kPathRetract = 3;
inline constexpr uint8_t kPathLink = 5;
inline constexpr uint8_t kPathCut = 6;
inline constexpr uint8_t kPathRapid = 7;
/// Command kinds for callers' own records: two points always given (14,
/// 15), a point with two integers (16), a text with an integer (17), a
/// user record (18).
inline constexpr uint8_t kPathSegmentA = 14;
inline constexpr uint8_t kPathSegmentB = 15;
inline constexpr uint8_t kPathPointInts = 16;
inline constexpr uint8_t kPathText = 17;
inline constexpr uint8_t kPathUser = 18;
/// Step codes of the path cursor besides the command kinds.
inline constexpr uint8_t kStepLine = 10;
inline constexpr uint8_t kStepArcCcw = 11;
inline constexpr uint8_t kStepArcCw = 12;
inline constexpr uint8_t kStepReset = 20;

/// Point data of a command: the one-point kinds (0, 1, 3) use the first
/// point only; a point whose given flag is 0 is absent.
struct PathPoints {
  Point2 first;
  Point2 second;
  uint8_t first_given;
  uint8_t second_given;
};

/// Data of kind 16.
struct PathPointInts {
  Point2 point;
  int32_t first;
  int32_t second;
  uint8_t given;
};

/// Data of kind 17: at most 127 characters and the terminating zero.
struct PathText {
  char text[128];
  int32_t value;
};

/// Data of kind 18; the destructor (or, without one, the kernel allocator)
/// frees the user pointer with the command.
struct PathUserRecord {
  int32_t tag;
  void* user;
  void (*destroy)(void*);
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
/// Kinds 14 and 15: both points are copied; null when either is missing.
PathCommand* NewSegmentCommand(uint8_t kind, const Point2* first, const Point2* second);
/// Kind 16: the point (absent for null) and two integers.
PathCommand* NewPointIntsCommand(const Point2* point, int32_t first, int32_t second);
/// Kind 17: the text (cut to 127 characters; null reads as empty) and an integer.
PathCommand* NewTextCommand(const char* text, int32_t value);
/// Kind 18: tag, user pointer and its destructor (may be null).
PathCommand* NewUserCommand(int32_t tag, void* user, void (*destroy)(void*));
/// A cut along the chain; the command takes the loop.
PathCommand* NewCutCommand(KernelLoop* chain);
void FreePathCommand(PathCommand* command);
void FreePathCommandData(void* command);
/// Appends (or with front set, inserts first) a new command; its node.
ListNode* AddPointCommand(ToolPath* path, uint8_t front, uint8_t kind, const Point2* first, const Point2* second);
ListNode* AddCutCommand(ToolPath* path, uint8_t front, KernelLoop* chain);
ListNode* AddSegmentCommand(ToolPath* path, uint8_t front, uint8_t kind, const Point2* first, const Point2* second);
ListNode* AddPointIntsCommand(ToolPath* path, uint8_t front, const Point2* point, int32_t first, int32_t second);
ListNode* AddTextCommand(ToolPath* path, uint8_t front, const char* text, int32_t value);
ListNode* AddUserCommand(ToolPath* path, uint8_t front, int32_t tag, void* user, void (*destroy)(void*));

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
/// Moves the commands of the list to the end of the path (the list is left
/// empty). When the path's last position and the list's first position do
/// not both exist and agree within the coarse tolerance, a retract at the
/// last position, a rapid from it to the first position and a plunge there
/// come first (each point absent when there is none). An empty list adds
/// nothing. 1, or 0 for a null path or list.
int AppendCommandList(ToolPath* path, KernelList* commands);
/// Ends the path with a retract (unless there is one) and a rapid without
/// destination, unless it ends in a rapid already. Always 1.
int FinishToolPath(ToolPath* path);

/// A step cursor over a tool path: every command in order, and inside a
/// cut every edge of its chain.
struct PathCursor {
  ListNode* command;  // PathCommand node, null before the first step
  ListNode* edge;     // KernelEdge node inside a cut, else null
  uint32_t code;      // low byte: kStepReset, the command kind or an edge's step code
  void* data;         // the command's data record, or the edge's curve
  int32_t direction;  // the edge's direction, -1 after a reset
};

/// A cursor in the reset state; null without memory.
PathCursor* NewPathCursor();
void FreePathCursor(PathCursor* cursor);
/// Puts the cursor into the reset state; -4 when the path has no commands, else 1.
int ResetPathCursor(const ToolPath* path, PathCursor* cursor);
/// Moves to the next edge of the current chain or else to the next command
/// (a cut is entered at its first edge). The code becomes the command's
/// kind and the data its record (kinds 17 and 18 keep the data as it was);
/// an edge gives its curve, its direction and 10 for a line, 11 or 12 for
/// an arc travelled counter-clockwise or clockwise (10 when the arc has no
/// sense), 6 for other curves. 3 after a step, 1 when the path is exhausted.
int NextPathStep(const ToolPath* path, PathCursor* cursor);

}  // namespace kernel
