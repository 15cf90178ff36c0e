#include "shell/files/incoming_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"
#include "document/element_count.h"
#include "document/mdi_child.h"
#include "document/page_view.h"
#include "files/bmi_import.h"
#include "files/cad_import.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "files/nc_import.h"
#include "platform/binary_stream.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/dxf_commands.h"
#include "shell/files/file_commands.h"
#include "shell/drawing/import_fit.h"
#include "shell/window/main_form.h"

namespace qz {

PanelImportSettings PanelImportSettingsOf(const TMainForm& form) {
  PanelImportSettings s;
  s.Fonts = CadImportFonts(ProgramPath("Fonts"));
  if (ConfigDlg) {
    s.BlackConvert = ConfigDlg->BlackConvert != 0;
    s.WhiteConvert = ConfigDlg->WhiteConvert != 0;
    s.AutoPenLine = ConfigDlg->AutoPenLine;
  }
  s.FontName = form.FontComboBoxValue;
  s.FitView = [](TMDIChild& doc) { FitImportedDrawing(doc); };
  return s;
}

// A file that is not there (a link to nothing too) or cannot be reached (a
// link that leads round in a circle) is told so by its name before a
// reader that has no words of its own for it is given it.
static bool FileThere(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(platform::ResolvePath(path)), ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    ShowErrorText(path + "\n" + OwnLangText(0x20030, "ファイルが見つかりません。"));
    return false;
  }
  if (ec) {
    ShowErrorText(path + "\n" + OwnLangText(0x4F0C0, "ファイルを開けないため読み込めませんでした。"));
    return false;
  }
  return true;
}

bool ReadIntoPanel(const std::string& path, PanelLoader load) {
  if (!FileThere(path)) return false;
  TCADPanel& panel = MainCadPanel();
  panel.ClearEntities();
  std::string error;
  panel.ReadFailedLine = 0;
  panel.ReadCutShort = false;
  (panel.*load)(path, error);
  if (error.empty()) return true;
  const long line = panel.ReadFailedLine;
  const bool cut = panel.ReadCutShort;
  panel.ClearEntities();
  ShowErrorText(ReadErrorMessage(path, error, line, cut));
  return false;
}

std::string ReadErrorMessage(const std::string& path, const std::string& error, long line, bool cut) {
  // The readers' own words name the file already (JWW) or are the
  // format's English syntax error: the user is told in the window's
  // language, with the file's name, the line and whether the file ends
  // there, inside a record.
  const bool syntax = error.find(" Syntax Error Line is : ") != std::string::npos;
  if (!syntax && line == 0 && !cut)
    return error.compare(0, path.size(), path) == 0 ? error : path + "\n" + error;
  std::string told = path + "\n";
  if (line <= 0)
    return told + (cut ? OwnLangText(0x4F0A0, "ファイルが途中で終わっているため読み込めませんでした。")
                       : OwnLangText(0x4F000, "ファイルが壊れているため読み込めませんでした。"));
  if (cut)
    told += OwnLangText(0xF13B60, "ファイルが途中で終わっているため読み込めませんでした。行 :");
  else
    told += OwnLangText(0x4F100, "ファイルが壊れているため読み込めませんでした。行 :");
  return told + " " + std::to_string(line);
}

namespace {
std::unique_ptr<TCADPanel>& MainCadPanelSlot() {
  static std::unique_ptr<TCADPanel> panel;
  return panel;
}
}  // namespace

TCADPanel& MainCadPanel() {
  std::unique_ptr<TCADPanel>& panel = MainCadPanelSlot();
  if (!panel) panel = std::make_unique<TCADPanel>();
  return *panel;
}

void ResetMainCadPanel() { MainCadPanelSlot().reset(); }

namespace {

namespace fs = std::filesystem;

bool HasElementsOnPage(const TMDIChild& doc, std::int32_t page) {
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (!doc.IsDeleted(i) && e.Page == page) return true;
  }
  return false;
}

