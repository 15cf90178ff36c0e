#pragma once
// A drawing window with recording hooks plus a scratch folder that serves
// as program, title-frame and symbol folder, for the file tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/document_test_fixture.h"
#include "platform/binary_stream.h"

namespace qz {

class FilesTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("qz_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    main_->ProgramFolder = dir_.string() + "/";
    config_->TitleFolder = dir_.string();
    config_->SymbolFolder = dir_.string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    DocumentTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string Bytes(const std::string& path) {
    std::string out;
    platform::LoadFileBytes(path, out);
    return out;
  }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  /// A fresh drawing window with this fixture's hooks (the one a reader fills).
  std::unique_ptr<TMDIChild> NewWindow() { return std::make_unique<TMDIChild>(RecordingHooks()); }

  std::filesystem::path dir_;
};

/// Compares two element records field by field (body bytes of the kind's
/// file body; curve and hatch blocks by their points).
inline void ExpectSameElement(const TMDIChild& a, int ia, const TMDIChild& b, int ib) {
  const tgDrawBase& x = a.Elements[static_cast<std::size_t>(ia)];
  const tgDrawBase& y = b.Elements[static_cast<std::size_t>(ib)];
  SCOPED_TRACE("element " + std::to_string(ia) + " kind " + std::to_string(x.Kind));
  EXPECT_EQ(x.Kind, y.Kind);
  EXPECT_EQ(x.Color, y.Color);
  EXPECT_EQ(x.LineType, y.LineType);
  EXPECT_EQ(x.Width, y.Width);
  EXPECT_EQ(x.Page, y.Page);
  EXPECT_EQ(x.Layer, y.Layer);
  EXPECT_EQ(a.ElementString(x.Str1), b.ElementString(y.Str1));
  EXPECT_EQ(a.ElementString(x.Str2), b.ElementString(y.Str2));
  EXPECT_EQ(a.ElementString(x.Str3), b.ElementString(y.Str3));
  if (x.Kind == EK_CURVE) {
    ASSERT_EQ(x.Curve.Count, y.Curve.Count);
    EXPECT_EQ(x.Curve.Closed, y.Curve.Closed);
    const tgP100& p = a.CurveBlocks[static_cast<std::size_t>(x.Curve.Block)];
    const tgP100& q = b.CurveBlocks[static_cast<std::size_t>(y.Curve.Block)];
    for (int i = 0; i < x.Curve.Count; ++i) {
      EXPECT_EQ(p.p[i].x, q.p[i].x);
      EXPECT_EQ(p.p[i].y, q.p[i].y);
    }
    return;
  }
  if (x.Kind == EK_HATCH) {
    const tgP2Array& p = a.HatchBlocks[static_cast<std::size_t>(x.Hatch.Block)];
    const tgP2Array& q = b.HatchBlocks[static_cast<std::size_t>(y.Hatch.Block)];
    ASSERT_EQ(p.size(), q.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].x1, q[i].x1);
      EXPECT_EQ(p[i].y2, q[i].y2);
    }
    return;
  }
  const int n = ElementFileBodySize(x.Kind);
  if (n > 0) {
    EXPECT_EQ(0, std::memcmp(x.Body, y.Body, static_cast<std::size_t>(n)));
  }
}

}  // namespace qz
