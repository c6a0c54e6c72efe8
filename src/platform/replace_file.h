#pragma once
// Saving a whole file without ever leaving a partial one: the bytes go to a new temporary file
// beside the target (created exclusively, with the usual file mode or the given one), are flushed to disk and
// the temporary file is renamed over the target. On any failure the temporary file is removed
// and the old target stays as it was.
#include <filesystem>
#include <string_view>

namespace qorvex {

// False when the file could not be written (missing folder, no permission, disk full). mode is
// the new file's permission bits before the umask; 0600 keeps it to its owner.
bool ReplaceFileWith(const std::filesystem::path& path, std::string_view bytes,
                     unsigned mode = 0666);

}  // namespace qorvex
