#include "files/drawing_file_v4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/element_tag_v4.h"
#include "files/native_element_io.h"
#include "files/native_records.h"
#include "platform/atomic_file.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "document/curve_spans.h"
#include "document/page_view.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

constexpr std::size_t kTripleBlock = 120;
constexpr std::size_t kHeaderBlock = 1024;
// Where the reader finds the header fields in the 1024-byte block.
constexpr std::size_t kTitleAt = 0, kAuthorAt = 64, kCreateAt = 96, kUpdateAt = 104,
                      kMemoAt = 112, kVersionAt = 1020;
constexpr int kPageSlots = 256;
constexpr int kWrittenPages = 255;
constexpr std::uint8_t kOpenArrow = 9;
// A curve record holds 8 points, a hatching record 4 segments.
constexpr int kCurvePointsPerRecord = 8;
constexpr int kHatchSegmentsPerRecord = 4;
constexpr int kCurveSteps = 20;
constexpr std::int32_t kNoString = -1;

// ---------------------------------------------------------------- writing

void PutText(std::uint8_t* block, std::size_t at, std::size_t size, const char* field,
             std::size_t fieldSize) {
  const std::string text = CutCp932(DrawingSpec::FieldText(field, fieldSize), size - 1);
  std::memcpy(block + at, text.data(), text.size());
}

void PutDouble(std::uint8_t* block, std::size_t at, double v) {
  platform::BinaryWriter w;
  w.WriteDouble(v);
  std::memcpy(block + at, w.data().data(), 8);
}

// The header block in the layout the reader takes.
void WriteHeaderBlock(platform::BinaryWriter& out, const DrawingSpec& drawing_header) {
  std::uint8_t block[kHeaderBlock] = {};
  PutText(block, kTitleAt, kAuthorAt - kTitleAt, drawing_header.Title, sizeof drawing_header.Title);
  PutText(block, kAuthorAt, kCreateAt - kAuthorAt, drawing_header.Author, sizeof drawing_header.Author);
  PutDouble(block, kCreateAt, drawing_header.CreateDate);
  PutDouble(block, kUpdateAt, drawing_header.UpdateDate);
  PutText(block, kMemoAt, kVersionAt - kMemoAt, drawing_header.Memo, sizeof drawing_header.Memo);
  block[kVersionAt] = 6;
  out.WriteBytes(block, sizeof block);
}

void WriteFloats(platform::BinaryWriter& out, std::initializer_list<double> values) {
  for (double v : values) out.WriteFloat(static_cast<float>(v));
}

void WriteFlag(platform::BinaryWriter& out, const std::string& s) {
  out.WriteI32(s.empty() ? kNoString : 1);
}

void WriteFlaggedString(platform::BinaryWriter& out, const std::string& s) {
  if (!s.empty()) WriteStringV4(out, s);
}

class V4Writer {
 public:
  V4Writer(const TMDIChild& doc, platform::BinaryWriter& out) : doc_(doc), out_(out) {}

  void Pages() {
    const int n = std::min(doc_.PageCount(), kWrittenPages);
    for (int i = 0; i < n; ++i) {
      const tgPage& p = doc_.Pages[static_cast<std::size_t>(i)];
      ElementTagV4 tag;
      tag.Kind = kV4PageRecord;
      tag.Page = static_cast<std::uint8_t>(i);
      tag.Write(out_);
      const std::string frame =
          p.FrameFile.empty() ? std::string() : platform::ChangeFileExt(p.FrameFile, ".WK4");
      out_.WriteU8(p.Paper);
      out_.WriteU8(p.Orientation);
      out_.WriteU16(0);
      out_.WriteDouble(p.FrameX);
      out_.WriteDouble(p.FrameY);
      out_.WriteDouble(p.DrawScale);
      out_.WriteDouble(p.DimScale);
      WriteFlag(out_, frame);
      WriteFlag(out_, p.Name);
      WriteFlaggedString(out_, frame);
      WriteFlaggedString(out_, p.Name);
    }
  }

