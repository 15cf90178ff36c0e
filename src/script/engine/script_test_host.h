#pragma once
// A small host for the engine's tests, fuzz target and benchmark: registers
// the standard library (with the maths functions), the exception, date-time
// and string-list libraries, the forms and controls libraries,
// and a WriteLn(s: string) that collects output lines.
#include <string>

#include "script/engine/script_engine.h"
#include "script/engine/script_libraries.h"

namespace qz::script {

struct TestHost {
  TScPasScript Engine;
  std::string Output;
  bool ExceptionLib = true;
  bool NoMath = false;
  bool Forms = true;

  TestHost() : Engine(this) {
    Engine.OnUses = [](void* id, TScPasScript* e, const std::string& unit) -> int {
      auto* host = static_cast<TestHost*>(id);
      if (unit != "SYSTEM") return 0;  // other units (SysUtils of the oracle programs) bring nothing
      RegisterStdLib(e, host->NoMath);
      if (host->ExceptionLib) RegisterExceptionLib(e);
      RegisterDateTimeLib(e);
      RegisterStringList(e);
      if (host->Forms) {
        RegisterFormsLibrary(e);
        RegisterStdControlsLibrary(e);
      }
      e->AddFunction(
          [](TScPasScript*, void* hid, TProcedure*, TVariableList* params, TScVariant*) -> int {
            static_cast<TestHost*>(hid)->Output += GetString(VM_Get2(*params, 0)) + "\n";
            return 0;
          },
          "procedure WriteLn(s: string)", nullptr);
      return 0;
    };
  }

  /// Loads and runs; returns the error code (0 on success).
  int Run(const std::string& text) {
    Output.clear();
    Engine.SetText(text);
    if (Engine.GetErrorCode() != 0) return Engine.GetErrorCode();
    Engine.RunScript();
    return Engine.GetErrorCode();
  }
};

}  // namespace qz::script
