#include "shell/files/print_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "document/mdi_child.h"
#include "files/save_folder.h"
#include "platform/busy_cursor.h"
#include "files/native_element_io.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/print_job.h"
#include "platform/safe_save.h"
#include "platform/shell_open.h"
#include "platform/status_bar.h"
#include "platform/tool_bar.h"
#include "render/dim_working_sizes.h"
#include "render/pdf_export.h"
#include "render/render_state.h"
#include "render/sheet_reach.h"
#include "platform/numbers.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/file_commands.h"
#include "shell/window/shell_state.h"
#include "appstate/language_table.h"
#include "shell/window/main_form.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"

namespace qz {

TPrintForm* PrintForm = nullptr;

namespace {

std::string Lang(int id) { return GetLangText(MainForm, id); }

// "ＱＺＣＡＤ( " and " )" of the print job title, CP932.
const char kJobTitleHead[] = "\x82\x70\x82\x79\x82\x62\x82\x60\x82\x63( ";

// The grey ground around the previewed sheet and the sheet's shadow, in pixels.
constexpr int kPaperMargin = 10, kPaperShadow = 4;

// The renderer's sheet: clipped to the paper, y from the paper's bottom.
void SetSheet(PrintRenderer& r, platform::TSize sheet) {
  r.ClipLeft = r.ClipTop = 0;
  r.ClipRight = sheet.cx;
  r.ClipBottom = sheet.cy;
  r.SheetHeight = sheet.cy;
  r.MmPerUnit = 0.1;
}

// What the user is told when nothing of the drawing lands on the paper:
// the paper and scale it was laid on, the pages whose sheets miss it (one
// sheet per page), what was (not) done, and how to bring it onto the
// paper.
std::string OffSheetText(const tgPage& page, const std::vector<std::string>& pages, std::string_view outcome) {
  static const char* const kPaper[] = {"A0", "A1", "A2", "A3", "A4"};
  std::string text = OwnLangText(0xF13410, "図面のどの要素も用紙の範囲にありません。");
  text += "\n" + OwnLangText(0xF13411, "用紙：") + kPaper[page.Paper <= 4 ? page.Paper : 4] + " " +
          Lang(page.Orientation ? 0x14140 : 0x14130) + "  " + OwnLangText(0xF13412, "図面尺度：") +
          platform::FormatGeneral(page.DrawScale, 6);
  if (!pages.empty()) {
    text += "\n" + OwnLangText(0xF13413, "ページ：");
    for (std::size_t i = 0; i < pages.size(); ++i) text += (i ? ", " : "") + pages[i];
  }
  if (!outcome.empty()) text += "\n" + std::string(outcome);
  text += "\n" + OwnLangText(0xF13414,
                             "ページパネルで図面尺度を小さくするか用紙サイズを大きくして（図面が図枠の原点から"
                             "離れているときは図枠Ｘ・Ｙオフセットも変えて）「ページ設定の更新」を押すと、"
                             "図面が用紙に入ります。");
  return text;
}

void ShowOffSheet(const std::string& text) {
  platform::MessageBox(text, MainForm ? MainForm->TitleText : std::string(),
                       platform::MB_OK | platform::MB_ICONWARNING);
}

// The PDF's sheet (the current page's paper at its scale and frame offset,
// every shown page, no print offset): whether the drawing misses it.
bool PdfMissesSheet(TMDIChild& window) {
  if (window.CurrentPage < 0 || window.CurrentPage >= static_cast<int>(window.Pages.size())) return false;
  const tgPage& page = window.Pages[static_cast<std::size_t>(window.CurrentPage)];
  PrintSettings settings = CurrentPrintSettings();
  settings.MoveX = settings.MoveY = 0;
  const platform::TSize sheet = SheetSizeOf(page.Paper <= 4 ? page.Paper : 4, page.Orientation ? 1 : 0);
  TQZLine line;
  line.SetDashUnits(settings.DashUnits);
  PrintRenderer r(window, line, settings);
  SetSheet(r, sheet);
  r.PageScale = page.DrawScale;
  return ReachOfSheet(window, r, line, sheet, false).Missed();
}

// Tells that the PDF was not written because the drawing misses its sheet;
// true when it did.
bool TellPdfOffSheet(TMDIChild& window) {
  if (!PdfMissesSheet(window)) return false;
  ShowOffSheet(OffSheetText(window.Pages[static_cast<std::size_t>(window.CurrentPage)], {},
                            OwnLangText(0xF13415, "PDFは作成していません。")));
  return true;
}

}  // namespace

PrintSettings CurrentPrintSettings() {
  PrintSettings s;
  if (ConfigDlg) {
    const TConfigDlg& c = *ConfigDlg;
    s.WidthFac = std::clamp(c.PrintWidthFac, 0, 4);
    s.DimWidthFac = std::clamp(c.PrintDimWidthFac, 0, 4);
    s.MoveX = c.PrintMoveX;
    s.MoveY = c.PrintMoveY;
    s.ColorPrint = c.ColorPrint != 0;
    if (!c.BaseFontName.empty()) s.Font = c.BaseFontName;
    const double dashes[13] = {c.Dash1,       c.Dash2,       c.Dot1,           c.Dot2,           c.DashDot1,
                               c.DashDot2,    c.DashDot3,    c.DashDotDot1,    c.DashDotDot2,    c.DashDotDot3,
                               c.DashDotDotDot1, c.DashDotDotDot2, c.DashDotDotDot3};
    for (int i = 0; i < 13; ++i)
      s.DashUnits[static_cast<std::size_t>(i)] =
          static_cast<std::int32_t>(std::clamp(std::trunc(dashes[i] * 10), 0.0, 100000.0));
  }
  s.DimHidden = MainScreenSwitches().DimHidden;
  s.TextHidden = MainScreenSwitches().TextHidden;
  return s;
}

TPrintForm::TPrintForm(platform::Component* owner) : platform::Form(owner) {
  SetName("PrintForm");
  SetCaption(Lang(0x14100));
  SetKeyPreview(true);
  SetClientSize(624, 463);
  SetPosition(platform::FormPosition::poMainFormCenter);
  ThumbnailPreview = new platform::PaintBox(this);
  ThumbnailPreview->SetName("ThumbnailPreview");
  ThumbnailPreview->SetParent(this);
  ThumbnailPreview->SetAlign(platform::Align::alLeft);
  ThumbnailPreview->SetWidth(185);
  StatusBar = new platform::StatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  StatusBar->SetAlign(platform::Align::alBottom);
  for (int w : {200, 150, 50, 50}) StatusBar->Panels().Add()->SetWidth(w);
  PrintPreview = new platform::PaintBox(this);
  PrintPreview->SetName("PrintPreview");
  PrintPreview->SetParent(this);
  PrintPreview->SetAlign(platform::Align::alClient);
  // A fitted preview follows the window's size.
  PrintPreview->OnResize = [this](platform::Component*) {
    if (Zoom == 0 && !Busy && !Sheets.empty()) BuildPreview();
  };
  PrintPreview->OnPaint = [this](platform::Component*) { PaintPreview(); };
  ThumbnailPreview->OnPaint = [this](platform::Component*) { PaintThumbnails(); };
  // A click on a thumbnail shows its sheet.
  ThumbnailPreview->OnMouseDown = [this](platform::Component*, platform::MouseButton button, platform::ShiftState,
                                         int x, int y) {
    const int i = ThumbnailAt(x, y);
    if (button != platform::MouseButton::mbLeft || i < 0 || i == ShownSheet) return;
    ShownSheet = i;
    LabelSheet(i);
    BuildPreview();
    ThumbnailPreview->Invalidate();
  };

  MainMenu1 = new platform::MainMenu(this);
  MainMenu1->SetName("MainMenu1");
  auto item = [this](platform::MenuItem* parent, const char* name, std::function<void()> run) {
    auto* m = new platform::MenuItem(this);
    m->SetName(name);
    parent->Add(m);
    if (run) m->OnClick = [run](platform::Component*) { run(); };
    return m;
  };
  platform::MenuItem* root = MainMenu1->Items();
  PrintItem = item(root, "PrintItem", [this] { PrintItemClick(); });
  CopiesItem = item(root, "CopiesItem", nullptr);
  CopiesItem->SetTag(1);
  for (int i = 1; i <= 10; ++i) {
    const std::string name = "Copies" + std::to_string(i);
    platform::MenuItem* c = item(CopiesItem, name.c_str(), nullptr);
    c->SetTag(i);
    c->OnClick = [this, c](platform::Component*) { CopiesClick(c); };
  }
  PrintSetup = item(root, "PrintSetup", [this] { PrintSetupClick(); });
  ScaleItem = item(root, "ScaleItem", nullptr);
  const std::pair<const char*, int> zooms[] = {
      {"AutoItem", 0}, {"P50Item", 50}, {"P100Item", 100}, {"P150Item", 150}, {"P200Item", 200}};
  for (const auto& [name, percent] : zooms) {
    const int p = percent;
    item(ScaleItem, name, [this, p] { SetZoom(p); })->SetCaption(p ? std::to_string(p) + "%" : "AUTO");
  }
  SaveItem = item(root, "SaveItem", nullptr);
  ClipItem = item(SaveItem, "ClipItem", [this] { ClipItemClick(); });
  MetaFileItem = item(SaveItem, "MetaFileItem", [this] { MetaFileItemClick(); });
  CloseItem = item(root, "CloseItem", [this] { Close(); });
  CloseItem->SetShortCut(platform::MakeShortCut(platform::VK_ESCAPE, {}));
  SetMenu(MainMenu1);

  OnShow = [this](platform::Component*) { FormShow(); };
  OnKeyDown = [this](platform::Component*, std::uint16_t& key, platform::ShiftState) {
    if (key == platform::VK_F6 || key == platform::VK_F7 || key == platform::VK_ESCAPE) {
      key = 0;
      Close();
    }
  };
  FormCreate();
}

TPrintForm::~TPrintForm() {
  if (PrintForm == this) PrintForm = nullptr;
}

void TPrintForm::FormCreate() {
  SetCaption(Lang(0x14100));
  PrintItem->SetCaption(Lang(0x14150));
  CopiesItem->SetCaption(Lang(0x14160) + std::to_string(CopiesItem->Tag()));
  for (int i = 0; i < CopiesItem->Count(); ++i)
    CopiesItem->Items(i)->SetCaption(Lang(0x14160) + std::to_string(i + 1));
  PrintSetup->SetCaption(Lang(0x14170));
  ScaleItem->SetCaption(Lang(0x14180));
  SaveItem->SetCaption(Lang(0x14190));
  ClipItem->SetCaption(Lang(0x141A0));
  MetaFileItem->SetCaption(Lang(0x141B0));
  CloseItem->SetCaption(Lang(0x141C0));
}

void TPrintForm::FormShow() {
  Busy = true;
  PrintFile.clear();  // a file chosen in the set-up serves that showing only
  StatusBar->Panels()[3]->SetText("");
  Sheets.clear();
  ShownSheet = 0;
  window_ = ActiveDrawingWindow();
  settings_ = CurrentPrintSettings();
  if (!window_ || window_->Pages.empty()) {
    Busy = false;
    return;
  }
  const tgPage& page = window_->Pages[static_cast<std::size_t>(window_->CurrentPage)];
  sheet_ = SheetSizeOf(page.Paper <= 4 ? page.Paper : 4, page.Orientation ? 1 : 0);
  thumbs_.clear();
  thumb_names_.clear();
  if (PrintMode == 0) {
    ThumbnailPreview->SetVisible(false);
    Sheets.push_back(-1);
  } else {
    ThumbnailPreview->SetVisible(true);
    std::string hidden;  // pages the user hid: no sheet of theirs
    for (std::size_t p = 0; p < window_->Pages.size(); ++p)
      if (window_->Pages[p].Shown) {
        Sheets.push_back(static_cast<int>(p));
        thumb_names_.push_back(window_->Pages[p].Name);
      } else {
        hidden += (hidden.empty() ? "" : ", ") + window_->Pages[p].Name;
      }
    BuildThumbnails();
    if (!hidden.empty())
      platform::MessageBox(OwnLangText(0xF13417, "表示していないページは印刷しません：") + hidden,
                           MainForm ? MainForm->TitleText : std::string(), platform::MB_OK | platform::MB_ICONINFORMATION);
  }
  LabelSheet(ShownSheet);
  BuildPreview();
  Busy = false;
  // The preview shows a sheet without the drawing: the user is told why.
  if (const std::string told = OffSheetMessage(false); !told.empty()) ShowOffSheet(told);
}

void TPrintForm::LabelSheet(int index) {
  // The sheet's own page (in multi-print each sheet has its page's paper),
  // else the page current when the form opened.
  const tgPage* page = window_ && !window_->Pages.empty()
                           ? &window_->Pages[static_cast<std::size_t>(window_->CurrentPage)]
                           : nullptr;
  if (window_ && index >= 0 && index < static_cast<int>(Sheets.size())) {
    const int p = Sheets[static_cast<std::size_t>(index)];
    if (p >= 0 && p < static_cast<int>(window_->Pages.size())) page = &window_->Pages[static_cast<std::size_t>(p)];
  }
  if (!page) return;
  paper_ = page->Paper <= 4 ? page->Paper : 4;
  portrait_ = page->Orientation ? 1 : 0;
  const platform::TSize sheet = SheetSizeOf(paper_, portrait_);
  static const char* const kPaper[] = {"A0]", "A1]", "A2]", "A3]", "A4]"};
  SetCaption(Lang(0x14100) + " [" + kPaper[paper_]);
  StatusBar->Panels()[3]->SetText(std::to_string(sheet.cx / 10) + "x" + std::to_string(sheet.cy / 10));
  ShowPrinterStatus();
}

platform::TSize TPrintForm::SheetSizeAt(int index) const {
  if (!window_ || index < 0 || index >= static_cast<int>(Sheets.size())) return sheet_;
  const int p = Sheets[static_cast<std::size_t>(index)];
  if (p < 0 || p >= static_cast<int>(window_->Pages.size())) return sheet_;
  const tgPage& page = window_->Pages[static_cast<std::size_t>(p)];
  return SheetSizeOf(page.Paper <= 4 ? page.Paper : 4, page.Orientation ? 1 : 0);
}

void TPrintForm::RenderSheet(platform::Canvas& canvas, int index) {
  if (!window_ || index < 0 || index >= static_cast<int>(Sheets.size())) return;
  TMDIChild& w = *window_;
  const platform::TSize sheet = SheetSizeAt(index);
  canvas.Brush.Style = platform::TBrushStyle::bsSolid;
  canvas.Brush.Color = platform::clWhite;
  canvas.FillRect({0, 0, sheet.cx, sheet.cy});
  canvas.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
  TQZLine line;
  line.Canvas = &canvas;
  line.SetDashUnits(settings_.DashUnits);
  PrintRenderer r(w, line, settings_);
  SetSheet(r, sheet);
  const int sheetPage = Sheets[static_cast<std::size_t>(index)];
  if (sheetPage < 0) {
    r.PageScale = w.Pages[static_cast<std::size_t>(w.CurrentPage)].DrawScale;
    r.PrintPage(false);
    return;
  }
  const std::int32_t remembered = w.CurrentPage;
  w.CurrentPage = sheetPage;
  const tgPage& page = w.Pages[static_cast<std::size_t>(sheetPage)];
  r.PageScale = page.DrawScale;
  canvas.Pen.Color = platform::clBlack;
  ScaleDimSettings(w, page.DimScale);
  r.PrintPage(true);
  w.CurrentPage = remembered;
}

SheetReach TPrintForm::SheetReachOf(int index) {
  if (!window_ || index < 0 || index >= static_cast<int>(Sheets.size())) return {};
  TMDIChild& w = *window_;
  const platform::TSize sheet = SheetSizeAt(index);
  TQZLine line;
  line.SetDashUnits(settings_.DashUnits);
  PrintRenderer r(w, line, settings_);
  SetSheet(r, sheet);
  const int sheetPage = Sheets[static_cast<std::size_t>(index)];
  if (sheetPage < 0) {
    r.PageScale = w.Pages[static_cast<std::size_t>(w.CurrentPage)].DrawScale;
    return ReachOfSheet(w, r, line, sheet, false);
  }
  const std::int32_t remembered = w.CurrentPage;
  w.CurrentPage = sheetPage;
  const tgPage& page = w.Pages[static_cast<std::size_t>(sheetPage)];
  r.PageScale = page.DrawScale;
  ScaleDimSettings(w, page.DimScale);
  const SheetReach reach = ReachOfSheet(w, r, line, sheet, true);
  w.CurrentPage = remembered;
  return reach;
}

std::string TPrintForm::OffSheetMessage(bool printing) {
  if (!window_) return {};
  std::vector<std::string> missed;  // pages of their own sheets
  bool any = false, all = true;
  for (int i = 0; i < static_cast<int>(Sheets.size()); ++i) {
    const SheetReach reach = SheetReachOf(i);
    if (reach.Missed()) {
      any = true;
      const int p = Sheets[static_cast<std::size_t>(i)];
      if (p >= 0) missed.push_back(window_->Pages[static_cast<std::size_t>(p)].Name);
    } else if (reach.Printable > 0) {
      all = false;
    }
  }
  // Printing refuses only when no sheet would hold anything of the drawing.
  if (!any || (printing && !all)) return {};
  const tgPage& page = window_->Pages[static_cast<std::size_t>(window_->CurrentPage)];
  return OffSheetText(page, missed, printing ? OwnLangText(0xF13416, "印刷していません。") : std::string());
}

void TPrintForm::BuildPreview() {
  if (Sheets.empty()) {
    preview_ = platform::Bitmap();
    return;
  }
  // The sheet at the zoom (per cent of true size on a 96 ppi screen), or
  // fitted into the preview area.
  const platform::TSize paper = SheetSizeAt(ShownSheet);
  double scale = Zoom * 0.01 * 96.0 / 254.0;
  if (Zoom == 0) {
    const int w = std::max(PrintPreview->Width() - 2 * kPaperMargin, 100);
    const int h = std::max(PrintPreview->Height() - 2 * kPaperMargin, 100);
    scale = std::min(static_cast<double>(w) / paper.cx, static_cast<double>(h) / paper.cy);
  }
  const int pw = std::max(1, static_cast<int>(paper.cx * scale)), ph = std::max(1, static_cast<int>(paper.cy * scale));
  preview_ = platform::Bitmap(pw, ph, platform::TPixelFormat::pf32bit);
  const int sheet = ShownSheet;
  platform::DrawScaled(preview_, 254, scale, [this, sheet](platform::Canvas& c) { RenderSheet(c, sheet); });
  PrintPreview->Repaint();
}

platform::TRect TPrintForm::PaperRect() const {
  if (preview_.Empty()) return {};
  const int left = std::max(kPaperMargin, (PrintPreview->Width() - preview_.Width()) / 2);
  const int top = std::max(kPaperMargin, (PrintPreview->Height() - preview_.Height()) / 2);
  return {left, top, left + preview_.Width(), top + preview_.Height()};
}

void TPrintForm::PaintPreview() {
  platform::Canvas* c = PrintPreview->GetCanvas();
  if (!c) return;
  c->Pen.Mode = platform::TPenMode::pmCopy;
  c->Brush.Style = platform::TBrushStyle::bsSolid;
  c->Brush.Color = platform::clGray;
  c->FillRect({0, 0, PrintPreview->Width(), PrintPreview->Height()});
  if (preview_.Empty()) return;
  const platform::TRect r = PaperRect();
  c->Brush.Color = 0x404040;  // the shadow
  c->FillRect({r.Left + kPaperShadow, r.Top + kPaperShadow, r.Right + kPaperShadow, r.Bottom + kPaperShadow});
  c->Draw(r.Left, r.Top, preview_);
  // The paper's edge, just outside the sheet.
  c->Pen.Style = platform::TPenStyle::psSolid;
  c->Pen.Width = 1;
  c->Pen.Color = platform::clBlack;
  c->Brush.Style = platform::TBrushStyle::bsClear;
  c->Rectangle(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
  c->Brush.Style = platform::TBrushStyle::bsSolid;
}

namespace {
// The thumbnail strip: each sheet fitted into a square, its page name in a
// line below, a gap to the next; the squares shrink so that the strip
// holds every sheet, down to a least size.
constexpr int kThumbBox = 120, kThumbMargin = 8, kThumbNameHeight = 18, kLeastThumbBox = 16;
}  // namespace

int TPrintForm::ThumbBox() const {
  const int n = static_cast<int>(Sheets.size());
  const int height = ThumbnailPreview->Height();
  if (n == 0 || height <= 0) return kThumbBox;
  return std::clamp((height - kThumbMargin) / n - kThumbNameHeight - kThumbMargin, kLeastThumbBox, kThumbBox);
}

platform::TRect TPrintForm::ThumbnailRect(int index) const {
  if (index < 0 || index >= static_cast<int>(thumbs_.size())) return {};
  const platform::Bitmap& b = thumbs_[static_cast<std::size_t>(index)];
  const int left = std::max(0, (ThumbnailPreview->Width() - b.Width()) / 2);
  const int box = ThumbBox();
  const int top = kThumbMargin + index * (box + kThumbNameHeight + kThumbMargin) + (box - b.Height()) / 2;
  return {left, top, left + b.Width(), top + b.Height()};
}

int TPrintForm::ThumbnailAt(int x, int y) const {
  for (int i = 0; i < static_cast<int>(thumbs_.size()); ++i) {
    const platform::TRect r = ThumbnailRect(i);
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return i;
  }
  return -1;
}

void TPrintForm::BuildThumbnails() {
  for (int i = 0; i < static_cast<int>(Sheets.size()); ++i) {
    // Each sheet on its own paper, fitted into the same square.
    const platform::TSize paper = SheetSizeAt(i);
    const double scale = std::min(static_cast<double>(ThumbBox()) / paper.cx, static_cast<double>(ThumbBox()) / paper.cy);
    const int tw = std::max(1, static_cast<int>(paper.cx * scale)), th = std::max(1, static_cast<int>(paper.cy * scale));
    platform::Bitmap b(tw, th, platform::TPixelFormat::pf32bit);
    platform::DrawScaled(b, 254, scale, [this, i](platform::Canvas& c) { RenderSheet(c, i); });
    thumbs_.push_back(std::move(b));
  }
  ThumbnailPreview->Invalidate();
}

void TPrintForm::PaintThumbnails() {
  platform::Canvas* c = ThumbnailPreview->GetCanvas();
  if (!c) return;
  c->Brush.Style = platform::TBrushStyle::bsSolid;
  c->Brush.Color = 0xF0F0F0;
  c->FillRect({0, 0, ThumbnailPreview->Width(), ThumbnailPreview->Height()});
  c->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  for (int i = 0; i < static_cast<int>(thumbs_.size()); ++i) {
    const platform::TRect r = ThumbnailRect(i);
    // The shown sheet is framed.
    c->Brush.Color = i == ShownSheet ? platform::clBlue : platform::clGray;
    c->FillRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2});
    c->Draw(r.Left, r.Top, thumbs_[static_cast<std::size_t>(i)]);
    c->Brush.Style = platform::TBrushStyle::bsClear;
    c->TextOut(r.Left, r.Bottom + 3, thumb_names_[static_cast<std::size_t>(i)]);
    c->Brush.Style = platform::TBrushStyle::bsSolid;
  }
}

