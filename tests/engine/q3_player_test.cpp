// TQ3Player without OpenGL: packages whose skins name no textures, the skin list, the
// animation table and SetAnimation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/memory_stream.h"
#include "engine/md3_writer.h"
#include "engine/q3_player.h"
#include "model_fixture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

// A part of frames frames with the given tags at the origin, and one rectangle.
std::string Part(int frames, const std::vector<std::string>& tagNames) {
  // Tags are stored frame after frame, so the mesh ends up with frames times NumTags of them: 12
  // frames with two tags give 24.
  TMD3Mesh mesh;
  mesh.NumFrames = frames;
  mesh.NumTags = static_cast<int>(tagNames.size());
  std::vector<test::Rect> rects;
  for (int frame = 0; frame < frames; ++frame) {
    // The rectangle widens with the frame, from 1 at frame 0 to 20 at frame 19, so no two frames
    // are alike.
    rects.push_back({0, 0, 1.0f + frame, 1});
    for (const std::string& name : tagNames) {
      TMD3Tag tag;
      tag.Name = name;
      tag.Axis = {TVec3f{1, 0, 0}, TVec3f{0, 1, 0}, TVec3f{0, 0, 1}};
      mesh.Tags.push_back(tag);
    }
  }
  mesh.Surfaces = {test::RectSurface("part", rects)};
  return WriteMD3(mesh);
}

// The tag order fixes the indices the tests use in Attached: tag_torso is 0 in the lower part,
// tag_head is 0 and tag_weapon is 1 in the upper one. The frame counts are smaller than many frame
// numbers in RawTable, which does no harm as long as a test compares the numbers and does not
// draw.
std::vector<TModelPackageFile> Parts(const std::string& folder = "model") {
  return {{folder, "lower.md3", Part(20, {"tag_torso"})},
          {folder, "upper.md3", Part(12, {"tag_head", "tag_weapon"})},
          {folder, "head.md3", Part(1, {})}};
}

// Entry i: first frame 10 i, i + 2 frames, fps i + 1.
TQ3AnimationTable RawTable() {
  TQ3AnimationTable table{};
  // Each entry differs from the others in first frame, count and rate, so a test can tell which
  // one was applied. Entry 14, for example, is first frame 140, 16 frames, 15 fps.
  for (int i = 0; i < kQ3AnimationCount; ++i) table[static_cast<size_t>(i)] = {10 * i, i + 2, 0, i + 1};
  return table;
}

class Q3Player : public testing::Test {
 protected:
  std::string Save(const std::string& name, const std::vector<TModelPackageFile>& files) {
    const std::string path = folder.file(name);
    SaveModelPackage(path, files);
    return path;
  }

  test::TempDir folder;
  TQ3Player player;
};

TEST_F(Q3Player, WithoutAnimationListEveryPartStandsOnFrameZero) {
  ASSERT_TRUE(player.LoadFromPackage(Save("still.qMd", Parts()), "default"));
  EXPECT_EQ(player.Animations, TQ3AnimationTable{});
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get(), player.Head.get()}) {
    EXPECT_FALSE(part->IsEmpty());
    // A rate of 0 gives no frame duration, so Advance must hold frame 0 however far the time
    // moves.
    for (double time : {0.5, 1.0, 10.0}) part->Advance(time);
    EXPECT_EQ(part->Fps, 0);
    EXPECT_EQ(part->CurrentFrame, 0);
    EXPECT_EQ(part->NextFrame, 0);
    EXPECT_EQ(part->FirstFrame, 0);
    // The lower part has 20 frames and the upper one 12, so this 0 is not the model's own length.
    EXPECT_EQ(part->LastFrame, 0);
  }
  // Parts() has no skins folder. The load still succeeds with a skin name that nothing matches.
  EXPECT_TRUE(player.Skins.empty());
}

