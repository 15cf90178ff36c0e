#include "document/element_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/drawing_spec.h"

namespace qz {
namespace {

double ReadDouble(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
std::int32_t ReadInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}

// One named field of one kind: set through the struct, expected at `offset`
// of the 104-byte image.
struct FieldCase {
  std::string name;
  int kind;
  int offset;
  char type;  // 'd' double, 'i' int32, 'b' byte
  std::function<void(tgDrawBase&)> set;
};

// Each field gets a value that cannot appear by accident elsewhere.
constexpr double kD = 1234.5;
constexpr std::int32_t kI = 0x12345678;
constexpr std::uint8_t kB = 0xA7;

std::vector<FieldCase> BodyFieldCases() {
  return {
      {"point_y", EK_POINT, 40, 'd', [](tgDrawBase& e) { e.Point.Y = kD; }},
      {"line_x1", EK_LINE, 32, 'd', [](tgDrawBase& e) { e.Line.X1 = kD; }},
      {"line_y2", EK_LINE, 56, 'd', [](tgDrawBase& e) { e.Line.Y2 = kD; }},
      {"circle_r", EK_CIRCLE, 48, 'd', [](tgDrawBase& e) { e.Arc.R = kD; }},
      {"arc_end", EK_ARC, 64, 'd', [](tgDrawBase& e) { e.Arc.EndAngle = kD; }},
      {"symbol_scale", EK_SYMBOL, 56, 'd', [](tgDrawBase& e) { e.Symbol.Scale = kD; }},
      {"ellipse_lengthy", EK_ELLIPSE, 64, 'd', [](tgDrawBase& e) { e.Ellipse.LengthY = kD; }},
      {"ellipse_end", EK_ELLIPSE, 80, 'd', [](tgDrawBase& e) { e.Ellipse.EndParam = kD; }},
      {"curve_block", EK_CURVE, 32, 'i', [](tgDrawBase& e) { e.Curve.Block = kI; }},
      {"curve_count", EK_CURVE, 36, 'i', [](tgDrawBase& e) { e.Curve.Count = kI; }},
      {"curve_closed", EK_CURVE, 40, 'b', [](tgDrawBase& e) { e.Curve.Closed = kB; }},
      {"hatch_count", EK_HATCH, 36, 'i', [](tgDrawBase& e) { e.Hatch.Count = kI; }},
      {"linear_direction", EK_DIM_LINEAR, 80, 'd',
       [](tgDrawBase& e) { e.LinearDim.Direction = kD; }},
      {"linear_oblique", EK_DIM_LINEAR, 88, 'b',
       [](tgDrawBase& e) { e.LinearDim.Oblique = static_cast<std::int8_t>(kB); }},
      {"linear_arrow2", EK_DIM_LINEAR, 90, 'b', [](tgDrawBase& e) { e.LinearDim.Arrow2 = kB; }},
      {"linear_hide1", EK_DIM_LINEAR, 91, 'b', [](tgDrawBase& e) { e.LinearDim.HideExt1 = kB; }},
      {"linear_slant", EK_DIM_LINEAR, 93, 'b', [](tgDrawBase& e) { e.LinearDim.Slant = kB; }},
      {"diameter_r", EK_DIM_DIAMETER, 64, 'd', [](tgDrawBase& e) { e.DiameterDim.R = kD; }},
      {"diameter_slant", EK_DIM_DIAMETER, 74, 'b',
       [](tgDrawBase& e) { e.DiameterDim.Slant = kB; }},
      {"leader_arrow2", EK_DIM_LEADER, 73, 'b', [](tgDrawBase& e) { e.DiameterDim.Arrow2 = kB; }},
      {"radius_leaderstart", EK_DIM_RADIUS, 72, 'd',
       [](tgDrawBase& e) { e.RadiusDim.LeaderStart = kD; }},
      {"radius_inside", EK_DIM_RADIUS, 81, 'b', [](tgDrawBase& e) { e.RadiusDim.Inside = kB; }},
      {"radius_slant", EK_DIM_RADIUS, 82, 'b', [](tgDrawBase& e) { e.RadiusDim.Slant = kB; }},
      {"chamfer_y2", EK_DIM_CHAMFER, 72, 'd', [](tgDrawBase& e) { e.ChamferDim.Y2 = kD; }},
      {"chamfer_slant", EK_DIM_CHAMFER, 81, 'b', [](tgDrawBase& e) { e.ChamferDim.Slant = kB; }},
      {"angle_v7", EK_DIM_ANGLE, 88, 'd', [](tgDrawBase& e) { e.AngleDim.V[7] = kD; }},
      {"angle_hide2", EK_DIM_ANGLE, 99, 'b', [](tgDrawBase& e) { e.AngleDim.HideExt2 = kB; }},
      {"angle_slant", EK_DIM_ANGLE, 100, 'b', [](tgDrawBase& e) { e.AngleDim.Slant = kB; }},
      {"coordinate_arrow", EK_DIM_COORDINATE, 64, 'b',
       [](tgDrawBase& e) { e.CoordinateDim.Arrow = kB; }},
      {"coordinate_slant", EK_DIM_COORDINATE, 65, 'b',
       [](tgDrawBase& e) { e.CoordinateDim.Slant = kB; }},
      {"baseline_v5", EK_DIM_BASELINE, 72, 'd', [](tgDrawBase& e) { e.BaselineDim.V[5] = kD; }},
      {"running_slant", EK_DIM_RUNNING, 80, 'b', [](tgDrawBase& e) { e.BaselineDim.Slant = kB; }},
      {"text_size", EK_TEXT, 56, 'd', [](tgDrawBase& e) { e.Text.Size = kD; }},
      {"text_slant", EK_TEXT, 64, 'b', [](tgDrawBase& e) { e.Text.Slant = kB; }},
      {"leadertext_v3", EK_LEADER_TEXT, 56, 'd', [](tgDrawBase& e) { e.LeaderText.V[3] = kD; }},
      {"leadertext_arrow", EK_LEADER_TEXT, 64, 'b',
       [](tgDrawBase& e) { e.LeaderText.Arrow = kB; }},
      {"leadertext_slant", EK_LEADER_TEXT, 65, 'b',
       [](tgDrawBase& e) { e.LeaderText.Slant = kB; }},
      {"arrow_arrow", EK_ARROW, 96, 'b', [](tgDrawBase& e) { e.Arrow.Arrow = kB; }},
      {"arrow2_v5", EK_ARROW2, 72, 'd', [](tgDrawBase& e) { e.Arrow.V[5] = kD; }},
      {"arrow3_v7", EK_ARROW3, 88, 'd', [](tgDrawBase& e) { e.Arrow.V[7] = kD; }},
      {"arrow3_arrow", EK_ARROW3, 96, 'b', [](tgDrawBase& e) { e.Arrow.Arrow = kB; }},
      {"balloon_radius", EK_BALLOON, 64, 'd', [](tgDrawBase& e) { e.Balloon.V[4] = kD; }},
      {"balloon_arrow", EK_BALLOON, 72, 'b', [](tgDrawBase& e) { e.Balloon.Arrow = kB; }},
      {"balloon_slant", EK_BALLOON, 73, 'b', [](tgDrawBase& e) { e.Balloon.Slant = kB; }},
      {"tolerance_v5", EK_GEOM_TOLERANCE, 72, 'd',
       [](tgDrawBase& e) { e.GeomTolerance.V[5] = kD; }},
      {"tolerance_symbol", EK_GEOM_TOLERANCE, 80, 'b',
       [](tgDrawBase& e) { e.GeomTolerance.Symbol = kB; }},
      {"tolerance_arrow", EK_GEOM_TOLERANCE, 81, 'b',
       [](tgDrawBase& e) { e.GeomTolerance.Arrow = kB; }},
      {"tolerance_slant", EK_GEOM_TOLERANCE, 82, 'b',
       [](tgDrawBase& e) { e.GeomTolerance.Slant = kB; }},
      {"multitext_size2", EK_MULTI_TEXT, 64, 'd',
       [](tgDrawBase& e) { e.MultiText.SizeAtCreation = kD; }},
      {"multitext_longest", EK_MULTI_TEXT, 72, 'i',
       [](tgDrawBase& e) { e.MultiText.LongestLine = kI; }},
      {"multitext_lines", EK_MULTI_TEXT, 76, 'i',
       [](tgDrawBase& e) { e.MultiText.LineCount = kI; }},
      {"multitext_align", EK_MULTI_TEXT, 80, 'b', [](tgDrawBase& e) { e.MultiText.Align = kB; }},
      {"multitext_slant", EK_MULTI_TEXT, 81, 'b', [](tgDrawBase& e) { e.MultiText.Slant = kB; }},
      {"roughness_factor", EK_ROUGHNESS_MARK, 80, 'd', [](tgDrawBase& e) { e.Mark.Factor = kD; }},
      {"roughness_type", EK_ROUGHNESS_MARK, 88, 'b', [](tgDrawBase& e) { e.Mark.MarkType = kB; }},
      {"finish_y2", EK_FINISH_MARK, 72, 'd', [](tgDrawBase& e) { e.Mark.Y2 = kD; }},
      {"finish_byte89", EK_FINISH_MARK, 89, 'b', [](tgDrawBase& e) { e.Mark.Byte89 = kB; }},
      {"image_y2", EK_IMAGE, 56, 'd', [](tgDrawBase& e) { e.Image.Y2 = kD; }},
      {"image_dpi", EK_IMAGE, 64, 'i', [](tgDrawBase& e) { e.Image.Dpi = kI; }},
      {"image_width", EK_IMAGE, 68, 'i', [](tgDrawBase& e) { e.Image.WidthPx = kI; }},
      {"image_height", EK_IMAGE, 72, 'i', [](tgDrawBase& e) { e.Image.HeightPx = kI; }},
  };
}

class BodyLayout : public ::testing::TestWithParam<FieldCase> {};

TEST_P(BodyLayout, FieldLandsAtItsOffsetAndReadsBack) {
  const FieldCase& c = GetParam();
  tgDrawBase rec{};
  rec.Kind = static_cast<std::uint8_t>(c.kind);
  c.set(rec);
  const auto image = ElementImage(rec);
  switch (c.type) {
    case 'd': EXPECT_EQ(ReadDouble(&image[c.offset]), kD); break;
    case 'i': EXPECT_EQ(ReadInt32(&image[c.offset]), kI); break;
    default: EXPECT_EQ(image[c.offset], kB); break;
  }
  const tgDrawBase back = GetElementImage(image.data());
  EXPECT_EQ(0, std::memcmp(back.Body, rec.Body, sizeof rec.Body));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BodyLayout, ::testing::ValuesIn(BodyFieldCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ElementRecords, FileBodySizesFollowTheKindTable) {
  const std::vector<std::pair<int, int>> sizes = {
      {0, 16},  {1, 32},  {2, 40},  {3, 40},  {4, 32},  {5, 56},  {6, 12},  {7, 8},
      {16, 64}, {17, 48}, {18, 48}, {19, 56}, {21, 56}, {22, 72}, {23, 40}, {24, 56},
      {25, 56}, {32, 40}, {33, 40}, {34, 72}, {35, 72}, {36, 72}, {37, 48}, {38, 56},
      {39, 56}, {48, 64}, {49, 64}, {50, 64}, {64, 48}};
  for (auto [kind, size] : sizes) EXPECT_EQ(ElementFileBodySize(kind), size) << "kind " << kind;
  // Values that are no kind: 20 in particular is never made.
  for (int kind : {8, 15, 20, 26, 40, 51, 63, 65, 255}) {
    EXPECT_EQ(ElementFileBodySize(kind), -1) << "kind " << kind;
    EXPECT_FALSE(IsElementKind(kind));
  }
}

TEST(ElementRecords, HeaderFieldsRoundTripThroughTheImage) {
  tgDrawBase rec{};
  rec.Kind = EK_LINE;
  rec.Color = 5;
  rec.LineType = 6;
  rec.Width = 3;
  rec.Page = -2;
  rec.Layer = 300;
  rec.Group = 7;
  rec.Str1 = -1;
  rec.Str2 = 70000;
  rec.Str3 = 2;
  rec.Trapped = 1;
  rec.Deleted = 1;
  rec.Shown = 1;
  rec.WorkMark = 1;
  rec.StretchMark1 = 1;
  rec.StretchMark2 = 1;
  rec.Line = {1.5, -2.25, 3e10, -4e-10};
  const auto image = ElementImage(rec);
  EXPECT_EQ(image[0], EK_LINE);
  EXPECT_EQ(image[4], 0xFE);  // page -2, little-endian int16
  EXPECT_EQ(image[5], 0xFF);
  const tgDrawBase back = GetElementImage(image.data());
  EXPECT_EQ(back.Page, -2);
  EXPECT_EQ(back.Layer, 300);
  EXPECT_EQ(back.Group, 7);
  EXPECT_EQ(back.Str1, -1);
  EXPECT_EQ(back.Str2, 70000);
  EXPECT_EQ(back.Str3, 2);
  EXPECT_EQ(back.StretchMark2, 1);
  EXPECT_EQ(back.Line.Y2, -4e-10);
  EXPECT_EQ(ElementImage(back), image);
}

TEST(ElementRecords, FileBodyCarriesTheKindsBytesOnly) {
  tgDrawBase rec{};
  rec.Kind = EK_POINT;
  rec.Point = {7.0, 8.0};
  rec.D[2] = 99.0;  // outside the point's 16-byte file body
  std::uint8_t body[72] = {};
  ASSERT_EQ(PutElementFileBody(rec, body), 16);
  EXPECT_EQ(ReadDouble(body + 8), 8.0);

  tgDrawBase read{};
  read.Kind = EK_POINT;
  ASSERT_TRUE(GetElementFileBody(read, body, 16));
  EXPECT_EQ(read.Point.X, 7.0);
  EXPECT_EQ(read.D[2], 0.0);
  EXPECT_FALSE(GetElementFileBody(read, body, 15)) << "a body of the wrong size is refused";
  read.Kind = 20;
  EXPECT_FALSE(GetElementFileBody(read, body, 16));
}

TEST(DrawingSpecLayout, FieldsSitAtTheirFileOffsets) {
  DrawingSpec drawing_header;
  drawing_header.Version = 7;
  DrawingSpec::SetFieldText(drawing_header.Title, sizeof drawing_header.Title, "Title");
  DrawingSpec::SetFieldText(drawing_header.Author, sizeof drawing_header.Author, "Author");
  drawing_header.CreateDate = 45000.25;
  drawing_header.UpdateDate = 45001.5;
  DrawingSpec::SetFieldText(drawing_header.Memo, sizeof drawing_header.Memo, "Memo");
  const auto bytes = drawing_header.ToBytes();
  ASSERT_EQ(bytes.size(), 1248u);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2])), "Title");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[102])), "Author");
  for (int i = 202; i < 208; ++i) EXPECT_EQ(bytes[i], 0) << "reserved byte " << i;
  EXPECT_EQ(ReadDouble(&bytes[208]), 45000.25);
  EXPECT_EQ(ReadDouble(&bytes[216]), 45001.5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[224])), "Memo");

  const DrawingSpec back = DrawingSpec::FromBytes(bytes.data());
  EXPECT_EQ(back.ToBytes(), bytes);
}

TEST(DrawingSpecLayout, UnterminatedTextFromAFileStaysInsideItsField) {
  std::array<std::uint8_t, DrawingSpec::kSize> bytes;
  bytes.fill('x');
  const DrawingSpec drawing_header = DrawingSpec::FromBytes(bytes.data());
  EXPECT_EQ(DrawingSpec::FieldText(drawing_header.Title, sizeof drawing_header.Title).size(), 99u);
  EXPECT_EQ(DrawingSpec::FieldText(drawing_header.Memo, sizeof drawing_header.Memo).size(), 1023u);
}

TEST(DrawingSpecLayout, SetFieldTextCutsAtTheFieldSize) {
  DrawingSpec drawing_header;
  DrawingSpec::SetFieldText(drawing_header.Title, sizeof drawing_header.Title, std::string(300, 'a'));
  EXPECT_EQ(DrawingSpec::FieldText(drawing_header.Title, sizeof drawing_header.Title), std::string(99, 'a'));
  EXPECT_EQ(drawing_header.Author[0], '\0');
}

}  // namespace
}  // namespace qz
