// Bots: profiles, models and chat lines from their files, the behaviour and movement steps,
// the edge cases of a visit, and whole visits of two bots, with the route table and with route
// searches on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../level/path_node_grid.h"
#include "bot_fixture.h"
#include "core/engine_options.h"
#include "core/folders.h"
#include "core/script_event.h"
#include "engine/engine_ki_actor_prefs.h"
#include "engine/engine_ki_list.h"
#include "engine/md3_writer.h"
#include "engine/q3_player.h"
#include "model_fixture.h"
#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "support/recording_script_target.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

// Steps bots by hand on small levels built in memory, with no window and no game loop. Most tests
// set a bot's fields directly, call one step of it (Move, Behave, Update or the StepBot helper)
// and compare the fields that step changed; the visits at the end let two bots run for minutes of
// game time and judge the log of events. Folder settings and the script target are globals, so the
// fixture swaps them and puts them back. Chance comes from seeded generators, which makes runs
// repeatable. Routes found on threads reach a bot once the queue is drained on the test's own
// thread.
constexpr double kFrame = 0.05;

// A model package whose legs have Frames frames, so the test can tell models apart.
void WriteModel(const std::filesystem::path& Path, int Frames) {
  // The third value of the rectangle grows with the frame (1, 2, 3, ...), so the frames of a part
  // differ from each other. Only the legs get a variable count; upper body and head stay at one
  // frame.
  const auto Part = [](int Count) {
    TMD3Mesh Mesh;
    Mesh.NumFrames = Count;
    std::vector<test::Rect> Rects;
    for (int Frame = 0; Frame < Count; ++Frame) Rects.push_back({0, 0, 1.0f + Frame, 1});
    Mesh.Surfaces = {test::RectSurface("part", Rects)};
    return WriteMD3(Mesh);
  };
  SaveModelPackage(SystemPath(Path),
                   {{"model", "lower.md3", Part(Frames)}, {"model", "upper.md3", Part(1)}, {"model", "head.md3", Part(1)}});
}

// The number of leg frames serves as the identity of a loaded model: a test that writes Monkey
// with 5 frames and Other with 2 knows from this value which file a bot got.
int LegFrames(const TEngine_KI_Actor& Bot) { return static_cast<int>(Bot.Model->Lower->Frames.size()); }

// Each test gets its own bots, languages and models folders and a script target that records.
class Bots : public testing::Test {
 protected:
  // The globals have to be saved before the assignments below, otherwise the temporary paths would
  // be what gets kept. Path editor mode is switched off here because bots choose no target while
  // it is on.
  Bots() {
    saved_.Save(BotsFolder, LanguagesFolder, ModelsFolder, UserModelsFolder, EngineOptions.bPathEditorMode);
    BotsFolder = Folder("Bots");
    LanguagesFolder = Folder("Languages");
    ModelsFolder = Folder("Models");
    UserModelsFolder = Folder("UserModels");
    EngineOptions.bPathEditorMode = false;
    previousTarget_ = ScriptEventTarget();
    SetScriptEventTarget(&scripts_);
  }
  // A destructor body runs before the members are destroyed, so the global target stops pointing
  // at scripts_ while scripts_ still exists.
  ~Bots() override { SetScriptEventTarget(previousTarget_); }

  // Creates the folder as well as naming it. The result ends in a backslash, the form the folder
  // globals are given throughout these tests; Disk turns it back into a path for file access.
  std::string Folder(const std::string& Name) {
    std::filesystem::create_directories(dir_.path() / Name);
    return SystemPath(dir_.path() / Name) + "\\";
  }
  std::filesystem::path Disk(const std::string& Folder) const { return DiskPath(Folder); }
  void WriteProfiles(const std::string& Text) { test::WriteFileBytes(Disk(BotsFolder) / "Bots.ini", Text); }
  void WriteChat(const std::string& Text) { test::WriteFileBytes(Disk(LanguagesFolder) / "BotChat_en.txt", Text); }

  // Members are destroyed in reverse order, so saved_ goes before dir_. random_ and queue_ belong
  // to the fixture and therefore outlive the bot lists that tests create as locals on top of them.
  test::TempDir dir_;
  test::ScopedValues saved_;
  test::RecordingScriptTarget scripts_;
  TScriptEventTarget* previousTarget_ = nullptr;
  TRandomGenerator random_{7};
  MainThreadQueue queue_;
};

// The section is written as [P] and read as "p", so its case does not matter. Text keeps its
// blanks, while a number may have blanks around it (" 9 " gives 9). "abc", "2.5" and an empty
// value leave the defaults 4, 10 and 700. Negative numbers are taken as they are, without
// clamping.
TEST_F(Bots, ProfileValuesThatAreNoWholeNumbersKeepTheirDefaults) {
  IniFile Ini;
  Ini.Parse("[P]\nName= Zed \nSkinName=Monkey\nPrefereHiMessage=1000\nMaxImageWaitTime=abc\n"
            "MinImageWaitTime= 9 \nPrefereMaxWaitTime=2.5\nPrefereImages=\nPrefereRunning=-3\n");
  TEngine_KI_Actor_Prefs Prefs;
  Prefs.LoadFromIni(Ini, "p");
  EXPECT_EQ(Prefs.Name, " Zed ");
  EXPECT_EQ(Prefs.SkinName, "Monkey");
  EXPECT_EQ(Prefs.PrefereHiMessage, 1000);
  EXPECT_EQ(Prefs.MaxImageWaitTime, 4);
  EXPECT_EQ(Prefs.MinImageWaitTime, 9);
  EXPECT_EQ(Prefs.PrefereMaxWaitTime, 10);
  EXPECT_EQ(Prefs.PrefereImages, 700);
  EXPECT_EQ(Prefs.PrefereRunning, -3);
  EXPECT_EQ(Prefs.PrefereImageComment, 700);
  EXPECT_EQ(Prefs.PrefereWalkMessage, 10);
  EXPECT_EQ(Prefs.PrefereLikeImage, 500);
  EXPECT_EQ(Prefs.PrefereJumping, 0);
}

// The seed doubles as a draw counter: it is still 7 after the calls with 0 and below, and changes
// with the first real draw. Code that asks for nothing therefore doesn't shift the random sequence
// of later decisions. Chance is tested at both ends of its scale, 0 and 1000.
TEST_F(Bots, RandomBelowZeroOrNothingIsZeroAndDrawsNothing) {
  TEngine_KI_List List(random_, queue_);
  for (int32_t N : {0, -1, -1000}) EXPECT_EQ(List.Random(N), 0u);
  EXPECT_EQ(random_.Seed(), 7u);
  EXPECT_LT(List.Random(3), 3u);
  EXPECT_NE(random_.Seed(), 7u);
  EXPECT_FALSE(List.Chance(0));
  EXPECT_TRUE(List.Chance(1000));
}

