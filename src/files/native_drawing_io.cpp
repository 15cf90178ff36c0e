#include "files/native_drawing_io.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "files/native_element_io.h"
#include "files/native_records.h"
#include "platform/atomic_file.h"
#include "platform/binary_stream.h"
#include "platform/safe_save.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "document/page_view.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

struct VersionTraits {
  const char* magic;
  std::size_t tagSize;
  std::size_t headerSize;
  const char* unknownKindText;
};

VersionTraits Traits(NativeVersion v) {
  if (v == NativeVersion::V7)
    return {kDrawingMagicV7, kTagBlockSizeV7, ElementHeaderV7::kSize, "RO7 Read Erroe..."};
  return {kDrawingMagicV8, kTagBlockSizeV8, ElementHeader::kSize, "RA8 Read Erroe..."};
}

bool IsV7Kind(int kind) {
  return (kind >= 0 && kind <= 7) || (kind >= 16 && kind <= 19) || (kind >= 21 && kind <= 24) ||
         (kind >= 32 && kind <= 38);
}

void WriteMagic(platform::BinaryWriter& out, const char* magic) {
  out.WriteBytes(magic, std::strlen(magic));
  out.WriteU8(0);
}

void WriteHeaderV7(platform::BinaryWriter& out, const tgDrawBase& e, int kind,
                   const ElementStrings& s) {
  ElementHeaderV7 h;
  h.Kind = static_cast<std::int16_t>(kind);
  h.Page = e.Page;
  h.Layer = e.Layer;
  h.LineType = e.LineType;
  h.Width = e.Width;
  for (int i = 0; i < 3; ++i) h.Length[i] = static_cast<std::int16_t>(s[static_cast<std::size_t>(i)].size());
  h.Color = e.Color;
  h.Write(out);
}

// The lines of a multi-line text, split at its line breaks.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// A multi-line text as version 7 writes it: one text element per non-empty line.
void WriteMultiTextV7(platform::BinaryWriter& out, const TMDIChild& doc, const tgDrawBase& e) {
  const MultiTextBody& m = e.MultiText;
  double s = 1.0;
  if (e.Page >= 0 && e.Page < doc.PageCount()) s = doc.Pages[static_cast<std::size_t>(e.Page)].DimScale;
  const double h = m.Size;
  const std::vector<std::string> lines = SplitLines(doc.ElementString(e.Str1));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = CutCp932(lines[i], kMaxStoredString);
    if (line.empty()) continue;
    const double spare = static_cast<double>(m.LongestLine) - static_cast<double>(line.size());
    double d = 0.0;
    if (spare > 0 && m.Align == 1) d = 0.25 * h * spare;
    if (spare > 0 && m.Align == 2) d = 0.5 * h * spare;
    tgDrawBase t{};
    t.Kind = EK_TEXT;
    t.Text.X = m.X + s * d;
    t.Text.Y = m.Y - s * h * static_cast<double>(i + 1);
    t.Text.Angle = 0.0;
    t.Text.Size = h;
    t.Text.Slant = m.Slant;
    t.Page = e.Page;
    t.Layer = e.Layer;
    t.LineType = e.LineType;
    t.Width = e.Width;
    t.Color = e.Color;
    const ElementStrings strings{line, std::string(), std::string()};
    WriteHeaderV7(out, t, EK_TEXT, strings);
    WriteElementPayload(out, doc, t, strings);
  }
}

}  // namespace

