// Writes seed in-game menu entries for fuzz_ingame_menus into the folder given as argv[1]: menus
// of both record versions, an unknown record version, a count beyond the records and a broken
// string length.
#include <cstdint>
#include <limits>

#include "seed_files.h"
#include "gui/ingame_menu_entry.h"

namespace qorvex::fuzz_seeds::ingame_menus {

int Main(int argc, char** argv) {
  using qorvex::TIngameMenuEntryWriter;
  using qorvex::TIngameMenuRecord;
  const TIngameMenuRecord Board{2, 1, 256, 256, "IngameMenus.Board_Create", "", "IngameMenus.Board_StateChanged",
                                {0.05f, 0.05f, 0.1f, 0.75f}};
  const TIngameMenuRecord Plain{1, 7, 64, 32, "Plain.Create", "Plain.Render", "", {}};
  return qorvex::fuzz::WriteSeedFiles(
      argc, argv,
      {qorvex::IngameMenuEntry({Board}), qorvex::IngameMenuEntry({Plain, Board, Plain}),
       TIngameMenuEntryWriter().Header(1, 3).Record({3, 0, 0, 0, "", "", "", {}}).Record(Board).Bytes(),
       TIngameMenuEntryWriter().Header(1, 9).Record(Plain).Bytes(),
       TIngameMenuEntryWriter().Header(1, 1).Int32(2).Int32(5).Int32(16).Int32(16).Int32(
           std::numeric_limits<int32_t>::max()).Bytes()});
}

}  // namespace qorvex::fuzz_seeds::ingame_menus
