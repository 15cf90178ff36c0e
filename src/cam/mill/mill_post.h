#pragma once
// The milling post file (.MP8): a fixed image of 764,920 bytes, a 3,064-byte
// header, 1024 tool records of 176 bytes and 1024 machining-process slots of
// 568 bytes. The fields are read and written
// in place at their offsets (little-endian), so a file keeps every byte this
// program does not interpret. The layout: src/cam/post_files.md.
#include <cstdint>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/post_image.h"

namespace qz {

/// One step of a machining process: a hole tool with its end Z and R point
/// (both from the reference Z) and its peck (0: the tool's own Z step).
struct HoleProcessStep {
  int Tool = 0;  ///< tool number, counted from 1
  double EndZ = 0;
  double RPoint = 0;
  double ZStep = 0;
};

class MillPost : public PostImage {
 public:
  static constexpr std::size_t kSize = 764920;
  static constexpr std::size_t kHeaderSize = 3064;
  static constexpr std::size_t kToolSize = 176;
  static constexpr int kToolCount = 1024;
  static constexpr int kMaterials = 10;
  /// The machining-process slots after the tool records: a name of 32
  /// bytes, the step count at 32 and up to 16 steps of 32 bytes from 40.
  static constexpr std::size_t kProcessBase = kHeaderSize + kToolSize * kToolCount;
  static constexpr std::size_t kProcessSize = 568;
  static constexpr int kProcessCount = 1024;
  static constexpr int kProcessSteps = 16;
  static constexpr std::size_t kProcessNameSize = 32;
  /// The first 16 bytes of a post of this version, and of the older one
  /// that is upgraded when read.
  static constexpr char kMagic[16] = "QZMIL POST V8.0";
  static constexpr char kOldMagic[16] = "QZMIL POST V7.3";

  MillPost() : PostImage(kSize) {}

  /// Reads `path`; false with a message (UTF-8) for a file that cannot be
  /// read, is no post of this size and magic, or holds values no post has.
  /// An older post (its magic, the header and any number of whole or part
  /// tool records) is upgraded: its bytes keep their offsets, the rest is
  /// zero (Upgraded() tells).
  bool Load(const std::string& path, std::string& error);
  /// The same for bytes already read (`name` heads the message).
  bool LoadBytes(const std::string& data, const std::string& name, std::string& error);
  /// Checks the values of an image: "" when it is usable, else why not.
  std::string Check() const;

  // Header.
  std::string ParmC(int line) const { return Text(1316 + 65 * line, 65); }
  std::string ParmD(int line) const { return Text(1966 + 65 * line, 65); }
  void SetParmC(int line, const std::string& s) { SetText(1316 + 65 * line, 65, s); }
  void SetParmD(int line, const std::string& s) { SetText(1966 + 65 * line, 65, s); }
  std::string MaterialName(int i) const { return Text(2616 + 33 * i, 33); }
  void SetMaterialName(int i, const std::string& s) { SetText(2616 + 33 * i, 33, s); }
  double InitZ() const { return Double(2952); }
  double ApHight() const { return Double(2960); }
  double Allowance() const { return Double(2968); }
  bool WorkNoOut() const { return image_[3045] != 0; }
  bool DecimalPoint() const { return image_[3046] != 0; }
  int AtcMode() const { return image_[3049]; }
  bool G43M01() const { return image_[3051] != 0; }
  bool ROut() const { return image_[3052] != 0; }
  int Digits() const { return image_[3053]; }
  bool OkumaMode() const { return image_[3055] != 0; }
  bool M03S() const { return image_[3057] != 0; }
  NcNumberFormat Format() const { return {DecimalPoint(), Digits()}; }

  // Tool records, by 0-based slot.
  std::size_t ToolBase(int slot) const { return kHeaderSize + kToolSize * static_cast<std::size_t>(slot); }
  int ToolKind(int slot) const { return static_cast<std::int8_t>(image_[ToolBase(slot)]); }
  std::string ToolSpec(int slot) const { return Text(ToolBase(slot) + 1, 23); }
  double Dia(int slot) const { return Double(ToolBase(slot) + 24); }
  int TCode(int slot) const { return U16(ToolBase(slot) + 58); }
  int HCode(int slot) const { return U16(ToolBase(slot) + 60); }
  int DCode(int slot) const { return U16(ToolBase(slot) + 62); }
  int MCode(int slot) const { return U16(ToolBase(slot) + 64); }
  int Speed(int slot, int material) const { return U16(ToolBase(slot) + 88 + 2 * static_cast<std::size_t>(material)); }
  int Feed(int slot, int material) const { return U16(ToolBase(slot) + 108 + 2 * static_cast<std::size_t>(material)); }
  double HelicalFac(int slot) const { return Double(ToolBase(slot) + 128); }
  int ZFeedPercent(int slot) const { return U16(ToolBase(slot) + 136); }
  double ZStep(int slot) const { return Double(ToolBase(slot) + 144); }
  double XYStep(int slot) const { return Double(ToolBase(slot) + 152); }
  bool ForwardM(int slot) const { return image_[ToolBase(slot) + 166] != 0; }
  int M2(int slot) const { return U16(ToolBase(slot) + 170); }

  // Machining processes, by 0-based slot.
  std::size_t ProcessBase(int slot) const { return kProcessBase + kProcessSize * static_cast<std::size_t>(slot); }
  std::size_t StepBase(int slot, int step) const { return ProcessBase(slot) + 40 + 32 * static_cast<std::size_t>(step); }
  std::string ProcessName(int slot) const { return Text(ProcessBase(slot), kProcessNameSize); }
  void SetProcessName(int slot, const std::string& s) { SetText(ProcessBase(slot), kProcessNameSize, s); }
  int ProcessStepCount(int slot) const { return image_[ProcessBase(slot) + 32]; }
  HoleProcessStep ProcessStep(int slot, int step) const;
  /// The process's steps (its step count of them).
  std::vector<HoleProcessStep> ProcessSteps(int slot) const;
  /// Writes the steps' fields and the count; other bytes of the slot stay.
  void SetProcessSteps(int slot, const std::vector<HoleProcessStep>& steps);
  /// The first slot with this name, -1 for none (or an empty name).
  int FindProcess(const std::string& name) const;
  /// Whether any slot has a name.
  bool HasProcesses() const;
};
static_assert(MillPost::kProcessBase + MillPost::kProcessSize * MillPost::kProcessCount == MillPost::kSize);

/// The generic 3-axis ISO (Fanuc-style) post shipped with the program.
MillPost MakeDefaultMillPost();

/// The tool's display name: a kind prefix and the record's description text.
/// The thread pitch a tap's description gives: an ISO metric size "M4"
/// (its coarse pitch, 0.7) or "M4x0.5" (the pitch written after the times
/// sign '×', 'x', 'X' or '*', a hyphen '-' or '－', a P, or a blank, spaces
/// about it or none, a decimal comma read as a point; full-width letters
/// and digits read as their half-width forms). 0 where the description
/// names none, a size the coarse series does not hold, a times sign
/// without a pitch after it, or holds any other number (one the reader
/// does not place: its pitch would be a guess).
double TapPitch(const MillPost& post, int slot);
std::string ToolDisplayName(const MillPost& post, int slot);

/// The post of the running MILL job.
MillPost& MillPostImage();

/// The canned cycle of a tool: the record's cycle byte (73, 81, 82, 83, 84,
/// 85, 86 or 89) when it holds one, else the tool kind's: drill 83, tap 84,
/// centre drill 82, reamer 85, boring bar 86, any other tool 81.
int HoleCycleCode(const MillPost& post, int slot);

}  // namespace qz
