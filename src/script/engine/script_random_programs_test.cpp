// Programs made by a seeded generator, run compiled, walking the tokens and
// as the program's host runs them: the compiled ways must give what the
// token walk gives (output, variables bit for bit, error code, text and
// position, the statements announced to the host).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/engine/script_random_programs.h"
#include "script/engine/script_test_host.h"

namespace qz::script {
namespace {

// The numbers and texts of the globals, bit for bit.
std::string RandomProgramGlobals(const TScPasScript& engine) {
  std::string out;
  for (const TSCNamedVariable& slot : engine.Variables) {
    const TScVariant* v = slot.Value;
    if (!v || !v->VType) continue;
    const int kind = v->VType->Kind;
    const std::size_t size = kind == vkSingle || kind == vkLongInt ? 4
                             : kind == vkReal || kind == vkDouble || kind == vkComp ? 8
                             : kind == vkExtended ? 10
                             : 0;
    out += slot.Name + ":" + std::to_string(kind) + "=";
    if (kind == vkBoolean || size == 0) out += GetString(const_cast<TScVariant*>(v));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v->N);
    for (std::size_t i = 0; i < size; ++i) {
      out += "0123456789abcdef"[bytes[i] >> 4];
      out += "0123456789abcdef"[bytes[i] & 15];
    }
    out += ' ';
  }
  return out;
}

struct RandomRun {
  int Code = 0;
  int ErrorPos = 0;
  std::string ErrorText, Output, Globals;
  std::vector<int> Lines;
};

enum class RandomWay { Walked, Compiled, Quiet, Hosted };

RandomRun RunRandomProgram(const std::string& text, RandomWay way) {
  TestHost host;
  RandomRun run;
  host.Engine.CompileExpressions = way != RandomWay::Walked;
  int lines = 0;
  if (way == RandomWay::Walked || way == RandomWay::Compiled) {
    host.Engine.OnRunLine = [&run](void*, TScPasScript*, int pos) {
      run.Lines.push_back(pos);
      return 0;
    };
  } else if (way == RandomWay::Hosted) {
    host.Engine.OnRunLine = [&](void*, TScPasScript* e, int pos) {
      run.Lines.push_back(pos);
      if (++lines % 3 == 0) e->ValuesMayHaveChanged();
      return 0;
    };
    host.Engine.RunLineKeepsValues = true;
    host.Engine.MemoryLimit = std::size_t{1} << 30;
  }
  run.Code = host.Run(text);
  run.ErrorPos = host.Engine.GetErrorPos();
  run.ErrorText = host.Engine.GetErrorString();
  run.Output = host.Output;
  run.Globals = RandomProgramGlobals(host.Engine);
  return run;
}

// What one program gives each way, compared with the token walk; returns
// false (after reporting) on the first difference.
bool SameEveryWay(const std::string& text, std::uint32_t seed) {
  const RandomRun walked = RunRandomProgram(text, RandomWay::Walked);
  for (RandomWay way : {RandomWay::Compiled, RandomWay::Quiet, RandomWay::Hosted}) {
    const RandomRun other = RunRandomProgram(text, way);
    const char* name = way == RandomWay::Compiled ? "compiled" : way == RandomWay::Quiet ? "quiet" : "hosted";
    bool same = other.Code == walked.Code && other.ErrorPos == walked.ErrorPos &&
                other.ErrorText == walked.ErrorText && other.Output == walked.Output &&
                other.Globals == walked.Globals;
    if (way != RandomWay::Quiet) same = same && other.Lines == walked.Lines;
    if (!same) {
      ADD_FAILURE() << "seed " << seed << ", " << name << " differs from the token walk\n"
                    << text << "\ncode " << other.Code << " / " << walked.Code << ", at " << other.ErrorPos << " / "
                    << walked.ErrorPos << ": " << other.ErrorText << " / " << walked.ErrorText << "\noutput\n"
                    << other.Output << "---- walked\n"
                    << walked.Output << "globals\n"
                    << other.Globals << "\n"
                    << walked.Globals << "\nlines " << other.Lines.size() << " / " << walked.Lines.size();
      return false;
    }
  }
  return true;
}

TEST(ScriptRandomPrograms, CompiledWaysGiveWhatTheTokenWalkGives) {
  int loaded = 0, failedAtRun = 0, total = 0;
  // Seeds 1 to 300, and seeds of longer searches that found a fault (1663:
  // a gathered append whose term calls a function that gathers its own).
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) seeds.push_back(seed);
  for (std::uint32_t seed : {1663u}) seeds.push_back(seed);
  // Seeds 1 to 200 again with else-if chains and texts copied and compared
  // (told apart from the others by kChains).
  constexpr std::uint32_t kChains = 1u << 31;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) seeds.push_back(seed | kChains);
  for (std::uint32_t seed : seeds) {
    const std::string text = MakeRandomScriptProgram(seed & ~kChains, (seed & kChains) != 0);
    ++total;
    TestHost probe;
    probe.Engine.CompileExpressions = false;
    probe.Engine.SetText(text);
    if (probe.Engine.GetErrorCode() == 0) {
      ++loaded;
      probe.Engine.RunScript();
      if (probe.Engine.GetErrorCode() != 0) ++failedAtRun;
    }
    if (!SameEveryWay(text, seed)) break;
  }
  // The generator makes programs the engine runs, and some of them fail on
  // a later pass: both are needed for the comparison to mean anything.
  EXPECT_GE(loaded * 10, total * 9) << "programs the loader refused";
  EXPECT_GE(failedAtRun * 10, total) << "too few programs end with a run-time error";
  EXPECT_GE((total - failedAtRun) * 10, total * 3) << "too few programs run to their end";
}

}  // namespace
}  // namespace qz::script
