#pragma once
// Comparison of a whole text made by the program (an NC program, one line
// per entry) with a golden file kept in the source tree, so that a change
// of the text shows as lines a person can read.
#include <filesystem>
#include <string>
#include <vector>

namespace qz::testing {

/// Expects `lines` to be the lines of the golden file `golden` byte for
/// byte (each line ended by "\n"). A mismatch fails the test with a line
/// diff ("-" the golden file, "+" the made text, two lines of context, the
/// first hunks only); a missing file fails. With QZ_UPDATE_REFERENCES=1 in
/// the environment the file is written from `lines` instead (read it
/// before committing it).
void ExpectMatchesGolden(const std::vector<std::string>& lines, const std::filesystem::path& golden);

/// The diff of `made` against `golden` as ExpectMatchesGolden reports it;
/// empty when they are equal.
std::string GoldenDiff(const std::vector<std::string>& golden, const std::vector<std::string>& made);

}  // namespace qz::testing
