// The units "Qor_EngineControl" and "Qor_Level_Camera" over an engine built as the engine tests
// build it (a host that records the cursor, no render context): the declarations, the options
// table, the engine's fields and operations, the camera's moves and Bezier path, and the
// failures (each ends the call and changes nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/script_object.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/walk_level.h"
#include "engine/key_assignment.h"
#include "level/level.h"
#include "level/position_marker.h"
#include "platform/processor_info.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"
#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

using TEngine = TQorvexEngine_MultiPlayerGame;

// Stands in for the running program. Tests change Running and Size between calls: a null Running
// means there is no engine, and Size is what the render size getters report. The pointer is not
// owned.
struct EngineRoots : TScriptBindingRoots {
  TQorvexEngine_Base* Engine() const override { return Running; }
  TPoint RenderWindowSize() const override { return Size; }
  TQorvexEngine_Base* Running = nullptr;
  TPoint Size;
};

// Reads a result or var argument back as an integer. Booleans come through here too, as 0 or 1.
int32_t IntegerOf(const TQorScript_ValueRef& Cell) {
  return static_cast<int32_t>(TScriptHostCell(Cell.Get(), -1).Integer());
}
// Narrows to single, the precision scripts work in, so that results can be compared exactly with
// float literals.
float SingleOf(const TQorScript_ValueRef& Cell) {
  return static_cast<float>(TScriptHostCell(Cell.Get(), -1).Float());
}

// The outcome of a call expected to succeed.
TCallOutcome Call(const std::string& Name, const std::vector<TCallValue>& Values) {
  // Uses EXPECT because ASSERT can't be used in a function that returns a value. The error text is
  // read just when the check fails, which is when it exists.
  TCallOutcome Outcome = CallRoutine(Name, Values);
  EXPECT_FALSE(Outcome.Error) << Name << ": " << *Outcome.Error;
  return Outcome;
}

// A handle whose object is gone.
int64_t FreedHandle() {
  // The camera is destroyed on return, so the caller gets a number that once named an object and
  // no longer does.
  TDGL_Framework_Camera Gone;
  return Gone.ScriptHandle();
}

// Builds an engine with a cursor-recording host and installs it as the roots' engine, so that both
// direct calls and scripts reach the same object. Tests can therefore act through one route and
// check through the other, or look at the C++ fields directly.
class EngineUnits : public testing::Test {
 protected:
  EngineUnits() {
    // Taken before anything below writes these globals, so the saved values are those from before
    // the test.
    saved_.Save(EngineOptions, vCameraPosition, vCameraView, iLoadedTextureMemory, iMultiTexCount,
                iViewPortWidth, iViewPortHeight, iNumberOfCPUs, dMinZBuffer, dMaxZBuffer,
                dADeltaTime, dATotalTime, dEngineDeltaTime, dEngineTotalTime, KeyStates);
    // Starts with no key held; otherwise frames processed by a test could move the player on
    // leftover input.
    KeyStates.fill(0);
    Roots.Running = &Engine;
    SetScriptBindingRoots(&Roots);
    Engine.SetHost(&Host);
  }
  ~EngineUnits() override {
    // The destructor body runs before the members are destroyed, so the host and roots pointers
    // are withdrawn while their targets still exist.
    Engine.SetHost(nullptr);
    SetScriptBindingRoots(nullptr);
    // The scene log is reached through a function and not a member, so it has to be emptied by
    // hand for the next test.
    SceneLog().clear();
  }

  int64_t EngineHandle() { return Engine.ScriptHandle(); }
  int64_t CameraHandle() { return Camera().ScriptHandle(); }
  TDGL_Framework_Camera& Camera() { return Engine.Camera(); }

  // Runs Body in "unit Main" using both units and "Test_Scene", with E the engine and C its
  // camera; expects it to compile and run without a run-time error.
  void RunClean(const std::string& Vars, const std::string& Body) {
    // Log and reports are emptied first, so a test can call this several times and judge each run
    // on its own. The movement test even calls it from inside a frame.
    SceneLog().clear();
    Harness.Reports.clear();
    // Vars continues the var section after E and C, so it must consist of complete declarations
    // such as "X: Single;" or be empty. Body's statements follow the two assignments. A failed
    // assertion leaves this helper but not the calling test.
    ASSERT_TRUE(Harness.Run(
        "unit Main;\r\nuses Qor_EngineControl, Qor_Level_Camera, Test_Scene;\r\n"
        "var E: TQor_Engine; C: TQor_Level_Camera; " +
        Vars + "\r\nbegin\r\n E := Qor_Engine_GetEngine;\r\n C := Qor_Level_Camera_GetCamera;\r\n" +
        Body + "\r\nend.\r\n"))
        << testing::PrintToString(Harness.CompileMessages());
    EXPECT_EQ(Harness.RunTimeError(), "");
  }

  // Declared first and so destroyed last, after the engine and the other members that may still
  // use the globals.
  ScopedValues saved_;
  // Adds the Test_Scene unit, whose Test_Scene_Log lets a script report what it saw.
  TBindingHarness Harness{{&SceneBindingUnit()}};
  EngineFolders Folders;
  EngineSingletons Singletons;
  // Host stands ahead of Engine so that it outlives it.
  CursorHost Host;
  TEngine Engine;
  EngineRoots Roots;
};

// ---- declarations ----

