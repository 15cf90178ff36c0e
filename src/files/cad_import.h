#pragma once
// The CAD-library road into a drawing: the library loads a DXF (and, once
// their readers exist, DWG or DWF) file, the bridge walks the current
// layout of the loaded drawing with every insert expanded and turns each
// entity it understands into elements of the current page.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/element_records.h"
#include "files/import_end.h"

namespace cadlib {
class TciCADImage;
class TciSHXFontList;
}

namespace qz {

class TMDIChild;

/// Loads a file through the library's picture class for its extension.
/// Raises the library's error (an unknown extension, an unreadable or
/// damaged file); nothing of any drawing is touched.
std::unique_ptr<cadlib::TciCADImage> LoadCadImage(const std::string& path);

/// Loads a file as LoadCadImage does, for a holder that knows nothing of
/// the library: the library's error comes back in `error` and the image is
/// then null; the image frees itself by the library's own code.
std::shared_ptr<const cadlib::TciCADImage> ReadCadImage(const std::string& path, std::string& error);

/// Why the library could not read a file (the text it raised), in the
/// window's language.
std::string CadErrorText(const std::string& what);

/// The file ended before its end mark (a DXF file without its EOF group):
/// the image holds what was read up to there.
bool CadImageCutShort(const cadlib::TciCADImage& image);

/// The SHX fonts of `folder` that texts read through the library are
/// measured with, as the previews measure them: loaded as they are first
/// asked for, loaded again when the folder changed.
cadlib::TciSHXFontList* CadImportFonts(const std::string& folder);

/// Imports a loaded drawing into the current page of `doc`: names the page
/// after the file (with its extension), takes the file's layers when
/// `useLayers` is set (the page's own layers are dropped first when
/// nothing stands on the page), converts the entities of the current
/// layout, then refreshes the grids, fits the view, repaints once and
/// restarts the running command.
/// Answers the kinds of the layout's entities the drawing did not receive
/// (images, wipeouts, OLE frames, proxies without graphics ...), by their
/// DXF names, in the order the walk met them.
PanelImportResult ImportCadImage(TMDIChild& doc, const cadlib::TciCADImage& image, const std::string& path,
                                 bool useLayers, const PanelImportSettings& settings);

/// Loads the file first and imports it only when that succeeded: after a
/// load error the page and its layers are as they were.
PanelImportResult ImportCadImage(TMDIChild& doc, const std::string& path, bool useLayers,
                                 const PanelImportSettings& settings);

/// Whether this road (the CAD library's DXF read) brings entities of a DXF
/// kind ("SPLINE", "HATCH" ...) into a drawing. False for the kinds it
/// passes over (IMAGE, WIPEOUT, OLE2FRAME, VIEWPORT), for polyline widths
/// ("POLYLINE width": its polylines come in as their centre lines), for
/// kinds its DXF reader does not know (XLINE, RAY, LIGHT, MULTILEADER ...)
/// and for those it brings only with what else the file holds (SHAPE with
/// its shape file, ACAD_TABLE with its block, ATTDEF with a default value).
bool CadImportBrings(std::string_view dxfKind);

/// What the drawing's external references met on reading, for the user:
/// the paths whose file was found nowhere or could not be read, and those
/// refused because they lead back to a drawing on the way there ("" when
/// all were read).
std::string CadXRefProblems(const cadlib::TciCADImage& image);
/// The same told of the path lists a reader keeps (the CAD panel's DXF
/// reader): the paths as the drawing names them.
std::string XRefProblemsText(const std::vector<std::string>& notFound, const std::vector<std::string>& refused);

/// The pen of a colour (Windows order: red in the lowest byte) by the
/// import's table; `autoPen` for a colour the table does not hold.
int RgbToColorIndex(std::uint32_t color, int autoPen);

/// The pen of a true colour (Windows order: red in the lowest byte), alike
/// on both imports: the import's table where it holds the colour, else the
/// pen of the program's palette (pens 0-15) nearest to it.
int TrueColorPen(std::uint32_t color);

/// "%%c", "%%d", "%%p" and "%%%" of a text replaced by their characters.
std::string ReplaceCadTextCodes(std::string text);

/// A single-line text as a text element takes it: the start of its base
/// line, the direction of the base line (radians) and the height, in the
/// text's own plane.
struct PlacedTextStart {
  double X = 0, Y = 0, Angle = 0, Height = 0;
};
/// Where a single-line text (TEXT, ATTRIB) starts when its alignment
/// places it (both imports): `hAlign` 0 left, 1 centre, 2 right, 3
/// aligned, 4 middle, 5 fit; `vAlign` 0 base line, 1 bottom, 2 middle, 3
/// top. Widths are the program's own measure of a line, half the height
/// per byte of the text (`bytes`, in the program's page), as the text
/// element draws it. The other alignments stand on the second point: a
/// centred text's middle, a right one's end, a top one's top there. An
/// aligned text runs from the first point to the second, its height
/// making its width that distance; a fitted one runs that way at its own
/// height (a text element has no width factor to stretch it). Without a
/// second point a text is left-aligned on its base line at its first.
PlacedTextStart PlaceTextStart(double x, double y, bool hasSecond, double x1, double y1, double rotation,
                               double height, int hAlign, int vAlign, std::size_t bytes);

/// The level lines that fill a solid's outline (its corners in order,
/// closed back to the first) by the even-odd rule, as solid fills come in:
/// 1/1,000 of its larger side apart. Empty for an outline without area.
tgP2Array SolidFillLines(const std::vector<std::pair<double, double>>& corners);
/// The level lines filling closed loops (corners in order, each closed back
/// to its first) by the even-odd rule: 1/1,000 of the loops' larger side
/// apart, at most 50,000 of them (the lines spread further apart when more
/// would be needed). Empty without area or for a point that is no number.
tgP2Array EvenOddFillLines(const std::vector<std::vector<std::pair<double, double>>>& loops);

/// The lines of MTEXT contents as a drawing shows them in plain texts (both
/// the CAD panel's reader and the CAD library's import): format codes gone,
/// broken at paragraph and line breaks, tabs as blanks; a stacked text as
/// its upper part, "/" and its lower part for a fraction ("/" and "#"), a
/// blank between them where one stands over the other without a bar ("^").
std::vector<std::string> MTextPlainLines(const std::string& contents);

/// A drawing's text in the program's code page (932): the bytes read in
/// the drawing's code page (65001 for UTF-8; 0 is 932), its "\U+XXXX" and
/// "\M+NHHLL" escapes decoded; characters 932 lacks become "?".
std::string CadTextToCp932(const std::string& text, int codePage);

}  // namespace qz
