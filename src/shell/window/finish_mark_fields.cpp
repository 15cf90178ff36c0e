#include "shell/window/finish_mark_fields.h"

#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/window_seams.h"
#include "shell/window/button_pictures.h"
#include "platform/std_controls.h"
#include "platform/tool_bar.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

constexpr const char* kFields[3] = {"SiageEdit", "SiageLoEdit", "SiageHiEdit"};

platform::Edit* Field(int i) {
  TMainForm* form = MainForm;
  return form ? dynamic_cast<platform::Edit*>(form->FindComponent(kFields[i])) : nullptr;
}

}  // namespace

void InstallFinishMarkFields(TMainForm& form) {
  auto* bar = dynamic_cast<platform::Control*>(form.FindComponent("MarkTabToolBar"));
  const int widths[3] = {120, 60, 60};
  // Each text has its clear button beside it.
  const char* const clearButtons[3] = {"SiageTextButton", "SiageLoButton", "SiageHiButton"};
  for (int i = 0; i < 3; ++i) {
    auto* edit = new platform::Edit(&form);
    edit->SetName(kFields[i]);
    edit->SetWidth(widths[i]);
    edit->SetHeight(22);
    if (bar) edit->SetParent(bar);
    auto* clear = new platform::ToolButton(&form);
    clear->SetName(clearButtons[i]);
    // Its picture comes with the others' (ShowFinishClearCaptions names
    // the ones left without).
    clear->SetHint(GetLangText(0x160430));
    if (bar) clear->SetParent(bar);
    clear->OnClick = [edit](platform::Component*) { edit->SetText(""); };
  }
  MainWindowSeams& seams = WindowSeams();
  seams.FinishTexts = [] {
    std::vector<std::string> texts(3);
    for (int i = 0; i < 3; ++i)
      if (platform::Edit* e = Field(i)) texts[static_cast<std::size_t>(i)] = e->Text();
    return texts;
  };
  seams.SetFinishTexts = [](const std::vector<std::string>& texts) {
    for (int i = 0; i < 3 && i < static_cast<int>(texts.size()); ++i)
      if (platform::Edit* e = Field(i)) e->SetText(texts[static_cast<std::size_t>(i)]);
  };
}

void ShowFinishClearCaptions(TMainForm& form) {
  for (const char* name : {"SiageTextButton", "SiageLoButton", "SiageHiButton"})
    if (auto* b = dynamic_cast<platform::ToolButton*>(form.FindComponent(name)); b && !ShowsPicture(*b))
      b->SetCaption(b->Hint());
}

}  // namespace qz