// One model lies in each of the two folders, with the extension in different case, beside a text
// file that must not be picked. Names count from 0 and BotNumber from 1, so the first bot is Bot0
// with number 1.
TEST_F(Bots, WithoutProfilesBotsAreNumberedAndGetRandomModels) {
  WriteModel(Disk(ModelsFolder) / "Alpha.qMd", 2);
  WriteModel(Disk(UserModelsFolder) / "beta.QMD", 3);
  test::WriteFileBytes(Disk(ModelsFolder) / "notes.txt", "not a model");
  TEngine_KI_List List(random_, queue_);
  List.CreateBots(4);
  ASSERT_EQ(List.Count(), 4);
  for (int32_t Index = 0; Index < 4; ++Index) {
    const TEngine_KI_Actor* Bot = List.GetBot(Index);
    EXPECT_EQ(Bot->BotName, "Bot" + std::to_string(Index));
    EXPECT_EQ(Bot->BotNumber, Index + 1);
    EXPECT_EQ(Bot->Model->LegsAnimation, kAnimLegsIdle);
    // Either file is a valid pick, since the choice is random. Any other count would mean that no
    // model was loaded.
    EXPECT_TRUE(LegFrames(*Bot) == 2 || LegFrames(*Bot) == 3) << LegFrames(*Bot);
  }
  EXPECT_EQ(List.GetBot(4), nullptr);
  EXPECT_EQ(List.GetBot(-1), nullptr);

  // The same seed picks the same models.
  std::vector<int> Picked;
  for (int32_t Index = 0; Index < 4; ++Index) Picked.push_back(LegFrames(*List.GetBot(Index)));
  // Rewinds the generator to the fixture's starting seed. CreateBots replaces the bots of the
  // first call, which is why their frame counts were copied into Picked beforehand.
  random_.SetSeed(7);
  List.CreateBots(4);
  for (int32_t Index = 0; Index < 4; ++Index) EXPECT_EQ(LegFrames(*List.GetBot(Index)), Picked[static_cast<size_t>(Index)]);
}

// Two profiles for four bots. MONKEY has to find Monkey.qMd despite its case, while the second
// profile names a skin that doesn't exist and a name made of blanks. Its PrefereRunning of 9 marks
// the bot that received it, because the default is 200.
TEST_F(Bots, BotsBeyondTheProfilesKeepTheirNamesAndGetRandomModels) {
  WriteModel(Disk(ModelsFolder) / "Monkey.qMd", 5);
  WriteModel(Disk(ModelsFolder) / "Other.qMd", 2);
  WriteProfiles("[First]\nName=Ann\nSkinName=MONKEY\n[Second]\nName=   \nSkinName=Missing\nPrefereRunning=9\n");
  TEngine_KI_List List(random_, queue_);
  List.CreateBots(4);
  ASSERT_EQ(List.Count(), 4);
  std::map<std::string, const TEngine_KI_Actor*> ByName;
  // Looked up by name because the test does not fix which of the first two bots gets which
  // profile.
  for (int32_t Index = 0; Index < 4; ++Index) ByName[List.GetBot(Index)->BotName] = List.GetBot(Index);
  ASSERT_TRUE(ByName.contains("Ann"));
  EXPECT_EQ(LegFrames(*ByName["Ann"]), 5);
  // The blank-named profile keeps its default name but its values count.
  int Profiled = 0;
  for (int32_t Index = 0; Index < 4; ++Index) {
    const TEngine_KI_Actor* Bot = List.GetBot(Index);
    EXPECT_EQ(Bot->BotNumber, Index + 1);
    EXPECT_EQ(Bot->Model->LegsAnimation, kAnimLegsIdle);
    if (Bot->BotName == "Ann") continue;
    EXPECT_EQ(Bot->BotName, "Bot" + std::to_string(Index));
    if (Bot->Prefs->PrefereRunning == 9) ++Profiled;
  }
  EXPECT_EQ(Profiled, 1);
  // Profiles go to the first bots.
  EXPECT_TRUE(List.GetBot(0)->BotName == "Ann" || List.GetBot(1)->BotName == "Ann");
  // The last bot is beyond both profiles and so still has the default.
  EXPECT_EQ(List.GetBot(3)->Prefs->PrefereRunning, 200);

  // A count of zero or below leaves an empty list, even though four bots existed before the call.
  for (int32_t Count : {0, -2}) {
    List.CreateBots(Count);
    EXPECT_EQ(List.Count(), 0) << Count;
  }
}

TEST_F(Bots, WithoutAnyModelFileABotKeepsItsEmptyModel) {
  // This model really exists, in a sibling of the models folders. A name with ".." would reach it
  // if it were simply appended to the folder, so the refusals below can't be explained by a
  // missing file. Both kinds of slash are tried.
  WriteModel(Disk(Folder("Elsewhere")) / "Monkey.qMd", 2);
  TEngine_KI_List List(random_, queue_);
  List.CreateBots(1);
  TEngine_KI_Actor* Bot = List.GetBot(0);
  EXPECT_TRUE(Bot->Model->Lower->IsEmpty());
  // Names from the profiles stay inside the models folders.
  for (const char* Name : {"Monkey", "..\\Elsewhere\\Monkey", "../Elsewhere/Monkey"}) {
    EXPECT_FALSE(Bot->ModelExists(Name)) << Name;
    Bot->LoadModel(Name);
    EXPECT_TRUE(Bot->Model->Lower->IsEmpty()) << Name;
  }
}

TEST_F(Bots, ModelNamesMayCarryTheExtensionInAnyCase) {
  WriteModel(Disk(UserModelsFolder) / "Monkey.qMd", 4);
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor* Bot = List.AddBot();
  for (const char* Name : {"Monkey", "monkey.QMD", "MONKEY.qmd"}) EXPECT_TRUE(Bot->ModelExists(Name)) << Name;
  // At most one extension is taken off the name, so a doubled one matches no file.
  EXPECT_FALSE(Bot->ModelExists("Monkey.qMd.qMd"));
  Bot->LoadModel("monkey");
  EXPECT_EQ(LegFrames(*Bot), 4);
}

