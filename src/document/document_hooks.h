#pragma once
// The drawing document's connections to the parts of the program that draw,
// run commands and show things in the main window. A drawing window runs
// headless with every hook empty (an empty hook does nothing); the renderer,
// the command protocol and the main window connect theirs.
#include <functional>
#include <string>
#include <vector>

namespace qz {

class TMDIChild;

/// Rows of the main window's page or layer grid: two columns each.
struct GridContents {
  std::vector<std::string> IndexCells;  // column 0: lamp image tag and index
  std::vector<std::string> NameCells;   // column 1: name
  int SelectedRow = 0;
};

/// The current page's properties for the main window's page panel.
struct PagePanelValues {
  int PaperIndex = 0;        // PaperSizeRadio item index
  int OrientationIndex = 0;  // PaperDirctionRadio item index
  std::string FrameFile;     // WakuNameCombo
  std::string FrameX;        // WakuX
  std::string FrameY;        // WakuY
  std::string DrawScale;     // DrawScaleCombo
  std::string DimScale;      // DimScaleCombo
  // After filling, PageUpdatingButton is disabled.
};

/// The hooks a drawing window calls out through.
struct DocumentHooks {
  // -- rendering
  /// Draws element `index` in palette colour `colour` (17 erases).
  std::function<void(TMDIChild&, int index, int colour, int highlight)> RedrawElement;
  /// Repaints the current page: flag 0 through the off-screen image, 1 on the window.
  std::function<void(TMDIChild&, int flag)> RepaintPage;
  /// Draws a freshly added element with its own pen (its kind's drawing
  /// routine or expansion); returns whether any part was visible.
  std::function<bool(TMDIChild&, int index)> DrawNewElement;

  // -- command protocol
  /// Re-enters the running command with an event (-1 restarts it).
  std::function<void(TMDIChild&, int event)> CommandStep;

  // -- main window
  /// Text of a panel of the main window's status bar.
  std::function<void(int panel, const std::string& text)> SetStatusPanelText;
  /// Caption of the main window's ScaleButton.
  std::function<void(const std::string& caption)> SetScaleCaption;
  std::function<void(const GridContents&)> FillPageGrid;
  std::function<void(const GridContents&)> FillLayerGrid;
  std::function<void(const PagePanelValues&)> ShowPageProperties;
  /// Replaces the editor's text with these lines.
  std::function<void(const std::vector<std::string>& lines)> SetEditorLines;
  /// Brings the editor tab to the front.
  std::function<void()> ShowEditorTab;
  /// Hourglass on (true) or default cursor (false).
  std::function<void(bool busy)> SetBusyCursor;
  /// Image index of the main window's KikaKousaButton (geometric-tolerance
  /// symbol + 20); unconnected: 20.
  std::function<int()> ToleranceButtonImageIndex;
  /// Texts of the main window's SiageEdit, SiageLoEdit and SiageHiEdit, in
  /// that order; unconnected: three empty texts.
  std::function<std::vector<std::string>()> FinishMarkTexts;
};

}  // namespace qz
