// The forms and controls library: script classes TControl, TForm, TButton,
// TEdit, TLabel, TCheckBox and TMemo backed by the platform's controls. The
// script object keeps its control in the field FControl (with this library's
// tag); the control's Tag holds the script object.
#include <cstdint>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/std_controls.h"
#include "script/engine/script_libraries.h"

namespace qz::script {

namespace {

int gFormsTag = 0;  // its address marks resource pointers made by this library

TCreatedClass* SelfOf(TVariableList* params) {
  TScVariant* self = VM_Get2(*params, 0);
  return KindOf(self) == vkClass ? static_cast<TCreatedClass*>(self->Ref1) : nullptr;
}

// The FControl slot of an object, looked up through `cls`.
TScVariant* ControlSlot(TScPasScript* e, TCreatedClass* obj, TSCSClassType* cls) {
  TScVariant* slot = nullptr;
  if (!obj || obj->Freed || !e->GetClassVariable2(obj, cls, "FCONTROL", true, slot)) return nullptr;
  return GetVarLink(slot);
}

platform::Control* NativeOf(TScVariant* slot) {
  if (!slot || KindOf(slot) != vkResourcePointer || slot->Ref2 != &gFormsTag) return nullptr;
  return static_cast<platform::Control*>(slot->Ref1);
}

// Releases a control: the controls placed on it are detached first (last to
// first) so that each is released by its own entry.
void FreeControl(void*, void* data) {
  auto* c = static_cast<platform::Control*>(data);
  for (int i = c->ControlCount(); i-- > 0;) c->Controls(i)->SetParent(nullptr);
  delete c;
}

TSCSClassType* ClassNamed(TScPasScript* e, const char* name) {
  TTypeRec* t = e->GetType(name);
  return t && t->Kind == vkClass ? t->Class : nullptr;
}

// Runs the script procedure held by the object's event field; `extra` adds
// the Key or CanClose argument.
void Dispatch(TScPasScript* e, platform::Component* sender, const char* field, TScVariant* extra, const char* extraName) {
  auto* obj = reinterpret_cast<TCreatedClass*>(sender->Tag());
  if (!obj || obj->Freed) return;
  TScVariant* slot = nullptr;
  if (!e->GetClassVariable2(obj, obj->ClassType, field, true, slot)) return;
  slot = GetVarLink(slot);
  if (KindOf(slot) != vkProcPointer || !slot->Ref1) return;
  TVariableList params;
  TScVariant* self = e->NewValue(obj->ClassType->Type);
  self->Ref1 = obj;
  VM_Add(params, self, "SELF");
  if (extra) {
    TScVariant* ref = e->NewValue(e->tVar);
    ref->Ref1 = extra;
    VM_Add(params, ref, extraName);
  }
  auto* proc = static_cast<TProcedure*>(slot->Ref1);
  TScVariant* r = e->RunScriptProc(proc, params);
  DestroyCajVariant(r);
  VM_Clear(params);
}

void BindEvents(TScPasScript* e, platform::Control* c, bool click, bool dbl, bool change, bool key) {
  if (click) c->OnClick = [e](platform::Component* s) { Dispatch(e, s, "FONCLICK", nullptr, nullptr); };
  if (dbl) c->OnDblClick = [e](platform::Component* s) { Dispatch(e, s, "FONDBLCLICK", nullptr, nullptr); };
  if (change) c->OnChange = [e](platform::Component* s) { Dispatch(e, s, "FONCHANGE", nullptr, nullptr); };
  if (key)
    c->OnKeyPress = [e](platform::Component* s, char& k) {
      TScVariant* v = e->NewValue(e->tChar);
      v->N.u8 = static_cast<std::uint8_t>(k);
      Dispatch(e, s, "FONKEYPRESS", v, "KEY");
      k = static_cast<char>(v->N.u8);
      DestroyCajVariant(v);
    };
}

int ControlProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  TCreatedClass* obj = SelfOf(params);
  const std::string& n = proc->Name;
  TScVariant* slot = ControlSlot(e, obj, proc->ClassType);
  if (n == "!CREATE") {
    platform::Control* self = NativeOf(slot);
    TScVariant* parentArg = VM_Get2(*params, 1);
    auto* parentObj = KindOf(parentArg) == vkClass ? static_cast<TCreatedClass*>(parentArg->Ref1) : nullptr;
    if (parentObj) {
      platform::Control* parent = NativeOf(ControlSlot(e, parentObj, proc->ClassType));
      if (!parent) return 14;
      if (!parent->IsContainer()) return kErrNotSupported;
      if (self) self->SetParent(parent);
    }
    TScVariant* fparent = nullptr;
    if (obj && e->GetClassVariable2(obj, proc->ClassType, "FPARENT", true, fparent) && parentArg)
      e->Perform(fparent, parentArg, PtSet);
    if (self) e->AddResource(FreeControl, self);
    return 0;
  }
  platform::Control* c = NativeOf(slot);
  if (!c) return kErrNotSupported;
  if (n == "!DESTROY") {
    e->RemoveResource(c);
    FreeControl(nullptr, c);
    slot->Ref1 = nullptr;
    return 0;
  }
  auto arg = [&]() { return VM_Get2(*params, 1); };
  platform::FontSpec font = c->Font();
  if (n == "!SETBOUNDS") {
    c->SetBounds(GetInteger(VM_Get2(*params, 1)), GetInteger(VM_Get2(*params, 2)), GetInteger(VM_Get2(*params, 3)),
                 GetInteger(VM_Get2(*params, 4)));
  } else if (n == "!SETCOLOR") {
    c->SetColor(static_cast<std::uint32_t>(GetInteger(arg())));
  } else if (n == "!GETCOLOR") {
    SetInteger(res, static_cast<std::int32_t>(c->Color()));
  } else if (n == "!SETENABLED") {
    c->SetEnabled(GetBoolean(arg()));
  } else if (n == "!GETENABLED") {
    SetBoolean(res, c->Enabled());
  } else if (n == "!SETVISIBLE") {
    c->SetVisible(GetBoolean(arg()));
  } else if (n == "!GETVISIBLE") {
    SetBoolean(res, c->Visible());
  } else if (n == "!SETLEFT") {
    c->SetLeft(GetInteger(arg()));
  } else if (n == "!SETTOP") {
    c->SetTop(GetInteger(arg()));
  } else if (n == "!SETWIDTH") {
    c->SetWidth(GetInteger(arg()));
  } else if (n == "!SETHEIGHT") {
    c->SetHeight(GetInteger(arg()));
  } else if (n == "!GETLEFT") {
    SetInteger(res, c->Left());
  } else if (n == "!GETTOP") {
    SetInteger(res, c->Top());
  } else if (n == "!GETWIDTH") {
    SetInteger(res, c->Width());
  } else if (n == "!GETHEIGHT") {
    SetInteger(res, c->Height());
  } else if (n == "!GETFONTNAME") {
    SetString(res, font.Name);
  } else if (n == "!GETFONTSIZE") {
    SetInteger(res, font.Size);
  } else if (n == "!GETFONTCOLOR") {
    SetInteger(res, static_cast<std::int32_t>(font.Color));
  } else if (n == "!GETFONTSTYLE") {
    SetInteger(res, static_cast<std::int32_t>(font.Style & 15u));
  } else if (n == "!SETFONTNAME" || n == "!SETFONTSIZE" || n == "!SETFONTCOLOR" || n == "!SETFONTSTYLE") {
    if (n == "!SETFONTNAME") font.Name = GetString(arg());
    else if (n == "!SETFONTSIZE") font.Size = GetInteger(arg());
    else if (n == "!SETFONTCOLOR") font.Color = static_cast<std::uint32_t>(GetInteger(arg()));
    else font.Style = static_cast<unsigned>(GetInteger(arg())) & 15u;
    c->SetFont(font);
  }
  return 0;
}

// Calls TControl.Create with Self and the parent after a constructor made the
// control; the control is released again when that refuses.
int InheritedCreate(TScPasScript* e, TProcedure* proc, TCreatedClass* obj, TScVariant* parent,
                    platform::Control* control) {
  TProcedure* inh = e->GetInheritedProc(proc);
  TSCSClassType* tcontrol = ClassNamed(e, "TCONTROL");
  if (!inh || !tcontrol) return 3;
  TVariableList list;
  TScVariant* self = e->NewValue(obj->ClassType->Type);
  self->Ref1 = obj;
  VM_Add(list, self, "SELF");
  TScVariant* p = e->NewValue(tcontrol->Type);
  if (parent) e->Perform(p, parent, PtSet);
  VM_Add(list, p, "APARENT");
  TScVariant* r = e->RunScriptProc(inh, list);
  DestroyCajVariant(r);
  VM_Clear(list);
  const int code = e->GetErrorCode();
  if (code != 0) {
    TScVariant* slot = ControlSlot(e, obj, tcontrol);
    if (slot) slot->Ref1 = nullptr;
    delete control;
  }
  return code;
}

platform::Control* StoreControl(TScPasScript* e, TCreatedClass* obj, TSCSClassType* cls, platform::Control* c) {
  TScVariant* slot = ControlSlot(e, obj, cls);
  if (!slot) {
    delete c;
    return nullptr;
  }
  slot->Ref1 = c;
  slot->Ref2 = &gFormsTag;
  c->SetTag(reinterpret_cast<std::intptr_t>(obj));
  return c;
}

int FormProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  TCreatedClass* obj = SelfOf(params);
  const std::string& n = proc->Name;
  if (n == "!CREATE") {
    if (!obj) return kErrNotCreated;
    auto* f = static_cast<platform::Form*>(StoreControl(e, obj, proc->ClassType, new platform::Form(nullptr)));
    if (!f) return kErrNotSupported;
    const int code = InheritedCreate(e, proc, obj, nullptr, f);
    if (code != 0) return code;
    f->OnCloseQuery = [e](platform::Component* s, bool& canClose) {
      TScVariant* v = e->NewValue(e->tBoolean);
      v->N.u8 = canClose ? 1 : 0;
      Dispatch(e, s, "FONCLOSEQUERY", v, "CANCLOSE");
      canClose = v->N.u8 != 0;
      DestroyCajVariant(v);
    };
    BindEvents(e, f, true, true, false, true);
    return 0;
  }
  TScVariant* slot = ControlSlot(e, obj, proc->ClassType);
  if (!slot) return kErrNotSupported;
  auto* f = dynamic_cast<platform::Form*>(NativeOf(slot));
  if (!f) return kErrNotSupported;
  auto arg = [&]() { return VM_Get2(*params, 1); };
  if (n == "!CLOSE") {
    f->Close();
  } else if (n == "!CENTER") {
    f->Center();
  } else if (n == "!GETCAPTION") {
    SetString(res, f->Caption());
  } else if (n == "!SETCAPTION") {
    f->SetCaption(GetString(arg()));
  } else if (n == "!GETCOLOR") {
    SetInteger(res, static_cast<std::int32_t>(f->Color()));
  } else if (n == "!SETCOLOR") {
    f->SetColor(static_cast<std::uint32_t>(GetInteger(arg())));
  } else if (n == "!SETBORDERSTYLE") {
    using platform::BorderStyle;
    switch (GetInteger(arg())) {
      case 0: f->SetBorderStyle(BorderStyle::bsNone); break;
      case 1: f->SetBorderStyle(BorderStyle::bsSingle); break;
      case 2: f->SetBorderStyle(BorderStyle::bsDialog); break;
      case 3: f->SetBorderStyle(BorderStyle::bsSizeable); break;
      default: break;
    }
  } else if (n == "!GETBORDERSTYLE") {
    using platform::BorderStyle;
    const BorderStyle s = f->GetBorderStyle();
    SetInteger(res, s == BorderStyle::bsSingle ? 1 : s == BorderStyle::bsDialog ? 2 : s == BorderStyle::bsSizeable ? 3 : 0);
  } else if (n == "!SETBORDERICONS") {
    f->SetBorderIcons(static_cast<unsigned>(GetInteger(arg())) & 7u);
  } else if (n == "!GETBORDERICONS") {
    SetInteger(res, static_cast<std::int32_t>(f->BorderIcons() & 7u));
  } else if (n == "!SETACTIVECONTROL") {
    TScVariant* a = arg();
    auto* other = KindOf(a) == vkClass ? static_cast<TCreatedClass*>(a->Ref1) : nullptr;
    platform::Control* c = NativeOf(ControlSlot(e, other, ClassNamed(e, "TCONTROL")));
    if (!c || dynamic_cast<platform::Label*>(c)) return kErrNotSupported;
    f->SetActiveControl(c);
  }
  return 0;
}

int StdControlProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  TCreatedClass* obj = SelfOf(params);
  const std::string& n = proc->Name;
  const std::string& cls = proc->ClassType && proc->ClassType->Type ? proc->ClassType->Type->Ident : std::string();
  if (n == "!CREATE") {
    if (!obj) return kErrNotCreated;
    platform::Control* c = nullptr;
    if (cls == "TBUTTON") c = new platform::Button(nullptr);
    else if (cls == "TEDIT") c = new platform::Edit(nullptr);
    else if (cls == "TLABEL") c = new platform::Label(nullptr);
    else if (cls == "TCHECKBOX") c = new platform::CheckBox(nullptr);
    else if (cls == "TMEMO") c = new platform::Memo(nullptr);
    else return 3;
    // The size a control of its kind has when the script gives none (the
    // label fits itself to its caption).
    if (cls == "TBUTTON") c->SetBounds(0, 0, 75, 25);
    else if (cls == "TEDIT") c->SetBounds(0, 0, 121, 21);
    else if (cls == "TCHECKBOX") c->SetBounds(0, 0, 97, 17);
    else if (cls == "TMEMO") c->SetBounds(0, 0, 185, 89);
    if (!StoreControl(e, obj, proc->ClassType, c)) return kErrNotSupported;
    const int code = InheritedCreate(e, proc, obj, VM_Get2(*params, 1), c);
    if (code != 0) return code;
    const bool edit = cls == "TEDIT" || cls == "TMEMO";
    BindEvents(e, c, true, edit || cls == "TLABEL", edit, edit || cls == "TBUTTON");
    return 0;
  }
  TScVariant* slot = ControlSlot(e, obj, proc->ClassType);
  platform::Control* c = NativeOf(slot);
  if (!c) return kErrNotSupported;
  TScVariant* a = VM_Get2(*params, 1);
  auto* button = dynamic_cast<platform::Button*>(c);
  auto* edit = dynamic_cast<platform::Edit*>(c);
  auto* memo = dynamic_cast<platform::Memo*>(c);
  auto* check = dynamic_cast<platform::CheckBox*>(c);
  if (n == "!GETCAPTION") SetString(res, c->Caption());
  else if (n == "!SETCAPTION") c->SetCaption(GetString(a));
  else if (n == "!GETTEXT") SetString(res, memo ? memo->AllText() : c->Text());
  else if (n == "!SETTEXT") memo ? memo->SetAllText(GetString(a)) : c->SetText(GetString(a));
  else if (n == "!GETCANCEL" && button) SetBoolean(res, button->Cancel());
  else if (n == "!SETCANCEL" && button) button->SetCancel(GetBoolean(a));
  else if (n == "!GETDEFAULT" && button) SetBoolean(res, button->Default());
  else if (n == "!SETDEFAULT" && button) button->SetDefault(GetBoolean(a));
  else if (n == "!GETCHECKED" && check) SetBoolean(res, check->Checked());
  else if (n == "!SETCHECKED" && check) check->SetChecked(GetBoolean(a));
  else if (n == "!GETREADONLY") SetBoolean(res, edit ? edit->ReadOnly() : memo ? memo->ReadOnly() : false);
  else if (n == "!SETREADONLY") {
    if (edit) edit->SetReadOnly(GetBoolean(a));
    else if (memo) memo->SetReadOnly(GetBoolean(a));
  }
  return 0;
}