// Twenty draws make a wrong index into a section of one line very likely to show. The line keeps
// its trailing blank. A section that is absent, a section without keys and section numbers outside
// the known range (4 and -1) all give an empty string, not an error.
TEST_F(Bots, ChatSectionWithOneKeyAlwaysGivesItsLine) {
  WriteChat("[Walking]\nOnly=Just this line \n[ImageViewing-Like]\n[ImageViewing-Dislike]\na=one\nb=two\n");
  TEngine_KI_List List(random_, queue_);
  for (int Draw = 0; Draw < 20; ++Draw) EXPECT_EQ(List.GetChatLine(kChatWalking), "Just this line ");
  EXPECT_EQ(List.GetChatLine(kChatStartVisiting), "");
  EXPECT_EQ(List.GetChatLine(kChatImageLike), "");
  EXPECT_EQ(List.GetChatLine(4), "");
  EXPECT_EQ(List.GetChatLine(-1), "");
  std::vector<std::string> Lines;
  // Both lines of the section must turn up within 40 draws. The generator starts from a fixed
  // seed, so the outcome is the same in each run and not a matter of luck.
  for (int Draw = 0; Draw < 40; ++Draw) Lines.push_back(List.GetChatLine(kChatImageDislike));
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "one"), Lines.end());
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "two"), Lines.end());

  WriteChat("[Walking]\nOnly=Changed\n");
  // Chat lines are kept in memory after reading: the changed file has no effect until ReloadChat.
  EXPECT_EQ(List.GetChatLine(kChatWalking), "Just this line ");
  List.ReloadChat();
  EXPECT_EQ(List.GetChatLine(kChatWalking), "Changed");
}

TEST_F(Bots, ShippedProfilesAndChatLinesAreComplete) {
  // Finds the folder by way of a file known to be in it and adds the trailing backslash. The
  // fixture restores the two globals that are redirected here.
  const auto ShippedFolder = [](const std::string& File) {
    return SystemPath(std::filesystem::path(test::ShippedPath(File)).parent_path()) + "\\";
  };
  BotsFolder = ShippedFolder("Data/Bots/Bots.ini");
  LanguagesFolder = ShippedFolder("Data/Languages/BotChat_en.txt");
  TEngine_KI_List List(random_, queue_);
  for (int32_t Section : {kChatStartVisiting, kChatWalking, kChatImageLike, kChatImageDislike}) {
    EXPECT_FALSE(List.GetChatLine(Section).empty()) << Section;
  }
  List.CreateBots(3);
  ASSERT_EQ(List.Count(), 3);
  for (int32_t Index = 0; Index < 3; ++Index) {
    const TEngine_KI_Actor* Bot = List.GetBot(Index);
    // A name starting with "Bot" is what a bot has when its profile gives none, so this shows that
    // at least three profiles carry a name.
    EXPECT_FALSE(Bot->BotName.starts_with("Bot")) << Bot->BotName;
    EXPECT_EQ(Bot->Prefs->SkinName, "Monkey");
  }
}

// LastChatTime moves to 3 although nobody receives the line, so a bot keeps its chat timing
// without a sink. An empty line changes neither the time nor the sink's record. The colour arrives
// empty.
TEST_F(Bots, SayHandsNonEmptyLinesToTheSink) {
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor* Bot = List.AddBot();
  Bot->Say("dropped without a sink", 3);
  EXPECT_EQ(Bot->LastChatTime, 3);
  std::vector<std::vector<std::string>> Lines;
  List.OnChatLine = [&](const std::string& Text, const std::string& Sender, const std::string& Colour) {
    Lines.push_back({Text, Sender, Colour});
  };
  Bot->Say("", 5);
  EXPECT_EQ(Bot->LastChatTime, 3);
  Bot->Say("Hello", 6);
  EXPECT_EQ(Bot->LastChatTime, 6);
  EXPECT_EQ(Lines, (std::vector<std::vector<std::string>>{{"Hello", "Bot0", ""}}));
}

TEST_F(Bots, RenderAllDrawsActiveBotsOnly) {
  TEngine_KI_List List(random_, queue_);
  std::vector<std::string> Drawn;
  for (int Index = 0; Index < 3; ++Index) {
    TEngine_KI_Actor* Bot = List.AddBot();
    Bot->Active = Index != 1;
    // to_string writes six decimals, which is why the expected text reads "@2.000000". The entries
    // also fix the drawing order, which is the order of the list.
    Bot->OnRender = [&](TEngine_KI_Actor* Sender, double Time) { Drawn.push_back(Sender->BotName + "@" + std::to_string(Time)); };
  }
  List.RenderAll(2);
  EXPECT_EQ(Drawn, (std::vector<std::string>{"Bot0@2.000000", "Bot2@2.000000"}));
}

// A bot standing at the origin on the ground, active, facing yaw 0.
struct MoveCase {
  const char* name;
  double yaw;
  TVec3d waypoint;
  double deltaTime;
  double expectedYaw;
};

// The limit is 180 degrees per second, so a step of 0.1 s turns by at most 18 and one of 0.05 s by
// at most 9. Each case uses a fresh bot, so no yaw or speed carries over.
TEST_F(Bots, MoveTurnsTheShorterWayAtMostHalfATurnPerSecond) {
  const double Radians = 3.14159265358979323846 / 180;
  // The yaw convention of the bots: 0 looks along -z and 90 along +x. Toward(90) is therefore (5,
  // 0, 0), give or take rounding.
  const auto Toward = [&](double Yaw) { return TVec3d{5 * std::sin(Yaw * Radians), 0, -5 * std::cos(Yaw * Radians)}; };
  // Worked through: 80 + 18 would be 98 and stops at 90; 0 - 18 becomes 342; 350 + 9 is 359; 355 +
  // 18 is 373 and becomes 13; 10 - 18 becomes 352; -90 counts as 270 and turns down to 252. With
  // the waypoint under the bot there is no direction at all, so the yaw stays.
  const MoveCase Cases[] = {
      {"step cap", 0, Toward(90), 0.1, 18},
      {"stops at the target", 80, Toward(90), 0.1, 90},
      {"shorter way down", 0, Toward(270), 0.1, 342},
      {"wrap upwards past 360", 350, Toward(10), 0.05, 359},
      {"wrap to the start", 355, Toward(10), 0.1, 13},
      {"wrap downwards past 0", 10, Toward(350), 0.1, 352},
      {"negative yaw counts from 360", -90, Toward(250), 0.1, 252},
      {"straight ahead", 0, Toward(0), 0.1, 0},
      {"behind (+z) is yaw 180", 170, {0, 0, 5}, 0.1, 180},
      {"on the waypoint keeps the yaw", 123, {0, 0, 0}, 0.1, 123},
  };
  TEngine_KI_List List(random_, queue_);
  for (const MoveCase& Case : Cases) {
    TEngine_KI_Actor Bot(List);
    Bot.ViewDirection = {0, Case.yaw, 0};
    Bot.Waypoint = Case.waypoint;
    Bot.MoveForward = true;
    Bot.Move(Case.deltaTime);
    EXPECT_NEAR(Bot.ViewDirection.y, Case.expectedYaw, 1e-9) << Case.name;
    EXPECT_EQ(Bot.Camera->Angle, Bot.ViewDirection) << Case.name;
    // A bot standing on its waypoint has a distance of zero to it. This check catches a division
    // by that distance, which would spread NaN into the position.
    for (double Value : {Bot.Displacement.x, Bot.Displacement.y, Bot.Displacement.z}) EXPECT_TRUE(std::isfinite(Value)) << Case.name;
    // The displacement is the forward speed turned within the ground plane, so its length must
    // equal that speed. There is no strafing here, so MoveVector.y adds nothing. The result is a
    // speed and is not multiplied by the step time.
    EXPECT_NEAR(std::hypot(Bot.Displacement.x, Bot.Displacement.y), std::fabs(Bot.MoveVector.x), 1e-12) << Case.name;
  }
}