// A file that ended before its end: what was read is shown, and said to be
// a part; when nothing was read, nothing is promised and the file is said
// to be damaged.
void ShowCutShort(TMainForm& form, const TMDIChild& doc, const std::string& path) {
  if (!HasElementsOnPage(doc, doc.CurrentPage)) {
    ShowErrorText(path + "\n" + GetLangText(&form, 0x4F000, platform::Jp("ファイルが壊れているため読み込めませんでした。")));
    return;
  }
  ShowErrorText(path + "\n" + GetLangText(&form, 0x4F060,
                                          platform::Jp("ファイルが途中で終わっています。読み込めた所までを表示します。")));
}

// A file of which nothing could be read for the damage it took.
void ShowDamaged(TMainForm& form, const std::string& path) {
  ShowErrorText(path + "\n" + GetLangText(&form, 0x4F000, platform::Jp("ファイルが壊れているため読み込めませんでした。")));
}

// A file in which the import found nothing of its kind: said to be not of
// that kind, and nothing is promised of what was read.
void ShowNotOfKind(const std::string& path, int id, std::string_view utf8) {
  ShowErrorText(path + "\n" + OwnLangText(id, utf8));
}

// ---- through the CAD panel

// After the import, one message tells the references whose drawing did
// not come in (as the library's import tells them) and the kinds of the
// file the drawing did not receive; for a DXF file it names those of them
// the rescue read (the CAD library's road) brings in.
bool ImportPanelTelling(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data,
                        bool useLayers, bool dxf) {
  const TCADPanel& panel = MainCadPanel();
  const PanelImportResult result = ImportPanelEntities(doc, panel, path, useLayers, PanelImportSettingsOf(form));
  std::string told = XRefProblemsText(panel.XRefNotFound, panel.XRefCycles);
  std::string rescued;
  if (dxf)
    for (const PanelNotRead& n : result.NotRead)
      if (CadImportBrings(n.Kind)) rescued += (rescued.empty() ? "" : ", ") + n.Kind;
  const std::string notRead = NotReadMessage(
      result.NotRead, OwnLangText(0xF11100, "次の図形は読み込んでいません（種類: 数）。"),
      rescued.empty() ? std::string()
                      : OwnLangText(0xF13400, "次の種類は 互換 > DXF救済読み込み で読み込めます：") + rescued);
  if (!notRead.empty()) {
    if (!told.empty()) told += "\n";
    told += notRead;
    data.ToldNotRead = true;
  }
  if (!told.empty()) {
    ShowElementCountNow(doc);  // the drawing's count under the box
    platform::MessageBox(path + "\n" + told, form.TitleText, platform::MB_ICONWARNING);
  }
  return true;
}

bool ImportPanel(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data, bool useLayers) {
  const bool read = MainCadPanel().GetEntityCount() > 0;
  const bool whole = ImportPanelTelling(form, doc, path, data, useLayers, false);
  // The file held figures and the drawing took none of them (their
  // coordinates are no numbers or out of every range, a scale of the file
  // changed): it is damaged, not a drawing without figures.
  if (read && !data.ToldNotRead && !HasElementsOnPage(doc, doc.CurrentPage)) {
    ShowDamaged(form, path);
    return false;
  }
  return whole;
}

bool OneByteOff(std::string_view s, std::string_view word) {
  if (s.size() != word.size() || s == word) return false;
  int diff = 0;
  for (std::size_t k = 0; k < s.size(); ++k) diff += s[k] != word[k];
  return diff == 1;
}

// A text DXF whose sections do not hold together: a section opened inside
// another (the one before lost its end), or a section, its end or its name
// one byte off. Such a file can read without an error and lose its
// entities to the changed byte.
bool DxfSectionsDamaged(std::string_view bytes) {
  if (bytes.substr(0, 18) == "AutoCAD Binary DXF") return false;
  static const std::string_view kSections[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS",
                                               "ENTITIES", "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"};
  auto trimmed = [](std::string_view l) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    return l;
  };
  bool open = false, named = true;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t e = bytes.find('\n', at);
    if (e == std::string_view::npos) break;
    const std::string_view code = trimmed(bytes.substr(at, e - at));
    at = e + 1;
    e = bytes.find('\n', at);
    if (e == std::string_view::npos) e = bytes.size();
    const std::string_view value = trimmed(bytes.substr(at, e - at));
    at = e + 1;
    if (code == "0") {
      if (value == "SECTION") {
        if (open) return true;
        open = true;
        named = false;
      } else if (value == "ENDSEC") {
        open = false;
      } else if (OneByteOff(value, "SECTION") || OneByteOff(value, "ENDSEC")) {
        return true;
      }
    } else if (code == "2" && !named) {
      named = true;
      bool known = false, off = false;
      for (std::string_view n : kSections) known |= value == n, off |= OneByteOff(value, n);
      if (!known && off) return true;
    }
  }
  return false;
}

