// TDrawingWindow: the drawing window's form side (create, show, activate,
// deactivate, resize, paint, close query, close) around its document.
#include "shell/drawing/drawing_window.h"

#include "render/dim_working_sizes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "appstate/editor_seam.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "shell/drawing/drawing_input.h"
#include "commands/picking.h"
#include "document/element_count.h"
#include "document/mdi_child.h"
#include "document/imported_view.h"
#include "render/dim_working_sizes.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "platform/status_bar.h"
#include "platform/string_grid.h"
#include "platform/tool_bar.h"
#include "render/render_state.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/files/file_commands.h"
#include "shell/drawing/import_fit.h"
#include "appstate/language_table.h"
#include "shell/window/main_form.h"
#include "shell/window/page_layer_panels.h"

namespace qz {

namespace {

std::vector<TDrawingWindow*>& OpenWindows() {
  static std::vector<TDrawingWindow*> windows;
  return windows;
}

// The pop-up menu's items and their text ids.
struct PopupText {
  const char* Item;
  int Id;
};
std::vector<PopupText> PopupTexts() {
  std::vector<PopupText> rows = {{"EndItem", 0x200},      {"SpoideItem", 0x210},
                                 {"LineTypeItem", 0x220}, {"LineWidthItem", 0x230},
                                 {"ColorItem", 0x240},    {"ColorItemA", 0x10730}};
  static const char* const kLineTypes[] = {"LineTypeItem0", "LineTypeItem1", "LineTypeItem2",
                                           "LineTypeItem3", "LineTypeItem4", "LineTypeItem5",
                                           "LineTypeItem6"};
  static const char* const kWidths[] = {"WidthItem1", "WidthItem2", "WidthItem3"};
  static const char* const kColours[] = {
      "ColorItem0", "ColorItem1", "ColorItem2",  "ColorItem3",  "ColorItem4",  "ColorItem5",
      "ColorItem6", "ColorItem7", "ColorItem8",  "ColorItem9",  "ColorItem10", "ColorItem11",
      "ColorItem12", "ColorItem13", "ColorItem14", "ColorItem15"};
  for (int i = 0; i < 7; ++i) rows.push_back({kLineTypes[i], 0x10710 + i});
  for (int i = 0; i < 3; ++i) rows.push_back({kWidths[i], 0x10720 + i});
  for (int i = 0; i < 16; ++i) rows.push_back({kColours[i], 0x10731 + i});
  return rows;
}

void SetPanelText(int panel, const std::string& text) {
  MainWindowControls* c = MainControls();
  if (c && panel >= 0 && panel < c->StatusBar->Panels().Count())
    c->StatusBar->Panels()[panel]->SetText(text);
}

void FillGrid(platform::StringGrid* grid, const GridContents& rows) {
  if (!grid) return;
  const int n = static_cast<int>(rows.IndexCells.size());
  grid->SetRowCount(n);
  for (int r = 0; r < n; ++r) {
    grid->SetCells(0, r, rows.IndexCells[static_cast<std::size_t>(r)]);
    grid->SetCells(1, r, r < static_cast<int>(rows.NameCells.size())
                             ? rows.NameCells[static_cast<std::size_t>(r)]
                             : std::string());
  }
  if (n > 0) grid->SetRow(std::clamp(rows.SelectedRow, 0, n - 1));
}

// The document's calls out to the main window.
DocumentHooks MainWindowHooks() {
  DocumentHooks h;
  h.SetStatusPanelText = [](int panel, const std::string& text) { SetPanelText(panel, text); };
  h.SetScaleCaption = [](const std::string& caption) {
    if (MainWindowControls* c = MainControls())
      if (platform::ToolButton* b = c->Button("ScaleButton")) b->SetCaption(caption);
  };
  h.FillPageGrid = [](const GridContents& rows) { FillGrid(MainForm ? MainForm->PageGrid : nullptr, rows); };
  h.FillLayerGrid = [](const GridContents& rows) { FillGrid(MainForm ? MainForm->LayerGrid : nullptr, rows); };
  h.ShowPageProperties = [](const PagePanelValues& v) {
    if (MainForm) ShowPagePanelValues(*MainForm, v);
  };
  h.SetEditorLines = [](const std::vector<std::string>& lines) { SetEditorLines(lines); };
  h.ShowEditorTab = [] { ShowEditorTab(); };
  h.SetBusyCursor = [](bool busy) {
    platform::Screen::SetCursor(busy ? platform::crHourGlass : platform::crDefault);
  };
  h.ToleranceButtonImageIndex = [] {
    MainWindowControls* c = MainControls();
    platform::ToolButton* b = c ? c->Button("KikaKousaButton") : nullptr;
    return b && b->ImageIndex() >= 20 ? b->ImageIndex() : 20;
  };
  h.FinishMarkTexts = [] { return FinishFieldTexts(); };
  return h;
}

// The view an import gave a drawing window (kept by the window).
struct ImportFit {
  bool Fitted = false;
  std::array<std::int32_t, 2> Offset{};
  double Scale = 0;
};

// The restarts held back while windows are being opened: the drawings
// that asked for one.
struct HeldRestarts {
  int Depth = 0;
  std::vector<TMDIChild*> Asked;
};
HeldRestarts& Held() {
  static HeldRestarts held;
  return held;
}

// Restarts the running command on `w`, or notes it while a window opens.
void RestartCommandOn(TMDIChild& w) {
  HeldRestarts& held = Held();
  if (held.Depth == 0) {
    CommandStep(w, CE_START);
    return;
  }
  if (std::find(held.Asked.begin(), held.Asked.end(), &w) == held.Asked.end()) held.Asked.push_back(&w);
}

}  // namespace

OpeningWindow::OpeningWindow() { ++Held().Depth; }

OpeningWindow::~OpeningWindow() {
  HeldRestarts& held = Held();
  if (--held.Depth > 0) return;
  std::vector<TMDIChild*> asked;
  asked.swap(held.Asked);
  // Only the drawing the user now works on: another one restarts when it
  // is activated, and one that has gone (a file that could not be read)
  // has nothing to restart.
  TMDIChild* active = ActiveDrawingWindow();
  if (active && std::find(asked.begin(), asked.end(), active) != asked.end() && DrawingWindowOf(*active))
    CommandStep(*active, CE_START);
}

void FitImportedDrawing(TMDIChild& doc) {
  ZoomToImportedDrawing(doc);
  if (DrawingWindowOf(doc)) doc.Own<ImportFit>() = {true, doc.ViewOffset, doc.Scale};
}

TDrawingWindow::TDrawingWindow(platform::Component* owner)
    : platform::Form(owner),
      headless_surface_(std::max(platform::Screen::Width(), 1), std::max(platform::Screen::Height(), 1),
                        platform::TPixelFormat::pf32bit) {
  SetName("MDIChild");
  SetFormStyle(platform::FormStyle::fsMDIChild);
  SetClientSize(640, 480);
  PaintBox1 = new platform::PaintBox(this);
  PaintBox1->SetName("PaintBox1");
  PaintBox1->SetParent(this);
  PaintBox1->SetAlign(platform::Align::alClient);
  PaintBox1->SetCanvas(&headless_surface_.GetCanvas());

  // The document, its renderer and its input; the command starts last.
  document_ = std::make_unique<TMDIChild>(MainWindowHooks());
  // The expansions read the dimension working sizes before the first
  // repaint stores the page's own.
  ScaleDimSettings(*document_, 1.0);
  renderer_ = std::make_unique<ScreenRenderer>(*document_, *PaintBox1->GetCanvas(),
                                               MainForm ? &MainForm->TempImage : nullptr);
  input_ = std::make_unique<DrawingInput>(*document_);
  // The pop-up menu opens where the pointer is on the screen.
  input_->ClientToScreen = [this](platform::TPoint p) { return PaintBox1->ClientToScreen(p); };
  document_->Hooks.CommandStep = [](TMDIChild& w, int event) {
    if (event == CE_START)
      RestartCommandOn(w);
    else
      CommandStep(w, event);
  };
  OpenWindows().push_back(this);

  if (ConfigDlg) SetColor(static_cast<std::uint32_t>(ConfigDlg->PenPalette[17]));
  if (ConfigDlg && ConfigDlg->MaxChildWindowCheck) SetWindowState(platform::WindowState::wsMaximized);
  FormResize();
  if (MainWindowControls* c = MainControls()) c->AddChild(document_.get());

  PaintBox1->OnPaint = [this](platform::Component*) { FormPaint(); };
  PaintBox1->OnResize = [this](platform::Component*) { FormResize(); };
  PaintBox1->OnMouseDown = [this](platform::Component*, platform::MouseButton b, platform::ShiftState s,
                                  int x, int y) {
    UseCurrentCanvas();
    input_->FormMouseDown(b, s, x, y);
    PaintBox1->SetCursor(document_->Cursor);
  };
  PaintBox1->OnMouseMove = [this](platform::Component*, platform::ShiftState s, int x, int y) {
    UseCurrentCanvas();
    last_mouse_ = {x, y};
    input_->FormMouseMove(s, x, y);
    PaintBox1->SetCursor(document_->Cursor);
  };
  PaintBox1->OnMouseUp = [this](platform::Component*, platform::MouseButton b, platform::ShiftState s,
                                int x, int y) {
    UseCurrentCanvas();
    input_->FormMouseUp(b, s, x, y);
    PaintBox1->SetCursor(document_->Cursor);
  };
  // The wheel arrives with the screen position; the window zooms about
  // the last position the mouse had over it.
  PaintBox1->OnMouseWheel = [this](platform::Component*, platform::ShiftState s, int delta,
                                   platform::TPoint, bool& handled) {
    UseCurrentCanvas();
    input_->FormMouseWheel(s, delta, last_mouse_.x, last_mouse_.y);
    handled = true;
  };
  PaintBox1->OnKeyDown = [this](platform::Component*, std::uint16_t& key, platform::ShiftState s) {
    UseCurrentCanvas();
    input_->KeyDown(key, s);
    key = 0;
    PaintBox1->SetCursor(document_->Cursor);
  };
  PaintBox1->OnKeyPress = [this](platform::Component*, char& key) {
    UseCurrentCanvas();
    input_->FormKeyPress(key);
  };
  PaintBox1->SetTabStop(true);

  OnShow = [this](platform::Component*) { FormShow(); };
  OnActivate = [this](platform::Component*) { FormActivate(); };
  OnDeactivate = [this](platform::Component*) { FormDeactivate(); };
  OnCloseQuery = [this](platform::Component*, bool& canClose) { FormCloseQuery(canClose); };
  OnClose = [this](platform::Component*, platform::CloseAction& action) {
    FormClose();
    action = platform::CloseAction::caFree;
  };

  RestartCommandOn(*document_);
}

TDrawingWindow::~TDrawingWindow() {
  auto& open = OpenWindows();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  if (MainWindowControls* c = MainControls()) c->RemoveChild(document_.get());
  if (MainForm && MainForm->LastDeactivatedChild == this) MainForm->LastDeactivatedChild = nullptr;
  // The paint box (and the widget showing its canvas) goes before the
  // renderer that draws on that canvas.
  DestroyComponents();
  input_.reset();
  renderer_.reset();
  document_.reset();
}

std::string DrawingPath(const std::string& path) {
  // On the CP932 bytes: the second byte of a double-byte character may be
  // a "\" byte ("ソ" is 0x83 0x5C) and stays.
  std::string mapped = path;
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    if (platform::IsLeadByte(static_cast<unsigned char>(mapped[i])) && i + 1 < mapped.size()) {
      ++i;
      continue;
    }
    if (mapped[i] == '\\') mapped[i] = '/';
  }
  return mapped;
}

