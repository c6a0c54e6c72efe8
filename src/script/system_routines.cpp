/*
 * Binds the names of the System unit's routines to native code. Each entry of a constant table
 * pairs a name with a function that reads its arguments by index from the call, runs a string,
 * number, mathematics or date routine, and stores the outcome back through the call. Entries made
 * by SingleRoutine also carry the bare float function, which gives the same result without a call
 * object. The table itself never changes; what varies between calls comes from the regional
 * settings, the random generator and the local clock. SystemRoutines hands the table out as a span
 * of fixed size.
 */
#include "script/system_routines.h"

#include <array>
#include <cmath>

#include "core/integer_text.h"
#include "core/local_clock.h"
#include "core/random_generator.h"
#include "core/text_trim.h"
#include "platform/text_encoding.h"
#include "script/date_time.h"
#include "script/date_time_text.h"
#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "script/script_error.h"
#include "script/string_routines.h"
#include "script/system_math.h"

// A build may name its author and copyright holder.
#ifndef QORVEX_SCRIPT_ENGINE_AUTHOR
#define QORVEX_SCRIPT_ENGINE_AUTHOR "The Qorvex developers"
#endif
#ifndef QORVEX_SCRIPT_ENGINE_COPYRIGHT
// Used only when the build defines no text of its own. A replacement must be able to initialise a
// const char*, as a quoted literal does.
#define QORVEX_SCRIPT_ENGINE_COPYRIGHT "Copyright (c) The Qorvex developers"
#endif