bool ImportDxfPanel(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data,
                    bool useLayers) {
  const bool whole = ImportPanelTelling(form, doc, path, data, useLayers, true);
  // Nothing came of a file that read without an error: when its sections
  // show a changed byte, it is damaged, not a drawing without figures.
  std::string bytes;
  if (!HasElementsOnPage(doc, doc.CurrentPage) && platform::LoadFileBytes(path, bytes) &&
      DxfSectionsDamaged(bytes)) {
    ShowDamaged(form, path);
    return false;
  }
  return whole;
}

// ---- through the CAD library

bool ReadCad(TMainForm&, const std::string& path, IncomingData& data) {
  if (!FileThere(path)) return false;
  std::string error;
  data.Image = ReadCadImage(path, error);
  if (data.Image) return true;
  ShowErrorText(path + "\n" + error);
  return false;
}

bool ImportCad(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data,
               bool useLayers) {
  const PanelImportResult result = ImportCadImage(doc, *data.Image, path, useLayers, PanelImportSettingsOf(form));
  // The kinds the drawing did not receive, as a DXF read through the CAD
  // panel tells them (no other road reads more of a DWG or DWF file).
  const std::string notRead =
      NotReadMessage(result.NotRead, OwnLangText(0xF11100, "次の図形は読み込んでいません（種類: 数）。"), {});
  if (!notRead.empty()) {
    ShowElementCountNow(doc);  // the drawing's count under the box
    platform::MessageBox(path + "\n" + notRead, form.TitleText, platform::MB_ICONWARNING);
    data.ToldNotRead = true;
  }
  if (!CadImageCutShort(*data.Image)) return true;
  ShowCutShort(form, doc, path);
  return false;
}

// ---- NC programs

bool ReadNc(TMainForm&, const std::string& path, IncomingData& data) {
  if (!FileThere(path)) return false;
  if (platform::LoadFileBytes(path, data.Bytes)) return true;
  // The file's name first, then why (as for every file that does not open).
  ShowErrorText(path + "\n" + platform::Jp("ＮＣファイルがオープンできません"));
  return false;
}

bool ImportNc(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data, bool) {
  const NcImportResult r = ReadNcText(doc, data.Bytes);
  FitImportedDrawing(doc);
  if (doc.Hooks.RepaintPage) doc.Hooks.RepaintPage(doc, 0);
  // One message for the whole program, however many arcs failed.
  if (r.ArcErrors > 0) platform::MessageBox(platform::Jp("円弧半径異常"), form.TitleText, platform::MB_OK);
  if (!HasElementsOnPage(doc, doc.CurrentPage)) {
    // Nothing drawn. Not a program at all; a program cut before its first
    // move (inside its leading comments, say) or damaged: told so; a whole
    // program without a move in the plane brings no figures, which the
    // import's end says.
    if (!r.ProgramForm) {
      ShowNotOfKind(path, 0xF13B10, "NCファイルではないため読み込めません。");
      return false;
    }
    if (r.CutShort) {
      ShowErrorText(path + "\n" + GetLangText(&form, 0x4F0A0, platform::Jp("ファイルが途中で終わっているため読み込めませんでした。")));
      return false;
    }
    if (r.UnreadableLines > 0) {
      ShowDamaged(form, path);
      return false;
    }
    return true;
  }
  if (r.UnreadableLines > 0) {
    // Read as every line is read, and told as a damaged file is: what was
    // read is shown, and the file is not remembered as a drawing.
    std::string told = path + "\n" +
                       GetLangText(&form, 0x4F0D0, platform::Jp("ファイルの一部が壊れています。壊れていない所を読み込みました。")) +
                       "\n" + OwnLangText(0xF13B40, "読めない行：") + std::to_string(r.UnreadableLines) +
                       platform::Jp("個") + "\n" + OwnLangText(0xF13B50, "最初の読めない行：") +
                       std::to_string(r.FirstUnreadableLine);
    if (r.CutShort)
      told += "\n" + GetLangText(&form, 0x4F060, platform::Jp("ファイルが途中で終わっています。読み込めた所までを表示します。"));
    ShowErrorText(told);
    return false;
  }
  if (!r.CutShort) return true;
  ShowCutShort(form, doc, path);
  return false;
}