// Forward is negative x in MoveVector, and -2 is already the walking limit. The displacement is
// expressed in the camera's axes, so the test applies it through the camera. The waypoint (3, 4)
// is 5 away, giving the direction (0.6, 0.8) and a movement of (1.2, 1.6), although 0.01 s lets
// the view turn by no more than 1.8 degrees.
TEST_F(Bots, MoveHeadsForTheWaypointWhateverTheView) {
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor Bot(List);
  Bot.ViewDirection = {0, 200, 0};
  Bot.Waypoint = {3, 0, 4};
  Bot.MoveVector = {-2, 0, 0};
  Bot.MoveForward = true;
  Bot.Move(0.01);
  Bot.Camera->SetPosition(Bot.Position);
  Bot.Camera->Move(false, Bot.Displacement.x);
  Bot.Camera->Slide(Bot.Displacement.y);
  EXPECT_NEAR(Bot.Camera->Position.x, 2 * 0.6, 1e-9);
  EXPECT_NEAR(Bot.Camera->Position.z, 2 * 0.8, 1e-9);
}

// Standing, the bot turns from 190 to the node's 200, which is within the 18 degrees of this step,
// and takes the node's x and z angles too. Walking, the node's rotation is ignored: the waypoint
// is at yaw 0, the shorter way from 190 leads up through 360, and the step ends at 208 with x and
// z still 0.
TEST_F(Bots, MoveTakesTheCustomRotationOnlyWhileNotWalking) {
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 6, false);
  Nodes[0]->MetaData.UseCustomRotation = true;
  Nodes[0]->MetaData.DesiredRotation = {5, 200, 3};
  TEngine_KI_List List(random_, queue_);
  for (bool Walking : {false, true}) {
    TEngine_KI_Actor Bot(List);
    Bot.CurrentNode = Nodes[0];
    Bot.ViewDirection = {0, 190, 0};
    Bot.Waypoint = {0, 0, -5};  // yaw 0
    Bot.MoveForward = Walking;
    Bot.Move(0.1);
    if (Walking) {
      EXPECT_EQ(Bot.ViewDirection, (TVec3d{0, 208, 0}));
    } else {
      EXPECT_EQ(Bot.ViewDirection, (TVec3d{5, 200, 3}));
    }
  }
}

// Holds the state before one step of 0.05 s and the speed expected after it. In the vectors x is
// forward (negative) or backward, y is sideways and z is up.
struct SpeedCase {
  const char* name;
  bool inAir;
  bool run;
  bool jump;
  TVec3d moveVector;
  TVec3d expected;
  bool expectedInAir;
};

TEST_F(Bots, MoveAcceleratesAndJumpsOnlyOnTheGround) {
  // One such step adds 0.8 of forward speed: from rest it gives -0.8, while -1.9 would become -2.7
  // and is held at 2 walking, and -3.9 is held at 4 running. A jump sets z to 2 walking or 3
  // running and marks the bot as in the air. In the air the keys have no effect, and Move adds no
  // gravity, so z stays at -6.
  const SpeedCase Cases[] = {
      {"walking jump leaves at the walking speed", false, false, true, {0, 0, 0}, {-0.8, 0, 2.0}, true},
      {"running jump leaves at the jump speed", false, true, true, {0, 0, 0}, {-0.8, 0, 3.0}, true},
      {"walking limit", false, false, false, {-1.9, 0, 0}, {-2.0, 0, 0}, false},
      {"running limit", false, true, false, {-3.9, 0, 0}, {-4.0, 0, 0}, false},
      {"in the air nothing changes", true, false, true, {-1.5, 0.5, -6}, {-1.5, 0.5, -6}, true},
  };
  TEngine_KI_List List(random_, queue_);
  for (const SpeedCase& Case : Cases) {
    TEngine_KI_Actor Bot(List);
    Bot.Waypoint = {0, 0, -5};
    Bot.MoveForward = true;
    Bot.InAir = Case.inAir;
    Bot.Run = Case.run;
    Bot.Jump = Case.jump;
    Bot.MoveVector = Case.moveVector;
    Bot.Move(0.05);
    EXPECT_NEAR(Bot.MoveVector.x, Case.expected.x, 1e-9) << Case.name;
    EXPECT_NEAR(Bot.MoveVector.y, Case.expected.y, 1e-9) << Case.name;
    EXPECT_NEAR(Bot.MoveVector.z, Case.expected.z, 1e-9) << Case.name;
    EXPECT_EQ(Bot.InAir, Case.expectedInAir) << Case.name;
    EXPECT_NEAR(Bot.Displacement.z, Case.expected.z, 1e-9) << Case.name;
  }
}

TEST_F(Bots, MoveSlowsDownAndStrafesOnRequest) {
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor Bot(List);
  Bot.Waypoint = {0, 0, -5};
  Bot.MoveVector = {-1, 0.5, 0};
  Bot.StrafeRight = true;
  // With neither forward nor backward set, the forward speed falls towards zero, from -1 to -0.2,
  // while strafing right raises y from 0.5 to 1.3.
  Bot.Move(0.05);  // 0.8 per frame
  EXPECT_NEAR(Bot.MoveVector.x, -0.2, 1e-9);
  EXPECT_NEAR(Bot.MoveVector.y, 1.3, 1e-9);
  Bot.StrafeRight = false;
  Bot.StrafeLeft = true;
  Bot.MoveBackward = true;
  // Starts from the values the previous step left: backward takes x from -0.2 through zero to 0.6,
  // and strafing left brings y from 1.3 back to 0.5.
  Bot.Move(0.05);
  EXPECT_NEAR(Bot.MoveVector.x, 0.6, 1e-9);
  EXPECT_NEAR(Bot.MoveVector.y, 0.5, 1e-9);
}