TEST_F(Q3Player, LoadsPartsAttachesThemAndStartsStandingAndWalking) {
  auto files = Parts();
  files.push_back({"animation", "animation.cfg", WriteAnimationConfig(RawTable())});
  ASSERT_TRUE(player.LoadFromPackage(Save("full.qMd", files), "default"));
  EXPECT_EQ(player.Lower->Attached[0], player.Upper.get());
  EXPECT_EQ(player.Upper->Attached[0], player.Head.get());
  // Slot 1 belongs to tag_weapon, to which the player attaches nothing by itself.
  EXPECT_EQ(player.Upper->Attached[1], nullptr);
  EXPECT_EQ(player.TorsoAnimation, kAnimTorsoStand);
  EXPECT_EQ(player.LegsAnimation, kAnimLegsWalk);
  // Legs lowered by 130 - 60; counts by one.
  EXPECT_EQ(player.Lower->FirstFrame, 140 - 70);
  // Entry 14 starts as first frame 140 with 16 frames. Legs entries are lowered by the first frame
  // of entry 13 less that of entry 6, 130 - 60 = 70, and the count drops to 15, so the range is 70
  // to 85.
  EXPECT_EQ(player.Lower->LastFrame, 140 - 70 + 15);
  EXPECT_EQ(player.Lower->Fps, 15);
  EXPECT_EQ(player.Upper->FirstFrame, 110);
  EXPECT_EQ(player.Upper->NextFrame, 110);
  // Entry 11 is a torso entry and is not shifted: it starts at 110, and its count of 13 drops to
  // 12, which gives 122.
  EXPECT_EQ(player.Upper->LastFrame, 110 + 12);
  EXPECT_EQ(player.Head->LastFrame, 0);
}

TEST_F(Q3Player, LayoutNamesIgnoreCase) {
  auto files = Parts("MODEL");
  files[0].Name = "Lower.MD3";
  files.push_back({"Animation", "ANIMATION.cfg", WriteAnimationConfig(RawTable())});
  ASSERT_TRUE(player.LoadFromPackage(Save("case.qMd", files), "default"));
  EXPECT_FALSE(player.Lower->IsEmpty());
  EXPECT_FALSE(player.Upper->IsEmpty());
  // 10 is the first frame of RawTable's entry 1. A list that was not found would leave 0 here.
  EXPECT_EQ(player.Animations[1].FirstFrame, 10);
}

TEST_F(Q3Player, SkinListIsSortedWithoutCaseAndDoubles) {
  auto files = Parts();
  // Only names of the form upper_*.skin count, in either case: lower_blue has the wrong part and
  // upper_green.txt the wrong extension. The two spellings of red become one entry.
  for (const char* name : {"upper_red.skin", "UPPER_Default.SKIN", "upper_RED.skin", "lower_blue.skin",
                           "upper_green.txt", "upper_alpha.skin"}) {
    files.push_back({"skins", name, WriteSkinFile({{"part", "missing.jpg"}})});
  }
  // "blue" exists for the lower part alone and so is not in the list, yet the load succeeds.
  ASSERT_TRUE(player.LoadFromPackage(Save("skins.qMd", files), "blue"));
  // In plain byte order "Default" would come before "alpha", since capitals sort first; ignoring
  // case puts it second. Each name keeps the spelling of its file.
  EXPECT_EQ(player.Skins, (std::vector<std::string>{"alpha", "Default", "red"}));
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get(), player.Head.get()}) {
    EXPECT_EQ(part->Textures.Count(), 0);  // the texture named by the skins is missing
    EXPECT_FALSE(part->Surfaces[0].Textured);
  }
}

TEST_F(Q3Player, MissingOrBrokenPackagesLeaveThePlayerEmpty) {
  auto files = Parts();
  files.push_back({"animation", "animation.cfg", WriteAnimationConfig(RawTable())});
  // A full package goes in first, so that the failed loads below have parts and animations to
  // clear. On a fresh player the checks would hold without any clearing.
  ASSERT_TRUE(player.LoadFromPackage(Save("full.qMd", files), "default"));
  test::WriteFileBytes(folder.path() / "junk.qMd", "not a package at all");
  // The first file exists but holds no package, the second does not exist; both must end in the
  // same empty state.
  for (const char* name : {"junk.qMd", "absent.qMd"}) {
    EXPECT_FALSE(player.LoadFromPackage(folder.file(name), "default")) << name;
    EXPECT_TRUE(player.Lower->IsEmpty());
    EXPECT_TRUE(player.Upper->IsEmpty());
    EXPECT_EQ(player.Animations, TQ3AnimationTable{});
  }
  // A package whose model folder is missing loads with empty parts.
  EXPECT_TRUE(player.LoadFromPackage(Save("bare.qMd", {{"skins", "note.txt", "x"}}), "default"));
  EXPECT_TRUE(player.Head->IsEmpty());
}

TEST_F(Q3Player, PackagesAreOnlyRead) {
  const std::string path = Save("readonly.qMd", Parts());
  const std::string before = test::ReadFileBytes(path);
  // With read permission alone, a loader that opens the file for writing fails. A superuser on
  // POSIX is not held back by this, so the byte comparison below is a second check.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_TRUE(player.LoadFromPackage(path, "default"));
  EXPECT_FALSE(player.Lower->IsEmpty());
  EXPECT_EQ(test::ReadFileBytes(path), before);
}

