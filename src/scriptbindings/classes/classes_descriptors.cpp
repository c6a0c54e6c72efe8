/*
 * Defines the descriptors as function-local statics, each built on first use and then shared by
 * address.
 */
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "scriptbindings/classes/classes_descriptors.h"

namespace qorvex::script_classes {

const THandleClass& StreamScriptClass() {
  static const THandleClass Class{"TStream", nullptr};
  return Class;
}

const THandleClass& FileStreamScriptClass() {
  // Calling StreamScriptClass() here builds the base descriptor first, so the parent pointer is
  // valid whichever function runs first.
  static const THandleClass Class{"TFileStream", &StreamScriptClass()};
  return Class;
}

const THandleClass& MemoryStreamScriptClass() {
  static const THandleClass Class{"TMemoryStream", &StreamScriptClass()};
  return Class;
}

const THandleClass& FolderBrowserScriptClass() {
  static const THandleClass Class{"TFolderBrowser", nullptr};
  return Class;
}

}  // namespace qorvex::script_classes