TEST(EngineUnitDeclarations, ListExactlyTheRoutinesWithTheirParameterKinds) {
  // Compared as a vector, so order counts as well as names: the engine unit's rows come first,
  // then the camera's. A new routine has to be entered at the place its row has.
  const std::vector<std::string> Expected{
      "Qor_Engine_GetEngine", "TQor_Engine.RespawnToPosition", "TQor_Engine.GetLevelIsLoaded",
      "TQor_Engine.GetDisplayListsAvailable", "TQor_Engine.GetRenderIsEnabled",
      "TQor_Engine.SetRenderIsEnabled", "TQor_Engine.GetIsMovingCamera",
      "TQor_Engine.GetIsLiftingCamera", "TQor_Engine.GetInteractiveMode",
      "TQor_Engine.SetInteractiveMode", "TQor_Engine.GetGravitation",
      "TQor_Engine.SetGravitation", "TQor_Engine.GetGameSpeed", "TQor_Engine.SetGameSpeed",
      "TQor_Engine.GetDoMouseCapture", "TQor_Engine.SetDoMouseCapture",
      "TQor_Engine.GetMouseCenterPos", "TQor_Engine.SetMouseCenterPos",
      "TQor_Engine.GetMouseSpeed", "TQor_Engine.SetMouseSpeed", "TQor_Engine.GetDoCollisionCheck",
      "TQor_Engine.SetDoCollisionCheck", "TQor_Engine.GetUseServerClient",
      "TQor_Engine.SetUseServerClient", "TQor_Engine.GetRenderWidth",
      "TQor_Engine.GetRenderHeight", "TQor_EngineOptions.bCompressedTextures",
      "TQor_EngineOptions.iUseShaders", "TQor_EngineOptions.iReflectQuality",
      "TQor_EngineOptions.bReflectPlayers", "TQor_EngineOptions.bReflectSmoke",
      "TQor_EngineOptions.bReflectParticles", "TQor_EngineOptions.iAnisotropicFilter",
      "TQor_EngineOptions.iMaxEffectCount", "TQor_EngineOptions.iNumberOfBots",
      "TQor_EngineOptions.bShowDebugInfo", "TQor_EngineOptions.bUseCustomPlayList",
      "TQor_EngineOptions.bUseFakeHDR", "TQor_EngineOptions.bShowPlayListStatus",
      "TQor_EngineOptions.bPathEditorMode", "TQor_EngineOptions.iDefMenuTexWidth",
      "TQor_EngineOptions.iDefMenuTexHeight", "TQor_EngineOptions.sLightTextureScale",
      "TQor_EngineOptions.sTextureTextureScale", "TQor_EngineOptions.sPicTextureScale",
      "TQor_EngineOptions.sModelTextureScale", "TQor_EngineOptions.vCameraPosition",
      "TQor_EngineOptions.vCameraView", "TQor_EngineOptions.iLoadedTextureMemory",
      "TQor_EngineOptions.iMultiTexCount", "TQor_EngineOptions.iViewPortWidth",
      "TQor_EngineOptions.iViewPortHeight", "TQor_EngineOptions.iNumberOfCPUs",
      "TQor_EngineOptions.dMinZBuffer", "TQor_EngineOptions.dMaxZBuffer",
      "TQor_EngineOptions.dFieldOfView", "TQor_EngineOptions.dADeltaTime",
      "TQor_EngineOptions.dATotalTime", "TQor_EngineOptions.dEngineDeltaTime",
      "TQor_EngineOptions.dEngineTotalTime", "Qor_Level_Camera_GetCamera",
      "TQor_Level_Camera.Turn", "TQor_Level_Camera.Pitch", "TQor_Level_Camera.Roll",
      "TQor_Level_Camera.Slide", "TQor_Level_Camera.Move", "TQor_Level_Camera.Lift",
      "TQor_Level_Camera.ResetCalcPosition", "TQor_Level_Camera.CalcCameraPosition",
      "TQor_Level_Camera.DrawCamera", "TQor_Level_Camera.GetPosition",
      "TQor_Level_Camera.GetRotation", "TQor_Level_Camera.SetPosition",
      "TQor_Level_Camera.SetRotation", "TQor_Level_Camera.Bezier_SetStartPoint",
      "TQor_Level_Camera.Bezier_SetCtrlPoint", "TQor_Level_Camera.Bezier_SetEndPoint",
      "TQor_Level_Camera.Bezier_Initiate", "TQor_Level_Camera.Bezier_GetPoint"};
  // One engine accessor, 25 engine methods, 34 option readers, one camera accessor and 18 camera
  // methods.
  ASSERT_EQ(Expected.size(), 79u);
  std::vector<std::string> Names;
  for (const TScriptBindingUnit* Unit : {&EngineControlBindingUnit(), &CameraBindingUnit()}) {
    // Neither unit registers a text of its own, unlike "Classes". The declarations checked below
    // are generated from the rows.
    EXPECT_FALSE(Unit->RegistersSource());
    for (const TScriptBindingRow& Row : Unit->Rows) Names.push_back(Row.Name);
  }
  EXPECT_EQ(Names, Expected);

  const std::string Engine = UnitDeclarationSource(EngineControlBindingUnit());
  const std::string Camera = UnitDeclarationSource(CameraBindingUnit());
  // Samples of the generated text, compared to the letter: every parameter is written out with its
  // own type, var parameters repeat the word, and the accessor is marked external.
  for (const char* Line :
       {"procedure GetMouseCenterPos(var X: integer; var Y: integer);",
        "procedure SetMouseCenterPos(X: integer; Y: integer);",
        "procedure vCameraPosition(var X: single; var Y: single; var Z: single);",
        "function iUseShaders: integer;", "function bUseFakeHDR: boolean;",
        "function dMinZBuffer: single;", "procedure RespawnToPosition(StartId: integer);",
        "function Qor_Engine_GetEngine: TQor_Engine; external;"}) {
    EXPECT_NE(Engine.find(Line), std::string::npos) << Line << "\n" << Engine;
  }
  for (const char* Line :
       {"function Move(Distance: single; Fly: boolean): boolean;",
        "function Bezier_GetPoint(Time: single; var X: single; var Y: single; var Z: single; "
        "var RX: single; var RY: single; var RZ: single): boolean;",
        "procedure Bezier_SetCtrlPoint(X: single; Y: single; Z: single; RX: single; RY: single; "
        "RZ: single);",
        "procedure GetRotation(var X: single; var Y: single; var Z: single);",
        "function Qor_Level_Camera_GetCamera: TQor_Level_Camera; external;"}) {
    EXPECT_NE(Camera.find(Line), std::string::npos) << Line << "\n" << Camera;
  }
}

