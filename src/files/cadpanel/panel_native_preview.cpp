// Previews of the program's own files in the panel: the first page of a
// drawing (versions 8 and 7, and the older vendor's drawings, which share
// the version-8 container) with its title frame, and symbol files. A
// preview is a sketch: symbols, images, marks and several annotations are
// left out, the elements go to the layer "Page0" and the frame to the layer
// with the empty name.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/native_preview.h"
#include "files/native_element_io.h"
#include "files/native_records.h"
#include "files/symbol_file.h"
#include "files/title_frame_file.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"

namespace qz {

namespace {

constexpr double kFullCircle = 6.283185307179586;
constexpr char kPreviewLayer[] = "Page0";
constexpr int kFrameColour = 14;

// Line types 1-4 stay, anything else is drawn solid.
int FrameLineType(int t) { return t >= 1 && t <= 4 ? t : 0; }

std::string Hex4(int kind) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, kind >>= 4) s[static_cast<std::size_t>(i)] = kDigits[kind & 15];
  return s;
}

// Reads a whole small file (frames and symbols); false when it is not there.
bool ReadSmallFile(const std::string& path, std::string& bytes) {
  if (path.empty() || !platform::FileExists(path)) return false;
  platform::BinaryReader in;
  if (!in.OpenFile(path)) return false;
  bytes = in.ReadBytes(in.size());
  return in.good();
}

bool V7Kind(int kind) { return (kind >= 0 && kind <= 7) || (kind >= 16 && kind <= 24) || (kind >= 32 && kind <= 38); }

bool V8Kind(int kind) {
  return V7Kind(kind) || kind == 25 || kind == 39 || kind == 48 || kind == 49 || kind == 64;
}

}  // namespace

std::optional<std::string> PreviewFramePath(std::string_view titlePath, std::string_view name) {
  if (name.empty() || titlePath.empty()) return std::nullopt;
  // A frame name comes from the file: it may only name a file in the folder.
  return platform::PathInsideFolder(titlePath, name);
}

void AddFrameItems(TCADPanel& panel, const std::vector<TitleFrameItem>& items, const PreviewPage& page,
                   std::string_view layer) {
  const double k = page.DrawScale != 0.0 ? 1.0 / page.DrawScale : 1.0;
  auto px = [&](double x) { return x * k + page.FrameX; };
  auto py = [&](double y) { return y * k + page.FrameY; };
  for (const TitleFrameItem& it : items) {
    const int lt = FrameLineType(it.LineType);
    switch (it.Kind) {
      case 1: panel.AddLine(lt, 1, px(it.D[0]), py(it.D[1]), px(it.D[2]), py(it.D[3]), kFrameColour, layer); break;
      case 2: panel.AddCircle(lt, 1, px(it.D[0]), py(it.D[1]), it.D[2] * k, kFrameColour, layer); break;
      case 3:
        panel.AddArc(lt, 1, px(it.D[0]), py(it.D[1]), it.D[2] * k, it.D[3], it.D[4], kFrameColour, layer);
        break;
      case 32:
        if (!it.Text.empty()) panel.AddText(kFrameColour, it.Text, px(it.D[0]), py(it.D[1]), it.D[2], it.D[3] * k, layer);
        break;
      default: break;
    }
  }
}

