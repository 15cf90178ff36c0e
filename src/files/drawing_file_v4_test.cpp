#include "files/drawing_file_v4.h"

#include <cmath>

#include "files/element_tag_v4.h"
#include "files/files_test_fixture.h"
#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

class DrawingFileV4Test : public FilesTest {
 protected:
  // Magic, the triple block and a header block whose version bytes are `version`.
  static platform::BinaryWriter Start(std::uint8_t version = 6) {
    platform::BinaryWriter w;
    w.WriteBytes("QZDRAW V4", 9);
    w.WriteU8(0);
    for (int i = 0; i < 15; ++i) w.WriteDouble(0);
    std::string header(1024, '\0');
    header.replace(0, 5, "Title");
    header[1020] = static_cast<char>(version);
    w.WriteBytes(header);
    return w;
  }
  static void Tag(platform::BinaryWriter& w, std::uint8_t kind, std::uint8_t page, std::uint8_t b2,
                  std::uint8_t b3) {
    const std::uint8_t t[4] = {kind, page, b2, b3};
    w.WriteBytes(t, 4);
  }
  static void Line(platform::BinaryWriter& w, std::uint8_t page, std::uint8_t b2 = 0, std::uint8_t b3 = 0) {
    Tag(w, 1, page, b2, b3);
    for (double d : {0.0, 0.0, 10.0, 0.0}) w.WriteDouble(d);
  }
  static void Page(platform::BinaryWriter& w, std::uint8_t slot, const std::string& name) {
    Tag(w, 255, slot, 0, 0);
    w.WriteU8(2), w.WriteU8(1), w.WriteU16(0);
    for (double d : {1.0, 2.0, 3.0, 4.0}) w.WriteDouble(d);
    w.WriteI32(1), w.WriteI32(1);
    WriteStringV4(w, "FRAME.wk4");
    WriteStringV4(w, name);
  }
  int CountRecords(const std::string& bytes, std::uint8_t kind) {
    platform::BinaryReader r(bytes);
    r.Skip(10 + 120 + 1024);
    int n = 0;
    while (r.remaining() >= 4) {
      const ElementTagV4 t = ElementTagV4::Read(r);
      if (t.Kind == kind) ++n;
      switch (t.Kind) {
        case 1: r.Skip(32); break;
        case 32: {
          r.Skip(16);
          if (r.ReadI32() != -1) ReadStringV4(r);
          break;
        }
        case 255: {
          r.Skip(36);
          const int a = r.ReadI32(), b = r.ReadI32();
          if (a != -1) ReadStringV4(r);
          if (b != -1) ReadStringV4(r);
          break;
        }
        default: ADD_FAILURE() << "unexpected kind " << int(t.Kind); return n;
      }
    }
    return n;
  }
};

TEST_F(DrawingFileV4Test, TagPacking) {
  const std::uint8_t thick[4] = {1, 2, 0, 0x80};
  const ElementTagV4 t = ElementTagV4::Unpack(thick);
  EXPECT_TRUE(t.Thick);
  EXPECT_FALSE(t.Continued);
  EXPECT_EQ(0, t.Count);
  const std::uint8_t packed[4] = {6, 3, 0x5B, 0x58};  // line type 3, colour 11, 8 points, continued, inner
  const ElementTagV4 u = ElementTagV4::Unpack(packed);
  EXPECT_EQ(3, u.LineType);
  EXPECT_EQ(11, u.Color);
  EXPECT_EQ(8, u.Count);
  EXPECT_TRUE(u.Continued);
  EXPECT_TRUE(u.Inner);
  std::uint8_t again[4];
  u.Pack(again);
  EXPECT_EQ(0, std::memcmp(packed, again, 4));
  platform::BinaryWriter w;
  WriteStringV4(w, "abc");
  EXPECT_EQ(std::string("\x04" "abc", 4) + '\0', w.data());  // n + 2 bytes
}

