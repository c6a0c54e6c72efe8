#pragma once
// Package fixtures: raw record writers for crafted (also malformed) directories, and helpers
// that build packages through TFileEngine.
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_engine.h"

namespace qorvex::test {

// Raw pieces of the format, concatenated by the tests.
std::string PackageHeader();
std::string FileRecord(const std::string& name, int64_t contentSize, int64_t dataOffset, int64_t storedSize,
                       uint8_t code, int16_t version = 1);
std::string FolderRecord(const std::string& name, const std::vector<std::string>& files,
                         const std::vector<std::string>& folders, int16_t version = 1);
std::string ListOf(const std::vector<std::string>& records, int16_t version = 1);
// Header, directory version 1 and root.
std::string PackageWithRoot(const std::string& rootRecord);

// One file to put in a package: folder path ("" for the root, "a\b" nested), name, content.
struct PackedFile {
  std::string folder;
  std::string name;
  std::string content;
  uint8_t code;
};

// Content that compresses somewhat, different for every seed.
std::string SampleContent(size_t size, unsigned seed);
// Opens engine on a fresh in-memory package (read-write) and adds files (folders as needed).
void FillEngine(TFileEngine& engine, const std::vector<PackedFile>& files);
// The complete bytes of a package holding files.
std::string BuildPackage(const std::vector<PackedFile>& files);
// Every file of engine as "path\name" -> content, in directory order.
std::vector<std::pair<std::string, std::string>> ExtractAll(TFileEngine& engine);

}  // namespace qorvex::test
