// Writes seed playlist records for fuzz_playlist_record into the folder given as argv[1]: one
// record of each version 1 to 6, with two entries and the option bytes of its version.
#include <fstream>
#include <iostream>
#include <string>

#include "core/memory_stream.h"
#include "core/stream_reader.h"

namespace qorvex::fuzz_seeds::playlist_record {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds playlist_record FOLDER\n";
    return 1;
  }
  for (int32_t version = 1; version <= 6; ++version) {
    qorvex::TMemoryStream record;
    qorvex::TStreamWriter writer(record);
    writer.WriteInt32(version);
    writer.WriteString("PlayList_Menu_Sound");
    writer.WriteInt32(2);
    for (const char* name : {"Menu_Btn_Click", "Menu_Def_Error"}) {
      writer.WriteString(std::string("VFS:\\\\") + name + ".wav");
      writer.WriteString(name);
      writer.WriteInt32(1);
      writer.WriteInt32(-1);
      if (version >= 5) {
        writer.WriteSingle(2.0f);
        writer.WriteSingle(500.0f);
      }
    }
    const int optionBytes[] = {0, 0, 3, 4, 5, 5, 6};
    for (int i = 0; i < optionBytes[version]; ++i) writer.WriteUInt8(static_cast<uint8_t>(i % 3));
    std::ofstream(std::string(argv[1]) + "/seed_v" + std::to_string(version), std::ios::binary)
        << record.Bytes();
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::playlist_record
