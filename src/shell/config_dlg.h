#pragma once
// TConfigDlg: the settings store. Every user setting lives here, either in a
// typed field named after its ini key or in the state of one of the
// dialog's controls; the rest of the application reads them through the
// global ConfigDlg. LoadSettings reads QZCAD8.ini (MainForm->IniPath) into
// fields and controls; OkButtonClick writes the controls back key by key.
//
// The dialog's window comes later: for now each control that holds or
// shows a setting is a plain member named after the control and holding its
// state (an edit its text, a check box whether it is checked, a radio group
// or an item-index combo its item index, a colour button its colour, a list
// editor its lines).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main_form.h"

namespace qz {

class TConfigDlg {
 public:
  TConfigDlg();
  virtual ~TConfigDlg() = default;
  TConfigDlg(const TConfigDlg&) = delete;
  TConfigDlg& operator=(const TConfigDlg&) = delete;

  /// Create handler: fixes PenPalette 0-15, then LoadSettings.
  void FormCreate();
  /// Show handler: lists "Lang\*.txt" into LangComboItems, then LoadSettings.
  void FormShow();
  /// Reads the whole ini file into fields, palette, controls and the main
  /// window's mirrors. Missing file, keys or unreadable values give defaults.
  void LoadSettings();
  /// First step of LoadSettings: the quick texts of section TEXT.
  void LoadQuickTexts();
  /// Saves every setting from the controls, then LoadSettings, repaints the
  /// active drawing window straight onto its window, and closes
  /// (ModalResult := 1). An edit that is not a number stops the save with
  /// the conversion message (keys before it stay written, the dialog stays
  /// open); so does a failed write. Returns whether the dialog closed.
  bool OkButtonClick();

  /// Ro7Folder / SymbolFolder / TitleFolder + "\" + name, joined as they are.
  std::string DrawFolderPath(std::string_view name) const;
  std::string SymbolFolderPath(std::string_view name) const;
  std::string TitleFolderPath(std::string_view name) const;

  // ---- Typed fields -------------------------------------------------------
  double ZoomFac = 0;
  double GridPitch = 0;
  double DxfTextFactor = 0;
  int32_t ScrollFac = 0;
  int32_t PointSize = 0;
  int32_t AutoPenLine = 0, AutoPenDim = 0, AutoPenText = 0, AutoPenMark = 0;
  int32_t SymbolColor = 0;
  uint8_t BlackConvert = 0, WhiteConvert = 0, Do4DimSingle = 0, Do4AutoColor = 0,
          Do4TextSingle = 0, ReadLayerOpen = 0, DxfWriteTitle = 0, DxfEllipseToLine = 0;
  std::string BaseFontName;
  int32_t AutoSave = 0;
  int32_t AutoSaveThreshold = 1000;
  int32_t PaperSize = 0;
  uint8_t PaperDirection = 0;
  double ArrowLen = 0, ArrowWidth = 0, DimOutLen = 0, DimOverLen = 0, DimSpace = 0,
         DimTextShift = 0, DimDotDia = 0, DimCharSize = 0;
  int32_t DimExp = 0;
  uint8_t DimSetCenter = 0, DimOrdinateArrow = 0;
  int32_t PrintWidthFac = 0, PrintDimWidthFac = 0, PrintMoveX = 0, PrintMoveY = 0;
  uint8_t ColorPrint = 0;
  double Dash1 = 0, Dash2 = 0, Dot1 = 0, Dot2 = 0, DashDot1 = 0, DashDot2 = 0, DashDot3 = 0,
         DashDotDot1 = 0, DashDotDot2 = 0, DashDotDot3 = 0, DashDotDotDot1 = 0,
         DashDotDotDot2 = 0, DashDotDotDot3 = 0;
  std::string Ro7Folder, DxfFolder, SymbolFolder, TitleFolder, NcFolder, ShellHomeFolder;
  /// 0-15 pen colours, 16-26 role colours from the file, 27-28 fixed.
  std::array<int32_t, 29> PenPalette{};

  /// The dialog's hint switch (setting ShowHint).
  bool ShowHint = true;
  /// 1 once OK has saved and closed the dialog.
  int ModalResult = 0;

