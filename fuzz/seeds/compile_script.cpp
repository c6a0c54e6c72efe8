// Writes small script units covering every construct as seeds for fuzz_compile_script.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace qorvex::fuzz_seeds::compile_script {

// Writes each source text of a fixed list to its own numbered file in the folder given as the one
// argument. Any other argument count ends with status 2 before a file is touched.
int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FOLDER\n";
    return 2;
  }
  // The last seed joins its units with '\0' characters added to a std::string; a NUL inside a
  // plain literal would end the text there, since the conversion stops at the first one.
  const std::vector<std::string> seeds{
      "unit T;\rvar i, n: integer;\rbegin\r for i := 1 to 10 do\r  case i of\r   2: continue;\r   5: break;\r"
      "  else n := n + i;\r  end;\rend.",
      "unit T;\rfunction F(a: integer; var b: string): integer;\rconst c: integer = 3;\r procedure G;\r begin\r"
      "  a := c;\r end;\rbegin\r G;\r result := a * 2 mod 5;\r if a > 1 then exit elseif a = 0 then b := 'x'"
      " else b := #65#66;\rend;\rvar s: string;\rbegin\r while F(1, s) <> 0 do repeat until 1;\rend.",
      "unit T;\r{$DEFINE A}{$IFDEF A}{$INCLUDE Self}{$ELSE}x{$ENDIF}\rtype C = class;\r C = class(C) public"
      " function Get: C; end;\rvar o: C;\rbegin\r o.Get.Get;\rend.",
      "unit T;\ruses T2, T3;\rprocedure E(x: single); external of object;\rbegin\r E(1.5E3 + $FF);\rend.",
      // Several units, NUL-separated: nested uses, a unit used twice, classes across units.
      std::string("unit T;\ruses A, B;\rvar r: TRoot;\rbegin\r r.Get(1).Leaf(2, 'x').Value;\rend.") + '\0' +
          "unit A;\ruses C;\rtype TLeaf = class;\r TRoot = class public function Get(i: integer): TLeaf; end;\r"
          " TLeaf = class(TRoot) public function Leaf(i: integer; s: string): TLeaf; procedure Value; end;\r"
          "begin\rend." + '\0' + "unit B;\ruses C, A;\rbegin\r c := Seven;\rend." + '\0' +
          "unit C;\rvar c: integer public;\rfunction Seven: integer;\rbegin\r result := 7;\rend;\rbegin\rend.",
  };
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    // The number is the position in the list, so the five texts become seed0 to seed4, and a rerun
    // overwrites them. The stream doesn't create the folder, which must exist. Binary mode keeps
    // the bytes as they are on every platform.
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
    out << seeds[i];
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::compile_script