// One call of SetAnimation. It starts from the state after a load, legs on 14 and torso on 11, so
// a refused call must leave these two numbers.
struct AnimationCase {
  const char* name;
  int anim;
  bool force;
  bool result;
  int legs, torso;  // current animations afterwards
};

class Q3PlayerSetAnimation : public Q3Player, public testing::WithParamInterface<AnimationCase> {};

TEST_P(Q3PlayerSetAnimation, ChangesTheParts) {
  auto files = Parts();
  files.push_back({"animation", "animation.cfg", WriteAnimationConfig(RawTable())});
  ASSERT_TRUE(player.LoadFromPackage(Save("anim.qMd", files), "default"));
  // Marks that show which fields a call leaves alone.
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get()}) {
    part->FirstFrame = -7;
    part->LastFrame = -8;
    part->NextFrame = -9;
    part->Fps = -1;
  }
  const AnimationCase& c = GetParam();
  EXPECT_EQ(player.SetAnimation(c.anim, c.force), c.result);
  EXPECT_EQ(player.LegsAnimation, c.legs);
  EXPECT_EQ(player.TorsoAnimation, c.torso);

  // The clamp just keeps the index inside the table for the cases -1 and 25. Their entry is not
  // compared, because result is false and both flags below are then false.
  const TQ3Animation& entry = player.Animations[static_cast<size_t>(std::clamp(c.anim, 0, 24))];
  // Animations 0 to 5 drive both parts, 6 to 12 the torso and 13 to 24 the legs. The test on
  // c.result is needed too: -1 would otherwise pass as <= 5 and count as set for both.
  const bool legsSet = c.result && (c.anim <= 5 || c.anim >= 13);
  const bool torsoSet = c.result && c.anim <= 12;
  for (const auto& [part, set] : {std::pair{player.Lower.get(), legsSet}, {player.Upper.get(), torsoSet}}) {
    EXPECT_EQ(part->FirstFrame, set ? entry.FirstFrame : -7);
    // The entry comes from the loaded table, whose legs are already shifted and whose counts are
    // lowered. For animation 13 that means 130 - 70 = 60 as first frame and 60 + 14 = 74 as last.
    EXPECT_EQ(part->LastFrame, set ? entry.FirstFrame + entry.NumFrames : -8);
    EXPECT_EQ(part->Fps, set ? entry.Fps : -1);
    // Only the one-part animations restart at their first frame.
    EXPECT_EQ(part->NextFrame, set && c.anim > 5 ? entry.FirstFrame : -9);
  }
}

// gtest appends this to the test name, so the names in the rows must be unique and made of
// letters, digits or underscores.
std::string AnimationName(const testing::TestParamInfo<AnimationCase>& param) { return param.param.name; }

// The rows sit on both sides of the limits 5/6 and 12/13 and just outside 0 to 24. The two calls
// out of range use force, which shows that force overrides the refusal of a running animation but
// not the range check.
INSTANTIATE_TEST_SUITE_P(Rows, Q3PlayerSetAnimation,
                         testing::Values(AnimationCase{"BothParts", 3, false, true, 3, 3},
                                         AnimationCase{"BothPartsLast", 5, false, true, 5, 5},
                                         AnimationCase{"TorsoFirst", 6, false, true, 14, 6},
                                         AnimationCase{"TorsoLast", 12, false, true, 14, 12},
                                         AnimationCase{"LegsFirst", 13, false, true, 13, 11},
                                         AnimationCase{"LegsLast", 24, false, true, 24, 11},
                                         AnimationCase{"TorsoRunningRefused", 11, false, false, 14, 11},
                                         AnimationCase{"LegsRunningRefused", 14, false, false, 14, 11},
                                         AnimationCase{"TorsoRunningForced", 11, true, true, 14, 11},
                                         AnimationCase{"LegsRunningForced", 14, true, true, 14, 11},
                                         AnimationCase{"Negative", -1, true, false, 14, 11},
                                         AnimationCase{"PastTheList", 25, true, false, 14, 11}),
                         AnimationName);

TEST_F(Q3Player, BothPartAnimationRunningOnBothIsRefused) {
  auto files = Parts();
  files.push_back({"animation", "animation.cfg", WriteAnimationConfig(RawTable())});
  ASSERT_TRUE(player.LoadFromPackage(Save("both.qMd", files), "default"));
  ASSERT_TRUE(player.SetAnimation(2, false));
  // A mark: if the refused call below wrote to the part after all, it would put 20 here.
  player.Lower->FirstFrame = 99;
  EXPECT_FALSE(player.SetAnimation(2, false));
  EXPECT_EQ(player.Lower->FirstFrame, 99);
  ASSERT_TRUE(player.SetAnimation(14, false));  // legs only: no longer both on 2
  EXPECT_TRUE(player.SetAnimation(2, false));
  // 20 is entry 2's first frame. The torso was still on 2, so a both-part animation is refused
  // only while both parts run it.
  EXPECT_EQ(player.Lower->FirstFrame, 20);
}

