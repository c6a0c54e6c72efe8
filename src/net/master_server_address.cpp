/*
 * Converts the master server's address to and from one line of tagged text, and reads and writes
 * that line as a file. Both directions share the four tag constants, so a host "lan" with port
 * 8080 becomes "<Address>lan</Address><Port>8080</Port>" and parses back to the same values.
 */
#include "net/master_server_address.h"

#include <optional>
#include <vector>

#include "core/integer_text.h"
#include "core/tagged_text.h"

namespace qorvex {
namespace {

constexpr std::string_view kAddressOpen = "<Address>";
constexpr std::string_view kAddressClose = "</Address>";
constexpr std::string_view kPortOpen = "<Port>";
constexpr std::string_view kPortClose = "</Port>";

}  // namespace

TMasterServerAddress ParseMasterServerLine(std::string_view Line) {
  TMasterServerAddress Address;
  Address.Host = ExtractTaggedValue(Line, kAddressOpen, kAddressClose);
  const std::optional<int32_t> Port = TryStrToInt(ExtractTaggedValue(Line, kPortOpen, kPortClose));
  // Otherwise Port keeps its initial 80, as for "0", "70000" or a missing tag.
  if (Port && *Port >= 1 && *Port <= 65535) Address.Port = *Port;
  return Address;
}

std::string MasterServerLine(const TMasterServerAddress& Address) {
  // All four tags are passed, since one inside the host would mislead the parser when the line is
  // read back.
  const std::string Host =
      TaggedTextValue(Address.Host, {kAddressOpen, kAddressClose, kPortOpen, kPortClose});
  return std::string(kAddressOpen) + Host + std::string(kAddressClose) + std::string(kPortOpen) +
         std::to_string(Address.Port) + std::string(kPortClose);
}

bool ReadMasterServerFile(const std::filesystem::path& Path, TMasterServerAddress& Address) {
  const std::optional<std::vector<std::string>> Lines = ReadTaggedTextFile(Path);
  if (!Lines) return false;
  // An empty file is parsed as an empty line, which overwrites the caller's address with the
  // defaults.
  Address = ParseMasterServerLine(Lines->empty() ? std::string_view{} : Lines->front());
  return true;
}

bool WriteMasterServerFile(const std::filesystem::path& Path, const TMasterServerAddress& Address) {
  return WriteTaggedTextFile(Path, {MasterServerLine(Address)});
}

}  // namespace qorvex
