#include "shell/window/small_components.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/font_list.h"
#include "platform/tool_bar.h"
#include "shell/window/main_form.h"
#include "shell/files/mru_files.h"

namespace qz {

bool TDelfunc::InputQueryNear(const std::string& caption, const std::string& prompt, std::string& value) {
  const platform::TPoint at = platform::Screen::CursorPos();
  return platform::InputQuery(caption, prompt, value, &at);
}

std::vector<TFontListEntry> BuildFontList(const std::vector<TFontListEntry>& families) {
  std::vector<TFontListEntry> list;
  for (const TFontListEntry& f : families) {
    if (!list.empty() && SameTextIgnoringCase(list.back().Name, f.Name)) continue;
    list.push_back(f);
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const TFontListEntry& a, const TFontListEntry& b) { return a.Name < b.Name; });
  return list;
}

const std::vector<TFontListEntry>& FontList() {
  static const std::vector<TFontListEntry> list = [] {
    std::vector<TFontListEntry> families;
    for (const platform::FontListEntry& e : platform::EnumerateFonts()) {
      TFontListEntry f;
      f.Name = e.name;
      f.Flags = e.true_type ? kFontTypeTrueType : kFontTypeRaster;
      if (e.fixed_pitch) f.Flags |= kFontFixedPitch;
      f.Flags |= static_cast<uint32_t>(e.japanese ? 128 : 0) << 16;
      families.push_back(std::move(f));
    }
    return BuildFontList(families);
  }();
  return list;
}

namespace {

// The two row icons, 16 x 16 on white: "TT" for a TrueType face, a
// printer for a printer font.
platform::Bitmap MakeRowIcon(TFontNameComboBox::RowIcon icon) {
  platform::Bitmap b(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) b.SetPixel(x, y, 0xFFFFFF);
  if (icon == TFontNameComboBox::RowIcon::TrueType) {
    // Two T's, the second lower and to the right.
    auto tee = [&](int left, int top, platform::TColor c) {
      for (int x = left; x < left + 7; ++x) b.SetPixel(x, top, c);
      for (int y = top; y < top + 8; ++y) b.SetPixel(left + 3, y, c);
    };
    tee(1, 2, 0x808080);
    tee(7, 6, 0x000000);
    return b;
  }
  // The paper above, the body, the slot.
  for (int y = 1; y < 6; ++y)
    for (int x = 4; x < 12; ++x) b.SetPixel(x, y, y == 1 || x == 4 || x == 11 ? 0x000000 : 0xFFFFFF);
  for (int y = 6; y < 13; ++y)
    for (int x = 1; x < 15; ++x) b.SetPixel(x, y, y == 6 || y == 12 || x == 1 || x == 14 ? 0x000000 : 0xC0C0C0);
  for (int x = 4; x < 12; ++x) b.SetPixel(x, 9, 0x000000);
  return b;
}

const platform::Bitmap& RowIconPicture(TFontNameComboBox::RowIcon icon) {
  static const platform::Bitmap trueType = MakeRowIcon(TFontNameComboBox::RowIcon::TrueType);
  static const platform::Bitmap printer = MakeRowIcon(TFontNameComboBox::RowIcon::Printer);
  return icon == TFontNameComboBox::RowIcon::TrueType ? trueType : printer;
}

// The pixel height of a font (its size in points at 96 pixels an inch).
int FontPixelHeight(const platform::FontSpec& f) { return f.Size < 0 ? -f.Size : (f.Size * 96 + 36) / 72; }

}  // namespace

TFontNameComboBox::TFontNameComboBox(platform::Component* owner) : platform::ComboBox(owner) {
  SetStyle(platform::ComboStyle::csDropDownList);
  OnChange = [this](platform::Component*) { Changed(); };
  ItemLookOf = [this](int i) {
    ItemLook look;
    if (text_font_face_ && i >= 0 && i < Items().Count()) look.Face = Items()[i];
    const RowIcon icon = IconOfRow(i);
    if (icon != RowIcon::None) look.Icon = &RowIconPicture(icon);
    return look;
  };
  SetRowHeight(ItemHeight());
}

std::string TFontNameComboBox::Value(const std::string& fallback) const {
  return ItemIndex() >= 0 ? Items()[ItemIndex()] : fallback;
}

void TFontNameComboBox::SetValue(const std::string& name) {
  int found = Items().IndexOf(name);
  if (found < 0 && Items().Count() > 0) found = 0;
  const std::string before = Value();
  SetItemIndex(found);
  if (Value() != before) Changed();
}

void TFontNameComboBox::Changed() {
  last_ = Value();
  if (change_control_ && !last_.empty()) {
    platform::FontSpec f = change_control_->Font();
    f.Name = last_;
    change_control_->SetFont(f);
  }
  if (OnValueChange) OnValueChange(last_);
}

