// The map header: reading each version, the refusals and their messages, writing, and reading
// the header entry of a map package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "level/level.h"
#include "level/map_package.h"
#include "map_header_records.h"
#include "map_message_recorder.h"
#include "support/package_fixture.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::HeaderFields;
using test::HeaderRecord;
using test::MapMessageRecorder;
using test::TMapMessage;

// Leaves each other field at its default, so the name alone shows which of two records in a
// package was read.
HeaderFields Named(const std::string& Name) {
  HeaderFields Fields;
  Fields.Name = Name;
  return Fields;
}

// What reading a record of one version must give. SkyBoxRead and FogRead count only when Accepted
// is true, because the test returns early after a refusal.
struct HeaderCase {
  int16_t Version;
  bool Accepted;
  bool SkyBoxRead;
  bool FogRead;
};

class HeaderVersionTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderVersionTest, ReadsWhatTheVersionStores) {
  const HeaderCase& Case = GetParam();
  MapMessageRecorder Messages;
  TLevel Level;
  TMemoryStream Record(HeaderRecord(Case.Version));
  EXPECT_EQ(Level.ReadHeader(Record), Case.Accepted);
  // A refused version gives exactly one message, and the level still has the name it was
  // constructed with, so the version has to be judged before the name is stored.
  if (!Case.Accepted) {
    EXPECT_EQ(Messages.Take(), std::vector<TMapMessage>{test::kInvalidHeaderMessage});
    EXPECT_EQ(Level.Name, "Level01");
    return;
  }
  EXPECT_TRUE(Messages.Take().empty());
  test::ExpectHeaderFields(Level, HeaderFields{}, Case.Version);
  if (Case.SkyBoxRead) {
    test::ExpectStoredSkyBox(Level);
  } else {
    // For a version without a skybox the constructor's values must survive the read: name "SkyBox"
    // and width 10. The fog below is held to the same rule with its end at 2.
    EXPECT_EQ(Level.SkyBox->Name, "SkyBox");
    EXPECT_EQ(Level.SkyBox->Width, 10);
  }
  if (Case.FogRead) {
    test::ExpectStoredFog(Level);
  } else {
    EXPECT_EQ(Level.Fog->Name, "Fog");
    EXPECT_EQ(Level.Fog->FogEnd, 2.0f);
  }
  // The reader must stop exactly at the end of the record. Looking for a skybox in version 2, or
  // skipping the fog of version 4, would fail here even if the fields compared above came out
  // right.
  EXPECT_EQ(Record.Position(), Record.Size());
}

// Versions 1 to 4 are accepted; 3 adds the skybox and 4 the fog. The refused values are the
// neighbours on both sides, 5 and 0, and -1, which shows that the version is treated as a signed
// number.
INSTANTIATE_TEST_SUITE_P(Versions, HeaderVersionTest,
                         ::testing::Values(HeaderCase{1, true, false, false},
                                           HeaderCase{2, true, false, false},
                                           HeaderCase{3, true, true, false},
                                           HeaderCase{4, true, true, true},
                                           HeaderCase{5, false, false, false},
                                           HeaderCase{0, false, false, false},
                                           HeaderCase{-1, false, false, false}));

TEST(Header, MagicDifferingInItsLastCharacterIsRefusedWithoutMessage) {
  MapMessageRecorder Messages;
  TLevel Level;
  // The expected magic is "QORVEX-LV", so this one matches in eight of nine characters and a
  // comparison of a shorter prefix would let it through. Unlike a bad version, a wrong magic is
  // refused silently.
  TMemoryStream Record(HeaderRecord(4, {}, "QORVEX-LW"));
  EXPECT_FALSE(Level.ReadHeader(Record));
  EXPECT_TRUE(Messages.Take().empty());
  EXPECT_EQ(Level.Name, "Level01");
}

TEST(Header, MagicCutShortIsRefusedWithoutMessage) {
  MapMessageRecorder Messages;
  TLevel Level;
  // The record ends after the version and six of the nine magic characters. Running out of bytes
  // here must count as a mismatch, with the same silent refusal.
  TMemoryStream Record(test::RecordBytes().Int16(4).Raw("QORVEX").Bytes());
  EXPECT_FALSE(Level.ReadHeader(Record));
  EXPECT_TRUE(Messages.Take().empty());
}

