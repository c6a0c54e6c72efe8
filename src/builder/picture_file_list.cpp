/*
 * Turns a mix of file and folder names into one sorted list. FileCollector gathers the files, with
 * Take and Search calling each other down the folder tree, and ListPictureFiles then sorts them by
 * a text key and drops repeats.
 */
#include "builder/picture_file_list.h"

#include <sys/stat.h>

#include <QString>
#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace qorvex {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

class FileCollector {
 public:
  void Take(const std::filesystem::path& name) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    if (error) return;
    if (std::filesystem::is_directory(status)) {
      Search(name);
    } else if (std::filesystem::is_regular_file(status)) {
      files.push_back(name);
    }
  }

  std::vector<std::filesystem::path> files;

 private:
  void Search(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return;
    // insert reports false for a folder already searched under any path, which ends the recursion
    // through link loops.
    if (!visited_.insert({info.st_dev, info.st_ino}).second) return;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (const std::filesystem::directory_entry& entry : entries) Take(entry.path());
  }

  std::set<FolderId> visited_;
};

QString AsQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

std::vector<std::filesystem::path> ListPictureFiles(const std::vector<std::filesystem::path>& names) {
  FileCollector collector;
  for (const std::filesystem::path& name : names) collector.Take(name);
  std::vector<std::pair<QString, std::filesystem::path>> keyed;
  keyed.reserve(collector.files.size());
  // The key is built before the pair's path is moved from, because both arguments are evaluated
  // before emplace_back runs.
  for (std::filesystem::path& file : collector.files) keyed.emplace_back(AsQString(file), std::move(file));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const int folded = QString::compare(a.first, b.first, Qt::CaseInsensitive);
    // "a.jpg" comes before "B.jpg" by folded order; "A.jpg" and "a.jpg" tie there, and code units
    // put "A.jpg" first.
    return folded != 0 ? folded < 0 : a.first < b.first;
  });
  std::vector<std::filesystem::path> files;
  for (auto& [key, file] : keyed) {
    // Sorting has made equal names neighbours, so comparing with the last one kept is enough.
    if (files.empty() || files.back() != file) files.push_back(std::move(file));
  }
  return files;
}

}  // namespace qorvex