void TPrintForm::PrintItemClick() { PrintSheets(PrintFile); }

void TPrintForm::PrintSheets(const std::string& outputFile) {
  if (Busy) {
    ShowErrorText(Lang(0x141D0));
    return;
  }
  if (!window_ || Sheets.empty()) {
    platform::Beep();
    SetModalResult(platform::mrCancel);
    return;
  }
  if (const std::string told = OffSheetMessage(true); !told.empty()) {
    ShowOffSheet(told);
    return;
  }
  const int copies = std::max<int>(1, static_cast<int>(CopiesItem->Tag()));
  platform::PrintJobRequest job;
  job.title = std::string(kJobTitleHead) + platform::ExtractFileName(window_->Caption) + " )";
  job.copies = 1;
  job.printer = PrinterName;
  job.output_file = outputFile;
  job.paper_width_mm = SheetSizeAt(0).cx / 10.0;
  job.paper_height_mm = SheetSizeAt(0).cy / 10.0;
  job.units_per_inch = 254;
  job.page_count = [this](platform::Canvas&, int, int, int) { return static_cast<int>(Sheets.size()); };
  job.draw_page = [this](platform::Canvas& c, int page, int, int, int) { RenderSheet(c, page); };
  job.page_paper = [this](int page, double& w, double& h) {
    const platform::TSize paper = SheetSizeAt(page);
    w = paper.cx / 10.0, h = paper.cy / 10.0;
    return true;
  };
  // The printer prints one copy a job, so n copies are n jobs (a file
  // takes the sheets once).
  for (int i = 0; i < (outputFile.empty() ? copies : 1); ++i) {
    if (!platform::CurrentDialogBackend().RunPrintJob(job)) {
      ShowErrorText(Lang(0x141E0));
      break;
    }
  }
  SetModalResult(platform::mrOk);
}