// The first four flags belong to the path node the bot is heading for, the next two are requests a
// script has made of the bot. The last two say what the bot must do once both are weighed.
struct WalkFlagsCase {
  const char* name;
  bool forceRunning, neverRunning, forceJump, neverJump;
  bool scriptRun, scriptJump;
  bool expectedRun, expectedJump;
};

// The order of precedence is: a Never flag wins over both the Force flag and the script, and
// without it either of those two is enough. Running and jumping are decided separately.
TEST_F(Bots, WalkingTakesTheNodesRunningAndJumpingRules) {
  const WalkFlagsCase Cases[] = {
      {"nothing", false, false, false, false, false, false, false, false},
      {"ForceRunning", true, false, false, false, false, false, true, false},
      {"NeverRunning beats the script", false, true, false, false, true, false, false, false},
      {"NeverRunning beats ForceRunning", true, true, false, false, false, false, false, false},
      {"the script runs", false, false, false, false, true, false, true, false},
      {"ForceJump", false, false, true, false, false, false, false, true},
      {"NeverJump beats the script", false, false, false, true, false, true, false, false},
      {"NeverJump beats ForceJump", false, false, true, true, false, false, false, false},
      {"the script jumps", false, false, false, false, false, true, false, true},
  };
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 6, false);
  TEngine_KI_List List(random_, queue_);
  for (const WalkFlagsCase& Case : Cases) {
    // All cases share this node, so each one writes all four flags; leaving one out would let the
    // previous case's value through.
    TLevel_PathNodeMetaData& Meta = Nodes[1]->MetaData;
    Meta.ForceRunning = Case.forceRunning;
    Meta.NeverRunning = Case.neverRunning;
    Meta.ForceJump = Case.forceJump;
    Meta.NeverJump = Case.neverJump;
    TEngine_KI_Actor Bot(List);
    // Rules out a chat line on the way.
    Bot.Prefs->PrefereWalkMessage = 0;
    Bot.Active = true;
    Bot.Position = Nodes[0]->Position;
    Bot.Route.Add(Nodes[1]);
    Bot.Route.Add(Nodes[2]);
    // The route is filled in by hand instead of by StartRoute, so index and waypoint must be set
    // to match: index 0 is Nodes[1], the node the bot is walking to, not the one it stands on.
    Bot.RouteIndex = 0;
    Bot.Waypoint = Nodes[1]->GetFlatPosition();
    // The wait ended at 3 and Behave runs at time 10, so the bot walks. The walking step also
    // clears the finished wait to -1, the value that means no wait.
    Bot.WaitUntil = 3;
    Bot.ScriptDoRun = Case.scriptRun;
    Bot.ScriptDoJump = Case.scriptJump;
    Bot.Behave(Level, 10);
    EXPECT_EQ(Bot.CurrentNode, Nodes[1]) << Case.name;
    EXPECT_TRUE(Bot.MoveForward) << Case.name;
    EXPECT_EQ(Bot.Run, Case.expectedRun) << Case.name;
    EXPECT_EQ(Bot.Running, Case.expectedRun) << Case.name;
    EXPECT_EQ(Bot.Jump, Case.expectedJump) << Case.name;
    EXPECT_EQ(Bot.WaitUntil, -1) << Case.name;
  }
}

TEST_F(Bots, WalkingStopsForWaitsAndUnreachableNodes) {
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 6, false);
  TEngine_KI_List List(random_, queue_);
  // Builds a fresh bot whose wait ends at 5 and runs one Behave at the given time, so a Time of 4
  // falls within the wait and 6 after it. ScriptDoFrwrd is always set, which shows that the cases
  // that stand still do so against a request to go forward.
  const auto Walk = [&](double Time, bool ScriptWait) {
    auto Bot = std::make_unique<TEngine_KI_Actor>(List);
    Bot->Prefs->PrefereWalkMessage = 0;
    Bot->Position = Nodes[0]->Position;
    Bot->Route.Add(Nodes[1]);
    Bot->RouteIndex = 0;
    Bot->Waypoint = Nodes[1]->GetFlatPosition();
    Bot->WaitUntil = 5;
    Bot->ScriptDoWait = ScriptWait;
    Bot->ScriptDoFrwrd = true;
    Bot->Behave(Level, Time);
    return Bot;
  };
  EXPECT_TRUE(Walk(6, false)->MoveForward);
  EXPECT_FALSE(Walk(6, true)->MoveForward);
  // A wait that runs: the bot does what the script asks and keeps its wait.
  auto Waiting = Walk(4, false);
  EXPECT_TRUE(Waiting->MoveForward);
  EXPECT_EQ(Waiting->WaitUntil, 5);
  // The walking step did not run, so the bot has not taken up the node of its route.
  EXPECT_EQ(Waiting->CurrentNode, nullptr);
  // Set last because the nodes are shared by all calls of Walk; earlier it would have stopped the
  // walking cases too.
  Nodes[1]->MetaData.TempNotReachable = true;
  EXPECT_FALSE(Walk(6, false)->MoveForward);
}

// Runs Bot alone on Level for Seconds of game time; the scripts it runs are recorded.
void RunAlone(TEngine_KI_Actor& Bot, TLevel& Level, double Seconds) {
  // Nothing here drains the queue of search results, so a bot on a level without a route table
  // would never get its route. The callers build their levels with the table.
  for (double Time = 0; Time < Seconds; Time += kFrame) test::StepBot(Bot, Level, Time, kFrame);
}

// Tests both sides of the limit: with 3 and 4 nodes the bot becomes active but picks no target,
// with 5 it walks. The maximum wait of 2 is short enough for many decisions within 120 seconds.
TEST_F(Bots, LevelsWithFourPathNodesOrFewerGiveNoTarget) {
  for (int Count : {3, 4, 5}) {
    TLevel Level;
    std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, Count, true);
    TEngine_KI_List List(random_, queue_);
    TEngine_KI_Actor* Bot = List.AddBot();
    Bot->Prefs->PrefereMaxWaitTime = 2;
    Bot->Position = Nodes[0]->Position;
    // The recorder belongs to the fixture and would otherwise still hold calls from the previous
    // count.
    scripts_.calls.clear();
    RunAlone(*Bot, Level, 120);
    EXPECT_TRUE(Bot->Active);
    // Scripts run when a bot arrives at a node or leaves one, so a recorded call is the evidence
    // that it walked.
    const bool Walked = !scripts_.calls.empty();
    EXPECT_EQ(Walked, Count > 4) << Count;
    if (Count <= 4) {
      EXPECT_EQ(Bot->RouteIndex, -1);
      EXPECT_EQ(Bot->Route.Count(), 0);
      EXPECT_EQ(Bot->SearchThread, nullptr);
    }
  }
}

