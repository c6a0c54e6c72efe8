#include "level/map_message.h"

#include <cstdio>
#include <mutex>

namespace qorvex {

namespace {

struct TInstalledEntry {
  std::mutex Lock;
  TMapMessageEntry Entry;
};

TInstalledEntry& Installed() {
  static TInstalledEntry Instance;
  return Instance;
}

}  // namespace

void SetMapMessageEntry(TMapMessageEntry Entry) {
  TInstalledEntry& Target = Installed();
  const std::lock_guard<std::mutex> Guard(Target.Lock);
  Target.Entry = std::move(Entry);
}

void ShowMapMessage(const std::string& Text, const std::string& Caption) {
  TMapMessageEntry Entry;
  {
    TInstalledEntry& Source = Installed();
    const std::lock_guard<std::mutex> Guard(Source.Lock);
    Entry = Source.Entry;
  }
  // Called outside the lock: an entry may install another one.
  if (Entry) {
    Entry(Text, Caption);
    return;
  }
  std::string Line = Text;
  for (char& Byte : Line) {
    if (Byte == '\r' || Byte == '\n') Byte = ' ';
  }
  std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Line.c_str());
}

}  // namespace qorvex
