#pragma once
// The placement preview of the dimension commands: while a command asks
// where the dimension goes, the dimension it would add with the cursor
// there is drawn at the cursor (rubber-band mode 23) and follows it.
#include <functional>
#include <string>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// What a dimension command would add: kind, geometry and value text.
struct BuiltDimension {
  int kind = 0;
  DimGeometry g;
  std::string text;
  std::string lower, upper;  ///< the second and third strings (a coordinate dimension's Y and X labels)
};

/// Builds the dimension for text position t; false where the command
/// would add nothing there (and must not complain: it runs per mouse move).
using DimensionBuilder = std::function<bool(TMDIChild& w, tgDPoint t, BuiltDimension& out)>;

/// The record a dimension of `kind` with geometry `g` is stored as (the
/// values, then the flags, as the document adds them); kind 0 for a kind
/// that is no dimension.
tgDrawBase DimensionRecord(int kind, const DimGeometry& g);

/// Starts the preview of what `build` gives and draws it at the cursor.
void PreviewDimension(TMDIChild& w, DimensionBuilder build);

}  // namespace qz