// Eight nodes are more than enough for a target, so editor mode is the one thing that holds the
// bot back. The fixture resets the option afterwards.
TEST_F(Bots, NoTargetInThePathEditor) {
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 8, true);
  EngineOptions.bPathEditorMode = true;
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor* Bot = List.AddBot();
  Bot->Position = Nodes[0]->Position;
  RunAlone(*Bot, Level, 60);
  EXPECT_TRUE(scripts_.calls.empty());
  EXPECT_EQ(Bot->RouteIndex, -1);
}

TEST_F(Bots, ABotStartsWhenItsPlaceIsFree) {
  TLevel Level;
  test::BuildBotLevel(Level, 6, true);
  WriteChat("[StartVisiting]\nk=Hello\n");
  TEngine_KI_List List(random_, queue_);
  std::vector<std::string> Said;
  List.OnChatLine = [&](const std::string& Text, const std::string&, const std::string&) { Said.push_back(Text); };
  TEngine_KI_Actor* Standing = List.AddBot();
  Standing->Active = true;
  // Standing is never updated in this test, so its bounds have to be computed by hand before
  // another bot can be checked against them.
  Standing->CalculateBoundsCube();
  TEngine_KI_Actor* Bot = List.AddBot();
  Bot->Prefs->PrefereHiMessage = 1000;
  // Both bots are still at their default position, so the place is taken. A failed check sets the
  // next one a second later: 0.5 + 1 is 1.5. CurrentBot is set even though the bot did not start.
  Bot->Update(Level, nullptr, 0.5, kFrame);
  EXPECT_FALSE(Bot->Active);
  EXPECT_EQ(Bot->NextStartCheck, 1.5);
  EXPECT_EQ(List.CurrentBot, Bot);
  // The new place is free, but at 1.0 the bot doesn't look, because its next check is due after
  // 1.5.
  Bot->Position = {5, 1.9, 5};
  Bot->Update(Level, nullptr, 1.0, kFrame);
  EXPECT_FALSE(Bot->Active);  // not yet past NextStartCheck
  TEngine_Actor Player;
  Player.SetWidth(0.3);
  Player.SetHeight(1.9);
  Player.SetDepth(0.3);
  Player.Position = Bot->Position;
  Player.CalculateBoundsCube();
  // The player now stands in the same spot and blocks it just as a bot does, which moves the next
  // check to 3.0.
  Bot->Update(Level, &Player, 2.0, kFrame);
  EXPECT_FALSE(Bot->Active);
  EXPECT_EQ(Bot->NextStartCheck, 3.0);
  // At 3.5 the check is due and nobody is in the way. PrefereHiMessage of 1000 makes the greeting
  // certain, and the section holds a single line.
  Bot->Update(Level, nullptr, 3.5, kFrame);
  EXPECT_TRUE(Bot->Active);
  EXPECT_EQ(Said, std::vector<std::string>{"Hello"});
}

// An active bot at node 0 of eight on the table's route 0, 1, 2, heading for node 1.
class BotsOnARoute : public Bots {
 protected:
  // With the route table StartRoute fills the route at once, without a thread. The bot already
  // stands on node 0, so the one step here takes it on to node 1. The assertions guard the
  // starting point that the tests below rely on.
  void SetUp() override {
    Nodes = test::BuildBotLevel(Level, 8, true);
    Bot = List.AddBot();
    Bot->Active = true;
    Bot->Position = Nodes[0]->Position;
    Bot->StartRoute(Nodes[0], Nodes[2], *Level.PathNodeTable);
    ASSERT_EQ(Bot->Route.Count(), 3);
    test::StepBot(*Bot, Level, 0, kFrame);
    ASSERT_EQ(Bot->CurrentNode, Nodes[1]);
  }

  // Level is declared before List, so the bots are destroyed first, while the nodes their routes
  // point to still exist.
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes;
  TEngine_KI_List List{random_, queue_};
  TEngine_KI_Actor* Bot = nullptr;
};

TEST_F(BotsOnARoute, ABotForgetsARouteThroughAFreedNode) {
  // Freeing a node elsewhere keeps the route.
  test::FreePathNode(*Level.PathNodes, Nodes[6]);
  test::StepBot(*Bot, Level, kFrame, kFrame);
  EXPECT_EQ(Bot->Route.Count(), 3);
  EXPECT_EQ(Bot->CurrentNode, Nodes[1]);

  // Node 1 is both on the route and the bot's current node, so both references have to go in the
  // next step, before anything reads through them.
  test::FreePathNode(*Level.PathNodes, Nodes[1]);
  test::StepBot(*Bot, Level, 2 * kFrame, kFrame);
  EXPECT_EQ(Bot->Route.Count(), 0);
  EXPECT_EQ(Bot->CurrentNode, nullptr);
  EXPECT_GE(Bot->WaitUntil, 0);  // the next step after the drop started a wait
}

// A node created where a freed node lay is another node: the bot drops the route through the
// freed one although a path node lives at that address again.
TEST_F(BotsOnARoute, ABotTellsANewNodeAtAFreedNodesAddressFromIt) {
  // Kept as a bare address for comparison and never read through, since the node is gone after the
  // next line.
  const void* FreedAddress = Nodes[1];
  test::FreePathNode(*Level.PathNodes, Nodes[1]);
  // The allocator usually gives the block just freed to the next node of its size; an
  // allocator that keeps freed blocks back (AddressSanitizer's quarantine) leaves nothing to
  // test.
  bool Reused = false;
  for (int Attempt = 0; Attempt < 8 && !Reused; ++Attempt) {
    Reused = TLevel_PathNode::Create(*Level.PathNodes) == FreedAddress;
  }
  // Without a reused address the situation has not come about, so the test reports itself as
  // skipped and not as passed.
  if (!Reused) GTEST_SKIP() << "no new node took the freed node's address";
  test::StepBot(*Bot, Level, kFrame, kFrame);
  EXPECT_EQ(Bot->Route.Count(), 0);
  EXPECT_EQ(Bot->CurrentNode, nullptr);
}

