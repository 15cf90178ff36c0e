#pragma once
// SettingsState: every user setting as a plain struct, the typed fields
// named after their ini keys and the state of the settings dialog's
// controls. TConfigDlg (shell) derives from it and loads and saves it;
// the lower layers read the installed store through Settings().
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

struct SettingsState {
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
  /// Most memory one script run may take, in MB (SCRIPT/ScriptMemoryLimit);
  /// 0: a quarter of the machine's memory.
  int32_t ScriptMemoryLimit = 0;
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

/// The slot of the installed settings store; the shell's ConfigDlg handle
/// fills it (use that, not the slot).
inline SettingsState* InstalledSettings = nullptr;

/// The installed settings store; without one, a store with every setting
/// at its default.
const SettingsState& Settings();

}  // namespace qz