void FormatNativeDrawing(const TMDIChild& doc, NativeVersion version, platform::BinaryWriter& out) {
  const VersionTraits tr = Traits(version);
  WriteMagic(out, tr.magic);
  DrawingSpec drawing_header = doc.Header;
  drawing_header.Version = 7;
  std::uint8_t header[DrawingSpec::kSize];
  drawing_header.ToBytes(header);
  out.WriteBytes(header, sizeof header);

  for (const tgPage& page : doc.Pages) {
    WriteTagBlock(out, kTagPage, tr.tagSize);
    PageFileRecord rec = PageFileRecord::FromPage(page);
    if (version == NativeVersion::V7) rec.FrameFile = platform::ChangeFileExt(rec.FrameFile, ".WK7");
    rec.Write(out);
    for (const tgLayer& layer : page.Layers) {
      WriteTagBlock(out, kTagLayer, tr.tagSize);
      LayerFileRecord{layer.Name, 0, 0}.Write(out);
    }
    WriteTagBlock(out, kTagEnd, tr.tagSize);
  }
  WriteTagBlock(out, kTagEnd, tr.tagSize);

  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i)) continue;
    const ElementStrings strings = StoredStrings(doc, e);
    if (version == NativeVersion::V8) {
      ElementHeader h;
      h.Kind = e.Kind;
      h.Page = e.Page;
      h.Layer = e.Layer;
      h.Group = e.Group;
      h.LineType = e.LineType;
      h.Width = e.Width;
      for (int k = 0; k < 3; ++k)
        h.Length[k] = static_cast<std::int16_t>(strings[static_cast<std::size_t>(k)].size());
      h.Color = e.Color;
      h.Write(out);
      WriteElementPayload(out, doc, e, strings);
      continue;
    }
    if (e.Kind > 39) continue;
    if (e.Kind == EK_MULTI_TEXT) {
      WriteMultiTextV7(out, doc, e);
      continue;
    }
    const int kind = e.Kind == EK_DIM_RUNNING ? static_cast<int>(EK_DIM_BASELINE) : e.Kind;
    WriteHeaderV7(out, e, kind, strings);
    WriteElementPayload(out, doc, e, strings);
  }
}

int WriteNativeDrawing(TMDIChild& doc, std::string_view path, NativeVersion version, bool backup,
                       std::string* failure) {
  return WriteNativeDrawing(doc, platform::CheckedSaveTarget(path), version, backup, failure);
}

int WriteNativeDrawing(TMDIChild& doc, const platform::SaveTarget& target, NativeVersion version, bool backup,
                       std::string* failure) {
  const std::string_view path = target.path;
  if (failure) failure->clear();
  // The bytes stream into a temporary file beside the target, a chunk at a
  // time, which replaces the target only when all of them are written. The
  // writer takes the target's one check: a target that may not be written
  // is refused there with its reason (a backup's is told by its caller,
  // without a box).
  platform::AtomicFileWriter file;
  bool saved = file.Open(target);
  if (!saved && file.problem() != platform::SaveProblem::kNone) {
    if (backup) {
      if (failure) *failure = SaveProblemText(file.problem());
    }
    else SaveTargetRefused(target);
    return 0;
  }
  SetBusy(doc, true);
  if (saved) {
    platform::BinaryWriter out(file);
    FormatNativeDrawing(doc, version, out);
    saved = out.Flush() && file.Commit();
  }
  // A failed write leaves no temporary file behind, even when the program
  // ends while the message below is up.
  file.Abort();
  SetBusy(doc, false);
  if (failure && !saved) *failure = SaveFailureReason(file.error());
  if (!saved) {
    // The file and why it could not be written (disk full, permission, ...).
    if (!backup) ShowSaveFailed(path, file.error());
    return 0;
  }
  doc.Header.Version = 7;
  if (!backup) doc.Modified = 0;
  return 1;
}

// Reads one tag block; false when it is not all there.
static bool ReadTag(platform::BinaryReader& in, std::size_t tagSize, std::int16_t& tag) {
  if (in.remaining() < tagSize) return false;
  tag = in.ReadI16();
  in.Skip(tagSize - 2);
  return true;
}

