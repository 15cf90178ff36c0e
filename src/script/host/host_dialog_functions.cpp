// The user-dialog functions of scripts (one function per declaration).
#include <algorithm>
#include <memory>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/picture_file.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "script/host/host_functions.h"
#include "script/host/script_host.h"
#include "script/host/script_user_dialog.h"

namespace qz {

using script::TProcedure;
using script::TScPasScript;
using script::TScVariant;
using script::TVariableList;

namespace {
// The tick box and its gap before the text, with room for the desktop's
// styles (which draw a larger box than the classic 13 pixels).
constexpr int kCheckBoxBesideText = 26;
}  // namespace

namespace hostfn {

using namespace hostargs;

int InitDlg(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  c.host.DlgLabelCount = 0;
  c.host.DlgImageCount = 0;
  for (auto* l : dlg.Labels) l->SetCaption(std::string());
  dlg.HideAll();
  return 0;
}

int ShowDlg(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  const int result = dlg.ShowDialog(c.I(0), c.I(1), c.S(2));
  if (result == platform::mrAbort) c.host.Stop();
  if (c.host.StopRequested()) return script::kStopCode;
  script::SetBoolean(c.res, result == platform::mrOk);
  return 0;
}

int AddLabel(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  ++c.host.DlgLabelCount;
  if (c.host.DlgLabelCount >= 1 && c.host.DlgLabelCount <= 20) {
    platform::Label* l = dlg.Labels[static_cast<std::size_t>(c.host.DlgLabelCount - 1)];
    l->SetBounds(c.I(0), c.I(1), c.I(2), c.I(3));
    l->SetCaption(c.S(4));
    l->SetVisible(true);
  } else {
    platform::Beep();
  }
  return 0;
}

int AddEdit(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  const std::int32_t no = c.I(0);
  if (no >= 1 && no <= 20) {
    platform::Edit* e = dlg.Edits[static_cast<std::size_t>(no - 1)];
    e->SetBounds(c.I(1), c.I(2), c.I(3), c.I(4));
    const std::string ini = c.S(5);
    if (!ini.empty()) e->SetText(ini);
    e->SetVisible(true);
  } else {
    platform::Beep();
  }
  return 0;
}

int GetDlgText(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  const std::int32_t no = c.I(0);
  if (no >= 1 && no <= 20) script::SetString(c.res, dlg.Edits[static_cast<std::size_t>(no - 1)]->Text());
  return 0;
}

int AddCheckBox(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  const std::int32_t no = c.I(0);
  if (no >= 1 && no <= 10) {
    platform::CheckBox* box = dlg.CheckBoxes[static_cast<std::size_t>(no - 1)];
    const std::string text = c.S(4);
    // As wide as the text in the box's font, beside the tick box.
    platform::Bitmap probe(1, 1);
    platform::Canvas& canvas = probe.GetCanvas();
    canvas.Font.Name = box->Font().Name;
    canvas.Font.SetSize(box->Font().Size > 0 ? box->Font().Size : 9);
    const int textWidth = std::max(canvas.TextWidth(text), 7 * static_cast<int>(text.size()));
    box->SetBounds(c.I(1), c.I(2), textWidth + kCheckBoxBesideText, box->Height());
    box->SetChecked(Bool(c.params, 3));
    box->SetCaption(text);
    box->SetVisible(true);
  }
  return 0;
}

int CheckBoxChecked(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  const std::int32_t no = c.I(0);
  script::SetBoolean(c.res, no >= 1 && no <= 10 && dlg.CheckBoxes[static_cast<std::size_t>(no - 1)]->Checked());
  return 0;
}

int AddImage(const HostCall& c) {
  ScriptUserDialog& dlg = c.host.UserDialog();
  // The name is relative to the user's Script folder and may not leave the
  // allowed folders; a full path is taken as it is (so that a message
  // names the file it means).
  const std::string name = c.S(2);
  const bool full = (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
                    (name.size() > 2 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'));
  const std::string path = full ? name : UserPath("Script/") + name;
  int code = 0;
  if (!c.host.ReadablePath(c.sender, path, code)) return code;
  std::string probe;
  if (!platform::LoadFileBytes(path, probe)) {
    bool stop = false;
    c.host.Box(path + " Not Found", GetLangText(16, platform::Jp("システムメッセージ")),
             platform::MB_OK | platform::MB_ICONSTOP, stop);
    return stop ? script::kStopCode : 0;
  }
  ++c.host.DlgImageCount;
  if (c.host.DlgImageCount >= 1 && c.host.DlgImageCount <= 10) {
    auto bmp = std::make_shared<platform::Bitmap>();
    if (!platform::ReadPictureFile(path, *bmp)) return c.host.Abort();
    platform::Image* im = dlg.Images[static_cast<std::size_t>(c.host.DlgImageCount - 1)];
    im->SetBounds(c.I(0), c.I(1), bmp->Width(), bmp->Height());
    im->SetPicture(bmp, bmp->Width(), bmp->Height());
    im->SetVisible(true);
  } else {
    platform::Beep();
  }
  return 0;
}

}  // namespace hostfn

}  // namespace qz
