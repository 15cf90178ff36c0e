#include "cam/cut/cut_post.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cam/cam_state.h"
#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {

void CutPost::Clear() {
  std::fill(image_.begin(), image_.end(), 0);
  std::memcpy(image_.data(), kMagic, sizeof kMagic);
  SetU8(2291, 1);
  SetU8(2292, 3);
}

std::string CutPost::Check() const {
  if (image_.size() != kSize) return "size";
  if (std::memcmp(image_.data(), kMagic, sizeof kMagic) != 0) return "magic";
  const int digits = Digits();
  if (digits != 0 && (digits < 2 || digits > 4)) return "digits";
  for (const std::size_t at : {2291u, 2293u, 2294u})
    if (image_[at] > 1) return "flag";
  for (int m = 0; m < kMaterials; ++m) {
    const double offset = WireOffset(m), tab = TabLength(m);
    if (!(offset >= 0 && offset <= 5)) return "wire offset";
    if (!(tab >= 0 && tab <= 1000)) return "tab length";
    if (OffsetNumber(m) > 999) return "offset number";
  }
  const double h = TaperHeight();
  if (!(h >= 0 && h <= 1000)) return "taper height";
  return "";
}

bool CutPost::Load(const std::string& path, std::string& error) {
  std::string data;
  return ReadPostFile(path, data, error) && LoadBytes(data, path, error);
}

bool CutPost::LoadBytes(const std::string& data, const std::string& name, std::string& error) {
  bool taken = false, upgraded = false;
  CutPost candidate;
  candidate.image_ = TakeImage(data, kMagic, kOldMagic, kOldSize, kOldSize, taken, upgraded);
  if (!taken) {
    error = name + platform::Jp(" はカット定義ファイルではありません。");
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
CutPost MakeDefaultCutPost() {
  CutPost p;
  p.Clear();
  const char* const materials[] = {"SKD11 t20", "SKD11 t40", "S45C t20", "SUS304 t20", "CU t10"};
  // Wire 0.2 mm: radius 0.1 plus the spark gap of the material.
  const double offsets[] = {0.12, 0.125, 0.118, 0.122, 0.13};
  for (int m = 0; m < 5; ++m) {
    p.SetMaterialName(m, materials[m]);
    p.SetU16(CutPost::MaterialBase(m), m + 1);
    p.SetDouble(CutPost::MaterialBase(m) + 8, offsets[m]);
    p.SetDouble(CutPost::MaterialBase(m) + 16, 2.0);
  }
  p.SetHeaderLine(0, "G90G92X0Y0");
  p.SetFooterLine(0, "M02");
  p.SetOptionText(1, "M01;");
  p.SetOptionText(2, "M00;");
  p.SetThreadCode("M60");
  p.SetCutCode("M50");
  p.SetStopCode("M00");
  p.SetDouble(2620, 30.0);
  return p;
}

// The post of the job, the shipped default until one is loaded.
CutPost& CutPostImage() {
  static CutPost post = MakeDefaultCutPost();
  [[maybe_unused]] static const bool registered = RegisterCamRunReset([] { CutPostImage() = MakeDefaultCutPost(); });
  return post;
}

}  // namespace qz
