#include "shell/finish_mark_fields.h"

#include <string>
#include <vector>

#include "appstate/window_seams.h"
#include "platform/std_controls.h"
#include "platform/tool_bar.h"
#include "shell/main_form.h"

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
  for (int i = 0; i < 3; ++i) {
    auto* edit = new platform::Edit(&form);
    edit->SetName(kFields[i]);
    edit->SetWidth(widths[i]);
    edit->SetHeight(22);
    if (bar) edit->SetParent(bar);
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

}  // namespace qz
