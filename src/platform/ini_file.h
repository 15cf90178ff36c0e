#pragma once
// Ini file in the Windows manner: "[Section]" headers and "Key=Value" lines,
// section and key names compared without regard to ASCII case, texts kept as
// CP932 bytes. Lines it does not understand (comments, stray text, keys it
// was not asked about) are kept as they are. Every Write goes to the file at
// once, through a temporary file that replaces the old one, so a failed
// write never loses the file; the file is written with CR LF line ends and
// read with CR LF, LF or CR. A missing or malformed file reads as defaults.
// A change made to the file by someone else is seen by the next Read.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TIniFile {
 public:
  /// `file_name` is a CP932 system path; an existing file is found in any
  /// case. The file need not exist.
  explicit TIniFile(std::string file_name);

  const std::string& FileName() const { return file_name_; }

  /// The value of the first `key` in the first `section`, with blanks around
  /// it removed and one pair of enclosing quotes ("..." or '...') taken off;
  /// `def` when the key is absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  /// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$";
  /// `def` when absent, malformed or outside the 32-bit range (hexadecimal
  /// up to 0xFFFFFFFF wraps to a negative value, as Windows colours do).
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  /// An integer; non-zero is true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  /// A number with "." as decimal point whatever the locale; `def` when
  /// absent or malformed.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  /// Sets the first `key` of `section` (adding the key at the end of the
  /// section, or the section at the end of the file) and saves the file.
  /// False when the file could not be written, or when a name or value holds
  /// a line break or NUL (or the key is empty, holds "=" or starts with "["
  /// or ";"): such text would change the file's structure, so it is refused.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  /// Written as 1 or 0.
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  /// Written with "." in the shortest form that reads back to the same value.
  bool WriteFloat(std::string_view section, std::string_view key, double value);

  /// Removes every section of that name with all its lines and saves.
  bool EraseSection(std::string_view section);
  /// Removes every line of `key` in the section(s) and saves.
  bool DeleteKey(std::string_view section, std::string_view key);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  /// The key names of the section in file order (first spelling of each).
  std::vector<std::string> ReadSection(std::string_view section) const;
  /// The names of all sections in file order.
  std::vector<std::string> ReadSections() const;
  /// "Key=Value" for every key of the section, value as ReadString gives it.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;

  /// Writes the file again when an earlier write failed; true when the file
  /// on disk holds what this object holds.
  bool UpdateFile();

 private:
  struct Stamp {
    bool exists = false;
    long long size = 0, mtime_ns = 0, inode = 0;
    bool operator==(const Stamp&) const = default;
  };
  void Refresh() const;
  void Load() const;
  bool Save();
  Stamp CurrentStamp() const;

  std::string file_name_;
  mutable std::vector<std::string> lines_;
  mutable Stamp stamp_;
  mutable bool loaded_ = false;
  mutable bool unreadable_ = false;  // exists but could not be read: never overwritten
  bool dirty_ = false;  // holds changes the file lacks
};

}  // namespace platform