TEST(Header, EmptyRecordReadsAsVersionZero) {
  MapMessageRecorder Messages;
  TLevel Level;
  // With no bytes to read, the version comes out as 0 and is refused like the version 0 case
  // above. That is why a message is expected here, while a record cut inside the magic gives none.
  TMemoryStream Record;
  EXPECT_FALSE(Level.ReadHeader(Record));
  EXPECT_EQ(Messages.Take(), std::vector<TMapMessage>{test::kInvalidHeaderMessage});
}

TEST(Header, EngineVersion1053IsTheLastAccepted) {
  MapMessageRecorder Messages;
  HeaderFields Fields;
  TLevel Accepted;
  TMemoryStream Current(HeaderRecord(4, Fields));
  EXPECT_TRUE(Accepted.ReadHeader(Current));
  EXPECT_TRUE(Messages.Take().empty());

  // One above the last accepted engine version. The first half of the test relies on the engine
  // version that HeaderFields holds by default.
  Fields.EngineVersion = 1054;
  TLevel Refused;
  TMemoryStream Newer(HeaderRecord(4, Fields));
  EXPECT_FALSE(Refused.ReadHeader(Newer));
  EXPECT_EQ(Messages.Take(), std::vector<TMapMessage>{test::kNewerVersionMessage});
  // The refusal comes after the whole record: everything read stays in the level.
  test::ExpectHeaderFields(Refused, Fields, 4);
  test::ExpectStoredSkyBox(Refused);
  test::ExpectStoredFog(Refused);
}

TEST(Header, FailedSkyBoxRecordLeavesTheFogUnread) {
  MapMessageRecorder Messages;
  // A skybox whose cube part has an unknown version: the record fails inside the cube's part.
  // Its header (version, name "Stars", type id, visible) and the placed object's part (version,
  // position, distance factor) come before the cube's version.
  std::string SkyBox = test::SkyBoxRecord();
  // The header takes 4 + 4 + 5 + 4 + 1 = 18 bytes, where the second 4 is the length before the
  // five letters of "Stars". The placed object's part takes 4 + 24 + 8 = 36, its position being
  // three doubles. The cube's version therefore starts at byte 54.
  const size_t CubeVersionAt = 4 + 4 + 5 + 4 + 1 + 4 + 3 * 8 + 8;
  // Guards the offset: if the skybox layout changes, the test stops here instead of overwriting
  // some other field. The explicit length 4 is needed because the literal contains zero bytes,
  // which would otherwise end the string.
  ASSERT_EQ(SkyBox.substr(CubeVersionAt, 4), std::string("\x02\0\0\0", 4));
  SkyBox.replace(CubeVersionAt, 4, std::string("\x09\0\0\0", 4));
  TLevel Level;
  TMemoryStream Stream(HeaderRecord(4, {}, "QORVEX-LV", SkyBox));
  // A skybox that fails does not refuse the header: the read returns true without a message. The
  // fog stored behind it is not reached, so the fog keeps its constructed values.
  EXPECT_TRUE(Level.ReadHeader(Stream));
  EXPECT_TRUE(Messages.Take().empty());
  EXPECT_EQ(Level.Fog->Name, "Fog");
  EXPECT_EQ(Level.Fog->Enabled, 0);
  EXPECT_EQ(Level.Fog->FogEnd, 2.0f);
}

TEST(Header, WrittenHeaderReadsBackEveryField) {
  TLevel Written;
  Written.Name = "North Wing";
  Written.Author = "B. Builder";
  Written.Description = "Sculptures\r\nand prints";
  Written.LevelType = 2;
  // This date and the fog density of 0.5 are exact in binary, so they can be compared for equality
  // after the round trip.
  Written.Date = 44000.75;
  Written.HeaderValue = -5;
  // This is a field of the level, not the version of the record format, so 9 is no reason for a
  // refusal. WriteHeader puts the format version in front of the magic.
  Written.Version = 9;
  Written.EngineVersion = 1001;
  // Eight different values with alternating signs, so a swapped order or a lost sign shows.
  Written.LevelParams = {1, -2, 3, -4, 5, -6, 7, -8};
  Written.SkyBox->Name = "Night";
  Written.SkyBox->SetWidth(50);
  Written.Fog->Enabled = 1;
  Written.Fog->FogDensity = 0.5f;
  TMemoryStream Stream;
  Written.WriteHeader(Stream);

  TLevel Read;
  // Writing leaves the stream at its end; without going back to the start the reader would find no
  // bytes.
  Stream.SetPosition(0);
  ASSERT_TRUE(Read.ReadHeader(Stream));
  EXPECT_EQ(Stream.Position(), Stream.Size());
  EXPECT_EQ(Read.Name, Written.Name);
  EXPECT_EQ(Read.Author, Written.Author);
  EXPECT_EQ(Read.Description, Written.Description);
  EXPECT_EQ(Read.LevelType, 2);
  EXPECT_EQ(Read.Date, 44000.75);
  EXPECT_EQ(Read.HeaderValue, -5);
  EXPECT_EQ(Read.Version, 9);
  EXPECT_EQ(Read.EngineVersion, 1001);
  EXPECT_EQ(Read.LevelParams, Written.LevelParams);
  EXPECT_EQ(Read.SkyBox->Name, "Night");
  EXPECT_EQ(Read.SkyBox->Width, 50);
  EXPECT_EQ(Read.Fog->Enabled, 1);
  EXPECT_EQ(Read.Fog->FogDensity, 0.5f);
}

