/*
 * Turns the render window's input events into menu calls, key states, script variables and engine
 * switches. Each handler asks the host for the render mode when the event arrives and branches on
 * it, so nothing here remembers the mode. A key passes from FormKeyDown to FormKeyUp and, if both
 * came within one frame, on to FrameDone, with two sets of key codes linking the three. The
 * pointer goes through CaptureMouse, which stores the wish in the engine, and UpdateMouseCapture,
 * which weighs it against the mode and the open GUIs. A GUI therefore has to be shown or hidden
 * before the capture is changed.
 */
#include "viewer/viewer_input.h"

#include <string>
#include <string_view>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/ingame_menus.h"
#include "engine/key_assignment.h"
#include "engine/room_lightmaps.h"
#include "gui/viewer_menus.h"
#include "level/level.h"
#include "level/path_node.h"
#include "platform/opengl_render_window.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"

namespace qorvex::viewer {
namespace {

// Mode 3 has no constant because no handler has a branch for it: such events reach only the code
// outside the mode branches, such as the screenshot key and the release of keys.
constexpr int32_t kModeIntro = 1;
constexpr int32_t kModeMenus = 2;
constexpr int32_t kModeInGame = 4;

bool IsActionKey(TKeyAction Action, uint16_t Key) {
  const TKeyAssign& Keys = KeysOf(Action);
  return Keys.Key1 == Key || Keys.Key2 == Key;
}

// KeyStates of the button: left 1, right 2, middle 4.
int32_t KeyOfButton(TMouseButton Button) {
  switch (Button) {
    case TMouseButton::mbLeft:
      return kKeyMouseLeft;
    case TMouseButton::mbRight:
      return kKeyMouseRight;
    case TMouseButton::mbMiddle:
      return kKeyMouseMiddle;
  }
  // Reached only by a value outside the three enumerators, which then counts as the left button.
  return kKeyMouseLeft;
}

// The code is appended in decimal, so key 77 sets "Player.ButtonsPressed.77". Without a script
// manager the call does nothing.
void SetButtonPressed(uint16_t Key, bool Pressed) {
  if (!ScriptManager) return;
  ScriptManager->Variables.SetBoolean(TViewerInput::kButtonsPressedVariable + std::to_string(Key),
                                      Pressed ? 1 : 0);
}

// Key codes are 16 bits wide and may lie beyond the table, so the range is tested before the code
// becomes an index; a code outside it is dropped.
void SetKeyState(int32_t Key, bool Held) {
  if (Key >= 0 && Key < static_cast<int32_t>(kKeyStateCount))
    KeyStates[static_cast<size_t>(Key)] = Held ? 1 : 0;
}

}  // namespace

TViewerInput::TViewerInput(TViewerInputHost& Host, TQorvexEngine_MultiPlayerGame& Engine,
                           TOpenGLRenderWindow& GLRender, TViewerMenus& Menus, bool Developer)
    : host_(Host), engine_(Engine), glRender_(GLRender), menus_(Menus), developer_(Developer) {}

bool TViewerInput::Connected() const { return engine_.UseServerClient; }

// Dialogs do not count: with only a dialog showing, keys still go into KeyStates and the pointer
// may stay captured.
bool TViewerInput::GuiOpen() const {
  return menus_.LobbyVisible() || menus_.IngameMenuVisible();
}

void TViewerInput::FormKeyDown(uint16_t Key, TShiftState Shift) {
  pressedInFrame_.insert(Key);
  // A second press within the same frame cancels the release its predecessor left waiting. Down,
  // up, down before FrameDone must end with the key held; without the erase FrameDone would
  // release a key that is still down.
  releaseAfterFrame_.erase(Key);
  switch (host_.RenderMode()) {
    case kModeIntro:
      SetButtonPressed(Key, true);
      break;
    case kModeMenus:
      menus_.KeyDown(Key, Shift);
      // The menus have already had the key at this point, so the Escape action comes on top of
      // their own handling and does not replace it.
      if (IsActionKey(TKeyAction::Escape, Key)) menus_.MenuEscape();
      if (Key == kKeyVSync) ToggleVSync();
      break;
    case kModeInGame:
      InGameKeyDown(Key, Shift);
      break;
    default:
      break;
  }
  // Outside the switch, so these two keys work in every mode. The log window compares the whole
  // shift state, so Ctrl together with another modifier does not open it.
  if (IsActionKey(TKeyAction::ScreenShot, Key)) host_.TakeScreenshot();
  if (Key == kKeyLogWindow && Shift == ssCtrl && developer_) menus_.SetLogWindowVisible(!menus_.LogWindowVisible());
}

void TViewerInput::InGameKeyDown(uint16_t Key, TShiftState Shift) {
  SetButtonPressed(Key, true);
  // Taken before the key is dispatched: a menu may close itself on this key, and the key must
  // still count as one typed into an open GUI. The script variable above is set either way,
  // KeyStates only when no GUI is open.
  const bool Open = GuiOpen();
  if (Open) {
    menus_.DispatchKeyDown(TViewerMenuRoot::IngameMenu, Key, Shift);
    menus_.DispatchKeyDown(TViewerMenuRoot::Lobby, Key, Shift);
    menus_.DispatchKeyDown(TViewerMenuRoot::Dialogs, Key, Shift);
  } else {
    SetKeyState(Key, true);
  }
  if (IsActionKey(TKeyAction::Escape, Key)) {
    // Escape closes the lobby only over a connected game. Without a connection it toggles the
    // in-game menu instead, which hides the lobby as it opens.
    if (menus_.LobbyVisible() && Connected()) {
      menus_.HideLobby();
      PlayMenuSound(default_playlists::kDefClose);
      CaptureMouse(true);
      engine_.CenterMouse();
    } else {
      ToggleIngameMenu();
    }
  } else if (IsActionKey(TKeyAction::OpenLobby, Key)) {
    // Without a connection the lobby key is swallowed here and does not go on to the developer
    // keys.
    if (Connected()) ToggleLobby();
  } else {
    DeveloperKeyDown(Key, Open);
  }
}

void TViewerInput::PlayMenuSound(std::string_view Entry) {
  if (MenuSoundsPlaylists)
    MenuSoundsPlaylists->Play(&engine_.SoundEngine(), default_playlists::kMenuSound, Entry);
}

void TViewerInput::ToggleIngameMenu() {
  const bool Visible = menus_.ToggleIngameMenu();
  if (Visible) menus_.HideLobby();
  GuiToggled(Visible);
}

void TViewerInput::ToggleLobby() {
  const bool Visible = menus_.ToggleLobby();
  if (Visible) menus_.HideIngameMenu();
  GuiToggled(Visible);
}

// Call it after the menus have changed their visibility: CaptureMouse asks GuiOpen, and a GUI
// still marked visible would keep the pointer free.
void TViewerInput::GuiToggled(bool Visible) {
  PlayMenuSound(Visible ? default_playlists::kDefOpen : default_playlists::kDefClose);
  CaptureMouse(!Visible);
  if (!Visible) engine_.CenterMouse();
}

// The key codes are all different, so a path-node key pressed outside the editor mode fails its
// own test and matches no later branch either.
void TViewerInput::DeveloperKeyDown(uint16_t Key, bool Open) {
  const bool Editing = EngineOptions.bPathEditorMode;
  const bool Loaded = engine_.LevelIsLoaded;
  if (Key == kKeyPathEditor && developer_ && !Open) {
    EngineOptions.bPathEditorMode = !EngineOptions.bPathEditorMode;
  } else if (Key == kKeyFreePathNodes && Editing) {
    if (Loaded) engine_.FreePathNodes();
  } else if (Key == kKeyAddPathNode && Editing) {
    if (Loaded) AddPathNode();
  } else if (Key == kKeyRouteBot && Editing && engine_.Bots().Count() > 0) {
    engine_.Bots().GetBot(0)->RouteTo(engine_.PlayerActor().Position, engine_.Level(),
                                      *engine_.Level().PathNodeTable);
  } else if (Key == kKeyCollision) {
    if (Connected() && !developer_) return;
    engine_.DoCollisionCheck = !engine_.DoCollisionCheck;
    // Only switching the check on clears the z part of the movement; switching it off leaves the
    // vector alone.
    if (engine_.DoCollisionCheck) engine_.PlayerActor().MoveVector.z = 0;
  } else if (Key == kKeyMouseCapture) {
    if (Connected()) return;
    CaptureMouse(!engine_.DoMouseCapture);
    // Reads the flag CaptureMouse has just flipped, so the mouse is centred when capture goes on
    // and left where it is when it goes off.
    if (engine_.DoMouseCapture) engine_.CenterMouse();
  } else if (Key == kKeyLightingOn || Key == kKeyLightingOff) {
    if (Connected() || !Loaded) return;
    // F4 passes true and F5 false. PrepareLevel has to follow, as it works on the level with the
    // setting already changed.
    SetLightmaps(engine_.Level(), Key == kKeyLightingOn);
    engine_.PrepareLevel();
  } else if (Key == kKeyRespawn) {
    engine_.RespawnToPosition(-2);
  } else if (Key == kKeyVSync) {
    ToggleVSync();
  } else if (Key == kKeyReflections) {
    if (Connected() || !Loaded) return;
    // The field is a number, not a bool: any value other than 0 becomes 0, and 0 becomes 1.
    engine_.Level().MirrorsEnabled = engine_.Level().MirrorsEnabled != 0 ? 0 : 1;
    engine_.PrepareLevel();
  } else if (Key == kKeyDebugInfo) {
    EngineOptions.bShowDebugInfo = !EngineOptions.bShowDebugInfo;
  }
}

void TViewerInput::AddPathNode() {
  TLevel& Level = engine_.Level();
  const TEngine_Actor& Actor = engine_.PlayerActor();
  // The actor's position is at half its height, and a node belongs on the floor: with y 100 and
  // height 60 the node is placed at y 70.
  const TVec3d Feet{Actor.Position.x, Actor.Position.y - Actor.Height / 2, Actor.Position.z};
  TLevel_PathNode* Last = nullptr;
  TLevel_ObjectList& Nodes = Level.PathNodes->Children;
  // Searches backwards and stops at the first path node; children of other types fail the cast and
  // are passed over.
  for (int32_t Index = Nodes.Count() - 1; Index >= 0 && Last == nullptr; --Index)
    Last = dynamic_cast<TLevel_PathNode*>(Nodes.ItemI(Index));
  TLevel_PathNode* Node = nullptr;
  if (Last != nullptr) {
    Node = Last->CreateConnectedNode(Feet, false, false);
  } else {
    // The first node has no predecessor to be created from, so its texture pool and position are
    // set by hand.
    Node = TLevel_PathNode::Create(*Level.PathNodes);
    Node->SetEditorTexturePool(Level.FindTexturePool(kEditorTexturePoolName));
    Node->SetPosition(Feet);
  }
  // The result of CreateConnectedNode is tested before use, so a press that yields no node changes
  // nothing here.
  if (Node != nullptr) Node->MetaData.DesiredRotation = engine_.Camera().Angle;
}

void TViewerInput::ToggleVSync() {
  glRender_.SetVSyncMode(glRender_.VSyncMode() == TVSyncMode::vsmSync ? TVSyncMode::vsmNoSync
                                                                      : TVSyncMode::vsmSync);
}

void TViewerInput::FrameDone() {
  for (const uint16_t Key : releaseAfterFrame_) {
    SetButtonPressed(Key, false);
    SetKeyState(Key, false);
  }
  // Both sets are emptied together. A key still down leaves pressedInFrame_, so its later
  // FormKeyUp releases it at once instead of waiting for another frame.
  releaseAfterFrame_.clear();
  pressedInFrame_.clear();
}

void TViewerInput::FormKeyUp(uint16_t Key, TShiftState Shift) {
  // The release does not depend on the mode, so a key pressed in the game and let go in the menus
  // does not stay held.
  const bool Tapped = pressedInFrame_.contains(Key);
  if (Tapped)
    releaseAfterFrame_.insert(Key);
  else
    SetButtonPressed(Key, false);
  const int32_t Mode = host_.RenderMode();
  if (Mode == kModeMenus) {
    menus_.KeyUp(Key, Shift);
  } else if (Mode == kModeInGame) {
    if (menus_.LobbyVisible()) menus_.DispatchKeyUp(TViewerMenuRoot::Lobby, Key, Shift);
    if (menus_.IngameMenuVisible()) menus_.DispatchKeyUp(TViewerMenuRoot::IngameMenu, Key, Shift);
    menus_.DispatchKeyUp(TViewerMenuRoot::Dialogs, Key, Shift);
  }
  if (!Tapped) SetKeyState(Key, false);
}

void TViewerInput::FormKeyPress(char Key) {
  const int32_t Mode = host_.RenderMode();
  if (Mode == kModeMenus) {
    menus_.KeyPress(Key);
  } else if (Mode == kModeInGame) {
    if (menus_.LobbyVisible()) menus_.DispatchKeyPress(TViewerMenuRoot::Lobby, Key);
    if (menus_.IngameMenuVisible()) menus_.DispatchKeyPress(TViewerMenuRoot::IngameMenu, Key);
    menus_.DispatchKeyPress(TViewerMenuRoot::Dialogs, Key);
    // Set before the event is fired, so that the script reads the character of this key press and
    // not the one before.
    if (ScriptManager) ScriptManager->Variables.SetChar(kLastPressedKeyVariable, Key);
    RunScriptEvent(nullptr, kKeyPressedScript);
  }
}

bool TViewerInput::FormMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
  const int32_t Mode = host_.RenderMode();
  if (Mode == kModeMenus) {
    if (menus_.IsCapturingKey()) {
      // While the menus wait for a key to assign, a wheel turn counts as a key of its own and does
      // not scroll.
      menus_.CaptureKeyDown(WheelDelta < 0 ? kKeyWheelTowards : kKeyWheelAway);
    } else if (!menus_.DialogsMouseWheel(Shift, WheelDelta, X, Y)) {
      menus_.MenusMouseWheel(Shift, WheelDelta, X, Y);
    }
  } else if (Mode == kModeInGame) {
    if (menus_.LobbyVisible()) {
      menus_.DispatchMouseWheel(TViewerMenuRoot::Lobby, Shift, WheelDelta, X, Y);
    } else if (menus_.IngameMenuVisible()) {
      menus_.DispatchMouseWheel(TViewerMenuRoot::IngameMenu, Shift, WheelDelta, X, Y);
    } else {
      // Both directions are written on each turn, so turning back clears the opposite state: a
      // delta of -120 gives towards 1 and away 0.
      SetKeyState(kKeyWheelTowards, WheelDelta < 0);
      SetKeyState(kKeyWheelAway, WheelDelta > 0);
    }
  }
  return true;
}

