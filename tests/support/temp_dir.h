#pragma once
// A temporary folder for one test: created empty below $TMPDIR (or /tmp), removed with
// everything in it when the object goes away.
#include <filesystem>
#include <string>
#include <string_view>

namespace qorvex::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name as a string, for routines that take file names.
  std::string file(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Whole-file helpers for fixtures.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace qorvex::test
