#include "core/engine_error.h"

#include <cstdio>

namespace qorvex {

namespace {
TEngineErrorEntry& InstalledEntry() {
  static TEngineErrorEntry Entry;
  return Entry;
}
}  // namespace

void SetEngineErrorEntry(TEngineErrorEntry Entry) { InstalledEntry() = std::move(Entry); }

void EngineError(TObject* Sender, int32_t Code, const std::string& Value, const std::string& Text) {
  // A copy, so an entry that replaces itself while it runs stays alive until it returns.
  const TEngineErrorEntry Entry = InstalledEntry();
  if (Entry) {
    Entry(Sender, Code, Value, Text);
    return;
  }
  if (Value.empty()) {
    std::fprintf(stderr, "error %d: %s\n", static_cast<int>(Code), Text.c_str());
  } else {
    std::fprintf(stderr, "error %d: %s (Value: %s)\n", static_cast<int>(Code), Text.c_str(),
                 Value.c_str());
  }
}

}  // namespace qorvex
