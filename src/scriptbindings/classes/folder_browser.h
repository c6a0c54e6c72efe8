// TFolderBrowser of the script unit "Classes": the entries of a script folder that match a
// wildcard pattern. FindFirst reads the whole matching listing through the file sandbox (so a
// browser holds no descriptor), sorted by name without regard to case, ties in byte order; the
// listing is charged to the script budget until the search ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "core/tobject.h"
#include "scriptbindings/classes/classes_descriptors.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::script_classes {

// The attribute bits of the unit's fa constants.
inline constexpr int32_t faReadOnly = 0x01;
inline constexpr int32_t faHidden = 0x02;
inline constexpr int32_t faDirectory = 0x10;
inline constexpr int32_t faArchive = 0x20;

// Budget bytes per listed entry beside its name.
inline constexpr uint64_t kFolderBrowserEntryBytes = 32;

class TFolderBrowser final : public TObject, public TScriptObject {
 public:
  static const THandleClass& StaticScriptClass() { return FolderBrowserScriptClass(); }
  const THandleClass& ScriptClass() const override { return StaticScriptClass(); }

  // Ends an open search, then lists Search's folder; true when an entry matched.
  bool FindFirst(const std::string& Search, int32_t Attr);
  bool FindNext();
  void FindClose();
  bool Searching() const { return Searching_; }

  // The current entry; 0, 0, 0, "" and 0.0 without one.
  int32_t FileTime() const;
  int32_t FileSize() const;
  int32_t FileAttr() const;
  std::string FileName() const;
  float FileDate() const;

 private:
  struct TFound {
    std::string Name;
    int32_t Attr = 0;
    int64_t Size = 0;
    int64_t Modified = 0;  // seconds since 1970, UTC
  };
  const TFound* Current() const;

  std::vector<TFound> Found_;
  size_t Position_ = 0;
  bool Searching_ = false;
  TScriptBudgetHold Budget_;
};

// Modified (seconds since 1970) in local time, packed as MS-DOS date and time, clamped to
// 1980-01-01 00:00:00 and 2107-12-31 23:59:58.
int32_t PackedFileTime(int64_t Modified);
// Modified in local time as days since 1899-12-30.
double LocalDateTime(int64_t Modified);

}  // namespace qorvex::script_classes