// A level whose path nodes have no links: every search ends without a route.
TEST_F(Bots, ASearchThatFindsNothingLeavesTheBotIdleUntilAfterItsNextWait) {
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 6, false);
  for (TLevel_PathNode* Node : Nodes) Node->Links.Clear();
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor* Bot = List.AddBot();
  // Long waits leave many steps between two searches, in which a search started too early would
  // show.
  Bot->Prefs->PrefereMaxWaitTime = 100;
  Bot->Prefs->PrefereImages = 1000;
  Bot->Position = Nodes[0]->Position;
  Bot->Active = true;
  // A wait that ended at 0 is over by the first step at kFrame, so the bot looks for a target
  // straight away.
  Bot->WaitUntil = 0;
  int Searches = 0;
  double Time = kFrame;
  // The time limit ends the loop if searches stop coming; the count after the loop then fails.
  while (Searches < 3 && Time < 1000) {
    test::StepBot(*Bot, Level, Time, kFrame);
    if (Bot->SearchThread != nullptr) {
      ++Searches;
      // Delivers the empty result. It clears the thread, leaves the bot without a route and resets
      // the wait to -1, so the following step begins a new wait.
      test::WaitForSearches(queue_);
      EXPECT_EQ(Bot->SearchThread, nullptr);
      EXPECT_EQ(Bot->RouteIndex, -1);
      EXPECT_EQ(Bot->WaitUntil, -1);
      Time += kFrame;
      test::StepBot(*Bot, Level, Time, kFrame);
      const double Until = Bot->WaitUntil;
      EXPECT_GE(Until, Time);
      // Steps through the whole wait and expects no search during it. Time then lies just past
      // Until, and the continue hands that moment to the outer loop without skipping a step.
      for (Time += kFrame; Time <= Until; Time += kFrame) {
        test::StepBot(*Bot, Level, Time, kFrame);
        ASSERT_EQ(Bot->SearchThread, nullptr) << Time << " waits until " << Until;
      }
      continue;
    }
    Time += kFrame;
  }
  EXPECT_EQ(Searches, 3);
  EXPECT_EQ(RunningFindTargetSearches(), 0);
}

// Covers the gap between the end of a search and the delivery of its result: first a node of the
// found route disappears in it, then the bot itself.
TEST_F(Bots, AResultForAFreedNodeOrAGoneBotIsDropped) {
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 8, false);
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor* Bot = List.AddBot();
  Bot->Position = Nodes[0]->Position;
  Bot->WaitUntil = 4;
  // The level has no route table, so this starts a thread. Its result stays in the queue until
  // Drain, which gives the test time to free a node.
  Bot->StartRoute(Nodes[0], Nodes[2], *Level.PathNodeTable);
  ASSERT_NE(Bot->SearchThread, nullptr);
  while (queue_.Pending() == 0) std::this_thread::yield();
  test::FreePathNode(*Level.PathNodes, Nodes[1]);
  // The found route went through the freed node, so it is dropped whole. The bot ends with no
  // route, no search and its wait of 4 replaced by -1, ready to decide again.
  EXPECT_EQ(queue_.Drain(), 1);
  EXPECT_EQ(Bot->Route.Count(), 0);
  EXPECT_EQ(Bot->RouteIndex, -1);
  EXPECT_EQ(Bot->WaitUntil, -1);
  EXPECT_EQ(Bot->SearchThread, nullptr);
  EXPECT_EQ(RunningFindTargetSearches(), 0);

  // Now Nodes[1] is gone, the search goes through the middle.
  Bot->StartRoute(Nodes[0], Nodes[2], *Level.PathNodeTable);
  test::WaitForSearches(queue_);
  // The nodes form a ring with a link across from 0 to 4. With node 1 gone, 0, 4, 3, 2 is shorter
  // than the way round through 7, 6 and 5.
  EXPECT_EQ(Bot->Route.Items, (std::vector<TLevel_PathNode*>{Nodes[0], Nodes[4], Nodes[3], Nodes[2]}));
  EXPECT_EQ(Bot->RouteIndex, 0);
  EXPECT_EQ(Bot->Waypoint, Nodes[0]->GetFlatPosition());

  Bot->StartRoute(Nodes[0], Nodes[4], *Level.PathNodeTable);
  while (queue_.Pending() == 0) std::this_thread::yield();
  // Destroys the bot while its result is still queued. The search counts as running until Drain
  // has taken that result, and the result must then not touch the bot.
  List.Clear();
  EXPECT_EQ(RunningFindTargetSearches(), 1);
  EXPECT_EQ(queue_.Drain(), 1);
  EXPECT_EQ(RunningFindTargetSearches(), 0);
}

// Neither end lies exactly on a node: the bot's height is set to 1.9 and the goal is 0.5 beside
// node 3. The route includes the starting node, so it begins with node 1 and RouteIndex is 0.
TEST_F(Bots, RouteToWalksFromTheNearestNodeToTheNodeNearestTheGoal) {
  TLevel Level;
  std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 8, true);
  TEngine_KI_List List(random_, queue_);
  TEngine_KI_Actor* Bot = List.AddBot();
  Bot->Position = Nodes[1]->Position;
  Bot->Position.y = 1.9;
  Bot->RouteTo({Nodes[3]->Position.x + 0.5, 0, Nodes[3]->Position.z}, Level, *Level.PathNodeTable);
  EXPECT_EQ(Bot->Route.Items, (std::vector<TLevel_PathNode*>{Nodes[1], Nodes[2], Nodes[3]}));
  EXPECT_EQ(Bot->RouteIndex, 0);
}

// The events of a visit as text ("Anna arrives 4", "Bruno says like-2", ...), per bot.
struct VisitLog {
  // All events of both bots in the order they happened, so comparing two of these lists tells
  // whether two visits ran alike. The maps below split the same events by bot name.
  std::vector<std::string> all;
  std::map<std::string, std::vector<int>> arrivals;
  std::map<std::string, std::vector<std::string>> lines;
  std::map<std::string, int> leaves;
};

class BotVisit : public Bots {
 protected:
  // Chances of 0 and 1000 take the luck out of what each bot says, so the test can demand exact
  // kinds of lines, while targets and most waits stay random. The [Walking] line exists so that it
  // would show up if a bot spoke on the way despite its chance of 0.
  BotVisit() {
    WriteProfiles(
        "[Anna]\nName=Anna\nSkinName=Monkey\nPrefereHiMessage=1000\nPrefereImageComment=1000\n"
        "PrefereLikeImage=1000\nPrefereWalkMessage=0\nPrefereMaxWaitTime=3\nMinImageWaitTime=1\n"
        "MaxImageWaitTime=3\nPrefereRunning=500\n"
        "[Bruno]\nName=Bruno\nSkinName=Monkey\nPrefereHiMessage=0\nPrefereImageComment=1000\n"
        "PrefereLikeImage=0\nPrefereWalkMessage=0\nPrefereMaxWaitTime=2\nMinImageWaitTime=2\n"
        "MaxImageWaitTime=2\nPrefereImages=600\nPrefereRunning=0\n");
    WriteChat("[StartVisiting]\na=start-1\nb=start-2\n[Walking]\na=walk-1\n"
              "[ImageViewing-Like]\na=like-1\nb=like-2\nc=like-3\n[ImageViewing-Dislike]\na=dislike-1\nb=dislike-2\n");
    WriteModel(Disk(ModelsFolder) / "Monkey.qMd", 2);
  }

