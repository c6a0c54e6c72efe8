/*
 * Checks the lists of maps and galleries a server offers, built from real files in temporary
 * folders. ServerListFolders points the global folder variables at those folders, the Write
 * helpers fill them, and Build then reads the variables, so a test creates its folders and files
 * before it builds a list. Results are compared as file names in list order, which also pins down
 * the order of the search.
 */
#include "server/multiplayer_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "level/level.h"
#include "level/map_message_recorder.h"
#include "level/map_package_writer.h"
#include "platform/disk_path.h"
#include "support/map_fixture.h"
#include "support/open_descriptors.h"
#include "support/quartered_gallery.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// The four folders the lists read, below one temporary folder, set as the folder variables.
class ServerListFolders {
 public:
  // The old values are saved before the first assignment; saving later would keep the temporary
  // paths instead.
  ServerListFolders() {
    saved_.Save(MapsFolder, UserMapsFolder, GalleriesFolder, UserGalleriesFolder);
    MapsFolder = Folder("Data/Maps");
    UserMapsFolder = Folder("User/Maps");
    GalleriesFolder = Folder("Galleries");
    UserGalleriesFolder = Folder("User/My Picture Sets");
  }

  // Turns a folder variable and a file name into a path on disk and creates the missing parent
  // folders, so names such as "sub/Deeper.qMp" can be written at once.
  fs::path Disk(const std::string& SystemFolder, const std::string& Name) const {
    const fs::path Path = DiskPath(SystemFolder + Name);
    fs::create_directories(Path.parent_path());
    return Path;
  }

 private:
  std::string Folder(const std::string& Relative) {
    fs::create_directories(dir_.path() / Relative);
    // The closing backslash is needed because file names are appended to these variables directly.
    return SystemPath(dir_.path() / Relative) + "\\";
  }

  test::TempDir dir_;
  // Declared after dir_ and so destroyed before it: the variables are let go before the folder
  // they point into.
  test::ScopedValues saved_;
};

struct TMapHeader {
  std::string Name, Author, Description;
  int32_t LevelType = 0;
  int32_t FrameCount = 0;
};

// A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
// without the map.
void WriteMap(const fs::path& Path, const TMapHeader& Header) {
  TLevel Level;
  test::BuildFixtureLevel(Level);
  Level.Name = Header.Name;
  Level.Author = Header.Author;
  Level.Description = Header.Description;
  Level.LevelType = Header.LevelType;
  // The list's FrameCount is expected to come from this level parameter.
  Level.LevelParams[2] = Header.FrameCount;
  ASSERT_TRUE(SaveMapPackage(Level, {}, Path.string()));
}

void WriteGallery(const fs::path& Path, const std::string& Name, int Pictures) {
  // The parentheses make a vector of Pictures equal sizes, each 8 by 8.
  test::WriteQuarteredGallery(Path.string(), Name,
                              std::vector<test::PictureSize>(Pictures, {8, 8}));
}

std::vector<std::string> MapFiles(const TMultiplayer_MapList& List) {
  std::vector<std::string> Files;
  for (int Index = 0; Index < List.Count(); ++Index)
    Files.push_back(List.GetEntry(Index)->FileName);
  return Files;
}

std::vector<std::string> GalleryFiles(const TMultiplayer_GalleryList& List) {
  std::vector<std::string> Files;
  for (int Index = 0; Index < List.Count(); ++Index)
    Files.push_back(List.GetEntry(Index)->FileName);
  return Files;
}

using Names = std::vector<std::string>;