TEST_F(DrawingFileV4Test, RoundTripOfTheKindsVersion4Keeps) {
  config_->Do4AutoColor = 0;
  config_->Do4DimSingle = 1;
  config_->Do4TextSingle = 1;
  doc().Pages[0].Name = "P0";
  doc().Pages[0].FrameFile = "A4.WK8";
  doc().AddPoint(1, 1, 2, 0);
  doc().AddLine(2, 3, 2, 0, 0, 10, 5, 0);
  doc().AddCircle(3, 0, 1, 5, 5, 2, 0);
  doc().AddArc(4, 0, 1, 0, 0, 3, 0.5, 1.5, 0);
  doc().AddSymbol(1, 2, 0.5, 2, "BOLT.QS7", 0);
  doc().AddEllipse(5, 0, 1, 0, 0, 0, 40, 20, 0, 6.283185307179586, 0);
  doc().AddText(6, 1, 2, 0, 2.5, "ABC", "", 0, 0);
  doc().AddLeaderText(7, 1, {1, 2, 3, 4}, "note", 9, 0, 0);
  doc().AddBalloon(8, 1, {1, 2, 3, 4, 1.5}, "7", 9, 0, 0);
  DimGeometry g;
  for (int i = 0; i < 6; ++i) g.Values[i] = i + 1.0;
  g.Values[6] = 4.71238898038469;  // 3 pi / 2
  doc().AddLinearDim(9, 1, g, "100", "-0.1", "+0.2", 0);
  doc().AddRoughnessMark(1, 1, 0, {1, 2, 3, 4, 5, 6}, 0);     // left out
  doc().AddImage(0, 0, 1, 1, 96, 10, 10, "pic.jpg", 0);      // left out
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("a.DO4")));

  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV4(*back, Path("a.DO4")));
  EXPECT_EQ(Path("a.RA8"), back->Caption);
  EXPECT_EQ("P0", back->Pages[0].Name);
  EXPECT_EQ("A4.WK8", back->Pages[0].FrameFile);
  ASSERT_EQ(10, back->ElementCount);
  const auto& e = back->Elements;
  EXPECT_EQ(EK_POINT, e[0].Kind);
  EXPECT_EQ(2.0, e[0].Point.Y);
  EXPECT_EQ(EK_LINE, e[1].Kind);
  EXPECT_EQ(3, e[1].LineType);
  EXPECT_EQ(2, e[1].Width);
  EXPECT_EQ(2, e[1].Color);
  EXPECT_EQ(5.0, e[1].Line.Y2);
  EXPECT_EQ(2.0, e[2].Arc.R);
  EXPECT_EQ(1.5, e[3].Arc.EndAngle);
  EXPECT_EQ("BOLT.QS7", back->ElementString(e[4].Str1));
  EXPECT_EQ(40.0, e[5].Ellipse.LengthX);
  EXPECT_EQ(20.0, e[5].Ellipse.LengthY);
  EXPECT_EQ("ABC", back->ElementString(e[6].Str1));
  EXPECT_FLOAT_EQ(2.5f, static_cast<float>(e[6].Text.Size));
  EXPECT_EQ(EK_LEADER_TEXT, e[7].Kind);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(i + 1.0, e[7].LeaderText.V[i]);
  EXPECT_EQ(EK_BALLOON, e[8].Kind);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(i + 1.0, e[8].Balloon.V[i]);
  EXPECT_EQ(EK_DIM_LINEAR, e[9].Kind);
  EXPECT_NEAR(4.71238898038469, e[9].LinearDim.Direction, 1e-6);
  EXPECT_EQ("100", back->ElementString(e[9].Str1));
  EXPECT_EQ("-0.1", back->ElementString(e[9].Str2));
  EXPECT_EQ("+0.2", back->ElementString(e[9].Str3));
}

