// The failure texts of the script unit "Classes", Windows-1252, worded as the platform's. The
// index error is ListIndexError (core/list_error.h); the budget's text is
// kScriptMemoryLimitText (script_owned_objects.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/list_error.h"
#include "script/script_error.h"

namespace qorvex::script_classes {

inline constexpr const char* kSortedListText =
    "Operation f\xFCr sortierte Listen nicht zul\xE4ssig";
inline constexpr const char* kDuplicateStringText =
    "In der Stringliste sind Duplikate nicht erlaubt";

// "Zu viele Einträge in der Liste (Count)".
inline EListError ListCountError(int64_t Count) {
  return EListError("Zu viele Eintr\xE4ge in der Liste (" + std::to_string(Count) + ")");
}

inline constexpr const char* kStreamReadErrorText = "Stream-Lesefehler";
inline constexpr const char* kStreamWriteErrorText = "Stream-Schreibfehler";

// "Datei Name kann nicht geöffnet werden. Reason"
inline EQorScriptError FileOpenError(const std::string& Name, const std::string& Reason) {
  return EQorScriptError("Datei " + Name + " kann nicht ge\xF6" "ffnet werden. " + Reason);
}
// "Datei "Name" kann nicht erstellt werden. Reason"
inline EQorScriptError FileCreateError(const std::string& Name, const std::string& Reason) {
  return EQorScriptError("Datei \"" + Name + "\" kann nicht erstellt werden. " + Reason);
}

}  // namespace qorvex::script_classes