namespace qorvex::system_unit {

// QorScript_VersionF returns the same version as the separate literal 0.96f in the table, so the
// two have to be changed together.
const char* const kScriptEngineVersion = "0.96";
const char* const kScriptEngineAuthor = QORVEX_SCRIPT_ENGINE_AUTHOR;
const char* const kScriptEngineName = "Qorvex Script Engine";
const char* const kScriptEngineCopyright = QORVEX_SCRIPT_ENGINE_COPYRIGHT;

namespace {

using Call = TSystemRoutineCall;

// A single argument widened to extended, where every computation on singles happens.
long double Extended(Call& call, int index) { return call.Single(index); }

// Storing an extended result into a single cell rounds to nearest.
void ResultSingle(Call& call, long double value) { call.SetResultSingle(static_cast<float>(value)); }

// TDateTime cells are singles; the calendar works on their exact double value.
double DateTimeArg(Call& call, int index) { return call.Single(index); }

// A single has 24 significant bits, so near day 45000 neighbouring values lie 1/256 day apart,
// which is 337.5 seconds. A date and time stored together is rounded to that step, while a time of
// day alone stays much finer.
void ResultDateTime(Call& call, double value) { call.SetResultSingle(static_cast<float>(value)); }

// Script booleans are returned as a byte that is exactly 1 or 0.
void ResultBoolean(Call& call, bool value) { call.SetResultByte(value ? 1 : 0); }

// The routine of one single argument whose result is Function of it (TSystemRoutine::Single).
template <float (*Function)(float)>
constexpr TSystemRoutine SingleRoutine(const char* name) {
  // Function is a template argument, so the lambda needs no capture. The call form and the bare
  // pointer run the same function and therefore cannot give different results.
  return {name, [](Call& c) { c.SetResultSingle(Function(c.Single(0))); }, Function};
}

// Function computed in extended and rounded to single.
template <long double (*Function)(long double)>
float Rounded(float x) {
  // The float argument widens to long double without loss, so the only narrowing is this one at
  // the end. The result has the float(float) shape that SingleRoutine expects, hence the nesting
  // SingleRoutine<Rounded<Sin>>.
  return static_cast<float>(Function(x));
}

// A square root or a square computed in extended and rounded to single is what the single
// operation gives: a single's square is exact in extended, and extended's precision is more than
// twice a single's plus two bits, so rounding a square root twice gives the correctly rounded one.
float SquareRoot(float x) { return std::sqrt(x); }
float Square(float x) { return x * x; }

// Shared by the three date and time routines whose names end in Def. The parser has to return
// something that tests false on failure and otherwise holds the value; text it rejects gives
// argument 1, the caller's default, instead of an error. The default is a single already and is
// passed on unrounded.
template <typename TryParse>
void ParseDateTimeOrDefault(Call& call, TryParse parse) {
  const auto parsed = parse(call.String(0), RegionalSettings());
  call.SetResultSingle(parsed ? static_cast<float>(*parsed) : call.Single(1));
}

// Argument 0 is the date being decoded, so the outputs start at 1. DecodeDate and DecodeDateFully
// both use this, which keeps the order year, month, day the same in the two.
void SetDecodedDate(Call& call, const TDecodedDate& date) {
  call.SetWord(1, date.Year);
  call.SetWord(2, date.Month);
  call.SetWord(3, date.Day);
}

// Argument indexes count from 0. A routine that takes one single and returns a single goes in
// through SingleRoutine, so that it has the bare function too; other signatures need a lambda that
// picks the matching accessors, such as Round, which returns an integer, or Power, which takes two
// singles. The array takes its size from the entries, so adding or removing one also means
// changing kSystemRoutineCount.
const TSystemRoutine kRoutines[] = {
    {"QorScript_Version", [](Call& c) { c.SetResultString(kScriptEngineVersion); }},
    {"QorScript_VersionF", [](Call& c) { c.SetResultSingle(0.96f); }},
    {"QorScript_Author", [](Call& c) { c.SetResultString(kScriptEngineAuthor); }},
    {"QorScript_Name", [](Call& c) { c.SetResultString(kScriptEngineName); }},
    {"QorScript_Copyright", [](Call& c) { c.SetResultString(kScriptEngineCopyright); }},
    {"QorScript_GetInfo",
     [](Call& c) {
       c.VarString(0) = kScriptEngineVersion;
       c.VarString(1) = kScriptEngineAuthor;
       c.VarString(2) = kScriptEngineName;
       c.VarString(3) = kScriptEngineCopyright;
     }},
    {"Ord", [](Call& c) { c.SetResultByte(Ord(c.String(0))); }},
    {"Chr", [](Call& c) { c.SetResultString(Chr(c.Byte(0))); }},
    {"UpperCase", [](Call& c) { c.SetResultString(UpperCaseAscii(c.String(0))); }},
    {"LowerCase", [](Call& c) { c.SetResultString(LowerCaseAscii(c.String(0))); }},
    {"Copy", [](Call& c) { c.SetResultString(Copy(c.String(0), c.Integer(1), c.Integer(2))); }},
    {"Delete",
     [](Call& c) {
       const int32_t startPos = c.Integer(1);
       const int32_t count = c.Integer(2);
       // Edits the caller's string through the reference and stores no result; a start outside the
       // string leaves it as it was.
       Delete(c.VarString(0), startPos, count);
     }},
    {"Insert",
     [](Call& c) {
       const std::string source = c.String(0);  // copied first: a crafted program may pass S twice
       const int32_t index = c.Integer(2);
       // Insert takes its source as a view, so the copy has to live until the call returns; a view
       // into the string being changed could be left dangling when that string grows. With "ab"
       // passed for both and index 2, the result is "aabb".
       Insert(source, c.VarString(1), index);
     }},
    {"DupeString", [](Call& c) { c.SetResultString(DupeString(c.String(0), c.Integer(1))); }},
    {"ReverseString", [](Call& c) { c.SetResultString(ReverseString(c.String(0))); }},
    {"IsDelimiter", [](Call& c) { ResultBoolean(c, IsDelimiter(c.String(0), c.String(1), c.Integer(2))); }},
    {"LastDelimiter", [](Call& c) { c.SetResultInteger(LastDelimiter(c.String(0), c.String(1))); }},
    {"LeftStr", [](Call& c) { c.SetResultString(LeftStr(c.String(0), c.Integer(1))); }},
    {"Length", [](Call& c) { c.SetResultInteger(static_cast<int32_t>(c.String(0).size())); }},
    {"Pos", [](Call& c) { c.SetResultInteger(Pos(c.String(0), c.String(1))); }},
    {"Trim", [](Call& c) { c.SetResultString(Trim(c.String(0))); }},
    {"TrimLeft", [](Call& c) { c.SetResultString(TrimLeft(c.String(0))); }},
    {"TrimRight", [](Call& c) { c.SetResultString(TrimRight(c.String(0))); }},
    {"IntToStr", [](Call& c) { c.SetResultString(IntToStr(c.Integer(0))); }},
    {"StrToInt", [](Call& c) { c.SetResultInteger(StrToInt(c.String(0))); }},
    {"StrToIntDef", [](Call& c) { c.SetResultInteger(qorvex::StrToIntDef(c.String(0), c.Integer(1))); }},
    {"FloatToStr", [](Call& c) { c.SetResultString(FloatToStr(Extended(c, 0), RegionalSettings())); }},
    {"FloatToStrF",
     [](Call& c) {
       // Only the low byte of the format code counts.
       const auto format = static_cast<uint8_t>(c.Integer(1));
       // A format code of 258 arrives here as 2.
       c.SetResultString(FloatToStrF(Extended(c, 0), format, c.Integer(2), c.Integer(3), RegionalSettings()));
     }},
    {"StrToFloat", [](Call& c) { c.SetResultSingle(StrToFloat(c.String(0), RegionalSettings())); }},
    {"StrToFloatDef",
     [](Call& c) { c.SetResultSingle(TryStrToFloat(c.String(0), RegionalSettings()).value_or(c.Single(1))); }},
    SingleRoutine<Rounded<Sin>>("Sin"),
    SingleRoutine<Rounded<Cos>>("Cos"),
    SingleRoutine<Rounded<Tan>>("Tan"),
    SingleRoutine<Rounded<ArcSin>>("ArcSin"),
    SingleRoutine<Rounded<ArcCos>>("ArcCos"),
    SingleRoutine<Rounded<ArcTan>>("ArcTan"),
    {"SinCos",
     [](Call& c) {
       // The angle is read once, before either output is written. Should an output share the
       // angle's cell, the cosine is still taken of the original angle and not of the sine just
       // stored.
       const long double theta = Extended(c, 0);
       c.SetSingle(1, static_cast<float>(Sin(theta)));
       c.SetSingle(2, static_cast<float>(Cos(theta)));
     }},
    {"Power", [](Call& c) { ResultSingle(c, Power(Extended(c, 0), Extended(c, 1))); }},
    {"IntPower", [](Call& c) { ResultSingle(c, IntPower(Extended(c, 0), c.Integer(1))); }},
    SingleRoutine<SquareRoot>("Sqrt"),
    SingleRoutine<Square>("Sqr"),
    {"Round", [](Call& c) { c.SetResultInteger(Round(Extended(c, 0))); }},
    SingleRoutine<Rounded<Int>>("Int"),
    SingleRoutine<Rounded<Frac>>("Frac"),
    {"Trunc", [](Call& c) { c.SetResultInteger(Trunc(Extended(c, 0))); }},
    {"ToFloat", [](Call& c) { c.SetResultSingle(static_cast<float>(c.Integer(0))); }},
    // Rounding the fraction to single can give exactly 1.0 for the highest seeds.
    {"Random", [](Call& c) { c.SetResultSingle(static_cast<float>(RandomGenerator.NextFraction())); }},
    {"RandomRange",
     [](Call& c) {
       // The range is passed on as its unsigned bit pattern, so -1 asks for a bound of 4294967295.
       // A drawn number of 2^31 or more turns negative on the way back: 4294967290 becomes -6.
       const auto below = RandomGenerator.NextBelow(static_cast<uint32_t>(c.Integer(0)));
       c.SetResultInteger(static_cast<int32_t>(below));
     }},
    {"DecodeDateFully",
     [](Call& c) {
       // Decoded into a local before any output is written, so an output that shares the date's
       // cell cannot disturb the rest. The weekday follows the date in argument 4, and the
       // leap-year flag is the routine's result.
       const TDecodedDate date = DecodeDateFully(DateTimeArg(c, 0));
       SetDecodedDate(c, date);
       c.SetWord(4, date.DayOfWeek);
       ResultBoolean(c, date.LeapYear);
     }},
    {"DecodeDate", [](Call& c) { SetDecodedDate(c, DecodeDateFully(DateTimeArg(c, 0))); }},
    {"DecodeTime",
     [](Call& c) {
       // One decoding supplies all four outputs, so hour, minute, second and millisecond belong to
       // the same instant.
       const TDecodedTime time = DecodeTime(DateTimeArg(c, 0));
       c.SetWord(1, time.Hour);
       c.SetWord(2, time.Min);
       c.SetWord(3, time.Sec);
       c.SetWord(4, time.MSec);
     }},
    {"EncodeDate", [](Call& c) { ResultDateTime(c, EncodeDate(c.Word(0), c.Word(1), c.Word(2))); }},
    {"EncodeTime", [](Call& c) { ResultDateTime(c, EncodeTime(c.Word(0), c.Word(1), c.Word(2), c.Word(3))); }},
    {"DateTimeToStr", [](Call& c) { c.SetResultString(DateTimeToStr(DateTimeArg(c, 0), RegionalSettings())); }},
    {"DateToStr", [](Call& c) { c.SetResultString(DateToStr(DateTimeArg(c, 0), RegionalSettings())); }},
    {"TimeToStr", [](Call& c) { c.SetResultString(TimeToStr(DateTimeArg(c, 0), RegionalSettings())); }},
    {"StrToDateTimeDef", [](Call& c) { ParseDateTimeOrDefault(c, TryStrToDateTime); }},
    {"StrToDateTime", [](Call& c) { ResultDateTime(c, StrToDateTime(c.String(0), RegionalSettings())); }},
    {"StrToDateDef", [](Call& c) { ParseDateTimeOrDefault(c, TryStrToDate); }},
    {"StrToDate", [](Call& c) { ResultDateTime(c, StrToDate(c.String(0), RegionalSettings())); }},
    {"StrToTimeDef", [](Call& c) { ParseDateTimeOrDefault(c, TryStrToTime); }},
    {"StrToTime", [](Call& c) { ResultDateTime(c, StrToTime(c.String(0), RegionalSettings())); }},
    {"FormatDateTime",
     [](Call& c) { c.SetResultString(FormatDateTime(c.String(0), DateTimeArg(c, 1), RegionalSettings())); }},
    {"GetNow", [](Call& c) { ResultDateTime(c, LocalNow()); }},
    {"GetDate", [](Call& c) { ResultDateTime(c, std::trunc(LocalNow())); }},
    {"GetTime",
     [](Call& c) {
       // The clock is read once. With two readings around midnight, the whole day of the second
       // could be subtracted from the first, giving a small negative time. The subtraction is done
       // in double, before the rounding to single, so the time keeps the precision that GetNow
       // loses to the day number: 45000.25 gives 0.25, six in the morning.
       const double now = LocalNow();
       ResultDateTime(c, now - std::trunc(now));
     }},
};
// Stops the build when an entry is added or removed without updating the count.
static_assert(std::size(kRoutines) == kSystemRoutineCount);

}  // namespace

// The span refers to static storage, so it stays valid for the whole run and nothing is copied.
// Its order is that of kRoutines; moving an entry changes the index at which a caller finds it.
std::span<const TSystemRoutine, kSystemRoutineCount> SystemRoutines() {
  return std::span<const TSystemRoutine, kSystemRoutineCount>(kRoutines);
}

}  // namespace qorvex::system_unit