TEST_F(DrawingFileV4Test, DimensionsAndArrowsTakeTheirVersion4Forms) {
  config_->Do4AutoColor = 0;
  config_->Do4DimSingle = 1;
  DimGeometry g;
  for (int i = 0; i < 8; ++i) g.Values[i] = i + 1.0;  // all exact in single precision
  g.Flags[1] = 1;                                      // radius: the inner flag
  doc().AddDiameterDim(2, 1, g, "D", "l", "u", 0);
  doc().AddLeaderDim(2, 1, g, "L", "", "", 0);
  doc().AddRadiusDim(2, 1, g, "R", "l", "u", 0);
  doc().AddChamferDim(2, 1, g, "C", "l", "u", 0);
  doc().AddAngleDim(2, 1, g, "A", "l", "u", 0);
  doc().AddCoordinateDim(2, 1, g, "Y1", "X1", 0);
  doc().AddBaselineDim(2, 1, g, "B", "l", "u", 0);  // x 3 and 5 differ: kind 24, all strings
  g.Values[4] = g.Values[2];
  doc().AddRunningDim(2, 1, g, "S", "l", "u", 0);   // same x: kind 23, string 1 only
  doc().AddArrow3(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 6, 0);
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("d.DO4")));

  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV4(*back, Path("d.DO4")));
  ASSERT_EQ(9, back->ElementCount);
  const auto& e = back->Elements;
  auto str = [&](int i, int k) {
    const tgDrawBase& r = e[i];
    return back->ElementString(k == 1 ? r.Str1 : k == 2 ? r.Str2 : r.Str3);
  };
  const int kinds[9] = {EK_DIM_DIAMETER, EK_DIM_DIAMETER, EK_DIM_RADIUS, EK_DIM_CHAMFER,
                        EK_DIM_ANGLE, EK_DIM_COORDINATE, EK_DIM_BASELINE, EK_DIM_BASELINE,
                        EK_ARROW3};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(kinds[i], e[i].Kind) << i;
    EXPECT_EQ(1, e[i].Width) << i;
    EXPECT_EQ(2, e[i].Color) << i;
  }
  EXPECT_EQ(5.0, e[0].DiameterDim.R);
  EXPECT_EQ(9, e[0].DiameterDim.Arrow1);
  EXPECT_EQ(9, e[0].DiameterDim.Arrow2);
  EXPECT_EQ("l", str(0, 2));
  EXPECT_EQ("u", str(0, 3));
  EXPECT_EQ("L", str(1, 1));
  EXPECT_EQ(1, e[2].RadiusDim.Inside);
  EXPECT_EQ(9, e[2].RadiusDim.Arrow);
  EXPECT_EQ(0.0, e[2].RadiusDim.LeaderStart);
  EXPECT_EQ("", str(2, 2));  // strings 2 and 3 of radius and chamfer are dropped
  EXPECT_EQ("", str(3, 3));
  EXPECT_EQ(6.0, e[3].ChamferDim.Y2);
  EXPECT_EQ(8.0, e[4].AngleDim.V[7]);
  EXPECT_EQ("u", str(4, 3));
  EXPECT_EQ("Y1", str(5, 2));
  EXPECT_EQ("X1", str(5, 3));
  EXPECT_EQ(4.0, e[5].CoordinateDim.V[3]);
  // Both read the text point again as point 2.
  for (int i : {6, 7}) {
    EXPECT_EQ(3.0, e[i].BaselineDim.V[2]);
    EXPECT_EQ(1.0, e[i].BaselineDim.V[4]);
    EXPECT_EQ(2.0, e[i].BaselineDim.V[5]);
  }
  EXPECT_EQ("l", str(6, 2));
  EXPECT_EQ("u", str(6, 3));
  EXPECT_EQ("S", str(7, 1));
  EXPECT_EQ("", str(7, 2));
  EXPECT_EQ(8.0, e[8].Arrow.V[7]);
  EXPECT_EQ(9, e[8].Arrow.Arrow);
}

TEST_F(DrawingFileV4Test, CurvesBecomeTwentyLinesPerSpan) {
  const tgDPoint pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  doc().AddCurve(1, 0, 1, pts, 4, 1, 0);
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("closed.DO4")));
  EXPECT_EQ(80, CountRecords(Bytes(Path("closed.DO4")), 1));
  doc().Elements[0].Curve.Closed = 0;
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("open.DO4")));
  EXPECT_EQ(60, CountRecords(Bytes(Path("open.DO4")), 1));
}

TEST_F(DrawingFileV4Test, MultiLineTextGivesOneTextPerLineBelowItsPosition) {
  doc().Pages[0].DimScale = 2;
  doc().AddMultiText(1, 10, 20, 0, 5, "ab\r\ncd", "", 0, 1, 0);
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("m.DO4")));
  EXPECT_EQ(2, CountRecords(Bytes(Path("m.DO4")), 32));
  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV4(*back, Path("m.DO4")));
  ASSERT_EQ(2, back->ElementCount);
  EXPECT_EQ(10.0, back->Elements[0].Text.Y);
  EXPECT_EQ(0.0, back->Elements[1].Text.Y);
}

TEST_F(DrawingFileV4Test, PagesOfUsedSlotsOnlyAndElementsFollowThem) {
  config_->Do4AutoColor = 0;
  auto w = Start();
  Page(w, 3, "third");
  Line(w, 0);
  Line(w, 3);
  Put(Path("p.DO4"), w.data());
  ASSERT_EQ(1, ReadDrawingV4(doc(), Path("p.DO4")));
  ASSERT_EQ(2, doc().PageCount());
  EXPECT_EQ("third", doc().Pages[1].Name);
  EXPECT_EQ("FRAME.WK8", doc().Pages[1].FrameFile);
  EXPECT_EQ(2, doc().Pages[1].Paper);
  EXPECT_EQ(4.0, doc().Pages[1].DimScale);
  EXPECT_EQ(0, doc().Elements[0].Page);
  EXPECT_EQ(1, doc().Elements[1].Page);
  EXPECT_EQ(1, doc().Pages[0].Shown);
  EXPECT_EQ(0, doc().Pages[1].Shown);
}

