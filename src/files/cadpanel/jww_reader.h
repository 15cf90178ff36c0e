#pragma once
// The JWW drawing reader: checks a file's header, reads the header into one
// record and the object stream (an MFC archive of CData* objects) into one
// array per entity class plus the block definitions with their members.
// It converts nothing; TCADPanel::LoadJww turns what it read into panel
// entities.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

/// A damaged or short file: the text says what and where (for a log);
/// `Cut` tells a file that ends before what it announces from one whose
/// contents contradict themselves.
class JwwReadError : public std::runtime_error {
 public:
  enum Reason { CutShort, Damaged };
  JwwReadError(Reason why, const std::string& what) : std::runtime_error(what), Cut(why == CutShort) {}
  bool Cut;
};

/// The header fields this program keeps (the others are read past).
struct JWWHead {
  std::string Magic;
  std::uint32_t Version = 0;
  std::string Memo;
  std::uint32_t Paper = 0;  // 0 A0 ... 4 A4; larger codes are sheets of other sizes
  /// Each layer group's scale: its drawing is at 1:GroupScale.
  double GroupScale[16] = {};
  std::string LayerNames[256];
  std::string GroupNames[16];
};

/// The attribute block every entity record starts with.
struct JwwAttr {
  std::uint32_t Group = 0;
  std::uint8_t LineType = 0;
  std::uint16_t Colour = 0;
  std::uint16_t Width = 0;
  std::uint16_t Layer = 0;
  std::uint16_t LayerGroup = 0;
  std::uint16_t Flags = 0;
};

struct JwwLine {
  JwwAttr A;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
struct JwwArc {
  JwwAttr A;
  double Cx = 0, Cy = 0, Radius = 0, Start = 0, Span = 0, Axis = 0, Flatness = 0;
  std::uint32_t FullCircle = 0;
};
struct JwwPoint {
  JwwAttr A;
  double X = 0, Y = 0;
  std::uint32_t Value = 0;
  std::uint32_t Code = 0;    // line type 100 only
  double Angle = 0, Scale = 0;  // line type 100 only
};
struct JwwText {
  JwwAttr A;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint32_t Kind = 0;
  double Size = 0, Height = 0, Spacing = 0, Angle = 0;  // Angle in degrees
  std::string Font;
  std::string Text;  // CP932 bytes as stored
};
struct JwwSolid {
  JwwAttr A;
  double P[8] = {};
  std::uint32_t Colour = 0;
};
struct JwwBlockRef {
  JwwAttr A;
  double V[5] = {};
  std::uint32_t Number = 0;
};
struct JwwDimension {
  JwwAttr A;
  JwwLine Line;
  JwwText Text;
};
struct JwwBlockDef {
  JwwAttr A;
  std::uint32_t Number = 0, Referred = 0, Time = 0;
  std::string Name;
  std::uint32_t Members = 0;
  /// Where its members start in the block list's member list (they run to
  /// the next definition's start).
  std::size_t FirstMember = 0;
};

/// Block definitions and the entities that belong to them.
class TJWWBlockList {
 public:
  /// Class tags of the member list.
  enum Tag : std::uint8_t { kLine, kArc, kPoint, kText, kDimension, kSolid, kBlock };
  struct Member {
    Tag Class;
    std::size_t Index;  // into the list of that class below
  };
  void AddList(const JwwBlockDef& d) {
    Lists.push_back(d);
    Lists.back().FirstMember = Members.size();
  }
  void AddLine(const JwwLine& r) { Add(kLine, Lines, r); }
  void AddArc(const JwwArc& r) { Add(kArc, Arcs, r); }
  void AddPoint(const JwwPoint& r) { Add(kPoint, Points, r); }
  void AddText(const JwwText& r) { Add(kText, Texts, r); }
  void AddDimension(const JwwDimension& r) { Add(kDimension, Dimensions, r); }
  void AddSolid(const JwwSolid& r) { Add(kSolid, Solids, r); }
  void AddBlock(const JwwBlockRef& r) { Add(kBlock, Blocks, r); }
  void Clear() { *this = TJWWBlockList(); }

  std::vector<JwwBlockDef> Lists;
  std::vector<Member> Members;
  std::vector<JwwLine> Lines;
  std::vector<JwwArc> Arcs;
  std::vector<JwwPoint> Points;
  std::vector<JwwText> Texts;
  std::vector<JwwDimension> Dimensions;
  std::vector<JwwSolid> Solids;
  std::vector<JwwBlockRef> Blocks;

 private:
  template <typename R>
  void Add(Tag t, std::vector<R>& v, const R& r) {
    Members.push_back({t, v.size()});
    v.push_back(r);
  }
};

/// Class names by archive index, alive during one entity read.
class TJWWList {
 public:
  void AddClass(std::uint32_t index, std::string_view name);
  /// The name of the last entry with that index; "" when there is none.
  std::string FindClass(std::uint32_t index) const;

 private:
  std::vector<std::pair<std::uint32_t, std::string>> entries_;
};

/// Everything one read gives: the header, the top-level entities by class
/// in file order, and the block definitions.
struct JwwDrawing {
  JWWHead Head;
  std::vector<JwwLine> Lines;
  std::vector<JwwArc> Arcs;
  std::vector<JwwPoint> Points;
  std::vector<JwwText> Texts;
  std::vector<JwwSolid> Solids;
  std::vector<JwwBlockRef> Blocks;
  std::vector<JwwDimension> Dimensions;
  TJWWBlockList BlockList;
};

/// True when the version is one this reader understands (230, or 300 and above).
bool JwwVersionAccepted(std::uint32_t version);

/// Reads and checks the header: false for a missing file, another magic or
/// a refused version. Throws JwwReadError when the header is cut short.
bool ReadJwwHeader(const std::string& fileName, JWWHead& head);
bool ReadJwwHeaderBytes(std::string_view bytes, JWWHead& head);

/// Empties `out`, then reads the header and the object stream into it. A
/// missing file or a refused header leaves it empty; a short or damaged
/// stream throws JwwReadError (what was read so far stays in `out`). A
/// stream that ends (without its end tag) before the object count it
/// announces, or inside a block definition's members, is cut short.
void ReadJwwEntities(const std::string& fileName, JwwDrawing& out);
void ReadJwwEntitiesBytes(std::string_view bytes, JwwDrawing& out);

}  // namespace qz