  void Element(const tgDrawBase& e) {
    // Pages past the last one written have no page record to land on.
    if (e.Page < 0 || e.Page >= kWrittenPages) return;
    const std::string s1 = doc_.ElementString(e.Str1);
    const std::string s2 = doc_.ElementString(e.Str2);
    const std::string s3 = doc_.ElementString(e.Str3);
    const double* d = e.D;
    switch (e.Kind) {
      case EK_POINT:
        Tag(e, 0);
        out_.WriteDouble(d[0]), out_.WriteDouble(d[1]);
        break;
      case EK_LINE:
        Line(e, d[0], d[1], d[2], d[3]);
        break;
      case EK_CIRCLE:
        Tag(e, 2);
        for (int i = 0; i < 3; ++i) out_.WriteDouble(d[i]);
        out_.WriteU64(0), out_.WriteU64(0);
        break;
      case EK_ARC:
        Tag(e, 3);
        for (int i = 0; i < 5; ++i) out_.WriteDouble(d[i]);
        break;
      case EK_SYMBOL:
        Tag(e, 4);
        for (int i = 0; i < 4; ++i) out_.WriteDouble(d[i]);
        out_.WriteI32(1);
        WriteStringV4(out_, platform::ChangeFileExt(s1, ".QZS"));
        break;
      case EK_ELLIPSE:
        Tag(e, 5);
        out_.WriteDouble(d[0]), out_.WriteDouble(d[1]), out_.WriteDouble(d[2]);
        out_.WriteDouble(d[3] / 2), out_.WriteDouble(d[4] / 2);
        out_.WriteDouble(d[5]), out_.WriteDouble(d[6]);
        break;
      case EK_CURVE:
        Curve(e);
        break;
      case EK_HATCH:
        if (e.Hatch.Block >= 0 && static_cast<std::size_t>(e.Hatch.Block) < doc_.HatchBlocks.size())
          for (const tgP2& s : doc_.HatchBlocks[static_cast<std::size_t>(e.Hatch.Block)])
            Line(e, s.x1, s.y1, s.x2, s.y2);
        break;
      case EK_DIM_LINEAR: {
        Tag(e, 16);
        const LinearDimBody& b = e.LinearDim;
        WriteFloats(out_, {b.X, b.Y, b.X1, b.Y1, b.X2, b.Y2, std::cos(b.Direction),
                           std::sin(b.Direction)});
        DimStrings(s1, s3, s2);
        break;
      }
      case EK_DIM_DIAMETER:
      case EK_DIM_LEADER: {
        Tag(e, 19);
        const DiameterDimBody& b = e.DiameterDim;
        WriteFloats(out_, {b.X, b.Y, b.Cx, b.Cy, b.R, 0.0});
        out_.WriteDouble(2 * b.R);
        Flags3(s1, s3, s2);
        break;
      }
      case EK_DIM_RADIUS: {
        Tag(e, 18, e.RadiusDim.Inside != 0);
        const RadiusDimBody& b = e.RadiusDim;
        WriteFloats(out_, {b.X, b.Y, b.Cx, b.Cy, b.R, 0.0});
        out_.WriteDouble(2 * b.R);
        Flags3(s1, {}, {});
        break;
      }
      case EK_DIM_CHAMFER: {
        Tag(e, 17);
        const ChamferDimBody& b = e.ChamferDim;
        double ux = b.X2 - b.X1, uy = b.Y2 - b.Y1;
        const double len = std::hypot(ux, uy);
        if (len > 0) ux /= len, uy /= len;
        WriteFloats(out_, {b.X, b.Y, b.X1, b.Y1, b.X2, b.Y2, ux, uy});
        DimStrings(s1, {}, {});
        break;
      }
      case EK_DIM_ANGLE:
        Tag(e, 20);
        WriteFloats(out_, {d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]});
        DimStrings(s1, s3, s2);
        break;
      case EK_DIM_COORDINATE:
        Tag(e, 21);
        WriteFloats(out_, {d[0], d[1], d[2], d[3]});
        WriteFlag(out_, s3), WriteFlag(out_, s2);
        WriteFlaggedString(out_, s3), WriteFlaggedString(out_, s2);
        break;
      case EK_DIM_BASELINE:
      case EK_DIM_RUNNING:
        Tag(e, d[2] != d[4] ? 24 : 23);
        WriteFloats(out_, {d[0], d[1], d[2], d[3], d[4], d[5]});
        for (int i = 0; i < 12; ++i) out_.WriteU8(0);
        Flags3(s1, s3, s2);
        break;
      case EK_TEXT:
        Tag(e, 32);
        WriteFloats(out_, {d[0], d[1], d[2], d[3]});
        WriteFlag(out_, s1);
        WriteFlaggedString(out_, s1);
        break;
      case EK_LEADER_TEXT:
        // The file holds the note's position first, then the leader's tip.
        Tag(e, 33);
        WriteFloats(out_, {d[2], d[3], d[0], d[1]});
        WriteFlag(out_, s1);
        WriteFlaggedString(out_, s1);
        break;
      case EK_ARROW:
      case EK_ARROW2:
      case EK_ARROW3:
        Tag(e, e.Kind);
        WriteFloats(out_, {d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]});
        break;
      case EK_BALLOON:
        // The file holds the centre first, then the leader's tip.
        Tag(e, 37);
        WriteFloats(out_, {d[2], d[3], d[0], d[1], d[4]});
        WriteFlag(out_, s1);
        out_.WriteI32(kNoString);
        WriteFlaggedString(out_, s1);
        break;
      case EK_MULTI_TEXT:
        MultiText(e, s1);
        break;
      default:
        break;  // kinds the format does not know are left out
    }
  }

 private:
  void Tag(const tgDrawBase& e, int kind, bool inner = false, bool italic = false) {
    ElementTagV4 tag;
    tag.Kind = static_cast<std::uint8_t>(kind);
    tag.Page = static_cast<std::uint8_t>(e.Page);
    tag.LineType = e.LineType & 7;
    tag.Color = e.Color & 15;
    tag.Thick = e.Width > 1;
    tag.Inner = inner;
    tag.Italic = italic;
    tag.Write(out_);
  }

  void Line(const tgDrawBase& e, double x1, double y1, double x2, double y2) {
    Tag(e, 1);
    out_.WriteDouble(x1), out_.WriteDouble(y1), out_.WriteDouble(x2), out_.WriteDouble(y2);
  }

  void Flags3(const std::string& a, const std::string& b, const std::string& c) {
    WriteFlag(out_, a), WriteFlag(out_, b), WriteFlag(out_, c);
    WriteFlaggedString(out_, a), WriteFlaggedString(out_, b), WriteFlaggedString(out_, c);
  }

  void DimStrings(const std::string& a, const std::string& b, const std::string& c) {
    out_.WriteI32(0), out_.WriteI32(0);
    Flags3(a, b, c);
  }

  void Curve(const tgDrawBase& e) {
    if (e.Curve.Block < 0 || static_cast<std::size_t>(e.Curve.Block) >= doc_.CurveBlocks.size())
      return;
    const tgP100& block = doc_.CurveBlocks[static_cast<std::size_t>(e.Curve.Block)];
    const int n = std::clamp(e.Curve.Count, 0, kMaxCurvePoints);
    const bool closed = e.Curve.Closed != 0;
    const int spans = closed ? n : n - 1;
    for (int j = 0; j < spans; ++j) {
      auto at = [&](int k) { return block.p[((k % n) + n) % n]; };
      const tgDPoint p1 = at(j), p2 = at(j + 1);
      const tgDPoint p0 = (!closed && j == 0) ? p1 : at(j - 1);
      const tgDPoint p3 = (!closed && j + 1 == n - 1) ? p2 : at(j + 2);
      const auto b = CurveSpanControls(p0, p1, p2, p3);
      tgDPoint prev = BezierPoint(b, 0.0);
      for (int k = 1; k <= kCurveSteps; ++k) {
        const tgDPoint next = BezierPoint(b, k / static_cast<double>(kCurveSteps));
        Line(e, prev.x, prev.y, next.x, next.y);
        prev = next;
      }
    }
  }

  void MultiText(const tgDrawBase& e, const std::string& text) {
    const MultiTextBody& m = e.MultiText;
    double s = 1.0;
    if (e.Page >= 0 && e.Page < doc_.PageCount()) s = doc_.Pages[static_cast<std::size_t>(e.Page)].DimScale;
    std::size_t start = 0;
    for (int i = 0;; ++i) {
      const std::size_t nl = text.find('\n', start);
      std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line = CutCp932(line, 254);
      if (!line.empty()) {
        Tag(e, 32, false, m.Slant != 0);
        WriteFloats(out_, {m.X, m.Y - s * m.Size * (i + 1), 0.0, m.Size});
        out_.WriteI32(static_cast<std::int32_t>(line.size()));
        WriteStringV4(out_, line);
      }
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }

  const TMDIChild& doc_;
  platform::BinaryWriter& out_;
};