TEST_F(DrawingFileV4Test, ColourRules) {
  struct Case {
    const char* name;
    std::uint8_t version, b2, b3;
    bool autoColour;
    int colour, lineType, width;
  };
  config_->AutoPenLine = 5;
  const Case cases[] = {
      {"version 0, pen 0, line type 5", 0, 5, 0x80, false, 5, 0, 1},
      {"version 6 keeps pen and type", 6, (2 << 3) | 5, 0x80, false, 2, 5, 2},
      {"auto colour takes the class pen", 6, (2 << 3) | 1, 0, true, 5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_->Do4AutoColor = c.autoColour;
    auto w = Start(c.version);
    Line(w, 0, c.b2, c.b3);
    Put(Path("c.DO4"), w.data());
    auto d = NewWindow();
    ASSERT_EQ(1, ReadDrawingV4(*d, Path("c.DO4")));
    ASSERT_EQ(1, d->ElementCount);
    EXPECT_EQ(c.colour, d->Elements[0].Color);
    EXPECT_EQ(c.lineType, d->Elements[0].LineType);
    EXPECT_EQ(c.width, d->Elements[0].Width);
  }
}

TEST_F(DrawingFileV4Test, CurveAcrossContinuationRecordsAndLinearDirection) {
  auto w = Start();
  Tag(w, 6, 0, 0, 0x18);  // 8 points, continued
  for (int i = 0; i < 8; ++i) w.WriteFloat(static_cast<float>(i));
  for (int i = 0; i < 8; ++i) w.WriteFloat(static_cast<float>(i * i));
  Tag(w, 6, 0, 0, 0x04);  // 4 more
  for (int i = 0; i < 8; ++i) w.WriteFloat(static_cast<float>(8 + i));
  for (int i = 0; i < 8; ++i) w.WriteFloat(1.0f);
  Tag(w, 16, 0, 0, 0);
  for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 0.f, -1.f}) w.WriteFloat(f);
  w.WriteI32(0), w.WriteI32(0);
  w.WriteI32(-1), w.WriteI32(-1), w.WriteI32(-1);
  Put(Path("k.DO4"), w.data());
  ASSERT_EQ(1, ReadDrawingV4(doc(), Path("k.DO4")));
  ASSERT_EQ(2, doc().ElementCount);
  const tgDrawBase& curve = doc().Elements[0];
  EXPECT_EQ(EK_CURVE, curve.Kind);
  EXPECT_EQ(12, curve.Curve.Count);
  EXPECT_EQ(0, curve.Curve.Closed);
  EXPECT_EQ(11.0, doc().CurveBlocks[curve.Curve.Block].p[11].x);
  EXPECT_NEAR(3 * M_PI / 2, doc().Elements[1].LinearDim.Direction, 1e-9);
}

TEST_F(DrawingFileV4Test, UnknownKindsAreCountedAndReported) {
  auto w = Start();
  Line(w, 0);
  Tag(w, 99, 0, 0, 0);
  Put(Path("u.DO4"), w.data());
  ASSERT_EQ(1, ReadDrawingV4(doc(), Path("u.DO4")));
  EXPECT_EQ("DO4 Read Erroe... Count : 1 Lines : 2", responder().shown.back().text);
}

TEST_F(DrawingFileV4Test, AnUnknownKindWithABodyKeepsWhatCameBefore) {
  // The body is read as tags; running out there ends the read, not the drawing.
  auto w = Start();
  Line(w, 0);
  Line(w, 0);
  Tag(w, 99, 0, 0, 0);
  w.WriteBytes(std::string(10, '\x01'));
  Put(Path("u.DO4"), w.data());
  ASSERT_EQ(1, ReadDrawingV4(doc(), Path("u.DO4")));
  EXPECT_EQ(2, doc().ElementCount);
  ASSERT_EQ(1u, responder().shown.size());
  EXPECT_EQ("DO4 Read Erroe... Count : 1 Lines : 3", responder().shown[0].text);
}

