#include "files/native_element_io.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/geometry.h"
#include "document/element_count.h"
#include "document/mdi_child.h"
#include "files/native_records.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/safe_save.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "appstate/window_seams.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

constexpr double kFullTurn = 6.283185307179586;
constexpr double kRangeLimit = 999999999999.0;
constexpr std::size_t kCurveFixedPart = 12;
constexpr std::size_t kHatchFixedPart = 8;
constexpr std::size_t kPointBytes = 16;
constexpr std::size_t kSegmentBytes = 32;
/// Language text of a file that cannot be read because it is damaged.
constexpr int kDamagedFileText = 0x4F000;
/// Language texts of a save refused before anything is written.
constexpr int kReadOnlyText = 0x4F010;
constexpr int kBadNameText = 0x4F020;
constexpr int kNoFolderText = 0x4F030;
constexpr int kNotAFileText = 0x4F040;

void ShiftPairs(tgDrawBase& rec, double dx, double dy) {
  const int pairs = PositionPairCount(rec.Kind);
  for (int i = 0; i < pairs; ++i) {
    rec.D[2 * i] += dx;
    rec.D[2 * i + 1] += dy;
  }
}

// Leader notes, balloons and tolerance frames hold their points in memory
// leader tip first (the order their commands place them in); the file holds
// the note's own point first: the text point, the balloon's centre, the
// frame's anchor. The same points, taken to the file's order and back.
void Swap(double* d, int a, int b) {
  std::swap(d[2 * a], d[2 * b]);
  std::swap(d[2 * a + 1], d[2 * b + 1]);
}
void ToFileOrder(tgDrawBase& rec) {
  switch (rec.Kind) {
    case EK_LEADER_TEXT: Swap(rec.LeaderText.V, 0, 1); break;  // tip, text -> text, tip
    case EK_BALLOON: Swap(rec.Balloon.V, 0, 1); break;         // tip, centre -> centre, tip
    case EK_GEOM_TOLERANCE:                                    // tip, bend, anchor -> anchor, tip, bend
      Swap(rec.GeomTolerance.V, 1, 2);
      Swap(rec.GeomTolerance.V, 0, 1);
      break;
    default: break;
  }
}
void FromFileOrder(tgDrawBase& rec) {
  switch (rec.Kind) {
    case EK_LEADER_TEXT: Swap(rec.LeaderText.V, 0, 1); break;
    case EK_BALLOON: Swap(rec.Balloon.V, 0, 1); break;
    case EK_GEOM_TOLERANCE:  // anchor, tip, bend -> tip, bend, anchor
      Swap(rec.GeomTolerance.V, 0, 1);
      Swap(rec.GeomTolerance.V, 1, 2);
      break;
    default: break;
  }
}

bool WriteFixedBody(platform::BinaryWriter& out, const tgDrawBase& rec) {
  std::uint8_t buf[kElementImageSize];
  const int n = PutElementFileBody(rec, buf);
  if (n <= 0) return false;
  out.WriteBytes(buf, static_cast<std::size_t>(n));
  return true;
}

bool ReadFixedBody(platform::BinaryReader& in, tgDrawBase& rec, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    // The file holds the body's fields little-endian at the record's own
    // offsets, and bytes no field describes as they lie: on this machine
    // the file's bytes are the body itself.
    if (size > sizeof rec.Body || ElementFileBodySize(rec.Kind) != static_cast<int>(size)) return false;
    return in.ReadBytes(rec.Body, size);
  }
  std::uint8_t buf[kElementImageSize];
  if (!in.ReadBytes(buf, size)) return false;
  return GetElementFileBody(rec, buf, static_cast<int>(size));
}

}  // namespace

ElementStrings StoredStrings(const TMDIChild& doc, const tgDrawBase& rec) {
  return {CutCp932(doc.ElementString(rec.Str1), kMaxStoredString),
          CutCp932(doc.ElementString(rec.Str2), kMaxStoredString),
          CutCp932(doc.ElementString(rec.Str3), kMaxStoredString)};
}

