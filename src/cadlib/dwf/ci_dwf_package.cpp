#include "cadlib/dwf/ci_dwf_package.h"

#include "cadlib/dwf/ci_zip.h"

namespace cadlib {

std::vector<TciDWFSheet> ReadDWFSheets(const std::string& data, std::string& error) {
  error.clear();
  TciDWFUnzip zip;
  zip.LoadFromStream(data);
  const std::vector<TciEPlotSection>& sections = zip.GetEPlotSections();
  if (sections.empty()) {
    // A cut-off or damaged file has no directory at all; a whole package
    // without sheets (a DWFx of XPS pages only) has one.
    error = zip.Count() == 0 ? kDWFNoDirectoryText : "There are no W2D files in this DWF package";
    return {};
  }
  std::vector<TciDWFSheet> sheets;
  for (const TciEPlotSection& s : sections) {
    TciDWFSheet sheet;
    if (!zip.ExtractFile(s.FileIndex, sheet.Stream)) {
      error = "Invalid DWF data";
      return {};
    }
    if (s.TitleIndex >= 0 && std::size_t(s.TitleIndex) < zip.Titles().size())
      sheet.Name = zip.Titles()[std::size_t(s.TitleIndex)];
    if (sheet.Name.empty()) {
      // The entry's file name: '\' and ':' separate, '/' does not.
      sheet.Name = s.FileName;
      std::size_t cut = sheet.Name.find_last_of("\\:");
      if (cut != std::string::npos) sheet.Name = sheet.Name.substr(cut + 1);
    }
    sheet.Is3D = s.Kind == feW3D;
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace cadlib
