#pragma once
// An independent check of a pocket's NC program: which material a tool of
// the given radius could reach inside the drawn region but the program
// leaves standing, and how deep it cuts outside the region.
//
// It reads the program's words itself (G00-G03, G90/G91, X Y Z, I J or R)
// and works on a grid of its own: the region is filled row by row from the
// drawn pieces, the tool-centre region is every cell at least the tool
// radius (plus the allowance) from the boundary, the reachable material is
// that region grown by the tool radius, and every cutting move below the
// cutting depth sweeps the tool disc over the cells. The distances that
// decide a gouge are computed from the drawn pieces, not from the grid;
// every move below the surface is checked for them, rapids, plunges and
// ramps included, and a rapid below the surface is counted on its own.
// An arc block whose end lies within 0.001 of its start (or at the start's
// angle about its centre), which a control cuts as a whole circle, or
// whose radius is below 0.001, is reported among the errors.
// Nothing here is shared with the generators or the geometry kernel.
#include <string>
#include <vector>

namespace qz::testing_support {

/// One vertex of a drawn loop and the piece to the next vertex: bulge 0 a
/// line, otherwise tan(sweep / 4), positive counter-clockwise.
struct CheckVertex {
  double x = 0, y = 0, bulge = 0;
};
using CheckLoop = std::vector<CheckVertex>;

/// The pocket as drawn: the wall and the islands, each a closed loop running
/// either way.
struct CheckRegion {
  CheckLoop wall;
  std::vector<CheckLoop> islands;
};

struct ResidualOptions {
  double tool_radius = 0;
  double allowance = 0;     // material the program is meant to leave on the wall and the islands
  double cut_z = 0;         // moves at or below this Z remove the material checked for residue
  double surface_z = 0;     // moves below this Z are checked for gouges
  double cell = 0.05;       // grid spacing
  int min_patch_cells = 3;  // smaller uncut patches are the grid's rounding
};

struct ResidualPatch {
  double area = 0;  // mm²
  double x = 0, y = 0;  // one cell of the patch
  int cells = 0;
};

struct ResidualReport {
  std::vector<std::string> errors;   // words the reader could not take
  std::vector<ResidualPatch> patches;  // uncut reachable patches, largest first
  double residual_area = 0;          // sum of the patches
  double largest_patch = 0;
  double gouge = 0;                  // deepest cut outside the region (0 for none)
  double gouge_x = 0, gouge_y = 0;   // where the tool centre stood for it
  double reachable_area = 0;         // the reachable material, for scale
  int cutting_moves = 0;             // moves at the cutting depth
  double cut_length = 0;             // their length in the plane (arcs by their chords)
  // Rapids: a G00 that moves in the plane below the surface, or comes down
  // below it, runs through material at rapid speed.
  int low_rapids = 0;
  int low_rapid_line = 0;            // the first of them (1-based program line)
  // Plunges and ramps: every move that goes down below the surface, checked
  // like the cuts (the tool disc inside the region where it comes down).
  int plunges = 0;
  double plunge_gouge = 0;           // deepest of them outside the region (0 for none)
  // Links: the tool lifts out of the material, moves less than its radius
  // and comes down again to the depth it left, where the straight way at
  // depth keeps the tool's radius from the walls and islands (a move the
  // tool could have made at depth).
  int short_links = 0;
  int short_link_line = 0;           // the first of them (1-based line of its plunge)
};

/// Checks the program (one block a line; '%', 'O' and '(' lines and unknown
/// words other than motion are skipped).
ResidualReport CheckResidual(const std::vector<std::string>& program, const CheckRegion& region,
                             const ResidualOptions& options);

/// A short text of the report for test messages and the benchmark.
std::string DescribeResidual(const ResidualReport& report);

}  // namespace qz::testing_support