TEST(MultiplayerMapList, ListsBothFoldersByHeaderAndLeavesOutNegativeTypes) {
  ServerListFolders Folders;
  WriteMap(Folders.Disk(MapsFolder, "Both.qMp"), {"Both", "A", "In both", 0, 7});
  WriteMap(Folders.Disk(UserMapsFolder, "Both.qMp"), {"Both", "A", "In both", 0, 7});
  WriteMap(Folders.Disk(MapsFolder, "Hidden.qMp"), {"Hidden", "", "", -1, 0});
  WriteMap(Folders.Disk(MapsFolder, "One.qMp"), {"One", "Someone", "Type one", 1, 123456789});
  WriteMap(Folders.Disk(MapsFolder, "X.QMP"), {"Capitals", "", "", 0, 0});
  // Left out for its ending, although ".qmp" occurs in the name; X.QMP above is listed, as the
  // case of the ending does not matter.
  test::WriteFileBytes(Folders.Disk(MapsFolder, "y.qmp.bak"), "not a map");
  test::WriteFileBytes(Folders.Disk(MapsFolder, "Noise.qMp"), "\x93\x11random bytes\x00\xFF");
  WriteMap(Folders.Disk(MapsFolder, "sub/Deeper.qMp"), {"Deeper", "", "", 0, 0});

  // The recorder has to exist before Build, which reports the unreadable header while it runs.
  test::MapMessageRecorder Messages;
  TMultiplayer_MapList List;
  List.Build();
  // The maps folder comes first, then the user's, and a name found in both is listed twice.
  // Hidden.qMp is missing for its type -1 and Deeper.qMp because subfolders are not searched.
  // Noise.qMp stays in, with the empty fields checked below.
  ASSERT_EQ(MapFiles(List), (Names{"Both.qMp", "Noise.qMp", "One.qMp", "X.QMP", "Both.qMp"}));
  // The refused header's box goes to the map-message entry (the server's logs it).
  EXPECT_EQ(Messages.Take(),
            (std::vector<test::TMapMessage>{test::Naming(
                test::kInvalidHeaderMessage, DiskPath(MapsFolder + "Noise.qMp").string())}));
  const TMultiplayer_MapList_Entry& One = *List.GetEntry(2);
  EXPECT_EQ(One.MapName, "One");
  EXPECT_EQ(One.Author, "Someone");
  EXPECT_EQ(One.Description, "Type one");
  EXPECT_EQ(One.FrameCount, 123456789);
  const TMultiplayer_MapList_Entry& Noise = *List.GetEntry(1);
  EXPECT_EQ(Noise.MapName, "");
  EXPECT_EQ(Noise.Author, "");
  EXPECT_EQ(Noise.Description, "");
  EXPECT_EQ(Noise.FrameCount, 0);
  EXPECT_EQ(List.GetEntry(0)->FrameCount, 7);
  // Five entries have the indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(List.GetEntry(5), nullptr);
  EXPECT_EQ(List.GetEntry(-1), nullptr);

  List.Clear();
  EXPECT_EQ(List.Count(), 0);
}

TEST(MultiplayerGalleryList, ListsRelativeNamesWithPoolNamesAndCounts) {
  ServerListFolders Folders;
  WriteGallery(Folders.Disk(GalleriesFolder, "Art/B.qtp"), "Bees", 2);
  WriteGallery(Folders.Disk(GalleriesFolder, ".hidden/H.qtp"), "Hidden", 1);
  WriteGallery(Folders.Disk(GalleriesFolder, "Top.QTP"), "Top", 1);
  test::WriteFileBytes(Folders.Disk(GalleriesFolder, "Noise.qtp"), "\x01\x02random bytes");
  test::WriteFileBytes(Folders.Disk(GalleriesFolder, "z.qtp.old"), "");
  WriteGallery(Folders.Disk(UserGalleriesFolder, "Mine/M.qtp"), "Mine", 3);

  TMultiplayer_GalleryList List;
  List.Build(true);
  // Names are relative to the folder they were found under and use backslashes. With true the
  // search enters subfolders but passes over ".hidden", and the unreadable Noise.qtp is listed
  // with an empty name and no pictures.
  ASSERT_EQ(GalleryFiles(List), (Names{"Art\\B.qtp", "Noise.qtp", "Top.QTP", "Mine\\M.qtp"}));
  EXPECT_EQ(List.GetEntry(0)->GalleryName, "Bees");
  EXPECT_EQ(List.GetEntry(0)->PictureCount, 2);
  EXPECT_EQ(List.GetEntry(1)->GalleryName, "");
  EXPECT_EQ(List.GetEntry(1)->PictureCount, 0);
  EXPECT_EQ(List.GetEntry(3)->GalleryName, "Mine");
  EXPECT_EQ(List.GetEntry(3)->PictureCount, 3);

  // Without subfolders both Art\B.qtp and Mine\M.qtp drop out. Building again replaces the old
  // entries, so Noise.qtp and Top.QTP appear once.
  List.Build(false);
  EXPECT_EQ(GalleryFiles(List), (Names{"Noise.qtp", "Top.QTP"}));
}

