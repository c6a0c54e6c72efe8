/*
 * Start launches Run on a new thread, which calls the Execute of the row type and then reports the
 * end through done_. Both listings first collect the file names of the two folders, then open one
 * file at a time and turn it into a row. A damaged file still gives a row, under its bare file
 * name, and a log line. Every row passes MayHandOver right before it is handed on, so a
 * termination request also stops a listing that is under way.
 */
#include "gui/list_threads.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "core/gallery_relative_path.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/log_line.h"
#include "level/level.h"
#include "platform/disk_path.h"
#include "platform/file_search.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr char kGalleryExtension[] = ".qtp";
constexpr char kMapExtension[] = ".qMp";

// The files of both folders, the program's first.
std::vector<std::string> FindInBoth(const TListFolders& Folders, const char* Extension, bool Recurse) {
  std::vector<std::string> Files = FindFilesByExtension(Folders.Program, Extension, true, Recurse, true);
  std::vector<std::string> UserFiles = FindFilesByExtension(Folders.User, Extension, true, Recurse, true);
  Files.insert(Files.end(), std::make_move_iterator(UserFiles.begin()), std::make_move_iterator(UserFiles.end()));
  return Files;
}

bool TextLess(const std::string& A, const std::string& B) { return TextBefore1252(A, B); }

// The name after the last "\\" of a path in the system's form.
std::string BareFileName(const std::string& Path) { return Path.substr(Path.find_last_of('\\') + 1); }

}  // namespace

TListLoadingThread::~TListLoadingThread() {
  Terminate();
  Join();
}

void TListLoadingThread::Start() { thread_ = std::thread([this] { Run(); }); }

void TListLoadingThread::Join() {
  if (thread_.joinable()) thread_.join();
}

bool TListLoadingThread::MayHandOver() const {
  // The hook comes first, so a Terminate that arrives while it blocks is still seen by the check.
  if (BeforeHandOver) BeforeHandOver(*this);
  return !Terminated();
}

void TListLoadingThread::Run() {
  try {
    Execute();
  } catch (...) {
    // A file that could not be read ends the listing; the rows handed over so far stay.
  }
  // Outside the try block, so the end is reported after an exception too.
  done_();
}

template <>
TListFolders TGalleryListLoadingThread::ProgramFolders() {
  return {GalleriesFolder, UserGalleriesFolder};
}

template <>
void TGalleryListLoadingThread::Execute() {
  std::vector<std::string> Files = FindInBoth(folders_, kGalleryExtension, true);
  if (Files.empty()) {
    if (MayHandOver()) handOver_({TGalleryRowKind::NoGallery, "", "", ""});
    return;
  }
  std::sort(Files.begin(), Files.end(), TextLess);
  std::vector<std::string> FileCategories;
  for (const std::string& File : Files) {
    // Filled after the sort, so FileCategories[Index] belongs to Files[Index]; reordering either
    // one alone would break the grouping below.
    FileCategories.push_back(GalleryCategory(File, folders_.Program, folders_.User));
  }
  std::vector<std::string> Categories = FileCategories;
  std::sort(Categories.begin(), Categories.end(), TextLess);
  // std::unique drops only neighbouring duplicates, hence the sort before it.
  Categories.erase(std::unique(Categories.begin(), Categories.end(), SameText1252), Categories.end());

  for (const std::string& Category : Categories) {
    std::string Caption = Category;
    // The search resumes 3 characters on, behind the inserted " - ": "A\B\C" becomes "A - B\C",
    // then "A - B - C".
    for (size_t At = Caption.find('\\'); At != std::string::npos; At = Caption.find('\\', At + 3)) {
      Caption.replace(At, 1, " - ");
    }
    if (!MayHandOver()) return;
    handOver_({TGalleryRowKind::CategoryHeader, std::move(Caption), "", ""});
    for (size_t Index = 0; Index < Files.size(); ++Index) {
      // Each category walks the whole file list, which keeps its galleries in the sorted order of
      // Files.
      if (!SameText1252(FileCategories[Index], Category)) continue;
      TLevel_GalleryTexturePoolEntry Pool;
      const bool Opened = Pool.OpenFile(DiskPath(Files[Index]).string(), fmShareDenyNone);
      TGalleryListRow Row{TGalleryRowKind::Gallery, Pool.PoolName, std::to_string(Pool.TextureCount()), Files[Index]};
      if (const std::string Fault = PackageFault(Pool.Package, Opened); !Fault.empty()) {
        LogLine("Gallery list: \"" + ShownPath(Files[Index]) + "\" is listed as damaged: " + Fault);
        // Only the caption and the count are replaced; FileName keeps the full path.
        Row.Caption = BareFileName(Files[Index]);
        Row.Count = kDamagedGalleryCount;
      }
      Pool.Close(false, true);
      if (!MayHandOver()) return;
      handOver_(std::move(Row));
    }
  }
}

template <>
TListFolders TLevelListLoadingThread::ProgramFolders() {
  return {MapsFolder, UserMapsFolder};
}

template <>
void TLevelListLoadingThread::Execute() {
  for (const std::string& File : FindInBoth(folders_, kMapExtension, false)) {
    // Hidden maps reach continue without passing MayHandOver, so this check is what ends a run
    // through many of them.
    if (Terminated()) return;
    TLevel Level;
    // A new level is named "Level01" by "Qorvex Editor": a header that cannot be read lists empty.
    Level.Name.clear();
    Level.Author.clear();
    Level.Description.clear();
    Level.QuietHeader = true;
    const bool Accepted = Level.LoadHeader(DiskPath(File).string());
    // Tested before the damage check: a map marked hidden gets no row even when its header is also
    // damaged.
    if (Level.LevelType != 0) {
      LogLine("Map list: \"" + ShownPath(File) + "\" is passed over: its header marks it hidden");
      continue;
    }
    TLevelListRow Row{Level.Name, Level.Author, std::to_string(Level.LevelParams[2]), File, Level.Description};
    if (!Level.HeaderDamage.empty() || !Accepted) {
      // The most specific reason wins: package damage, then the header's own error, then the
      // general text.
      const std::string Why = !Level.HeaderDamage.empty() ? "it is damaged: " + Level.HeaderDamage
                              : !Level.HeaderError.empty() ? Level.HeaderError
                                                           : std::string("its header cannot be read");
      LogLine("Map list: \"" + ShownPath(File) + "\" cannot be played: " + Why);
      Row = {BareFileName(File), "", "0", File, Why};
    }
    if (!MayHandOver()) return;
    handOver_(std::move(Row));
  }
}

}  // namespace qorvex