void TPrintForm::CopiesClick(platform::MenuItem* item) {
  CopiesItem->SetTag(item->Tag());
  CopiesItem->SetCaption(item->Caption());
}

void TPrintForm::PrintSetupClick() {
  platform::PrintDialogRequest request;
  request.printer = PrinterName;
  request.copies = std::max<int>(1, static_cast<int>(CopiesItem->Tag()));
  request.setup_only = true;
  if (!platform::CurrentDialogBackend().RunPrintDialog(request)) return;
  // Only set up: the printer (or the file) and the copies chosen there are
  // those of the next print.
  for (int i = 0; i < CopiesItem->Count(); ++i)
    if (CopiesItem->Items(i)->Tag() == request.copies) CopiesClick(CopiesItem->Items(i));
  PrintFile = request.output_file;
  if (PrintFile.empty()) PrinterName = request.printer;
  ShowPrinterStatus();
}

void TPrintForm::SetZoom(int percent) {
  Zoom = percent;
  BuildPreview();
}

void TPrintForm::ClipItemClick() {
  if (preview_.Empty()) return;
  platform::Clipboard().SetImage(std::make_shared<platform::Bitmap>(preview_));
}

void TPrintForm::MetaFileItemClick() {
  if (Sheets.empty()) return;
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Save;
  request.filter = "PDF (*.pdf)|*.pdf";
  request.default_ext = "pdf";
  // The drawing's name, beside it (else in the user's documents).
  if (window_) {
    request.file_name = platform::ChangeFileExt(platform::ExtractFileName(window_->Caption), ".pdf");
    request.initial_dir = SaveFolderBeside(window_->Caption, std::string());
  }
  if (!platform::CurrentDialogBackend().RunFileDialog(request)) return;
  // Every sheet of the preview, each on its own paper.
  platform::PrintJobRequest job;
  job.paper_width_mm = SheetSizeAt(0).cx / 10.0;
  job.paper_height_mm = SheetSizeAt(0).cy / 10.0;
  job.units_per_inch = 254;
  job.page_count = [this](platform::Canvas&, int, int, int) { return static_cast<int>(Sheets.size()); };
  job.draw_page = [this](platform::Canvas& c, int page, int, int, int) { RenderSheet(c, page); };
  job.page_paper = [this](int page, double& w, double& h) {
    const platform::TSize paper = SheetSizeAt(page);
    w = paper.cx / 10.0, h = paper.cy / 10.0;
    return true;
  };
  if (platform::PrintJobToPdf(job, platform::ToNativePath(request.file_name)) < 0) ShowErrorText(Lang(0x141F0));
}

