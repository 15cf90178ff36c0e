#include "cadlib/base/ci_papers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

#include "cadlib/base/ci_text.h"
#include "cadlib/base/ci_vector.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/paths.h"

namespace cadlib {

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::vector<std::string> Split(const std::string& s, const std::string& by) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t p = s.find(by, at);
    if (p == std::string::npos) {
      out.push_back(s.substr(at));
      return out;
    }
    out.push_back(s.substr(at, p - at));
    at = p + by.size();
  }
}

bool Exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(platform::ResolvePath(name)), ec);
}

}  // namespace

// ---- dialog filters ----

void ParseDialogFilter(const std::string& filter, TciFilterList* list) {
  if (!list) return;
  list->clear();
  if (filter.empty()) return;
  const std::vector<std::string> parts = Split(filter, "|");
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    TciFilterEntry entry;
    entry.Description = parts[i];
    const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    std::vector<std::string> pieces = Split(";" + patterns, ";*");
    pieces.erase(pieces.begin());  // the empty first piece
    int position = 0;
    for (const std::string& p : pieces) {
      const int pos = position++;
      const bool dup = std::any_of(entry.Patterns.begin(), entry.Patterns.end(),
                                   [&](const auto& q) { return SameText(q.first, p); });
      if (dup) continue;
      entry.Patterns.push_back({p, pos});
    }
    std::sort(entry.Patterns.begin(), entry.Patterns.end(),
              [](const auto& a, const auto& b) { return Lower(a.first) < Lower(b.first); });
    list->push_back(std::move(entry));
  }
}

std::string GetFilterFromList(const TciFilterList& list, int n) {
  if (n < 1 || n > int(list.size())) return {};
  const TciFilterEntry& e = list[std::size_t(n - 1)];
  std::vector<std::pair<int, std::string>> byPosition;
  for (const auto& [pattern, pos] : e.Patterns) byPosition.push_back({pos, pattern});
  std::sort(byPosition.begin(), byPosition.end());
  std::string out = "|" + e.Description + "|";
  if (byPosition.empty()) return out + "*";
  for (std::size_t i = 0; i < byPosition.size(); ++i) out += (i ? ";*" : "*") + byPosition[i].second;
  return out;
}

std::string BuildDialogFilter(const TciFilterList* list) {
  if (!list || list->empty()) return {};
  std::string out;
  for (int i = 1; i <= int(list->size()); ++i) out += GetFilterFromList(*list, i);
  return out.substr(1);
}

void ClearFilterList(TciFilterList* list) {
  if (list) list->clear();
}

std::string GetFilter(const std::string& filter, int n) {
  TciFilterList list;
  ParseDialogFilter(filter, &list);
  return GetFilterFromList(list, n);
}

int GetFilterIndexFromList(const TciFilterList& list, const std::string& ext) {
  int found = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    for (const auto& p : list[i].Patterns)
      if (SameText(p.first, ext)) found = int(i) + 1;
  return found;
}

int GetFilterIndexByExt(const std::string& filter, const std::string& ext) {
  TciFilterList list;
  ParseDialogFilter(filter, &list);
  return GetFilterIndexFromList(list, ext);
}

// ---- export formats ----

namespace {

const std::pair<const char*, TciExportFormat> kExportExts[] = {
    {".wmf", efWmf},   {".emf", efEmf},     {".bmp", efBitmap}, {".jpg", efJpg},     {".jpeg", efJpeg},
    {".tif", efTif},   {".tiff", efTiff},   {".gif", efGif},    {".png", efPng},     {".dxf", efDxf},
    {".dxt", efDxt},   {".plt", efPlt},     {".hgl", efHgl},    {".hg", efHg},       {".hpg", efHpg},
    {".plo", efPlo},   {".hp", efHp},       {".hp1", efHp1},    {".hp2", efHp2},     {".hp3", efHp3},
    {".hpgl", efHpgl}, {".hpgl2", efHpgl2}, {".hpp", efHpp},    {".gl", efGl},       {".gl2", efGl2},
    {".prn", efPrn},   {".spl", efSpl},     {".rtl", efRtl},    {".pcl", efPcl},     {".cgm", efCgm},
    {".svg", efSvg},   {".swf", efSwf},     {".pdf", efPdf},    {".dwg", efDwg}};

}  // namespace

TciExportFormat GetExportFormat(const std::string& ext) {
  const std::string e = Lower(ext);
  for (const auto& [x, f] : kExportExts)
    if (e == x) return f;
  return efAuto;
}

std::string GetExportExt(TciExportFormat format) {
  for (const auto& [x, f] : kExportExts)
    if (f == format) return x;
  return {};
}

// ---- file names ----