bool ReadPageSection(platform::BinaryReader& in, TMDIChild& doc, std::size_t tagSize) {
  std::int16_t tag = 0;
  while (true) {
    if (!ReadTag(in, tagSize, tag)) return false;
    if (tag == kTagEnd) return true;
    if (tag != kTagPage) continue;
    const PageFileRecord rec = PageFileRecord::Read(in);
    if (!in.good()) return false;
    const std::int32_t index = doc.AddPage("");
    tgPage& page = doc.Pages[static_cast<std::size_t>(index)];
    page.Name = rec.Name;
    page.FrameFile = UpgradeFrameName(rec.FrameFile);
    page.Paper = static_cast<std::uint8_t>(rec.Paper);
    page.Orientation = static_cast<std::uint8_t>(rec.Orientation);
    page.FrameX = rec.FrameX;
    page.FrameY = rec.FrameY;
    page.DrawScale = rec.DrawScale;
    page.DimScale = rec.DimScale;
    page.Shown = 0;
    page.Layers.clear();
    while (true) {
      if (!ReadTag(in, tagSize, tag)) return false;
      if (tag != kTagLayer) break;
      const LayerFileRecord lr = LayerFileRecord::Read(in);
      if (!in.good()) return false;
      tgLayer layer;
      layer.Name = lr.Name;
      layer.Reserved1 = lr.Reserved1;
      layer.Reserved2 = lr.Reserved2;
      layer.Shown = 1;
      page.Layers.push_back(std::move(layer));
    }
    // Every page keeps at least one layer; a file without one is damaged.
    if (page.Layers.empty()) return false;
  }
}

namespace {

// One read of a native file; Fail() takes the drawing back.
class NativeReader {
 public:
  NativeReader(TMDIChild& doc, std::string_view path, NativeVersion version, bool merge)
      : doc_(doc), path_(path), version_(version), merge_(merge), tr_(Traits(version)),
        snapshot_(doc) {}

  int Run() {
    if (!in_.OpenFile(path_)) {
      ShowErrorText(platform::Jp("ファイルが開けませんでした！"));
      return 0;
    }
    if (merge_) SetBusy(doc_, true);
    const std::string magic = in_.ReadBytes(kDrawingMagicSize);
    if (magic.size() != kDrawingMagicSize || magic.compare(0, 9, tr_.magic) != 0) {
      SetBusy(doc_, false);
      ShowErrorText(platform::Jp("バージョンが違います。"));
      return 0;
    }
    if (version_ == NativeVersion::V7) {
      doc_.Caption = platform::ChangeFileExt(path_, ".RA8");
      doc_.Modified = 1;
    }
    std::uint8_t header[DrawingSpec::kSize];
    if (!in_.ReadBytes(header, sizeof header)) return Fail();
    if (!merge_) doc_.Header = DrawingSpec::FromBytes(header);
    SetBusy(doc_, true);

    firstPage_ = merge_ ? doc_.PageCount() : 0;
    if (!merge_) doc_.Pages.clear();
    checkWhileReading_ = doc_.ElementCount == 0;
    if (!ReadPages()) return Fail();
    if (!ReadElements()) return Fail();
    Finish();
    return 1;
  }

 private:
  bool ReadPages() {
    return ReadPageSection(in_, doc_, tr_.tagSize) && doc_.PageCount() > firstPage_;
  }

