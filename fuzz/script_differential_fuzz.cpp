// Runs each input as a script both ways the engine has, compiled and by
// walking the tokens, and stops (abort) where the two give different
// output, error code, error text or position, or different globals. The
// first byte chooses what the rest is: odd, a script text as it stands;
// even, the seed of a generated program (loops, calls, arrays, records and
// texts, some failing on a later pass; with the byte's second bit, else-if
// chains and texts copied and compared too). Runs that end on a resource bound
// (steps, nesting, the host stack: error -32758) are not compared, as the
// two ways spend those differently.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/engine/script_random_programs.h"
#include "script/engine/script_test_host.h"

namespace {

struct Outcome {
  int Code = 0;
  int Pos = 0;
  std::string Text, Output, Globals;
};

Outcome RunOneWay(const std::string& text, bool compiled) {
  qz::script::TestHost host;
  host.Engine.CompileExpressions = compiled;
  host.Engine.SetStepLimit(20000);
  Outcome out;
  out.Code = host.Run(text);
  out.Pos = host.Engine.GetErrorPos();
  out.Text = host.Engine.GetErrorString();
  out.Output = host.Output;
  for (const qz::script::TSCNamedVariable& slot : host.Engine.Variables) {
    qz::script::TScVariant* v = slot.Value;
    if (!v || !v->VType) continue;
    const int kind = v->VType->Kind;
    if (kind < qz::script::vkByte || kind > qz::script::vkBoolean) continue;
    out.Globals += slot.Name + "=" + qz::script::GetString(v) + ":";
    // a real's bits too (its printed digits may hide a last bit)
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v->N);
    for (std::size_t i = 0; i < 10; ++i) out.Globals += static_cast<char>('a' + (bytes[i] & 15));
    out.Globals += ' ';
  }
  host.Engine.Cleanup();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text;
  if (data[0] & 1) {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    std::uint64_t seed = 1469598103934665603ull;  // FNV-1a over the rest
    for (std::size_t i = 1; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ull;
    text = qz::script::MakeRandomScriptProgram(seed, (data[0] & 2) != 0);
  }
  const Outcome walked = RunOneWay(text, false);
  const Outcome compiled = RunOneWay(text, true);
  if (walked.Code == -32758 || compiled.Code == -32758) return 0;
  if (walked.Code != compiled.Code || walked.Pos != compiled.Pos || walked.Text != compiled.Text ||
      walked.Output != compiled.Output || walked.Globals != compiled.Globals) {
    std::fprintf(stderr, "compiled and walked differ: code %d/%d at %d/%d\n%s\n---\n%s\n---\n%s\n", compiled.Code,
                 walked.Code, compiled.Pos, walked.Pos, text.c_str(), compiled.Output.c_str(), walked.Output.c_str());
    std::abort();
  }
  return 0;
}
