#include "shell/window/button_pictures.h"

#include <map>
#include <memory>
#include <set>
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
#include "platform/text_cp932.h"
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
  // Pictures are drawn only when asked for (DrawWaitingButtonPictures);
  // the buttons hold a blank picture of their size until then.
  bool Wait = false;
  struct WaitingButton {
    platform::ToolButton* Button;
    std::string IconFolder;
    platform::ImageList* Blank;
    bool Stateful;
  };
  std::vector<WaitingButton> Waiting;
};

ButtonPictureLists& ListsOf(TMainForm& form) {
  auto* owned = dynamic_cast<ButtonPictureLists*>(form.FindComponent("ButtonPictureLists"));
  if (!owned) {
    owned = new ButtonPictureLists(&form);
    owned->SetName("ButtonPictureLists");
  }
  return *owned;
}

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

// The pictures of a button's states: <Name>@<index>.svg is the picture of
// image index <index>; the button's own picture fills the other slots.
using StatePictures = std::map<std::string, std::vector<std::pair<int, std::string>>>;

// The state pictures among the pictures of the icon folder (`files`, its
// *.svg files).
StatePictures StatePicturesOf(const std::string& iconFolder, const std::vector<std::string>& files) {
  StatePictures states;
  for (const std::string& file : files) {
    const std::size_t at = platform::Cp932RFind(file, "@");
    if (at == std::string::npos) continue;
    const std::string index = file.substr(at + 1, file.size() - at - 5);
    if (index.empty() || index.size() > 2 || index.find_first_not_of("0123456789") != std::string::npos) continue;
    const int slot = std::stoi(index);
    if (slot < kStateSlots) states[file.substr(0, at)].push_back({slot, iconFolder + file});
  }
  return states;
}

StatePictures StatePicturesIn(const std::string& iconFolder) {
  return StatePicturesOf(iconFolder, platform::FindFiles(iconFolder + "*@*.svg"));
}

int PictureSize(const platform::ToolButton& b) { return b.Height() >= 30 ? 24 : 16; }

std::string FoldedName(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// The pictures of the icon folder by their names, case folded as file names
// are looked up: asked for each of some hundred buttons, a missing file
// would cost a pass over the whole folder's listing.
std::set<std::string> FoldedNames(const std::vector<std::string>& files) {
  std::set<std::string> names;
  for (const std::string& file : files) names.insert(FoldedName(file));
  return names;
}

bool Stateful(const platform::ToolButton& b, const StatePictures& states) {
  return b.ImageIndex() >= 0 || IndexFollowsOption(b.Name()) || states.count(b.Name()) > 0;
}

// Draws the button's picture (and those of its states) into a new list the
// button shows; null when its picture cannot be read.
platform::ImageList* DrawPicture(platform::ToolButton& b, const std::string& iconFolder, const StatePictures& states,
                                 bool stateful, ButtonPictureLists& owned) {
  std::string svg;
  if (!platform::LoadFileBytes(iconFolder + b.Name() + ".svg", svg)) return nullptr;
  const int size = PictureSize(b);
  platform::Bitmap picture;
  if (!platform::RenderSvgPicture(svg, size, size, kFace, picture)) return nullptr;
  auto list = std::make_unique<platform::ImageList>(size, size);
  const auto variants = states.find(b.Name());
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
  // Pictures others added to the list the button had (after its own ones)
  // keep their indices.
  if (const platform::ImageList* before = b.Images())
    for (int i = list->Count(); i < before->Count(); ++i)
      if (const platform::Bitmap* added = before->Get(i)) list->Add(*added);
  b.SetImages(list.get());
  if (b.ImageIndex() < 0) b.SetImageIndex(0);
  owned.Lists.push_back(std::move(list));
  return owned.Lists.back().get();
}

// Whether the window shows the control once the window is shown: it and
// all that hold it (below the window) are visible, and each tab it lies on
// is the front one.
bool Showing(const platform::Control& c) {
  for (const platform::Control* p = &c; p && p->Parent(); p = p->Parent()) {
    if (!p->Visible()) return false;
    if (auto* sheet = dynamic_cast<const platform::TabSheet*>(p))
      if (sheet->GetPageControl() && sheet->GetPageControl()->ActivePage() != sheet) return false;
  }
  return true;
}

}  // namespace