// ---- BMI data files

bool ReadBmi(TMainForm& form, const std::string& path, IncomingData& data) {
  if (platform::LoadFileBytes(path, data.Bytes)) return true;
  platform::MessageBox(platform::Jp("BMIファイルオープンできません。"), form.TitleText,
                       platform::MB_OK | platform::MB_ICONERROR);
  return false;
}

bool ImportBmi(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data, bool) {
  BmiImportSettings s;
  if (ConfigDlg) {
    s.PenLine = ConfigDlg->AutoPenLine;
    s.PenDim = ConfigDlg->AutoPenDim;
    s.PenText = ConfigDlg->AutoPenText;
  }
  s.FontName = form.FontComboBoxValue;
  int damaged = 0;
  const bool whole = ReadBmiText(doc, data.Bytes, s, &damaged);
  FitImportedDrawing(doc);
  if (doc.Hooks.RepaintPage) doc.Hooks.RepaintPage(doc, 0);
  // The next CAD open dialog starts in the file's folder.
  std::string folder = platform::ExtractFilePath(path);
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  CADOpenDialogOf(form).InitialDir = folder;
  // Nothing read, and no keyword header: the file holds no BMI record.
  if (!HasElementsOnPage(doc, doc.CurrentPage) &&
      std::string_view(data.Bytes).substr(0, data.Bytes.find('\n')).find("BMI DOUBLE DATA FORMAT") ==
          std::string_view::npos) {
    ShowNotOfKind(path, 0xF13B00, "BMIファイルではないため読み込めません。");
    return false;
  }
  if (damaged > 0) {
    // Told as a cut is told: what was read is shown, and the file is not
    // remembered as a drawing.
    std::string told = path + "\n" +
                       GetLangText(&form, 0x4F0D0, platform::Jp("ファイルの一部が壊れています。壊れていない所を読み込みました。")) +
                       "\n" + GetLangText(&form, 0x4F120, platform::Jp("壊れたレコード：")) + std::to_string(damaged) +
                       platform::Jp("個");
    if (!whole)
      told += "\n" + GetLangText(&form, 0x4F060, platform::Jp("ファイルが途中で終わっています。読み込めた所までを表示します。"));
    ShowErrorText(told);
    return false;
  }
  if (whole) return true;
  ShowCutShort(form, doc, path);
  return false;
}


}  // namespace


bool MayReadIncoming(TMainForm& form, const std::string& path) {
  switch (IncomingFileRefusal(path)) {
    case IncomingRefusal::NotAFile:
      ShowErrorText(path + "\n" + GetLangText(&form, 0x4F070, platform::Jp("ファイルではないため読み込めません。")));
      return false;
    case IncomingRefusal::TooLarge:
      ShowErrorText(path + "\n" +
                    GetLangText(&form, 0x4F080, platform::Jp("ファイルが大きすぎるため読み込めません。")));
      return false;
    case IncomingRefusal::None: break;
  }
  return true;
}


const IncomingReader kDxfPanelReader{
    [](TMainForm&, const std::string& path, IncomingData&) { return ReadIntoPanel(path, &TCADPanel::LoadDxf); },
    &ImportDxfPanel};
