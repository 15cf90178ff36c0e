#pragma once
// The wire-cut post file (.CP8): a fixed image of 32,032 bytes (magic,
// material names, program head and end lines, option texts, the machine's
// codes and number format, and one record per material with the wire
// offset). Fields are read and written in place at their offsets
// (little-endian), so a file keeps every byte this program does not
// interpret. The layout: src/cam/post_files.md.
#include <cstdint>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/post_image.h"

namespace qz {

class CutPost : public PostImage {
 public:
  static constexpr std::size_t kSize = 32032;
  static constexpr int kMaterials = 10;
  static constexpr int kLines = 10;
  static constexpr std::size_t kTextSize = 65;
  /// The first 16 bytes of a post of this version, and of the older
  /// version (25,132 bytes) that is converted when read.
  static constexpr char kMagic[16] = "QZCUT POST V8.0";
  static constexpr char kOldMagic[16] = "QZCUT POST V4.0";
  static constexpr std::size_t kOldSize = 25132;

  CutPost() : PostImage(kSize) {}

  /// Reads `path`; false with a message (UTF-8) for a file that cannot be
  /// read, is not a post of this size and magic, or holds values no post
  /// has. The image is kept on failure. An older post is converted: its
  /// bytes keep their offsets, the rest is zero (Upgraded() tells).
  bool Load(const std::string& path, std::string& error);
  bool LoadBytes(const std::string& data, const std::string& name, std::string& error);
  /// "" when the image is usable, else what is wrong.
  std::string Check() const;
  /// Zeroes the image and writes the magic, three decimals (NewCutPost).
  void Clear();

  std::string MaterialName(int i) const { return Text(16 + kTextSize * i, kTextSize); }
  void SetMaterialName(int i, const std::string& s) { SetText(16 + kTextSize * i, kTextSize, s); }
  /// The program head (CutHeaderLines) and end (CutFooterLines).
  std::string HeaderLine(int i) const { return Text(666 + kTextSize * i, kTextSize); }
  std::string FooterLine(int i) const { return Text(1316 + kTextSize * i, kTextSize); }
  void SetHeaderLine(int i, const std::string& s) { SetText(666 + kTextSize * i, kTextSize, s); }
  void SetFooterLine(int i, const std::string& s) { SetText(1316 + kTextSize * i, kTextSize, s); }
  /// Option texts 1 and 2 (the option stages' NC line plus an end character).
  std::string OptionText(int n) const { return Text(n == 1 ? 1966 : 2031, kTextSize); }
  void SetOptionText(int n, const std::string& s) { SetText(n == 1 ? 1966 : 2031, kTextSize, s); }
  /// Wire threading, wire cutting and the stop before the last cut.
  std::string ThreadCode() const { return Text(2096, kTextSize); }
  std::string CutCode() const { return Text(2161, kTextSize); }
  std::string StopCode() const { return Text(2226, kTextSize); }
  void SetThreadCode(const std::string& s) { SetText(2096, kTextSize, s); }
  void SetCutCode(const std::string& s) { SetText(2161, kTextSize, s); }
  void SetStopCode(const std::string& s) { SetText(2226, kTextSize, s); }
  bool DecimalPoint() const { return image_[2291] != 0; }
  int Digits() const { return image_[2292]; }
  bool WorkNoOut() const { return image_[2293] != 0; }
  bool ROut() const { return image_[2294] != 0; }
  NcNumberFormat Format() const { return {DecimalPoint(), Digits()}; }
  /// Per material: the offset number of the D word, the wire offset (wire
  /// radius plus spark gap, mm) and the length left for the last cut after
  /// the stop (0: no stop).
  static std::size_t MaterialBase(int m) { return 2300 + 32 * static_cast<std::size_t>(m); }
  int OffsetNumber(int m) const { return U16(MaterialBase(m)); }
  double WireOffset(int m) const { return Double(MaterialBase(m) + 8); }
  double TabLength(int m) const { return Double(MaterialBase(m) + 16); }
  /// Height between the program plane and the upper guide plane of taper
  /// programs (mm).
  double TaperHeight() const { return Double(2620); }

};

/// The generic ISO wire-EDM post shipped with the program.
CutPost MakeDefaultCutPost();

/// The post of the running CUT job (CutPostImage).
CutPost& CutPostImage();

}  // namespace qz
