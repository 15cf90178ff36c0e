#pragma once
// The drawing's element record (tgDrawBase, 104 bytes) with its per-kind
// body layouts, and the side records of curves and hatchings. The body from
// byte 32 is a file format (native drawings, the element clipboard), so the
// offsets below are binding; the 104-byte image of a record is produced and
// read field by field (PutElementImage / GetElementImage), never by copying
// the struct.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz {

/// The `Kind` byte of an element record.
enum ElementKind : std::uint8_t {
  EK_POINT = 0,
  EK_LINE = 1,
  EK_CIRCLE = 2,
  EK_ARC = 3,
  EK_SYMBOL = 4,
  EK_ELLIPSE = 5,
  EK_CURVE = 6,
  EK_HATCH = 7,
  EK_DIM_LINEAR = 16,
  EK_DIM_DIAMETER = 17,
  EK_DIM_LEADER = 18,
  EK_DIM_RADIUS = 19,
  EK_DIM_CHAMFER = 21,
  EK_DIM_ANGLE = 22,
  EK_DIM_COORDINATE = 23,
  EK_DIM_BASELINE = 24,
  EK_DIM_RUNNING = 25,
  EK_TEXT = 32,
  EK_LEADER_TEXT = 33,
  EK_ARROW = 34,
  EK_ARROW2 = 35,
  EK_ARROW3 = 36,
  EK_BALLOON = 37,
  EK_GEOM_TOLERANCE = 38,
  EK_MULTI_TEXT = 39,
  EK_ROUGHNESS_MARK = 48,
  EK_FINISH_MARK = 49,
  EK_FILE_ONLY_50 = 50,
  EK_IMAGE = 64,
};

/// A point of two doubles.
struct tgDPoint {
  double x;
  double y;
};
static_assert(sizeof(tgDPoint) == 16);

/// The control points of one curve element (only the element's count are meaningful).
struct tgP100 {
  tgDPoint p[100];
};
static_assert(sizeof(tgP100) == 1600);

/// One hatch segment.
struct tgP2 {
  double x1, y1, x2, y2;
};
static_assert(sizeof(tgP2) == 32);

/// The segment list of one hatching element.
using tgP2Array = std::vector<tgP2>;

// ---- Per-kind bodies. Each starts at record offset 32; the comment gives the
// record offset of each field.

struct PointBody {  // kind 0
  double X, Y;      // 32, 40
};
struct LineBody {         // kind 1
  double X1, Y1, X2, Y2;  // 32, 40, 48, 56
};
struct ArcBody {                // kinds 2 and 3
  double Cx, Cy, R;             // 32, 40, 48
  double StartAngle, EndAngle;  // 56, 64 (a circle: 0 and 2 pi)
};
struct SymbolBody {             // kind 4; Str1 = symbol name
  double X, Y, Angle, Scale;    // 32, 40, 48, 56
};
struct EllipseBody {                 // kind 5
  double Cx, Cy, Rotation;           // 32, 40, 48
  double LengthX, LengthY;           // 56, 64: full axis lengths
  double StartParam, EndParam;       // 72, 80
};
struct CurveBody {         // kind 6
  std::int32_t Block;      // 32: index into CurveBlocks
  std::int32_t Count;      // 36: 1-100
  std::uint8_t Closed;     // 40
  std::uint8_t Reserved[3];  // 41-43
};
struct HatchBody {         // kind 7
  std::int32_t Block;      // 32: index into HatchBlocks
  std::int32_t Count;      // 36: segment count
};
struct LinearDimBody {              // kind 16
  double X, Y;                      // 32, 40: dimension line location
  double X1, Y1, X2, Y2;            // 48-79: measured points
  double Direction;                 // 80: extension line direction
  std::int8_t Oblique;              // 88: whole degrees
  std::uint8_t Arrow1, Arrow2;      // 89, 90
  std::uint8_t HideExt1, HideExt2;  // 91, 92
  std::uint8_t Slant;               // 93
  std::uint8_t Reserved[2];         // 94-95
};
struct DiameterDimBody {        // kinds 17 and 18
  double X, Y;                  // 32, 40: position point
  double Cx, Cy, R;             // 48, 56, 64: measured circle
  std::uint8_t Arrow1, Arrow2;  // 72, 73
  std::uint8_t Slant;           // 74
};
struct RadiusDimBody {       // kind 19
  double X, Y;               // 32, 40
  double Cx, Cy, R;          // 48, 56, 64
  double LeaderStart;        // 72: 0 for a full leader
  std::uint8_t Arrow;        // 80
  std::uint8_t Inside;       // 81
  std::uint8_t Slant;        // 82
};
struct ChamferDimBody {      // kind 21
  double X, Y;               // 32, 40
  double X1, Y1, X2, Y2;     // 48-79: chamfer line
  std::uint8_t Arrow;        // 80
  std::uint8_t Slant;        // 81
};
struct AngleDimBody {                 // kind 22
  double V[8];                        // 32-95
  std::uint8_t Arrow1, Arrow2;        // 96, 97
  std::uint8_t HideExt1, HideExt2;    // 98, 99
  std::uint8_t Slant;                 // 100
};
struct CoordinateDimBody {   // kind 23; Str2 = Y label, Str3 = X label
  double V[4];               // 32-63
  std::uint8_t Arrow;        // 64
  std::uint8_t Slant;        // 65
};
struct BaselineDimBody {     // kinds 24 and 25
  double V[6];               // 32-79
  std::uint8_t Slant;        // 80
};
struct TextBody {                  // kind 32; Str1 text, Str2 font or -1
  double X, Y, Angle, Size;        // 32, 40, 48, 56
  std::uint8_t Slant;              // 64
};
struct LeaderTextBody {      // kind 33; Str1 note text
  double V[4];               // 32-63: leader point, note position
  std::uint8_t Arrow;        // 64
  std::uint8_t Slant;        // 65
};
struct ArrowBody {           // kinds 34 (4 doubles), 35 (6), 36 (8)
  double V[8];               // 32-95
  std::uint8_t Arrow;        // 96
};
struct BalloonBody {         // kind 37; Str1 text
  double V[5];               // 32-71: leader point, centre, radius
  std::uint8_t Arrow;        // 72
  std::uint8_t Slant;        // 73
};
struct GeomToleranceBody {   // kind 38; Str1 text
  double V[6];               // 32-79: leader point, bend point, frame position
  std::uint8_t Symbol;       // 80
  std::uint8_t Arrow;        // 81
  std::uint8_t Slant;        // 82
};
struct MultiTextBody {              // kind 39; Str1 text, Str2 font or -1
  double X, Y, Angle, Size;         // 32, 40, 48, 56
  double SizeAtCreation;            // 64
  std::int32_t LongestLine;         // 72: bytes
  std::int32_t LineCount;           // 76
  std::uint8_t Align;               // 80: 0 left, 1 centre, 2 right
  std::uint8_t Slant;               // 81
};
struct MarkBody {            // kinds 48 and 49; finish: Str1 main, Str2 lower, Str3 upper
  double X, Y;               // 32, 40: mark position
  double X1, Y1, X2, Y2;     // 48-79: the line it stands on
  double Factor;             // 80: 1.0 at creation
  std::uint8_t MarkType;     // 88
  std::uint8_t Byte89;       // 89
};
struct ImageBody {           // kind 64; Str1 picture path
  double X1, Y1, X2, Y2;     // 32-63
  std::int32_t Dpi;          // 64
  std::int32_t WidthPx;      // 68
  std::int32_t HeightPx;     // 72
};