namespace {

// The frame of a version-8 drawing may be of version 8 or 7; that of a
// version-7 drawing of version 7 only.
void PreviewFrame(TCADPanel& panel, const PreviewPage& page, bool v8Frames) {
  const auto path = PreviewFramePath(panel.TitlePath, page.FrameFile);
  std::string bytes;
  if (!path || !ReadSmallFile(*path, bytes)) return;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::vector<TitleFrameItem> items;
  if (v8Frames && ParseTitleFrame(data, bytes.size(), TitleFrameFormat::V8, items, MagicCheck::TextBeforeNul)) {
    AddFrameItems(panel, items, page);
    return;
  }
  if (ParseTitleFrame(data, bytes.size(), TitleFrameFormat::V7, items, MagicCheck::TextBeforeNul))
    AddFrameItems(panel, items, page);
}

// Reads the page section; the first page record read is the preview's.
// False when the section is cut short.
bool ReadPreviewPages(platform::BinaryReader& in, std::size_t tagSize, PreviewPage& first) {
  bool have = false;
  auto readTag = [&](std::int16_t& tag) {
    if (in.remaining() < tagSize) return false;
    tag = in.ReadI16();
    in.Skip(tagSize - 2);
    return true;
  };
  std::int16_t tag = 0;
  while (readTag(tag)) {
    if (tag == kTagEnd) return true;
    if (tag != kTagPage) continue;
    const PageFileRecord rec = PageFileRecord::Read(in);
    if (!in.good()) return false;
    if (!have) {
      have = true;
      first.FrameFile = rec.FrameFile;
      first.FrameX = rec.FrameX;
      first.FrameY = rec.FrameY;
      first.DrawScale = rec.DrawScale;
      first.DimScale = rec.DimScale;
    }
    while (readTag(tag) && tag != kTagEnd) {
      LayerFileRecord::Read(in);
      if (!in.good()) return false;
    }
  }
  return false;
}

}  // namespace

void AddPreviewElement(TCADPanel& panel, const TMDIChild& scratch, const tgDrawBase& rec, int lineType,
                       int width, int colour, const ElementStrings& strings, double dimScale) {
  const std::string_view layer = kPreviewLayer;
  const std::string& text = strings[0];
  const int lt = lineType, w = width, c = colour;
  switch (rec.Kind) {
    case EK_POINT: panel.AddPoint(c, layer, rec.Point.X, rec.Point.Y); break;
    case EK_LINE: panel.AddLine(lt, w, rec.Line.X1, rec.Line.Y1, rec.Line.X2, rec.Line.Y2, c, layer); break;
    case EK_CIRCLE: panel.AddArc(lt, w, rec.Arc.Cx, rec.Arc.Cy, rec.Arc.R, 0.0, kFullCircle, c, layer); break;
    case EK_ARC:
      panel.AddArc(lt, w, rec.Arc.Cx, rec.Arc.Cy, rec.Arc.R, rec.Arc.StartAngle, rec.Arc.EndAngle, c, layer);
      break;
    case EK_ELLIPSE: {
      const EllipseBody& e = rec.Ellipse;
      panel.AddEllipse(lt, w, e.Cx, e.Cy, e.Rotation, e.LengthX / 2, e.LengthY / 2, e.StartParam, e.EndParam, c, layer);
      break;
    }
    case EK_CURVE: {
      const auto block = static_cast<std::size_t>(rec.Curve.Block);
      if (rec.Curve.Block < 0 || block >= scratch.CurveBlocks.size()) break;
      TArrayDPoint points;
      for (int i = 0; i < rec.Curve.Count && i < 100; ++i)
        points.push_back({scratch.CurveBlocks[block].p[i].x, scratch.CurveBlocks[block].p[i].y});
      // The closed flag and the three bytes after it are one 32-bit value.
      std::uint32_t closed = 0;
      std::memcpy(&closed, &rec.Curve.Closed, 4);
      panel.AddCurve(points, closed != 0, lt, w, c, layer);
      break;
    }
    case EK_HATCH: {
      const auto block = static_cast<std::size_t>(rec.Hatch.Block);
      if (rec.Hatch.Block < 0 || block >= scratch.HatchBlocks.size()) break;
      for (const tgP2& s : scratch.HatchBlocks[block]) panel.AddLine(lt, w, s.x1, s.y1, s.x2, s.y2, c, layer);
      break;
    }
    case 16: {
      const LinearDimBody& d = rec.LinearDim;
      panel.AddLinearDim(d.Arrow1, d.Arrow2, d.X, d.Y, d.X1, d.Y1, d.X2, d.Y2, d.Direction, c, text, layer);
      break;
    }
    case 17:
    case 18: {
      const DiameterDimBody& d = rec.DiameterDim;
      panel.AddDiameterDim(d.Arrow1, d.Arrow2, d.X, d.Y, d.Cx, d.Cy, d.R, c, text, layer);
      break;
    }
    case 19: {
      const RadiusDimBody& d = rec.RadiusDim;
      panel.AddRadiusDim(d.Arrow, c, d.X, d.Y, d.Cx, d.Cy, d.R, d.LeaderStart, text, layer);
      // An inner radius dimension draws its second leader as well.
      if (d.Inside != 0) panel.AddRadiusDim2(d.Arrow, c, d.X, d.Y, d.Cx, d.Cy, d.R, d.LeaderStart, text, layer);
      break;
    }
    case 21: {
      const ChamferDimBody& d = rec.ChamferDim;
      panel.AddChamferDim(d.Arrow, c, d.X, d.Y, d.X1, d.Y1, d.X2, d.Y2, text, layer);
      break;
    }
    case 22: {
      const double* v = rec.AngleDim.V;
      panel.AddAngularDim(9, 9, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], c, text, layer);
      break;
    }
    case 32:
      panel.AddText(c, text, rec.Text.X, rec.Text.Y, rec.Text.Angle, rec.Text.Size * dimScale, layer);
      break;
    case 33: {
      const double* v = rec.LeaderText.V;
      panel.AddLeaderText(rec.LeaderText.Arrow, c, v[2], v[3], v[0], v[1], text, layer);
      break;
    }
    case 34: {
      const double* v = rec.Arrow.V;
      panel.AddArrow(rec.Arrow.Arrow, c, v[0], v[1], v[2], v[3], layer);
      break;
    }
    case 35: {
      const double* v = rec.Arrow.V;
      panel.AddArrow2(rec.Arrow.Arrow, c, v[0], v[1], v[2], v[3], v[4], v[5], layer);
      break;
    }
    case 36: {
      const double* v = rec.Arrow.V;
      panel.AddArrow3(rec.Arrow.Arrow, c, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], layer);
      break;
    }
    default: break;  // symbols, coordinate and running dimensions, notes, marks, images
  }
}

