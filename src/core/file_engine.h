#pragma once
// TFileEngine: creates, opens, reads, extends and rewrites packages.
//
// Package layout (little-endian):
//   header     int32 16138, uint8 13, the 13 bytes "QorvexPackage"            (18 bytes)
//   directory  int16 version 1, root folder record (see package_folder.h)
//   data       every file's stored bytes, one run each at the offset its record gives;
//              a package written in full holds them right after the directory, in pre-order
//              (a folder's files, then its sub-folders)
// An empty package is 46 bytes. Stored bytes are the content itself (code 0 and unknown codes)
// or one zlib stream (codes 1..3 at levels 1, 6, 9).
//
// The directory lives in memory; contents are read on demand from the attached stream. Added
// files are appended to the stream at once, but the directory on disk changes only when the
// package is rewritten (SavePackageToFile, Compact). Every disk write goes to a temporary file
// beside the target that replaces it only when complete, so a failure leaves both the target
// and the open package as they were.
//
// Ownership: the engine owns the directory tree and, when OwnsStream is set, the stream; a
// stream lent to OpenPackageStream stays its lender's. Closing, opening, creating and
// compacting invalidate every folder and file record taken from the tree before.
#include <cstdint>
#include <memory>
#include <string>

#include "core/atomic_file.h"
#include "core/package_folder.h"
#include "core/stream.h"

namespace qorvex {

constexpr int32_t kPackageMagic = 16138;
constexpr char kPackageName[] = "QorvexPackage";
// POSIX opens never lock others out: every open grants this full sharing.
constexpr int fmShareDenyNone = 0x40;

class TFileEngine {
 public:
  // Access states.
  static constexpr uint8_t acClosed = 0;     // or a lent stream: readable, not extendable
  static constexpr uint8_t acReadOnly = 1;
  static constexpr uint8_t acReadWrite = 2;  // file open for writing, or an owned memory copy

  TFileEngine();
  ~TFileEngine();
  TFileEngine(const TFileEngine&) = delete;
  TFileEngine& operator=(const TFileEngine&) = delete;

  TStream* Stream = nullptr;  // the attached package stream, nil when none
  uint8_t Access = acClosed;
  const std::unique_ptr<TFolderListEntry> RootFolder;  // emptied and refilled, never replaced
  TFolderListEntry* CurrentFolder;                      // points into the tree
  bool OwnsStream = false;
  std::string FileName;  // empty when the package came from a stream
  // Why the directory read last is damaged: the first fault met (a record whose stored bytes run
  // past the end of the package, a count beyond the bytes present, a directory cut short). Empty
  // for a sound package. The damaged records are dropped as the format says; readers that must
  // not use a package in part check this instead.
  std::string Damage;

  // Settings. Extraction into a memory stream and ReadFileAsString refuse contents above
  // MemoryExtractLimit bytes; TempNamer names the temporary files of disk writes.
  int64_t MemoryExtractLimit = int64_t{1} << 30;
  TTempNamer TempNamer = RandomTempName;

  // Empties the root, selects it, forgets the file name and the damage, Access := closed; the
  // stream stays.
  void Reset();
  bool IsDamaged() const { return !Damage.empty(); }
  // Keeps Why as Damage unless a fault was noted before.
  void NoteDamage(const std::string& Why);
  // Nothing when no stream is attached (the directory stays). Otherwise FreeStream true
  // detaches the stream, freeing it when owned (a lent stream is never freed: its lender owns
  // it); false leaves it attached to its owner. Then Reset.
  void Close(bool FreeStream = true);

  // A new package file holding the header and the in-memory directory (empty when a package
  // was open), then opened. False, with the target and the open package unchanged, when the
  // file cannot be written.
  bool CreatePackage(const std::string& fileName);
  // Opens read-write, else read-only; false (closed, no file name) when neither works or the
  // file is not a package.
  bool OpenPackageFile(const std::string& fileName, int ShareMode = fmShareDenyNone);
  // Reads a package from source's position. Copy: the engine reads source into a memory copy
  // it owns (read-write); otherwise it borrows source, which must outlive the engine's use.
  bool OpenPackageStream(TStream* source, bool Copy);
  // The header check from stream's position; RestorePosition puts the position back whatever
  // the outcome, otherwise the stream stays after the bytes read.
  static bool CheckHeader(TStream* stream, bool RestorePosition);

  // Folder by "\"-separated path from the root; nil when a component is missing.
  TFolderListEntry* FindFolderByPath(const std::string& path) const;
  TFolderListEntry* GetCurrentFolder();
  void SetCurrentFolder(TFolderListEntry* folder);

  // Writes header, directory and the stored bytes of every file to dest. Raises EStreamError
  // when a record's stored bytes cannot all be read (nothing is recompressed).
  void SaveToStream(TStream* dest);
  // Writes the package to a disk file (replacing it only when complete). With Replace and a
  // file name, the written file then takes the package file's place and is opened. False, with
  // everything unchanged, on failure.
  bool SavePackageToFile(const std::string& fileName, bool Replace);
  // Rewrites the open package file to hold exactly the directory and the data it refers to,
  // then reopens it. False (nothing changed) without a file name or on failure.
  bool Compact();
  // Writes the whole package to fileName (replacing that file only when complete); the open
  // package stays as it was. Saving onto the package's own file compacts it instead. False, with
  // everything unchanged, when the package has no file name or stream, or on failure.
  bool SaveAs(const std::string& fileName);

  // The format steps.
  static void WriteHeader(TStreamWriter& writer);
  void WriteDirectory(TStreamWriter& writer);
  // Replaces the directory by the one at the stream's position, noting damage; false when it
  // nests too deep.
  bool ReadDirectory(TStream& stream, int64_t packageSize);
  void CopyFileData(TStream& dest, int64_t packageStart);

 private:
  std::unique_ptr<TStream> ownedStream_;
};

// Why a package cannot be used whole, for messages that name its file after it: "" when Opened
// and sound; otherwise "it is not a package or cannot be read" (not Opened) or "it is damaged: "
// and the engine's Damage.
std::string PackageFault(const TFileEngine& Package, bool Opened);
// PackageFault of the file opened by an engine of its own.
std::string PackageFileFault(const std::string& FileName);

}  // namespace qorvex