// A script using both units binds every routine in compile mode and in load mode: each call
// below would fail with "External method is not assigned" otherwise.
TEST_F(EngineUnits, AScriptUsingBothUnitsReachesTheEngineAndItsCamera) {
  // The position is packed into one number: 1 + 2 * 10 + 3 * 100 = 321, so swapped coordinates
  // would show. O is left nil because the option readers need no object.
  RunClean("X, Y, Z: Single; I, J: Integer; O: TQor_EngineOptions;",
           " if E = nil then Test_Scene_Log('no engine');\r\n"
           " if C = nil then Test_Scene_Log('no camera');\r\n"
           " E.SetMouseCenterPos(7, 9);\r\n E.GetMouseCenterPos(I, J);\r\n"
           " Test_Scene_Log(IntToStr(I) + ' ' + IntToStr(J));\r\n"
           " C.SetPosition(1.0, 2.0, 3.0);\r\n C.GetPosition(X, Y, Z);\r\n"
           " Test_Scene_Log(IntToStr(Round(X + Y * 10 + Z * 100)));\r\n"
           " O := nil;\r\n if O.iMaxEffectCount = 1000 then Test_Scene_Log('options');");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"7 9", "321", "options"}));
  EXPECT_EQ(Engine.MouseCenterPos, (TPoint{7, 9}));
}

