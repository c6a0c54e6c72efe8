// Script classes of the unit "Classes" whose C++ classes live elsewhere: the stream classes
// (TStream, the base of TFileStream and TMemoryStream) and the folder browser.
#pragma once

#include "core/handle_registry.h"

namespace qorvex::script_classes {

const THandleClass& StreamScriptClass();
const THandleClass& FileStreamScriptClass();
const THandleClass& MemoryStreamScriptClass();
const THandleClass& FolderBrowserScriptClass();

}  // namespace qorvex::script_classes