const IncomingReader kCadLibraryReader{&ReadCad, &ImportCad};
const IncomingReader kJwwReader{
    [](TMainForm&, const std::string& path, IncomingData&) { return ReadIntoPanel(path, &TCADPanel::LoadJww); },
    &ImportPanel};
const IncomingReader kSxfReader{
    [](TMainForm&, const std::string& path, IncomingData&) { return ReadIntoPanel(path, &TCADPanel::LoadSxf); },
    &ImportPanel};
const IncomingReader kNcReader{&ReadNc, &ImportNc};
const IncomingReader kBmiReader{&ReadBmi, &ImportBmi};

const IncomingFormat* IncomingFormatOf(const std::string& upperExt) {
  auto v8 = [](TMDIChild& d, std::string_view p) { return ReadDrawingV8(d, p); };
  auto v7 = [](TMDIChild& d, std::string_view p) { return ReadDrawingV7(d, p); };
  auto v4 = [](TMDIChild& d, std::string_view p) { return ReadDrawingV4(d, p); };
  // BMI files come only from their menu command.
  static const IncomingFormat kFormats[] = {
      {".RA8", v8, false, nullptr, false},
      {".RO7", v7, false, nullptr, false},
      {".DO4", v4, true, nullptr, false},
      {".DXF", nullptr, false, &kDxfPanelReader, true},
      {".DWG", nullptr, false, &kCadLibraryReader, true},
      {".DWF", nullptr, false, &kCadLibraryReader, true},
      {".DWFX", nullptr, false, &kCadLibraryReader, true},
      {".JWW", nullptr, false, &kJwwReader, true},
      {".JWS", nullptr, false, &kJwwReader, true},
      {".SFC", nullptr, false, &kSxfReader, true},
      {".NC", nullptr, false, &kNcReader, false},
      {".NCD", nullptr, false, &kNcReader, false},
  };
  for (const IncomingFormat& f : kFormats)
    if (upperExt == f.Extension) return &f;
  return nullptr;
}

bool ImportIncoming(TMainForm& form, const std::string& path, const IncomingReader& reader, int method,
                    bool useLayers, bool remember) {
  IncomingData data;
  if (!MayReadIncoming(form, path) || !reader.Read(form, path, data)) return false;  // read first: after an error all stays
  const OpeningWindow opening;
  TMDIChild* doc = ActiveDrawingWindow();
  const bool fresh = method == LM_NEW_FILE || !doc;
  if (fresh) {
    if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return false;
    doc = ActiveDrawingWindow();
    if (!doc) return false;
    // The caption names a file this drawing was never written to.
    if (TDrawingWindow* window = DrawingWindowOf(*doc)) window->NeverSaved = true;
  } else {
    doc->CurrentPage = doc->AddPage(platform::ExtractFileName(path));
    doc->CurrentLayer = 0;
  }
  // A file read in part has said so, and is not remembered as a drawing.
  const bool whole = reader.Import(form, *doc, path, data, useLayers);
  const bool empty = !HasElementsOnPage(*doc, doc->CurrentPage);
  if (!whole) {
    remember = false;
  } else if (empty) {
    // Nor is one that brought nothing (which is not "no figures" when the
    // import has told what it did not bring).
    if (!data.ToldNotRead) ShowErrorText(path + "\n" + GetLangText(&form, 0x4F050, platform::Jp("図形がありません。")));
    remember = false;
  }
  if (empty && fresh) {
    // The window made for it holds nothing of the file: it goes again,
    // so that no empty drawing is saved under the source's name.
    doc->Modified = 0;
    if (TDrawingWindow* window = DrawingWindowOf(*doc)) window->Close();
    return false;
  }
  if (remember) {
    form.MRUFiles.AddFile(path);
    RefreshRecentFilesMenu(form);
  }
  doc->ClearUndo();
  doc->Modified = 1;
  return true;
}

bool ImportIntoNewDrawing(TMainForm& form, const std::string& path, const IncomingReader& reader,
                          bool useLayers, bool remember) {
  return ImportIncoming(form, path, reader, LM_NEW_FILE, useLayers, remember);
}

}  // namespace qz
