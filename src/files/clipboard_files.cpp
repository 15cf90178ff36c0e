#include "files/clipboard_files.h"

#include <vector>

#include "document/mdi_child.h"
#include "files/native_drawing_io.h"
#include "files/native_element_io.h"
#include "files/native_records.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "document/page_view.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

constexpr int kAskTakeAllText = 0x30600;
constexpr int kWorkAreaText = 0x30610;
constexpr int kNothingStoredText = 0x30710;
constexpr int kEraseColour = 17;

std::string Title() { return MainState().TitleText; }

bool LayerShown(const TMDIChild& doc, const tgDrawBase& e) {
  if (e.Page < 0 || e.Page >= doc.PageCount()) return false;
  const tgPage& page = doc.Pages[static_cast<std::size_t>(e.Page)];
  return e.Layer >= 0 && static_cast<std::size_t>(e.Layer) < page.Layers.size() &&
         page.Layers[static_cast<std::size_t>(e.Layer)].Shown;
}

// Header, strings and body of one element; false for a kind without a body.
bool WriteElement(platform::BinaryWriter& out, const TMDIChild& doc, const tgDrawBase& e,
                  double dx, double dy, std::int16_t group) {
  const ElementStrings strings = StoredStrings(doc, e);
  ElementHeader h;
  h.Kind = e.Kind;
  h.Page = e.Page;
  h.Layer = e.Layer;
  h.Group = group;
  h.LineType = e.LineType;
  h.Width = e.Width;
  for (int k = 0; k < 3; ++k)
    h.Length[k] = static_cast<std::int16_t>(strings[static_cast<std::size_t>(k)].size());
  h.Color = e.Color;
  h.Write(out);
  return WriteElementPayload(out, doc, e, strings, dx, dy);
}

// Reads element records to the end of `in` into `doc`. Each lands on `page`
// (or the header's page when `page` is -1) and on `layer` (or the header's
// layer when -1). False when the run ends inside a record. Records of a kind
// without a body are skipped after their strings and counted in `report`.
bool ReadElementRun(platform::BinaryReader& in, TMDIChild& doc, const BodyReadOptions& options,
                    std::int32_t page, std::int32_t layer, bool convert, ReadReport& report,
                    bool& outOfMemory) {
  int record = 0;
  while (in.remaining() > 0) {
    if (in.remaining() < ElementHeader::kSize) return false;
    const ElementHeader h = ElementHeader::Read(in);
    ElementStrings strings;
    if (!ReadElementStrings(in, h.Length, false, strings)) return false;
    ++record;
    tgDrawBase rec{};
    rec.Kind = static_cast<std::uint8_t>(h.Kind);
    BodyResult body = BodyResult::UnknownKind;
    if (h.Kind >= 0 && h.Kind <= 0xFF) body = ReadElementBody(in, doc, rec, options);
    if (body == BodyResult::Damaged) return false;
    if (body == BodyResult::UnknownKind) {
      report.NoteUnknown(record);
      continue;
    }
    if (convert) ApplyReadConversions(rec, strings);
    const std::int32_t index = doc.AppendElement();
    if (index < 0) {
      outOfMemory = true;
      return false;
    }
    rec.Page = static_cast<std::int16_t>(page >= 0 ? page : h.Page);
    rec.Layer = static_cast<std::int16_t>(layer >= 0 ? layer : h.Layer);
    rec.Color = static_cast<std::uint8_t>(h.Color);
    rec.LineType = static_cast<std::uint8_t>(h.LineType);
    rec.Width = static_cast<std::uint8_t>(h.Width);
    rec.Str1 = doc.AppendString(strings[0]);
    rec.Str2 = doc.AppendString(strings[1]);
    rec.Str3 = doc.AppendString(strings[2]);
    doc.PutElement(index, rec);
  }
  return true;
}

}  // namespace

std::string ClipboardFilePath() { return DataPath(kClipboardFileName); }
std::string PageClipboardFilePath() { return DataPath(kPageClipboardFileName); }

int WriteClipboardFile(TMDIChild& doc, double bx, double by, bool cut) {
  std::vector<std::int32_t> taken;
  auto collect = [&](bool trappedOnly) {
    for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      if (doc.IsDeleted(i) || e.Page != doc.CurrentPage || !LayerShown(doc, e)) continue;
      if (trappedOnly && !e.Trapped) continue;
      taken.push_back(i);
    }
  };
  collect(true);
  if (taken.empty()) {
    const int answer = platform::MessageBox(GetLangText(kAskTakeAllText), Title(),
                                            platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES) return 0;
    collect(false);
  }

  SetBusy(doc, true);
  platform::BinaryWriter out;
  for (std::int32_t i : taken) {
    if (!WriteElement(out, doc, doc.Elements[static_cast<std::size_t>(i)], bx, by, 0))
      ShowReadError("ClipBord Write Erroe...");
  }
  if (!out.SaveToFile(ClipboardFilePath())) {
    SetBusy(doc, false);
    ShowErrorText(GetLangText(kWorkAreaText));
    return 0;
  }
  if (cut) {
    bool recorded = false;
    for (std::int32_t i : taken) {
      recorded |= doc.PushUndo(UO_BATCH_DELETED, i);
      tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      e.Trapped = 0;
      doc.SetDeleted(i, true);
      if (doc.Hooks.RedrawElement) doc.Hooks.RedrawElement(doc, i, kEraseColour, 0);
    }
    if (recorded) doc.EndUndoStep();
  }
  SetBusy(doc, false);
  return static_cast<int>(taken.size());
}