/// One element record. Value-initialise (`tgDrawBase{}`) for a zero-filled record.
struct tgDrawBase {
  std::uint8_t Kind;          // 0: ElementKind
  std::uint8_t Color;         // 1: pen number 0-15 (images 26)
  std::uint8_t LineType;      // 2: 0-6
  std::uint8_t Width;         // 3: 1-3 (0 for symbols and texts)
  std::int16_t Page;          // 4
  std::int16_t Layer;         // 6
  std::int16_t Group;         // 8: 0 = not grouped
  std::int32_t Str1;          // 12: string index, -1 none
  std::int32_t Str2;          // 16
  std::int32_t Str3;          // 20
  std::uint8_t Trapped;       // 24
  std::uint8_t Deleted;       // 25
  std::uint8_t Shown;         // 26: visible when last drawn
  std::uint8_t WorkMark;      // 27
  std::uint8_t StretchMark1;  // 28
  std::uint8_t StretchMark2;  // 29
  union {
    std::uint8_t Body[72];  // 32-103
    double D[9];            // the body as doubles (D[0] at offset 32)
    PointBody Point;
    LineBody Line;
    ArcBody Arc;  // also circles
    SymbolBody Symbol;
    EllipseBody Ellipse;
    CurveBody Curve;
    HatchBody Hatch;
    LinearDimBody LinearDim;
    DiameterDimBody DiameterDim;  // also leader dimensions (18)
    RadiusDimBody RadiusDim;
    ChamferDimBody ChamferDim;
    AngleDimBody AngleDim;
    CoordinateDimBody CoordinateDim;
    BaselineDimBody BaselineDim;  // also running dimensions (25)
    TextBody Text;
    LeaderTextBody LeaderText;
    ArrowBody Arrow;  // kinds 34-36
    BalloonBody Balloon;
    GeomToleranceBody GeomTolerance;
    MultiTextBody MultiText;
    MarkBody Mark;  // kinds 48 and 49
    ImageBody Image;
  };
};
static_assert(sizeof(tgDrawBase) == 104);
static_assert(offsetof(tgDrawBase, Body) == 32);

/// Geometry handed to the dimension adders, in the order of the kind's body:
/// its doubles (Values[0] goes to offset 32), then its flag bytes, which land
/// right after the kind's doubles. Each kind uses only its own counts.
struct DimGeometry {
  double Values[8] = {};
  std::uint8_t Flags[8] = {};
};

/// Size in bytes of a whole record image.
inline constexpr std::size_t kElementImageSize = 104;
/// Offset of the body in a record.
inline constexpr std::size_t kElementBodyOffset = 32;

/// The number of body bytes (from offset 32) the native file carries for a
/// kind; -1 for a value that is no element kind.
int ElementFileBodySize(int kind);

/// True for the values the Kind byte may hold.
bool IsElementKind(int kind);

/// The kind's name in the element dump ("LINE", ...), or nullptr where it has none.
const char* ElementDumpName(int kind);

/// Writes the 104-byte little-endian image of a record (header fields and
/// the body's typed fields by value, reserved and unused body bytes as they lie).
void PutElementImage(const tgDrawBase& rec, std::uint8_t* out);
std::array<std::uint8_t, kElementImageSize> ElementImage(const tgDrawBase& rec);

/// Reads a record from its 104-byte little-endian image.
tgDrawBase GetElementImage(const std::uint8_t* in);

/// Writes the kind's file body (ElementFileBodySize bytes from offset 32) of
/// a record; returns the number of bytes written, 0 for an unknown kind.
int PutElementFileBody(const tgDrawBase& rec, std::uint8_t* out);
/// Reads a file body of `size` bytes into the body of `rec` (its Kind must be
/// set); bytes past the kind's file body are left as they were. False when
/// `size` does not match the kind.
bool GetElementFileBody(tgDrawBase& rec, const std::uint8_t* in, int size);

}  // namespace qz
