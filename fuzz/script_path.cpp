// Resolves arbitrary bytes as a script's file name and as a folder browser's search against a
// fixed script folder R with escapes planted in it and a sibling folder outside, with and
// without the component-wise fallback. Every file that opens lies beneath R's real path, or is
// the map file opened for reading. MatchWildcard agrees with a memoised reference.
//
// Input: a flags byte (bit 0 fallback, bits 1-2 access), the name's length, the name, then the
// rest as a pattern matched against the name (both cut to 64 bytes).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/wildcard_match.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/classes/folder_browser.h"
#include "scriptbindings/classes/script_files.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::fuzz_target::script_path {

namespace {

using namespace qorvex;
namespace fs = std::filesystem;

void Require(bool Holds) {
  if (!Holds) std::abort();
}

class TMapRoots : public TScriptBindingRoots {
 public:
  std::string Name;
  std::string LevelFileName() const override { return Name; }
};

struct TFixture {
  fs::path Top;
  fs::path R;
  fs::path Map;
  TMapRoots Roots;
};

void Write(const fs::path& Path, std::string_view Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

TFixture& Fixture() {
  static TFixture* Made = [] {
    auto* F = new TFixture;
    std::string Template = (fs::temp_directory_path() / "script_path_XXXXXX").string();
    Require(mkdtemp(Template.data()) != nullptr);
    F->Top = fs::canonical(Template);
    const fs::path& Top = F->Top;
    std::atexit([] {
      std::error_code Ignored;
      fs::remove_all(Fixture().Top, Ignored);
    });
    F->R = Top / "R";
    F->Map = Top / "maps" / "Gallery 1.qMp";
    fs::create_directories(F->R / "sub");
    fs::create_directories(Top / "outside");
    fs::create_directories(F->Map.parent_path());
    Write(F->R / "a.txt", "a");
    Write(F->R / "sub" / "b.txt", "b");
    Write(Top / "outside" / "secret.txt", "secret");
    Write(F->Map, "map");
    mkfifo((F->R / "pipe").c_str(), 0644);
    fs::create_directory_symlink("sub", F->R / "in");
    fs::create_directory_symlink("..", F->R / "sub" / "up");
    fs::create_directory_symlink("../..", F->R / "sub" / "up2");
    fs::create_directory_symlink("../outside", F->R / "out");
    fs::create_symlink(Top / "outside" / "secret.txt", F->R / "abs");
    F->Roots.Name = SystemPath(F->Map);
    SetScriptBindingRoots(&F->Roots);
    ScriptFileSandbox().SetTestRoot(SystemPath(F->R) + "\\");
    // A pattern of 200 stars against a 255-byte name is answered at once.
    const auto Start = std::chrono::steady_clock::now();
    Require(!MatchWildcard(std::string(200, '*') + "b", std::string(255, 'a')));
    Require(std::chrono::steady_clock::now() - Start < std::chrono::milliseconds(20));
    return F;
  }();
  return *Made;
}

// The plain definition, memoised: 0 unknown, 1 no, 2 yes.
bool Reference(const std::string& P, const std::string& N, size_t I, size_t J,
               std::vector<uint8_t>& Memo) {
  uint8_t& Known = Memo[I * (N.size() + 1) + J];
  if (Known != 0) return Known == 2;
  bool Result = false;
  if (I == P.size()) {
    Result = J == N.size();
  } else if (P[I] == '*') {
    Result = Reference(P, N, I + 1, J, Memo) || (J < N.size() && Reference(P, N, I, J + 1, Memo));
  } else if (J < N.size() && (P[I] == '?' || P[I] == N[J])) {
    Result = Reference(P, N, I + 1, J + 1, Memo);
  }
  Known = Result ? 2 : 1;
  return Result;
}

bool ReferenceMatch(std::string_view Pattern, std::string_view Name) {
  if (Pattern == "*.*") return true;
  const std::string P = LowerCase1252(Pattern);
  const std::string N = LowerCase1252(Name);
  std::vector<uint8_t> Memo((P.size() + 1) * (N.size() + 1));
  return Reference(P, N, 0, 0, Memo);
}

constexpr TScriptFileAccess kAccesses[] = {TScriptFileAccess::Read, TScriptFileAccess::Write,
                                           TScriptFileAccess::ReadWrite, TScriptFileAccess::Create};

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  TFixture& F = Fixture();
  if (Size < 2) return 0;
  const uint8_t Flags = Data[0];
  const size_t NameLength = std::min<size_t>(Data[1], Size - 2);
  const std::string Name(reinterpret_cast<const char*>(Data + 2), NameLength);
  const std::string Pattern(reinterpret_cast<const char*>(Data + 2 + NameLength),
                            Size - 2 - NameLength);

  TScriptFileSandbox& Sandbox = ScriptFileSandbox();
  Sandbox.ForceFallback((Flags & 1) != 0);
  const TScriptFileAccess Access = kAccesses[(Flags >> 1) & 3];
  {
    const TScriptFileOpen Open = Sandbox.OpenFile(Name, Access);
    if (Open.File != nullptr) {
      const fs::path Real = fs::read_symlink("/proc/self/fd/" + std::to_string(Open.File->Fd()));
      if (Real == F.Map) {
        Require(Open.File->ReadOnly() && Access == TScriptFileAccess::Read);
      } else {
        const std::string Inside = F.R.string() + "/";
        Require(Real.string().compare(0, Inside.size(), Inside) == 0);
        if (Open.Created) {
          unlink(Real.c_str());
          Sandbox.Refund(Open.File->Root(), 0, 1);
        }
      }
    }
  }
  {
    script_classes::TFolderBrowser Browser;
    if (Browser.FindFirst(Name, 0x3F)) {
      do {
        Require(!Browser.FileName().empty());
      } while (Browser.FindNext());
    }
  }
  const std::string ShortName = Name.substr(0, 64);
  const std::string ShortPattern = Pattern.substr(0, 64);
  Require(MatchWildcard(ShortPattern, ShortName) == ReferenceMatch(ShortPattern, ShortName));
  return 0;
}

}  // namespace qorvex::fuzz_target::script_path
