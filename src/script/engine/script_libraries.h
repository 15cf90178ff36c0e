#pragma once
// Libraries a host registers into a loading script (normally from OnUses for
// the unit SYSTEM), beside RegisterStdLib and RegisterExceptionLib.
#include <string>
#include <vector>

#include "script/engine/script_engine.h"

namespace platform {
class Component;
class Control;
}

namespace qz::script {

/// TDateTime and EncodeDate ... StrToDateTimeDef. Dates are written and read
/// as yyyy/mm/dd and times as h:nn:ss (the Japanese system formats).
void RegisterDateTimeLib(TScPasScript* engine);
/// The StringList class, its lists released at Cleanup.
void RegisterStringList(TScPasScript* engine);
/// The native list of a script StringList object, or nullptr.
std::vector<std::string>* GetStringList(TScPasScript* engine, TScVariant* object);

/// Font-style and border constants, the event types, TControl, TForm and
/// ProcessMessages. Register before RegisterStdControlsLibrary.
void RegisterFormsLibrary(TScPasScript* engine);
/// TBUTTON, TEDIT, TLABEL, TCHECKBOX and TMEMO (all derived from TControl).
void RegisterStdControlsLibrary(TScPasScript* engine);
/// The platform control of a script object derived from TControl, or nullptr.
platform::Control* GetControl(TScPasScript* engine, TScVariant* object);
/// Makes a platform object a resource of the run: released at Cleanup.
platform::Component* AddTObjectFreeProc(TScPasScript* engine, platform::Component* object);

}  // namespace qz::script
