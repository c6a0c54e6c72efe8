#pragma once
// The user name in the Windows name formats, from which the viewer takes its default nick.
// Linux has two of the formats: NameSamCompatible is the host name, "\" and the login name
// (LoginUserName); NameDisplay the first comma-separated field of the account's full-name
// field. Every other format fails with ENOTSUP. Names are Windows-1252; one longer than
// kMaxUserNameBytes fails (the 1025-character buffer of the Windows call).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex {

enum class TExtendedNameFormat : int32_t {
  NameUnknown = 0,
  NameFullyQualifiedDN = 1,
  NameSamCompatible = 2,
  NameDisplay = 3,
  NameUniqueId = 6,
  NameCanonical = 7,
  NameUserPrincipal = 8,
  NameCanonicalEx = 9,
  NameServicePrincipal = 10,
  NameDnsDomain = 11,
};

inline constexpr std::size_t kMaxUserNameBytes = 1024;

// 0 and the name, else an errno value (ENOTSUP for a format Linux lacks, ENOENT for an
// empty name, ERANGE for one that is too long, or the failed lookup's errno).
int32_t GetUserNameByFormat(TExtendedNameFormat Format, std::string& Name);
// The first format, in the Windows order 0, 1, 2, 3, 6 .. 11, that gives a name which is not
// empty once trimmed; that name trimmed, or empty.
std::string GetWindowsUserName();
// Splits a name of the form domain "\" user at its first "\": both parts trimmed; an empty
// user takes the domain; without "\" the domain is empty and the user the whole name.
void SplitDomainAndUserName(std::string_view Name, std::string& Domain, std::string& User);
// False (Domain and User unchanged) when GetWindowsUserName gives nothing; else its parts.
bool GetDomainAndUserName(std::string& Domain, std::string& User);

}  // namespace qorvex