// ---------------------------------------------------------------- reading

struct PageSlot {
  bool used = false;
  std::uint8_t paper = 3, orientation = 0;
  double frameX = 0, frameY = 0, drawScale = 1.0, dimScale = 1.0;
  std::string name, frame;
};

class V4Reader {
 public:
  V4Reader(TMDIChild& doc, std::string_view path) : doc_(doc), path_(path), snapshot_(doc) {}

  int Run() {
    // The same words as the other versions for a file that cannot be read
    // or is not a version-4 drawing.
    if (!in_.OpenFile(path_)) {
      ShowErrorText(platform::Jp("ファイルが開けませんでした！"));
      return 0;
    }
    doc_.Caption = platform::ChangeFileExt(path_, ".RA8");
    SetBusy(doc_, true);
    slots_.resize(kPageSlots);
    slots_[0].used = true;
    const std::string magic = in_.ReadBytes(kDrawingMagicSize);
    if (magic.size() != kDrawingMagicSize || magic.compare(0, 9, kDrawingMagicV4) != 0) {
      SetBusy(doc_, false);
      doc_.Caption = snapshot_caption();
      ShowErrorText(platform::Jp("バージョンが違います。"));
      return 0;
    }
    if (!in_.Skip(kTripleBlock)) return Fail();
    std::uint8_t header[kHeaderBlock];
    if (!in_.ReadBytes(header, sizeof header)) return Fail();
    ReadHeader(header);
    versionZero_ = header[kVersionAt] == 0 && header[kVersionAt + 1] == 0 &&
                   header[kVersionAt + 2] == 0 && header[kVersionAt + 3] == 0;
    firstElement_ = doc_.ElementCount;
    if (!ReadRecords()) return Fail();
    doc_.CurrentPage = 0;
    // Elements out of range go as in the other versions, told in the same box.
    ReadReport report;
    report.Unknown = errors_;
    report.FirstUnknown = firstError_;
    report.Removed = DeleteOutOfRange(doc_, firstElement_);
    report.Show("DO4 Read Erroe...");
    RebuildPages();
    ZoomToFit(doc_);
    doc_.RefreshPageGrid();
    SetBusy(doc_, false);
    return 1;
  }

