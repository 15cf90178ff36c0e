#include "support/language_texts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/text_cp932.h"

namespace qz::testing {

std::vector<std::pair<std::int32_t, std::string>> LanguageTexts(const std::string& fragment) {
  const std::string path = std::string(QZ_SOURCE_DIR) + "/data/lang/" + fragment + ".txt";
  std::ifstream in(path);
  std::vector<std::pair<std::int32_t, std::string>> out;
  if (!in) {
    ADD_FAILURE() << "no language fragment " << path;
    return out;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 8 || line.find("//") != std::string::npos) continue;
    out.emplace_back(static_cast<std::int32_t>(std::stoi(line.substr(0, 6), nullptr, 16)),
                     platform::Jp(line.substr(7)));
  }
  return out;
}

}  // namespace qz::testing
