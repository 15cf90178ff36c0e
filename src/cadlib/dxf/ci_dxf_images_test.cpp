// Raster images and OLE frames read from DXF: the entity, an image's
// definition in OBJECTS and the picture the definition names, a frame's
// corners and bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_wipeouts.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

using citest::GroupsDxf;

TciDXFImageEnt* FirstImage(TciDXFConverter& conv) {
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount(); ++i)
    if (auto* im = dynamic_cast<TciDXFImageEnt*>(model->GetEntity(i))) return im;
  return nullptr;
}

// The images and wipeouts of the sample drawings are placed as their
// groups, scanned here, say: corner, pixel vectors, size and clip outline.
TEST(DxfImages, SampleImagesAndWipeoutsArePlacedAsTheirGroupsSay) {
  if (!fs::exists(dwgtest::CorpusDir())) GTEST_SKIP() << "no samples";
  struct Frame {
    std::string kind;
    double g[14] = {};  // 10 20 30 11 21 31 12 22 32 13 23 33 71 91
    std::vector<std::pair<double, double>> clip;
  };
  const int codes[14] = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 71, 91};
  std::map<std::string, int> seen;
  for (const auto& entry : fs::recursive_directory_iterator(dwgtest::CorpusDir())) {
    if (entry.path().extension() != ".dxf") continue;
    const std::string data = dwgtest::ReadAll(entry.path());
    if (data.find("IMAGE") == std::string::npos && data.find("WIPEOUT") == std::string::npos) continue;
    SCOPED_TRACE(entry.path().string());
    std::map<uint64_t, Frame> scanned;
    std::istringstream in(data);
    std::string code, value, section;
    Frame cur;
    uint64_t handle = 0;
    bool inFrame = false;
    while (std::getline(in, code) && std::getline(in, value)) {
      if (!value.empty() && value.back() == '\r') value.pop_back();
      const int c = std::stoi(code);
      const std::string t = value.substr(std::min(value.find_first_not_of(' '), value.size()));
      if (c == 0) {
        if (inFrame && handle) scanned[handle] = cur;
        inFrame = (section == "ENTITIES" || section == "BLOCKS") && (t == "IMAGE" || t == "WIPEOUT");
        cur = Frame();
        cur.kind = t;
        handle = 0;
        if (t == "ENDSEC") section.clear();
        continue;
      }
      if (c == 2 && cur.kind == "SECTION") section = t;
      if (!inFrame) continue;
      if (c == 5) handle = std::stoull(t, nullptr, 16);
      for (int k = 0; k < 14; ++k)
        if (c == codes[k]) cur.g[k] = std::stod(t);
      if (c == 14) cur.clip.emplace_back(std::stod(t), 0);
      if (c == 24 && !cur.clip.empty()) cur.clip.back().second = std::stod(t);
    }
    if (scanned.empty()) continue;
    TciDXFConverter conv;
    LoadDXF(conv, data);
    std::map<uint64_t, TciDXFEntity*> read;
    TciDXFSection* blocks = conv.Blocks();
    for (int b = 0; b < blocks->GetCount(); ++b)
      for (int i = 0; i < blocks->GetEntity(b)->GetCount(); ++i) {
        TciDXFEntity* e = blocks->GetEntity(b)->GetEntity(i);
        if (dynamic_cast<TciDXFImageEnt*>(e) || dynamic_cast<TciCADWipeout*>(e)) read[e->GetHandle()] = e;
      }
    for (const auto& entry : scanned) {
      const auto& h = entry.first;
      const auto& f = entry.second;  // a plain reference: the lambda below captures it
      SCOPED_TRACE(h);
      ASSERT_TRUE(read.count(h));
      auto check = [&](const auto* x) {
        const TFPoint got[4] = {x->Point, x->UVector, x->VVector, x->Size};
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(got[k].X, f.g[3 * k]) << codes[3 * k];
          EXPECT_EQ(got[k].Y, f.g[3 * k + 1]) << codes[3 * k + 1];
          EXPECT_EQ(got[k].Z, f.g[3 * k + 2]) << codes[3 * k + 2];
        }
        EXPECT_EQ(x->ClipType, int(f.g[12]));
        ASSERT_EQ(x->ClipVertices.size(), f.clip.size());
        EXPECT_EQ(int(f.clip.size()), int(f.g[13]));
        for (std::size_t i = 0; i < f.clip.size(); ++i) {
          EXPECT_EQ(x->ClipVertices[i].X, f.clip[i].first) << i;
          EXPECT_EQ(x->ClipVertices[i].Y, f.clip[i].second) << i;
        }
      };
      if (f.kind == "IMAGE") {
        auto* im = dynamic_cast<TciDXFImageEnt*>(read[h]);
        ASSERT_NE(im, nullptr);
        check(im);
      } else {
        auto* w = dynamic_cast<TciCADWipeout*>(read[h]);
        ASSERT_NE(w, nullptr);
        check(w);
      }
      ++seen[f.kind];
    }
  }
  EXPECT_GE(seen["IMAGE"], 6);
  EXPECT_GE(seen["WIPEOUT"], 3);
}