std::string GetUniqFileName(const std::string& name) {
  if (!Exists(name)) return name;
  const std::size_t cut = name.size() >= 4 ? name.size() - 4 : 0;
  for (int k = 1;; ++k) {
    const std::string candidate = name.substr(0, cut) + " (" + std::to_string(k) + ")" + name.substr(cut);
    if (!Exists(candidate)) return candidate;
  }
}

// ---- sizes ----

TciPixelFormat GetPixelFormat(int bits) {
  switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

int GetPixelSize(TciPixelFormat format) {
  static const int kBits[] = {1, 1, 4, 8, 16, 16, 24, 32, 32};
  return kBits[std::min<int>(format, pfCustom)];
}

void SetMaxSize(int& a, int& b, int max) {
  double x = a, y = b;
  SetMaxSize(x, y, max);
  a = int(std::lround(x));
  b = int(std::lround(y));
}

bool CheckMaxSize(double& a, double& b, double max) {
  if (std::max(a, b) <= max) return false;
  SetMaxSize(a, b, max);
  return true;
}

bool CheckMaxSize(int& a, int& b, int max) {
  if (std::max(a, b) <= max) return false;
  SetMaxSize(a, b, max);
  return true;
}

void SetMaxMetafileExtents(double width, double height, int& w, int& h, int max) {
  if (max <= 0) max = 100000;
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  const double k = max / std::max(std::fabs(width), std::fabs(height));
  w = int(std::lround(width * k));
  h = int(std::lround(height * k));
}

// The program runs as on the Windows NT family (platform identifier 2).
int GetMaxMetafileSize(bool extended) { return extended ? 64000000 : 28000; }
int GetDefaultMetafileSize(bool extended) { return extended ? 128000 : 28000; }

void GetCountBlocksForOLEExport(int width, int height, TciPixelFormat format, TPoint& lastBlock,
                                TPoint& blockSize) {
  static const int kBlockBits[] = {24, 1, 4, 8, 16, 16, 24, 32, 0};
  const int64_t bytes = int64_t(width) * int64_t(height) * kBlockBits[std::min<int>(format, pfCustom)] / 8;
  int64_t n = (bytes + cnstMaxOLEPictureBytes - 1) / cnstMaxOLEPictureBytes;
  if (n < 1) n = 1;
  const int k = int(std::ceil(std::sqrt(double(n))));
  blockSize = k > 0 ? TPoint{width / k, height / k} : TPoint{1, 1};
  lastBlock = TPoint{k - 1, k - 1};
  if (k > 0 && blockSize.X > 0 && width % k) ++lastBlock.X;
  if (k > 0 && blockSize.Y > 0 && height % k) ++lastBlock.Y;
}

bool CheckExportOLEAsMetafile(int64_t metafileBytes) { return metafileBytes < cnstMaxOLEMetafileBytes; }

// ---- printer papers ----

TciPaperList& GetDefaultPrinterPapers() {
  static TciPaperList papers;
  return papers;
}

void AddPrinterPaperSize(const TPaperFormat& paper) {
  TciPaperList& papers = GetDefaultPrinterPapers();
  for (const TPaperFormat& p : papers)
    if (SameText(p.Name, paper.Name)) return;
  const auto at = std::lower_bound(papers.begin(), papers.end(), paper,
                                   [](const TPaperFormat& a, const TPaperFormat& b) { return Lower(a.Name) < Lower(b.Name); });
  papers.insert(at, paper);
}

int FindPaperIndexBySizes(const TciPaperList& papers, const TF2DPoint& size, bool allowRotation) {
  const long w = std::lround(size.X * 10), h = std::lround(size.Y * 10);
  for (std::size_t i = 0; i < papers.size(); ++i) {
    const TPaperFormat& p = papers[i];
    if (std::labs(p.Width - w) < 10 && std::labs(p.Height - h) < 10) return int(i);
    if (allowRotation && std::labs(p.Width - h) < 10 && std::labs(p.Height - w) < 10) return int(i);
  }
  return -1;
}

int FindPaperIndex(const TciPaperList& papers, const std::string& name, const TF2DPoint& size, bool allowRotation) {
  for (std::size_t i = 0; i < papers.size(); ++i)
    if (SameText(papers[i].Name, name)) return int(i);
  return FindPaperIndexBySizes(papers, size, allowRotation);
}

TF2DPoint GetPrinterActualPaperSize(const TFRect& box, std::string& paperName, TF2DRect* margins) {
  TF2DPoint size{210, 297};
  paperName = "A4";
  if (margins) *margins = TF2DRect{cnstDefaultMargins[0], cnstDefaultMargins[1], cnstDefaultMargins[2], cnstDefaultMargins[3]};
  const TciPaperList& papers = GetDefaultPrinterPapers();
  if (papers.empty() || IsBadRect(box)) return size;
  int i = FindPaperIndexBySizes(papers, {std::fabs(box.Right - box.Left), std::fabs(box.Top - box.Bottom)}, false);
  if (i < 0) i = FindPaperIndexBySizes(papers, size, false);
  if (i < 0) return size;
  const TPaperFormat& p = papers[std::size_t(i)];
  paperName = p.Name;
  if (margins) *margins = p.Margins;
  return {p.Width / 10.0, p.Height / 10.0};
}

TF2DPoint CalcFitScale(const TFRect& box, const TF2DRect& margins, const TF2DPoint& paperSize, bool rotate,
                       bool inMillimetres) {
  double pw = paperSize.X - margins.Left - margins.Right, ph = paperSize.Y - margins.Top - margins.Bottom;
  if (rotate) std::swap(pw, ph);
  const double bw = std::fabs(box.Right - box.Left), bh = std::fabs(box.Top - box.Bottom);
  const double kx = bw > 0 ? pw / bw : 1, ky = bh > 0 ? ph / bh : 1;
  const double k = std::min(kx, ky);
  return {1, (inMillimetres ? 1.0 : 25.4) / k};
}

TF2DPoint GetPaperImageOriginPoint(bool inMillimetres, TciPlotType plotType, const TFRect& box) {
  if (plotType == ptLayoutInformation) return {0, 0};
  const double f = inMillimetres ? 1 : 25.4;
  return {-std::min(box.Left, box.Right) * f, -std::min(box.Bottom, box.Top) * f};
}

TciPixelFormat GetGraphicPixelFormat(const platform::Bitmap& bitmap) {
  switch (bitmap.PixelFormat()) {
    case platform::TPixelFormat::pf1bit: return pf1bit;
    case platform::TPixelFormat::pf4bit: return pf4bit;
    case platform::TPixelFormat::pf8bit: return pf8bit;
    case platform::TPixelFormat::pf24bit: return pf24bit;
    case platform::TPixelFormat::pf32bit: return pf32bit;
  }
  return pfCustom;
}

std::unique_ptr<platform::Bitmap> OpenPictureByMemmoryStream(std::span<const uint8_t> bytes,
                                                             const std::string& fileName) {
  std::unique_ptr<platform::Bitmap> result;
  {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out && out.flush()) {
      out.close();
      auto picture = std::make_unique<platform::Bitmap>();
      if (picture->LoadFromFile(fileName) && !picture->Empty()) result = std::move(picture);
    }
  }
  std::error_code ec;
  std::filesystem::remove(fileName, ec);
  return result;
}