  // Two bots on a level of 10 nodes for Seconds of game time.
  VisitLog Visit(uint32_t Seed, bool WithTable, double Seconds) {
    TLevel Level;
    std::vector<TLevel_PathNode*> Nodes = test::BuildBotLevel(Level, 10, WithTable);
    // Each visit has its own generator, not the fixture's, so a second visit with the same seed
    // starts from the same state whatever ran before.
    TRandomGenerator Random(Seed);
    TEngine_KI_List List(Random, queue_);
    VisitLog Log;
    // A script call does not say which bot caused it. The list's CurrentBot does, because the bot
    // being updated is set there first.
    const auto Name = [&] { return List.CurrentBot->BotName; };
    scripts_.onRun = [&](std::string_view Script) {
      const std::string Text(Script);
      const size_t Dot = Text.find('.');
      // The node's number follows the first dot of the script text, so "Arrived.4" gives 4.
      const int Node = std::stoi(Text.substr(Dot + 1));
      if (Text.starts_with("Arrived.")) {
        Log.arrivals[Name()].push_back(Node);
        Log.all.push_back(Name() + " arrives " + std::to_string(Node));
      } else {
        EXPECT_EQ(Node, Log.arrivals[Name()].back()) << "leaves where it arrived last";
        EXPECT_EQ(scripts_.eventObject, Nodes[static_cast<size_t>(Node)]);
        ++Log.leaves[Name()];
        Log.all.push_back(Name() + " leaves " + std::to_string(Node));
      }
    };
    List.OnChatLine = [&](const std::string& Text, const std::string& Sender, const std::string&) {
      Log.lines[Sender].push_back(Text);
      Log.all.push_back(Sender + " says " + Text);
    };
    List.CreateBots(2);
    // Nodes 0 and 5 are different places, so neither bot blocks the other's start.
    List.GetBot(0)->Position = Nodes[0]->Position;
    List.GetBot(1)->Position = Nodes[5]->Position;
    for (double Time = 0; Time < Seconds; Time += kFrame) {
      for (int32_t Index = 0; Index < List.Count(); ++Index) {
        TEngine_KI_Actor& Bot = *List.GetBot(Index);
        test::StepBot(Bot, Level, Time, kFrame);
        // Waits for the search right after the step that began it. The result then arrives at the
        // same point of game time in each run, and the speed of the threads can't change the log.
        if (!WithTable) test::WaitForSearches(queue_);
        // Checked after each step, so a bad route is caught as soon as it is set and not when the
        // bot walks it.
        for (int Step = 0; Step + 1 < Bot.Route.Count(); ++Step) {
          EXPECT_GE(Bot.Route.Item(Step)->Links.IndexOf(Bot.Route.Item(Step + 1)), 0) << "routes follow links";
        }
      }
    }
    // The handler refers to locals of this function, so it must be removed from the fixture's
    // recorder before they go out of scope.
    scripts_.onRun = nullptr;
    return Log;
  }

  void ExpectAWellBehavedVisit(const VisitLog& Log) {
    // A bot gets its entry with its first arrival, so two entries mean that both walked.
    ASSERT_EQ(Log.arrivals.size(), 2u);
    for (const auto& [Bot, Arrivals] : Log.arrivals) {
      // Nodes with even numbers count as pictures here.
      const long Pictures = std::count_if(Arrivals.begin(), Arrivals.end(), [](int Node) { return Node % 2 == 0; });
      EXPECT_GE(Pictures, 4) << Bot;
      for (size_t Index = 1; Index < Arrivals.size(); ++Index) {
        const int From = Arrivals[Index - 1];
        const int To = Arrivals[Index];
        // The links of the ten-node level: neighbours differ by 1, nodes 0 and 9 close the ring
        // with a difference of 9, and 0 and 5 are joined across it. The same node twice in a row
        // is allowed too, since a new route begins with the node nearest the bot.
        const bool Linked = std::abs(From - To) == 1 || std::abs(From - To) == 9 || (std::min(From, To) == 0 && std::max(From, To) == 5);
        EXPECT_TRUE(From == To || Linked) << Bot << ": " << From << " then " << To;
      }
      EXPECT_GE(Log.leaves.at(Bot), 3) << Bot;
    }
    // Anna greets, likes every picture she comments on and never talks while walking; Bruno
    // never greets and dislikes every picture.
    const std::vector<std::string>& Anna = Log.lines.at("Anna");
    ASSERT_FALSE(Anna.empty());
    EXPECT_TRUE(Anna.front().starts_with("start-"));
    EXPECT_EQ(std::count_if(Anna.begin(), Anna.end(), [](const std::string& L) { return L.starts_with("start-"); }), 1);
    // Skips the greeting, which the checks above have shown to be the first line and the only one
    // of its kind. Anything else, a walking line included, fails.
    EXPECT_TRUE(std::all_of(Anna.begin() + 1, Anna.end(), [](const std::string& L) { return L.starts_with("like-"); }));
    EXPECT_GE(Anna.size(), 2u);
    const std::vector<std::string>& Bruno = Log.lines.at("Bruno");
    EXPECT_FALSE(Bruno.empty());
    EXPECT_TRUE(std::all_of(Bruno.begin(), Bruno.end(), [](const std::string& L) { return L.starts_with("dislike-"); }));
  }
};

// 240 seconds are about 4800 steps for each bot. The same seed must repeat the log event for
// event, and another seed must change it, which shows that the comparison isn't passing on logs
// that never vary.
TEST_F(BotVisit, TwoBotsWalkFromPictureToPictureAlongTheRouteTable) {
  const VisitLog First = Visit(12345, true, 240);
  ExpectAWellBehavedVisit(First);
  EXPECT_EQ(Visit(12345, true, 240).all, First.all);
  EXPECT_NE(Visit(54321, true, 240).all, First.all);
}

// The same visit without the table, so each route comes from a thread. Equal logs for equal seeds
// show that the threads leave the order of events alone, and the final count that no search is
// left over.
TEST_F(BotVisit, TwoBotsWalkOnRoutesFromSearchThreads) {
  const VisitLog First = Visit(777, false, 240);
  ExpectAWellBehavedVisit(First);
  EXPECT_EQ(Visit(777, false, 240).all, First.all);
  EXPECT_EQ(RunningFindTargetSearches(), 0);
}

}  // namespace
}  // namespace qorvex
