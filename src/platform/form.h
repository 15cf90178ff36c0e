#pragma once
// Form: a window built in code (its constructor is the form resource). It
// shows modeless (Show) or modal (ShowModal, answered by the widgetset or the
// test responder), asks OnCloseQuery before closing, and can be an MDI frame
// or an MDI child of the frame.
#include <algorithm>
#include <vector>

#include "platform/control.h"

namespace platform {

class MainMenu;
class ActionList;
class Canvas;

enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8 };

enum class BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
enum class FormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class FormPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum class WindowState { wsNormal, wsMinimized, wsMaximized };
/// How Tile lays the MDI children out: tbHorizontal one above the other, each
/// as wide as the client area; tbVertical side by side, each as high as it.
enum class TileMode { tbHorizontal, tbVertical };

class Form : public Control {
 public:
  explicit Form(Component* owner = nullptr);
  ~Form() override;
  const char* ClassName() const override { return "TForm"; }
  bool IsContainer() const override { return true; }

  // Caption() / SetCaption() come from Control.
  BorderStyle GetBorderStyle() const { return border_style_; }
  void SetBorderStyle(BorderStyle s);
  unsigned BorderIcons() const { return border_icons_; }
  void SetBorderIcons(unsigned icons);
  FormStyle GetFormStyle() const { return form_style_; }
  /// fsMDIChild puts the form into the MDI frame's children.
  void SetFormStyle(FormStyle s);
  FormPosition Position() const { return position_; }
  void SetPosition(FormPosition p) { position_ = p; }
  WindowState GetWindowState() const { return window_state_; }
  void SetWindowState(WindowState s);
  /// The client area is the form's size less the frame and menu; headless
  /// the two are the same.
  int ClientWidth() const override { return client_width_; }
  int ClientHeight() const override { return client_height_; }
  void SetClientWidth(int w) { SetClientSize(w, client_height_); }
  void SetClientHeight(int h) { SetClientSize(client_width_, h); }
  void SetClientSize(int w, int h);
  void SetBounds(int left, int top, int width, int height) override;
  /// Places the form in the middle of the screen (or of the main form).
  void Center(bool on_main_form = false);
  /// Places the top-left corner at a screen point, kept on the screen.
  void PlaceAt(TPoint p);
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool v) { key_preview_ = v; }
  MainMenu* Menu() const { return menu_; }
  void SetMenu(MainMenu* menu);
  /// MDI frame: the menu item to which the children's captions are added.
  Component* WindowMenu() const { return window_menu_; }
  void SetWindowMenu(Component* item) { window_menu_ = item; }

  Control* ActiveControl() const { return active_control_; }
  /// Moves the focus (OnExit, OnEnter); a control not on this form is refused.
  bool SetActiveControl(Control* control);

  // --- showing and closing ---------------------------------------------------
  /// Shows the form modeless (OnShow on the first showing each time it
  /// becomes visible) and activates it.
  void ShowForm();
  void SetVisible(bool v) override;
  /// Shows the form modally and returns its modal result. The answer comes
  /// from the installed dialog backend (the widgetset or the test responder).
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modal_result_; }
  /// Setting a result other than mrNone ends a modal showing (after the
  /// close query allows it).
  void SetModalResult(int r);
  /// Ends a modal showing whose ModalResult is set: OnCloseQuery, then
  /// OnClose; false (ModalResult back to mrNone) when either refuses.
  bool CloseModal();
  /// Modal: ModalResult := mrCancel. Otherwise OnCloseQuery, then OnClose
  /// with the default action (hide; minimise for MDI children; the main form
  /// ends the program); caFree releases the form at the next ProcessMessages.
  void Close();
  /// Runs OnCloseQuery (and the MDI children's for a frame).
  bool CloseQuery();
  /// Deletes the form at the next ProcessMessages.
  void Release();
  /// Activation as the window system reports it: OnDeactivate of the active
  /// form (or MDI child), OnActivate of this one.
  void Activate();
  bool Active() const;

  // --- MDI -------------------------------------------------------------------
  int MDIChildCount() const { return static_cast<int>(mdi_children_.size()); }
  Form* MDIChildren(int index) const { return mdi_children_.at(static_cast<std::size_t>(index)); }
  Form* ActiveMDIChild() const { return active_mdi_child_; }
  /// The Window-menu operations on the children of an MDI frame. Cascade
  /// and Tile restore minimised children and lay them out in the client
  /// area; ArrangeIcons lines the minimised ones up (IconIndex).
  void Cascade();
  void Tile();
  TileMode GetTileMode() const { return tile_mode_; }
  void SetTileMode(TileMode m) { tile_mode_ = m; }
  /// What an MDI child's frame (title bar and borders) adds to its client
  /// size, as the widgetset reports it once the frame is laid out; 0
  /// headless. Tile leaves room for it.
  int FrameWidth() const { return frame_width_; }
  int FrameHeight() const { return frame_height_; }
  void SetFrameSize(int width, int height) {
    frame_width_ = std::max(0, width);
    frame_height_ = std::max(0, height);
  }
  void ArrangeIcons();
  void MinimizeAll();
  /// The MDI client area of a frame: the client area less its aligned controls.
  TRect MDIClientRect() const;
  /// A minimised MDI child's place among its frame's minimised children
  /// (its icon's slot), or -1.
  int IconIndex() const;
  void Next();
  void Previous();
  /// The MDI frame of an MDI child.
  Form* MDIParent() const { return mdi_parent_; }

  // --- desktop ---------------------------------------------------------------
  bool AcceptFiles() const { return accept_files_; }
  void SetAcceptFiles(bool v);
  /// Files dropped from the desktop (injected by the widgetset or a test).
  void DropFiles(const std::vector<std::string>& files);
  bool FullScreen() const { return full_screen_; }
  void SetFullScreen(bool v);

  /// Paints now: OnPaint.
  void Repaint() override;
  /// The form's own canvas while painting (set by the widgetset), or null.
  Canvas* GetCanvas() const { return canvas_; }
  void SetCanvas(Canvas* c) { canvas_ = c; }

  NotifyEvent OnShow, OnHide, OnActivate, OnDeactivate, OnPaint, OnDestroy;
  CloseQueryEvent OnCloseQuery;
  CloseEvent OnClose;
  DropFilesEvent OnDropFiles;

  /// Clicks the visible, enabled Default button (Enter) or Cancel button
  /// (Esc) of the form; false when there is none.
  bool PressDialogButton(bool cancel);
  /// The form's shortcut handling: enabled actions of its action lists and
  /// items of its main menu; returns whether the key was taken.
  bool IsShortCut(std::uint16_t key, ShiftState shift);

 private:
  void DoShow();
  void AttachToFrame();
  void DetachFromFrame();
  BorderStyle border_style_ = BorderStyle::bsSizeable;
  unsigned border_icons_ = biSystemMenu | biMinimize | biMaximize;
  FormStyle form_style_ = FormStyle::fsNormal;
  FormPosition position_ = FormPosition::poDesigned;
  WindowState window_state_ = WindowState::wsNormal;
  int client_width_ = 0, client_height_ = 0;
  bool key_preview_ = false;
  MainMenu* menu_ = nullptr;
  Component* window_menu_ = nullptr;
  Control* active_control_ = nullptr;
  bool modal_ = false;
  int modal_result_ = mrNone;
  bool accept_files_ = false;
  bool full_screen_ = false;
  TileMode tile_mode_ = TileMode::tbHorizontal;
  int frame_width_ = 0;
  int frame_height_ = 0;
  Canvas* canvas_ = nullptr;
  Form* mdi_parent_ = nullptr;
  std::vector<Form*> mdi_children_;
  Form* active_mdi_child_ = nullptr;
  friend class Control;
};

}  // namespace platform
