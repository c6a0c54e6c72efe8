/*
 * Hands a message to the installed entry, or prints it to standard error when there is none.
 */
#include "level/map_message.h"

#include <cstdio>

#include "core/installed_entry.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

// Built on first use, so it is ready even for a call made during static initialisation.
TInstalledEntry<TMapMessageEntry>& InstalledMapMessage() {
  static TInstalledEntry<TMapMessageEntry> Instance;
  return Instance;
}

}  // namespace

std::string FileMessageText(const std::string& Text, const std::string& DiskFile) {
  return DiskFile.empty() ? Text : Text + "\r\n" + Utf8ToWindows1252(DiskFile);
}

void SetMapMessageEntry(TMapMessageEntry Entry) { InstalledMapMessage().Install(std::move(Entry)); }

void ShowMapMessage(const std::string& Text, const std::string& Caption) {
  if (const TMapMessageEntry Entry = InstalledMapMessage().Current()) {
    Entry(Text, Caption);
    return;
  }
  std::string Line = Text;
  // Each byte is replaced singly, so a "\r\n" pair becomes two spaces.
  for (char& Byte : Line) {
    if (Byte == '\r' || Byte == '\n') Byte = ' ';
  }
  std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Line.c_str());
}

}  // namespace qorvex
