#pragma once
// The drawn geometry of linear dimensions: a dimension that comes without
// its block (or with a block made here) gets one built from its definition
// points and its dimension style.
#include <string>

#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {

/// Name of the line-end block the generated dimensions share.
extern const char* const cnstDimLineEndBlock;

/// True when the dimension has no block or its block was made here (its
/// name contains "ciDim").
bool IsInternalDimension(const TciDXFDimension* d);
/// "*ciDim" and the next free number of the converter.
std::string GetInternalBlockName(TciDXFConverter* conv);
/// The dimension's style with its DSTYLE overrides applied (owned by the
/// caller); the converter's STANDARD style when it names none.
TciDXFDimensionProperties* DimensionActualStyle(TciDXFDimension* d, TciDXFConverter* conv);
/// The text a generated block shows for a measured length: the user's
/// text ("<>" standing for the measurement) or the length times DIMLFAC
/// with DIMDEC decimals and "," as separator.
std::string DimensionText(const TciDXFDimension* d, TciDXFDimensionStyle* style, double length);

/// Fills (or makes and names) the block of a rotated, horizontal, vertical
/// or aligned dimension. False, changing nothing, for other kinds, for a
/// dimension whose block was not made here and for a text point on the
/// definition point. The text is measured in its style's font by
/// `measure` when one is given (else estimated from its length).
bool GenerateDimensionBlock(TciDXFDimension* d, TciDXFConverter* conv,
                            const TciRunMeasurer& measure = {});
/// Every dimension of the drawing's blocks without a block of its own
/// gets a generated one; the answer is the number generated.
int GenerateMissingDimensionBlocks(TciDXFConverter* conv);
/// Every dimension whose block was made here gets it made again with its
/// text measured by `measure`; the answer is the number made.
int RegenerateInternalDimensionBlocks(TciDXFConverter* conv, const TciRunMeasurer& measure);

/// Registers dimensions and table entities with the XML class registry.
void RegisterDimensionClasses();

}  // namespace cadlib
