#include "cam/mill/mill_post.h"

#include <cmath>
#include <algorithm>
#include <cctype>
#include <string_view>
#include <cstring>
#include <iterator>

#include "cam/cam_state.h"
#include "platform/binary_stream.h"
#include "platform/numbers.h"
#include "platform/text_cp932.h"

namespace qz {

std::string MillPost::Check() const {
  if (image_.size() != kSize) return "size";
  if (std::memcmp(image_.data(), kMagic, sizeof kMagic) != 0) return "magic";
  const int digits = Digits();
  if (digits != 0 && (digits < 2 || digits > 4)) return "digits";
  if (AtcMode() > 2) return "ATC mode";
  for (const std::size_t at : {3045u, 3046u, 3051u, 3052u, 3055u, 3057u})
    if (image_[at] > 1) return "flag";
  for (const double v : {InitZ(), ApHight(), Allowance()})
    if (!std::isfinite(v) || std::fabs(v) > 10000) return "heights";
  for (int slot = 0; slot < kToolCount; ++slot) {
    const double d = Dia(slot);
    if (!std::isfinite(d) || !std::isfinite(HelicalFac(slot)) || !std::isfinite(ZStep(slot)) ||
        !std::isfinite(XYStep(slot)))
      return "tool";
  }
  // Process slots: only the counted steps are values; a step drills from
  // its R point down to its end Z with one of the post's tools.
  const auto height = [](double v) { return std::isfinite(v) && std::fabs(v) <= 10000; };
  for (int slot = 0; slot < kProcessCount; ++slot) {
    if (ProcessStepCount(slot) > kProcessSteps) return "process";
    for (const HoleProcessStep& s : ProcessSteps(slot))
      if (s.Tool < 1 || s.Tool > kToolCount || !height(s.EndZ) || !height(s.RPoint) || !height(s.ZStep) ||
          s.ZStep < 0 || s.EndZ > s.RPoint)
        return "process";
  }
  return "";
}

HoleProcessStep MillPost::ProcessStep(int slot, int step) const {
  const std::size_t b = StepBase(slot, step);
  return {U16(b), Double(b + 8), Double(b + 16), Double(b + 24)};
}

std::vector<HoleProcessStep> MillPost::ProcessSteps(int slot) const {
  std::vector<HoleProcessStep> steps;
  const int n = std::min(ProcessStepCount(slot), kProcessSteps);
  for (int i = 0; i < n; ++i) steps.push_back(ProcessStep(slot, i));
  return steps;
}

void MillPost::SetProcessSteps(int slot, const std::vector<HoleProcessStep>& steps) {
  const int n = std::min(static_cast<int>(steps.size()), kProcessSteps);
  SetU8(ProcessBase(slot) + 32, n);
  for (int i = 0; i < n; ++i) {
    const std::size_t b = StepBase(slot, i);
    const HoleProcessStep& s = steps[static_cast<std::size_t>(i)];
    SetU16(b, s.Tool);
    SetDouble(b + 8, s.EndZ);
    SetDouble(b + 16, s.RPoint);
    SetDouble(b + 24, s.ZStep);
  }
}

int MillPost::FindProcess(const std::string& name) const {
  if (name.empty()) return -1;
  for (int slot = 0; slot < kProcessCount; ++slot)
    if (ProcessName(slot) == name) return slot;
  return -1;
}

bool MillPost::HasProcesses() const {
  for (int slot = 0; slot < kProcessCount; ++slot)
    if (image_[ProcessBase(slot)] != 0) return true;
  return false;
}

bool MillPost::Load(const std::string& path, std::string& error) {
  std::string data;
  return ReadPostFile(path, data, error) && LoadBytes(data, path, error);
}

bool MillPost::LoadBytes(const std::string& data, const std::string& name, std::string& error) {
  bool taken = false, upgraded = false;
  MillPost candidate;
  candidate.image_ = TakeImage(data, kMagic, kOldMagic, 0, kHeaderSize, taken, upgraded);
  if (!taken) {
    error = name + platform::Jp(" はMILL定義ファイルではありません。");
    return false;
  }
  if (!candidate.Check().empty()) {
    error = name + platform::Jp(" は壊れています。");
    return false;
  }
  image_ = std::move(candidate.image_);
  upgraded_ = upgraded;
  return true;
}
MillPost MakeDefaultMillPost() {
  MillPost p;
  std::copy(std::begin(MillPost::kMagic), std::end(MillPost::kMagic), p.Image().begin());
  p.SetParmC(0, "G17G40G49G80");
  p.SetParmD(0, "M05");
  p.SetParmD(1, "M09");
  const char* const materials[] = {"S45C", "SS400", "SUS304", "A5052", "FC250"};
  for (int i = 0; i < 5; ++i) p.SetMaterialName(i, materials[i]);
  p.SetDouble(2952, 100.0);  // initial point Z
  p.SetDouble(2960, 3.0);    // approach height
  p.SetDouble(2968, 0.0);    // finishing allowance
  p.SetU8(3046, 1);          // decimal point
  p.SetU8(3049, 0);          // ATC standard
  p.SetU8(3053, 3);          // three digits
  // Tools 1-20: flat end mills of 1 to 20 mm.
  for (int n = 1; n <= 20; ++n) {
    const int slot = n - 1;
    const std::size_t b = p.ToolBase(slot);
    p.SetU8(b, 1);
    p.SetText(b + 1, 23, "D" + std::to_string(n) + " END MILL");
    p.SetDouble(b + 24, n);
    p.SetU16(b + 58, n);
    p.SetU16(b + 60, n);
    p.SetU16(b + 62, n);
    p.SetU16(b + 64, 8);
    const double speeds[5] = {8000, 9000, 6000, 12000, 7000};
    const double feeds[5] = {600, 700, 400, 1000, 500};
    for (int m = 0; m < 5; ++m) {
      p.SetU16(b + 88 + 2 * static_cast<std::size_t>(m), static_cast<int>(std::min(20000.0, speeds[m] * 10 / (n + 9))));
      p.SetU16(b + 108 + 2 * static_cast<std::size_t>(m), static_cast<int>(feeds[m] * (n + 4) / 14));
    }
    p.SetDouble(b + 128, 1.0);
    p.SetU16(b + 136, 30);
    p.SetDouble(b + 144, std::max(0.5, n / 2.0));
    p.SetDouble(b + 152, n * 0.6);
  }
  // Tools 31-38: hole tools; the cycle follows the kind (cycle byte 0).
  struct HoleTool {
    int Kind;
    const char* Name;
    double Dia;
    int Speed, Feed, Dwell;
  };
  const HoleTool holeTools[] = {{5, "D3 CENTER DRILL", 3, 2000, 100, 500}, {3, "D3.3 DRILL", 3.3, 2400, 120, 0},
                                {3, "D5 DRILL", 5, 1600, 120, 0},          {3, "D6.8 DRILL", 6.8, 1200, 110, 0},
                                {3, "D8.5 DRILL", 8.5, 950, 100, 0},       {4, "M4 TAP", 4, 500, 350, 0},
                                {7, "D6 REAMER", 6, 400, 80, 0},           {8, "D20 BORING BAR", 20, 800, 60, 0}};
  for (int i = 0; i < 8; ++i) {
    const HoleTool& h = holeTools[i];
    const int n = 31 + i;
    const std::size_t b = p.ToolBase(n - 1);
    p.SetU8(b, h.Kind);
    p.SetText(b + 1, 23, h.Name);
    p.SetDouble(b + 24, h.Dia);
    p.SetU16(b + 58, n);
    p.SetU16(b + 60, n);
    p.SetU16(b + 62, n);
    p.SetU16(b + 64, 8);
    for (int m = 0; m < 5; ++m) {
      p.SetU16(b + 88 + 2 * static_cast<std::size_t>(m), h.Speed);
      p.SetU16(b + 108 + 2 * static_cast<std::size_t>(m), h.Feed);
    }
    p.SetDouble(b + 128, 1.0);
    p.SetU16(b + 136, 100);
    p.SetDouble(b + 144, h.Dia);  // peck step
    p.SetDouble(b + 152, h.Dia * 0.6);
    p.SetU16(b + 168, h.Dwell);
  }
  // Three machining processes of these tools: Z from the reference Z, the
  // drills' peck their own Z step.
  struct Process {
    const char* Name;
    std::vector<HoleProcessStep> Steps;
  };
  const Process processes[] = {
      {"M4 TAP", {{31, -1.5, 3, 0}, {32, -12, 3, 0}, {36, -8, 5, 0}}},
      {"D6 REAMED HOLE", {{31, -2.5, 3, 0}, {33, -15, 3, 0}, {37, -12, 3, 0}}},
      {"D8.5 DRILLED HOLE", {{31, -3, 3, 0}, {35, -20, 3, 0}}},
  };
  for (int i = 0; i < 3; ++i) {
    p.SetProcessName(i, processes[i].Name);
    p.SetProcessSteps(i, processes[i].Steps);
  }
  return p;
}

std::string ToolDisplayName(const MillPost& post, int slot) {
  if (slot < 0 || slot >= MillPost::kToolCount) return "";
  static const char* const kinds[] = {"", "EM ", "BEM ", "DR ", "TAP ", "CD ", "FM ", "RM ", "BB "};
  const int kind = post.ToolKind(slot);
  const std::string prefix = kind >= 0 && kind < 9 ? kinds[kind] : "";
  return prefix + post.ToolSpec(slot);
}

namespace {

// The description as plain ASCII: full-width letters, digits and signs as
// their half-width forms, '×' as 'x', an ideographic space as a space,
// every other character as '#' (nothing a size or pitch is read from).
std::string PlainDescription(const std::string& cp932) {
  const std::string utf8 = platform::Cp932ToUtf8(cp932);
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (cp >= 0xFF01 && cp <= 0xFF5E) out += static_cast<char>(cp - 0xFEE0);
    else if (cp == 0x00D7) out += 'x';
    else if (cp == 0x3000) out += ' ';
    else out += '#';
  }
  return out;
}

}  // namespace