namespace {

// Makes a new file of a name no other file has in the folder (the six X of
// the pattern replaced, created exclusively, so that neither another program
// nor a link left in the folder can be opened in its place). The name is
// returned with the open descriptor; -1 when the folder takes no file.
int CreateUniqueFile(const std::filesystem::path& folder, const std::string& stem, const std::string& suffix,
                     std::string& name) {
  name = (folder / (stem + "XXXXXX" + suffix)).string();
  return ::mkstemps(name.data(), int(suffix.size()));
}

}  // namespace

bool HasAccessByWrite(const std::string& folder) {
  if (folder.empty()) return false;
  std::string name;
  const int fd = CreateUniqueFile(folder, "testfile-", ".tmp", name);
  if (fd < 0) return false;
  ::close(fd);
  return ::unlink(name.c_str()) == 0;
}

std::unique_ptr<platform::Bitmap> OpenPictureByMemmoryStreamSafe(std::span<const uint8_t> bytes,
                                                                 const std::string& prefix,
                                                                 const std::string& ext) {
  const std::string temp = GetTempDir();
  if (temp.empty()) return nullptr;
  std::string name;
  const int fd = CreateUniqueFile(temp, prefix, "." + ext, name);
  if (fd < 0) return nullptr;
  bool written = true;
  for (size_t done = 0; done < bytes.size() && written;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += size_t(n);
  }
  written = ::close(fd) == 0 && written;
  std::unique_ptr<platform::Bitmap> result;
  if (written) {
    auto picture = std::make_unique<platform::Bitmap>();
    if (picture->LoadFromFile(name) && !picture->Empty()) result = std::move(picture);
  }
  ::unlink(name.c_str());
  return result;
}

platform::ShiftState GetciKeyBoardState(uint32_t message) {
  const bool dbl = message == ciWM_LBUTTONDBLCLK || message == ciWM_RBUTTONDBLCLK || message == ciWM_MBUTTONDBLCLK;
  return platform::Application::KeyboardState() | platform::Application::ButtonState() |
         (dbl ? platform::ShiftState(platform::ssDouble) : 0u);
}

platform::RegionKind ciOffsetRgn(const platform::Canvas& canvas, platform::Region& region) {
  const platform::TPoint origin = canvas.LogicalToDevice({0, 0});
  return region.Offset(origin.x, origin.y);
}

}  // namespace cadlib
