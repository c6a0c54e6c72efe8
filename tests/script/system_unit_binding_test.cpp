// Binding the System unit's host routines into a loaded program (BindDefaultFunctions) and
// calling one of them through the machine's checked argument cells.
#include "script/system_unit_binding.h"

#include <gtest/gtest.h>

#include "runtime_fixture.h"
#include "script/system_routines.h"
#include "script/value.h"

namespace qorvex {
namespace {

using test::Op;
namespace O = Opcode;
namespace T = ScriptType;

int32_t HandleOf(const char* name) {
  for (const TScriptHostRoutine& routine : SystemUnitHostRoutines()) {
    if (std::string(name) == routine.Name) return ScriptHostProcHandle(routine.Proc);
  }
  return 0;
}

class SystemUnitBinding : public test::RuntimeFixture {
 protected:
  // Unbound calex stubs 0..3, each a plain function without arguments, then the halt.
  void LoadStubs() {
    Load({Op(O::Calex, 1, 0, 0), Op(O::Calex, 1, 0, 0), Op(O::Calex, 1, 0, 0), Op(O::Calex, 1, 0, 0),
          test::kHalt});
    RunTime.ExternalMethods().Add("QorScript_Version", "System", 0);
    RunTime.ExternalMethods().Add("ROUND", "system", 1);
    RunTime.ExternalMethods().Add("Copy", "OtherUnit", 2);  // same name, another unit
    RunTime.ExternalMethods().Add("WriteLn", "System", 3);  // no such System routine
  }
  int32_t BoundHandle(int index) const { return RunTime.Instructions()[index].A; }
};

TEST_F(SystemUnitBinding, TableFollowsTheRoutineTableInOrder) {
  const auto routines = system_unit::SystemRoutines();
  ASSERT_EQ(SystemUnitHostRoutines().size(), routines.size());
  for (size_t i = 0; i < routines.size(); ++i) {
    EXPECT_STREQ(SystemUnitHostRoutines()[i].Name, routines[i].Name);
    EXPECT_NE(ScriptHostProcHandle(SystemUnitHostRoutines()[i].Proc), 0);
  }
}

TEST_F(SystemUnitBinding, CaseInsensitiveProgramBindsNamesInAnyCase) {
  LoadStubs();
  RunTime.BindDefaultFunctions(false);
  EXPECT_EQ(BoundHandle(0), HandleOf("QorScript_Version"));
  EXPECT_EQ(BoundHandle(1), HandleOf("Round"));
  EXPECT_EQ(BoundHandle(2), 0);
  EXPECT_EQ(BoundHandle(3), 0);
}

TEST_F(SystemUnitBinding, CaseSensitiveProgramBindsExactNamesOnly) {
  LoadStubs();
  RunTime.BindDefaultFunctions(true);
  EXPECT_EQ(BoundHandle(0), HandleOf("QorScript_Version"));
  EXPECT_EQ(BoundHandle(1), 0);
}

TEST_F(SystemUnitBinding, BoundRoutineWritesItsResultCell) {
  // Result slot (a string), return address, then the call of QorScript_Version.
  Load({Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Cardinal, 0), Op(O::Calex, 1, 0, 0), Op(O::Pops),
        test::SnapshotOp(), test::kHalt});
  RunTime.ExternalMethods().Add("QorScript_Version", "System", 2);
  RunTime.BindDefaultFunctions(false);
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  ASSERT_EQ(Log.Snapshots.size(), 1u);
  EXPECT_EQ(Log.Snapshots[0], "[0:10] \"0.96\" - ");
}

TEST_F(SystemUnitBinding, FailingRoutineIsARunTimeErrorOfTheScript) {
  // StrToInt('31 '): result integer, return address, the argument string.
  Load({Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0), Op(O::Ils, T::String, 0),
        Op(O::Calex, 1, 0, 1), test::kHalt},
       {"31 "});
  RunTime.ExternalMethods().Add("StrToInt", "System", 3);
  RunTime.BindDefaultFunctions(false);
  RunTime.Run();
  EXPECT_EQ(FirstError(), "Error in opr: calex '31 ' ist kein g\xFC" "ltiger Integerwert");
}

}  // namespace
}  // namespace qorvex