// Compares against bytes put together by hand. A round trip alone would not notice an error that
// the writer and the reader share.
TEST(Header, NewLevelWritesTheStoredLayout) {
  TLevel Level;
  TMemoryStream Stream;
  Level.WriteHeader(Stream);

  TMemoryStream SkyBox;
  // The skybox and the fog are written by their own methods, so this test fixes their place and
  // order in the header, not their inner layout.
  Level.SkyBox->SaveToStream(SkyBox);
  TMemoryStream Fog;
  Level.Fog->SaveToStream(Fog);
  test::RecordBytes Expected;
  Expected.Int16(4).Raw("QORVEX-LV").String("Level01").String("Qorvex Editor").String("");
  Expected.Int32(0).Double(Level.Date);                // LevelType, Date
  Expected.Int32(0).Int32(0).Int32(1053);              // HeaderValue, Version, EngineVersion
  for (int i = 0; i < 8; ++i) Expected.Int32(0);       // LevelParams
  Expected.Raw(SkyBox.Bytes()).Raw(Fog.Bytes());
  EXPECT_EQ(Stream.Bytes(), Expected.Bytes());
}

// ---- the header entry of a map package ----

class LoadHeaderTest : public ::testing::Test {
 protected:
  // Each call writes a new file, map1.qMp first, so a test can build several packages without
  // overwriting an earlier one.
  std::string Package(const std::vector<test::PackedFile>& Files) {
    const std::string FileName = Folder.file("map" + std::to_string(++Count) + ".qMp");
    test::WriteFileBytes(FileName, test::BuildPackage(Files));
    return FileName;
  }

  MapMessageRecorder Messages;
  test::TempDir Folder;
  int Count = 0;
};

TEST_F(LoadHeaderTest, ReadsTheMapInfoEntry) {
  // Both entries hold a header that would be accepted. The name "Gallery Hall" shows that the
  // mapinfo folder takes precedence over the root's "DATA", which would give "Root".
  const std::string Map = Package({{"mapinfo", "DATA", HeaderRecord(4), 3},
                                   {"", "DATA", HeaderRecord(4, Named("Root")), 0}});
  TLevel Level;
  EXPECT_TRUE(Level.LoadHeader(Map));
  EXPECT_EQ(Level.Name, "Gallery Hall");
  test::ExpectStoredFog(Level);
  EXPECT_TRUE(Messages.Take().empty());
}

TEST_F(LoadHeaderTest, WithoutMapInfoTheRootDataIsRead) {
  const std::string Map = Package({{"", "DATA", HeaderRecord(2, Named("Root")), 0}});
  TLevel Level;
  EXPECT_TRUE(Level.LoadHeader(Map));
  EXPECT_EQ(Level.Name, "Root");
  EXPECT_TRUE(Messages.Take().empty());
}

TEST_F(LoadHeaderTest, MissingHeaderIsAnInvalidHeader) {
  // The first package has neither a mapinfo folder nor a "DATA" in its root, so the fallback finds
  // nothing either.
  const std::vector<std::vector<test::PackedFile>> Packages = {
      {{"mapdata", "DATA", "rooms", 0}},
      // The folder exists, so the root's file does not stand in for its missing "DATA".
      {{"mapinfo", "OTHER", HeaderRecord(4), 0}, {"", "DATA", HeaderRecord(4), 0}},
  };
  for (const auto& Files : Packages) {
    TLevel Level;
    EXPECT_FALSE(Level.LoadHeader(Package(Files)));
    EXPECT_EQ(Messages.Take(), std::vector<TMapMessage>{test::kInvalidHeaderMessage});
    EXPECT_EQ(Level.Name, "Level01");
  }
}