int PrinterPaperNumber(int paper, const platform::PrinterDescription& printer) {
  if (paper == 3) return 8;  // A3
  if (paper == 4) return 9;  // A4
  // A0-A2: the first paper of the printer within 1 mm of the size, else
  // none (the driver decides).
  static const int kSizes[3][2] = {{8410, 11890}, {5940, 8410}, {4200, 5940}};
  if (paper < 0 || paper > 2) return 0xFFFF;
  for (const platform::PrinterPaper& p : printer.papers)
    if (std::abs(p.width - kSizes[paper][0]) < 10 && std::abs(p.length - kSizes[paper][1]) < 10) return p.number;
  return 0xFFFF;
}

void TPrintForm::ShowPrinterStatus() {
  platform::PrinterDescription printer;
  const bool described = platform::CurrentDialogBackend().DescribePrinter(PrinterName, printer);
  StatusBar->Panels()[0]->SetText(described ? printer.name : PrinterName);
  // The paper's name as the printer calls it.
  const int number = PrinterPaperNumber(paper_, printer);
  std::string name;
  if (described && printer.papers_read && number != 256)
    for (const platform::PrinterPaper& p : printer.papers)
      if (p.number == number) {
        name = p.name;
        break;
      }
  if (!described) {
    // No printer to ask: the paper the page was set up with.
    static const char* const kPaperNames[] = {"A0", "A1", "A2", "A3", "A4"};
    if (paper_ >= 0 && paper_ <= 4) name = kPaperNames[paper_];
  }
  if (name.empty()) {
    name = Lang(0x14110);
    StatusBar->Panels()[3]->SetText(Lang(0x14120));
  }
  StatusBar->Panels()[1]->SetText(name);
  StatusBar->Panels()[2]->SetText(Lang(portrait_ ? 0x14140 : 0x14130));
}