int ProcessMessagesProc(TScPasScript* e, void*, TProcedure* proc, TVariableList*, TScVariant*) {
  if (proc->Name != "PROCESSMESSAGES") return 3;
  platform::Application::ProcessMessages();
  return e->GetErrorCode();
}

void AddConstant(TScPasScript* e, const char* name, int value) {
  if (TScVariant* v = e->AddVariable(name, "Integer", true)) SetInteger(v, value);
}

std::string ControlClass(const char* props) {
  return std::string("class(TControl) private ") + props;
}

}  // namespace

void RegisterFormsLibrary(TScPasScript* e) {
  AddConstant(e, "fsBold", 1);
  AddConstant(e, "fsItalic", 2);
  AddConstant(e, "fsUnderline", 4);
  AddConstant(e, "fsStrikeOut", 8);
  e->AddType("TNotifyEvent", "procedure(Sender: TObject);");
  e->AddType("TCloseQueryEvent", "procedure(Sender: TObject; Var CanClose: Boolean);");
  e->AddType("TKeyPressEvent", "procedure(Sender: TObject; var Key: Char);");
  e->AddClass("TControl",
              "class private FParent: TControl;"
              " protected FOnKeyPress: TKeyPressEvent; FOnCloseQuery: TCloseQueryEvent;"
              " FOnChange, FOnClick, FOnDblClick: TNotifyEvent; FControl: ResourcePointer;"
              " procedure SetEnabled(B: Boolean); virtual; function GetEnabled: Boolean; virtual;"
              " procedure SetColor(I: Longint); virtual; function GetColor: Longint; virtual;"
              " procedure SetLeft(I: Integer); virtual; procedure SetTop(I: Integer); virtual;"
              " procedure SetWidth(I: Integer); virtual; procedure SetHeight(I: Integer); virtual;"
              " function GetLeft: Integer; virtual; function GetTop: Integer; virtual;"
              " function GetWidth: Integer; virtual; function GetHeight: Integer; virtual;"
              " function GetVisible: Boolean; virtual; procedure SetVisible(b: Boolean); virtual;"
              " function GetFontName: string; function GetFontSize: Integer; function GetFontColor: Integer;"
              " function GetFontStyle: Byte; procedure SetFontName(s: string); procedure SetFontSize(i: Integer);"
              " procedure SetFontColor(i: Integer); procedure SetFontStyle(b: Byte);"
              " public constructor Create(AParent: TControl); procedure SetBounds(Left, Top, Width, Height: Integer);"
              " destructor Destroy; override;"
              " property Color: Longint read GetColor write SetColor; property Parent: TControl read FParent;"
              " property Left: Integer read GetLeft write SetLeft; property Top: Integer read GetTop write SetTop;"
              " property Width: Integer read GetWidth write SetWidth; property Height: Integer read GetHeight write SetHeight;"
              " property Visible: Boolean read GetVisible write SetVisible;"
              " property OnClick: TNotifyEvent read FOnClick write FOnClick;"
              " property OnKeyPress: TKeyPressEvent read FOnKeyPress write FOnKeyPress;"
              " property OnChange: TNotifyEvent read FOnChange write FOnChange;"
              " property OnDblClick: TNotifyEvent read FOnDblClick write FOnDblClick;"
              " property OnCloseQuery: TCloseQueryEvent read FOnCloseQuery write FOnCloseQuery;"
              " property FontName: string read GetFontName write SetFontName;"
              " property FontSize: Integer read GetFontSize write SetFontSize;"
              " property FontColor: Integer read GetFontColor write SetFontColor;"
              " property FontStyle: Byte read GetFontStyle write SetFontStyle;"
              " property Enabled: Boolean read GetEnabled write SetEnabled; end",
              ControlProc);
  e->AddFunction(ProcessMessagesProc, "procedure ProcessMessages;", nullptr);
  AddConstant(e, "bsNone", 0);
  AddConstant(e, "bsSingle", 1);
  AddConstant(e, "bsDialog", 2);
  AddConstant(e, "bsSizeable", 3);
  AddConstant(e, "BiSystemMenu", 1);
  AddConstant(e, "biMinimize", 2);
  AddConstant(e, "biMaximize", 4);
  e->AddClass("TForm",
              "class(TControl) protected function GetBorderIcons: Byte; procedure SetBorderIcons(b: Byte);"
              " procedure SetBorderStyle(b: Byte); function GetBorderStyle: Byte; procedure SetColor(I: Integer);"
              " function GetColor: Integer; function GetCaption: string; procedure SetCaption(s: string);"
              " public constructor Create; procedure Close; procedure Center; procedure SetActiveControl(c: TControl);"
              " property Color: Integer read GetColor write SetColor;"
              " property BorderStyle: Byte read GetBorderStyle write SetBorderStyle;"
              " property BorderIcons: Byte read GetBorderIcons write SetBorderIcons;"
              " property Caption: string read GetCaption write SetCaption; end",
              FormProc);
}

