#pragma once
// The main window's imports of JWW drawings and parts, SXF (.sfc) drawings,
// BMI data files and NC programs: opening such a file by name (File > Open, recent files,
// the command line) and the convert menu's read commands.
#include <string>

namespace qz {

class TMainForm;

/// Opens `path` and returns true when its upper-case extension `ext` is
/// ".JWW", ".JWS", ".SFC", ".NC" or ".NCD"; false leaves the file to the
/// other readers (BMI files come only from their menu command). A file
/// that cannot be read shows the reader's error text once and opens no
/// window; the drawings already open stay as they were.
bool OpenForeignFile(TMainForm& form, const std::string& path, const std::string& ext);

/// Convert > JWW read: asks for a file, the load method, then imports.
void JwwReadItemClick(TMainForm& form);
/// Convert > SXF read: the same for an SXF feature file (.sfc).
void SXFReadItemClick(TMainForm& form);
/// Convert > BMI read: asks for a BMI data file and imports it into a new drawing.
void BMIReadItemClick(TMainForm& form);
/// Convert > NC read: asks for a program and imports it into a new drawing.
void NcReadItemClick(TMainForm& form);

/// Connects the convert menu's read items of these formats.
void BindForeignReadItems(TMainForm& form);

}  // namespace qz
