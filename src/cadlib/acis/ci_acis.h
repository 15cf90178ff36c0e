#pragma once
// ACIS solids: binary ACIS data (SAB) turned into SAT text, the SAT reader
// (decoding of the scrambled form drawings store, records, pointers and
// values), the boundary representation it builds (bodies down to edges,
// with their surfaces and curves) and the ACIS entities of the drawing,
// shown as the wireframe of their edges.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

// ---------------------------------------------------------------------------
// SAB to SAT

/// True for data longer than and starting with "ACIS BinaryFile" (or
/// "ASM BinaryFile4", the form of later releases).
bool IsSatBinaryFile(const std::string& data);

class TciSATBinToTxtConv {
 public:
  TciSATBinToTxtConv() = default;
  explicit TciSATBinToTxtConv(const std::string& data) { Init(data); }
  /// Takes the bytes when they are SAB data, else keeps no input.
  void Init(const std::string& data);
  void Clear();
  /// The records from the first body on, one line each, after the line
  /// "ACIS File Header"; false without input or without a body.
  bool Convert(char delimiter, char terminator);
  /// The lines joined with CR LF.
  std::string GetText() const;
  std::string GetSatString(int index) const;
  int GetSatStringCount() const { return int(lines_.size()); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  bool Eof() const { return pos_ >= input_.size(); }
  uint8_t GetByte();
  std::string GetBytes(std::size_t n);
  std::string ProcessStr();
  std::string input_;
  std::size_t pos_ = 0;
  char delimiter_ = ' ';
  char terminator_ = '#';
  std::vector<std::string> lines_;
};

// ---------------------------------------------------------------------------
// The boundary representation

enum TciBrepEntities : uint8_t {
  seBrepEntity, sBrepEntityTopology, seBrepEntityGeometry, seConeSurface, sePlaneSurface,
  seSphereSurface, seTorusSurface, seExactSplineSurface, seEllipsCurve, seExactCurve,
  seBs3Curve, seStraightCurve, seHelixCurve
};

/// How an interval is bounded; the reader keeps the marks below instead.
enum TciBrepIntervalType : uint8_t { itUnknown, itFinite, itFiniteBelow, itFiniteAbove, itInfinite };

/// Unbounded ends of an interval.
constexpr double cnstBrepUnboundedBelow = 4.9406564584124654E-324;
constexpr double cnstBrepUnboundedAbove = 1.7E308;

/// Every object of the boundary representation answers its kind.
struct TciEntityBrep {
  virtual ~TciEntityBrep() = default;
  virtual TciBrepEntities GetBrepEntType() const { return seBrepEntity; }
};

// ---- Geometry

struct TciBrepEntityGeometry : TciEntityBrep {};
struct TciBrepSurface : TciBrepEntityGeometry {};
struct TciBrepPlaneSurface : TciBrepSurface {
  TFPoint Root, Normal, UDirection;
  bool ReverseV = false;
  TciBrepEntities GetBrepEntType() const override { return sePlaneSurface; }
};
struct TciBrepInterval : TciBrepEntityGeometry {
  double Start = cnstBrepUnboundedBelow, End = cnstBrepUnboundedAbove;
};
struct TciBrepCurve : TciBrepInterval {};
struct TciBrepEllipsCurve : TciBrepCurve {
  TFPoint Center, MajorAxis, Normal;
  double Ratio = 1;
  TciBrepEntities GetBrepEntType() const override { return seEllipsCurve; }
};
struct TciBrepStraightCurve : TciBrepCurve {
  TFPoint Direction, Root;
  TciBrepEntities GetBrepEntType() const override { return seStraightCurve; }
};
/// A helix edge is not read (its face loses its surface); the kind is
/// still told apart.
struct TciBrepHelixCurve : TciBrepCurve {
  TciBrepEntities GetBrepEntType() const override { return seHelixCurve; }
};
/// A curve in a surface's parameter plane; not read.
struct TciBrepBs2Curve : TciBrepCurve {};
struct TciBrepBs3Curve : TciBrepCurve {
  /// Closure: the index in "open", "closed", "periodic", -1 for any other
  /// word.
  int32_t Degree = 0, Closure = -1;
  std::vector<TFPoint> Controls;
  std::vector<double> Knots;
  /// One per knot.
  std::vector<int32_t> Multiplicities;
  /// One per control point for a rational curve, else empty.
  std::vector<double> Weights;
  TciBrepEntities GetBrepEntType() const override { return seBs3Curve; }
};
/// An "intcurve-curve" record.
struct TciBrepIntCurve : TciBrepCurve {};
/// An intcurve given by its B-spline (subtypes "exactcur", "surfintcur",
/// "int_int_cur").
struct TciBrepExactCurve : TciBrepIntCurve {
  TciBrepBs3Curve Spline;
  TciBrepEntities GetBrepEntType() const override { return seExactCurve; }
};
struct TciBrepConeSurface : TciBrepSurface {
  TciBrepEllipsCurve Base;
  double CosHalfAngle = 1, SinHalfAngle = 0, UScale = 1;
  bool Reversed = false;
  TciBrepEntities GetBrepEntType() const override { return seConeSurface; }
};
struct TciBrepSphereSurface : TciBrepSurface {
  TFPoint Center, UDirection, Pole;
  double Radius = 0;
  bool ReverseV = false;
  TciBrepEntities GetBrepEntType() const override { return seSphereSurface; }
};
struct TciBrepTorusSurface : TciBrepSurface {
  TFPoint Center, Normal, UDirection;
  double MajorRadius = 0, MinorRadius = 0;
  bool ReverseV = false;
  TciBrepEntities GetBrepEntType() const override { return seTorusSurface; }
};
/// One direction (U or V) of a B-spline surface.
struct TciBrepBs3Surface : TciBrepSurface {
  /// Closure: the index in "open", "closed", "periodic", "unknown";
  /// singularity: the index in "none", "low", "high", "both"; -1 for any
  /// other word.
  int32_t Degree = 0, Closure = -1, Singularity = -1;
  /// As many as the surface has control points in this direction; the
  /// points themselves are the surface's (default points here).
  std::vector<TFPoint> Controls;
  std::vector<double> Knots;
  /// One per knot.
  std::vector<int32_t> Multiplicities;
  /// Not filled by the reader.
  std::vector<double> Values;
};
struct TciBrepSplineSurface : TciBrepSurface {};
/// A "spline-surface" of subtype "exactsur".
struct TciBrepExactSplineSurface : TciBrepSplineSurface {
  TciBrepBs3Surface U, V;
  /// U count times V count points, in the order read.
  std::vector<TFPoint> Controls;
  /// One per control point for a rational surface ("nurbs"), else empty.
  std::vector<double> Weights;
  TciBrepEntities GetBrepEntType() const override { return seExactSplineSurface; }
};

// ---- Topology

struct TciEntityBrepTopology : TciEntityBrep {
  /// The object whose Add made this one.
  TciEntityBrepTopology* Owner = nullptr;
  bool Reversed = false;
  std::vector<std::unique_ptr<TciEntityBrepTopology>> Children;
  template <class T>
  T* Add() {
    auto* t = new T;
    t->Owner = this;
    Children.emplace_back(t);
    return t;
  }
  int Count() const { return int(Children.size()); }
  template <class T>
  T* Child(int i) const { return dynamic_cast<T*>(Children[std::size_t(i)].get()); }
};
/// A second list of objects (no owner is set on them).
struct TciEntityBrepTwo : TciEntityBrepTopology {
  std::vector<std::unique_ptr<TciEntityBrepTopology>> Second;
  template <class T>
  T* AddTwo() {
    auto* t = new T;
    Second.emplace_back(t);
    return t;
  }
};
/// And a third.
struct TciEntityBrepThree : TciEntityBrepTwo {
  std::vector<std::unique_ptr<TciEntityBrepTopology>> Third;
  template <class T>
  T* AddThree() {
    auto* t = new T;
    Third.emplace_back(t);
    return t;
  }
};
struct TciBrepVertices : TciEntityBrepTopology {};
struct TciBrepEdge : TciEntityBrepTopology {
  TFPoint StartPoint, EndPoint;
  double StartParam = 0, EndParam = 0;
  std::unique_ptr<TciBrepCurve> Curve;
  /// The wireframe entity made from this edge (owned by the ACIS entity).
  TciDXFEntity* Wire = nullptr;
};
struct TciBrepCoEdge : TciEntityBrepTopology {};
struct TciBrepLoop : TciEntityBrepTopology {};
struct TciBrepWire : TciBrepLoop {};
struct TciBrepFace : TciEntityBrepTopology {
  std::unique_ptr<TciBrepSurface> Surface;
};
struct TciBrepSubShell : TciEntityBrepTwo {};
/// Faces as children, wires in the second list, subshells in the third.
struct TciBrepShell : TciEntityBrepThree {
  TciBrepWire* AddWire() { return AddTwo<TciBrepWire>(); }
  TciBrepSubShell* AddSubShell() { return AddThree<TciBrepSubShell>(); }
};
struct TciBrepLump : TciEntityBrepTopology {};
struct TciBody : TciEntityBrepTopology {
  TFMatrix Matrix;
  double Scale = 1;
};
struct TciBrepRoot : TciEntityBrep {
  std::vector<std::unique_ptr<TciBody>> Bodies;
};

// ---------------------------------------------------------------------------
// ACIS entities

/// A REGION, BODY or 3DSOLID: the SAT text, and once loaded its boundary
/// representation and the wireframe of its edges as children.
class TciDXFACISEntity : public TciDXFGroup {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFACISEntity() override;
  /// The SAT text, one record per line.
  std::vector<std::string> ProprietaryData;
  /// Set when the lines are plain SAT text, clear for the scrambled form
  /// drawings store.
  bool PlainText = false;
  char Separator = ' ';
  char Terminator = '#';
  /// Set by a load of a whole SAT or SAB stream as such.
  bool StandAlone = false;
  /// The kind the drawing gave a surface read as a region ("SURFACE",
  /// "PLANESURFACE"); empty for the entity's own kind.
  std::string DxfName;
  /// SAB is converted to SAT; other bytes are SAT text. Empty data leaves
  /// the lines as they were.
  void LoadFromStream(const std::string& data, bool standAlone);
  /// The file's bytes as a whole stream (space and "#" as separator and
  /// terminator); false when it cannot be read.
  bool LoadFromFile(const std::string& path);
  void LoadFromMemory(const void* data, std::size_t size, bool standAlone) {
    LoadFromStream(std::string(static_cast<const char*>(data), size), standAlone);
  }
  /// The source's attributes, lines and their form; parsed again when
  /// loaded.
  void AssignEntity(const TciDXFACISEntity& source);
  /// Copies the lines and drops the parsed representation.
  void SetProprietaryData(const std::vector<std::string>& lines);
  void Clear(bool free) override;
  /// The added-entities group refers to the wireframe (never made here).
  bool GroupExists() const override { return true; }
  const TciBrepRoot* Root() const { return root_.get(); }
  /// Parses once (until the data is replaced), then loads the children,
  /// which take the entity's layer, colour and line weight.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The entity's colour, and every child's.
  void SetColorCAD(const TciColorCAD& c) override;
  /// The faces handed to a mesh builder, in the order they were meshed (a
  /// face's place is its face index); empty without a mesh builder.
  const std::vector<const TciBrepFace*>& MeshedFaces() const { return meshedFaces_; }
  /// The walk meets the wireframe: each edge entity in turn.
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;

