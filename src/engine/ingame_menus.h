#pragma once
// TIngameMenus: what the game layer asks of the level's script-defined in-game menus (the menu
// list of the GUI, which implements it). A menu has an ID, a pixel size, a background colour, a
// Create step, a Render step that draws it into the current frame buffer (y grows downwards from
// its top-left corner), and a root control that takes mouse events in menu pixels. A menu's state
// is three integers; on a server a menu's request to change it goes through the list's
// OnStateChange to the server, and the server's answer comes back through ChangeMenuState. This
// base is an empty list that ignores the menu data of a map, so the engine runs without the GUI
// (tests, tools). Main thread only; Render needs the render context current.
#include <cstdint>
#include <functional>
#include <string>

#include "core/tobject.h"
#include "core/vector_math.h"
#include "platform/virtual_keys.h"

namespace qorvex {

class TStream;

// (Sender, Kind, MenuID, State1, State2, State3): a menu's request for a state change.
using TIngameMenuStateEvent = std::function<void(TObject* Sender, uint8_t Kind, int32_t MenuID,
                                                 int32_t State1, int32_t State2, int32_t State3)>;

class TIngameMenu {
 public:
  TIngameMenu() = default;
  virtual ~TIngameMenu() = default;
  TIngameMenu(const TIngameMenu&) = delete;
  TIngameMenu& operator=(const TIngameMenu&) = delete;

  virtual int32_t MenuID() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual TVec4f BackgroundColor() const = 0;
  // Runs the menu's Create script.
  virtual void DoCreate() = 0;
  virtual void Render(double DeltaTime, double TotalTime) = 0;
  // Appends to State the bytes that decide what Render would draw at TotalTime, with Render's own
  // changes once it ran, so that its picture may be kept while they stay the same; false when
  // Render must run every frame (scripts, time, outside data). Here: always false.
  virtual bool AppendDrawnState(double /*TotalTime*/, std::string& /*State*/) const { return false; }
  // The root's mouse move, no shift key, at (X, Y) in menu pixels; (-100, -100): nothing hovered.
  virtual void DispatchMouseMove(double X, double Y) = 0;
  // The root's mouse down and up at (X, Y) in menu pixels (the point the player looks at); true
  // when a control took it. Here no control takes anything.
  virtual bool DispatchMouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, double /*X*/,
                                 double /*Y*/) {
    return false;
  }
  virtual bool DispatchMouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, double /*X*/,
                               double /*Y*/) {
    return false;
  }
};

class TIngameMenus {
 public:
  TIngameMenus() = default;
  virtual ~TIngameMenus() = default;
  TIngameMenus(const TIngameMenus&) = delete;
  TIngameMenus& operator=(const TIngameMenus&) = delete;

  // The menus of a map file's in-game menu entry, read from the stream's position.
  virtual void LoadFromStream(TStream& /*Stream*/) {}
  virtual void Clear() {}
  virtual int32_t Count() const { return 0; }
  // Nil when Index is out of range.
  virtual TIngameMenu* Item(int32_t /*Index*/) const { return nullptr; }
  // The first menu with that ID; nil when none.
  TIngameMenu* ItemByID(int32_t MenuID) const {
    for (int32_t Index = 0; Index < Count(); ++Index) {
      TIngameMenu* Menu = Item(Index);
      if (Menu != nullptr && Menu->MenuID() == MenuID) return Menu;
    }
    return nullptr;
  }
  // The position of the first menu with that ID; -1 when none.
  virtual int32_t IndexOf(int32_t MenuID) const {
    for (int32_t Index = 0; Index < Count(); ++Index) {
      const TIngameMenu* Menu = Item(Index);
      if (Menu != nullptr && Menu->MenuID() == MenuID) return Index;
    }
    return -1;
  }
  // The menu with that ID takes the state; with Notify it also requests it (OnStateChange).
  // Nothing here.
  virtual void ChangeMenuState(int32_t /*MenuID*/, int32_t /*State1*/, int32_t /*State2*/,
                               int32_t /*State3*/, bool /*Notify*/) {}
  virtual void SwitchToSkin(const std::string& /*Name*/) {}

  // The menus' state requests.
  TIngameMenuStateEvent OnStateChange;
};

}  // namespace qorvex
