/*
 * Joins a relative path onto the root compiled in as QORVEX_SOURCE_DIR.
 */
#include "support/source_tree.h"

namespace qorvex::test {

std::filesystem::path SourceTreePath(std::string_view Relative) {
  return std::filesystem::path(QORVEX_SOURCE_DIR) / Relative;
}

}  // namespace qorvex::test