void RegisterStdControlsLibrary(TScPasScript* e) {
  e->AddClass("TBUTTON",
              ControlClass("function GetCaption: string; procedure SetCaption(s: string);"
                           " function GetCancel: Boolean; procedure SetCancel(b: Boolean);"
                           " function GetDefault: Boolean; procedure SetDefault(b: Boolean);"
                           " public constructor Create(AParent: TControl);"
                           " property Caption: string read GetCaption write SetCaption;"
                           " property Cancel: Boolean read GetCancel write SetCancel;"
                           " property Default: Boolean read GetDefault write SetDefault; end"),
              StdControlProc);
  e->AddClass("TEDIT",
              ControlClass("function GetText: string; procedure SetText(s: string);"
                           " function GetReadOnly: Boolean; procedure SetReadOnly(b: Boolean);"
                           " public constructor Create(AParent: TControl);"
                           " property Text: string read GetText write SetText;"
                           " property ReadOnly: Boolean read GetReadOnly write SetReadOnly; end"),
              StdControlProc);
  e->AddClass("TLABEL",
              ControlClass("function GetCaption: string; procedure SetCaption(s: string);"
                           " public constructor Create(AParent: TControl);"
                           " property Caption: string read GetCaption write SetCaption; end"),
              StdControlProc);
  e->AddClass("TCHECKBOX",
              ControlClass("function GetCaption: string; procedure SetCaption(s: string);"
                           " function GetChecked: Boolean; procedure SetChecked(b: Boolean);"
                           " public constructor Create(AParent: TControl);"
                           " property Caption: string read GetCaption write SetCaption;"
                           " property Checked: Boolean read GetChecked write SetChecked; end"),
              StdControlProc);
  e->AddClass("TMEMO",
              ControlClass("function GetText: string; procedure SetText(s: string);"
                           " function GetReadonly: Boolean; procedure SetReadonly(b: Boolean);"
                           " public constructor Create(AParent: TControl);"
                           " property Text: string read GetText write SetText;"
                           " property Readonly: Boolean read GetReadonly write SetReadonly; end"),
              StdControlProc);
}

platform::Control* GetControl(TScPasScript* e, TScVariant* object) {
  object = GetVarLink(object);
  auto* obj = KindOf(object) == vkClass ? static_cast<TCreatedClass*>(object->Ref1) : nullptr;
  return NativeOf(ControlSlot(e, obj, ClassNamed(e, "TCONTROL")));
}

platform::Component* AddTObjectFreeProc(TScPasScript* e, platform::Component* object) {
  e->AddResource([](void*, void* data) { delete static_cast<platform::Component*>(data); }, object);
  return object;
}

}  // namespace qz::script
