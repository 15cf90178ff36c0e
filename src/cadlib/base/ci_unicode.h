#pragma once
// Names of code pages as drawings and XML documents write them (the DWG
// names of $DWGCODEPAGE such as ANSI_1252 or DOS437, and charset aliases
// such as shift_jis or iso-8859-1), their Windows numbers, and the nine
// single-byte pages the library decodes with tables of its own.
#include <initializer_list>
#include <map>
#include <string>

namespace cadlib {

/// Code pages by name: primary names and aliases, both looked up ignoring
/// ASCII case. The first registration of a name wins.
class TCodePageIdTable {
 public:
  TCodePageIdTable();
  /// Registers a code page under a name and its aliases. Nothing at all is
  /// added when the name is empty or already known; an alias already known
  /// is left out. Returns 0.
  int AddId(int codePage, const std::string& name, std::initializer_list<const char*> aliases);
  bool IsExists(const std::string& name) const;
  /// The code page of a primary name, else of an alias, else -1.
  int GetCodePage(const std::string& name) const;
  /// The first primary name (in sorted order) of the code page, else its
  /// first alias, else "".
  std::string GetName(int codePage) const;

 private:
  struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  void InitializeIds();
  std::map<std::string, int, LessNoCase> names_;
  std::map<std::string, int, LessNoCase> aliases_;
};

/// The process-wide table, filled on first use.
const TCodePageIdTable& CodePageIdTable();

/// The DWG name of a code page ("DOS437", "ANSI_1252", "GB2312" ...); names
/// of other pages come from the table with a hyphen after ISO or DOS
/// removed; "" for an unknown page.
std::string GetDWGCPNameByCodePage(int codePage);
/// The code page of a DWG name, 0 when the name is not one.
int GetDWGCodePageByName(const std::string& name);
/// Bytes of one of the pages 874, 1250..1257 to UTF-16, byte by byte
/// (bytes the page leaves undefined give U+0000); "" for any other page.
std::u16string StrToUnicode(int codePage, const std::string& text);
/// True when StrToUnicode has a table for the page.
bool HasSingleByteTable(int codePage);

}  // namespace cadlib
