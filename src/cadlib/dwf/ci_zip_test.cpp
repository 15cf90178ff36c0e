#include "cadlib/dwf/ci_zip.h"
// Both headers meet in one file: the archive tags are scoped.
#include "cadlib/model/ci_properties.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cadlib/dwg/ci_dwg_test_support.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::ReadAll;

fs::path DwfDir() { return fs::path(QZ_SHARED_TESTDATA) / "dwf"; }

std::vector<fs::path> Packages() {
  std::vector<fs::path> out;
  if (!fs::is_directory(DwfDir())) return out;
  for (const auto& e : fs::recursive_directory_iterator(DwfDir())) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".dwf" || ext == ".dwfx")) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

#define SKIP_WITHOUT_TESTDATA()                                                   \
  if (!fs::is_directory(DwfDir()))                                                \
  GTEST_SKIP() << "outside samples not found at " << DwfDir().string()

bool IsZip(const std::string& bytes) {
  return bytes.find("PK\x03\x04") != std::string::npos;
}

TEST(ZipReader, EveryPackageMemberInflatesWithItsCrc) {
  SKIP_WITHOUT_TESTDATA();
  std::vector<fs::path> packages = Packages();
  ASSERT_GE(packages.size(), 10u);
  for (const fs::path& p : packages) {
    SCOPED_TRACE(p.filename().string());
    std::string bytes = ReadAll(p);
    TciDWFUnzip zip;
    ASSERT_NO_THROW(zip.LoadFromStream(bytes));
    if (!IsZip(bytes)) {
      // The DXF named .dwf: no archive, no entries, no sheets.
      EXPECT_EQ(zip.Count(), 0);
      EXPECT_TRUE(zip.GetEPlotSections().empty());
      continue;
    }
    ASSERT_GT(zip.Count(), 0);
    for (int i = 0; i < zip.Count(); ++i) {
      const TciZIPLocalFileInfo& e = zip.GetContent()[std::size_t(i)];
      std::string out;
      bool ok = zip.ExtractFile(i, out);
      if (e.UncompressedSize == 0) {
        EXPECT_FALSE(ok) << e.Name;  // an empty result counts as a failure
        continue;
      }
      ASSERT_TRUE(ok) << e.Name;
      EXPECT_EQ(out.size(), e.UncompressedSize) << e.Name;
      EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size()))),
                e.CRC);
    }
    // Every listed sheet names an entry of its kind.
    for (const TciEPlotSection& s : zip.GetEPlotSections()) {
      EXPECT_EQ(zip.GetFileName(s.FileIndex), s.FileName);
      EXPECT_TRUE(s.Kind == feW2D || s.Kind == feW3D);
    }
  }
}

