/*
 * Exercises a list of portals: the names it generates, how it reads and writes streams, and which
 * portals it frees. ListBytes assembles streams whose header and records need not agree, and
 * Loaded reduces the reading of one to the resulting names, which are compared with a table or
 * with a plain recomputation of the naming rule. Other tests write and read through the list
 * itself, rewinding the stream in between. The ownership test passes raw pointers between owning
 * and referring lists, so the order in which those lists are cleared matters.
 */
#include "level/portal_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "core/stream_reader.h"

namespace qorvex {
namespace {

// A portal list stream written field by field: version word, count, then records.
class ListBytes {
 public:
  // Count is written as given and is not checked against the records added later, so a header can
  // promise more or fewer records than follow.
  ListBytes(int16_t Version, int32_t Count) {
    writer_.WriteInt16(Version);
    writer_.WriteInt32(Count);
  }
  // A record that the reader reads in full.
  ListBytes& Named(const std::string& Name) {
    TLevel_Portal portal;
    portal.Name = Name;
    portal.RoomAName = "A";
    // The portal writes straight to stream_, which writer_ also fills, so header and records lie
    // in the order of the calls.
    portal.SaveToStream(stream_);
    return *this;
  }
  // A record of a version the reader does not know: only its version word is read.
  ListBytes& Unknown(int16_t Version = 3) {
    writer_.WriteInt16(Version);
    return *this;
  }
  std::string Bytes() const { return std::string(stream_.Bytes()); }

