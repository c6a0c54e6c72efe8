#include "gui/path_shortening.h"

namespace qorvex {
namespace {

std::string Marker(char Separator) { return std::string("...") + Separator; }

}  // namespace

std::string DropFirstFolder(std::string_view Dir, char Separator) {
  if (Dir.size() == 1 && Dir[0] == Separator) return {};
  const bool Leading = !Dir.empty() && Dir[0] == Separator;
  if (Leading) Dir.remove_prefix(1);
  const std::string DropMarker = Marker(Separator);
  if (Dir.starts_with(DropMarker)) Dir.remove_prefix(DropMarker.size());
  std::string Result;
  if (const size_t First = Dir.find(Separator); First != std::string_view::npos) {
    Result = DropMarker;
    Result += Dir.substr(First + 1);
  }
  if (Leading) Result.insert(Result.begin(), Separator);
  return Result;
}

std::string ShortenPath(std::string_view Path, char Separator, const TPathWidthMeasure& Measure, double MaxWidth) {
  const size_t LastSeparator = Path.rfind(Separator);
  const size_t NameStart = LastSeparator == std::string_view::npos ? 0 : LastSeparator + 1;
  std::string Dir(Path.substr(0, NameStart));
  const std::string_view Name = Path.substr(NameStart);
  std::string Drive;
  if (Dir.size() >= 2 && Dir[1] == ':') {
    Drive = Dir.substr(0, 2);
    Dir.erase(0, 2);
  }
  const std::string LastMarker = Separator + Marker(Separator);
  std::string Result(Path);
  // Enough for every folder of the path, the drive and the final marker. Only a separator that
  // is the marker's own "." can make the steps go round; the bound then ends at the last part.
  size_t StepsLeft = Path.size() + 3;
  while ((!Dir.empty() || !Drive.empty()) && Measure(Result) > MaxWidth) {
    if (StepsLeft-- == 0) return std::string(Name);
    if (Dir == LastMarker) {
      Drive.clear();
      Dir = Marker(Separator);
    } else if (!Dir.empty()) {
      Dir = DropFirstFolder(Dir, Separator);
    } else {
      Drive.clear();
    }
    Result = Drive + Dir;
    Result += Name;
  }
  return Result;
}

}  // namespace qorvex
