#pragma once
// SDL input events put into SDL's queue for a window, as the system would deliver them; the
// window's event pump takes them on its next ProcessEvents. Each returns whether SDL queued it.
#include <SDL.h>

namespace qorvex::test {

bool PushKeyEvent(SDL_Window* Window, Uint32 Type, SDL_Scancode ScanCode, SDL_Keycode KeyCode,
                  Uint16 Modifiers = KMOD_NONE, Uint8 Repeat = 0);
bool PushTextEvent(SDL_Window* Window, const char* Utf8);
bool PushButtonEvent(SDL_Window* Window, Uint32 Type, Uint8 Button, Uint8 Clicks, Sint32 X,
                     Sint32 Y);
bool PushMotionEvent(SDL_Window* Window, Sint32 X, Sint32 Y, Sint32 XRel, Sint32 YRel);
bool PushWheelEvent(SDL_Window* Window, Sint32 Turns, Uint32 Direction = SDL_MOUSEWHEEL_NORMAL);
bool PushWindowEvent(SDL_Window* Window, Uint8 Kind, Sint32 Data1 = 0, Sint32 Data2 = 0);

}  // namespace qorvex::test
