// Writes seed inputs for fuzz_gui_markup into the folder given as argv[1]: a width byte, a flags
// byte, then lines of markup.
#include <fstream>
#include <iostream>
#include <string>

namespace qorvex::fuzz_seeds::gui_markup {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds gui_markup FOLDER\n";
    return 1;
  }
  const std::string seeds[] = {
      // Log window lines, as AddLog builds them, wrapping.
      std::string("\x78\x01") +
          "[/COLOR=BLUE\\][/TEXT\\][20:15:02][/TEXT\\][/COLOR=RED\\][/TEXT\\] Script error in "
          "\"Gallery.qsc\": unknown identifier[/TEXT\\]\n"
          "[/COLOR=BLUE\\][/TEXT\\][20:15:03][/TEXT\\][/TEXT\\] Map loaded[/TEXT\\]\n",
      // Alignment, an unknown colour, an unclosed segment, right-aligned.
      std::string("\x40\x02") + "[/ALIGN=MIDDLE\\][/COLOR=PINK\\][/TEXT\\]centred[/TEXT\\][/TEXT\\]open\r\n"
                                "[/ALIGN=RIGHT\\]outside[/TEXT\\]  [/TEXT\\][/TEXT\\]   word[/TEXT\\]",
      // Nested tags and tags that form once another is cut out.
      std::string("\x20\x05") + "[/TEXT\\][/TEXT\\]inner[/TEXT\\][/TEXT\\]\n"
                                "[/TE[/COLOR=GREEN\\]XT\\]formed[/TE[/COLOR=GRAY\\]XT\\]\n"
                                "[/COL[/ALIGN=LEFT\\]OR=RED\\][/TEXT\\]late colour[/TEXT\\]\n"
                                "[/text\\]lower case[/text\\]\n",
      // A long word and a line packed with tags.
      std::string("\x10\x01") + "[/TEXT\\]" + std::string(120, 'q') + "[/TEXT\\]\n" +
          [] {
            std::string Packed;
            for (int i = 0; i < 200; ++i) Packed += "[/COLOR=RED\\][/TEXT\\]x[/TEXT\\]";
            return Packed;
          }()};
  int n = 0;
  for (const std::string& seed : seeds) {
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::gui_markup