void LoadNativeDrawingPreview(TCADPanel& panel, const std::string& fileName, NativePreviewKind kind,
                              std::string& errorText) {
  errorText.clear();
  panel.DimScale = 1.0;
  platform::BinaryReader in;
  if (!platform::FileExists(fileName) || !in.OpenFile(fileName)) {
    errorText = fileName + " Is Not Found...";
    return;
  }
  const bool v7 = kind == NativePreviewKind::V7;
  const std::size_t tagSize = v7 ? kTagBlockSizeV7 : kTagBlockSizeV8;
  if (!in.Skip(kDrawingMagicSize) || !in.Skip(1248)) return;
  PreviewPage page;
  if (!ReadPreviewPages(in, tagSize, page)) return;
  panel.DimScale = page.DimScale;
  if (kind == NativePreviewKind::Zeprin) PreviewZeprinFrame(panel, page);
  else PreviewFrame(panel, page, kind == NativePreviewKind::V8);

  // Curve points and hatch segments need a home while they are read.
  TMDIChild scratch;
  BodyReadOptions options;
  options.ShiftCoincidentPoints = false;
  const std::size_t headerSize = v7 ? ElementHeaderV7::kSize : ElementHeader::kSize;
  while (in.remaining() >= headerSize) {
    std::int16_t elementKind, elementPage, lineType, width, lengths[3];
    std::int32_t colour;
    if (v7) {
      const ElementHeaderV7 h = ElementHeaderV7::Read(in);
      elementKind = h.Kind, elementPage = h.Page, lineType = h.LineType, width = h.Width, colour = h.Color;
      std::memcpy(lengths, h.Length, sizeof lengths);
    } else {
      const ElementHeader h = ElementHeader::Read(in);
      elementKind = h.Kind, elementPage = h.Page, lineType = h.LineType, width = h.Width, colour = h.Color;
      std::memcpy(lengths, h.Length, sizeof lengths);
    }
    ElementStrings strings;
    if (!ReadElementStrings(in, lengths, v7, strings)) return;
    const bool known = kind == NativePreviewKind::V8 ? V8Kind(elementKind) : V7Kind(elementKind);
    if (!known) {
      // No body follows a kind the preview does not know; it is named once.
      if (errorText.empty()) errorText = Hex4(static_cast<std::uint16_t>(elementKind));
      continue;
    }
    tgDrawBase rec{};
    rec.Kind = static_cast<std::uint8_t>(elementKind);
    if (ReadElementBody(in, scratch, rec, options) != BodyResult::Ok) return;
    if (elementPage != 0) continue;
    // A damaged file's colour may be any number: the pen after the last is none.
    const int pen = colour < std::numeric_limits<std::int32_t>::max() ? colour + 1 : 0;
    AddPreviewElement(panel, scratch, rec, lineType, width, pen, strings, page.DimScale);
  }
}