  bool ReadElements() {
    const ConfigDlgView cfg;
    BodyReadOptions options;
    options.ShiftCoincidentPoints = !merge_;
    int record = 0;
    while (in_.remaining() > 0) {
      if (in_.remaining() < tr_.headerSize) return false;
      std::int16_t kind, page, layer, group = 0, lineType, width, lengths[3];
      std::int32_t color;
      if (version_ == NativeVersion::V8) {
        const ElementHeader h = ElementHeader::Read(in_);
        kind = h.Kind, page = h.Page, layer = h.Layer, group = h.Group;
        lineType = h.LineType, width = h.Width, color = h.Color;
        std::memcpy(lengths, h.Length, sizeof lengths);
      } else {
        const ElementHeaderV7 h = ElementHeaderV7::Read(in_);
        kind = h.Kind, page = h.Page, layer = h.Layer;
        lineType = h.LineType, width = h.Width, color = h.Color;
        std::memcpy(lengths, h.Length, sizeof lengths);
      }
      ElementStrings strings;
      if (!ReadElementStrings(in_, lengths, version_ == NativeVersion::V7, strings)) return false;

      if (cfg.white && color == 7) color = cfg.autoPenLine;
      if (cfg.black && color == 0) color = cfg.autoPenLine;
      if (merge_ || version_ == NativeVersion::V7) group = 0;
      ++record;
      tgDrawBase rec{};
      rec.Kind = static_cast<std::uint8_t>(kind);
      BodyResult body = BodyResult::UnknownKind;
      if ((version_ == NativeVersion::V8 || IsV7Kind(kind)) && kind >= 0 && kind <= 0xFF)
        body = ReadElementBody(in_, doc_, rec, options);
      if (body == BodyResult::Damaged) return false;
      // A kind this version does not have has no body: the next record
      // follows its strings. It is counted, told once, and not kept.
      if (body == BodyResult::UnknownKind) {
        report_.NoteUnknown(record);
        continue;
      }
      ApplyReadConversions(rec, strings);
      if (group > doc_.GroupCounter) doc_.GroupCounter = group;
      const std::int32_t index = doc_.AppendElement();
      if (index < 0) return Stop();
      rec.Page = static_cast<std::int16_t>(merge_ ? page + firstPage_ : page);
      rec.Layer = layer;
      rec.Group = group;
      rec.Color = static_cast<std::uint8_t>(color);
      rec.LineType = static_cast<std::uint8_t>(lineType);
      rec.Width = static_cast<std::uint8_t>(width);
      // Into an empty drawing the checks of Finish are made here, while the
      // record is at hand, instead of two more passes over the store.
      if (checkWhileReading_) {
        if (OutOfRange(rec)) {
          rec.Deleted = 1;
          ++outOfRange_;
        } else if (const TMDIChild::Orphan o = doc_.OrphanOf(rec); o != TMDIChild::Orphan::kNone) {
          rec.Deleted = 1;
          lastOrphan_ = o;
        }
      }
      rec.Str1 = doc_.AppendString(strings[0]);
      rec.Str2 = doc_.AppendString(strings[1]);
      rec.Str3 = doc_.AppendString(strings[2]);
      doc_.PutElement(index, rec);
    }
    return true;
  }

  void Finish() {
    doc_.CurrentPage = firstPage_;
    doc_.CurrentLayer = 0;
    doc_.Pages[static_cast<std::size_t>(firstPage_)].Shown = 1;
    // A merge checks the whole drawing and deletes without a word.
    const int removed = checkWhileReading_ ? outOfRange_ : DeleteOutOfRange(doc_, 0);
    if (!merge_) report_.Removed = removed;
    report_.Show(tr_.unknownKindText);
    if (checkWhileReading_) doc_.TellOrphansDeleted(lastOrphan_);
    else doc_.DeleteOrphanElements();
    ZoomToFit(doc_);
    doc_.RefreshPageGrid();
    doc_.RefreshLayerGrid();
    if (merge_) {
      if (doc_.Hooks.RepaintPage) doc_.Hooks.RepaintPage(doc_, 0);
    } else if (version_ == NativeVersion::V8) {
      ShowGroupCounter(doc_);
    }
    SetBusy(doc_, false);
  }

  // The element store cannot grow: its own message has been shown.
  bool Stop() {
    outOfMemory_ = true;
    return false;
  }

  int Fail() {
    snapshot_.Restore();
    SetBusy(doc_, false);
    if (!outOfMemory_) ShowDamagedFile(path_);
    return 0;
  }

  // The settings the reader uses, with their defaults when none are loaded.
  struct ConfigDlgView {
    bool white = Settings().WhiteConvert;
    bool black = Settings().BlackConvert;
    int autoPenLine = Settings().AutoPenLine;
  };

  TMDIChild& doc_;
  std::string path_;
  NativeVersion version_;
  bool merge_;
  VersionTraits tr_;
  DocumentSnapshot snapshot_;
  platform::BinaryReader in_;
  std::int32_t firstPage_ = 0;
  bool outOfMemory_ = false;
  // Set when the read starts with no elements: the out-of-range and orphan
  // checks are made per record as it is read (counted and noted here).
  bool checkWhileReading_ = false;
  int outOfRange_ = 0;
  TMDIChild::Orphan lastOrphan_ = TMDIChild::Orphan::kNone;
  ReadReport report_;
};

}  // namespace

int ReadNativeDrawing(TMDIChild& doc, std::string_view path, NativeVersion version, bool merge) {
  return NativeReader(doc, path, version, merge).Run();
}

}  // namespace qz