 private:
  std::string snapshot_caption() const { return caption_; }

  void ReadHeader(const std::uint8_t* h) {
    auto text = [&](std::size_t at, std::size_t size) {
      const char* p = reinterpret_cast<const char*>(h + at);
      return std::string(p, strnlen(p, size));
    };
    platform::BinaryReader r(h, kHeaderBlock);
    DrawingSpec& drawing_header = doc_.Header;
    DrawingSpec::SetFieldText(drawing_header.Title, sizeof drawing_header.Title, text(kTitleAt, kAuthorAt - kTitleAt));
    DrawingSpec::SetFieldText(drawing_header.Author, sizeof drawing_header.Author, text(kAuthorAt, kCreateAt - kAuthorAt));
    r.Seek(kCreateAt);
    drawing_header.CreateDate = r.ReadDouble();
    drawing_header.UpdateDate = r.ReadDouble();
    DrawingSpec::SetFieldText(drawing_header.Memo, sizeof drawing_header.Memo, text(kMemoAt, kVersionAt - kMemoAt));
    r.Seek(kVersionAt);
    drawing_header.Version = r.ReadI16();
  }

  // Colour of a record after the conversions of old files and the settings.
  int ConvertColour(const ElementTagV4& tag, int& lineType, bool& thick) const {
    int colour = tag.Color;
    if (versionZero_ && colour == 0) {
      if (tag.Kind > 15) {
        colour = tag.Kind > 31 ? Setting(&SettingsState::AutoPenText) : Setting(&SettingsState::AutoPenDim);
      } else {
        colour = Setting(&SettingsState::AutoPenLine);
        if ((tag.Kind == 1 || tag.Kind == 2 || tag.Kind == 3) && lineType == 5) {
          lineType = 0;
          thick = false;
        }
      }
    }
    if (Settings().WhiteConvert && colour == 0) colour = Setting(&SettingsState::AutoPenLine);
    if (Settings().BlackConvert && colour == 7) colour = Setting(&SettingsState::AutoPenLine);
    return colour;
  }