// The definition comes after the image (OBJECTS follow ENTITIES) and is
// found by its handle; the picture is read from the file it names.
TEST(DxfImages, AnImageFindsItsLaterDefinitionAndPicture) {
  const fs::path picture = fs::path(QZ_SHARED_TESTDATA) / "images/bmp/bmpsuite-good/pal8.bmp";
  if (!fs::exists(picture)) GTEST_SKIP() << "no picture";
  const std::string text = GroupsDxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "IMAGE"}, {5, "40"}, {8, "PICS"},
                                {10, "10"}, {20, "20"}, {30, "0"},
                                {11, "0.5"}, {21, "0"}, {31, "0"},
                                {12, "0"}, {22, "0.5"}, {32, "0"},
                                {13, "127"}, {23, "64"},
                                {340, "41"}, {70, "7"}, {280, "1"}, {71, "2"}, {91, "3"},
                                {14, "-0.5"}, {24, "-0.5"}, {14, "126.5"}, {24, "-0.5"},
                                {14, "63"}, {24, "63.5"},
                                {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "OBJECTS"},
                                {0, "IMAGEDEF"}, {5, "41"}, {90, "0"}, {1, picture.string()},
                                {10, "127"}, {20, "64"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, text, &comment);
  TciDXFImageEnt* im = FirstImage(conv);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->GetLayer()->GetName(), "PICS");
  EXPECT_EQ(im->GetFlags(), 7);
  EXPECT_TRUE(im->ClippingOn);
  EXPECT_EQ(im->ClipType, 2);
  ASSERT_EQ(im->ClipVertices.size(), 3u);
  EXPECT_DOUBLE_EQ(im->ClipVertices[2].X, 63);
  EXPECT_DOUBLE_EQ(im->ClipVertices[2].Y, 63.5);
  ASSERT_NE(im->GetImageDef(), nullptr);
  EXPECT_EQ(im->GetImageDef()->GetName(), "pal8");
  EXPECT_EQ(im->GetImageDef()->GetHandle(), 0x41u);
  // The picture is the file's, 127 x 64 pixels.
  ASSERT_NE(im->Picture(), nullptr);
  EXPECT_EQ(im->Picture()->Width(), 127);
  EXPECT_EQ(im->Picture()->Height(), 64);
  // The picture spans 127 x 0.5 by 64 x 0.5 from (10, 20).
  const TFRect box = im->GetBox();
  EXPECT_DOUBLE_EQ(box.Left, 10);
  EXPECT_DOUBLE_EQ(box.Bottom, 20);
  EXPECT_DOUBLE_EQ(box.Right, 10 + 63.5);
  EXPECT_DOUBLE_EQ(box.Top, 20 + 32);
}

