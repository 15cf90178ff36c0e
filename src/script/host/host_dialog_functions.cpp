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
  ScriptHost& host = c.host;
  ScriptUserDialog& dlg = host.UserDialog();
  host.DlgLabelCount = 0;
  host.DlgImageCount = 0;
  for (auto* l : dlg.Labels) l->SetCaption(std::string());
  dlg.HideAll();
  return 0;
}

int ShowDlg(const HostCall& c) {
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  const int result = dlg.ShowDialog(I(0), I(1), Str(params, 2));
  if (result == platform::mrAbort) host.Stop();
  if (host.StopRequested()) return script::kStopCode;
  script::SetBoolean(res, result == platform::mrOk);
  return 0;
}

int AddLabel(const HostCall& c) {
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  ++host.DlgLabelCount;
  if (host.DlgLabelCount >= 1 && host.DlgLabelCount <= 20) {
    platform::Label* l = dlg.Labels[static_cast<std::size_t>(host.DlgLabelCount - 1)];
    l->SetBounds(I(0), I(1), I(2), I(3));
    l->SetCaption(Str(params, 4));
    l->SetVisible(true);
  } else {
    platform::Beep();
  }
  return 0;
}

int AddEdit(const HostCall& c) {
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  const std::int32_t no = I(0);
  if (no >= 1 && no <= 20) {
    platform::Edit* e = dlg.Edits[static_cast<std::size_t>(no - 1)];
    e->SetBounds(I(1), I(2), I(3), I(4));
    const std::string ini = Str(params, 5);
    if (!ini.empty()) e->SetText(ini);
    e->SetVisible(true);
  } else {
    platform::Beep();
  }
  return 0;
}

int GetDlgText(const HostCall& c) {
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  const std::int32_t no = I(0);
  if (no >= 1 && no <= 20) script::SetString(res, dlg.Edits[static_cast<std::size_t>(no - 1)]->Text());
  return 0;
}

int AddCheckBox(const HostCall& c) {
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  const std::int32_t no = I(0);
  if (no >= 1 && no <= 10) {
    platform::CheckBox* c = dlg.CheckBoxes[static_cast<std::size_t>(no - 1)];
    const std::string text = Str(params, 4);
    // As wide as the text in the box's font, beside the tick box.
    platform::Bitmap probe(1, 1);
    platform::Canvas& canvas = probe.GetCanvas();
    canvas.Font.Name = c->Font().Name;
    canvas.Font.SetSize(c->Font().Size > 0 ? c->Font().Size : 9);
    const int textWidth = std::max(canvas.TextWidth(text), 7 * static_cast<int>(text.size()));
    c->SetBounds(I(1), I(2), textWidth + kCheckBoxBesideText, c->Height());
    c->SetChecked(Bool(params, 3));
    c->SetCaption(text);
    c->SetVisible(true);
  }
  return 0;
}

int CheckBoxChecked(const HostCall& c) {
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  const std::int32_t no = I(0);
  script::SetBoolean(res, no >= 1 && no <= 10 && dlg.CheckBoxes[static_cast<std::size_t>(no - 1)]->Checked());
  return 0;
}

int AddImage(const HostCall& c) {
  TScPasScript* sender = c.sender;
  ScriptHost& host = c.host;
  TVariableList* params = c.params;
  ScriptUserDialog& dlg = host.UserDialog();
  auto I = [&](int i) { return Int(params, i); };
  // The name is relative to the user's Script folder and may not
  // leave the allowed folders.
  const std::string path = UserPath("Script\\") + Str(params, 2);
  int code = 0;
  if (!host.ReadablePath(sender, path, code)) return code;
  std::string probe;
  if (!platform::LoadFileBytes(path, probe)) {
    bool stop = false;
    host.Box(path + " Not Found", GetLangText(16, platform::Jp("システムメッセージ")),
             platform::MB_OK | platform::MB_ICONSTOP, stop);
    return stop ? script::kStopCode : 0;
  }
  ++host.DlgImageCount;
  if (host.DlgImageCount >= 1 && host.DlgImageCount <= 10) {
    auto bmp = std::make_shared<platform::Bitmap>();
    if (!platform::ReadPictureFile(path, *bmp)) return host.Abort();
    platform::Image* im = dlg.Images[static_cast<std::size_t>(host.DlgImageCount - 1)];
    im->SetBounds(I(0), I(1), bmp->Width(), bmp->Height());
    im->SetPicture(bmp, bmp->Width(), bmp->Height());
    im->SetVisible(true);
  } else {
    platform::Beep();
  }
  return 0;
}

}  // namespace hostfn

}  // namespace qz