  // ---- Controls: section CONFIG -------------------------------------------
  std::string GridEdit;
  bool ShowGridCheck = false, ShowHintCheck = true, ShowPaperSizeCheck = true,
       MaxMainWindowCheck = false, MaxChildWindowCheck = false, ShowZokuseiPanelCheck = true;
  std::string LangCombo;                  // its text
  std::vector<std::string> LangComboItems;
  std::string ZoomFacEdit, ScrollFacEdit;
  int PointSizeRadio = 0;
  std::string FontCombo;                  // its value
  double MovieTimeRzSpinEdit = 1000;      // its value (10 to 10000)
  int32_t TempColorButton = 0, ScreenColorButton = 0, GridColorButton = 0,
          TitleColorButton = 0, TrapColorButton = 0, HitColorButton = 0, XorColorButton = 0,
          BackPageColorButton = 0, SeekColorButton = 0, CrossCursorColorButton = 0;
  int AutoPenLineCombo = 0, AutoPenDimCombo = 0, AutoPenTextCombo = 0, AutoPenMarkCombo = 0,
      SymbolColorCombo = 0;
  bool BlackConvertCheck = true, WhiteConvertCheck = true;
  int AutoSaveRadio = 0, PaperSizeRadio = 0, PaperDirectionRadio = 0;
  bool VertPointCheck = true, CrossPointCheck = true, SidePointCheck = true,
       PolePointCheck = false, CenterPointCheck = true, OnPointCheck = false,
       AutoPointCheck = true, CommandTabClickCheck = true, ImeOffCheck = true,
       BanMultiBootCheck = false;
  // ---- DIM ----------------------------------------------------------------
  std::string ArrowLenEdit, ArrowWidthEdit, DimOutLenEdit, DimOverLenEdit, DimSpaceEdit,
      DimTextShiftEdit, DimDotDiaEdit, DimCharSizeEdit;
  int DimExpRadio = 0;
  bool DimSetCenterCheck = false, DimOrdinateArrowCheck = true;
  // ---- PRINTER ------------------------------------------------------------
  int PrintWidthFacRadio = 0, PrintDimWidthFacRadio = 0;
  std::string PrintMoveXEdit, PrintMoveYEdit;
  bool ColorPrintCheck = true;
  // ---- LINETYPE -----------------------------------------------------------
  std::string Dash1Edit, Dash2Edit, Dot1Edit, Dot2Edit, DashDot1Edit, DashDot2Edit,
      DashDot3Edit, DashDotDot1Edit, DashDotDot2Edit, DashDotDot3Edit, DashDotDotDot1Edit,
      DashDotDotDot2Edit, DashDotDotDot3Edit;
  // ---- FOLDER -------------------------------------------------------------
  std::string Ro7FolderEdit, DxfFolderEdit, SymbolFolderEdit, TitleFolderEdit,
      ShellHomeFolderEdit;
  // ---- SYMBOL, TEXT, SCRIPT, THICKS (list editors) --------------------------
  std::vector<std::string> SymbolList, QuickText, ScriptList, ThickList;
  bool TextAnglQueryCheck = false;
  // ---- CONVERT ------------------------------------------------------------
  bool Do4DimSingleCheck = false, Do4TextSingleCheck = false, Do4AutoColorCheck = true,
       ReadLayerOpenCheck = true, DxfWriteTitleCheck = true, DxfEllipseToLineCheck = true;
  std::string DxfTextFactorEdit;
  // ---- CAM ----------------------------------------------------------------
  std::string NcFolderEdit;
  bool NcEditorLoadCheck = true, NcViewExecCheck = false;
  std::string NcViewToolEdit;
  bool NcEditExecCheck = false;
  std::string NcEditToolEdit;
  bool FinePassCheck = false, SpecCommentCheck = true;
};

/// The one settings store, set at start-up (tests set their own).
extern TConfigDlg* ConfigDlg;

/// The number the text gives when it lies in [0.1, 100]; else (also for a
/// text that is not a number) 1.0.
double ParseLineTypeLength(std::string_view text);
/// AutoSave 0-3 gives 50, 100, 200, 500; any other value 1000.
int32_t AutoSaveThresholdOf(int32_t autoSave);

}  // namespace qz
