// Which roots the binding units read: the roots a test installs, else the program's (the
// viewer's main window installs its own), else the defaults, which stand for no program.
#include <gtest/gtest.h>

#include <cstdint>

#include "scriptbindings/binding_roots.h"

namespace qorvex {
namespace {

class ModeRoots : public TScriptBindingRoots {
 public:
  explicit ModeRoots(int32_t Mode) : mode_(Mode) {}
  int32_t RenderMode() const override { return mode_; }

 private:
  int32_t mode_;
};

struct RootsCase {
  bool Installed;
  bool Program;
  int32_t Expected;
};

TEST(BindingRoots, InstalledRootsComeBeforeTheProgramsAndTheDefaultsAnswerWithoutEither) {
  ModeRoots InstalledRoots(3);
  ModeRoots ProgramRoots(4);
  for (const RootsCase& Case : {RootsCase{false, false, 0}, RootsCase{false, true, 4},
                                RootsCase{true, false, 3}, RootsCase{true, true, 3}}) {
    SetScriptBindingRoots(Case.Installed ? &InstalledRoots : nullptr);
    SetProgramBindingRoots(Case.Program ? &ProgramRoots : nullptr);
    EXPECT_EQ(ScriptBindingRoots().RenderMode(), Case.Expected)
        << "installed " << Case.Installed << ", program " << Case.Program;
  }
  SetScriptBindingRoots(nullptr);
  SetProgramBindingRoots(nullptr);
  EXPECT_EQ(ScriptBindingRoots().Engine(), nullptr);
  EXPECT_EQ(ScriptBindingRoots().MainWindow(), nullptr);
}

}  // namespace
}  // namespace qorvex
