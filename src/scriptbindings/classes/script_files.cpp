/*
 * Turns a name given by a script into a descriptor or a listing beneath that script's folder, the
 * loaded map's own file being the one exception. Resolve checks the spelling alone and yields a
 * root with components; OpenFile, OpenFolder and ListFolder then walk these on disk from a
 * descriptor of the root, ignoring letter case. Each step uses openat2, or plain openat without
 * following links where that call is unavailable. Usage is counted from disk once per root and
 * afterwards changes only through Charge and Refund, so whoever changes a file's size through a
 * descriptor has to report it.
 */
#include "scriptbindings/classes/script_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/folders.h"
#include "platform/case_insensitive_lookup.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "script/script_manager.h"
#include "script/script_tree.h"
#include "script/string_routines.h"
#include "scriptbindings/binding_roots.h"

namespace qorvex {

namespace {

constexpr int kOpenat2Retries = 8;

bool IsSeparator(char C) { return C == '\\' || C == '/'; }

// openat2 beneath RootFd, retried while the kernel reports a race on "..".
int OpenBeneath(int RootFd, const std::string& Path, int Flags, mode_t Mode) {
  open_how How{};
  How.flags = static_cast<uint64_t>(Flags);
  // openat2 fails with EINVAL on a mode without a creating flag, where open would ignore it.
  How.mode = Flags & O_CREAT ? Mode : 0;
  // Links that stay beneath RootFd are still followed; one that leaves it, or an absolute path,
  // fails with EXDEV.
  How.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int Attempt = 0; Attempt < kOpenat2Retries; ++Attempt) {
    const long Fd = syscall(SYS_openat2, RootFd, Path.c_str(), &How, sizeof How);
    if (Fd >= 0) return static_cast<int>(Fd);
    if (errno != EAGAIN) return -1;
  }
  // A race that outlasts the retries ends as a refusal instead of an endless loop.
  errno = EACCES;
  return -1;
}

bool Openat2Missing() {
  // Probed once by opening ".", then remembered for the process. ENOSYS comes from a kernel
  // without the call, EPERM typically from a system call filter; either one selects the fallback,
  // while other errors count as the call being there.
  static const bool Missing = [] {
    open_how How{};
    How.flags = O_PATH | O_CLOEXEC;
    How.resolve = RESOLVE_BENEATH;
    const long Fd = syscall(SYS_openat2, AT_FDCWD, ".", &How, sizeof How);
    if (Fd >= 0) {
      close(static_cast<int>(Fd));
      return false;
    }
    return errno == ENOSYS || errno == EPERM;
  }();
  return Missing;
}

// A link or a climb that the kernel stopped is a refused name.
int RefusalOf(int Error) { return Error == EXDEV || Error == ELOOP ? EACCES : Error; }

// The descriptors of one walk beneath a script folder; closed with it.
struct TWalk {
  int RootFd = -1;
  int DirFd = -1;       // the folder reached so far (RootFd itself at the start)
  std::string RelPath;  // disk path of DirFd beneath the root, "" for the root
  int Error = 0;
  TWalk() = default;
  TWalk(const TWalk&) = delete;
  TWalk& operator=(const TWalk&) = delete;
  ~TWalk() {
    // At the root both fields hold the same number, which must be closed once only.
    if (DirFd >= 0 && DirFd != RootFd) close(DirFd);
    if (RootFd >= 0) close(RootFd);
  }
  std::string PathOf(const std::string& Name) const {
    return RelPath.empty() ? Name : RelPath + "/" + Name;
  }
  bool Fail(int Code) {
    Error = Code;
    return false;
  }
  // Hands DirFd over to the caller.
  int Release() {
    const int Fd = DirFd;
    // When no folder was entered, RootFd is the descriptor being handed over, so it is cleared
    // too; otherwise the destructor would close it under the caller.
    if (DirFd == RootFd) RootFd = -1;
    DirFd = -1;
    return Fd;
  }
};

std::string DiskName(const std::string& Component) { return DiskPath(Component).string(); }

// Opens Root (making it when Create) and walks through Folders; false and Walk.Error when a
// folder is missing or leads out.
bool WalkFolders(TWalk& Walk, const std::string& Root, const std::vector<std::string>& Folders,
                 bool Create, bool Fallback) {
  const std::filesystem::path RootPath = DiskPath(Root);
  Walk.RootFd = open(RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Walk.RootFd < 0 && errno == ENOENT && Create) {
    std::error_code Ignored;
    // The result can be ignored because the second open reports its own errno. Only the root is
    // made this way; a missing folder below it ends the walk with ENOENT, even with Create.
    std::filesystem::create_directories(RootPath, Ignored);
    Walk.RootFd = open(RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (Walk.RootFd < 0) return Walk.Fail(errno);
  Walk.DirFd = Walk.RootFd;
  for (const std::string& Folder : Folders) {
    const std::optional<std::string> Found = FindEntryIgnoringCase(Walk.DirFd, DiskName(Folder));
    if (!Found) return Walk.Fail(ENOENT);
    const std::string Path = Walk.PathOf(*Found);
    // openat2 gets the whole path from the root, so that links inside are judged against the root.
    // The fallback opens a single component from DirFd, and O_NOFOLLOW fails on any link there.
    const int Next =
        Fallback
            ? openat(Walk.DirFd, Found->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : OpenBeneath(Walk.RootFd, Path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (Next < 0) return Walk.Fail(RefusalOf(errno));
    // The previous folder is closed only once the next is open. The root stays open, as later
    // OpenBeneath calls start from it.
    if (Walk.DirFd != Walk.RootFd) close(Walk.DirFd);
    Walk.DirFd = Next;
    Walk.RelPath = Path;
  }
  return true;
}

// Walks to the folder holding Target's last component. Leaf becomes the entry's disk name: the
// existing one (Exists), else the script's spelling.
bool ReachLeafFolder(TWalk& Walk, const TScriptFileTarget& Target, bool Create, bool Fallback,
                     std::string& Leaf, bool& Exists) {
  // Needs at least one component, which Resolve guarantees for targets that are neither List nor
  // the map file. "a\b\c.txt" walks a and b and leaves c.txt as the leaf.
  const std::vector<std::string> Folders(Target.Components.begin(), Target.Components.end() - 1);
  if (!WalkFolders(Walk, Target.Root, Folders, Create, Fallback)) return false;
  const std::string Wanted = DiskName(Target.Components.back());
  const std::optional<std::string> Found = FindEntryIgnoringCase(Walk.DirFd, Wanted);
  Exists = Found.has_value();
  Leaf = Found.value_or(Wanted);
  return true;
}

// Opens Name in the walk's folder: a regular file only, left blocking.
int OpenLeaf(const TWalk& Walk, const std::string& Name, int Flags, bool Fallback, int& Error) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a peer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one; the type check below then rejects both.
  const int Base = Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int Fd = Fallback ? openat(Walk.DirFd, Name.c_str(), Base | O_NOFOLLOW, 0644)
                          : OpenBeneath(Walk.RootFd, Walk.PathOf(Name), Base, 0644);
  if (Fd < 0) {
    Error = RefusalOf(errno);
    return -1;
  }
  struct stat Info {};
  // The type is taken from the open descriptor, so the entry checked is the entry used. Info
  // starts zeroed, so a failed fstat yields EACCES.
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    Error = S_ISDIR(Info.st_mode) ? EISDIR : EACCES;
    close(Fd);
    return -1;
  }
  fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  return Fd;
}

// Create maps to plain O_RDWR because this serves entries that exist; OpenFile adds O_CREAT itself
// for a new one. O_TRUNC is left out, so nothing is emptied before OpenLeaf has seen a regular
// file.
int AccessFlags(TScriptFileAccess Access) {
  switch (Access) {
    case TScriptFileAccess::Write:
      return O_WRONLY;
    case TScriptFileAccess::ReadWrite:
    case TScriptFileAccess::Create:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

}  // namespace

std::string TScriptFileResolution::ErrorText() const { return std::strerror(Error); }

TScriptFile::~TScriptFile() {
  // The count was raised in OpenFile. Sandbox_ is a reference, so the sandbox must outlive its
  // files.
  close(Fd_);
  --Sandbox_.OpenFiles_;
}

std::string ScriptMapKey(std::string_view MapFileName) {
  // LastDelimiter gives a 1-based position, 0 for none, so substr starts just behind the
  // separator. "Maps\Town.v2.map" has Slash 5 and the stem "Town.v2.map"; Dot is 8, the stem is
  // cut to 7 bytes, "Town.v2", and the key becomes "Town_v2". A name such as ".map" leaves nothing
  // and gives "_".
  const int32_t Slash = system_unit::LastDelimiter("\\/", MapFileName);
  std::string Stem(MapFileName.substr(static_cast<size_t>(Slash)));
  const int32_t Dot = system_unit::LastDelimiter(".", Stem);
  if (Dot > 0) Stem.resize(static_cast<size_t>(Dot - 1));
  if (Stem.empty()) return "_";
  for (char& C : Stem) {
    const bool Kept = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                      C == '-' || C == '_';
    if (!Kept) C = '_';
  }
  return Stem;
}

std::optional<std::string> TScriptFileSandbox::RootFor() const {
  // The test root wins before the script manager is looked at, so it works without one.
  if (TestRoot_) return TestRoot_;
  if (ScriptDataFolder.empty() || ScriptManager == nullptr ||
      ScriptManager->CurrentScript == nullptr) {
    return std::nullopt;
  }
  const TQorScript_Tree_Entry& Top = ScriptManager->CurrentScript->TopEntry();
  // Trees are told apart by the address of their root entry. A script whose top entry is neither
  // of the two gets no folder.
  if (ScriptManager->LevelScripts != nullptr && &ScriptManager->LevelScripts->RootEntry() == &Top) {
    return ScriptDataFolder + "Maps\\" + ScriptMapKey(ScriptBindingRoots().LevelFileName()) + "\\";
  }
  if (&ScriptManager->GlobalScripts.Tree.RootEntry() == &Top) {
    return ScriptDataFolder + "Global\\";
  }
  return std::nullopt;
}

bool TScriptFileSandbox::UsesFallback() const { return ForceFallback_ || Openat2Missing(); }

TScriptFileResolution TScriptFileSandbox::Resolve(std::string_view Name,
                                                  TScriptFileAccess Access) const {
  TScriptFileResolution Refused;
  // Each refusal below returns this value: no Target, and EACCES.
  Refused.Error = EACCES;
  const std::optional<std::string> Root = RootFor();
  if (!Root) return Refused;
  TScriptFileTarget Target;
  Target.Root = *Root;

  const std::string MapName = ScriptBindingRoots().LevelFileName();
  std::string_view Relative = Name;
  if (!MapName.empty()) {
    // An exact byte comparison, letter case included. Writing accesses to the map's own file are
    // refused here and do not fall through to the script folder.
    if (Name == MapName) {
      if (Access != TScriptFileAccess::Read && Access != TScriptFileAccess::List) return Refused;
      Target.MapFile = true;
      return {std::move(Target), 0};
    }
    // The folder part keeps its backslash. With the map "C:\Maps\Town.map" the name
    // "C:\Maps\notes.txt" becomes "notes.txt" in the script folder, and the drive prefix is gone
    // before the colon test. A map name without a backslash gives an empty folder part, and
    // nothing is stripped.
    const std::string MapFolder =
        system_unit::Copy(MapName, 1, system_unit::LastDelimiter("\\", MapName));
    if (!MapFolder.empty() && Name.substr(0, MapFolder.size()) == MapFolder) {
      Relative = Name.substr(MapFolder.size());
    }
  }

  // The length limit applies to what is left after stripping; a leading separator would make the
  // name absolute.
  if (Relative.empty() || Relative.size() > kMaxScriptFileName || IsSeparator(Relative[0])) {
    return Refused;
  }
  for (const char C : Relative) {
    const auto Byte = static_cast<unsigned char>(C);
    // A zero byte would cut the name short at c_str(), and a colon would allow drive prefixes.
    if (Byte < 32 || Byte == 127 || C == ':') return Refused;
  }
  const bool List = Access == TScriptFileAccess::List;
  std::vector<std::string> Parts;
  size_t Start = 0;
  // The bound is inclusive so that a trailing separator still yields a last, empty part. For List,
  // "logs\*.txt" gives the component "logs" and the pattern "*.txt", while "logs\" gives an empty
  // pattern. For other accesses empty parts and "." are dropped.
  while (Start <= Relative.size()) {
    size_t End = Start;
    while (End < Relative.size() && !IsSeparator(Relative[End])) ++End;
    const std::string_view Part = Relative.substr(Start, End - Start);
    const bool Last = End == Relative.size();
    // Refused even where the climb would stay inside, as in "a\..\b".
    if (Part == "..") return Refused;
    const bool Wild = Part.find_first_of("*?") != std::string_view::npos;
    if (Wild && (!List || !Last)) return Refused;
    if (List && Last) {
      Target.Pattern = std::string(Part);
    } else if (!Part.empty() && Part != ".") {
      Parts.emplace_back(Part);
    }
    Start = End + 1;
  }
  // The pattern counts as a component, so a List name may have 7 folders before it.
  if (Parts.size() + (List ? 1 : 0) > kMaxScriptNameComponents) return Refused;
  // A name such as "." leaves no leaf, which ReachLeafFolder depends on.
  if (!List && Parts.empty()) return Refused;
  Target.Components = std::move(Parts);
  return {std::move(Target), 0};
}

TScriptFileOpen TScriptFileSandbox::OpenFile(std::string_view Name, TScriptFileAccess Access) {
  TScriptFileOpen Result;
  if (Access == TScriptFileAccess::List) {
    Result.Error = EINVAL;
    return Result;
  }
  const TScriptFileResolution Resolved = Resolve(Name, Access);
  if (!Resolved.Target) {
    Result.Error = Resolved.Error;
    return Result;
  }
  // Tested before anything is opened, created or charged, so hitting the limit leaves the disk and
  // the usage alone.
  if (OpenFiles_ >= kMaxOpenScriptFiles) {
    Result.Error = EMFILE;
    return Result;
  }
  const TScriptFileTarget& Target = *Resolved.Target;
  int Fd = -1;
  if (Target.MapFile) {
    // Opened by its own path and not through the walk, as the map need not lie beneath the script
    // folder.
    const std::filesystem::path MapPath = DiskPath(ScriptBindingRoots().LevelFileName());
    Fd = open(MapPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat Info {};
    if (Fd >= 0 && (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode))) {
      close(Fd);
      Fd = -1;
      // Set after close, which may itself change errno; the next branch reports it.
      errno = EACCES;
    }
    if (Fd < 0) {
      Result.Error = errno;
      return Result;
    }
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    ++OpenFiles_;
    // A bare new, because make_unique cannot reach the private constructor. The object now owns
    // Fd, and its destructor lowers the count again.
    Result.File.reset(new TScriptFile(*this, Fd, {}, true));
    return Result;
  }

  const bool Fallback = UsesFallback();
  const bool Create = Access == TScriptFileAccess::Create;
  TWalk Walk;
  std::string Leaf;
  bool Existing = false;
  if (!ReachLeafFolder(Walk, Target, Create, Fallback, Leaf, Existing)) {
    Result.Error = Walk.Error;
    return Result;
  }
  if (Existing) {
    Fd = OpenLeaf(Walk, Leaf, AccessFlags(Access), Fallback, Result.Error);
  } else if (!Create) {
    // The entry is charged before the file is made, so a full folder gains no file; a failed
    // creation gives the entry back.
    Result.Error = ENOENT;
  } else if (!Charge(Target.Root, 0, 1)) {
    Result.Error = EDQUOT;
  } else {
    // O_EXCL makes this fail if the entry appeared since the lookup, so a file that already
    // existed is not reported as Created.
    Fd = OpenLeaf(Walk, Leaf, O_RDWR | O_CREAT | O_EXCL, Fallback, Result.Error);
    Result.Created = Fd >= 0;
    if (Fd < 0) Refund(Target.Root, 0, 1);
  }
  if (Fd < 0) return Result;
  if (Create && !Result.Created) {
    struct stat Info {};
    fstat(Fd, &Info);
    if (ftruncate(Fd, 0) != 0) {
      Result.Error = errno;
      close(Fd);
      return Result;
    }
    Refund(Target.Root, static_cast<uint64_t>(Info.st_size), 0);
  }
  ++OpenFiles_;
  Result.File.reset(new TScriptFile(*this, Fd, Target.Root, Access == TScriptFileAccess::Read));
  return Result;
}

TScriptFolder::~TScriptFolder() {
  if (Fd >= 0) close(Fd);
}

TScriptFolder::TScriptFolder(TScriptFolder&& Other) noexcept
    : Fd(std::exchange(Other.Fd, -1)),
      Root(std::move(Other.Root)),
      Leaf(std::move(Other.Leaf)),
      Exists(Other.Exists),
      Error(Other.Error) {}

TScriptFolder TScriptFileSandbox::OpenFolder(std::string_view Name, bool Create) {
  TScriptFolder Folder;
  // Both accesses are writing ones, for which Resolve turns the map's own file down.
  const TScriptFileResolution Resolved =
      Resolve(Name, Create ? TScriptFileAccess::Create : TScriptFileAccess::ReadWrite);
  if (!Resolved.Target || Resolved.Target->MapFile) {
    Folder.Error = Resolved.Target ? EACCES : Resolved.Error;
    return Folder;
  }
  TWalk Walk;
  if (!ReachLeafFolder(Walk, *Resolved.Target, Create, UsesFallback(), Folder.Leaf,
                       Folder.Exists)) {
    Folder.Error = Walk.Error;
    return Folder;
  }
  Folder.Root = Resolved.Target->Root;
  // The folder's descriptor outlives the walk, which still closes the root if that is a different
  // one.
  Folder.Fd = Walk.Release();
  return Folder;
}

TScriptFolderListing TScriptFileSandbox::ListFolder(const TScriptFileTarget& Target) {
  TScriptFolderListing Listing;
  if (Target.MapFile) {
    const std::string MapName = ScriptBindingRoots().LevelFileName();
    struct stat Info {};
    // A missing map file gives Found false with Error 0, unlike a failed walk, which sets Error.
    if (stat(DiskPath(MapName).c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) return Listing;
    Listing.Found = true;
    Listing.Entries.push_back(
        {system_unit::Copy(MapName, system_unit::LastDelimiter("\\", MapName) + 1, MapName.size()),
         false, (Info.st_mode & S_IWUSR) != 0, Info.st_size, Info.st_mtim.tv_sec});
    return Listing;
  }
  const bool Fallback = UsesFallback();
  TWalk Walk;
  // Listing does not create the script folder; one not made yet ends in ENOENT with Found false.
  if (!WalkFolders(Walk, Target.Root, Target.Components, false, Fallback)) {
    Listing.Error = Walk.Error;
    return Listing;
  }
  Listing.Found = true;
  // closedir closes the descriptor given to fdopendir, so a duplicate is handed in; DirFd stays
  // valid for fstatat and for the walk's destructor.
  const int Duplicate = fcntl(Walk.DirFd, F_DUPFD_CLOEXEC, 0);
  DIR* Dir = Duplicate < 0 ? nullptr : fdopendir(Duplicate);
  if (Dir == nullptr) {
    if (Duplicate >= 0) close(Duplicate);
    Listing.Error = errno;
    return Listing;
  }
  // A duplicate shares its read position with the original, so reading is set to the start
  // explicitly.
  rewinddir(Dir);
  uint32_t Examined = 0;
  while (const dirent* Entry = readdir(Dir)) {
    // Skipped entries count as well, "." and ".." among them. Beyond the bound the listing is
    // partial, without an error.
    if (++Examined > kScriptFolderCountWalk) break;
    const std::string Name = Entry->d_name;
    if (Name == "." || Name == "..") continue;
    const std::string System = Utf8ToWindows1252(Name);
    // Leaves out names that Windows-1252 cannot carry there and back, since their system form
    // would not lead back to the same entry.
    if (Windows1252ToUtf8(System) != Name) continue;
    struct stat Info {};
    // Links are not followed here, so that the next branch can see and judge them.
    if (fstatat(Walk.DirFd, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(Info.st_mode)) {
      if (Fallback) continue;
      // Replaces Info with the facts of the link's target; O_PATH reaches it without opening it
      // for reading, and a target outside the root fails. The fallback skips links because its
      // opens refuse them too.
      const int Fd = OpenBeneath(Walk.RootFd, Walk.PathOf(Name), O_PATH | O_CLOEXEC, 0);
      if (Fd < 0) continue;
      const bool Known = fstat(Fd, &Info) == 0;
      close(Fd);
      if (!Known) continue;
    }
    if (!S_ISREG(Info.st_mode) && !S_ISDIR(Info.st_mode)) continue;
    Listing.Entries.push_back({System, S_ISDIR(Info.st_mode), (Info.st_mode & S_IWUSR) != 0,
                               S_ISREG(Info.st_mode) ? static_cast<int64_t>(Info.st_size) : 0,
                               Info.st_mtim.tv_sec});
  }
  closedir(Dir);
  return Listing;
}

TScriptFileSandbox::TUsage& TScriptFileSandbox::UsageOf(const std::string& Root) {
  const auto Known = Usage_.find(Root);
  // Counted from disk on the first request only. References into a std::map survive later
  // insertions, so callers may keep the result.
  if (Known != Usage_.end()) return Known->second;
  TUsage Usage;
  std::error_code Error;
  std::filesystem::recursive_directory_iterator It(DiskPath(Root), Error);
  uint32_t Walked = 0;
  for (; !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error)) {
    if (++Walked > kScriptFolderCountWalk) {
      // A tree too large to count is taken as full: Charge then refuses growth until something is
      // refunded.
      Usage = {kScriptFolderBytes, kScriptFolderEntries};
      break;
    }
    ++Usage.Entries;
    std::error_code Ignored;
    // A link counts as an entry but adds no bytes.
    if (It->is_regular_file(Ignored) && !It->is_symlink(Ignored)) {
      Usage.Bytes += It->file_size(Ignored);
    }
  }
  return Usage_.emplace(Root, Usage).first->second;
}

bool TScriptFileSandbox::Charge(const std::string& Root, uint64_t Bytes, uint32_t Entries) {
  TUsage& Usage = UsageOf(Root);
  // Compares with the room left, so a huge Bytes cannot overflow a sum, and std::min stops the
  // subtraction from wrapping when the folder is already over. With 20000000 bytes used of
  // 16777216 the room is 0. Both bounds are tested before either count changes.
  if (Bytes > kScriptFolderBytes - std::min(Usage.Bytes, kScriptFolderBytes) ||
      Entries > kScriptFolderEntries - std::min(Usage.Entries, kScriptFolderEntries)) {
    return false;
  }
  Usage.Bytes += Bytes;
  Usage.Entries += Entries;
  return true;
}

void TScriptFileSandbox::Refund(const std::string& Root, uint64_t Bytes, uint32_t Entries) {
  TUsage& Usage = UsageOf(Root);
  // Clamped, so refunding more than was counted stops at 0.
  Usage.Bytes -= std::min(Bytes, Usage.Bytes);
  Usage.Entries -= std::min(Entries, Usage.Entries);
}

uint64_t TScriptFileSandbox::UsedBytes(const std::string& Root) { return UsageOf(Root).Bytes; }
uint32_t TScriptFileSandbox::UsedEntries(const std::string& Root) { return UsageOf(Root).Entries; }

TScriptFileSandbox& ScriptFileSandbox() {
  static TScriptFileSandbox Sandbox;
  return Sandbox;
}

}  // namespace qorvex
