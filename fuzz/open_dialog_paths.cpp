// The open dialog's path shortening and file masks on arbitrary bytes: a separator, a width, a
// table of character widths, a path and masks. ShortenPath must end within the steps its path
// allows, read nothing outside its input (the path lies in an allocation of its exact size) and
// return a text that fits or is the path's last part; MatchesFileMasks must end.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "gui/file_masks.h"
#include "gui/path_shortening.h"

namespace qorvex::fuzz_target::open_dialog_paths {

int TestOneInput(const uint8_t* data, size_t size) {
  qorvex::fuzz::TFuzzInput Input(data, size);
  const char Separator = static_cast<char>(Input.Byte());
  const double MaxWidth = Input.Number(2);
  // Widths of the bytes by their low four bits.
  std::array<uint8_t, 16> Widths{};
  for (uint8_t& Width : Widths) Width = Input.Byte() % 16;
  const std::string PathBytes = Input.Bytes(Input.Byte());
  const std::unique_ptr<char[]> Exact(new char[PathBytes.size() + (PathBytes.empty() ? 1 : 0)]);
  std::copy(PathBytes.begin(), PathBytes.end(), Exact.get());
  const std::string_view Path(Exact.get(), PathBytes.size());

  size_t Measured = 0;
  const qorvex::TPathWidthMeasure Measure = [&Widths, &Measured](std::string_view Text) {
    ++Measured;
    double Total = 0;
    for (const char Byte : Text) Total += Widths[static_cast<uint8_t>(Byte) % 16];
    return Total;
  };
  const std::string Result = qorvex::ShortenPath(Path, Separator, Measure, MaxWidth);
  if (Measured > Path.size() + 4) __builtin_trap();
  const size_t Last = Path.rfind(Separator);
  const std::string_view LastPart = Last == std::string_view::npos ? Path : Path.substr(Last + 1);
  if (Measure(Result) > MaxWidth && Result != LastPart) __builtin_trap();
  qorvex::DropFirstFolder(Path, Separator);

  std::vector<std::string> Masks;
  std::string Rest = Input.Bytes(size);
  for (size_t Start = 0;;) {
    const size_t End = Rest.find(';', Start);
    Masks.push_back(Rest.substr(Start, End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  qorvex::MatchesFileMasks(Path, Masks);
  return 0;
}

}  // namespace qorvex::fuzz_target::open_dialog_paths