int PositionPairCount(int kind) {
  switch (kind) {
    case EK_POINT: case EK_CIRCLE: case EK_ARC: case EK_SYMBOL: case EK_ELLIPSE: case EK_TEXT:
    case EK_MULTI_TEXT:
      return 1;
    case EK_LINE: case EK_DIM_DIAMETER: case EK_DIM_LEADER: case EK_DIM_RADIUS:
    case EK_DIM_ANGLE: case EK_DIM_COORDINATE: case EK_LEADER_TEXT: case EK_BALLOON:
    case EK_IMAGE:
      return 2;
    case EK_DIM_LINEAR: case EK_DIM_CHAMFER: case EK_DIM_BASELINE: case EK_DIM_RUNNING:
    case EK_GEOM_TOLERANCE: case EK_ROUGHNESS_MARK: case EK_FINISH_MARK: case EK_FILE_ONLY_50:
      return 3;
    case EK_ARROW: case EK_ARROW2: case EK_ARROW3:
      return 4;
    default:
      return 0;
  }
}

bool WriteElementPayload(platform::BinaryWriter& out, const TMDIChild& doc, const tgDrawBase& rec,
                         const ElementStrings& strings, double dx, double dy) {
  for (const std::string& s : strings)
    if (!s.empty()) out.WriteCString(s);

  tgDrawBase body = rec;
  if (rec.Kind == EK_CURVE) {
    const tgP100* block = nullptr;
    if (rec.Curve.Block >= 0 && static_cast<std::size_t>(rec.Curve.Block) < doc.CurveBlocks.size())
      block = &doc.CurveBlocks[static_cast<std::size_t>(rec.Curve.Block)];
    const int n = block ? std::clamp(rec.Curve.Count, 0, kMaxCurvePoints) : 0;
    body.Curve.Count = n;
    WriteFixedBody(out, body);
    for (int i = 0; i < n; ++i) {
      out.WriteDouble(block->p[i].x - dx);
      out.WriteDouble(block->p[i].y - dy);
    }
    return true;
  }
  if (rec.Kind == EK_HATCH) {
    const tgP2Array* block = nullptr;
    if (rec.Hatch.Block >= 0 && static_cast<std::size_t>(rec.Hatch.Block) < doc.HatchBlocks.size())
      block = &doc.HatchBlocks[static_cast<std::size_t>(rec.Hatch.Block)];
    const std::size_t n =
        block ? std::min(block->size(), static_cast<std::size_t>(std::max(rec.Hatch.Count, 0)))
              : 0;
    body.Hatch.Count = static_cast<std::int32_t>(n);
    WriteFixedBody(out, body);
    for (std::size_t i = 0; i < n; ++i) {
      const tgP2& s = (*block)[i];
      out.WriteDouble(s.x1 - dx);
      out.WriteDouble(s.y1 - dy);
      out.WriteDouble(s.x2 - dx);
      out.WriteDouble(s.y2 - dy);
    }
    return true;
  }
  if (ElementFileBodySize(rec.Kind) <= 0) return false;
  if (dx != 0.0 || dy != 0.0) ShiftPairs(body, -dx, -dy);
  ToFileOrder(body);
  return WriteFixedBody(out, body);
}

bool ReadElementStrings(platform::BinaryReader& in, const std::int16_t lengths[3],
                        bool minusOneIsNone, ElementStrings& strings) {
  for (int i = 0; i < 3; ++i) {
    strings[static_cast<std::size_t>(i)].clear();
    const int n = lengths[i];
    if (n == 0 || (n == -1 && minusOneIsNone)) continue;
    if (n < 0) return false;
    std::string raw = in.ReadBytes(static_cast<std::size_t>(n) + 1);
    if (!in.good()) return false;
    const std::size_t nul = raw.find('\0');
    raw.resize(std::min(nul, static_cast<std::size_t>(n)));
    strings[static_cast<std::size_t>(i)] = std::move(raw);
  }
  return true;
}