void TCADPanel::LoadRa8Preview(const std::string& fileName, std::string& errorText) {
  LoadNativeDrawingPreview(*this, fileName, NativePreviewKind::V8, errorText);
}

void TCADPanel::LoadRo7Preview(const std::string& fileName, std::string& errorText) {
  LoadNativeDrawingPreview(*this, fileName, NativePreviewKind::V7, errorText);
}

void TCADPanel::LoadZeprinDrawing(const std::string& fileName, std::string& errorText) {
  LoadNativeDrawingPreview(*this, fileName, NativePreviewKind::Zeprin, errorText);
}

void AddSymbolItems(TCADPanel& panel, const std::vector<SymbolItem>& items, bool penColours) {
  for (const SymbolItem& it : items) {
    const int lt = FrameLineType(it.LineType);
    const int c = penColours ? it.Color + 1 : 0;
    switch (it.Kind) {
      case 1: panel.AddLine(lt, 1, it.D[0], it.D[1], it.D[2], it.D[3], c, ""); break;
      case 2: panel.AddCircle(lt, 1, it.D[0], it.D[1], it.D[2], c, ""); break;
      case 3: panel.AddArc(lt, 1, it.D[0], it.D[1], it.D[2], it.D[3], it.D[4], c, ""); break;
      case 32:
        if (!it.Text.empty()) panel.AddText(c, it.Text, it.D[0], it.D[1], it.D[2], it.D[3], "");
        break;
      default: break;
    }
  }
}

void TCADPanel::LoadSymbolV7(const std::string& fileName) {
  std::string bytes;
  if (!ReadSmallFile(fileName, bytes)) return;
  std::vector<SymbolItem> items;
  if (ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), SymbolFormat::V7, items,
                      MagicCheck::TextBeforeNul))
    AddSymbolItems(*this, items, true);
}

void TCADPanel::LoadSymbolV1V2(const std::string& fileName) {
  std::string bytes;
  if (!ReadSmallFile(fileName, bytes) || bytes.size() < kSymbolMagicSize) return;
  const std::string magic(bytes.data(), strnlen(bytes.data(), kSymbolMagicSize));
  std::vector<SymbolItem> items;
  if (magic == kSymbolMagicV2) {
    ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), SymbolFormat::V2, items,
                    MagicCheck::TextBeforeNul);
  } else if (magic == kSymbolMagicV1) {
    // Kind in bits 0-2, line-type code in bits 4-6 (codes 1 and 2 swap).
    static constexpr std::uint8_t kLineTypes[8] = {0, 2, 1, 3, 4, 0, 0, 0};
    platform::BinaryReader in(bytes);
    in.Skip(kSymbolMagicSize);
    while (in.remaining() >= kSymbolRecordSizeV1) {
      SymbolItem it;
      const std::uint8_t b0 = in.ReadU8();
      in.Skip(1);
      for (double& d : it.D) d = in.ReadDouble();
      it.Kind = b0 & 7;
      it.LineType = kLineTypes[(b0 >> 4) & 7];
      if (it.Kind >= 1 && it.Kind <= 3) items.push_back(it);
    }
  }
  AddSymbolItems(*this, items, false);
}

}  // namespace qz