  static int Setting(std::int32_t SettingsState::*field) { return Settings().*field; }

  int ClassColour(int kind, int tagColour) const {
    if (!Settings().Do4AutoColor) return tagColour;
    if (kind <= 7) return Settings().AutoPenLine;
    if (kind <= 24) return Settings().AutoPenDim;
    return Settings().AutoPenText;
  }

  std::string DimText(std::string s) const {
    return Settings().Do4DimSingle ? s : HalfToFullWidth(s);
  }
  std::string NoteText(std::string s) const {
    return Settings().Do4TextSingle ? s : HalfToFullWidth(s);
  }

  std::vector<double> Floats(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = in_.ReadFloat();
    return v;
  }
  std::string FlaggedString(std::int32_t flag) { return flag == kNoString ? std::string() : ReadStringV4(in_); }

  // Tags are read while four bytes remain; the one to three bytes a file
  // may carry after its last record (zeros, an end-of-file mark, a line
  // end) are no record. Nor is a run of zeros too short to be the smallest
  // record (a point: a zero tag and two doubles): padding, not a record
  // the file was cut in. After a record of a kind the format does not
  // have, the rest is read as its bytes fall; running out there is that,
  // not a cut, and keeps what was read.
  bool ReadRecords() {
    int record = 0;
    while (in_.remaining() >= 4) {
      if (errors_ == 0 && in_.remaining() < kSmallestRecord && ZeroTail()) break;
      const ElementTagV4 tag = ElementTagV4::Read(in_);
      ++record;
      if (pending_ != 0 && tag.Kind != pending_) FlushPending();
      doc_.CurrentPage = tag.Page;
      int lineType = tag.LineType;
      bool thick = tag.Thick;
      const int colour = ConvertColour(tag, lineType, thick);
      if (!ReadRecord(tag, colour, lineType, thick ? 2 : 1)) {
        ++errors_;
        if (firstError_ == 0) firstError_ = record;
      }
      if (!in_.good()) {
        if (errors_ == 0) return false;
        break;
      }
    }
    FlushPending();
    return true;
  }

  static constexpr std::size_t kSmallestRecord = 4 + 16;

  // True when nothing but zero bytes is left; the position stays.
  bool ZeroTail() {
    const std::size_t at = in_.position();
    const std::string tail = in_.ReadBytes(in_.remaining());
    const bool zeros = in_.good() && tail.find_first_not_of('\0') == std::string::npos;
    in_.Seek(at);
    return zeros;
  }

