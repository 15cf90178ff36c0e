#include "support/golden_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qz::testing {

namespace {

constexpr std::size_t kContext = 2;
constexpr std::size_t kMostShown = 80;          // diff lines in one failure
constexpr std::size_t kMostCells = 4'000'000;   // of the common-subsequence table

struct Edit {
  char op;            // ' ' both, '-' golden only, '+' made only
  std::size_t g, m;   // line indices (of the side the op has)
};

// The edit script between golden[g0, g1) and made[m0, m1) by the longest
// common subsequence of lines.
std::vector<Edit> Script(const std::vector<std::string>& golden, const std::vector<std::string>& made,
                         std::size_t g0, std::size_t g1, std::size_t m0, std::size_t m1) {
  const std::size_t n = g1 - g0, k = m1 - m0;
  std::vector<Edit> edits;
  if ((n + 1) * (k + 1) > kMostCells) {
    // Too far apart to align: all of one side, then all of the other.
    for (std::size_t i = g0; i < g1; ++i) edits.push_back({'-', i, m0});
    for (std::size_t j = m0; j < m1; ++j) edits.push_back({'+', g1, j});
    return edits;
  }
  // len[i][j]: the common subsequence of golden[g0+i..] and made[m0+j..].
  std::vector<unsigned> len((n + 1) * (k + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> unsigned& { return len[i * (k + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = k; j-- > 0;)
      at(i, j) = golden[g0 + i] == made[m0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::size_t i = 0, j = 0;
  while (i < n || j < k) {
    if (i < n && j < k && golden[g0 + i] == made[m0 + j]) {
      edits.push_back({' ', g0 + i++, m0 + j++});
    } else if (i < n && (j == k || at(i + 1, j) >= at(i, j + 1))) {
      edits.push_back({'-', g0 + i++, m0 + j});
    } else {
      edits.push_back({'+', g0 + i, m0 + j++});
    }
  }
  return edits;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from) + "  <- no line end at the end of the file");
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace

std::string GoldenDiff(const std::vector<std::string>& golden, const std::vector<std::string>& made) {
  if (golden == made) return "";
  // Lines equal at both ends stay out of the alignment.
  std::size_t head = 0;
  while (head < golden.size() && head < made.size() && golden[head] == made[head]) ++head;
  std::size_t tail = 0;
  while (tail < golden.size() - head && tail < made.size() - head &&
         golden[golden.size() - 1 - tail] == made[made.size() - 1 - tail])
    ++tail;
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < head; ++i) edits.push_back({' ', i, i});
  const std::vector<Edit> middle =
      Script(golden, made, head, golden.size() - tail, head, made.size() - tail);
  edits.insert(edits.end(), middle.begin(), middle.end());
  for (std::size_t t = tail; t-- > 0;) edits.push_back({' ', golden.size() - 1 - t, made.size() - 1 - t});

  std::vector<std::size_t> changes;
  for (std::size_t x = 0; x < edits.size(); ++x)
    if (edits[x].op != ' ') changes.push_back(x);
  std::ostringstream out;
  std::size_t shown = 0;
  for (std::size_t c = 0; c < changes.size();) {
    // A hunk: the changes closer than twice the context, with the context
    // about them.
    const std::size_t first = changes[c];
    std::size_t last = first;
    while (c + 1 < changes.size() && changes[c + 1] <= last + 2 * kContext + 1) last = changes[++c];
    ++c;
    if (shown >= kMostShown) {
      out << "... (more differences)\n";
      break;
    }
    const std::size_t begin = first >= kContext ? first - kContext : 0;
    const std::size_t end = std::min(edits.size(), last + kContext + 1);
    out << "@@ golden line " << edits[begin].g + 1 << ", made line " << edits[begin].m + 1 << " @@\n";
    for (std::size_t x = begin; x < end && shown < kMostShown; ++x, ++shown) {
      const Edit& d = edits[x];
      out << d.op << ' ' << (d.op == '+' ? made[d.m] : golden[d.g]) << '\n';
    }
  }
  return out.str();
}

void ExpectMatchesGolden(const std::vector<std::string>& lines, const std::filesystem::path& golden) {
  const char* update = std::getenv("QZ_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    std::ofstream out(golden, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    out.close();
    ASSERT_TRUE(out) << "cannot write " << golden;
    return;
  }
  if (!std::filesystem::exists(golden)) {
    FAIL() << "no golden file " << golden << " (QZ_UPDATE_REFERENCES=1 writes it; read it before committing it)";
  }
  const std::string diff = GoldenDiff(ReadLines(golden), lines);
  EXPECT_TRUE(diff.empty()) << "the text differs from " << golden
                            << " (- golden, + made; QZ_UPDATE_REFERENCES=1 writes the made one, for a change "
                               "that means to alter it):\n"
                            << diff;
}

}  // namespace qz::testing