namespace {

// The preview opens at three quarters of the main window, as a new drawing
// window takes three quarters of the client area, so that the sheet is seen
// at a size to read; never smaller than the form was laid out for, nor
// larger than the screen.
void SizePreviewToMainWindow(TPrintForm& preview) {
  if (!MainForm) return;
  constexpr int kLeastWidth = 624, kLeastHeight = 463;
  int width = std::max(kLeastWidth, MainForm->ClientWidth() * 3 / 4);
  int height = std::max(kLeastHeight, MainForm->ClientHeight() * 3 / 4);
  if (platform::Screen::Width() > 0) width = std::min(width, platform::Screen::Width());
  if (platform::Screen::Height() > 0) height = std::min(height, platform::Screen::Height() * 9 / 10);
  preview.SetClientSize(width, height);
}

void ShowPreview(int mode) {
  if (!ActiveDrawingWindow() || !PrintForm) {
    platform::Beep();
    return;
  }
  PrintForm->PrintMode = mode;
  SizePreviewToMainWindow(*PrintForm);
  PrintForm->ShowModal();
}

}  // namespace

void AcPrintExecute(TMainForm&) { ShowPreview(0); }

void AcMultiPrintExecute(TMainForm&) { ShowPreview(1); }

namespace {

void SayNoPdfViewer(const std::string& path) {
  platform::MessageBox(OwnLangText(0xF12210,
                                   "PDFを表示するプログラムが見つからないため、PDFを開けませんでした。"
                                   "PDFファイルは作成されています：") +
                           "\n" + path,
                       MainForm ? MainForm->TitleText : std::string(), platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

std::string OpenPdfInViewer(const std::string& path) {
  // The viewer's failure comes later, when the desktop's opener has found
  // nothing to show the file with; it is said then.
  WatchDocumentOpening(platform::ToNativePath(path), [path] { SayNoPdfViewer(path); });
  return {};
}

std::function<std::string(const std::string& path)>& PdfViewerOpener() {
  static std::function<std::string(const std::string&)> opener = OpenPdfInViewer;
  return opener;
}

namespace {

void WritePdfFile(TMDIChild& window, const std::string& path) {
  // The target is checked once: a name that cannot be written is refused
  // with its reason before the replace question, and the question and the
  // writer take that check's answer, as the other exports do.
  const platform::SaveTarget target = platform::CheckedSaveTarget(path);
  if (SaveTargetRefused(target)) return;
  if (target.replaces &&
      platform::MessageBox(path + "\n\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xdc\x82\xb7\x82\xa9",  // 上書きしますか
                           MainForm ? MainForm->TitleText : std::string(),
                           platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
          platform::IDYES)
    return;
  PdfExportResult r;
  {
    const platform::BusyCursor busy;
    r = WritePdf(window, target, CurrentPrintSettings());
  }
  if (!r.ok) {
    // Why, in the window's language: the system's reason when the file
    // could not be written, else that the document could not be made.
    const std::string why = r.writeError != 0
                                ? SaveFailureReason(r.writeError)
                                : OwnLangText(0xF13B70, "PDFの文書を作成できませんでした。");
    ShowErrorText(Lang(0x141F0) + "\n" + path + (why.empty() ? std::string() : "\n" + why));
    return;
  }
  // The file is written; when nothing on this desktop shows PDFs, the user
  // is told where it is.
  if (PdfViewerOpener() && !PdfViewerOpener()(path).empty()) SayNoPdfViewer(path);
}

}  // namespace

void ExportPdf(TMDIChild& window, const std::string& path) {
  if (TellPdfOffSheet(window)) return;
  WritePdfFile(window, path);
}

void AcPDFExecute(TMainForm&) {
  TMDIChild* window = ActiveDrawingWindow();
  if (!window || window->Pages.empty()) {
    platform::Beep();
    return;
  }
  // Told before a name is asked for a file that would hold nothing of it.
  if (TellPdfOffSheet(*window)) return;
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Save;
  request.filter = "Adobe PDF (*.PDF)|*.PDF";
  request.default_ext = "PDF";
  request.ask_replace = false;  // WritePdfFile asks
  // The drawing's name (the page's when it has none), in the folder of the
  // last PDF written, at first beside the drawing (a drawing in no file yet
  // included), else in the user's documents; never the process's own.
  std::string name = platform::ChangeFileExt(platform::ExtractFileName(DrawingPath(window->Caption)), "");
  if (name.empty()) name = CleanFileName(window->Pages[static_cast<std::size_t>(window->CurrentPage)].Name);
  request.file_name = name + ".PDF";
  std::string& lastFolder = ShellRun().pdfExport.lastFolder;
  request.initial_dir = SaveFolderBeside(window->Caption, lastFolder);
  if (!platform::CurrentDialogBackend().RunFileDialog(request)) return;
  // The name as typed when it ends in ".pdf" in any case (on a file system
  // that tells case apart "x.PDF" is another file); otherwise ".PDF".
  std::string ext = platform::ExtractFileExt(request.file_name);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string path = ext == ".PDF" ? request.file_name : platform::ChangeFileExt(request.file_name, ".PDF");
  lastFolder = platform::ExtractFilePath(path);
  WritePdfFile(*window, path);
}

void AcPDFUpdate(platform::Action& action) { action.SetEnabled(ActiveDrawingWindow() != nullptr); }

void ApplyPrintFormTexts() {
  if (PrintForm) PrintForm->FormCreate();
}

void InstallPrintCommands(TMainForm& form) {
  PrintForm = new TPrintForm(&form);
  TMainForm* f = &form;
  auto bind = [&](const char* name, void (*run)(TMainForm&)) {
    auto* a = dynamic_cast<platform::Action*>(form.FindComponent(name));
    if (!a) return a;
    a->OnExecute = [f, run](platform::Component*) { run(*f); };
    a->SetEnabled(true);
    return a;
  };
  bind("AcPrint", &AcPrintExecute);
  bind("AcMultiPrint", &AcMultiPrintExecute);
  if (platform::Action* pdf = bind("AcPDF", &AcPDFExecute))
    pdf->OnUpdate = [](platform::Component* s) { AcPDFUpdate(*static_cast<platform::Action*>(s)); };
  const std::pair<const char*, const char*> buttons[] = {{"PrintButton", "AcPrint"}, {"PDFButton", "AcPDF"}};
  for (const auto& [button, action] : buttons) {
    auto* b = dynamic_cast<platform::ToolButton*>(FindMainComponent(form, button));
    auto* a = dynamic_cast<platform::Action*>(form.FindComponent(action));
    if (b && a) {
      b->SetAction(a);
      b->SetEnabled(true);
    }
  }
}

}  // namespace qz