void TFontNameComboBox::LookChanged() { SyncPeer(); }

void TFontNameComboBox::SetTextFontFace(bool v) {
  if (v == text_font_face_) return;
  text_font_face_ = v;
  LookChanged();
}

void TFontNameComboBox::SetIconVisible(bool v) {
  if (v == icon_visible_) return;
  icon_visible_ = v;
  LookChanged();
}

void TFontNameComboBox::SetIconPriority(IconPriority p) {
  if (p == icon_priority_) return;
  icon_priority_ = p;
  LookChanged();
}

TFontNameComboBox::RowIcon TFontNameComboBox::IconOfRow(int i) const {
  if (!icon_visible_ || i < 0 || i >= Items().Count()) return RowIcon::None;
  const std::vector<TFontListEntry>& fonts = own_source_ ? source_ : FontList();
  const std::string& name = Items()[i];
  const auto it = std::find_if(fonts.begin(), fonts.end(), [&](const TFontListEntry& f) { return f.Name == name; });
  if (it == fonts.end()) return RowIcon::None;
  const TFontNameFilters has = FontAttributes(*it);
  const bool trueType = has.Contains(fnfTrueType) && collect_.Contains(fnfTrueType);
  const bool printer = has.Contains(fnfPrinter) && collect_.Contains(fnfPrinter);
  if (icon_priority_ == IconPriority::fipPrinter) return printer ? RowIcon::Printer : trueType ? RowIcon::TrueType : RowIcon::None;
  return trueType ? RowIcon::TrueType : printer ? RowIcon::Printer : RowIcon::None;
}

int TFontNameComboBox::ItemHeight() const { return std::max(item_height_, FontPixelHeight(Font())); }

void TFontNameComboBox::SetItemHeight(int h) {
  item_height_ = h;
  if (h < FontPixelHeight(Font())) {
    platform::FontSpec f = Font();
    f.Size = -std::max(h, 12);
    SetFont(f);
  }
  SetRowHeight(ItemHeight());
}

void TFontNameComboBox::SetBounds(int left, int top, int width, int height) {
  platform::ComboBox::SetBounds(left, top, width, height);
  if (height > 6) SetItemHeight(height - 6);
}

void TFontNameComboBox::SetCollectFilters(TFontNameFilters f) {
  collect_ = f;
  Reload();
}

void TFontNameComboBox::SetExclusiveFilters(TFontNameFilters f) {
  exclusive_ = NewExclusiveFilters(exclusive_, f);
  Reload();
}

void TFontNameComboBox::AddVisibleFontName(const std::string& name) {
  AddFontNameExclusive(visible_, invisible_, name);
  Reload();
}

void TFontNameComboBox::AddInvisibleFontName(const std::string& name) {
  AddFontNameExclusive(invisible_, visible_, name);
  Reload();
}

void TFontNameComboBox::SetSource(std::vector<TFontListEntry> fonts) {
  source_ = std::move(fonts);
  own_source_ = true;
  Reload();
}

void TFontNameComboBox::SetStandardName(const std::string& name) {
  standard_ = name;
  Reload();
}

void TFontNameComboBox::Reload() {
  const std::string keep = Value(last_);
  const std::vector<TFontListEntry> shown =
      FillFontList(own_source_ ? source_ : FontList(), visible_, invisible_, collect_, exclusive_);
  Items().Clear();
  if (!standard_.empty() &&
      std::none_of(shown.begin(), shown.end(), [&](const TFontListEntry& f) { return f.Name == standard_; }))
    Items().Add(standard_);
  for (const TFontListEntry& f : shown) Items().Add(f.Name);
  int found = Items().IndexOf(keep);
  if (found < 0 && Items().Count() > 0) found = 0;
  SetItemIndex(found);
  last_ = Value();
}

void InstallFontComboBox(TMainForm& form) {
  if (form.FindComponent("FontComboBox")) return;
  auto* bar = dynamic_cast<platform::ToolBar*>(form.FindComponent("TextTabToolBar"));
  if (!bar) return;
  auto* box = new TFontNameComboBox(&form);
  box->SetName("FontComboBox");
  box->SetWidth(160);
  box->SetParent(bar);
  box->SetExclusiveFilters({fnfFixedPitch});
  box->SetTextFontFace(true);
  TMainForm* f = &form;
  // New texts keep "standard font" while the box shows the standard face:
  // on a machine without it, the box still shows it, not its first family.
  const std::string standard = form.FontComboBoxValue.empty()
                                   ? std::string("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e")
                                   : form.FontComboBoxValue;
  box->SetStandardName(standard);
  box->SetValue(standard);
  form.FontComboBoxValue = box->Value(form.FontComboBoxValue);
  box->OnValueChange = [f](const std::string& name) { f->FontComboBoxValue = name; };
}

}  // namespace qz
