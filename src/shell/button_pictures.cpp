#include "shell/button_pictures.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/component.h"
#include "platform/control.h"
#include "platform/svg_picture.h"
#include "platform/tool_bar.h"
#include "shell/command_actions.h"
#include "shell/main_form.h"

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
    const bool stateful = b->ImageIndex() >= 0 || IndexFollowsOption(b->Name());
    for (int k = 0; k < (stateful ? kStateSlots : 1); ++k) list->Add(picture);
    b->SetImages(list.get());
    if (b->ImageIndex() < 0) b->SetImageIndex(0);
    owned->Lists.push_back(std::move(list));
    ++count;
  }
  return count;
}

}  // namespace qz