TEST_F(LoadHeaderTest, FileThatIsNoPackageKeepsTheDefaults) {
  const std::string NotAPackage = Folder.file("notes.qMp");
  // The content is a valid header record, but without a package around it. It must not be read
  // directly from the file.
  test::WriteFileBytes(NotAPackage, HeaderRecord(4));
  for (const std::string& FileName : {NotAPackage, Folder.file("missing.qMp")}) {
    TLevel Level;
    EXPECT_FALSE(Level.LoadHeader(FileName));
    EXPECT_EQ(Messages.Take(), std::vector<TMapMessage>{test::kInvalidHeaderMessage});
    EXPECT_EQ(Level.Name, "Level01");
    EXPECT_EQ(Level.EngineVersion, 1053);
    EXPECT_EQ(Level.SkyBox->Width, 10);
  }
}

TEST_F(LoadHeaderTest, ChangesOnlyHeaderSkyBoxAndFog) {
  // The empty portals entry is there to be ignored: the portal added by hand below must still be
  // the only one after the load.
  const std::string Map = Package({{"mapinfo", "DATA", HeaderRecord(4), 3},
                                   {"portals", "DATA", "", 0}});
  TLevel Level;
  Level.FileName = "other.qMp";
  Level.FileCRC = 1234;
  TLevelRoom* Room = Level.AddRoom();
  Level.Portals->Add();
  TLevel_RootObject::Create(*Level.PathNodes);
  // Kept to compare identity: a preview replaced by an equal new object would also break the rule.
  // The room is compared by its pointer for the same reason.
  const TLevel_GalleryTexturePoolEntry* Preview = Level.Preview.get();

  EXPECT_TRUE(Level.LoadHeader(Map));
  test::ExpectHeaderFields(Level, HeaderFields{}, 4);
  test::ExpectStoredSkyBox(Level);
  test::ExpectStoredFog(Level);
  EXPECT_EQ(Level.FileName, "other.qMp");
  EXPECT_EQ(Level.FileCRC, 1234u);
  EXPECT_EQ(Level.Room_Item(0), Room);
  EXPECT_EQ(Level.Room_Count(), 1);
  EXPECT_EQ(Level.Portals->Count(), 1);
  EXPECT_EQ(Level.PathNodes->Children.Count(), 1);
  EXPECT_EQ(Level.Preview.get(), Preview);
}

TEST(MapPackage, EntriesOtherThanHeaderAndRoomsNeedTheirFolder) {
  TFileEngine Package;
  test::FillEngine(Package, {{"", "DATA", "root", 0},
                             {"pathnodes", "Table", "routes", 0},
                             {"LIGHTMAPS\\Hall", "DATA", "pool", 0}});
  // These two entries have no folder in the package, so the lookup falls back to the root's
  // "DATA".
  for (const std::string_view Entry : {kMapInfoEntry, kMapDataEntry}) {
    EXPECT_EQ(FindMapEntryFile(Package, Entry), Package.RootFolder->FindFile("DATA")) << Entry;
  }
  // The root's "DATA" must not stand in for these. The pathnodes folder does exist, but it holds
  // only "Table", so looking for its "DATA" gives null as well.
  for (const std::string_view Entry : {kPortalsEntry, kScriptTreeEntry, kIngameMenusEntry,
                                       kLevelPreviewEntry, kPathNodesEntry}) {
    EXPECT_EQ(FindMapEntryFile(Package, Entry), nullptr) << Entry;
  }
  ASSERT_NE(FindMapEntryFile(Package, kPathNodesEntry, kPathNodeTableFile), nullptr);
  EXPECT_EQ(FindMapEntryFile(Package, kPathNodesEntry, kPathNodeTableFile)->Name, "Table");
  EXPECT_NE(FindMapEntryFile(Package, std::string(kLightmapsEntryPrefix) + "Hall"), nullptr);
  // Folder names are matched with their case: "Hall" is found, "hall" is not.
  EXPECT_EQ(FindMapEntryFile(Package, std::string(kLightmapsEntryPrefix) + "hall"), nullptr);
}

}  // namespace
}  // namespace qorvex