 private:
  // Has to stay declared before writer_, which is constructed from it: members are initialised in
  // declaration order.
  TMemoryStream stream_;
  TStreamWriter writer_{stream_};
};

std::vector<std::string> Names(const TLevel_PortalList& List) {
  std::vector<std::string> names;
  for (const TLevel_Portal* portal : List.Items()) names.push_back(portal->Name);
  return names;
}

std::vector<std::string> Loaded(const std::string& Bytes) {
  TMemoryStream stream(Bytes);
  TLevel_PortalList list(TPortalOwnership::Owning);
  list.LoadFromStream(stream);
  // The names are copied out as strings, since the owning list frees its portals on return.
  return Names(list);
}

using NameList = std::vector<std::string>;

TEST(PortalListTest, AddNamesNewPortalsAndAppends) {
  TLevel_PortalList list(TPortalOwnership::Owning);
  TLevel_Portal* first = list.Add();
  list.Add();
  first->Name = "Door";
  // The renaming has freed number 1 while Portal2 still holds 2, so this portal becomes Portal1
  // and not Portal3.
  list.Add();
  EXPECT_EQ(Names(list), (NameList{"Door", "Portal2", "Portal1"}));
  EXPECT_EQ(list.GetByIndex(0), first);
  EXPECT_EQ(list.GetByIndex(0)->SizeX, 0.00001);
}

TEST(PortalListTest, ReadingCases) {
  struct Case {
    const char* name;
    std::string bytes;
    NameList expected;
  };
  // The count is an upper limit: reading ends at the count or at the end of the stream, whichever
  // comes first. An unknown record takes up two bytes and the next one starts right after it;
  // between Door and Arch it becomes Portal1, as Door uses no number. In the last row the single
  // byte exhausts the stream, so one more portal appears although the count allows four.
  const Case cases[] = {
      {"two records", ListBytes(1, 2).Named("Door").Named("Arch").Bytes(), {"Door", "Arch"}},
      {"list version 2", ListBytes(2, 2).Named("Door").Named("Arch").Bytes(), {}},
      {"list version 0", ListBytes(0, 1).Named("Door").Bytes(), {}},
      {"count 1000 over two records", ListBytes(1, 1000).Named("Door").Named("Arch").Bytes(),
       {"Door", "Arch"}},
      {"count 2^31 - 1 over one record", ListBytes(1, 0x7FFFFFFF).Named("Door").Bytes(), {"Door"}},
      {"negative count", ListBytes(1, -5).Named("Door").Bytes(), {}},
      {"count smaller than the records", ListBytes(1, 1).Named("Door").Named("Arch").Bytes(),
       {"Door"}},
      {"record of version 3 gets a generated name",
       ListBytes(1, 3).Named("Door").Unknown().Named("Arch").Bytes(),
       {"Door", "Portal1", "Arch"}},
      {"a record's empty name stays empty", ListBytes(1, 2).Named("").Unknown().Bytes(),
       {"", "Portal1"}},
      {"a cut version word still gives its portal",
       ListBytes(1, 5).Named("Door").Bytes() + std::string("\x02", 1),
       {"Door", "Portal1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Loaded(c.bytes), c.expected) << c.name;

  // A version word that cannot be read: one byte, or none.
  EXPECT_TRUE(Loaded(std::string("\x01", 1)).empty());
  EXPECT_TRUE(Loaded("").empty());
}

TEST(PortalListTest, UnknownRecordKeepsItsDefaultsAndTheNextRecordFollows) {
  TMemoryStream stream(ListBytes(1, 2).Unknown(7).Named("Arch").Bytes());
  TLevel_PortalList list(TPortalOwnership::Owning);
  list.LoadFromStream(stream);
  ASSERT_EQ(list.Count(), 2);
  const TLevel_Portal defaults;
  const TLevel_Portal* unknown = list.GetByIndex(0);
  EXPECT_EQ(unknown->Name, "Portal1");
  EXPECT_TRUE(unknown->RoomAName.empty());
  EXPECT_EQ(unknown->Corners, defaults.Corners);
  // The room name comes out right only if nothing beyond the first record's version word was
  // consumed.
  EXPECT_EQ(list.GetByIndex(1)->RoomAName, "A");
}

TEST(PortalListTest, CutRecordStillGivesItsPortal) {
  const std::string whole = ListBytes(1, 2).Named("Door").Named("Arch").Bytes();
  // Nine doubles, 72 bytes, follow the name in a record, so cutting 20 bytes leaves the name Arch
  // whole.
  TMemoryStream cut(whole.substr(0, whole.size() - 20));
  TLevel_PortalList list(TPortalOwnership::Owning);
  list.LoadFromStream(cut);
  EXPECT_EQ(Names(list), (NameList{"Door", "Arch"}));
}

// Generated names follow the list's naming rule: Add names every portal with the smallest free
// number among the portals before it, and a record that supplies a name replaces it.
TEST(PortalListTest, GeneratedNamesMatchNamingEachPortalOnAdd) {
  // The fixed seed makes each run build the same streams, so a reported round can be repeated.
  TRandomGenerator random(20261214);
  for (int round = 0; round < 50; ++round) {
    const int count = 1 + int(random.NextBelow(40));
    ListBytes bytes(1, count);
    std::vector<bool> named;
    for (int i = 0; i < count; ++i) {
      // Kind 0 leaves the name to the list. Kind 1 supplies names such as Portal03, which must not
      // use up number 3. The other kinds supply names such as Portal3, which compete with the
      // generated ones.
      const uint32_t kind = random.NextBelow(4);
      named.push_back(kind != 0);
      if (kind == 0)
        bytes.Unknown();
      else if (kind == 1)
        bytes.Named("Portal0" + std::to_string(random.NextBelow(5)));
      else
        bytes.Named("Portal" + std::to_string(random.NextBelow(uint32_t(count) + 2)));
    }
    const NameList names = Loaded(bytes.Bytes());
    ASSERT_EQ(names.size(), size_t(count));
    // Holds the names of all portals before the current one, supplied and generated alike. For
    // Portal2, unknown, unknown the search from 1 gives Portal1 and then Portal3.
    std::set<std::string> before;
    for (int i = 0; i < count; ++i) {
      if (!named[size_t(i)]) {
        int n = 1;
        while (before.count("Portal" + std::to_string(n))) ++n;
        ASSERT_EQ(names[size_t(i)], "Portal" + std::to_string(n))
            << "round " << round << " portal " << i;
      }
      before.insert(names[size_t(i)]);
    }
  }
}

TEST(PortalListTest, LoadReplacesTheContentAndRoundTrips) {
  TLevel_PortalList written(TPortalOwnership::Owning);
  // Setting Name directly bypasses the generated names, so Hall can occur twice, and loading has
  // to keep both.
  for (const char* name : {"Hall", "Stairs", "Hall"}) written.Add()->Name = name;
  written.GetByIndex(1)->Visible = 0;
  written.GetByIndex(2)->BeforeVisibleCheck = "Doors.Seen";
  TMemoryStream stream;
  written.SaveToStream(stream);

  TLevel_PortalList read(TPortalOwnership::Owning);
  // Gives the load something to replace; without it, appending to the old content would go
  // unnoticed.
  read.Add();
  stream.SetPosition(0);
  read.LoadFromStream(stream);
  EXPECT_EQ(Names(read), (NameList{"Hall", "Stairs", "Hall"}));
  EXPECT_EQ(read.GetByIndex(1)->Visible, 0);
  EXPECT_EQ(read.GetByIndex(2)->BeforeVisibleCheck, "Doors.Seen");

  TMemoryStream again;
  read.SaveToStream(again);
  // Comparing the bytes also covers the stored fields that are not checked one by one above.
  EXPECT_EQ(again.Bytes(), stream.Bytes());
}

TEST(PortalListTest, ReferringListCreatesNothing) {
  TLevel_PortalList level(TPortalOwnership::Owning);
  level.Add();
  TMemoryStream stream;
  level.SaveToStream(stream);
  stream.SetPosition(0);

  TLevel_PortalList room(TPortalOwnership::Referring);
  EXPECT_EQ(room.Add(), nullptr);
  room.LoadFromStream(stream);
  EXPECT_EQ(room.Count(), 0);
}

// Freed twice or never, ASan and LeakSanitizer report it.
TEST(PortalListTest, OwnershipIsFixedWhenTheListIsMade) {
  auto level = std::make_unique<TLevel_PortalList>(TPortalOwnership::Owning);
  TLevel_Portal* door = level->Add();
  TLevel_Portal* arch = level->Add();
  {
    TLevel_PortalList room(TPortalOwnership::Referring);
    room.AddRef(door);
    room.AddRef(arch);
    // The same portal may be referred to twice, and each reference counts.
    room.AddRef(door);
    EXPECT_EQ(room.Count(), 3);
    EXPECT_EQ(room.GetByName("Portal2"), arch);
  }  // destroyed while it still refers to both
  {
    TLevel_PortalList room(TPortalOwnership::Referring);
    room.AddRef(door);
    room.Clear(true);
    EXPECT_EQ(room.Count(), 0);
  }
  // Writing through the pointer touches the portal's memory, so a portal freed by one of the room
  // lists would show up here.
  door->Name = "still alive";
  // An owning list refers to what it was given; it frees only the portals it made.
  TLevel_PortalList other(TPortalOwnership::Owning);
  other.AddRef(arch);
  // Emptied before level frees arch below, so that other is left holding no pointer to it.
  other.Clear(true);
  EXPECT_EQ(arch->Name, "Portal2");

  level->Clear(false);  // frees what it made all the same
  EXPECT_EQ(level->Count(), 0);
  // Leaves one portal in the list, which the destructor then has to free.
  level->Add();
  level.reset();
}

}  // namespace
}  // namespace qorvex
