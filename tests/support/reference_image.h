#pragma once
// Comparison of a rendered image with a reference image kept in the source
// tree. Draw text under a BundledFont so the glyphs do not depend on the
// machine.
#include <filesystem>

class QImage;

namespace qz::testing {

/// Expects `out` to match the PNG `reference` (colour channels within 24,
/// at most 1 pixel in 200 differing: glyph rasterising may move a few pixels
/// between FreeType versions). The rendered image is kept as
/// <stem>.out.png in the working folder and, on a mismatch, the differing
/// pixels in red as <stem>.diff.png. A missing reference fails the test;
/// with QZ_UPDATE_REFERENCES=1 in the environment the reference is written
/// from `out` instead (look at it before committing it).
void ExpectMatchesReference(const QImage& out, const std::filesystem::path& reference);

}  // namespace qz::testing
