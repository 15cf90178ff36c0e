#include "support/colour_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

#include "platform/shell_open.h"
#include "support/scratch_folder.h"

namespace qz::testing {

namespace {
// Places closer than this (relative to their size, at least this much)
// are one place: the placed blocks of the corpus span millions of units.
constexpr double kQuantum = 1e-6;

double Tolerance(double x, double y) { return kQuantum * std::max({1.0, std::fabs(x), std::fabs(y)}); }
}  // namespace

bool ColourOracleFile::Cell::operator<(const Cell& o) const {
  return std::tie(Kind, I, J) < std::tie(o.Kind, o.I, o.J);
}

// Cells grow with the distance from the origin, as the tolerance does:
// a place's cell is taken on a logarithmic scale beyond 1.
long long ColourOracleFile::Index(double v) {
  const double a = std::fabs(v);
  const double cell = a <= 1.0 ? a / kQuantum : 1.0 / kQuantum + std::log(a) / kQuantum;
  return static_cast<long long>(std::floor(cell)) * (v < 0 ? -1 : 1);
}

void ColourOracleFile::Add(const OracleColour& c) {
  cells_[{c.Kind, Index(c.X), Index(c.Y)}].push_back(c);
  ++count_;
}

std::set<int> ColourOracleFile::PensAt(const std::string& kind, double x, double y) const {
  std::set<int> pens;
  const double tol = Tolerance(x, y);
  const long long i = Index(x), j = Index(y);
  for (long long di = -1; di <= 1; ++di)
    for (long long dj = -1; dj <= 1; ++dj) {
      const auto it = cells_.find({kind, i + di, j + dj});
      if (it == cells_.end()) continue;
      for (const OracleColour& c : it->second)
        if (std::fabs(c.X - x) <= tol && std::fabs(c.Y - y) <= tol) pens.insert(c.Pen);
    }
  return pens;
}

std::map<std::string, ColourOracleFile> RunColourOracle(const std::string& table,
                                                        const std::vector<std::string>& files,
                                                        bool& available) {
  std::map<std::string, ColourOracleFile> all;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  available = !py.empty() && platform::RunProgram({py, "-c", "import ezdxf"}).ok;
  if (!available) return all;
  ScratchFolder scratch("colour-oracle");
  const std::string out = (scratch / "colours.txt").string();
  std::vector<std::string> argv{py, QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "colours", table, out};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto r = platform::RunProgram(argv, 600000);
  EXPECT_TRUE(r.ok) << r.message;
  std::ifstream in(out);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      current = line.substr(5);
      continue;
    }
    if (line.rfind("unreadable", 0) == 0) continue;
    std::istringstream ls(line);
    OracleColour c;
    if (ls >> c.Kind >> c.X >> c.Y >> c.Pen) all[current].Add(c);
  }
  return all;
}

}  // namespace qz::testing
