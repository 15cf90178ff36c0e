// Preview of a version-4 drawing (".do4", "QZDRAW V4"): 4-byte tags with
// packed attributes, single-precision annotations, page records that name
// the page and its "QZTITLE V4" frame. Entities go to the layer named after
// their page; the frame to the layer of page 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "appstate/text_utils.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/native_preview.h"
#include "files/element_tag_v4.h"
#include "files/title_frame_file.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"

namespace qz {
namespace {

constexpr std::size_t kMagicSize = 10;
constexpr std::size_t kTripleBlock = 120;
constexpr std::size_t kHeaderBlock = 1024;
constexpr std::int32_t kNoString = -1;
constexpr int kOpenArrow = 9;
constexpr int kHatchSegments = 4;

class Do4Preview {
 public:
  Do4Preview(TCADPanel& panel, platform::BinaryReader& in, bool page0Only)
      : panel_(panel), in_(in), page0Only_(page0Only) {}

  /// Returns the error text: empty after a whole read (a kind the format
  /// does not have also ends the reading without one); for a file that
  /// ends inside a record, "DO4 Read Error Line is : " and the number of
  /// points, lines, circles and arcs handed to the panel before.
  std::string Run() {
    panel_.DimScale = 1.0;
    in_.Skip(kMagicSize + kTripleBlock + kHeaderBlock);
    while (in_.good() && in_.remaining() >= 4) {
      const ElementTagV4 tag = ElementTagV4::Read(in_);
      if (!Record(tag)) break;
    }
    if (in_.good()) return {};
    return "DO4 Read Error Line is : " + std::to_string(handed_);
  }

 private:
  // False when the reading ends (a kind the format does not have).
  bool Record(const ElementTagV4& tag) {
    static constexpr int kLineTypes[8] = {0, 2, 2, 3, 4, 0, 0, 0};
    const int lt = kLineTypes[tag.LineType & 7];
    const int colour = tag.Color + 1;
    const int width = tag.Thick ? 2 : 1;
    const std::string& layer = names_[tag.Page];
    const int kind = tag.Kind;
    const bool otherPageKind = kind <= 3 || kind == 5 || (kind >= 32 && kind <= 37);
    const bool draw = tag.Page == 0 || (!page0Only_ && otherPageKind);
    switch (kind) {
      case kV4PageRecord: return PageRecord(tag.Page);
      case 0: {
        const auto d = Doubles<2>();
        if (draw && Good(d)) panel_.AddPoint(colour, layer, d[0], d[1]), ++handed_;
        return true;
      }
      case 1: {
        const auto d = Doubles<4>();
        if (draw && Good(d)) panel_.AddLine(lt, width, d[0], d[1], d[2], d[3], colour, layer), ++handed_;
        return true;
      }
      case 2: {
        const auto d = Doubles<3>();
        in_.Skip(16);
        if (draw && Good(d)) panel_.AddCircle(lt, width, d[0], d[1], d[2], colour, layer), ++handed_;
        return true;
      }
      case 3: {
        const auto d = Doubles<5>();
        if (draw && Good(d)) panel_.AddArc(lt, width, d[0], d[1], d[2], d[3], d[4], colour, layer), ++handed_;
        return true;
      }
      case 4: {  // symbol: read, not drawn
        Doubles<4>();
        FlaggedString(in_.ReadI32());
        return true;
      }
      case 5: {  // the file holds the half axes
        const auto d = Doubles<7>();
        if (draw && Good(d)) panel_.AddEllipse(lt, width, d[0], d[1], d[2], d[3], d[4], d[5], d[6], 0, layer);
        return true;
      }
      case 6: {  // curve: read, not drawn
        Floats<16>();
        return true;
      }
      case 7: {
        const auto f = Floats<16>();
        if (!draw || !Good(f)) return true;
        const int n = std::min<int>(tag.Count, kHatchSegments);
        for (int i = 0; i < n; ++i)
          panel_.AddLine(lt, width, f[i], f[4 + i], f[8 + i], f[12 + i], colour, layer);
        return true;
      }
      case 16:
      case 17:
      case 20: {
        const auto f = Floats<8>();
        in_.Skip(8);
        const std::string text = DimText();
        if (!draw || !Good(f)) return true;
        if (kind == 16) {
          double dir = std::acos(std::clamp(f[6], -1.0, 1.0));
          if (f[7] < 0) dir = 2 * M_PI - dir;
          panel_.AddLinearDim(kOpenArrow, kOpenArrow, f[0], f[1], f[2], f[3], f[4], f[5], dir, colour, text, layer);
        } else if (kind == 17) {
          panel_.AddChamferDim(kOpenArrow, colour, f[0], f[1], f[2], f[3], f[4], f[5], text, layer);
        } else {
          panel_.AddAngularDim(kOpenArrow, kOpenArrow, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], colour, text,
                               layer);
        }
        return true;
      }
      case 18:
      case 19: {
        const auto f = Floats<6>();
        in_.Skip(8);
        const std::string text = DimText();
        if (!draw || !Good(f)) return true;
        if (kind == 19)
          panel_.AddDiameterDim(kOpenArrow, kOpenArrow, f[0], f[1], f[2], f[3], f[4], colour, text, layer);
        else if (tag.Inner)
          panel_.AddRadiusDim2(kOpenArrow, colour, f[0], f[1], f[2], f[3], f[4], f[5], text, layer);
        else
          panel_.AddRadiusDim(kOpenArrow, colour, f[0], f[1], f[2], f[3], f[4], f[5], text, layer);
        return true;
      }
      case 21: {  // coordinate dimension: read, not drawn
        Floats<4>();
        const std::int32_t a = in_.ReadI32(), b = in_.ReadI32();
        FlaggedString(a);
        FlaggedString(b);
        return true;
      }
      case 22:
      case 23:
      case 24: {  // running dimensions: read, not drawn
        Floats<6>();
        in_.Skip(12);
        DimText();
        return true;
      }
      case 32:
      case 33: {
        const auto f = Floats<4>();
        std::string text = FlaggedString(in_.ReadI32());
        if (!draw || !Good(f)) return true;
        if (kind == 32)
          panel_.AddText(colour, HalfToFullWidth(text), f[0], f[1], f[2], f[3] * panel_.DimScale, layer);
        else  // leader notes keep their text as stored
          panel_.AddLeaderText(kOpenArrow, colour, f[0], f[1], f[2], f[3], text, layer);
        return true;
      }
      case 34:
      case 35:
      case 36: {
        const auto f = Floats<8>();
        if (!draw || !Good(f)) return true;
        if (kind == 34) panel_.AddArrow(kOpenArrow, colour, f[0], f[1], f[2], f[3], layer);
        if (kind == 35) panel_.AddArrow2(kOpenArrow, colour, f[0], f[1], f[2], f[3], f[4], f[5], layer);
        if (kind == 36)
          panel_.AddArrow3(kOpenArrow, colour, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], layer);
        return true;
      }
      case 37: {
        const auto f = Floats<5>();
        const std::int32_t a = in_.ReadI32(), b = in_.ReadI32();
        const std::string text = FlaggedString(a);
        FlaggedString(b);
        if (draw && Good(f))
          panel_.AddBalloon(kOpenArrow, colour, f[0], f[1], f[2], f[3], f[4], HalfToFullWidth(text), layer);
        return true;
      }
      default:
        return false;
    }
  }