TEST_F(DrawingFileV4Test, ArcWithAnglesBeyondAnyTurnCountStillReads) {
  // Such angles leave nothing to take off a whole turn at a time; reading
  // them once looped for ever.
  const double angles[][2] = {{-8.7e186, 6.5e202}, {-1e31, 1e31}, {1e17, 3e17}};
  for (const auto& a : angles) {
    SCOPED_TRACE(a[1]);
    auto w = Start();
    Tag(w, 3, 0, 0, 0);
    for (double d : {0.0, 0.0, 5.0, a[0], a[1]}) w.WriteDouble(d);
    Line(w, 0);
    Put(Path("arc.DO4"), w.data());
    auto d = NewWindow();
    ASSERT_EQ(1, ReadDrawingV4(*d, Path("arc.DO4")));
    EXPECT_EQ(EK_LINE, d->Elements[d->ElementCount - 1].Kind);
  }
}

TEST_F(DrawingFileV4Test, ElementsOutOfRangeAreDeletedAndCountedAsInTheOtherVersions) {
  auto w = Start();
  Line(w, 0);
  Tag(w, 0, 0, 0, 0);  // a point whose x is not a number
  w.WriteDouble(std::nan("")), w.WriteDouble(1.0);
  Tag(w, 1, 0, 0, 0);  // a line beyond the range
  for (double d : {0.0, 0.0, 999999999999.5, 0.0}) w.WriteDouble(d);
  Tag(w, 2, 0, 0, 0);  // a circle at the edge of the range stays
  for (double d : {999999999999.0, 0.0, 5.0, 0.0, 0.0}) w.WriteDouble(d);
  Put(Path("range.DO4"), w.data());
  ASSERT_EQ(1, ReadDrawingV4(doc(), Path("range.DO4")));
  int live = 0;
  for (int i = 0; i < doc().ElementCount; ++i) live += doc().IsDeleted(i) ? 0 : 1;
  EXPECT_EQ(2, live);
  ASSERT_EQ(1u, responder().shown.size());
  EXPECT_EQ(platform::Jp("不良要素 2個を削除しました。"), responder().shown[0].text);

  // Saved and read again, the drawing holds the same two elements.
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("again.DO4")));
  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV4(*back, Path("again.DO4")));
  EXPECT_EQ(2, back->ElementCount);
}

TEST_F(DrawingFileV4Test, WrongMagicMissingAndTruncatedFilesAreRefusedWithOneMessage) {
  // The words of the other versions: a wrong or short magic, a missing file.
  const struct {
    const char* name;
    std::string bytes;
    const char* text;
  } refused[] = {
      {"version 8 magic", "QZDRAW V8" + std::string(2000, '\0'), "バージョンが違います。"},
      {"under ten bytes", "QZDRAW V", "バージョンが違います。"},
      {"empty", "", "バージョンが違います。"},
      {"missing", "", "ファイルが開けませんでした！"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    responder().shown.clear();
    const std::string path = Path(std::string(c.name) + ".DO4");
    if (std::string(c.name) != "missing") Put(path, c.bytes);
    const int beeps = responder().beeps;
    auto d = NewWindow();
    d->Caption = "c";
    EXPECT_EQ(0, ReadDrawingV4(*d, path));
    EXPECT_GT(responder().beeps, beeps);
    ASSERT_EQ(1u, responder().shown.size());
    EXPECT_EQ(platform::Jp(c.text), responder().shown[0].text);
    EXPECT_EQ("c", d->Caption);
    EXPECT_EQ(0, d->ElementCount);
  }
  responder().shown.clear();

  doc().AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  doc().AddText(2, 1, 1, 0, 2.5, "abc", "", 0, 0);
  ASSERT_EQ(1, WriteDrawingV4(doc(), Path("t.DO4")));
  const std::string whole = Bytes(Path("t.DO4"));
  int accepted = 0;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    Put(Path("cut.DO4"), whole.substr(0, n));
    auto d = NewWindow();
    d->Caption = "c";
    if (ReadDrawingV4(*d, Path("cut.DO4")) == 1) {
      ++accepted;
      continue;
    }
    EXPECT_EQ(0, d->ElementCount) << "length " << n;
    EXPECT_EQ(1, d->PageCount()) << "length " << n;
    EXPECT_EQ("c", d->Caption) << "length " << n;
  }
  // Only cuts between records read: after the header, the page, the line,
  // each also with one to three bytes of the next tag after it (no record:
  // such bytes cannot be told from those a writer leaves after the last
  // record, an end-of-file mark or a line end).
  EXPECT_EQ(12, accepted);
}

}  // namespace
}  // namespace qz
