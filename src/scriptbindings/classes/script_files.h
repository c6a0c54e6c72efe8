// TScriptFileSandbox: where the scripts of the unit "Classes" may read and write files.
//
// Every file name a script gives is confined to its own folder: ScriptDataFolder + "Maps\" +
// the map's key + "\" for the loaded map's scripts, ScriptDataFolder + "Global\" for the global
// scripts, none for any other tree. Besides that folder a script may read the loaded map's own
// file. Names are checked first (Resolve), then opened beneath a descriptor of the folder with
// openat2(RESOLVE_BENEATH) or, where the kernel lacks it, one component at a time without
// following links. Each folder is bounded in bytes and entries, the process in open files.
// One per process, main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

inline constexpr uint64_t kScriptFolderBytes = uint64_t{16} << 20;
inline constexpr uint32_t kScriptFolderEntries = 4096;
inline constexpr uint32_t kScriptFolderCountWalk = 8192;
inline constexpr uint32_t kMaxOpenScriptFiles = 256;
inline constexpr size_t kMaxScriptFileName = 259;
inline constexpr size_t kMaxScriptNameComponents = 8;

enum class TScriptFileAccess { Read, Write, ReadWrite, Create, List };

// A name that passed the checks.
struct TScriptFileTarget {
  std::string Root;                     // the script's folder (system form, with "\")
  bool MapFile = false;                 // the loaded map's own file, reading only
  std::vector<std::string> Components;  // beneath Root, as the script spelt them
  std::string Pattern;                  // List: the last part of the name
};

struct TScriptFileResolution {
  std::optional<TScriptFileTarget> Target;
  int Error = 0;  // errno of a refusal
  // The system's text of Error ("Permission denied" for a refused name).
  std::string ErrorText() const;
};

class TScriptFileSandbox;

// An open script file; closing it frees its place among the open files.
class TScriptFile {
 public:
  TScriptFile(const TScriptFile&) = delete;
  TScriptFile& operator=(const TScriptFile&) = delete;
  ~TScriptFile();
  int Fd() const { return Fd_; }
  // The script folder the file lies in; empty for the map file.
  const std::string& Root() const { return Root_; }
  // Opened for reading only (always so for the map file).
  bool ReadOnly() const { return ReadOnly_; }

 private:
  friend class TScriptFileSandbox;
  TScriptFile(TScriptFileSandbox& Sandbox, int Fd, std::string Root, bool ReadOnly)
      : Sandbox_(Sandbox), Fd_(Fd), Root_(std::move(Root)), ReadOnly_(ReadOnly) {}
  TScriptFileSandbox& Sandbox_;
  int Fd_;
  std::string Root_;
  bool ReadOnly_;
};

struct TScriptFileOpen {
  std::unique_ptr<TScriptFile> File;
  int Error = 0;
  bool Created = false;  // a new entry was made (and charged)
};

// The folder that holds a name, open for the *at calls on its entry (temporary files and
// renames of a save stay in it); the descriptor closes with the object.
struct TScriptFolder {
  TScriptFolder() = default;
  TScriptFolder(TScriptFolder&& Other) noexcept;
  TScriptFolder& operator=(TScriptFolder&&) = delete;
  ~TScriptFolder();
  int Fd = -1;
  std::string Root;
  std::string Leaf;     // the entry's disk name: the existing one, else the script's spelling
  bool Exists = false;  // an entry of that name (any letter case) is there
  int Error = 0;
};

// One entry of a folder listing, as lstat-like facts.
struct TScriptFolderEntry {
  std::string Name;  // system form
  bool Directory = false;
  bool OwnerWritable = true;
  int64_t Size = 0;
  int64_t ModifiedSeconds = 0;  // since 1970, UTC
};

struct TScriptFolderListing {
  bool Found = false;  // the folder exists
  int Error = 0;
  std::vector<TScriptFolderEntry> Entries;  // unsorted; "." and ".." left out
};

class TScriptFileSandbox {
 public:
  TScriptFileSandbox() = default;
  TScriptFileSandbox(const TScriptFileSandbox&) = delete;
  TScriptFileSandbox& operator=(const TScriptFileSandbox&) = delete;

  // The current script's folder; nothing when it may use none.
  std::optional<std::string> RootFor() const;
  // Tests and fuzz targets: every script (and code outside the script manager) uses Root
  // (system form with "\"); nothing restores the rule above.
  void SetTestRoot(std::optional<std::string> Root) { TestRoot_ = std::move(Root); }
  // Tests: use the component-wise open even where openat2 works.
  void ForceFallback(bool Force) { ForceFallback_ = Force; }
  bool UsesFallback() const;

  // Checks Name for Access against the current script's folder.
  TScriptFileResolution Resolve(std::string_view Name, TScriptFileAccess Access) const;
  // Opens a regular file. Read, Write and ReadWrite open an existing file; Create makes one
  // (charging the entry) or empties an existing one (refunding its bytes).
  TScriptFileOpen OpenFile(std::string_view Name, TScriptFileAccess Access);
  // The folder holding Name (not the map file); Create makes the script folder when missing.
  TScriptFolder OpenFolder(std::string_view Name, bool Create);
  // Lists the folder part of a List target (at most kScriptFolderCountWalk entries examined);
  // entries that are neither regular files nor folders, and links that lead out, are left out.
  TScriptFolderListing ListFolder(const TScriptFileTarget& Target);

  // The folder bounds of Root (counted on first use): Charge takes Bytes and Entries or
  // nothing and answers whether they fitted.
  bool Charge(const std::string& Root, uint64_t Bytes, uint32_t Entries);
  void Refund(const std::string& Root, uint64_t Bytes, uint32_t Entries);
  uint64_t UsedBytes(const std::string& Root);
  uint32_t UsedEntries(const std::string& Root);
  // Forgets every count (tests, after changing a folder behind the sandbox's back).
  void ForgetUsage() { Usage_.clear(); }
  uint32_t OpenFiles() const { return OpenFiles_; }

 private:
  friend class TScriptFile;
  struct TUsage {
    uint64_t Bytes = 0;
    uint32_t Entries = 0;
  };
  TUsage& UsageOf(const std::string& Root);
  std::optional<std::string> TestRoot_;
  bool ForceFallback_ = false;
  std::map<std::string, TUsage> Usage_;
  uint32_t OpenFiles_ = 0;
};

// The process's sandbox.
TScriptFileSandbox& ScriptFileSandbox();
// The key of a map file for its script folder: the stem, each byte other than an ASCII
// letter, digit, "-" and "_" as "_"; "_" for no map.
std::string ScriptMapKey(std::string_view MapFileName);

}  // namespace qorvex
