#pragma once
// The DWG reader: version identification, the R13-R2000 file layout and the
// R2004 paged container (rebuilt in memory), the classes section and the
// object map, and the objects of the drawing (table records, block records
// and the entities). The decoded drawing is handed to the DXF object tree
// as binary DXF groups, so that a DWG file and its DXF twin build the model
// through one path and give the same model.
#include <cstdint>
#include <string>

#include "cadlib/dwg/ci_dwg_bits.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "platform/bitmap.h"

namespace cadlib {

/// Decodes a DWG file into binary DXF (sentinel and two-byte group codes).
/// Raises EdwgError with a message for files that cannot be read: releases
/// this reader does not take, damaged structure, and the first object that
/// failed ("EdwgError: Entity handle = $2F3.").
std::string DwgToBinaryDxf(const std::string& data);

/// The data-storage section ("AcDb:AcDsPrototype_1b") of a 2013 file as
/// its container holds it (read by `TciSegmentedFile`); empty for other
/// releases and files without one. Raises EdwgError for a damaged
/// container.
std::string DwgDataStorageSection(const std::string& data);

/// The bitmap preview that a DWG file of R13 and later keeps beside the
/// drawing (the first entry of code 2 in its preview directory), decoded
/// into `out`. False, `out` unchanged, when the file keeps none (an older
/// release, a metafile or PNG preview only, a damaged directory) or the
/// stored picture is not a readable bitmap.
bool ReadDwgPreview(const std::string& data, platform::Bitmap& out);
/// The colour word of an entity of a 2004 or later file: its index, a
/// true colour (RGB; -1 for none) and whether the handle of a colour-book
/// colour (DBCOLOR) follows among the entity's handles.
struct TDwgEntityColor {
  int Index = 256;
  int32_t Rgb = -1;
  bool BookHandle = false;
};
TDwgEntityColor ReadDwgEntityColor(TdwgBits& b);

/// Reads a DWG drawing into a new converter. Raises EdwgError. Objects
/// whose CRC does not match are read all the same; `comment` then receives
/// "DWG FILE DAMAGED: n OBJECTS FAIL THEIR CRC" (else it is emptied).
/// A stop asked while it reads (`StopLoading` of the converter) ends the
/// reading at the next object; what was read makes the drawing.
void LoadDWG(TciDXFConverter& conv, const std::string& data, std::string* comment = nullptr);

/// The picture class of ".dwg" and ".dwt" files; `Comment` says when the
/// file was damaged.
class TciCADdwgImage : public TciCADImage {
 public:
  using TciCADImage::LoadFromStream;
  /// With `CADPreview` set, a file that keeps a bitmap preview gives that
  /// bitmap (`Bitmap`) and an empty converter: no object is read. Without
  /// one, and with `CADPreview` clear, the whole drawing is read.
  void LoadFromStream(const std::string& data) override;
  bool IsAutocadLType() const override { return true; }
  /// `LoadFromFile` with `CADPreview` set (its former value back after,
  /// also when the load raised): the file's bitmap preview when it keeps
  /// one, else the whole drawing.
  void LoadPreviewFromFile(const std::string& path);
  /// The bitmap preview the last load took in place of the drawing; null
  /// when the drawing was read.
  const platform::Bitmap* Bitmap() const { return preview_.Empty() ? nullptr : &preview_; }
  /// True when no entity was loaded and there is no preview bitmap.
  bool GetEmpty() const;

 private:
  platform::Bitmap preview_;
};

}  // namespace cadlib