double TapPitch(const MillPost& post, int slot) {
  if (slot < 0 || slot >= MillPost::kToolCount) return 0;
  const std::string text = PlainDescription(post.ToolSpec(slot));
  // The coarse series of ISO metric threads: size and pitch.
  static const double kCoarse[][2] = {
      {1, 0.25},  {1.2, 0.25}, {1.4, 0.3}, {1.6, 0.35}, {1.8, 0.35}, {2, 0.4},   {2.5, 0.45}, {3, 0.5},
      {3.5, 0.6}, {4, 0.7},    {5, 0.8},   {6, 1},      {7, 1},      {8, 1.25},  {10, 1.5},   {12, 1.75},
      {14, 2},    {16, 2},     {18, 2.5},  {20, 2.5},   {22, 2.5},   {24, 3},    {27, 3},     {30, 3.5},
      {33, 3.5},  {36, 4},     {39, 4},    {42, 4.5},   {45, 4.5},   {48, 5},    {52, 5},     {56, 5.5},
      {60, 5.5},  {64, 6}};
  // A plain decimal number at `at` (a decimal point or comma between
  // digits), its end in `end`; false when none.
  const auto digit = [&](std::size_t k) {
    return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
  };
  const auto number = [&](std::size_t at, double& v, std::size_t& end) {
    end = at;
    if (!digit(at)) return false;
    std::string plain;
    bool point = false;
    while (end < text.size()) {
      if (digit(end)) {
        plain += text[end++];
      } else if ((text[end] == '.' || text[end] == ',') && !point && digit(end + 1)) {
        plain += '.';
        point = true;
        ++end;
      } else {
        break;
      }
    }
    return platform::ParseWholeNumber(plain, v);
  };
  const auto spaces = [&](std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 'M' && text[i] != 'm') continue;
    if (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) continue;
    double size = 0;
    std::size_t end = 0;
    if (!number(i + 1, size, end)) continue;
    // The pitch as machinists write it after the size: "M10x1.25",
    // "M8 x 1", "M10 X1.25", "M10-1.25", "M10 P1.25", "M10-P1.25",
    // "M10 1.25", "M10x1,25" (a separator, spaces about it, a P before it).
    std::size_t at = spaces(end);
    bool sign = false;
    if (at < text.size() && (text[at] == 'x' || text[at] == 'X' || text[at] == '*' || text[at] == '-')) {
      sign = text[at] != '-';
      at = spaces(at + 1);
    }
    if (at < text.size() && (text[at] == 'P' || text[at] == 'p') && digit(spaces(at + 1))) at = spaces(at + 1);
    double pitch = 0;
    std::size_t pend = at;
    const bool written = number(at, pitch, pend);
    // A times sign without a pitch after it: not a size to guess from.
    if (sign && !written) return 0;
    // Any other number in the text is one the reader cannot place (a pitch
    // written another way, a second size): the feed is not guessed.
    for (std::size_t k = 0; k < text.size(); ++k)
      if (digit(k) && (k < i || k >= (written ? pend : end))) return 0;
    if (written) return pitch > 0 && pitch < size ? pitch : 0;
    for (const auto& c : kCoarse)
      if (std::fabs(c[0] - size) < 1e-9) return c[1];
    return 0;
  }
  return 0;
}

MillPost& MillPostImage() { return CamRunValue<MillPost, struct MillPostTag>(); }

int HoleCycleCode(const MillPost& post, int slot) {
  const int own = post.Image()[post.ToolBase(slot) + 167];
  for (const int c : {73, 81, 82, 83, 84, 85, 86, 89})
    if (own == c) return c;
  switch (post.ToolKind(slot)) {
    case 3: return 83;  // drill: pecking
    case 4: return 84;  // tap
    case 5: return 82;  // centre drill: dwell at the bottom
    case 7: return 85;  // reamer: feed out
    case 8: return 86;  // boring bar: spindle stop, rapid out
    default: return 81;
  }
}

}  // namespace qz
