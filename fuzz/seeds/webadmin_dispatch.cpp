// Writes the seeds of fuzz_webadmin_dispatch: each page kind the dispatch tells apart, logged in
// (first byte 1, with the fixed session cookie and form token) and not, and the forms of the map
// and settings pages.
#include <string>
#include <vector>

#include "seed_files.h"

namespace qorvex::fuzz_seeds::webadmin_dispatch {

// Builds complete HTTP requests as text and writes each one twice, with first byte 0 and with
// first byte 1, then all of them joined in a last seed. Every request carries the same cookie, so
// the two seeds of a pair differ only in the first byte. Forms name the fixed token, a wrong one
// or none.
int Main(int argc, char** argv) {
  const std::string Cookie = "Cookie: session=" + std::string(43, 'S') + "\r\n";
  const std::string Token = std::string(43, 'F');
  const auto Get = [&Cookie](const std::string& Page) {
    // Cookie brings its own line end, so the last CRLF forms the empty line that ends the headers.
    return "GET /" + Page + " HTTP/1.1\r\n" + Cookie + "\r\n";
  };
  const auto Post = [&Cookie](const std::string& Page, const std::string& Data) {
    return "POST /" + Page + " HTTP/1.1\r\n" + Cookie + "Content-Length: " +
           std::to_string(Data.size()) + "\r\n\r\n" + Data;
  };
  const std::vector<std::string> Requests = {
      Get(""),
      Get("index.html?x"),
      Get("main.html?x"),
      Get("data/css/luna/tab.css"),
      Get("data/%2e%2e/x.js"),
      Get("logout.html?csrf=" + Token),
      Post("logout.html", "csrf=" + Token),
      Post("logout.html", "csrf=wrong"),
      Post("login.html", "csrf=" + Token + "&username=admin&password=Fuzz-Password-9"),
      Post("login.html", "csrf=" + Token + "&username=admin&password=wrong"),
      Post("login.html", "csrf=" + Token + "&username=+&password=x"),
      Post("login.html", "csrf=expired&username=admin&password=Fuzz-Password-9"),
      // A second correct login: the first session ends, the second reaches the pages.
      Post("login.html", "csrf=" + Token + "&username=admin&password=Fuzz-Password-9") +
          Get("main.html") + Post("login.html", "username=admin&password=Fuzz-Password-9"),
      Post("settings.html?Server", "csrf=" + Token + "&servername=x"),
      Get("console.html?Clear&csrf=" + Token),
      Post("console.html?Clear", "csrf=" + Token),
      Get("players.html"),
      Post("statistics.html?PerMonth", "csrf=" + Token + "&selectedmonth=2&selectedyear=2025"),
      Get("dynamicImage.jpg?PerDay&Month=2&Year=2008"),
      Get("dynamicImage.jpg?PerYear&YearCount=-3"),
      Get("map.html"),
      Post("map.html", "csrf=" + Token + "&newmap=User.qMp"),
      Post("map.html", "csrf=" + Token + "&newmap=..%2FOutside.qMp"),
      Post("map.html?Gallery", "csrf=" + Token + "&newgallery=sub%5Cg.qtp"),
      Post("map.html?Gallery", "csrf=" + Token + "&newgallery=..%5COutside.qtp"),
      Get("settings.html?Game"),
      Post("settings.html?Server", "csrf=" + Token +
                                       "&servername=Name&maxplayers=12&maxconnections=+7+&"
                                       "news=News&nichchange=1&filesdownload=1"),
      Post("settings.html?Game", "csrf=" + Token + "&groundforce=-2.5e1&gamespeed=150&password=pw"),
  };
  std::vector<std::string> Seeds;
  std::string All;
  for (const std::string& Request : Requests) {
    // The count and character form is needed because a "\0" literal would make an empty string.
    // The request at position N, from 0, becomes seed 2N here and seed 2N + 1 below.
    Seeds.push_back(std::string(1, '\0') + Request);
    Seeds.push_back(std::string(1, '\1') + Request);
    // Added without the first byte, which belongs once at the start of an input and not between
    // requests.
    All += Request;
  }
  // The 28 entries make 56 seeds, so this joined one is seed56.
  Seeds.push_back(std::string(1, '\1') + All);
  return fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::webadmin_dispatch
