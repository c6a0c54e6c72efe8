// Writes seeds for fuzz_viewer_config into the folder given as argv[1]: two 16-bit lengths, then
// "config.ini", "favorites.txt" and "lobbyserver.txt".
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

namespace qorvex::fuzz_seeds::viewer_config {

namespace {

// Packs three file texts into one input and writes three such inputs: one with many settings, one
// with all texts empty and one with odd paths, numbers and tags. Only the first two lengths are
// stored, so the lobby text is whatever follows them. An all-empty seed is therefore four zero
// bytes.
std::string Seed(const std::string& Config, const std::string& Favorites, const std::string& Lobby) {
  std::string Bytes;
  for (const size_t Size : {Config.size(), Favorites.size()}) {
    // Low byte first: a size of 300 becomes 2C 01. A text over 65535 bytes would lose its higher
    // bits here.
    Bytes += static_cast<char>(Size & 0xFF);
    Bytes += static_cast<char>((Size >> 8) & 0xFF);
  }
  return Bytes + Config + Favorites + Lobby;
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds viewer_config FOLDER\n";
    return 1;
  }
  const std::string seeds[] = {
      Seed("; settings\r\n[Player]\r\nName=QvxGamer\r\nSkin=Blue \r\nId=ABC\r\n"
           "[Video]\r\nFieldOfView=72,5\r\nNumberOfBots=1000000000\r\nLightTexQuality=NaN\r\n"
           "PostSceneEffect=3\r\n[Sound]\r\nVolume_GameSound=300\r\nHW_OuputType=1\r\n"
           "[KeyAssignment]\r\nJump_Key1=99999\r\n[WindowOptions]\r\nUseFullScreen=1\r\n"
           "WindowWidth=0\r\n",
           "<Name>First</Name><IP>10.0.0.1</IP><Port>7777</Port>\r\n<Name>No IP</Name>\r\n",
           "<Address>master.example</Address><Port>abc</Port>\r\nsecond line\r\n"),
      Seed("", "", ""),
      Seed("[Language]\r\nLastLanguage=..\\..\\x.lng\r\n[Video]\r\nGammaCorrection=1e308\r\n",
           "<Name>a<IP>b</Name><IP><Port>", "<Port>65536</Port>")};
  int n = 0;
  for (const std::string& seed : seeds) {
    // Binary mode keeps the bytes as they were counted, and the temporary stream closes its file
    // at the end of the statement.
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << seed;
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::viewer_config