 private:
  std::unique_ptr<TciBrepRoot> root_;
  std::vector<const TciBrepFace*> meshedFaces_;
};

/// A region is never meshed: it loads with the mesh builder's call lock
/// set.
class TciDXFRegion : public TciDXFACISEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  void LoadedInternal(TciDXFConverter* conv) override;
};
class TciDXFBody : public TciDXFACISEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};
class TciDXF3dSolid : public TciDXFACISEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

// ---------------------------------------------------------------------------
// The SAT reader

struct TciSATFileHeader {
  int32_t Version = 200, WrittenVersion = 0, RecordCount = 0, BodyCount = 0, History = 0;
};

class TciSATParser {
 public:
  explicit TciSATParser(TciDXFConverter* conv) : conv_(conv) {}
  /// Reads the entity's bodies into its root; the final status.
  bool Parse(TciDXFACISEntity* entity, TciBrepRoot* root);

  // Text preparation (public for the reader's own tests).
  /// Decodes one line of the scrambled form.
  static std::string DecodeLine(const std::string& line);
  bool Prepare(bool standAlone);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
  const std::vector<int32_t>& BodyLines() const { return bodyLines_; }
  const TciSATFileHeader& GetFileHeader() const { return header_; }
  int32_t GetVersion() const { return header_.Version; }