void TDrawingWindow::SetPath(const std::string& path) {
  const std::string native = DrawingPath(path);
  document_->Caption = native;
  SetCaption(native);
}

void TDrawingWindow::UseCurrentCanvas() {
  platform::Canvas* canvas = PaintBox1->GetCanvas();
  if (!canvas || canvas == renderer_->WindowCanvas) return;
  if (renderer_->Canvas == renderer_->WindowCanvas) renderer_->Canvas = canvas;
  renderer_->WindowCanvas = canvas;
}

void TDrawingWindow::FormShow() {
  MainWindowControls* c = MainControls();
  platform::ToolButton* kbd = c ? c->Button("KbdShortCutButton") : nullptr;
  input_->EnableShortCutActions(kbd && kbd->Down());
  for (const PopupText& row : PopupTexts())
    if (platform::MenuItem* item = input_->FindItem(row.Item)) item->SetCaption(GetLangText(MainForm, row.Id));
}

void TDrawingWindow::FormActivate() {
  MainWindowControls* c = MainControls();
  if (c) c->AddChild(document_.get());
  input_->Active = true;
  if (MainForm && MainForm->LastDeactivatedChild == this) return;
  UseCurrentCanvas();
  TMDIChild& w = *document_;
  w.RefreshPageGrid();
  w.RefreshLayerGrid();
  char text[32];
  std::snprintf(text, sizeof text, "L%7d", ShownElementCount(w));
  SetPanelText(9, text);
  std::snprintf(text, sizeof text, "G %d", w.GroupCounter);
  SetPanelText(10, text);
  SetGridCaption(w.Grid);
  // The scale button shows this drawing's zoom, not the one shown last.
  w.ShowScale();
  if (c)
    if (platform::ToolButton* origin = c->Button("OriginButton")) origin->SetDown(w.UserOriginOn != 0);
  DrawCrossHair(w, 0, 0, 0);
  RestartCommandOn(w);
}