  // The page record names its page; that of page 0 also sets the scales
  // and brings the frame.
  bool PageRecord(int page) {
    in_.Skip(4);  // paper, orientation, two spare bytes
    PreviewPage p;
    p.FrameX = in_.ReadDouble();
    p.FrameY = in_.ReadDouble();
    p.DrawScale = in_.ReadDouble();
    p.DimScale = in_.ReadDouble();
    const std::int32_t frameFlag = in_.ReadI32(), nameFlag = in_.ReadI32();
    p.FrameFile = FlaggedString(frameFlag);
    const std::string name = FlaggedString(nameFlag);
    if (!in_.good()) return false;
    names_[static_cast<std::size_t>(page)] = name;
    if (page == 0) {
      panel_.DimScale = std::isfinite(p.DimScale) ? p.DimScale : 1.0;
      if (!std::isfinite(p.DrawScale)) p.DrawScale = 1.0;
      Frame(p);
    }
    return true;
  }

  void Frame(const PreviewPage& page) {
    // A frame name comes from the file: it may only name a file in the folder.
    const auto path = PreviewFramePath(panel_.TitlePath, page.FrameFile);
    if (!path || !platform::FileExists(*path)) return;
    std::string bytes;
    if (!platform::LoadFileBytes(*path, bytes)) return;
    std::vector<TitleFrameItem> items;
    if (ParseTitleFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), TitleFrameFormat::V4,
                        items, MagicCheck::TextBeforeNul))
      AddFrameItems(panel_, items, page, names_[0]);
  }

  // The text of a dimension is the first of its three strings.
  std::string DimText() {
    const std::int32_t a = in_.ReadI32(), b = in_.ReadI32(), c = in_.ReadI32();
    std::string text = FlaggedString(a);
    FlaggedString(b);
    FlaggedString(c);
    return HalfToFullWidth(text);
  }

  std::string FlaggedString(std::int32_t flag) { return flag == kNoString ? std::string() : ReadStringV4(in_); }

  template <std::size_t N>
  std::array<double, N> Doubles() {
    std::array<double, N> v{};
    for (double& x : v) x = in_.ReadDouble();
    return v;
  }
  template <std::size_t N>
  std::array<double, N> Floats() {
    std::array<double, N> v{};
    for (double& x : v) x = in_.ReadFloat();
    return v;
  }
  // A record cut short or holding a value that is no number is not drawn.
  template <std::size_t N>
  bool Good(const std::array<double, N>& v) const {
    if (!in_.good()) return false;
    for (double x : v)
      if (!std::isfinite(x)) return false;
    return true;
  }

  TCADPanel& panel_;
  platform::BinaryReader& in_;
  bool page0Only_;
  std::array<std::string, 256> names_;
  long handed_ = 0;  // points, lines, circles and arcs handed to the panel
};

}  // namespace

void TCADPanel::LoadDo4Preview(const std::string& fileName, bool page0Only, std::string& errorText) {
  errorText.clear();
  platform::BinaryReader in;
  if (!platform::FileExists(fileName) || !in.OpenFile(fileName)) {
    errorText = fileName + " Is Not Found...";
    return;
  }
  errorText = Do4Preview(*this, in, page0Only).Run();
}

void TCADPanel::LoadDo4PreviewBytes(std::string_view bytes, bool page0Only) {
  platform::BinaryReader in(bytes.data(), bytes.size());
  Do4Preview(*this, in, page0Only).Run();
}

}  // namespace qz