  // Record access.
  bool GetStatus() const { return status_; }
  void SetStatus(bool s) { status_ = s; }
  int32_t GetErrorData() {
    status_ = false;
    return int32_t(0x80000001);
  }
  std::string GetSATString(int index);
  int GetSATStringsCount() const { return int(lines_.size()); }
  /// As `GetSATString`, the status left alone, and with a delimiter other
  /// than a space every delimiter of the line a space.
  std::string GetSATStringsClear(int index) const;
  std::string GetNameValueOfString(int index);
  /// The status becomes whether the line's record name is one of the
  /// names (exact, case kept); the index comes back unchanged.
  int CheckSatName(int index, const std::vector<std::string>& names);
  /// The position just after the first occurrence of the word in the
  /// text, 0 when it does not occur.
  static std::size_t GetPosNext(const std::string& word, const std::string& text);
  /// Every delimiter of the lines becomes the character, which is the
  /// delimiter from then on.
  void ChangeDelimiter(char delimiter);
  char Delimiter() const { return delimiter_; }
  int CheckIndex(int n) const { return n >= 2 && header_.Version < 200 ? n - 1 : n; }
  int32_t PtRecFindByIndex(int index, int position, const std::vector<std::string>& names,
                           int mode, bool allowSelf, bool checking);
  std::string GetStrWithDataValues(int index, int n);
  std::string GetSubString(const std::string& text, int n) const;
  std::string GetContentData(int index);
  int GetReversed(int index, const std::string& word);
  /// The next token (empty when no delimiter follows) and the characters
  /// taken.
  std::string ReadParam(const std::string& text, std::size_t from, std::size_t& count) const;
  double ReadFloat(const std::string& text, std::size_t& pos) const;
  int32_t ReadInteger(const std::string& text, std::size_t& pos) const;
  std::string ReadString(const std::string& text, std::size_t& pos) const;
  /// The next token as a value: -1 when no token is left (the position
  /// stays); else the position moves past it and the answer is 1 for a
  /// token that converts, 0 for one that does not (the value is then 0).
  int ReadParamAsString(const std::string& text, std::size_t& pos, std::string& value) const;
  int ReadParamAsFloat(const std::string& text, std::size_t& pos, double& value) const;
  int ReadParamAsInteger(const std::string& text, std::size_t& pos, int32_t& value) const;
  TFPoint ReadFPoint(const std::string& text, std::size_t& pos) const;
  void ReadInterval(const std::string& text, std::size_t& pos, double& start, double& end) const;
  TFPoint GetPoint(int index);
  TFPoint GetVertex(int index);

