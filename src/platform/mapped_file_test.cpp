#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

TEST(MappedFile, LargeFilesAreMappedSmallOnesReadMissingOnesRefused) {
  const auto dir = std::filesystem::temp_directory_path() / ("qz_mapped_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::size_t size;
    bool mapped;
  } cases[] = {{0, false}, {100, false}, {MappedFile::kMapFrom + 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes(c.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string path = (dir / ("f" + std::to_string(c.size))).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    MappedFile f;
    ASSERT_TRUE(f.Open(path));
    EXPECT_EQ(c.mapped, f.Mapped());
    EXPECT_TRUE(f.Bytes() == bytes);
  }
  MappedFile missing;
  EXPECT_FALSE(missing.Open((dir / "gone").string()));
  EXPECT_TRUE(missing.Bytes().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
