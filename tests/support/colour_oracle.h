#pragma once
// ezdxf's resolved colours of DXF files as the program's pens
// (src/files/cadpanel/dxf_oracle.py "colours"), and a lookup of them by
// the kind and place of an element.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qz::testing {

/// One entity as ezdxf resolves it: its kind ("line", "arc", "circle",
/// "point", "text", "ellipse", "solid"), its middle, centre, position or
/// corner mean, and its pen (-1: the AutoPenLine pen).
struct OracleColour {
  std::string Kind;
  double X = 0, Y = 0;
  int Pen = 0;
};

/// The entities of one file, found by kind and place.
class ColourOracleFile {
 public:
  void Add(const OracleColour& c);
  bool Empty() const { return count_ == 0; }
  /// The pens of the entities of `kind` within a millionth (relative) of
  /// (x, y); empty when none is there.
  std::set<int> PensAt(const std::string& kind, double x, double y) const;

 private:
  struct Cell {
    std::string Kind;
    long long I, J;
    bool operator<(const Cell& o) const;
  };
  static long long Index(double v);
  std::map<Cell, std::vector<OracleColour>> cells_;
  int count_ = 0;
};

/// Runs the oracle over `files` with pen table `table` ("aci": the DXF
/// reader's colour numbers; "rgb": the CAD-library import's colour table).
/// Files ezdxf cannot read are missing from the result. Empty when
/// python3-ezdxf is missing (`available` false then).
std::map<std::string, ColourOracleFile> RunColourOracle(const std::string& table,
                                                        const std::vector<std::string>& files,
                                                        bool& available);

}  // namespace qz::testing