  // False for a record kind the format does not have.
  bool ReadRecord(const ElementTagV4& tag, int colour, int lineType, int width) {
    const int c = ClassColour(tag.Kind, colour);
    const std::uint8_t inner = tag.Inner ? 1 : 0;
    switch (tag.Kind) {
      case kV4PageRecord: {
        PageSlot& s = slots_[tag.Page];
        s.paper = in_.ReadU8();
        s.orientation = in_.ReadU8();
        in_.Skip(2);
        s.frameX = in_.ReadDouble();
        s.frameY = in_.ReadDouble();
        s.drawScale = in_.ReadDouble();
        s.dimScale = in_.ReadDouble();
        const std::int32_t frameFlag = in_.ReadI32();
        const std::int32_t nameFlag = in_.ReadI32();
        s.frame = FlaggedString(frameFlag);
        s.name = FlaggedString(nameFlag);
        s.used = true;
        return true;
      }
      case 0: {
        const double x = in_.ReadDouble(), y = in_.ReadDouble();
        if (in_.good()) doc_.AddPoint(c, x, y, 0);
        return true;
      }
      case 1: {
        double v[4];
        for (double& x : v) x = in_.ReadDouble();
        if (in_.good()) doc_.AddLine(c, lineType, width, v[0], v[1], v[2], v[3], 0);
        return true;
      }
      case 2: {
        double v[3];
        for (double& x : v) x = in_.ReadDouble();
        in_.Skip(16);
        if (in_.good()) doc_.AddCircle(c, lineType, width, v[0], v[1], v[2], 0);
        return true;
      }
      case 3: {
        double v[5];
        for (double& x : v) x = in_.ReadDouble();
        NormalizeArcAngles(v[3], v[4]);
        if (in_.good()) doc_.AddArc(c, lineType, width, v[0], v[1], v[2], v[3], v[4], 0);
        return true;
      }
      case 4: {
        double v[4];
        for (double& x : v) x = in_.ReadDouble();
        const std::int32_t flag = in_.ReadI32();
        if (flag == kNoString) return true;
        const std::string name = platform::ChangeFileExt(ReadStringV4(in_), ".QS7");
        if (in_.good()) doc_.AddSymbol(v[0], v[1], v[2], v[3], name, 0);
        return true;
      }
      case 5: {
        double v[7];
        for (double& x : v) x = in_.ReadDouble();
        if (in_.good())
          doc_.AddEllipse(c, lineType, width, v[0], v[1], v[2], 2 * v[3], 2 * v[4], v[5], v[6], 0);
        return true;
      }
      case 6: {
        const auto f = Floats(2 * kCurvePointsPerRecord);
        if (!in_.good()) return true;
        const int n = std::min<int>(tag.Count, kCurvePointsPerRecord);
        StartPending(6, c, lineType, width);
        for (int i = 0; i < n; ++i) points_.push_back({f[static_cast<std::size_t>(i)], f[static_cast<std::size_t>(kCurvePointsPerRecord + i)]});
        if (!tag.Continued) FlushPending();
        return true;
      }
      case 7: {
        const auto f = Floats(4 * kHatchSegmentsPerRecord);
        if (!in_.good()) return true;
        const int n = std::min<int>(tag.Count, kHatchSegmentsPerRecord);
        StartPending(7, c, lineType, width);
        for (int i = 0; i < n; ++i) {
          auto at = [&](int group) { return f[static_cast<std::size_t>(group * kHatchSegmentsPerRecord + i)]; };
          segments_.push_back({at(0), at(1), at(2), at(3)});
        }
        if (!tag.Continued) FlushPending();
        return true;
      }
      case 16: {
        const auto f = Floats(8);
        in_.Skip(8);
        const auto s = Strings3();
        double dir = std::acos(std::clamp(f[6], -1.0, 1.0));
        if (f[7] < 0) dir = 2 * M_PI - dir;
        DimGeometry g;
        std::copy(f.begin(), f.begin() + 6, g.Values);
        g.Values[6] = dir;
        g.Flags[1] = g.Flags[2] = kOpenArrow;
        if (in_.good()) doc_.AddLinearDim(c, 1, g, DimText(s[0]), DimText(s[2]), DimText(s[1]), 0);
        return true;
      }
      case 17: {
        const auto f = Floats(8);
        in_.Skip(8);
        const auto s = Strings3();
        DimGeometry g;
        std::copy(f.begin(), f.begin() + 6, g.Values);
        g.Flags[0] = kOpenArrow;
        if (in_.good()) doc_.AddChamferDim(c, 1, g, DimText(s[0]), DimText(s[2]), DimText(s[1]), 0);
        return true;
      }
      case 18:
      case 19: {
        const auto f = Floats(6);
        in_.Skip(8);
        const auto s = Strings3();
        DimGeometry g;
        if (tag.Kind == 18) {
          std::copy(f.begin(), f.begin() + 6, g.Values);
          g.Flags[0] = kOpenArrow;
          g.Flags[1] = inner;
          if (in_.good()) doc_.AddRadiusDim(c, 1, g, DimText(s[0]), DimText(s[2]), DimText(s[1]), 0);
        } else {
          std::copy(f.begin(), f.begin() + 5, g.Values);
          g.Flags[0] = g.Flags[1] = kOpenArrow;
          if (in_.good()) doc_.AddDiameterDim(c, 1, g, DimText(s[0]), DimText(s[2]), DimText(s[1]), 0);
        }
        return true;
      }
      case 20: {
        const auto f = Floats(8);
        in_.Skip(8);
        const auto s = Strings3();
        DimGeometry g;
        std::copy(f.begin(), f.end(), g.Values);
        g.Flags[0] = g.Flags[1] = kOpenArrow;
        if (in_.good()) doc_.AddAngleDim(c, 1, g, DimText(s[0]), DimText(s[2]), DimText(s[1]), 0);
        return true;
      }
      case 21: {
        const auto f = Floats(4);
        const std::int32_t f3 = in_.ReadI32(), f2 = in_.ReadI32();
        const std::string upper = FlaggedString(f3);
        const std::string lower = FlaggedString(f2);
        DimGeometry g;
        std::copy(f.begin(), f.end(), g.Values);
        g.Flags[0] = kOpenArrow;
        if (in_.good()) doc_.AddCoordinateDim(c, 1, g, DimText(lower), DimText(upper), 0);
        return true;
      }
      case 22:
      case 23:
      case 24: {
        const auto f = Floats(6);
        in_.Skip(12);
        const auto s = Strings3();
        DimGeometry g;
        std::copy(f.begin(), f.end(), g.Values);
        if (tag.Kind != 22) g.Values[4] = f[0], g.Values[5] = f[1];
        const bool all = tag.Kind == 24;
        if (in_.good())
          doc_.AddBaselineDim(c, 1, g, DimText(s[0]), all ? DimText(s[2]) : std::string(),
                              all ? DimText(s[1]) : std::string(), 0);
        return true;
      }
      case 32: {
        const auto f = Floats(4);
        const std::string text = FlaggedString(in_.ReadI32());
        const std::string font = MainState().FontComboBoxValue;
        if (in_.good())
          doc_.AddText(c, f[0], f[1], f[2], TruncTo4Decimals(f[3]), NoteText(text), font, 0, 0);
        return true;
      }
      case 33: {
        const auto f = Floats(4);
        const std::string text = FlaggedString(in_.ReadI32());
        if (in_.good())
          doc_.AddLeaderText(c, 1, {f[2], f[3], f[0], f[1]}, NoteText(text), kOpenArrow, 0, 0);
        return true;
      }
      case 34:
      case 35:
      case 36: {
        const auto f = Floats(8);
        if (!in_.good()) return true;
        if (tag.Kind == 34) doc_.AddArrow(c, 1, {f[0], f[1], f[2], f[3]}, kOpenArrow, 0);
        if (tag.Kind == 35) doc_.AddArrow2(c, 1, {f[0], f[1], f[2], f[3], f[4], f[5]}, kOpenArrow, 0);
        if (tag.Kind == 36)
          doc_.AddArrow3(c, 1, {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]}, kOpenArrow, 0);
        return true;
      }
      case 37: {
        const auto f = Floats(5);
        const std::int32_t f1 = in_.ReadI32(), f2 = in_.ReadI32();
        const std::string text = FlaggedString(f1);
        FlaggedString(f2);
        if (in_.good())
          doc_.AddBalloon(c, 1, {f[2], f[3], f[0], f[1], f[4]}, NoteText(text), kOpenArrow, 0, 0);
        return true;
      }
      default:
        return false;
    }
  }

  std::array<std::string, 3> Strings3() {
    const std::int32_t a = in_.ReadI32(), b = in_.ReadI32(), c = in_.ReadI32();
    std::array<std::string, 3> s;
    s[0] = FlaggedString(a);
    s[1] = FlaggedString(b);
    s[2] = FlaggedString(c);
    return s;
  }

  void StartPending(int kind, int colour, int lineType, int width) {
    if (pending_ == kind) {
      // A continuation takes the attributes of its own tag again.
      colour_ = colour, lineType_ = lineType, width_ = width;
      return;
    }
    FlushPending();
    pending_ = kind, colour_ = colour, lineType_ = lineType, width_ = width;
    pendingPage_ = doc_.CurrentPage;
  }

  void FlushPending() {
    if (pending_ == 0) return;
    const std::int32_t page = doc_.CurrentPage;
    doc_.CurrentPage = pendingPage_;
    if (pending_ == 6 && !points_.empty()) {
      // A curve holds at most 100 points; longer chains keep their first 100.
      const int n = std::min<int>(static_cast<int>(points_.size()), kMaxCurvePoints);
      doc_.AddCurve(colour_, lineType_, width_, points_.data(), n, 0, 0);
    } else if (pending_ == 7 && !segments_.empty()) {
      doc_.AddHatch(colour_, lineType_, width_, segments_, 0);
    }
    doc_.CurrentPage = page;
    pending_ = 0;
    points_.clear();
    segments_.clear();
  }

  void RebuildPages() {
    // A slot that elements stand on is a page even without its record.
    for (std::int32_t i = firstElement_; i < doc_.ElementCount; ++i) {
      const int p = doc_.Elements[static_cast<std::size_t>(i)].Page;
      if (p >= 0 && p < kPageSlots) slots_[static_cast<std::size_t>(p)].used = true;
    }
    std::vector<int> newIndex(kPageSlots, -1);
    doc_.Pages.clear();
    for (int i = 0; i < kPageSlots; ++i) {
      const PageSlot& s = slots_[static_cast<std::size_t>(i)];
      if (!s.used) continue;
      tgPage page;
      page.Name = s.name;
      std::string frame = s.frame;
      if (frame.find(".wk4") != std::string::npos || frame.find(".WK4") != std::string::npos)
        frame = platform::ChangeFileExt(frame, ".WK8");
      page.FrameFile = frame;
      page.Paper = s.paper;
      page.Orientation = s.orientation;
      page.FrameX = s.frameX;
      page.FrameY = s.frameY;
      page.DrawScale = s.drawScale;
      page.DimScale = s.dimScale;
      tgLayer layer;
      layer.Name = "Layer0";
      layer.Shown = 1;
      page.Layers.push_back(layer);
      page.Shown = 0;
      newIndex[static_cast<std::size_t>(i)] = doc_.PageCount();
      doc_.Pages.push_back(std::move(page));
    }
    for (std::int32_t i = firstElement_; i < doc_.ElementCount; ++i) {
      tgDrawBase& e = doc_.Elements[static_cast<std::size_t>(i)];
      if (e.Page >= 0 && e.Page < kPageSlots) e.Page = static_cast<std::int16_t>(newIndex[static_cast<std::size_t>(e.Page)]);
      e.Layer = 0;
    }
    doc_.Pages[0].Shown = 1;
    doc_.CurrentLayer = 0;
  }

  int Fail() {
    snapshot_.Restore();
    SetBusy(doc_, false);
    ShowDamagedFile(path_);
    return 0;
  }

  TMDIChild& doc_;
  std::string path_;
  DocumentSnapshot snapshot_;
  std::string caption_ = doc_.Caption;
  platform::BinaryReader in_;
  std::vector<PageSlot> slots_;
  bool versionZero_ = false;
  int errors_ = 0, firstError_ = 0;
  std::int32_t firstElement_ = 0;
  int pending_ = 0, colour_ = 0, lineType_ = 0, width_ = 1;
  std::int32_t pendingPage_ = 0;
  std::vector<tgDPoint> points_;
  tgP2Array segments_;
};

}  // namespace

int WriteDrawingV4(TMDIChild& doc, std::string_view path) {
  return WriteDrawingV4(doc, platform::CheckedSaveTarget(path));
}

int WriteDrawingV4(TMDIChild& doc, const platform::SaveTarget& target) {
  if (SaveTargetRefused(target)) return 0;
  SetBusy(doc, true);
  platform::BinaryWriter out;
  out.WriteBytes(kDrawingMagicV4, 9);
  out.WriteU8(0);
  for (int i = 0; i < 5; ++i) out.WriteDouble(0.0), out.WriteDouble(0.0), out.WriteDouble(1.0);
  WriteHeaderBlock(out, doc.Header);
  V4Writer writer(doc, out);
  writer.Pages();
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (!doc.IsDeleted(i)) writer.Element(e);
  }
  platform::AtomicFileWriter file;
  const bool saved = file.Open(target) && file.Write(out.data()) && file.Commit();
  SetBusy(doc, false);
  if (!saved) {
    ShowErrorText(platform::Jp("保存に失敗しました。"));
    return 0;
  }
  return 1;
}

int ReadDrawingV4(TMDIChild& doc, std::string_view path) { return V4Reader(doc, path).Run(); }

}  // namespace qz
