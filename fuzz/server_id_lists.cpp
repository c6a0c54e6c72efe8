// Arbitrary bytes as an ID list record, as a daily visits record and as a whole "ServerIDs.qBl"
// read through LoadFromFile. Checks: whatever was read is saved, read again and saved again to
// the same bytes, and the file saved from the lists read reads back to the same lists.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/server/saved_record.h"
#include "core/file_stream.h"
#include "server/server_unique_id_list.h"

namespace qorvex::fuzz_target::server_id_lists {

namespace {

using namespace qorvex;

// The files of this process, removed when it ends. They go to memory where the system has it:
// every save flushes its file to disk, which would slow each run to a disk's pace.
struct ListFiles {
  std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string input = folder + "/fuzz_server_id_lists_" + std::to_string(getpid()) + ".qBl";
  std::string saved = folder + "/fuzz_server_id_lists_" + std::to_string(getpid()) + "_saved.qBl";
  ~ListFiles() {
    unlink(input.c_str());
    unlink(saved.c_str());
  }
};

// List's record read into a fresh list must save to the same bytes.
template <typename TList>
void RequireStableRecord(const TList& List) {
  const std::string Saved = test::SavedRecordBytes(List);
  if (test::SavedRecordBytes(test::LoadedRecord<TList>(Saved)) != Saved) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  RequireStableRecord(test::LoadedRecord<TQorvexUniqueIDList>(Bytes));
  RequireStableRecord(test::LoadedRecord<TQorvexServerDailyVisits>(Bytes));

  static const ListFiles Files;
  {
    // A plain overwrite: the atomic save's flush to disk would slow every run.
    TFileStream Out(Files.input, TFileMode::fmCreate);
    Out.WriteBuffer(Data, static_cast<int64_t>(Size));
  }
  TQorvexServerUniqueIDList Lists;
  Lists.LoadFromFile(Files.input);
  if (!Lists.SaveToFile(Files.saved)) std::abort();
  TQorvexServerUniqueIDList Again;
  Again.LoadFromFile(Files.saved);
  if (test::SavedRecordBytes(Again.Banned) != test::SavedRecordBytes(Lists.Banned) ||
      test::SavedRecordBytes(Again.Visited) != test::SavedRecordBytes(Lists.Visited) ||
      test::SavedRecordBytes(Again.DailyVisits) != test::SavedRecordBytes(Lists.DailyVisits)) {
    std::abort();
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::server_id_lists
