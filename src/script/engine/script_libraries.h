#pragma once
// Libraries a host registers into a loading script (normally from OnUses for
// the unit SYSTEM), beside RegisterStdLib and RegisterExceptionLib.
#include <string>
#include <vector>

#include "script/engine/script_engine.h"

namespace qz::script {

/// TDateTime and EncodeDate ... StrToDateTimeDef. Dates are written and read
/// as yyyy/mm/dd and times as h:nn:ss (the Japanese system formats).
void RegisterDateTimeLib(TScPasScript* engine);
/// The StringList class, its lists released at Cleanup.
void RegisterStringList(TScPasScript* engine);
/// The native list of a script StringList object, or nullptr.
std::vector<std::string>* GetStringList(TScPasScript* engine, TScVariant* object);

}  // namespace qz::script
