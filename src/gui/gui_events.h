#pragma once
// The native event handlers of the GUI toolkit, pages and dialogs. Each is a callable that may be
// empty (no handler); the control passes itself as Sender. A native handler runs before the
// control's script event of the same name.
#include <cstdint>
#include <functional>

#include "core/point.h"
#include "core/tobject.h"
#include "platform/virtual_keys.h"

namespace qorvex {

// (Sender): OnMouseEnter, OnMouseLeave, OnClick, OnDblClick and every later (Sender) event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// (Sender, var Key, Shift): OnKeyDown, OnKeyUp. Key is the handler's own copy.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// (Sender, var Key): OnKeyPress, a Windows-1252 character. Key is the handler's own copy.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
// (Sender, Button, Shift, X, Y): OnMouseDown, OnMouseUp; X, Y rounded window coordinates.
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
// (Sender, Shift, X, Y): OnMouseMove.
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
// (Sender, Shift, WheelDelta, MousePos, var Handled): OnMouseWheel; Handled is the caller's flag.
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta,
                                            TPoint MousePos, bool& Handled)>;

}  // namespace qorvex