void LetButtonPicturesWait(TMainForm& form) { ListsOf(form).Wait = true; }

int DrawWaitingButtonPictures(TMainForm& form, bool onlyShowing) {
  ButtonPictureLists& owned = ListsOf(form);
  if (!onlyShowing) owned.Wait = false;
  if (owned.Waiting.empty()) return 0;
  // Only buttons the window still has, still showing their blank.
  std::vector<platform::ToolButton*> buttons;
  Collect(form, buttons);
  CollectComponents(form, buttons);
  if (form.Controls) CollectComponents(*form.Controls, buttons);
  std::set<const platform::ToolButton*> present(buttons.begin(), buttons.end());
  std::vector<ButtonPictureLists::WaitingButton> still;
  std::map<std::string, StatePictures> states;
  int count = 0;
  for (const ButtonPictureLists::WaitingButton& w : owned.Waiting) {
    if (!present.count(w.Button) || w.Button->Images() != w.Blank) continue;
    if (onlyShowing && !Showing(*w.Button)) {
      still.push_back(w);
      continue;
    }
    auto s = states.find(w.IconFolder);
    if (s == states.end()) s = states.emplace(w.IconFolder, StatePicturesIn(w.IconFolder)).first;
    // The blank goes once the button shows its own list (or keeps it when
    // its picture cannot be read after all).
    if (DrawPicture(*w.Button, w.IconFolder, s->second, w.Stateful, owned) != nullptr) {
      ++count;
      for (auto it = owned.Lists.begin(); it != owned.Lists.end(); ++it)
        if (it->get() == w.Blank) {
          owned.Lists.erase(it);
          break;
        }
    }
  }
  owned.Waiting = std::move(still);
  return count;
}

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
  ButtonPictureLists& owned = ListsOf(form);
  const std::vector<std::string> files = platform::FindFiles(iconFolder + "*.svg");
  const StatePictures states = StatePicturesOf(iconFolder, files);
  const std::set<std::string> pictures = FoldedNames(files);
  int count = 0;
  std::vector<const platform::ToolButton*> done;
  for (platform::ToolButton* b : buttons) {
    if (Separator(*b) || b->Name().empty() || !b->Caption().empty() || b->Images()) continue;
    bool seen = false;
    for (const platform::ToolButton* d : done) seen = seen || d == b;
    if (seen) continue;
    done.push_back(b);
    if (!pictures.count(FoldedName(b->Name() + ".svg"))) continue;
    if (owned.Wait) {
      // A button waits only for a picture it will get: the file is there.
      const int size = PictureSize(*b);
      auto blank = std::make_unique<platform::ImageList>(size, size);
      platform::Bitmap face(size, size);
      face.Fill(kFace);
      const int first = blank->Add(face);
      const bool stateful = Stateful(*b, states);
      if (stateful)
        for (int i = 1; i < kStateSlots; ++i) blank->AddAgain(first);
      b->SetImages(blank.get());
      if (b->ImageIndex() < 0) b->SetImageIndex(0);
      owned.Waiting.push_back({b, iconFolder, blank.get(), stateful});
      owned.Lists.push_back(std::move(blank));
      ++count;
      continue;
    }
    if (DrawPicture(*b, iconFolder, states, Stateful(*b, states), owned) != nullptr) ++count;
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
      owned.Lists.push_back(std::move(list));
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
  auto list = std::make_unique<platform::ImageList>(picture.Width(), picture.Height());
  list->Add(picture);
  b.SetImages(list.get());
  b.SetImageIndex(0);
  ListsOf(form).Lists.push_back(std::move(list));
  return true;
}

}  // namespace qz