void TViewerInput::GLRenderMouseDown(TMouseButton Button, TShiftState Shift, int32_t X,
                                     int32_t Y) {
  const int32_t Mode = host_.RenderMode();
  if (Mode == kModeMenus) {
    menus_.MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Mode != kModeInGame) return;
  if (!GuiOpen()) SetKeyState(KeyOfButton(Button), true);
  // A click taken by the in-game menu goes to neither the lobby nor the dialogs. The menu looked
  // at in the level and the script event below still get it.
  if (!menus_.DispatchMouseDown(TViewerMenuRoot::IngameMenu, Button, Shift, X, Y)) {
    menus_.DispatchMouseDown(TViewerMenuRoot::Lobby, Button, Shift, X, Y);
    menus_.DispatchMouseDown(TViewerMenuRoot::Dialogs, Button, Shift, X, Y);
  }
  // A menu inside the level gets the point on its own surface, not the window coordinates.
  if (TIngameMenu* Menu = engine_.LookedAtMenu)
    Menu->DispatchMouseDown(Button, Shift, engine_.MenuPoint.x, engine_.MenuPoint.y);
  if (ScriptManager) {
    TQorScript_GlobalVariables& Variables = ScriptManager->Variables;
    Variables.SetInteger(kClickPosXVariable, X);
    Variables.SetInteger(kClickPosYVariable, Y);
    Variables.SetInteger(kClickButtonVariable, static_cast<int32_t>(Button));
  }
  RunScriptEvent(nullptr, kMousePressedScript);
}

