#pragma once
// The parts of a native element record after its header (strings, then the
// body with curve points or hatch segments), shared by the drawing files of
// versions 8 and 7 and the element clipboard files, and a snapshot that
// takes a drawing back to where it was before a failed read.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/drawing_spec.h"
#include "document/element_records.h"
#include "document/page_records.h"
#include "platform/safe_save.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
}  // namespace platform

namespace qz {

class TMDIChild;

using ElementStrings = std::array<std::string, 3>;

/// Longest string a 16-bit length can announce.
inline constexpr std::size_t kMaxStoredString = 32767;

/// The element's three strings as stored (cut to kMaxStoredString bytes).
ElementStrings StoredStrings(const TMDIChild& doc, const tgDrawBase& rec);

/// How many leading (x, y) pairs of a kind's body are positions, which the
/// element clipboard stores relative to its base point (curves and
/// hatchings move their points instead); 0 for kinds without positions.
int PositionPairCount(int kind);

/// Writes the non-empty strings (text and NUL each) and the body: the kind's
/// fixed part, then the points of a curve or the segments of a hatching,
/// every position less (dx, dy). False, with only the strings written, for
/// a kind that has no body.
bool WriteElementPayload(platform::BinaryWriter& out, const TMDIChild& doc, const tgDrawBase& rec,
                         const ElementStrings& strings, double dx = 0.0, double dy = 0.0);

/// Reads the strings announced by `lengths` (n + 1 bytes for n > 0; with
/// `minusOneIsNone` -1 reads nothing as well). False for a negative length
/// or a short read.
bool ReadElementStrings(platform::BinaryReader& in, const std::int16_t lengths[3],
                        bool minusOneIsNone, ElementStrings& strings);

/// What reading a body gave.
enum class BodyResult { Ok, UnknownKind, Damaged };

/// How a body is read.
struct BodyReadOptions {
  /// Adds 1.0 to the x of a curve point that lies on the point before it.
  bool ShiftCoincidentPoints = true;
  /// Added to every position (the paste point of the clipboard).
  double Dx = 0.0, Dy = 0.0;
};

/// Reads the body of `rec` (whose Kind is set) into it: fixed part, then a
/// new curve point block or hatch segment list in `doc`. UnknownKind reads
/// nothing; Damaged for a short read or an impossible count.
BodyResult ReadElementBody(platform::BinaryReader& in, TMDIChild& doc, tgDrawBase& rec,
                           const BodyReadOptions& options);

/// The conversions every native reader applies to an element read: full-turn
/// arcs become 0 to 2 pi, a symbol name gets the extension ".QS7", a text
/// height is cut to 4 decimals.
void ApplyReadConversions(tgDrawBase& rec, ElementStrings& strings);

/// True when a point, symbol, line, circle or arc lies outside the range
/// the drawing keeps (or holds a value that is not a number).
bool OutOfRange(const tgDrawBase& rec);

/// The state of a drawing before a read: Restore takes it back, so a read
/// that fails leaves nothing of itself behind.
class DocumentSnapshot {
 public:
  explicit DocumentSnapshot(TMDIChild& doc);
  void Restore();

 private:
  TMDIChild& doc_;
  std::int32_t elements_, strings_, group_, page_, layer_;
  std::size_t curves_, hatches_;
  std::vector<tgPage> pages_;
  DrawingSpec drawing_header_;
  std::string caption_;
  std::uint8_t modified_;
};

/// What a read left out, told once at its end: records of kinds it does
/// not know (skipped, never kept) and elements out of range (deleted).
struct ReadReport {
  int Unknown = 0;       // records of an unknown kind
  int FirstUnknown = 0;  // number (from 1) of the first such record
  int Removed = 0;       // elements deleted by the range check

  void NoteUnknown(int record) {
    if (Unknown++ == 0) FirstUnknown = record;
  }
  /// One message box for all of it ("<unknownText> Count : n Lines : first",
  /// then "不良要素 n個を削除しました。"); nothing when nothing was left out.
  void Show(std::string_view unknownText) const;
};

/// Marks deleted every live element from `first` on that is out of range;
/// returns how many.
int DeleteOutOfRange(TMDIChild& doc, std::int32_t first);

/// Shows why `path` cannot be saved (read-only file, a name that cannot be
/// a file name, a folder that is not there) and returns true; false, and
/// nothing shown, when it may be written.
bool SaveTargetRefused(std::string_view path);
/// The same for a target checked once before: its answer is shown, nothing
/// is checked again.
bool SaveTargetRefused(const platform::SaveTarget& target);

/// Why `path` cannot be saved (the text SaveTargetRefused shows), or empty.
std::string SaveTargetProblemText(std::string_view path);
/// The text of a save problem; empty for none.
std::string SaveProblemText(platform::SaveProblem problem);
/// Why a write failed, from the system's error number (disk full, no
/// permission, read-only disk, ...); empty for 0.
std::string SaveFailureReason(int error);
/// Says that `path` could not be written and why (the reason of `error`,
/// when there is one); the path is shown when it can be shown whole.
void ShowSaveFailed(std::string_view path, int error);

/// Status-bar panel 10 shows the group counter ("G %d").
void ShowGroupCounter(TMDIChild& doc);
/// The message for a file that ends inside a record or holds impossible values.
void ShowDamagedFile(std::string_view path);
/// A message box with the error icon and the main window's title.
void ShowReadError(std::string_view text);
/// Hourglass on or off through the window's hook.
void SetBusy(TMDIChild& doc, bool busy);

}  // namespace qz