 private:
  void LoadHeader(const std::vector<std::string>& header);
  int PtRecPos(const std::string& line, int n) const;
  bool NameTest(int target, const std::vector<std::string>& names, int mode);
  /// Counts a step of a walk; false (status cleared) past the bound.
  bool Step();

  int32_t MakeBody(int record);
  int32_t MakeLump(TciBody* body, int record);
  int32_t MakeShell(TciBrepLump* lump, int record);
  int32_t MakeFace(TciBrepShell* shell, int record);
  int32_t MakeLoop(TciBrepFace* face, int record);
  int32_t MakeCoEdge(TciBrepLoop* loop, int record);
  void MakeEdge(TciBrepCoEdge* coedge, int record);
  void MakeSurface(TciBrepFace* face, int record);
  void MakeCurve(TciBrepEdge* edge, int record);
  /// The B-spline of an "intcurve-curve" of a subtype that has one; null
  /// for other subtypes.
  std::unique_ptr<TciBrepExactCurve> ReadExactCurve(int record);
  /// The position just after the delimiter that ends the field.
  std::size_t AfterField(const std::string& text, int field) const;
  /// The next token that is not empty; empty at the end of the text.
  std::string NextValue(const std::string& text, std::size_t& pos) const;
  /// `count` pairs of knot and multiplicity, and the multiplicities' sum;
  /// false when the text ends or a value is no number before the last.
  bool ReadKnots(const std::string& text, std::size_t& pos, int32_t count, std::vector<double>& knots,
                 std::vector<int32_t>& multiplicities, int64_t& sum) const;
  /// `count` points, each followed by its weight when weighted; false as
  /// for the knots.
  bool ReadControls(const std::string& text, std::size_t& pos, int64_t count, bool weighted,
                    std::vector<TFPoint>& points, std::vector<double>& weights) const;
  static int32_t WordIndex(const std::string& word, std::initializer_list<const char*> words);
  std::string Values(int record);
  void AddEllipseWire(TciBrepEdge* edge, const TciBrepEllipsCurve& c);
  void AddSplineWire(int record);
  void AddWire(TciDXFEntity* e, TciBrepEdge* edge);

  TciDXFConverter* conv_;
  TciDXFACISEntity* entity_ = nullptr;
  TciBrepRoot* root_ = nullptr;
  std::vector<std::string> lines_;
  std::vector<int32_t> bodyLines_;
  TciSATFileHeader header_;
  char delimiter_ = ' ', terminator_ = '#';
  bool status_ = true;
  bool shift_ = false;
  bool coedgeReversed_ = false;
  bool unsupportedCurve_ = false;
  TFPoint start_, end_;
  std::size_t steps_ = 0;
};

}  // namespace cadlib