bool WriteStrokeClipboardFile(const std::vector<ClipboardStroke>& strokes, int pen) {
  platform::BinaryWriter out;
  for (const ClipboardStroke& s : strokes) {
    ElementHeader h;
    h.Kind = s.IsPoint ? EK_POINT : EK_LINE;
    h.Width = 1;
    h.Color = pen;
    h.Write(out);
    out.WriteDouble(s.X1);
    out.WriteDouble(s.Y1);
    if (!s.IsPoint) {
      out.WriteDouble(s.X2);
      out.WriteDouble(s.Y2);
    }
  }
  return out.SaveToFile(ClipboardFilePath());
}

int PasteClipboardFile(TMDIChild& doc, double px, double py) {
  platform::BinaryReader in;
  if (!in.OpenFile(ClipboardFilePath())) {
    ShowErrorText(GetLangText(kNothingStoredText));
    return 0;
  }
  SetBusy(doc, true);
  DocumentSnapshot snapshot(doc);
  const std::int32_t first = doc.ElementCount;
  BodyReadOptions options;
  options.ShiftCoincidentPoints = false;
  options.Dx = px;
  options.Dy = py;
  bool outOfMemory = false;
  ReadReport report;
  if (!ReadElementRun(in, doc, options, doc.CurrentPage, doc.CurrentLayer, false, report,
                      outOfMemory)) {
    snapshot.Restore();
    SetBusy(doc, false);
    if (!outOfMemory) ShowDamagedFile(kClipboardFileName);
    return 0;
  }
  // One message at most: what was skipped. An empty file pastes nothing
  // without a word (only a missing file says that nothing is stored).
  if (doc.ElementCount == first) {
    SetBusy(doc, false);
    if (report.Unknown > 0) report.Show("ClipBord Read Erroe...");
    return 0;
  }
  report.Show("ClipBord Read Erroe...");
  bool recorded = false;
  for (std::int32_t i = first; i < doc.ElementCount; ++i) {
    tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    e.Shown = 1;
    if (doc.Hooks.DrawNewElement) doc.Hooks.DrawNewElement(doc, i);
    recorded |= doc.PushUndo(UO_BATCH_ADDED, i);
  }
  if (recorded) doc.EndUndoStep();
  SetBusy(doc, false);
  return doc.ElementCount - first;
}

int LoadClipboardElements(TMDIChild& scratch, double dx, double dy) {
  platform::BinaryReader in;
  if (!in.OpenFile(ClipboardFilePath())) return -1;
  BodyReadOptions options;
  options.ShiftCoincidentPoints = false;
  options.Dx = dx;
  options.Dy = dy;
  ReadReport report;
  bool outOfMemory = false;
  if (!ReadElementRun(in, scratch, options, scratch.CurrentPage, scratch.CurrentLayer, false, report,
                      outOfMemory))
    return -1;
  return scratch.ElementCount;
}

int WritePageClipboardFile(TMDIChild& doc) {
  if (doc.CurrentPage < 0 || doc.CurrentPage >= doc.PageCount()) return 0;
  SetBusy(doc, true);
  const tgPage& page = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)];
  platform::BinaryWriter out;
  WriteTagBlock(out, kTagPage, kTagBlockSizeV8);
  PageFileRecord::FromPage(page).Write(out);
  for (const tgLayer& layer : page.Layers) {
    WriteTagBlock(out, kTagLayer, kTagBlockSizeV8);
    LayerFileRecord{layer.Name, 0, 0}.Write(out);
  }
  WriteTagBlock(out, kTagEnd, kTagBlockSizeV8);
  WriteTagBlock(out, kTagEnd, kTagBlockSizeV8);
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || e.Page != doc.CurrentPage) continue;
    WriteElement(out, doc, e, 0.0, 0.0, e.Group);
  }
  const bool saved = out.SaveToFile(PageClipboardFilePath());
  SetBusy(doc, false);
  if (!saved) {
    ShowErrorText(GetLangText(kWorkAreaText));
    return 0;
  }
  return 1;
}

int ReadPageClipboardFile(TMDIChild& doc) {
  platform::BinaryReader in;
  if (!in.OpenFile(PageClipboardFilePath())) {
    ShowErrorText("DERO8P.DAT Not Found");
    return 0;
  }
  SetBusy(doc, true);
  DocumentSnapshot snapshot(doc);
  const std::int32_t newPage = doc.PageCount();
  BodyReadOptions options;
  options.ShiftCoincidentPoints = false;
  bool outOfMemory = false;
  ReadReport report;
  const bool ok = ReadPageSection(in, doc, kTagBlockSizeV8) && doc.PageCount() == newPage + 1 &&
                  ReadElementRun(in, doc, options, newPage, -1, true, report, outOfMemory);
  if (!ok) {
    snapshot.Restore();
    SetBusy(doc, false);
    if (!outOfMemory) ShowDamagedFile(kPageClipboardFileName);
    return 0;
  }
  const std::int32_t current = doc.CurrentPage;
  if (current >= 0 && current < newPage) doc.MovePage(newPage, current);
  doc.CurrentPage = current >= 0 && current <= newPage ? current : newPage;
  doc.CurrentLayer = 0;
  for (tgPage& p : doc.Pages) p.Shown = 0;
  doc.Pages[static_cast<std::size_t>(doc.CurrentPage)].Shown = 1;
  ZoomToFit(doc);
  doc.RefreshPageGrid();
  doc.RefreshLayerGrid();
  if (doc.Hooks.RepaintPage) doc.Hooks.RepaintPage(doc, 0);
  doc.ClearUndo();
  doc.Modified = 1;
  SetBusy(doc, false);
  report.Show("RA8 Read Erroe...");
  if (doc.Hooks.CommandStep) doc.Hooks.CommandStep(doc, -1);
  return 1;
}

}  // namespace qz
