#pragma once
// Shared steps of the panel's previews of native and ZEPRIN files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/native_element_io.h"

namespace qz {

class TCADPanel;
class TMDIChild;
struct tgDrawBase;
struct TitleFrameItem;
struct SymbolItem;

/// What a drawing preview takes from the first page record.
struct PreviewPage {
  std::string FrameFile;
  double FrameX = 0.0, FrameY = 0.0, DrawScale = 1.0, DimScale = 1.0;
};

enum class NativePreviewKind { V8, V7, Zeprin };

/// The first page of a drawing in the version-8 or -7 container (ZEPRIN
/// drawings use the version-8 one with the version-7 kinds).
void LoadNativeDrawingPreview(TCADPanel& panel, const std::string& fileName, NativePreviewKind kind,
                              std::string& errorText);
/// One element read from a drawing, on the layer "Page0" with `colour`.
void AddPreviewElement(TCADPanel& panel, const TMDIChild& scratch, const tgDrawBase& rec, int lineType,
                       int width, int colour, const ElementStrings& strings, double dimScale);
/// A frame file named by a page, inside `titlePath` only.
std::optional<std::string> PreviewFramePath(std::string_view titlePath, std::string_view name);
/// Frame items placed by 1 / page scale and the frame offset, colour 14,
/// on the panel layer `layer`.
void AddFrameItems(TCADPanel& panel, const std::vector<TitleFrameItem>& items, const PreviewPage& page,
                   std::string_view layer = "");
/// Symbol items as stored; colour pen + 1 (`penColours`) or 0.
void AddSymbolItems(TCADPanel& panel, const std::vector<SymbolItem>& items, bool penColours);
/// The "ZEPRIN WK1" frame of a ZEPRIN drawing's first page.
void PreviewZeprinFrame(TCADPanel& panel, const PreviewPage& page);

}  // namespace qz