void TDrawingWindow::FormDeactivate() {
  UseCurrentCanvas();
  Unhighlight(*document_);
  if (MainForm) MainForm->LastDeactivatedChild = this;
  DrawCrossHair(*document_, 1, -1, -1);
  input_->Active = false;
}

void TDrawingWindow::FormResize() {
  const int width = PaintBox1->Width();
  const int height = PaintBox1->Height();
  TMDIChild& w = *document_;
  w.ClipRect = {1.0, 0.0, width - 1.0, height - 1.0};
  w.ViewCentre = {width / 2, height / 2};  // truncated
  input_->ClientWidth = width;
  input_->ClientHeight = height;
  // A drawing read before the window manager gave the window its size
  // (or fitted at another size) is fitted to the size it has now.
  const ImportFit& fit = w.Own<ImportFit>();
  if (fit.Fitted && fit.Offset == w.ViewOffset && fit.Scale == w.Scale) FitImportedDrawing(w);
  PaintBox1->Invalidate();
  input_->AwaitsRepaint = true;
  if (MainForm) MainForm->ScreenResized = 1;
}

void TDrawingWindow::FormPaint() {
  UseCurrentCanvas();
  if (document_->Hooks.RepaintPage) document_->Hooks.RepaintPage(*document_, 1);
}