TEST(ZipReader, ManifestListsTheSheets) {
  SKIP_WITHOUT_TESTDATA();
  struct Case {
    const char* file;
    std::size_t sheets;
    TciDWFFileExt kind;
    std::size_t titles;
  } cases[] = {
      // Sheet counts from the samples' notes; titles are the titled sections
      // of each manifest (the global sections have one too), counted with
      // Python's ElementTree.
      {"dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf", 11, feW2D, 12},
      {"aspose-cad-java/for_layers_test.dwf", 3, feW2D, 3},
      {"dwf-toolkit-samples/3DPublishOut_v0620.dwf", 2, feW3D, 3},
      {"zs-dwftoolkit/plot_4_A3.dwf", 1, feW2D, 1},
      {"ezdwf-fuzz/inspect_dwfx_visual-image-font.dwfx", 0, feW2D, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TciDWFUnzip zip;
    zip.LoadFromFile((DwfDir() / c.file).string());
    ASSERT_EQ(zip.GetEPlotSections().size(), c.sheets);
    EXPECT_EQ(zip.Titles().size(), c.titles);
    uint32_t total = 0;
    for (const TciEPlotSection& s : zip.GetEPlotSections()) {
      EXPECT_EQ(s.Kind, c.kind);
      total += zip.GetContent()[std::size_t(s.FileIndex)].CompressedSize;
    }
    EXPECT_EQ(zip.TotalCompressedSize(), total);
  }
}

TEST(ZipReader, ExtractedSheetEqualsTheStreamCopiedOutByOthers) {
  SKIP_WITHOUT_TESTDATA();
  struct Case { const char* package; const char* stream; } cases[] = {
      {"zs-dwftoolkit/plot_4_A3.dwf", "streams/binary_sample_autocad.w2d"},
      {"aspose-cad-java/for_layers_test.dwf", "streams/for_layers_test_layer_sheet.w2d"},
      {"dwf-toolkit-samples/IRD_Addition_11sheets_v0600.dwf",
       "streams/IRD_Addition_sheet_binary.w2d"},
      {"dwf-toolkit-samples/3DPublishOut_v0620.dwf", "streams/3DPublishOut_HSF_V11.70.w3d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    std::string want = ReadAll(DwfDir() / c.stream);
    TciDWFUnzip zip;
    zip.LoadFromFile((DwfDir() / c.package).string());
    bool found = false;
    for (const TciEPlotSection& s : zip.GetEPlotSections()) {
      std::string out;
      ASSERT_TRUE(zip.ExtractFile(s.FileIndex, out));
      EXPECT_EQ(out.size(), s.Size);
      found = found || out == want;
    }
    EXPECT_TRUE(found);
  }
}

TEST(ZipReader, DamagedArchivesFailCleanly) {
  SKIP_WITHOUT_TESTDATA();
  const std::string good = ReadAll(DwfDir() / "aspose-cad-java/for_layers_test.dwf");
  TciUnzipFile ref;
  ref.LoadFromStream(good);
  ASSERT_GT(ref.Count(), 1);
  const TciZIPLocalFileInfo first = ref.GetContent()[0];
  std::size_t eocd = ref.SearchCentralDir();
  ASSERT_GT(eocd, 0u);
  std::size_t cd = std::size_t(uint8_t(good[eocd + 16]) | uint8_t(good[eocd + 17]) << 8 |
                               uint8_t(good[eocd + 18]) << 16 | uint32_t(uint8_t(good[eocd + 19])) << 24);

  {  // a flipped byte in the compressed data: deflate error or CRC mismatch
    std::string bad = good;
    bad[first.DataOffset + first.CompressedSize / 2] ^= 0x55;
    TciUnzipFile zip;
    zip.LoadFromStream(bad);
    std::string out;
    EXPECT_FALSE(zip.ExtractFile(0, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(zip.ExtractFile(1, out));  // the other entries still open
  }
  {  // a wrong CRC in the directory
    std::string bad = good;
    bad[cd + 16] ^= 0x01;
    TciUnzipFile zip;
    zip.LoadFromStream(bad);
    std::string out;
    EXPECT_FALSE(zip.ExtractFile(0, out));
  }
  {  // a stored entry is not extracted
    std::string bad = good;
    bad[cd + 10] = 0;
    TciUnzipFile zip;
    zip.LoadFromStream(bad);
    std::string out;
    EXPECT_FALSE(zip.ExtractFile(0, out));
  }
  {  // compressed size beyond the data
    std::string bad = good;
    bad[cd + 23] = char(0x7F);
    TciUnzipFile zip;
    zip.LoadFromStream(bad);
    std::string out;
    EXPECT_FALSE(zip.ExtractFile(0, out));
    EXPECT_FALSE(zip.ExtractFile(-1, out));
    EXPECT_FALSE(zip.ExtractFile(zip.Count(), out));
  }
  {  // a directory cut short: the archive cannot be read
    std::string bad = good.substr(0, cd + 20) + good.substr(eocd);
    TciDWFUnzip zip;
    try {
      zip.LoadFromStream(bad);
      ADD_FAILURE() << "no error";
    } catch (const EciUnzipFile& e) {
      EXPECT_STREQ(e.what(), "Cannot unpack stream");
    }
  }
  for (const char* junk : {"", "PK\n", "PK\x05\x06"}) {  // no archive at all
    TciDWFUnzip zip;
    EXPECT_NO_THROW(zip.LoadFromStream(junk));
    EXPECT_EQ(zip.Count(), 0);
  }
  TciDWFUnzip missing;
  EXPECT_THROW(missing.LoadFromFile((DwfDir() / "no-such.dwf").string()), EciUnzipFile);
}

TEST(ZipReader, FileKinds) {
  EXPECT_EQ(TciDWFUnzip::GetFileExt("a\\b.w2d"), feW2D);
  EXPECT_EQ(TciDWFUnzip::GetFileExt("x.W3D"), feW3D);
  EXPECT_EQ(TciDWFUnzip::GetFileExt("x.png"), fePNG);
  EXPECT_EQ(TciDWFUnzip::GetFileExt("x.Xml"), feXML);
  EXPECT_EQ(TciDWFUnzip::GetFileExt("dir.w2d/file"), feUndefined);
  EXPECT_EQ(TciDWFUnzip::GetFileExtOnMime("application/x-W2D"), feW2D);
  EXPECT_EQ(TciDWFUnzip::GetFileExtOnMime("image/png"), feUndefined);
  EXPECT_EQ(TciDWFUnzip::GetXMLType("a:manifest"), TciXMLFileTag::xmlManifest);
  EXPECT_EQ(TciDWFUnzip::GetXMLType("x\\Descriptor"), TciXMLFileTag::xmlDescriptor);
  EXPECT_EQ(TciDWFUnzip::GetXMLType("manifest.xml"), TciXMLFileTag::xmlUndefined);
  EXPECT_EQ(GetXMLId(""), xmlUndefined);
}

// A gzip member written by zlib itself (window bits 31).
std::string Gzip(const std::string& data, const std::string& name) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  gz_header h{};
  std::string n = name;
  h.name = reinterpret_cast<Bytef*>(n.data());
  deflateSetHeader(&z, &h);
  std::string out(deflateBound(&z, uLong(data.size())) + 64 + name.size(), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(ZipReader, GzipAndZlibStreams) {
  std::string text(5000, 'x');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = char('a' + i % 26);
  std::string gz = Gzip(text, "drawing.dxf");
  ASSERT_TRUE(IsGZPacked(gz));
  std::string out, name;
  ASSERT_TRUE(UnPackGZStream(gz, out, name));
  EXPECT_EQ(out, text);
  EXPECT_EQ(name, "drawing.dxf");

  std::string badCrc = gz;
  badCrc[badCrc.size() - 8] ^= 1;
  EXPECT_FALSE(UnPackGZStream(badCrc, out, name));
  EXPECT_FALSE(UnPackGZStream(gz.substr(0, gz.size() - 4), out, name));
  EXPECT_FALSE(UnPackGZStream(gz.substr(0, 9), out, name));
  EXPECT_FALSE(IsGZPacked("PK"));
  EXPECT_THROW(IsGZPacked("x"), std::runtime_error);

  std::string packed = text;
  ASSERT_TRUE(Compress(packed));
  std::string back(text.size(), '\0');
  uLongf len = uLongf(back.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &len,
                       reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())),
            Z_OK);
  EXPECT_EQ(back, text);
}

// The writer's own codec is not read: every such stream is refused and
// left as it came, the one that names "zlibcodec" too.
TEST(ZipReader, CodecPackedStreamsAreRefusedUnchanged) {
  const std::string plain = "(W2D V06.00)plain";
  std::string codec = std::string(60, 'h') + "zlibcodec packed bytes";
  codec.replace(10, 9, "zlibcodec");
  for (std::string s : {plain, codec, std::string()}) {
    const std::string before = s;
    EXPECT_FALSE(PackStream(s));
    EXPECT_FALSE(UnPackStream(s));
    EXPECT_FALSE(UnPackSTBStream(s));
    EXPECT_EQ(s, before);
  }
}

}  // namespace
}  // namespace cadlib

#undef SKIP_WITHOUT_TESTDATA
