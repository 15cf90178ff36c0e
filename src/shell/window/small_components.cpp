#include "shell/window/small_components.h"

#include <algorithm>

#include "platform/application.h"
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

TFontNameComboBox::TFontNameComboBox(platform::Component* owner) : platform::ComboBox(owner) {
  SetStyle(platform::ComboStyle::csDropDownList);
  OnChange = [this](platform::Component*) { Changed(); };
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
  if (OnValueChange) OnValueChange(last_);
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