BodyResult ReadElementBody(platform::BinaryReader& in, TMDIChild& doc, tgDrawBase& rec,
                           const BodyReadOptions& options) {
  if (rec.Kind == EK_CURVE) {
    if (!ReadFixedBody(in, rec, kCurveFixedPart)) return BodyResult::Damaged;
    const int n = rec.Curve.Count;
    if (n < 0 || n > kMaxCurvePoints || in.remaining() < static_cast<std::size_t>(n) * kPointBytes)
      return BodyResult::Damaged;
    tgP100 block{};
    for (int i = 0; i < n; ++i) {
      double x = in.ReadDouble() + options.Dx;
      const double y = in.ReadDouble() + options.Dy;
      if (options.ShiftCoincidentPoints && i > 0 &&
          PointDistance(block.p[i - 1].x, block.p[i - 1].y, x, y) < 0.00005)
        x += 1.0;
      block.p[i] = {x, y};
    }
    doc.CurveBlocks.push_back(block);
    rec.Curve.Block = static_cast<std::int32_t>(doc.CurveBlocks.size() - 1);
    return BodyResult::Ok;
  }
  if (rec.Kind == EK_HATCH) {
    if (!ReadFixedBody(in, rec, kHatchFixedPart)) return BodyResult::Damaged;
    const std::int32_t n = rec.Hatch.Count;
    if (n < 0 || in.remaining() / kSegmentBytes < static_cast<std::size_t>(n))
      return BodyResult::Damaged;
    tgP2Array segments(static_cast<std::size_t>(n));
    for (tgP2& s : segments) {
      s.x1 = in.ReadDouble() + options.Dx;
      s.y1 = in.ReadDouble() + options.Dy;
      s.x2 = in.ReadDouble() + options.Dx;
      s.y2 = in.ReadDouble() + options.Dy;
    }
    doc.HatchBlocks.push_back(std::move(segments));
    rec.Hatch.Block = static_cast<std::int32_t>(doc.HatchBlocks.size() - 1);
    return BodyResult::Ok;
  }
  const int size = ElementFileBodySize(rec.Kind);
  if (size <= 0) return BodyResult::UnknownKind;
  if (!ReadFixedBody(in, rec, static_cast<std::size_t>(size))) return BodyResult::Damaged;
  FromFileOrder(rec);
  if (options.Dx != 0.0 || options.Dy != 0.0) ShiftPairs(rec, options.Dx, options.Dy);
  return BodyResult::Ok;
}

void ApplyReadConversions(tgDrawBase& rec, ElementStrings& strings) {
  switch (rec.Kind) {
    case EK_ARC:
      if (std::fabs(rec.Arc.StartAngle - rec.Arc.EndAngle) >= kFullTurn) {
        rec.Arc.StartAngle = 0.0;
        rec.Arc.EndAngle = kFullTurn;
      }
      break;
    case EK_SYMBOL:
      strings[0] = platform::ChangeFileExt(strings[0], ".QS7");
      break;
    case EK_TEXT:
      rec.Text.Size = TruncTo4Decimals(rec.Text.Size);
      break;
    default:
      break;
  }
}

bool OutOfRange(const tgDrawBase& rec) {
  auto beyond = [](double v) { return !(std::fabs(v) <= kRangeLimit); };
  switch (rec.Kind) {
    case EK_POINT:
      return beyond(rec.Point.X) || beyond(rec.Point.Y);
    case EK_SYMBOL:
      return beyond(rec.Symbol.X) || beyond(rec.Symbol.Y);
    case EK_LINE:
      return beyond(rec.Line.X1) || beyond(rec.Line.Y1) || beyond(rec.Line.X2) ||
             beyond(rec.Line.Y2);
    case EK_CIRCLE:
    case EK_ARC:
      // The radius is compared as it is: a negative radius is kept.
      return beyond(rec.Arc.Cx) || beyond(rec.Arc.Cy) || !(rec.Arc.R <= kRangeLimit);
    default:
      return false;
  }
}

DocumentSnapshot::DocumentSnapshot(TMDIChild& doc)
    : doc_(doc),
      elements_(doc.ElementCount),
      strings_(doc.StringCount),
      group_(doc.GroupCounter),
      page_(doc.CurrentPage),
      layer_(doc.CurrentLayer),
      curves_(doc.CurveBlocks.size()),
      hatches_(doc.HatchBlocks.size()),
      pages_(doc.Pages),
      drawing_header_(doc.Header),
      caption_(doc.Caption),
      modified_(doc.Modified) {}

void DocumentSnapshot::Restore() {
  for (std::int32_t i = elements_; i < doc_.ElementCount; ++i)
    doc_.PutElement(i, tgDrawBase{});
  doc_.ElementCount = elements_;
  for (std::int32_t i = strings_; i < doc_.StringCount; ++i)
    std::string().swap(doc_.Strings[static_cast<std::size_t>(i)]);
  doc_.StringCount = strings_;
  if (doc_.CurveBlocks.size() > curves_) doc_.CurveBlocks.resize(curves_);
  if (doc_.HatchBlocks.size() > hatches_) doc_.HatchBlocks.resize(hatches_);
  doc_.GroupCounter = group_;
  doc_.CurrentPage = page_;
  doc_.CurrentLayer = layer_;
  doc_.Pages = pages_;
  doc_.Header = drawing_header_;
  doc_.Caption = caption_;
  doc_.Modified = modified_;
  ShowElementCount(doc_);
}

