#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/name_fold.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last separator, or npos. The text is walked forward on
// CP932 character boundaries: the second byte of a double-byte character
// may be 0x5C, which is not a separator there.
std::size_t LastSeparator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (IsSeparator(path[i])) last = i;
  }
  return last;
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && LastSeparator(path) == path.size() - 1;
}

// Position of the extension's dot within the file name, or npos.
std::size_t ExtensionDot(std::string_view path) {
  std::size_t s = LastSeparator(path);
  std::size_t from = s == std::string_view::npos ? 0 : s + 1;
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = from; i < path.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (path[i] == '.') dot = i;
  }
  return dot;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Same name on disk, ignoring case (both names UTF-8).
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() == b.size() &&
      std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); }))
    return true;
  bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
               std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return false;
  return SameNameIgnoringCase(a, b);
}

bool IsDir(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegular(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

// Entry names of a folder (UTF-8), without "." and "..".
std::vector<std::string> ListFolder(const std::string& native_dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(native_dir.empty() ? "." : native_dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

// The entry names of a folder for the search of a name in another case,
// kept while the folder stays as it was: a path the program asks for again
// and again while it is missing (the settings file before it is first
// written, a button without a picture) costs one look at the folder, not a
// reading of it. A listing is kept only when the folder was last changed
// well before it was read, so that a change in the same tick of the file
// system's clock cannot hide behind an equal change time.
class FolderListings {
 public:
  std::vector<std::string> Names(const std::string& native_dir) {
    const std::string dir = native_dir.empty() ? std::string(".") : native_dir;
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return {};
    const Identity id = IdentityOf(st);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = kept_.find(dir);
      if (it != kept_.end() && it->second.id == id) return it->second.names;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::vector<std::string> names = ListFolder(dir);
    constexpr long long kSettled = 2000000000LL;  // ns
    if (Ns(now) - id.changed > kSettled) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (kept_.size() >= kMaxFolders) kept_.clear();
      kept_[dir] = {id, names};
    }
    return names;
  }

 private:
  struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    long long changed = 0;   // the later of the change and modification times, ns
    bool operator==(const Identity& o) const { return dev == o.dev && ino == o.ino && changed == o.changed; }
  };
  struct Kept {
    Identity id;
    std::vector<std::string> names;
  };
  static constexpr std::size_t kMaxFolders = 64;
  static long long Ns(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }
  static Identity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, std::max(Ns(st.st_mtim), Ns(st.st_ctim))};
  }
  std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;
};

FolderListings& Listings() {
  static FolderListings* listings = new FolderListings;  // lives as long as the process
  return *listings;
}

// Splits a CP932 system path into its UTF-8 components; `absolute` tells
// whether it started at the root.
std::vector<std::string> Components(std::string_view path, bool& absolute) {
  std::string native = ToNativePath(path);
  absolute = !native.empty() && native[0] == '/';
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= native.size()) {
    std::size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    if (j > i) parts.emplace_back(native.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// A CP932 character of `s` at `i` (one or two bytes).
std::size_t CharLen(std::string_view s, std::size_t i) {
  return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

bool SameChar(std::string_view a, std::size_t ai, std::size_t al, std::string_view b, std::size_t bi,
              std::size_t bl) {
  if (al != bl) return false;
  if (al == 1) return FoldAscii(a[ai]) == FoldAscii(b[bi]);
  return a.substr(ai, al) == b.substr(bi, bl);
}

bool MatchFrom(std::string_view name, std::size_t ni, std::string_view mask, std::size_t mi) {
  while (mi < mask.size()) {
    if (mask[mi] == '*') {
      while (mi < mask.size() && mask[mi] == '*') ++mi;
      if (mi == mask.size()) return true;
      for (std::size_t k = ni; k <= name.size(); k += (k < name.size() ? CharLen(name, k) : 1))
        if (MatchFrom(name, k, mask, mi)) return true;
      return false;
    }
    if (ni >= name.size()) return false;
    std::size_t nl = CharLen(name, ni);
    if (mask[mi] == '?') {
      ++mi;
    } else {
      std::size_t ml = CharLen(mask, mi);
      if (!SameChar(name, ni, nl, mask, mi, ml)) return false;
      mi += ml;
    }
    ni += nl;
  }
  return ni == name.size();
}

}  // namespace

std::string ExtractFileName(std::string_view path) {
  std::size_t s = LastSeparator(path);
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

std::string ExtractFilePath(std::string_view path) {
  std::size_t s = LastSeparator(path);
  return s == std::string_view::npos ? std::string() : std::string(path.substr(0, s + 1));
}

std::string ExtractFileExt(std::string_view path) {
  std::size_t d = ExtensionDot(path);
  return d == std::string_view::npos ? std::string() : std::string(path.substr(d));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::size_t d = ExtensionDot(path);
  std::string out(d == std::string_view::npos ? path : path.substr(0, d));
  out += ext;
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  bool ends = EndsWithSeparator(out);
  bool starts = !name.empty() && IsSeparator(name.front());
  if (!out.empty() && !ends && !name.empty() && !starts) out += '\\';
  if (ends && starts) name.remove_prefix(1);
  out += name;
  return out;
}

std::string ToNativePath(std::string_view path) {
  // The separator is mapped on the CP932 bytes first: a "\" byte that is the
  // second byte of a double-byte character ("ソ" is 0x83 0x5C) must stay.
  std::string mapped(path);
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(mapped[i])) && i + 1 < mapped.size()) {
      ++i;
      continue;
    }
    if (mapped[i] == '\\') mapped[i] = '/';
  }
  return Cp932ToUtf8(mapped);
}

