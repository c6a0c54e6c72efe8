// Writes the seeds of fuzz_server_id_lists: ID list records of both versions, a daily visits
// record, and a whole "ServerIDs.qBl" holding all three.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "server/server_unique_id_list.h"
#include "seed_files.h"

namespace qorvex::fuzz_seeds::server_id_lists {

// Fills one set of lists in memory and derives every seed from it: the two current ID list
// records, a version 1 record put together by hand, the daily visits record and the whole saved
// file. The seeds are collected first and written last, so a failed save of the whole file returns
// 1 with no seed written.
int Main(int argc, char** argv) {
  using namespace qorvex;
  TQorvexServerUniqueIDList Lists;
  Lists.Banned.AddOrTouch(TUniqueID{{1, 2, 3, 4}}, "Troll");
  Lists.AddVisit(TUniqueID{{5, 6, 7, 8}}, "Guest");
  Lists.AddVisit(TUniqueID{{9, 10, 11, 12}}, "");
  Lists.DailyVisits.AddVisit(39200.5);
  Lists.DailyVisits.AddVisit(39600.25);

  std::vector<std::string> Seeds;
  for (const auto* Record : {&Lists.Visited, &Lists.Banned}) {
    TMemoryStream Stream;
    Record->SaveToStream(Stream);
    Seeds.emplace_back(Stream.Bytes());
  }
  // Version 1: the visited entries in 32 bytes each (ID, date, 8 ignored bytes).
  TMemoryStream Version1;
  TStreamWriter Writer(Version1);
  Writer.WriteUInt32(1);
  // The count must match the entries that follow: with two entries the record takes 8 + 2 * 32 =
  // 72 bytes.
  Writer.WriteUInt32(static_cast<uint32_t>(Lists.Visited.Count()));
  for (int Index = 0; Index < Lists.Visited.Count(); ++Index) {
    const TUniqueIDListEntry& Entry = *Lists.Visited.GetEntry(Index);
    for (const uint32_t Word : Entry.ID.Words) Writer.WriteUInt32(Word);
    Writer.WriteDate(Entry.Date);
    Writer.WriteUInt64(0);
  }
  Seeds.emplace_back(Version1.Bytes());
  TMemoryStream Daily;
  Lists.DailyVisits.SaveToStream(Daily);
  Seeds.emplace_back(Daily.Bytes());

  // The process ID in the name keeps runs at the same time from overwriting each other's file.
  const std::string FileName = "/tmp/fuzz_seeds_server_id_lists_" + std::to_string(getpid()) + ".qBl";
  if (!Lists.SaveToFile(FileName)) return 1;
  std::ifstream File(FileName, std::ios::binary);
  std::ostringstream Package;
  Package << File.rdbuf();
  // Package already holds the bytes, so the temporary file is no longer needed.
  std::remove(FileName.c_str());
  Seeds.push_back(Package.str());
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::server_id_lists