void ShowGroupCounter(TMDIChild& doc) {
  char text[32];
  std::snprintf(text, sizeof text, "G %d", doc.GroupCounter);
  if (SetMainStatusText(10, text)) return;
  if (doc.Hooks.SetStatusPanelText) doc.Hooks.SetStatusPanelText(10, text);
}

void ShowDamagedFile(std::string_view path) {
  ShowErrorText(platform::ExtractFileName(path) + "\n" + GetLangText(kDamagedFileText));
}

void ReadReport::Show(std::string_view unknownText) const {
  if (Unknown == 0 && Removed == 0) return;
  std::string text;
  if (Unknown > 0)
    text = std::string(unknownText) + " Count : " + std::to_string(Unknown) + " Lines : " +
           std::to_string(FirstUnknown);
  if (Removed > 0) {
    if (!text.empty()) text += "\n";
    text += platform::Jp("不良要素 ") + std::to_string(Removed) + platform::Jp("個を削除しました。");
  }
  platform::MessageBox(text, MainState().TitleText,
                       Unknown > 0 ? platform::MB_ICONERROR : platform::MB_ICONINFORMATION);
}

int DeleteOutOfRange(TMDIChild& doc, std::int32_t first) {
  int removed = 0;
  for (std::int32_t i = std::max(first, 0); i < doc.ElementCount; ++i) {
    tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || !OutOfRange(e)) continue;
    doc.SetDeleted(i, true);
    ++removed;
  }
  return removed;
}

std::string SaveProblemText(platform::SaveProblem problem) {
  int text = 0;
  switch (problem) {
    case platform::SaveProblem::kNone: return {};
    case platform::SaveProblem::kBadName: text = kBadNameText; break;
    case platform::SaveProblem::kNoFolder: text = kNoFolderText; break;
    case platform::SaveProblem::kReadOnly: text = kReadOnlyText; break;
    case platform::SaveProblem::kNotAFile: text = kNotAFileText; break;
    case platform::SaveProblem::kReadOnlyDisk: return OwnLangText(0xF11540, "読み取り専用のディスクです。");
    case platform::SaveProblem::kReadOnlyFolder:
      return OwnLangText(0xF13B80, "書き込みのできないフォルダには保存できません。");
  }
  return GetLangText(text);
}

std::string SaveTargetProblemText(std::string_view path) { return SaveProblemText(platform::CheckSaveTarget(path)); }

bool SaveTargetRefused(std::string_view path) { return SaveTargetRefused(platform::CheckedSaveTarget(path)); }

bool SaveTargetRefused(const platform::SaveTarget& target) {
  const std::string why = SaveProblemText(target.problem);
  if (why.empty()) return false;
  // The name itself is shown only when it can be shown whole.
  const std::string_view path = target.path;
  const std::string name = platform::IsValidCp932Name(path) ? platform::ExtractFileName(path) : std::string();
  ShowErrorText((name.empty() ? std::string() : name + "\n") + why);
  return true;
}

std::string SaveFailureReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return OwnLangText(0xF11510, "ディスクの空きが足りません。");
    case EFBIG: return OwnLangText(0xF11520, "ファイルの大きさが上限を超えました。");
    case EACCES:
    case EPERM: return OwnLangText(0xF11530, "書き込みの権限がありません。");
    case EROFS: return OwnLangText(0xF11540, "読み取り専用のディスクです。");
    case EIO: return OwnLangText(0xF11550, "ディスクの読み書きに失敗しました。");
    case 0: return {};
    default: return std::strerror(error);
  }
}

void ShowSaveFailed(std::string_view path, int error) {
  const std::string reason = SaveFailureReason(error);
  const std::string name = platform::IsValidCp932Name(path) ? std::string(path) : std::string();
  ShowErrorText((name.empty() ? std::string() : name + "\n") + platform::Jp("保存に失敗しました！") +
                (reason.empty() ? std::string() : "\n" + reason));
}


void ShowReadError(std::string_view text) {
  platform::MessageBox(text, MainState().TitleText,
                       platform::MB_ICONERROR);
}

void SetBusy(TMDIChild& doc, bool busy) {
  if (doc.Hooks.SetBusyCursor) doc.Hooks.SetBusyCursor(busy);
}

}  // namespace qz