TEST(MultiplayerGalleryList, APathDifferingOnlyInCaseIsRelativeToThePictureSetFolder) {
  ServerListFolders Folders;
  // The picture-set folder as a setting names it, in other letters than the path the search
  // meets it by (a case-insensitive disk gives either).
  WriteGallery(Folders.Disk(GalleriesFolder, "SETS/Sub/G.qtp"), "G", 1);
  UserGalleriesFolder = GalleriesFolder.substr(0, GalleriesFolder.size() - 1) + "\\sets\\";
  UserGalleriesFolder.replace(UserGalleriesFolder.rfind("Galleries"), 9, "GALLERIES");

  TMultiplayer_GalleryList List;
  List.Build(true);
  // A comparison that minds case would not see the file as lying in the picture-set folder and
  // would give SETS\Sub\G.qtp.
  EXPECT_EQ(GalleryFiles(List), (Names{"Sub\\G.qtp"}));
}

TEST(MultiplayerLists, EmptyFoldersGiveEmptyLists) {
  ServerListFolders Folders;
  TMultiplayer_MapList Maps;
  Maps.Build();
  TMultiplayer_GalleryList Galleries;
  Galleries.Build(true);
  EXPECT_EQ(Maps.Count(), 0);
  EXPECT_EQ(Maps.GetEntry(0), nullptr);
  EXPECT_EQ(Galleries.Count(), 0);
  EXPECT_EQ(Galleries.GetEntry(0), nullptr);
}

TEST(MultiplayerLists, SortIgnoresAsciiCaseAndKeepsTheListingOrderOfEqualNames) {
  ServerListFolders Folders;
  // File names run against the order of the map names, so a list left in file order fails.
  const std::vector<std::pair<std::string, std::string>> Maps{
      {"1.qMp", "beta"}, {"2.qMp", "Alpha"}, {"3.qMp", "gamma"}, {"4.qMp", "ALPHA"}};
  for (const auto& [File, Name] : Maps) {
    WriteMap(Folders.Disk(MapsFolder, File), {Name, "", "", 0, 0});
    WriteGallery(Folders.Disk(GalleriesFolder, File + ".qtp"), Name, 1);
  }
  for (int Run = 0; Run < 2; ++Run) {
    TMultiplayer_MapList MapList;
    MapList.Build();
    MapList.Sort();
    // "Alpha" (2) and "ALPHA" (4) count as equal and keep their listing order. Sorting by plain
    // bytes would put 4 before 2, because L is below l.
    EXPECT_EQ(MapFiles(MapList), (Names{"2.qMp", "4.qMp", "1.qMp", "3.qMp"}));
    TMultiplayer_GalleryList GalleryList;
    GalleryList.Build(true);
    GalleryList.Sort();
    EXPECT_EQ(GalleryFiles(GalleryList),
              (Names{"2.qMp.qtp", "4.qMp.qtp", "1.qMp.qtp", "3.qMp.qtp"}));
  }
}

TEST(MultiplayerLists, BuildLeavesNoFileOpen) {
  ServerListFolders Folders;
  WriteMap(Folders.Disk(MapsFolder, "A.qMp"), {"A", "", "", 0, 0});
  test::WriteFileBytes(Folders.Disk(UserMapsFolder, "Noise.qMp"), "noise");
  WriteGallery(Folders.Disk(GalleriesFolder, "G.qtp"), "G", 1);
  test::WriteFileBytes(Folders.Disk(UserGalleriesFolder, "Noise.qtp"), "noise");
  // Counted after the fixture files are written, so that only what the two Build calls open can
  // change the number.
  const int Before = test::OpenDescriptorCount();
  TMultiplayer_MapList Maps;
  Maps.Build();
  TMultiplayer_GalleryList Galleries;
  Galleries.Build(true);
  EXPECT_EQ(Maps.Count(), 2);
  EXPECT_EQ(Galleries.Count(), 2);
  // Both lists are still alive here, so an entry that kept its file open would show. The noise
  // files cover the path where a header is refused.
  EXPECT_EQ(test::OpenDescriptorCount(), Before);
}

}  // namespace
}  // namespace qorvex
