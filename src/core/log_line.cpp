/*
 * Keeps one process-wide log entry behind a function-local static, so it is constructed on first
 * use, and sends each note to that entry or to standard error.
 */
#include "core/log_line.h"

#include <cstdio>

#include "core/installed_entry.h"

namespace qorvex {

namespace {

TInstalledEntry<TLogEntry>& InstalledLog() {
  static TInstalledEntry<TLogEntry> Instance;
  return Instance;
}

}  // namespace

void SetLogEntry(TLogEntry Entry) { InstalledLog().Install(std::move(Entry)); }

void LogLine(const std::string& Text) {
  // The entry is held in a local for the whole call, so the test and the call see the same one.
  if (const TLogEntry Entry = InstalledLog().Current()) {
    Entry(Text);
    return;
  }
  std::fprintf(stderr, "%s\n", Text.c_str());
}

}  // namespace qorvex
