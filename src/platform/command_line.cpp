/*
 * Supplies the program's parameters from the list main() handed over, or else by splitting the
 * kernel's record of the command line. Both ways drop the first entry and convert the rest.
 */
#include "platform/command_line.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/text_encoding.h"

namespace qorvex {
namespace {

// The optional tells "never set" from "set with no parameters"; only the former falls back to
// /proc.
std::optional<std::vector<std::string>>& GivenParameters() {
  static std::optional<std::vector<std::string>> parameters;
  return parameters;
}

std::vector<std::string> ProcParameters() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> parameters;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    // Each argument ends in a zero byte, so empty ones are kept; a last one without it runs to the
    // end.
    if (end == std::string::npos) end = all.size();
    parameters.push_back(Utf8ToWindows1252(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  if (!parameters.empty()) parameters.erase(parameters.begin());
  return parameters;
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i) parameters.push_back(Utf8ToWindows1252(argv[i]));
  GivenParameters() = std::move(parameters);
}

std::vector<std::string> CommandLineParameters() {
  return GivenParameters() ? *GivenParameters() : ProcParameters();
}

}  // namespace qorvex
