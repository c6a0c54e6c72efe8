// The 66 host routines of the script unit "System", as a table in the order the unit declares
// them.
//
// Each routine reads its arguments and writes its var parameters and result through a
// TSystemRoutineCall, which the binding supplies over the cells of a running program (and tests
// over plain cells). The call checks every access, so a routine bound to an external whose
// declaration does not match reads nothing outside its cells; it raises EQorScriptError instead.
// Routines compute on singles in extended precision and round to single when they store, and
// take regional conventions from RegionalSettings().
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qorvex::system_unit {

// Argument indexes count from 0 in declaration order.
class TSystemRoutineCall {
 public:
  virtual ~TSystemRoutineCall() = default;

  virtual uint8_t Byte(int index) = 0;
  virtual uint16_t Word(int index) = 0;
  virtual int32_t Integer(int index) = 0;
  virtual float Single(int index) = 0;
  virtual const std::string& String(int index) = 0;

  // var parameters
  virtual void SetWord(int index, uint16_t value) = 0;
  virtual void SetSingle(int index, float value) = 0;
  virtual std::string& VarString(int index) = 0;

  virtual void SetResultByte(uint8_t value) = 0;
  virtual void SetResultInteger(int32_t value) = 0;
  virtual void SetResultSingle(float value) = 0;
  virtual void SetResultString(std::string value) = 0;
};

struct TSystemRoutine {
  const char* Name;  // the script name
  void (*Run)(TSystemRoutineCall& call);
  // A routine of one single argument whose single result depends on nothing else: the result for
  // argument x, which Run stores. Callers holding the argument as a number may compute the result
  // with it, without a call's cells.
  float (*Single)(float x) = nullptr;
};

inline constexpr size_t kSystemRoutineCount = 66;

std::span<const TSystemRoutine, kSystemRoutineCount> SystemRoutines();

// The texts of QorScript_Version, QorScript_Author, QorScript_Name and QorScript_Copyright.
extern const char* const kScriptEngineVersion;
extern const char* const kScriptEngineAuthor;
extern const char* const kScriptEngineName;
extern const char* const kScriptEngineCopyright;

// The script language's version text, as the credits page and the error report show it.
inline const char* ScriptLanguageVersion() { return kScriptEngineVersion; }

}  // namespace qorvex::system_unit
