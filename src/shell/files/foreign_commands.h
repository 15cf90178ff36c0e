#pragma once
// The convert menu's reads of JWW drawings and parts, SXF (.sfc) drawings,
// BMI data files and NC programs (opening them by name goes through
// shell/incoming_files).
#include <string>

namespace qz {

class TMainForm;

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