void TDrawingWindow::FormCloseQuery(bool& canClose) {
  const std::string title = MainForm ? MainForm->TitleText : std::string();
  if (MainForm && MainForm->MovieRunning) {
    platform::Beep();
    canClose = false;
    return;
  }
  if (ScriptIsRunning()) {
    platform::Beep();
    platform::MessageBox(GetLangText(MainForm, 0x90020), title, platform::MB_OK | platform::MB_ICONSTOP);
    canClose = false;
    return;
  }
  if (CurrentCamMode() != 0) {
    platform::Beep();
    platform::MessageBox(GetLangText(MainForm, 0x90030), title, platform::MB_OK | platform::MB_ICONSTOP);
    canClose = false;
    return;
  }
  TMDIChild& w = *document_;
  if (!w.Modified) return;
  platform::Beep();
  const int answer = platform::MessageBox(w.Caption + "\n" + GetLangText(MainForm, 0x90040), title,
                                          platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
  if (answer == platform::IDCANCEL) {
    canClose = false;
  } else if (answer == platform::IDYES) {
    // A drawing that could not be written stays open, so nothing is lost;
    // the writer has said why.
    // A new drawing or one from another format that would replace a file
    // of its name asks for a name first (SaveDrawingWindow).
    const bool written = NeverSaved && MainForm && platform::FileExists(w.Caption)
                             ? SaveDrawingWindowAs(*MainForm, *this)
                             : Seams().WriteDrawing && Seams().WriteDrawing(w, w.Caption, false, nullptr);
    canClose = written;
  }
}

void TDrawingWindow::FormClose() {
  platform::Form* frame = MDIParent();
  if (MainForm && (!frame || frame->MDIChildCount() < 2)) {
    // A grid keeps one row at least: it is emptied.
    for (platform::StringGrid* grid : {MainForm->PageGrid, MainForm->LayerGrid}) {
      if (!grid) continue;
      grid->SetRowCount(0);
      for (int col = 0; col < grid->ColCount(); ++col) grid->SetCells(col, 0, "");
    }
    // Nothing of the drawing stays in the status bar: its prompt, cursor
    // position, element and group counts and the highlighted element.
    for (int panel : {1, 7, 8, 9, 10, 11}) SetPanelText(panel, "");
    // Nor its zoom on the scale button, which shows its label again as
    // before the first drawing opened.
    if (MainWindowControls* c = MainControls())
      if (platform::ToolButton* b = c->Button("ScaleButton")) b->SetCaption(platform::Cp932Before(b->Hint(), "|"));
  }
  // The drawing window that takes over from this one, when this one was
  // active, is a change of drawing, not a return to the same one: its
  // activation fills the page and layer panel and the status bar with its
  // own drawing, though it may be the window deactivated last.
  if (MainForm && frame && frame->ActiveMDIChild() == this && frame->MDIChildCount() > 1)
    MainForm->LastDeactivatedChild = nullptr;
  document_->ClearUndo();
  if (MainWindowControls* c = MainControls()) c->RemoveChild(document_.get());
}

TDrawingWindow* DrawingWindowOf(const TMDIChild& document) {
  for (TDrawingWindow* w : OpenWindows())
    if (&w->Document() == &document) return w;
  return nullptr;
}

namespace {

// A new drawing window that is not maximised cascades from the top-left
// corner of the client area, one title bar further for each window shown,
// at three quarters of the client area, as ウィンドウ > 重ねて表示 lays them.
void PlaceCascaded(platform::Form& frame, platform::Form& window) {
  const platform::TRect area = frame.MDIClientRect();
  int shown = 0, frameWidth = 0, frameHeight = 0;
  for (int i = 0; i < frame.MDIChildCount(); ++i) {
    platform::Form* c = frame.MDIChildren(i);
    if (!c || c == &window || !c->Visible()) continue;
    ++shown;
    frameWidth = std::max(frameWidth, c->FrameWidth());
    frameHeight = std::max(frameHeight, c->FrameHeight());
  }
  constexpr int kStep = 24;
  const int width = std::max(160, area.Width() * 3 / 4 - frameWidth);
  const int height = std::max(120, area.Height() * 3 / 4 - frameHeight);
  // Places along the diagonal while the window fits; then from the corner again.
  const int room = std::min(area.Width() - width - frameWidth, area.Height() - height - frameHeight);
  const int places = std::max(1, room / kStep + 1);
  const int at = (shown % places) * kStep;
  window.SetBounds(at, at, width, height);
}

}  // namespace

int NewChildWindow(const std::string& path) {
  const OpeningWindow opening;
  try {
    // While the active drawing window is maximised the new one opens
    // maximised too (in front of it); otherwise it cascades.
    platform::Form* active = MainForm ? MainForm->ActiveMDIChild() : nullptr;
    const bool maximised =
        active && active->Visible() && active->GetWindowState() == platform::WindowState::wsMaximized;
    // The main window frees the drawing windows still open when it goes.
    auto window = std::make_unique<TDrawingWindow>(MainForm);
    window->SetPath(path);
    if (maximised)
      window->SetWindowState(platform::WindowState::wsMaximized);
    else if (MainForm && MainForm->Peer() && window->GetWindowState() == platform::WindowState::wsNormal)
      PlaceCascaded(*MainForm, *window);  // (a window of the window system: its client area is known)
    window->ShowForm();
    window.release();  // the window frees itself when it is closed
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace qz
