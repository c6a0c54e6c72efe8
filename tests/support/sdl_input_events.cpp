/*
 * Builds synthetic SDL input: each function starts from a zeroed event, addresses it to the window
 * by ID, fills the fields of its kind and queues it.
 */
#include "support/sdl_input_events.h"

#include <cstring>

namespace qorvex::test {
namespace {

SDL_Event Blank(Uint32 Type) {
  SDL_Event Event;
  // SDL_Event is a union, so all of it is cleared; fields a caller leaves alone, such as the
  // mouse's device number, are then 0.
  std::memset(&Event, 0, sizeof Event);
  Event.type = Type;
  return Event;
}

// SDL_PushEvent returns 0 when an event filter drops the event and a negative value on failure;
// both give false here.
bool Push(SDL_Event& Event) { return SDL_PushEvent(&Event) == 1; }

}  // namespace

bool PushKeyEvent(SDL_Window* Window, Uint32 Type, SDL_Scancode ScanCode, SDL_Keycode KeyCode,
                  Uint16 Modifiers, Uint8 Repeat) {
  SDL_Event Event = Blank(Type);
  Event.key.windowID = SDL_GetWindowID(Window);
  // Derived from Type so that the two cannot disagree.
  Event.key.state = Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  Event.key.repeat = Repeat;
  Event.key.keysym.scancode = ScanCode;
  Event.key.keysym.sym = KeyCode;
  Event.key.keysym.mod = Modifiers;
  return Push(Event);
}

bool PushTextEvent(SDL_Window* Window, const char* Utf8) {
  SDL_Event Event = Blank(SDL_TEXTINPUT);
  Event.text.windowID = SDL_GetWindowID(Window);
  // SDL's text field holds 32 bytes: at most 31 are copied, and the zeroed last one ends the
  // string. Longer text is cut, counted in bytes.
  std::strncpy(Event.text.text, Utf8, sizeof Event.text.text - 1);
  return Push(Event);
}

bool PushButtonEvent(SDL_Window* Window, Uint32 Type, Uint8 Button, Uint8 Clicks, Sint32 X,
                     Sint32 Y) {
  SDL_Event Event = Blank(Type);
  Event.button.windowID = SDL_GetWindowID(Window);
  Event.button.button = Button;
  Event.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  Event.button.clicks = Clicks;
  Event.button.x = X;
  Event.button.y = Y;
  return Push(Event);
}

bool PushMotionEvent(SDL_Window* Window, Sint32 X, Sint32 Y, Sint32 XRel, Sint32 YRel) {
  SDL_Event Event = Blank(SDL_MOUSEMOTION);
  Event.motion.windowID = SDL_GetWindowID(Window);
  Event.motion.x = X;
  Event.motion.y = Y;
  Event.motion.xrel = XRel;
  Event.motion.yrel = YRel;
  return Push(Event);
}

bool PushWheelEvent(SDL_Window* Window, Sint32 Turns, Uint32 Direction) {
  SDL_Event Event = Blank(SDL_MOUSEWHEEL);
  Event.wheel.windowID = SDL_GetWindowID(Window);
  // Vertical turns only; the horizontal amount stays 0.
  Event.wheel.y = Turns;
  Event.wheel.direction = Direction;
  return Push(Event);
}

bool PushWindowEvent(SDL_Window* Window, Uint8 Kind, Sint32 Data1, Sint32 Data2) {
  SDL_Event Event = Blank(SDL_WINDOWEVENT);
  Event.window.windowID = SDL_GetWindowID(Window);
  // The kind is SDL's window event subtype and decides what the data mean, for example width and
  // height for SDL_WINDOWEVENT_RESIZED.
  Event.window.event = Kind;
  Event.window.data1 = Data1;
  Event.window.data2 = Data2;
  return Push(Event);
}

}  // namespace qorvex::test