TEST_F(EngineUnits, WithoutAnEngineBothAccessorsGiveNil) {
  // One null pointer covers both accessors, since the camera is reached through the engine.
  Roots.Running = nullptr;
  RunClean("", " if (E = nil) and (C = nil) then Test_Scene_Log('nil');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"nil"});
}

// ---- the engine options ----

struct OptionCase {
  const char* Name;
  // A plain function pointer is enough because the lambdas capture nothing and write globals.
  void (*Set)();
  double Expected;  // an integer, a Boolean (0 or 1) or a single
};

// One entry for each option reader that returns its value and has a variable to set. The two
// vector readers answer through var parameters and bUseFakeHDR has no entry, so the test below
// handles those three separately. The 255 would come back as -1 if a byte were read as signed.
const OptionCase kOptionCases[] = {
    {"bCompressedTextures", [] { EngineOptions.bCompressedTextures = true; }, 1},
    {"iUseShaders", [] { EngineOptions.iUseShaders = -1; }, -1},
    {"iReflectQuality", [] { EngineOptions.iReflectQuality = 255; }, 255},
    {"bReflectPlayers", [] { EngineOptions.bReflectPlayers = false; }, 0},
    {"bReflectSmoke", [] { EngineOptions.bReflectSmoke = false; }, 0},
    {"bReflectParticles", [] { EngineOptions.bReflectParticles = false; }, 0},
    {"iAnisotropicFilter", [] { EngineOptions.iAnisotropicFilter = 16; }, 16},
    {"iMaxEffectCount", [] { EngineOptions.iMaxEffectCount = 77; }, 77},
    {"iNumberOfBots", [] { EngineOptions.iNumberOfBots = 5; }, 5},
    {"bShowDebugInfo", [] { EngineOptions.bShowDebugInfo = true; }, 1},
    {"bUseCustomPlayList", [] { EngineOptions.bUseCustomPlayList = true; }, 1},
    {"bShowPlayListStatus", [] { EngineOptions.bShowPlayListStatus = true; }, 1},
    {"bPathEditorMode", [] { EngineOptions.bPathEditorMode = true; }, 1},
    {"iDefMenuTexWidth", [] { EngineOptions.iDefMenuTexWidth = 256; }, 256},
    {"iDefMenuTexHeight", [] { EngineOptions.iDefMenuTexHeight = 64; }, 64},
    {"sLightTextureScale", [] { EngineOptions.sLightTextureScale = 0.25f; }, 0.25},
    {"sTextureTextureScale", [] { EngineOptions.sTextureTextureScale = 0.5f; }, 0.5},
    {"sPicTextureScale", [] { EngineOptions.sPicTextureScale = 0.75f; }, 0.75},
    {"sModelTextureScale", [] { EngineOptions.sModelTextureScale = 2.0f; }, 2},
    {"iLoadedTextureMemory", [] { iLoadedTextureMemory = 123456; }, 123456},
    {"iMultiTexCount", [] { iMultiTexCount = 8; }, 8},
    {"iViewPortWidth", [] { iViewPortWidth = 640; }, 640},
    {"iViewPortHeight", [] { iViewPortHeight = 480; }, 480},
    {"iNumberOfCPUs", [] { iNumberOfCPUs = 12; }, 12},
    {"dMinZBuffer", [] { dMinZBuffer = 0.1; }, 0.1},
    {"dMaxZBuffer", [] { dMaxZBuffer = 256.5; }, 256.5},
    {"dFieldOfView", [] { EngineOptions.dFieldOfView = 72.3; }, 72.3},
    {"dADeltaTime", [] { dADeltaTime = 0.016; }, 0.016},
    {"dATotalTime", [] { dATotalTime = 12.5; }, 12.5},
    {"dEngineDeltaTime", [] { dEngineDeltaTime = 0.008; }, 0.008},
    {"dEngineTotalTime", [] { dEngineTotalTime = 6.25; }, 6.25},
};

// Each reader returns its variable as set, on nil, on a freed handle and on the engine's own.
TEST_F(EngineUnits, EveryOptionReaderGivesItsVariableWhateverSelfIs) {
  for (const OptionCase& Case : kOptionCases) {
    Case.Set();
    const std::string Name = std::string("TQor_EngineOptions.") + Case.Name;
    const TScriptBindingRow* Row = FindBindingRow(Name);
    ASSERT_NE(Row, nullptr) << Name;
    // Nil, a dead handle and a live object of another class must all give the same answer, since
    // the readers take their values from globals.
    for (const int64_t Self : {int64_t{0}, FreedHandle(), EngineHandle()}) {
      const TCallOutcome Got = Call(Name, {Self});
      // The row's own signature decides how the cell is read. Values such as 72.3 have no exact
      // single form, so the expected double is narrowed the same way before comparing.
      if (Row->Signature->Result.Kind == TScriptKind::Single) {
        EXPECT_EQ(SingleOf(Got.Result), static_cast<float>(Case.Expected)) << Name;
      } else {
        EXPECT_EQ(IntegerOf(Got.Result), static_cast<int32_t>(Case.Expected)) << Name;
      }
    }
  }
  vCameraPosition = {1.5, -2.25, 1e-3};
  vCameraView = {30, 300, -5};
  for (const auto& [Name, Vector] : {std::pair{"TQor_EngineOptions.vCameraPosition", vCameraPosition},
                                     std::pair{"TQor_EngineOptions.vCameraView", vCameraView}}) {
    for (const int64_t Self : {int64_t{0}, FreedHandle()}) {
      // Argument 0 is Self, so the three var parameters come back at 1 to 3. The zeros passed in
      // are placeholders that the call must overwrite.
      const TCallOutcome Got = Call(Name, {Self, 0.0f, 0.0f, 0.0f});
      EXPECT_EQ(SingleOf(Got.Args.at(1)), static_cast<float>(Vector.x)) << Name;
      EXPECT_EQ(SingleOf(Got.Args.at(2)), static_cast<float>(Vector.y)) << Name;
      EXPECT_EQ(SingleOf(Got.Args.at(3)), static_cast<float>(Vector.z)) << Name;
    }
  }
  // This reader has no variable in the table; it is expected to give False.
  EXPECT_EQ(IntegerOf(Call("TQor_EngineOptions.bUseFakeHDR", {int64_t{0}}).Result), 0);
}

// With the start-up values (the processor count, a fresh options record) the three values that
// are never set again read the processor count and 128.
TEST_F(EngineUnits, TheProcessorCountAndTheMenuTextureSizeReadTheirStartValues) {
  // Both values are set here explicitly, so the result does not depend on what earlier tests in
  // the process left behind.
  iNumberOfCPUs = GetProcessorCount();
  EngineOptions = TEngineOptions{};
  EXPECT_GE(iNumberOfCPUs, 1);
  const auto Read = [](const char* Name) {
    return IntegerOf(Call(std::string("TQor_EngineOptions.") + Name, {int64_t{0}}).Result);
  };
  EXPECT_EQ(Read("iNumberOfCPUs"), iNumberOfCPUs);
  EXPECT_EQ(Read("iDefMenuTexWidth"), 128);
  EXPECT_EQ(Read("iDefMenuTexHeight"), 128);
}

// ---- the engine ----

TEST_F(EngineUnits, TheEngineGettersGiveTheDefaults) {
  // The engine is fresh from the fixture and nothing has been set, so these are the values its
  // constructor leaves. The singles are compared exactly with float literals.
  const int64_t Self = EngineHandle();
  const auto Boolean = [&](const char* Name) {
    return IntegerOf(Call(std::string("TQor_Engine.") + Name, {Self}).Result);
  };
  const auto Single = [&](const char* Name) {
    return SingleOf(Call(std::string("TQor_Engine.") + Name, {Self}).Result);
  };
  EXPECT_EQ(Boolean("GetRenderIsEnabled"), 1);
  EXPECT_EQ(Boolean("GetInteractiveMode"), 1);
  EXPECT_EQ(Single("GetGravitation"), 9.81f);
  EXPECT_EQ(Single("GetGameSpeed"), 100.0f);
  EXPECT_EQ(Boolean("GetDoMouseCapture"), 0);
  EXPECT_EQ(Single("GetMouseSpeed"), 0.1f);
  EXPECT_EQ(Boolean("GetDoCollisionCheck"), 1);
  EXPECT_EQ(Boolean("GetUseServerClient"), 1);
  EXPECT_EQ(Boolean("GetLevelIsLoaded"), 0);
  EXPECT_EQ(Boolean("GetDisplayListsAvailable"), 0);
  EXPECT_EQ(Boolean("GetIsMovingCamera"), 0);
  EXPECT_EQ(Boolean("GetIsLiftingCamera"), 0);
}

// Byte 1 stores True, 2 and 0 False; singles are stored as given, negative ones included.
TEST_F(EngineUnits, EverySetterStoresWhatItIsGiven) {
  const int64_t Self = EngineHandle();
  // Each name completes both "TQor_Engine.Set" and "TQor_Engine.Get", and the pointer gives the
  // field behind them. Comparing field and getter separately keeps a matching pair of mistakes
  // from passing.
  const std::vector<std::pair<std::string, bool*>> Booleans{
      {"RenderIsEnabled", &Engine.RenderIsEnabled}, {"InteractiveMode", &Engine.InteractiveMode},
      {"DoMouseCapture", &Engine.DoMouseCapture},   {"DoCollisionCheck", &Engine.DoCollisionCheck},
      {"UseServerClient", &Engine.UseServerClient}};
  for (const auto& [Name, Field] : Booleans) {
    // A 1 goes before the 2 and again before the 0, so each False is a real change of the field
    // and not its old value.
    for (const int64_t Byte : {int64_t{1}, int64_t{2}, int64_t{1}, int64_t{0}}) {
      Call("TQor_Engine.Set" + Name, {Self, Byte});
      EXPECT_EQ(*Field, Byte == 1) << Name << " " << Byte;
      EXPECT_EQ(IntegerOf(Call("TQor_Engine.Get" + Name, {Self}).Result), Byte == 1 ? 1 : 0);
    }
  }
  const std::vector<std::pair<std::string, float*>> Singles{
      {"Gravitation", &Engine.Gravitation}, {"GameSpeed", &Engine.GameSpeed},
      {"MouseSpeed", &Engine.MouseSpeed}};
  for (const auto& [Name, Field] : Singles) {
    // The last value, 42.5, stays in the field and is what the refused calls below must leave
    // there.
    for (const float Value : {-5.0f, 0.0f, 3.0e38f, 42.5f}) {
      Call("TQor_Engine.Set" + Name, {Self, Value});
      EXPECT_EQ(*Field, Value) << Name;
      EXPECT_EQ(SingleOf(Call("TQor_Engine.Get" + Name, {Self}).Result), Value) << Name;
    }
    for (const float Bad : {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
      // Goes through CallRoutine because Call would count the expected error as a failure.
      const TCallOutcome Refused = CallRoutine("TQor_Engine.Set" + Name, {Self, Bad});
      EXPECT_TRUE(Refused.Error) << Name;
      EXPECT_EQ(*Field, 42.5f) << Name;
    }
  }
}

// Mouse look puts the host's cursor back on the centre the script set.
TEST_F(EngineUnits, TheMouseCentreGoesToTheMouseLook) {
  const int64_t Self = EngineHandle();
  Call("TQor_Engine.SetMouseCenterPos", {Self, int64_t{10}, int64_t{20}});
  const TCallOutcome Got = Call("TQor_Engine.GetMouseCenterPos", {Self, int64_t{0}, int64_t{0}});
  EXPECT_EQ(IntegerOf(Got.Args.at(1)), 10);
  EXPECT_EQ(IntegerOf(Got.Args.at(2)), 20);
  // The cursor is moved away from the centre first, so finding it at (10, 20) afterwards shows
  // that the update put it there.
  Engine.DoMouseCapture = true;
  Host.cursor = {50, 50};
  Engine.UpdateMouseLook();
  EXPECT_EQ(Host.cursor, (TPoint{10, 20}));
}

// A script run from inside the movement step (as the collision layer runs floor scripts) reads
// the flag of the move being judged, and only that one; a script outside reads both False.
TEST_F(EngineUnits, AScriptRunDuringAMoveReadsTheKindOfThatMove) {
  // There is no render context in this fixture, so frames are processed with rendering off.
  Engine.RenderIsEnabled = false;
  std::vector<std::string> Kinds;
  // The engine's own handler is kept and still called first, so the moves are judged as usual
  // before the floor rule is applied.
  auto Judge = Camera().OnMove;
  // Captures locals by reference and so must not outlive the test body; the old handler is put
  // back as soon as the frames are done.
  Camera().OnMove = [&](TObject* Sender, const TVec3d& Old, TVec3d& New, bool& Allowed) {
    if (Judge) Judge(Sender, Old, New, Allowed);
    if (New.y < Old.y) Allowed = false;  // a floor: the player stands and walks
    RunClean("",
             " if E.GetIsMovingCamera then Test_Scene_Log('moving');\r\n"
             " if E.GetIsLiftingCamera then Test_Scene_Log('lifting');");
    // The whole log is stored as text, such as { "moving" }. A move with both flags set, or with
    // neither, would give another string.
    Kinds.push_back(testing::PrintToString(SceneLog()));
  };
  KeyStates[KeysOf(TKeyAction::MoveForward).Key1] = 1;
  for (int Frame = 0; Frame < 5; ++Frame) Engine.ProcessFrame(0.02, 0.02 * Frame);
  Camera().OnMove = Judge;
  const auto Count = [&](const std::string& Kind) { return std::count(Kinds.begin(), Kinds.end(), Kind); };
  EXPECT_GT(Count("{ \"moving\" }"), 0) << testing::PrintToString(Kinds);
  EXPECT_GT(Count("{ \"lifting\" }"), 0) << testing::PrintToString(Kinds);
  // The two counts must add up to all recorded moves, which proves that exactly one flag was set
  // during each of them.
  EXPECT_EQ(Count("{ \"moving\" }") + Count("{ \"lifting\" }"),
            static_cast<std::ptrdiff_t>(Kinds.size()));
  // No move is in progress any more, so a flag left standing would show up here.
  RunClean("", " if E.GetIsMovingCamera or E.GetIsLiftingCamera then Test_Scene_Log('set');");
  EXPECT_TRUE(SceneLog().empty());
}

// The game speed scales the engine's frame time from the next frame; the render window's stays.
TEST_F(EngineUnits, TheGameSpeedScalesTheEnginesFrameTime) {
  Engine.RenderIsEnabled = false;
  // The speed is a percentage: 0.02 * 50 / 100 gives the 0.01 expected below.
  RunClean("", " E.SetGameSpeed(50.0);");
  dADeltaTime = 0.02;
  dATotalTime = 1;
  Engine.ProcessFrame(dADeltaTime, dATotalTime);
  EXPECT_DOUBLE_EQ(dEngineDeltaTime, 0.01);
  EXPECT_EQ(SingleOf(Call("TQor_EngineOptions.dEngineDeltaTime", {int64_t{0}}).Result), 0.01f);
  // The window's own frame time must still read 0.02, which shows that the scaling went into a
  // separate variable.
  EXPECT_EQ(SingleOf(Call("TQor_EngineOptions.dADeltaTime", {int64_t{0}}).Result), 0.02f);
}

// Alone, an id that no start place has puts the player at the origin, the view reset.
TEST_F(EngineUnits, RespawnToAnUnknownIdPutsThePlayerAtTheOrigin) {
  // Actor and view start away from zero, so the reset can be seen.
  Engine.Actor().Position = {5, 5, 5};
  Camera().SetRotation({10, 20, 30});
  // Server use is switched off through the script first, so that the engine places the player
  // itself.
  RunClean("", " E.SetUseServerClient(False);\r\n E.RespawnToPosition(12345);");
  EXPECT_FALSE(Engine.UseServerClient);
  EXPECT_EQ(Engine.Actor().Position, (TVec3d{}));
  EXPECT_EQ(Camera().Angle, (TVec3d{}));
}

// On the walk level with start places 0 and 1: id 1 takes its marker, an id no marker has the
// origin.
TEST_F(EngineUnits, RespawnPutsThePlayerOnTheMarkerOfTheId) {
  BuildWalkLevel(Engine.Level());
  MakePlayerBody(Engine.Actor(), {0, 1.95, 0});
  // The index doubles as the marker id, so id 1 belongs to (-12, 0, 10).
  const TVec3d Places[] = {{8, 0, 10}, {-12, 0, 10}};
  for (int32_t Id = 0; Id < 2; ++Id) {
    auto* Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(*WalkRoom(Engine.Level()).Root);
    Marker->SetPosition(Places[Id]);
    Marker->SetMarkerID(Id);
    Marker->SetDirection({1, 0, 0});
  }
  TVec3d Start, Angles;
  // Asks the level directly for the angles that go with marker 1, so the test need not repeat how
  // a direction becomes a rotation.
  ASSERT_TRUE(Engine.Level().GetStartPosition(1, Start, Engine.Actor().Height, Angles));
  Camera().SetRotation({10, 20, 30});
  RunClean("", " E.SetUseServerClient(False);\r\n E.RespawnToPosition(1);");
  EXPECT_FALSE(Engine.UseServerClient);
  // The marker lies at y = 0 and the player stands on it, so y becomes the actor's height: (-12,
  // Height, 10).
  EXPECT_EQ(Engine.Actor().Position, (TVec3d{-12, Engine.Actor().Height, 10}));
  EXPECT_EQ(Camera().Position, Engine.Actor().Position);
  EXPECT_EQ(Camera().Angle, Angles);

  // Server use is still off from the run before. Player and view now stand at marker 1, so going
  // to zero is a visible change.
  RunClean("", " E.RespawnToPosition(7);");
  EXPECT_EQ(Engine.Actor().Position, (TVec3d{}));
  EXPECT_EQ(Camera().Angle, (TVec3d{}));
}

TEST_F(EngineUnits, TheRenderSizeComesFromTheRootsWhateverSelfIs) {
  // Size is still at its default here, which gives 0 by 0.
  for (const int64_t Self : {int64_t{0}, FreedHandle()}) {
    EXPECT_EQ(IntegerOf(Call("TQor_Engine.GetRenderWidth", {Self}).Result), 0);
    EXPECT_EQ(IntegerOf(Call("TQor_Engine.GetRenderHeight", {Self}).Result), 0);
  }
  Roots.Size = {800, 600};
  EXPECT_EQ(IntegerOf(Call("TQor_Engine.GetRenderWidth", {int64_t{0}}).Result), 800);
  EXPECT_EQ(IntegerOf(Call("TQor_Engine.GetRenderHeight", {int64_t{0}}).Result), 600);
  // With no roots installed at all the getter must answer 0 and not fail.
  SetScriptBindingRoots(nullptr);
  EXPECT_EQ(IntegerOf(Call("TQor_Engine.GetRenderWidth", {int64_t{0}}).Result), 0);
}

// Extreme finite speeds from a script: frames with W held and the mouse moving end.
TEST_F(EngineUnits, ExtremeFiniteSpeedsDoNotHangTheFrames) {
  Engine.RenderIsEnabled = false;
  // 3.0e38 is just below the largest single, about 3.4e38, so the setters accept it where they
  // refuse infinity.
  RunClean("",
           " E.SetGameSpeed(3.0e38);\r\n E.SetGravitation(3.0e38);\r\n E.SetMouseSpeed(3.0e38);\r\n"
           " E.SetDoMouseCapture(True);");
  KeyStates[KeysOf(TKeyAction::MoveForward).Key1] = 1;
  for (int Frame = 0; Frame < 10; ++Frame) {
    // The cursor moves by 7 and -11 from one frame to the next, so the mouse look has a movement
    // to multiply by the extreme speed.
    Host.cursor = {Frame * 7, 300 - Frame * 11};
    Engine.ProcessFrame(0.02, 0.02 * Frame);
  }
  EXPECT_EQ(Camera().Angle.x, Camera().Angle.x);  // not NaN
}

// ---- the camera ----

TEST_F(EngineUnits, CameraTurnsAndPitchesByTheCamerasRules) {
  const int64_t Self = CameraHandle();
  // Pitch stops at 90, so asking for 100 from level gives 90.
  Call("TQor_Level_Camera.Pitch", {Self, 100.0f});
  EXPECT_EQ(Camera().Angle.x, 90);
  Camera().Angle.y = 300;
  Call("TQor_Level_Camera.Turn", {Self, 200.0f});
  // Turning wraps around: 300 + 200 = 500, less 360 is 140.
  EXPECT_EQ(Camera().Angle.y, 140);
  Call("TQor_Level_Camera.Roll", {Self, 15.0f});
  EXPECT_EQ(Camera().Angle.z, 15);
}

// The script's Move takes the distance first: each result equals the camera's Move(Fly, 0.5).
TEST_F(EngineUnits, CameraMoveTakesTheDistanceFirst) {
  const int64_t Self = CameraHandle();
  std::vector<TVec3d> Ends;
  for (const bool Fly : {false, true}) {
    // A separate camera makes the same move in C++ and supplies the expected position, so the test
    // holds no movement formula of its own.
    TDGL_Framework_Camera Expected;
    Expected.SetRotation({30, 45, 0});
    Expected.Move(Fly, 0.5);
    Camera().SetPosition({});
    Camera().SetRotation({30, 45, 0});
    // Distance and Fly are swapped compared with the C++ call above; the binding has to turn them
    // round.
    const TCallOutcome Moved = Call("TQor_Level_Camera.Move", {Self, 0.5f, int64_t{Fly}});
    EXPECT_EQ(IntegerOf(Moved.Result), 1);
    EXPECT_NEAR(Camera().Position.x, Expected.Position.x, 1e-9);
    EXPECT_NEAR(Camera().Position.y, Expected.Position.y, 1e-9);
    EXPECT_NEAR(Camera().Position.z, Expected.Position.z, 1e-9);
    Ends.push_back(Camera().Position);
  }
  // With the view pitched by 30 the two modes end at different points, so a Fly flag lost on the
  // way would be noticed.
  EXPECT_NE(Ends[0], Ends[1]);
  Camera().SetPosition({});
  Camera().SetRotation({});
  Call("TQor_Level_Camera.Slide", {Self, 1.0f});
  TDGL_Framework_Camera Slid;
  Slid.Slide(1.0);
  EXPECT_EQ(Camera().Position, Slid.Position);
  Call("TQor_Level_Camera.Lift", {Self, 2.0f});
  // A positive lift lowers y: 2.0 takes two units off the height left by the slide.
  EXPECT_EQ(Camera().Position.y, Slid.Position.y - 2.0);
}

TEST_F(EngineUnits, AVetoedMoveReturnsFalseAndKeepsThePosition) {
  const int64_t Self = CameraHandle();
  Camera().SetPosition({1, 2, 3});
  // Replaces the engine's handler with one that refuses everything, so the result depends on the
  // veto alone.
  Camera().OnMove = [](TObject*, const TVec3d&, TVec3d&, bool& Allowed) { Allowed = false; };
  for (const char* Name : {"TQor_Level_Camera.Slide", "TQor_Level_Camera.Lift"}) {
    EXPECT_EQ(IntegerOf(Call(Name, {Self, 1.0f}).Result), 0) << Name;
  }
  EXPECT_EQ(IntegerOf(Call("TQor_Level_Camera.Move", {Self, 1.0f, int64_t{1}}).Result), 0);
  EXPECT_EQ(Camera().Position, (TVec3d{1, 2, 3}));
}

// The walk level's wall at z = -6: the engine's collision layer stops a camera move into it.
TEST_F(EngineUnits, ACameraMoveIntoAWallReturnsFalseAndKeepsThePosition) {
  BuildWalkLevel(Engine.Level());
  const TVec3d Before{0, 1.95, -5.5};
  MakePlayerBody(Engine.Actor(), Before);
  Camera().SetPosition(Before);
  Camera().SetRotation({});
  const int64_t Self = CameraHandle();
  for (const bool Fly : {false, true}) {
    // With no rotation a negative distance leads towards -z, so the step would go from -5.5 to the
    // wall at -6.
    const TCallOutcome Moved = Call("TQor_Level_Camera.Move", {Self, -0.5f, int64_t{Fly}});
    EXPECT_EQ(IntegerOf(Moved.Result), 0) << Fly;
    EXPECT_EQ(Camera().Position, Before) << Fly;
  }
  // Away from the wall the same move goes through.
  EXPECT_EQ(IntegerOf(Call("TQor_Level_Camera.Move", {Self, 0.5f, int64_t{0}}).Result), 1);
  // The opposite step: -5.5 + 0.5 = -5, with x and height unchanged.
  EXPECT_EQ(Camera().Position, (TVec3d{0, 1.95, -5}));
}

// SetPosition also resets the smoothed eye: one step later the eye is at the new height.
TEST_F(EngineUnits, SetPositionResetsTheEyeAndSetRotationTouchesNothingElse) {
  const int64_t Self = CameraHandle();
  Camera().SetPosition({0, 0, 0});
  // Settles the smoothed eye at the origin, so that without a further reset the next step would
  // have a long way to glide.
  Camera().ResetCalcPosition();
  // Values such as 1.25 and -20.25 are exact in single and double alike, so they can be compared
  // without a tolerance after the conversion.
  Call("TQor_Level_Camera.SetPosition", {Self, 1.25f, 3.5f, -2.0f});
  Call("TQor_Level_Camera.CalcCameraPosition", {Self, 0.1f, 1.0f});
  EXPECT_EQ(Camera().CalcPosition, (TVec3d{1.25, 3.5, -2.0}));
  Call("TQor_Level_Camera.SetRotation", {Self, 10.5f, -20.25f, 3.0f});
  EXPECT_EQ(Camera().Angle, (TVec3d{10.5, -20.25, 3.0}));
  EXPECT_EQ(Camera().Position, (TVec3d{1.25, 3.5, -2.0}));
  EXPECT_EQ(Camera().CalcPosition, (TVec3d{1.25, 3.5, -2.0}));
  const TCallOutcome Position = Call("TQor_Level_Camera.GetPosition", {Self, 0.0f, 0.0f, 0.0f});
  const TCallOutcome Rotation = Call("TQor_Level_Camera.GetRotation", {Self, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(SingleOf(Position.Args.at(1)), 1.25f);
  EXPECT_EQ(SingleOf(Position.Args.at(2)), 3.5f);
  EXPECT_EQ(SingleOf(Position.Args.at(3)), -2.0f);
  EXPECT_EQ(SingleOf(Rotation.Args.at(1)), 10.5f);
  EXPECT_EQ(SingleOf(Rotation.Args.at(2)), -20.25f);
  EXPECT_EQ(SingleOf(Rotation.Args.at(3)), 3.0f);
  // The step follows the position down at once only after a reset; a plain step glides up.
  Camera().SetPosition({1.25, 5.5, -2.0});
  // The C++ SetPosition does not reset the eye. It therefore still lags on its way from 3.5 to
  // 5.5, which is what makes the equality above proof of the reset.
  Camera().CalcCameraPosition(0.1, 1.1);
  EXPECT_LT(Camera().CalcPosition.y, 5.5);
}

TEST_F(EngineUnits, NonFiniteSinglesLeaveTheCameraAsItWas) {
  const int64_t Self = CameraHandle();
  // Gives position and path known values, so that a refused call that stored something would be
  // seen.
  Call("TQor_Level_Camera.SetPosition", {Self, 1.0f, 2.0f, 3.0f});
  Call("TQor_Level_Camera.Bezier_Initiate", {Self, 4.0f, 2.0f});
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Inf = std::numeric_limits<float>::infinity();
  for (const float Bad : {NaN, Inf, -Inf}) {
    // The bad value stands in the middle: the valid x before it must not be stored either, so the
    // arguments have to be checked before the camera is touched.
    EXPECT_TRUE(CallRoutine("TQor_Level_Camera.SetPosition", {Self, 5.0f, Bad, 5.0f}).Error);
    EXPECT_TRUE(CallRoutine("TQor_Level_Camera.Turn", {Self, Bad}).Error);
    EXPECT_TRUE(CallRoutine("TQor_Level_Camera.Bezier_Initiate", {Self, Bad, 1.0f}).Error);
    // The start time 0 is valid and differs from the stored 4, so a half-done initiate would show.
    EXPECT_TRUE(CallRoutine("TQor_Level_Camera.Bezier_Initiate", {Self, 0.0f, Bad}).Error);
  }
  EXPECT_EQ(Camera().Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Camera().Angle, (TVec3d{}));
  EXPECT_EQ(Camera().BezierStartTime, 4);
  EXPECT_EQ(Camera().BezierDuration, 2);
}

TEST_F(EngineUnits, TheBezierPathFromStartToEndAndBeyond) {
  const int64_t Self = CameraHandle();
  Call("TQor_Level_Camera.Bezier_SetStartPoint", {Self, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f});
  Call("TQor_Level_Camera.Bezier_SetCtrlPoint", {Self, 2.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  Call("TQor_Level_Camera.Bezier_SetEndPoint", {Self, 4.0f, 0.0f, 8.0f, 5.0f, 6.0f, 7.0f});
  // A duration of 0 is replaced by 1, so a path from 10 ends at 11 and t is simply Time - 10.
  Call("TQor_Level_Camera.Bezier_Initiate", {Self, 10.0f, 0.0f});
  EXPECT_EQ(Camera().BezierDuration, 1);
  struct PointCase {
    // Expected holds the point followed by the rotation. At t = 1 the path still counts as
    // running; past it, at 11.5, the end point is held and the result is False. Before the start
    // the curve is extended backwards: x at 9.5 is -1.5 * 2 + 0.25 * 4 = -2.
    float Time;
    bool Running;
    std::array<float, 6> Expected;
  };
  // Time 9.5: t = -0.5, (1 - t)^2 = 2.25, 2t(1 - t) = -1.5, t^2 = 0.25.
  for (const PointCase& Case :
       {PointCase{10, true, {0, 0, 0, 1, 2, 3}}, PointCase{11, true, {4, 0, 8, 5, 6, 7}},
        PointCase{11.5f, false, {4, 0, 8, 5, 6, 7}},
        PointCase{9.5f, true, {-2, -6, 2, 3.5f, 6, 8.5f}}}) {
    std::vector<TCallValue> Args{Self, Case.Time};
    for (int i = 0; i < 6; ++i) Args.emplace_back(0.0f);
    const TCallOutcome Got = Call("TQor_Level_Camera.Bezier_GetPoint", Args);
    EXPECT_EQ(IntegerOf(Got.Result), Case.Running ? 1 : 0) << Case.Time;
    for (size_t i = 0; i < 6; ++i) {
      // Self and Time take the first two places, so the six var parameters start at index 2.
      EXPECT_FLOAT_EQ(SingleOf(Got.Args.at(i + 2)), Case.Expected[i]) << Case.Time << " " << i;
    }
  }
}

// Without a current GL context DrawCamera does nothing (it would abort in the GL loader).
TEST_F(EngineUnits, DrawCameraWithoutAContextDoesNothing) {
  // Call itself carries the check: the routine has to return without an error.
  Call("TQor_Level_Camera.DrawCamera", {CameraHandle()});
}

// ---- failures ----

struct EngineFields {
  // A snapshot of the state that the methods under test could alter, so that "changes nothing"
  // becomes one comparison. A field missing here is not watched.
  bool RenderIsEnabled, InteractiveMode, DoMouseCapture, DoCollisionCheck, UseServerClient;
  float Gravitation, GameSpeed, MouseSpeed;
  TPoint MouseCenter;
  TVec3d Position, Angle, CalcPosition, BezierStart;
  double BezierStartTime, BezierDuration;
  TVec3d ActorPosition;
  // Compares member by member, so a field added to the struct is included without further work.
  bool operator==(const EngineFields&) const = default;
};

EngineFields FieldsOf(const TEngine& E) {
  const TDGL_Framework_Camera& C = E.Camera();
  // The values are matched to the fields by position, so this list must follow the order of the
  // declaration.
  return {E.RenderIsEnabled, E.InteractiveMode, E.DoMouseCapture, E.DoCollisionCheck,
          E.UseServerClient, E.Gravitation, E.GameSpeed, E.MouseSpeed, E.MouseCenterPos,
          C.Position, C.Angle, C.CalcPosition, C.BezierStart.Point, C.BezierStartTime,
          C.BezierDuration, E.Actor().Position};
}

// Every method that reads its object, on nil, on a freed engine's handles and on an object of
// the other class, fails naming itself and changes nothing.
TEST_F(EngineUnits, EveryObjectMethodFailsOnABadSelfAndChangesNothing) {
  // A second engine is built and destroyed to get dead handles of both classes, while the
  // fixture's engine stays alive to be compared.
  auto Gone = std::make_unique<TEngine>();
  const int64_t GoneEngine = Gone->ScriptHandle();
  const int64_t GoneCamera = Gone->Camera().ScriptHandle();
  Gone.reset();
  EXPECT_EQ(ResolveAnyScriptObject(static_cast<uint32_t>(GoneEngine)), nullptr);
  EXPECT_EQ(ResolveAnyScriptObject(static_cast<uint32_t>(GoneCamera)), nullptr);
  // Nonzero positions, so a method that wrongly fell back to clearing something would be caught.
  Engine.Actor().Position = {3, 4, 5};
  Camera().SetPosition({1, 2, 3});
  const EngineFields Before = FieldsOf(Engine);
  int Checked = 0;
  for (const TScriptBindingUnit* Unit : {&EngineControlBindingUnit(), &CameraBindingUnit()}) {
    const bool IsEngine = Unit == &EngineControlBindingUnit();
    for (const TScriptBindingRow& Row : Unit->Rows) {
      const std::string Name = Row.Name;
      // Left out are the two accessors, which have no Self, and the option readers and size
      // getters, which work on any Self.
      if (!Row.Signature->IsMethod || Name.starts_with("TQor_EngineOptions.") ||
          Name == "TQor_Engine.GetRenderWidth" || Name == "TQor_Engine.GetRenderHeight") {
        continue;
      }
      // A live handle of the wrong class: it resolves to an object, so the class has to be checked
      // and not just the handle.
      const int64_t Other = IsEngine ? CameraHandle() : EngineHandle();
      for (const int64_t Self : {int64_t{0}, IsEngine ? GoneEngine : GoneCamera, Other}) {
        const TCallOutcome Outcome = CallRoutine(Name, ArgumentsFor(Row, Self, 0, ""));
        ASSERT_TRUE(Outcome.Error) << Name << " on " << Self;
        // Searching backwards from position 0 can match at the very start alone, so the message
        // must begin with the routine's name.
        EXPECT_EQ(Outcome.Error->rfind(Name, 0), 0u) << *Outcome.Error;
      }
      ++Checked;
    }
  }
  // 25 engine methods less the two size getters, and the 18 camera methods. The count keeps the
  // skip rule above from silently dropping a routine.
  EXPECT_EQ(Checked, 23 + 18);
  EXPECT_EQ(FieldsOf(Engine), Before);
}

// A script calling a method on nil ends with the run-time error (code 52).
TEST_F(EngineUnits, AScriptCallOnNilEndsTheRun) {
  for (const char* Body : {" E := nil;\r\n E.SetGameSpeed(5.0);", " C := nil;\r\n C.Turn(5.0);"}) {
    Harness.Reports.clear();
    // Run returns true even though the script fails, since the run-time error is reported
    // separately. RunClean can't be used here because it expects no such error.
    ASSERT_TRUE(Harness.Run(
        "unit Main;\r\nuses Qor_EngineControl, Qor_Level_Camera;\r\n"
        "var E: TQor_Engine; C: TQor_Level_Camera;\r\nbegin\r\n" + std::string(Body) +
        "\r\nend.\r\n"));
    EXPECT_NE(Harness.RunTimeError(), "") << Body;
    EXPECT_TRUE(std::any_of(Harness.Reports.begin(), Harness.Reports.end(),
                            [](const TBindingReport& Report) { return Report.Code == 52; }));
  }
  // The starting values are still there, so neither failed call reached the live engine or its
  // camera.
  EXPECT_EQ(Engine.GameSpeed, 100);
  EXPECT_EQ(Camera().Angle, (TVec3d{}));
}

}  // namespace
}  // namespace qorvex::test
