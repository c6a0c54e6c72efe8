#pragma once
// The log entry: notes that are no error for the user to act on now (a file a list skipped, a
// piece a sound map lacks, a gallery picture that could not be loaded) go to an entry the
// program installs at start-up; tests install a recorder. Without an entry a note goes to
// standard error as one line.
//
// List threads log too, so LogLine may be called from any thread and an entry must not block.
// Each call uses the entry installed when it began.
#include <functional>
#include <string>

namespace qorvex {

using TLogEntry = std::function<void(const std::string& Text)>;

// Installs the entry; an empty function restores the standard-error line.
void SetLogEntry(TLogEntry Entry);
void LogLine(const std::string& Text);

}  // namespace qorvex