TEST(DxfImages, AMissingDefinitionOrPictureLeavesTheImageWithoutOne) {
  const std::string text = GroupsDxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "IMAGE"}, {5, "40"}, {8, "0"}, {10, "0"}, {20, "0"},
                                {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "4"}, {23, "2"},
                                {340, "99"}, {71, "1"}, {14, "-0.5"}, {24, "-0.5"}, {14, "3.5"}, {24, "1.5"},
                                {0, "IMAGE"}, {5, "42"}, {8, "0"}, {10, "0"}, {20, "0"},
                                {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "4"}, {23, "2"},
                                {340, "41"},
                                {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "OBJECTS"},
                                {0, "IMAGEDEF"}, {5, "41"}, {1, "C:\\no such folder\\plan.tif"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter conv;
  std::string comment;
  ASSERT_NO_THROW(LoadDXF(conv, text, &comment));
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  auto* lost = dynamic_cast<TciDXFImageEnt*>(model->GetEntity(0));
  auto* named = dynamic_cast<TciDXFImageEnt*>(model->GetEntity(1));
  ASSERT_NE(lost, nullptr);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(lost->GetImageDef(), nullptr);
  // The rectangular clip through pixel centres.
  ASSERT_EQ(lost->PolyPoints.size(), 4u);
  EXPECT_DOUBLE_EQ(lost->PolyPoints[2].X, 4);
  ASSERT_NE(named->GetImageDef(), nullptr);
  EXPECT_EQ(named->GetImageDef()->GetName(), "plan");
  EXPECT_EQ(named->Picture(), nullptr);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(DxfOleFrames, CornersFromGroupsOrFromTheHeadOfTheData) {
  // An old frame (version 1) keeps its corners in the head of its data:
  // three doubles at 2 and at 50, the tile mode at 102 (bit 0 inverted).
  std::string head(122, '\0');
  const double upper[3] = {1, 9, 0}, lower[3] = {6, 2, 0};
  const int32_t tile = 0;
  std::memcpy(&head[2], upper, sizeof upper);
  std::memcpy(&head[50], lower, sizeof lower);
  std::memcpy(&head[102], &tile, sizeof tile);
  head[120] = 3;
  const std::string text = GroupsDxf({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "OLE2FRAME"}, {5, "50"}, {8, "0"}, {70, "2"}, {3, "Paintbrush"},
                                {10, "10"}, {20, "40"}, {30, "0"}, {11, "30"}, {21, "25"}, {31, "0"},
                                {71, "2"}, {72, "1"}, {90, "6"}, {310, "0102"}, {310, "D0CF11E0"}, {310, "A1B1"},
                                {1, "OLE"},
                                {0, "OLEFRAME"}, {5, "51"}, {8, "0"}, {70, "1"}, {90, "122"},
                                {310, Hex(head)}, {1, "OLE"},
                                {0, "OLE2FRAME"}, {5, "52"}, {8, "0"}, {70, "2"}, {10, "1"}, {20, "1"},
                                {11, "2"}, {21, "0"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter conv;
  std::string comment;
  LoadDXF(conv, text, &comment);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  auto* v2 = dynamic_cast<TciDXFOle2Frame*>(model->GetEntity(0));
  auto* v1 = dynamic_cast<TciDXFOle2Frame*>(model->GetEntity(1));
  auto* bare = dynamic_cast<TciDXFOle2Frame*>(model->GetEntity(2));
  ASSERT_TRUE(v2 && v1 && bare);
  EXPECT_DOUBLE_EQ(v2->Point.X, 10);
  EXPECT_DOUBLE_EQ(v2->Point1.Y, 25);
  EXPECT_EQ(v2->ObjectType, 2);
  EXPECT_EQ(v2->Mode, 1);
  // The data starts with the compound document's signature.
  EXPECT_EQ(v2->Data, std::string("\xD0\xCF\x11\xE0\xA1\xB1"));
  EXPECT_DOUBLE_EQ(v1->Point.Y, 9);
  EXPECT_DOUBLE_EQ(v1->Point1.X, 6);
  EXPECT_EQ(v1->Mode, 1);
  EXPECT_EQ(v1->Aspect, 3);
  EXPECT_TRUE(v1->Data.empty());
  // Without chunks: no head and no data.
  EXPECT_TRUE(bare->Data.empty());
  EXPECT_DOUBLE_EQ(bare->GetBox().Right, 2);
}

}  // namespace
}  // namespace cadlib
