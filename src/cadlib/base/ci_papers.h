#pragma once
// File dialog filters, export formats and file names; picture sizes
// (metafile and embedded-picture limits, pixel formats) and the printer
// paper table with the fit-to-paper scale.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cadlib/base/ci_tables.h"
#include "cadlib/base/ci_types.h"
#include "platform/events.h"
#include "platform/region.h"

namespace platform {
class Bitmap;
}

namespace cadlib {

// ---- dialog filters ----

/// One description/patterns pair of a dialog filter: the patterns without
/// their "*" (".dxf"), sorted ignoring case without duplicates, each with
/// its position in the filter text.
struct TciFilterEntry {
  std::string Description;
  std::vector<std::pair<std::string, int>> Patterns;
};
using TciFilterList = std::vector<TciFilterEntry>;

/// Splits "Drawings|*.dwg;*.dxf|All|*.*" into its entries (the list is
/// cleared first; nil does nothing).
void ParseDialogFilter(const std::string& filter, TciFilterList* list);
/// "|" + description + "|" + the patterns in the filter's order ("*" +
/// pattern, ";" between; "*" for an entry without patterns); the entry is
/// 1-based, empty outside the list.
std::string GetFilterFromList(const TciFilterList& list, int n);
/// The entries' texts joined, without the first "|".
std::string BuildDialogFilter(const TciFilterList* list);
void ClearFilterList(TciFilterList* list);
std::string GetFilter(const std::string& filter, int n);
/// The 1-based number of the last entry holding the extension (any case),
/// 0 when none.
int GetFilterIndexFromList(const TciFilterList& list, const std::string& ext);
int GetFilterIndexByExt(const std::string& filter, const std::string& ext);

// ---- export formats ----

enum TciExportFormat : uint8_t {
  efAuto, efWmf, efEmf, efBitmap, efJpg, efJpeg, efTif, efTiff, efGif, efPng, efDxf, efDxt, efPlt, efHgl,
  efHg, efHpg, efPlo, efHp, efHp1, efHp2, efHp3, efHpgl, efHpgl2, efHpp, efGl, efGl2, efPrn, efSpl, efRtl,
  efPcl, efCgm, efSvg, efSwf, efPdf, efDwg
};
/// The format of an extension (with its dot, any case); efAuto otherwise.
TciExportFormat GetExportFormat(const std::string& ext);
/// The extension of a format (lower case, with the dot); empty for efAuto.
std::string GetExportExt(TciExportFormat format);

// ---- file names ----

/// The name itself when no such file exists, else the name with " (K)"
/// before its last four characters for the first free K = 1, 2, ...
std::string GetUniqFileName(const std::string& name);

// ---- sizes ----

enum TciPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
TciPixelFormat GetPixelFormat(int bits);
/// Bits per pixel of a format (pfDevice 1, pfCustom 32).
int GetPixelSize(TciPixelFormat format);

/// The pixel format of a bitmap.
TciPixelFormat GetGraphicPixelFormat(const platform::Bitmap& bitmap);

// ---- pictures from memory ----

/// The picture in the bytes, read through a file of that name (the
/// platform's reader, BMP or JPEG, chosen by content); nil when it cannot
/// be read. The file is deleted in every case.
std::unique_ptr<platform::Bitmap> OpenPictureByMemmoryStream(std::span<const uint8_t> bytes,
                                                             const std::string& fileName);

/// True when a new file can be made in the folder and deleted again (the
/// file, "testfile-" with six random characters and ".tmp", is created
/// exclusively and never stays).
bool HasAccessByWrite(const std::string& folder);
/// The same through a new file in the temporary folder named by the prefix,
/// six random characters and the extension, created exclusively (no other
/// program's file or a link left in the folder is ever written through);
/// nil when there is no temporary folder or it cannot be written.
std::unique_ptr<platform::Bitmap> OpenPictureByMemmoryStreamSafe(std::span<const uint8_t> bytes,
                                                                 const std::string& prefix,
                                                                 const std::string& ext);
/// Does nothing.
inline void ciNOP() {}

/// The window messages of the three double-clicks.
enum : uint32_t { ciWM_LBUTTONDBLCLK = 0x0203, ciWM_RBUTTONDBLCLK = 0x0206, ciWM_MBUTTONDBLCLK = 0x0209 };
/// The keys and buttons held down now as the platform's shift state
/// (ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle), with ssDouble when
/// `message` is a double-click of the left, right or middle button.
platform::ShiftState GetciKeyBoardState(uint32_t message);
/// Moves the region by the device position of the canvas's logical origin;
/// the region's kind after the move.
platform::RegionKind ciOffsetRgn(const platform::Canvas& canvas, platform::Region& region);

/// The larger of a and b becomes max, the other keeps the proportion (the
/// double form is ci_vector's); computed in doubles and rounded.
void SetMaxSize(int& a, int& b, int max);
/// SetMaxSize when the larger exceeds max: true; else false, unchanged.
bool CheckMaxSize(double& a, double& b, double max);
bool CheckMaxSize(int& a, int& b, int max);
/// The larger side scaled to max exactly (max <= 0: 100000; a zero side
/// counts as 1), rounded.
void SetMaxMetafileExtents(double width, double height, int& w, int& h, int max);
int GetMaxMetafileSize(bool extended);
int GetDefaultMetafileSize(bool extended);
/// Embedded pictures go in blocks of at most 7 MiB of pixel data.
constexpr int64_t cnstMaxOLEPictureBytes = 7340032;
constexpr int64_t cnstMaxOLEMetafileBytes = 0x700000;
/// Block size and the highest block index in each direction.
void GetCountBlocksForOLEExport(int width, int height, TciPixelFormat format, TPoint& lastBlock,
                                TPoint& blockSize);
bool CheckExportOLEAsMetafile(int64_t metafileBytes);

// ---- printer papers ----

/// A paper: its name, width and height in tenths of a millimetre and its
/// printable margins in millimetres.
struct TPaperFormat {
  std::string Name;
  int Width = 0, Height = 0;
  TF2DRect Margins{3.2, 3.2, 3.2, 3.2};
};
using TciPaperList = std::vector<TPaperFormat>;

/// The process's paper table (empty at first; sorted by name ignoring case).
TciPaperList& GetDefaultPrinterPapers();
/// Adds a copy under its name; a name already there keeps its record.
void AddPrinterPaperSize(const TPaperFormat& paper);
/// The first paper of that size within 1 mm (size in millimetres), or
/// turned when allowed; -1 when none.
int FindPaperIndexBySizes(const TciPaperList& papers, const TF2DPoint& size, bool allowRotation);
int FindPaperIndex(const TciPaperList& papers, const std::string& name, const TF2DPoint& size,
                   bool allowRotation);
/// The paper size in millimetres for a box: the table's paper of the box's
/// size, else 210 x 297 "A4" with 3.2 mm margins.
TF2DPoint GetPrinterActualPaperSize(const TFRect& box, std::string& paperName, TF2DRect* margins);
/// The scale 1 : S fitting the box on the paper's printable area.
TF2DPoint CalcFitScale(const TFRect& box, const TF2DRect& margins, const TF2DPoint& paperSize, bool rotate,
                       bool inMillimetres);
TF2DPoint GetPaperImageOriginPoint(bool inMillimetres, TciPlotType plotType, const TFRect& box);

}  // namespace cadlib
