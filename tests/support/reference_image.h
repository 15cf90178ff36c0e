#pragma once
// Comparison of a rendered image with a reference image kept in the source
// tree. Draw text under a BundledFont so the glyphs do not depend on the
// machine.
#include <filesystem>

class QImage;

namespace qz::testing {

/// Expects `out` to match the PNG `reference` (colour channels within 24,
/// at most 1 pixel in 200 differing: glyph rasterising may move a few pixels
/// between FreeType versions). On a mismatch the rendered image
/// (<stem>.out.png) and the differing pixels in red (<stem>.diff.png) are
/// written into a scratch folder that stays, named in the failure; a match
/// writes nothing. A missing reference fails the test (keeping the rendered
/// image the same way);
/// with QZ_UPDATE_REFERENCES=1 in the environment the reference is written
/// from `out` instead (look at it before committing it).
void ExpectMatchesReference(const QImage& out, const std::filesystem::path& reference);

}  // namespace qz::testing
