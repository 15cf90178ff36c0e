#pragma once
// The CAD import library as the program sees it: the one header a source
// outside src/cadlib includes (scripts/check-layers.cmake fails the build on
// any other). What it gives, by the road that uses it:
//
// Load a file into a picture
//   CreateCADImageFor (the image class for a file's extension: DXF, DWG,
//   DWF/DWFx, W2D), TciCADImage::LoadFromFile, the reader's progress stages
//   (TciProgressStage), the DWF package's own messages, and the external
//   references a drawing names (FindXRefFile, the nesting and size bounds);
//   a DWG file's stored bitmap preview in place of its drawing
//   (TciCADdwgImage::LoadPreviewFromFile).
// Walk a layout
//   The drawing model: the converter (TciDXFConverter), its layouts and the
//   walk of a layout through inserts and viewports (TciCADIterate), the
//   entity kinds the import turns into elements (lines, arcs, polylines,
//   splines, hatches, shapes, texts, multi-line texts and their layout,
//   tolerances, external references), and the matrices and points the walk
//   hands over (TFPoint, FPointXMat).
// Draw a picture
//   TciCADPicture over an image: the view, the extents, drawing onto a
//   raster device (TciRasterDevice), the SHX font list (TciSHXFontList) and
//   the measuring of texts in it (MeasureTexts).
// Snap points
//   The snap matrix a picture fills as it draws for the kinds its mask asks
//   (SetObjectSnapMask: osEndPt, osCenter, osQuadrant, osInsert), read a
//   pixel at a time (GetSnapData, TSnapData); the selection matrix beside it.
// The DXF text layer
//   The texts of a drawing file in the page they are stored in, with their
//   escapes decoded (DxfTextToPage, DxfTextToUtf8), code pages by the names
//   drawings write (GetDWGCodePageByName), and the MTEXT format codes
//   (TciMTextParser, MTextPlainText): shared by the library's DXF reader and
//   the CAD panel's own; and the group pairs of a text DXF with their line
//   numbers and strict number reading (TdxfPairReader, DxfNumber, DxfInt),
//   which the CAD panel's reader takes.
//
// The headers below are the library's; a newcomer finds each one in the
// README of its folder.

#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_fast_cast.h"
#include "cadlib/base/ci_types.h"
#include "cadlib/base/ci_unicode.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/draw/ci_xrefs.h"
#include "cadlib/dwf/ci_dwf_package.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dxf/ci_dxf_pairs.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/dxf/ci_dxf_text.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_mtext.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
