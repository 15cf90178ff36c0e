#pragma once
// The sheets of a DWF or DWFx package, extracted for the DWF picture class
// (kept apart from the model's headers, whose XML ids share names with the
// archive's file tags).
#include <string>
#include <vector>

namespace cadlib {

struct TciDWFSheet {
  std::string Name;    // the section's title, else its entry's file name
  bool Is3D = false;   // a W3D stream, else W2D
  std::string Stream;  // the inflated bytes
};

/// The error of a package whose ZIP directory is missing (a file cut short
/// or no archive at all).
inline constexpr const char* kDWFNoDirectoryText = "The DWF package has no ZIP directory (damaged or cut short)";

/// Reads the package's sheets in manifest order. EciUnzipFile "Cannot
/// unpack stream" when the directory cannot be read; no sheets and
/// `error` kDWFNoDirectoryText when there is no directory, "There are no W2D
/// files in this DWF package" when a whole package lists no sheet, "Invalid DWF data" when one cannot be extracted.
std::vector<TciDWFSheet> ReadDWFSheets(const std::string& data, std::string& error);

}  // namespace cadlib