TEST_F(Q3Player, TextureQualityReachesTheParts) {
  // No package is loaded. The three parts exist from the player's construction, so the quality can
  // be set before the first load.
  player.SetTextureQuality(0.5f);
  EXPECT_EQ(player.TextureQuality, 0.5f);
  for (TMD3Model* part : {player.Lower.get(), player.Upper.get(), player.Head.get()}) EXPECT_EQ(part->TextureQuality, 0.5f);
}

TEST(DemoModel, PackageListsTheModelLayout) {
  test::TempDir scratch;
  const test::ToolResult result = test::RunTool("qpack", {"list", test::DemoModelPath()}, scratch);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> paths;
  // Splits the output into lines and keeps the text before the first tab, or the whole line if it
  // has none. A last line without a newline makes end npos: substr then takes the rest, and start
  // jumps to the size to end the loop. "a\tb\nc" gives "a" and "c".
  for (size_t start = 0; start < result.out.size();) {
    const size_t end = result.out.find('\n', start);
    const std::string line = result.out.substr(start, end - start);
    paths.push_back(line.substr(0, line.find('\t')));
    start = end == std::string::npos ? result.out.size() : end + 1;
  }
  // The tool lists paths with backslashes, doubled here by C++ escaping.
  for (const char* expected : {"model\\lower.md3", "model\\upper.md3", "model\\head.md3", "skins\\lower_default.skin",
                               "skins\\upper_default.skin", "skins\\head_default.skin", "animation\\animation.cfg"}) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end()) << expected;
  }
  // The textures the skins name.
  EXPECT_EQ(std::count_if(paths.begin(), paths.end(), [](const std::string& p) { return p.ends_with(".jpg"); }), 3);
}

TEST(DemoModel, LoadsWithItsLayoutAndAnimations) {
  TQ3Player player;
  // Only the layout and the animation list: no GL context, so no skin may be loaded.
  TFileEngine package;
  TMemoryStream bytes;
  bytes.LoadFromFile(test::DemoModelPath());
  ASSERT_TRUE(package.OpenPackageStream(&bytes, false));
  for (const char* path : {"model", "skins", "animation"}) EXPECT_NE(package.FindFolderByPath(path), nullptr) << path;
  std::string config;
  ASSERT_TRUE(package.FindFolderByPath("animation")->ReadFileAsString("animation.cfg", config));
  TQ3AnimationTable table{};
  ReadAnimationConfig(config, table);
  TMD3Model lower, upper;
  TMemoryStream lowerBytes, upperBytes;
  ASSERT_TRUE(package.FindFolderByPath("model")->ExtractFileByName("lower.md3", &lowerBytes));
  ASSERT_TRUE(package.FindFolderByPath("model")->ExtractFileByName("upper.md3", &upperBytes));
  // LoadFromStream reads from the stream's position, which the extraction has moved by writing, so
  // both streams are rewound first.
  lowerBytes.SetPosition(0);
  upperBytes.SetPosition(0);
  ASSERT_TRUE(lower.LoadFromStream(lowerBytes));
  ASSERT_TRUE(upper.LoadFromStream(upperBytes));
  // Every entry names frames that exist in the part it drives.
  for (int i = 0; i < kQ3AnimationCount; ++i) {
    const TQ3Animation& entry = table[static_cast<size_t>(i)];
    for (const TMD3Model* part : {&lower, &upper}) {
      // Up to 5 an entry drives both parts. After that the two comparisons must agree: for i = 20
      // the lower part gives false == false and is checked, the upper one true == false and is
      // skipped.
      const bool drives = i <= 5 || (part == &upper) == (i <= 12);
      if (!drives) continue;
      EXPECT_GE(entry.FirstFrame, 0) << i;
      // These models were loaded without a player, so LastFrame still is the last frame of the
      // file and not the end of an animation.
      EXPECT_LE(AnimationLastFrame(entry), part->LastFrame) << i;
    }
  }
  for (int moving : {kAnimLegsWalk, kAnimLegsRun, kAnimLegsBack}) EXPECT_GT(table[static_cast<size_t>(moving)].Fps, 0);
  // A walk of a single frame would stand still whatever its rate.
  EXPECT_GT(table[kAnimLegsWalk].NumFrames, 1);
}

}  // namespace
}  // namespace qorvex
