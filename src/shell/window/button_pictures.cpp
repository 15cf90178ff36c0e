#include "shell/window/button_pictures.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/component.h"
#include "platform/control.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/picture_file.h"
#include "platform/svg_picture.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

// The colour of a button's face, which the pictures are drawn over.
constexpr platform::TColor kFace = 0xF0F0F0;
// Buttons whose picture index follows their state or option (toggles, the
// option menus) keep that index; their list shows the picture in every slot
// such an index can take.
constexpr int kStateSlots = 64;
// Buttons whose index their option menu or click sets later.
bool IndexFollowsOption(const std::string& name) {
  for (const char* n : {"ArrowButton", "DimRoundButton", "DimOutScaleButton", "DimRuisinButton", "KikaKousaButton"})
    if (name == n) return true;
  return false;
}

// The picture lists, owned by the main window (its buttons point to them).
class ButtonPictureLists : public platform::Component {
 public:
  explicit ButtonPictureLists(platform::Component* owner) : platform::Component(owner) {}
  std::vector<std::unique_ptr<platform::ImageList>> Lists;
};

void Collect(platform::Control& c, std::vector<platform::ToolButton*>& out) {
  if (auto* b = dynamic_cast<platform::ToolButton*>(&c)) {
    out.push_back(b);
    return;
  }
  for (int i = 0; i < c.ControlCount(); ++i) Collect(*c.Controls(i), out);
}

void CollectComponents(platform::Component& owner, std::vector<platform::ToolButton*>& out) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (auto* b = dynamic_cast<platform::ToolButton*>(owner.Components(i))) out.push_back(b);
}

bool Separator(const platform::ToolButton& b) {
  return b.Style() == platform::ToolButtonStyle::tbsSeparator || b.Style() == platform::ToolButtonStyle::tbsDivider;
}

}  // namespace

bool ShowsPicture(const platform::ToolButton& b) {
  platform::ImageList* list = b.Images();
  if (!list && b.Parent())
    if (auto* bar = dynamic_cast<platform::ToolBar*>(b.Parent())) list = bar->Images();
  return list && b.ImageIndex() >= 0 && list->Get(b.ImageIndex()) != nullptr;
}

int InstallButtonPictures(TMainForm& form, const std::string& iconFolder) {
  std::vector<platform::ToolButton*> buttons;
  Collect(form, buttons);
  CollectComponents(form, buttons);
  if (form.Controls) CollectComponents(*form.Controls, buttons);
  auto* owned = dynamic_cast<ButtonPictureLists*>(form.FindComponent("ButtonPictureLists"));
  if (!owned) {
    owned = new ButtonPictureLists(&form);
    owned->SetName("ButtonPictureLists");
  }
  // The pictures of a button's states: <Name>@<index>.svg is the picture of
  // image index <index>; the button's own picture fills the other slots.
  std::map<std::string, std::vector<std::pair<int, std::string>>> states;
  for (const std::string& file : platform::FindFiles(iconFolder + "*@*.svg")) {
    const std::size_t at = file.rfind('@');
    const std::string index = file.substr(at + 1, file.size() - at - 5);
    if (index.empty() || index.size() > 2 || index.find_first_not_of("0123456789") != std::string::npos) continue;
    const int slot = std::stoi(index);
    if (slot < kStateSlots) states[file.substr(0, at)].push_back({slot, iconFolder + file});
  }
  int count = 0;
  std::vector<const platform::ToolButton*> done;
  for (platform::ToolButton* b : buttons) {
    if (Separator(*b) || b->Name().empty() || !b->Caption().empty() || b->Images()) continue;
    bool seen = false;
    for (const platform::ToolButton* d : done) seen = seen || d == b;
    if (seen) continue;
    done.push_back(b);
    std::string svg;
    if (!platform::LoadFileBytes(iconFolder + b->Name() + ".svg", svg)) continue;
    const int size = b->Height() >= 30 ? 24 : 16;
    platform::Bitmap picture;
    if (!platform::RenderSvgPicture(svg, size, size, kFace, picture)) continue;
    auto list = std::make_unique<platform::ImageList>(size, size);
    const auto variants = states.find(b->Name());
    const bool stateful = b->ImageIndex() >= 0 || IndexFollowsOption(b->Name()) || variants != states.end();
    // The slots without a picture of their own share the button's one.
    std::vector<platform::Bitmap> own(stateful ? kStateSlots : 1);
    if (variants != states.end())
      for (const auto& [slot, path] : variants->second) {
        platform::Bitmap state;
        if (platform::LoadFileBytes(path, svg) && platform::RenderSvgPicture(svg, size, size, kFace, state))
          own[static_cast<std::size_t>(slot)] = state;
      }
    int shared = -1;
    for (const platform::Bitmap& slot : own) {
      if (!slot.Empty())
        list->Add(slot);
      else if (shared < 0)
        shared = list->Add(picture);
      else
        list->AddAgain(shared);
    }
    b->SetImages(list.get());
    if (b->ImageIndex() < 0) b->SetImageIndex(0);
    owned->Lists.push_back(std::move(list));
    ++count;
  }
  // The command tabs: each sheet with a picture of its name shows it.
  if (platform::PageControl* tabs = form.Controls ? form.Controls->CommandPanel : nullptr; tabs && !tabs->Images()) {
    auto list = std::make_unique<platform::ImageList>(16, 16);
    for (int i = 0; i < tabs->PageCount(); ++i) {
      platform::TabSheet* sheet = tabs->Pages(i);
      std::string svg;
      platform::Bitmap picture;
      if (platform::LoadFileBytes(iconFolder + sheet->Name() + ".svg", svg) &&
          platform::RenderSvgPicture(svg, 16, 16, kFace, picture))
        sheet->SetImageIndex(list->Add(picture));
    }
    if (list->Count() > 0) {
      tabs->SetImages(list.get());
      owned->Lists.push_back(std::move(list));
    }
  }
  return count;
}

bool SetScriptButtonPicture(TMainForm& form, platform::ToolButton& b, const std::string& iconFolder) {
  platform::Bitmap picture;
  const std::string bmp = platform::ChangeFileExt(b.Caption(), ".bmp");
  std::string svg;
  const bool read = (platform::FileExists(bmp) && platform::ReadPictureFile(bmp, picture)) ||
                    (platform::LoadFileBytes(iconFolder + "QuickScriptButton.svg", svg) &&
                     platform::RenderSvgPicture(svg, 24, 24, kFace, picture));
  if (!read || picture.Empty()) return false;
  auto* owned = dynamic_cast<ButtonPictureLists*>(form.FindComponent("ButtonPictureLists"));
  if (!owned) {
    owned = new ButtonPictureLists(&form);
    owned->SetName("ButtonPictureLists");
  }
  auto list = std::make_unique<platform::ImageList>(picture.Width(), picture.Height());
  list->Add(picture);
  b.SetImages(list.get());
  b.SetImageIndex(0);
  owned->Lists.push_back(std::move(list));
  return true;
}

}  // namespace qz