void TViewerInput::GLRenderMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const int32_t Mode = host_.RenderMode();
  if (Mode == kModeMenus) {
    menus_.MouseUp(Button, Shift, X, Y);
    return;
  }
  if (Mode != kModeInGame) return;
  // Released even when a GUI is open: a button pressed while walking may be let go over a menu
  // that opened in between, and would otherwise stay held.
  SetKeyState(KeyOfButton(Button), false);
  if (menus_.DispatchMouseUp(TViewerMenuRoot::IngameMenu, Button, Shift, X, Y)) return;
  menus_.DispatchMouseUp(TViewerMenuRoot::Lobby, Button, Shift, X, Y);
  menus_.DispatchMouseUp(TViewerMenuRoot::Dialogs, Button, Shift, X, Y);
  if (TIngameMenu* Menu = engine_.LookedAtMenu)
    Menu->DispatchMouseUp(Button, Shift, engine_.MenuPoint.x, engine_.MenuPoint.y);
}

void TViewerInput::GLRenderMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // Done before the mode is looked at, so the cursor follows the mouse in every mode and also when
  // a GUI takes the move.
  menus_.SetCursorPosition(X, Y);
  const int32_t Mode = host_.RenderMode();
  if (Mode == kModeMenus) {
    menus_.MouseMove(Shift, X, Y);
  } else if (Mode == kModeInGame) {
    if (menus_.DispatchMouseMove(TViewerMenuRoot::IngameMenu, Shift, X, Y)) return;
    menus_.DispatchMouseMove(TViewerMenuRoot::Lobby, Shift, X, Y);
    menus_.DispatchMouseMove(TViewerMenuRoot::Dialogs, Shift, X, Y);
  }
}

void TViewerInput::GLRenderDblClick() { menus_.DblClick(); }

void TViewerInput::AppEventsActivate() {
  if (host_.RenderMode() == kModeInGame) {
    CaptureMouse(true);
    engine_.CenterMouse();
  }
}

void TViewerInput::AppEventsDeactivate() { CaptureMouse(false); }

// Only the walk holds the pointer: never the menus (the lobby a map change shows over a level
// that is no longer played is drawn there) nor a menu open over the game, whatever asked for it.
void TViewerInput::UpdateMouseCapture() {
  const bool Walking = host_.RenderMode() == kModeInGame && !GuiOpen();
  // The engine's flag is read but not changed, so a later call can capture the pointer again once
  // the walk is back.
  glRender_.SetMouseCapture(engine_.DoMouseCapture && Walking);
}

void TViewerInput::CaptureMouse(bool Capture) {
  engine_.DoMouseCapture = Capture;
  UpdateMouseCapture();  // before any centring, which then moves the virtual cursor
}

}  // namespace qorvex::viewer
