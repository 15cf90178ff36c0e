#pragma once
// Small building blocks of the main window's forms: the one-line input
// dialog that opens at the mouse (TDelfunc::InputQueryNear), the program's
// list of installed font families (BuildFontList) and the font-name box
// (TFontNameComboBox) that shows it filtered by font attributes, each name
// in its own face after its TrueType or printer icon.
#include <functional>
#include <string>
#include <vector>

#include "platform/list_controls.h"
#include "shell/dialogs/font_name_filters.h"

namespace qz {

class TMainForm;

struct TDelfunc {
  /// A one-line input box whose top-left corner is at the mouse cursor
  /// (moved in to 10 pixels from a screen edge it would pass): true and the
  /// new value on OK, false and the value unchanged on Cancel.
  static bool InputQueryNear(const std::string& caption, const std::string& prompt, std::string& value);
};

/// The installed font families, each once, sorted by name, with their flag
/// words (TrueType or raster, fixed pitch, Japanese character set). Built
/// on the first call and kept for the run.
const std::vector<TFontListEntry>& FontList();
/// Builds the list from the given families (the first call of FontList
/// passes the installed ones); sorted, a name equal (ignoring case) to the
/// one before left out.
std::vector<TFontListEntry> BuildFontList(const std::vector<TFontListEntry>& families);

/// A drop-down list of font families filtered by the rules of
/// font_name_filters.h.
class TFontNameComboBox : public platform::ComboBox {
 public:
  explicit TFontNameComboBox(platform::Component* owner);
  const char* ClassName() const override { return "TFontNameComboBox"; }

  /// The selected family (the caller's `fallback` when none is selected).
  std::string Value(const std::string& fallback = {}) const;
  /// Selects the item with this exact text, or the first item.
  void SetValue(const std::string& name);
  TFontNameFilters CollectFilters() const { return collect_; }
  void SetCollectFilters(TFontNameFilters f);
  TFontNameFilters ExclusiveFilters() const { return exclusive_; }
  void SetExclusiveFilters(TFontNameFilters f);
  void AddVisibleFontName(const std::string& name);
  void AddInvisibleFontName(const std::string& name);
  /// Refills the list from `fonts` (FontList() by default), keeping the value.
  void Reload();
  /// The families the box chooses from (tests give their own).
  void SetSource(std::vector<TFontListEntry> fonts);
  /// The face of the settings' standard font: listed first when no family
  /// of that name is installed (texts in it are drawn with the font that
  /// stands for it), so that the box shows it chosen rather than another.
  void SetStandardName(const std::string& name);
  /// Fired after the selection changed, with the new family.
  std::function<void(const std::string&)> OnValueChange;

  /// The rows: each name in its own face (TextFontFace), after the
  /// TrueType or printer icon (IconVisible; IconPriority picks one when a
  /// font is both), the text 20 pixels in with an icon, else 2.
  enum class IconPriority { fipTrueType, fipPrinter };
  enum class RowIcon { None, TrueType, Printer };
  bool TextFontFace() const { return text_font_face_; }
  void SetTextFontFace(bool v);
  bool IconVisible() const { return icon_visible_; }
  void SetIconVisible(bool v);
  IconPriority GetIconPriority() const { return icon_priority_; }
  void SetIconPriority(IconPriority p);
  /// The icon row i shows, and where its text starts.
  RowIcon IconOfRow(int i) const;
  int TextLeftOfRow(int i) const { return IconOfRow(i) == RowIcon::None ? 2 : 20; }
  /// A control whose font name follows the selection (none: nullptr).
  platform::Control* ChangeControl() const { return change_control_; }
  void SetChangeControl(platform::Control* c) { change_control_ = c; }
  /// The row height: as set (16 at first), never below the height of the
  /// box's font. A height below the font's makes the font that high, 12 at
  /// the least.
  int ItemHeight() const;
  void SetItemHeight(int h);
  /// A height above 6 makes the rows 6 less.
  void SetBounds(int left, int top, int width, int height) override;

 private:
  void Changed();
  void LookChanged();
  bool text_font_face_ = false;
  bool icon_visible_ = true;
  IconPriority icon_priority_ = IconPriority::fipTrueType;
  platform::Control* change_control_ = nullptr;
  int item_height_ = 16;
  TFontNameFilters collect_ = TFontNameFilters::AllButLying();
  TFontNameFilters exclusive_;
  std::vector<std::string> visible_, invisible_;
  std::vector<TFontListEntry> source_;
  bool own_source_ = false;
  std::string last_;
  std::string standard_;
};

/// Puts the text tab's font box (FontComboBox: fixed-pitch families, the
/// base font chosen) on its bar; its choice is the main window's
/// FontComboBoxValue.
void InstallFontComboBox(TMainForm& form);

}  // namespace qz