std::string FromNativePath(std::string_view native) { return Utf8ToCp932(native); }

std::string ResolvePath(std::string_view path) {
  bool absolute = false;
  std::vector<std::string> parts = Components(path, absolute);
  std::string out = absolute ? "/" : "";
  // A path spelled as on disk (the usual case) is found by one look-up:
  // every folder on the way exists too, so the walk below would keep each
  // part as it is.
  {
    std::string whole = out;
    for (std::size_t i = 0; i < parts.size(); ++i) whole += (i ? "/" : "") + parts[i];
    if (!whole.empty() && Exists(whole)) return whole;
  }
  bool searching = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (searching && part != "." && part != "..") {
      std::string exact = out + part;
      if (!Exists(exact)) {
        std::string found;
        for (const std::string& n : Listings().Names(out))
          if (SameName(n, part)) {
            found = n;
            break;
          }
        if (found.empty())
          searching = false;
        else
          part = found;
      }
    }
    out += part;
    if (i + 1 < parts.size()) out += '/';
  }
  if (out.empty()) return std::string(1, '.');
  return out;
}

bool FileExists(std::string_view path) { return !path.empty() && IsRegular(ResolvePath(path)); }

bool DirectoryExists(std::string_view path) { return !path.empty() && IsDir(ResolvePath(path)); }

bool ForceDirectories(std::string_view path) {
  if (path.empty()) return false;
  std::string native = ResolvePath(path);
  if (IsDir(native)) return true;
  // Create each missing component in turn; the resolved prefix already has
  // the on-disk spelling of the folders that exist.
  std::string built = native[0] == '/' ? "/" : "";
  std::size_t i = built.size();
  while (i < native.size()) {
    std::size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    built += native.substr(i, j - i);
    if (!built.empty() && !IsDir(built)) {
      if (::mkdir(built.c_str(), 0777) != 0 && !(errno == EEXIST && IsDir(built))) return false;
    }
    if (j < native.size()) built += '/';
    i = j + 1;
  }
  return IsDir(native);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*" || mask == "*") return true;
  return MatchFrom(name, 0, mask, 0);
}

std::vector<std::string> FindFiles(std::string_view pattern) {
  std::string folder = ExtractFilePath(pattern);
  std::string mask = ExtractFileName(pattern);
  std::vector<std::string> out;
  std::string dir = folder.empty() ? std::string(".") : ResolvePath(folder);
  if (!IsDir(dir)) return out;
  for (const std::string& n : ListFolder(dir)) {
    std::string cp = FromNativePath(n);
    if (MatchesMask(cp, mask) && IsRegular(dir + "/" + n)) out.push_back(std::move(cp));
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
  });
  return out;
}

std::string ExecutableFolder() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "./";
  buf.resize(static_cast<std::size_t>(n));
  return FromNativePath(buf.substr(0, buf.rfind('/') + 1));
}

std::optional<std::string> PathInsideFolder(std::string_view folder, std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // drive letter
  // Walk the components on CP932 character boundaries.
  std::size_t i = 0;
  std::size_t start = 0;
  auto component_ok = [&](std::size_t b, std::size_t e) { return name.substr(b, e - b) != ".."; };
  while (i < name.size()) {
    if (IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
      i += 2;
      continue;
    }
    if (name[i] == '\0') return std::nullopt;
    if (IsSeparator(name[i])) {
      if (!component_ok(start, i)) return std::nullopt;
      start = i + 1;
    }
    ++i;
  }
  if (!component_ok(start, name.size())) return std::nullopt;
  return JoinPath(folder, name);
}

}  // namespace platform
