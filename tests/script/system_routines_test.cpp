/*
 * Runs the table of script system routines on plain cells and compares the outcome bit for bit. A
 * RoutineCase names a routine and gives its arguments; FindRoutine looks up the entry, TCellCall
 * holds the cells, Run reads them and writes var arguments and the result, and SameCell judges
 * each cell. The local clock, the random generator and the regional settings are shared state: the
 * fixture fixes clock and seed before each case, and tests that change the clock or the settings
 * reset them at the end. Later tests chain calls by passing one Result on as the next argument.
 */
#include "script/system_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include "core/local_clock.h"
#include "core/random_generator.h"
#include "script/date_time.h"
#include "script/regional_settings.h"
#include "script/script_error.h"
#include "script/system_math.h"

namespace qorvex::system_unit {
namespace {

// What a cell holds: byte/boolean, word, integer, single or string; monostate for "no result".
using Cell = std::variant<std::monostate, uint8_t, uint16_t, int32_t, float, std::string>;

// The kinds must agree first, so word 1 differs from integer 1. Floats are then compared by their
// bytes, which tells -0.0 from 0.0, except that any NaN matches any other; the variant's own ==
// would get both cases the other way round.
bool SameCell(const Cell& a, const Cell& b) {
  if (a.index() != b.index()) return false;
  if (const float* x = std::get_if<float>(&a)) {
    const float y = std::get<float>(b);
    return (std::isnan(*x) && std::isnan(y)) || std::memcmp(x, &y, sizeof y) == 0;
  }
  return a == b;
}

std::string Describe(const Cell& cell) {
  // One overload per kind puts the kind into the failure message, so byte 65 and integer 65 can be
  // told apart. A byte goes through std::to_string and prints as a number, not as a character.
  struct {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(uint8_t v) const { return "byte " + std::to_string(v); }
    std::string operator()(uint16_t v) const { return "word " + std::to_string(v); }
    std::string operator()(int32_t v) const { return "integer " + std::to_string(v); }
    std::string operator()(float v) const { return "single " + std::to_string(v); }
    std::string operator()(const std::string& v) const { return "string \"" + v + "\""; }
  } visitor;
  return std::visit(visitor, cell);
}

// Plain cells checked like the machine's: a wrong index or kind raises a script error.
class TCellCall : public TSystemRoutineCall {
 public:
  // Takes the cells by value, so a routine that writes to its arguments changes this copy and the
  // case row stays intact for the comparison afterwards.
  explicit TCellCall(std::vector<Cell> args) : Args(std::move(args)) {}

  std::vector<Cell> Args;
  // Starts as monostate and stays so unless a SetResult method is called, which is how a procedure
  // is told from a function.
  Cell Result;

  uint8_t Byte(int index) override { return Get<uint8_t>(index); }
  uint16_t Word(int index) override { return Get<uint16_t>(index); }
  int32_t Integer(int index) override { return Get<int32_t>(index); }
  float Single(int index) override { return Get<float>(index); }
  const std::string& String(int index) override { return Get<std::string>(index); }
  // Writing goes through Get as well, so a var argument must already hold a cell of the right
  // kind. Callers therefore pass placeholders such as W(9), and a write cannot change the kind.
  void SetWord(int index, uint16_t value) override { Get<uint16_t>(index) = value; }
  void SetSingle(int index, float value) override { Get<float>(index) = value; }
  std::string& VarString(int index) override { return Get<std::string>(index); }
  // Here the setter decides the kind of Result, so a routine that calls the wrong one fails in
  // SameCell even if the number is right.
  void SetResultByte(uint8_t value) override { Result = value; }
  void SetResultInteger(int32_t value) override { Result = value; }
  void SetResultSingle(float value) override { Result = value; }
  void SetResultString(std::string value) override { Result = std::move(value); }

 private:
  template <typename T>
  T& Get(int index) {
    // The range check comes before the element access; std::get_if then yields null when the cell
    // holds another kind. Indexes count from 0.
    if (index < 0 || index >= static_cast<int>(Args.size())) throw EQorScriptError("no argument");
    T* cell = std::get_if<T>(&Args[index]);
    if (!cell) throw EQorScriptError("wrong argument kind");
    return *cell;
  }
};

// Matches the name exactly, including case, and gives nullptr when there is no such entry.
const TSystemRoutine* FindRoutine(const std::string& name) {
  for (const TSystemRoutine& routine : SystemRoutines()) {
    if (name == routine.Name) return &routine;
  }
  return nullptr;
}

// With Error set, the call must throw that message, and Result and ArgsAfter are not looked at.
struct RoutineCase {
  const char* Name;
  std::vector<Cell> Args;
  Cell Result;                   // monostate for procedures
  std::vector<Cell> ArgsAfter;   // empty: the arguments stay as they were
  const char* Error = nullptr;   // the message of a failing call
};

// GoogleTest uses this to print the parameter, so a failing case shows the routine's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const RoutineCase& c) { return out << c.Name; }

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// A day count plus a fraction of a day, kept in double so that 13:00 is not yet rounded to single.
// It must stay above kCases, whose GetNow row reads it while being initialized.
const double kClock = EncodeDate(2026, 12, 14) + EncodeTime(13, 0, 0, 0);

using S = std::string;
using W = uint16_t;
using B = uint8_t;

class SystemRoutineTest : public testing::TestWithParam<RoutineCase> {
 protected:
  // Runs before every row, so the clock and random rows do not depend on which cases ran earlier.
  // From this seed the next one is 0xFFFFFFFF * 134775813 + 1 modulo 2^32 = 4160191484, the value
  // behind the Random and RandomRange rows.
  void SetUp() override {
    SetLocalClock([] { return kClock; });
    RandomGenerator.SetSeed(0xFFFFFFFFu);
  }
  void TearDown() override { SetLocalClock(nullptr); }
};

TEST_P(SystemRoutineTest, Runs) {
  const RoutineCase& c = GetParam();
  const TSystemRoutine* routine = FindRoutine(c.Name);
  // Stops here on an unknown name, before the pointer is used.
  ASSERT_NE(routine, nullptr);
  TCellCall call(c.Args);
  if (c.Error) {
    try {
      routine->Run(call);
      FAIL() << "no error";
    } catch (const EQorScriptError& error) {
      EXPECT_STREQ(error.what(), c.Error);
    }
    return;
  }
  routine->Run(call);
  EXPECT_TRUE(SameCell(call.Result, c.Result)) << Describe(call.Result) << " instead of " << Describe(c.Result);
  // When a row lists no changed arguments, the originals are compared, so routines that should
  // only read are also checked for unwanted writes.
  const std::vector<Cell>& after = c.ArgsAfter.empty() ? c.Args : c.ArgsAfter;
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(SameCell(call.Args[i], after[i]))
        << "argument " << i << ": " << Describe(call.Args[i]) << " instead of " << Describe(after[i]);
  }
}

// Each row gives name, arguments, result, arguments afterwards and, for failures, the message.
// Plain int literals become integer cells; W and B are needed for word and byte. In RandomRange
// the new seed is multiplied by the bound and the top 32 of 64 bits are kept: 4160191484 * 10 /
// 2^32 is 9.69, hence 9. Bound -1 counts as 4294967295 and gives 4160191483, which reads as
// -134775813 when signed. DecodeTime uses the size of the fraction, so -1.25 means a quarter day,
// 6:00.
const RoutineCase kCases[] = {
    {"QorScript_Version", {}, S("0.96"), {}},
    {"QorScript_VersionF", {}, 0.96f, {}},
    {"QorScript_Author", {}, S(kScriptEngineAuthor), {}},
    {"QorScript_Name", {}, S("Qorvex Script Engine"), {}},
    {"QorScript_Copyright", {}, S(kScriptEngineCopyright), {}},
    {"QorScript_GetInfo", {S(), S("x"), S(), S()}, {},
     {S("0.96"), S(kScriptEngineAuthor), S("Qorvex Script Engine"), S(kScriptEngineCopyright)}},
    {"Ord", {S("")}, B(0), {}},
    {"Ord", {S("\xE9x")}, B(233), {}},
    {"Chr", {B(0)}, S(1, '\0'), {}},
    {"Chr", {B(65)}, S("A"), {}},
    {"UpperCase", {S("ab\xE9z")}, S("AB\xE9Z"), {}},
    {"LowerCase", {S("AB\xC9Z")}, S("ab\xC9z"), {}},
    {"Copy", {S("abc"), 0, 2}, S("ab"), {}},
    {"Copy", {S("abc"), 4, 2}, S(""), {}},
    {"Copy", {S("abc"), 2, kMaxInt}, S("bc"), {}},
    {"Delete", {S("abc"), 0, 1}, {}, {}},
    {"Delete", {S("abc"), 2, kMaxInt}, {}, {S("a"), 2, kMaxInt}},
    {"Insert", {S("X"), S("abc"), 100}, {}, {S("X"), S("abcX"), 100}},
    {"Insert", {S("X"), S("abc"), 0}, {}, {S("X"), S("Xabc"), 0}},
    {"DupeString", {S("ab"), 3}, S("ababab"), {}},
    {"DupeString", {S("ab"), -3}, S(""), {}},
    {"DupeString", {S("ab"), kMaxInt}, {}, {}, kStringTooLongText},
    {"ReverseString", {S("abc")}, S("cba"), {}},
    {"IsDelimiter", {S(",;"), S("a;b"), 2}, B(1), {}},
    {"IsDelimiter", {S(",;"), S("a;b"), 4}, B(0), {}},
    {"LastDelimiter", {S("\\."), S("a\\b.c")}, 4, {}},
    {"LeftStr", {S("abc"), 2}, S("ab"), {}},
    {"LeftStr", {S("abc"), -2}, S(""), {}},
    {"Length", {S("abc")}, 3, {}},
    {"Length", {S("a\0b", 3)}, 3, {}},
    {"Pos", {S("c"), S("abcc")}, 3, {}},
    {"Pos", {S(""), S("abc")}, 0, {}},
    {"Trim", {S("\t a \x1F")}, S("a"), {}},
    {"TrimLeft", {S("\t a ")}, S("a "), {}},
    {"TrimRight", {S("\t a ")}, S("\t a"), {}},
    {"IntToStr", {-2147483647 - 1}, S("-2147483648"), {}},
    {"StrToInt", {S("$1F")}, 31, {}},
    {"StrToInt", {S("0x1F")}, 31, {}},
    {"StrToInt", {S(" 31")}, 31, {}},
    {"StrToInt", {S("31 ")}, {}, {}, "'31 ' ist kein g\xFC" "ltiger Integerwert"},
    {"StrToInt", {S("1.0")}, {}, {}, "'1.0' ist kein g\xFC" "ltiger Integerwert"},
    {"StrToIntDef", {S("x"), 7}, 7, {}},
    {"StrToIntDef", {S("-$1F"), 7}, -31, {}},
    {"FloatToStr", {0.96f}, S("0.959999978542328"), {}},
    {"FloatToStr", {kNaN}, S("NAN"), {}},
    {"FloatToStr", {-kInf}, S("-INF"), {}},
    {"FloatToStrF", {1234.5f, 0x103, 15, 2}, S("1,234.50"), {}},  // only the low byte: ffNumber
    {"FloatToStrF", {1234.5f, 9, 15, 2}, S("1234.5"), {}},
    {"StrToFloat", {S(" 1.5 ")}, 1.5f, {}},
    {"StrToFloat", {S("1e39")}, kInf, {}},
    {"StrToFloat", {S("1,5")}, {}, {}, "'1,5' ist kein g\xFC" "ltiger Gleitkommawert"},
    {"StrToFloatDef", {S("x"), 2.5f}, 2.5f, {}},
    {"StrToFloatDef", {S("0.96"), 2.5f}, 0.96f, {}},
    {"Sin", {1e20f}, 0.0f, {}},
    {"Sin", {0.5f}, static_cast<float>(std::sin(0.5L)), {}},
    {"Cos", {0.0f}, 1.0f, {}},
    {"Cos", {-1e20f}, 0.0f, {}},
    {"Tan", {0.5f}, static_cast<float>(std::tan(0.5L)), {}},
    {"ArcSin", {1.0f}, static_cast<float>(std::acos(-1.0L) / 2), {}},
    {"ArcSin", {2.0f}, kNaN, {}},
    {"ArcCos", {1.0f}, 0.0f, {}},
    {"ArcCos", {-1.5f}, kNaN, {}},
    {"ArcTan", {1.0f}, static_cast<float>(std::atan(1.0L)), {}},
    {"SinCos", {0.0f, 9.0f, 9.0f}, {}, {0.0f, 0.0f, 1.0f}},
    {"SinCos", {1e20f, 9.0f, 9.0f}, {}, {1e20f, 0.0f, 0.0f}},
    {"Power", {0.0f, 0.0f}, 1.0f, {}},
    {"Power", {2.0f, 0.5f}, static_cast<float>(std::sqrt(2.0L)), {}},
    {"Power", {-8.0f, 0.5f}, kNaN, {}},
    {"IntPower", {0.0f, 0}, 1.0f, {}},
    {"IntPower", {2.0f, -2}, 0.25f, {}},
    {"IntPower", {0.0f, -1}, kInf, {}},
    {"Sqrt", {4.0f}, 2.0f, {}},
    {"Sqrt", {-1.0f}, kNaN, {}},
    {"Sqr", {3.0f}, 9.0f, {}},
    {"Sqr", {1e20f}, kInf, {}},  // computed wide, then rounded to single
    {"Round", {2.5f}, 2, {}},
    {"Round", {3.5f}, 4, {}},
    {"Round", {-2.5f}, -2, {}},
    {"Round", {0.5f}, 0, {}},
    {"Round", {1.5f}, 2, {}},
    {"Round", {kNaN}, 0, {}},
    {"Round", {1e19f}, 0, {}},
    {"Round", {4294967296.0f}, 0, {}},  // low 32 bits of 2^32
    {"Int", {-1.7f}, -1.0f, {}},
    {"Frac", {-1.7f}, static_cast<float>(static_cast<long double>(-1.7f) + 1), {}},
    {"Frac", {-1.25f}, -0.25f, {}},
    {"Trunc", {-1.7f}, -1, {}},
    {"Trunc", {-kInf}, 0, {}},
    {"ToFloat", {16777217}, 16777216.0f, {}},
    // The generator starts at seed 0xFFFFFFFF; its next seed is 4160191484.
    {"Random", {}, static_cast<float>(4160191484.0 / 4294967296.0), {}},
    {"RandomRange", {10}, 9, {}},
    {"RandomRange", {0}, 0, {}},
    {"RandomRange", {-1}, -134775813, {}},  // max taken as unsigned 0xFFFFFFFF
    {"DecodeDateFully", {36526.0f, W(9), W(9), W(9), W(9)}, B(1), {36526.0f, W(2000), W(1), W(1), W(7)}},
    {"DecodeDateFully", {-700000.0f, W(9), W(9), W(9), W(9)}, B(0), {-700000.0f, W(0), W(0), W(0), W(0)}},
    {"DecodeDateFully", {kNaN, W(9), W(9), W(9), W(9)}, B(0), {kNaN, W(0), W(0), W(0), W(0)}},
    {"DecodeDate", {0.0f, W(9), W(9), W(9)}, {}, {0.0f, W(1899), W(12), W(30)}},
    {"DecodeTime", {0.75f, W(9), W(9), W(9), W(9)}, {}, {0.75f, W(18), W(0), W(0), W(0)}},
    {"DecodeTime", {-1.25f, W(9), W(9), W(9), W(9)}, {}, {-1.25f, W(6), W(0), W(0), W(0)}},
    {"EncodeDate", {W(2000), W(1), W(1)}, 36526.0f, {}},
    {"EncodeDate", {W(2001), W(2), W(29)}, {}, {}, "Ung\xFC" "ltiges Argument zum Codieren des Datums"},
    {"EncodeDate", {W(10000), W(1), W(1)}, {}, {}, "Ung\xFC" "ltiges Argument zum Codieren des Datums"},
    {"EncodeTime", {W(18), W(0), W(0), W(0)}, 0.75f, {}},
    {"EncodeTime", {W(0), W(0), W(0), W(1)}, static_cast<float>(1.0 / 86400000), {}},
    {"EncodeTime", {W(24), W(0), W(0), W(0)}, {}, {}, "Ung\xFC" "ltiges Argument zum Codieren der Uhrzeit"},
    {"EncodeTime", {W(0), W(0), W(0), W(1000)}, {}, {}, "Ung\xFC" "ltiges Argument zum Codieren der Uhrzeit"},
    {"DateTimeToStr", {36526.75f}, S("1/1/00 6:00:00 PM"), {}},
    {"DateTimeToStr", {36526.0f}, S("1/1/00"), {}},
    {"DateToStr", {36526.75f}, S("1/1/00"), {}},
    {"TimeToStr", {0.5f}, S("12:00:00 PM"), {}},
    {"StrToDateTimeDef", {S("x"), 5.0f}, 5.0f, {}},
    {"StrToDateTimeDef", {S("1/1/2000 6:00 PM"), 5.0f}, 36526.75f, {}},
    {"StrToDateTime", {S("1/1/00 6:00:00 PM")}, 36526.75f, {}},
    {"StrToDateTime", {S("6:00")}, {}, {}, "'6:00' ist keine g\xFC" "ltige Datums- und Uhrzeitangabe"},
    {"StrToDateDef", {S("13/1/00"), 1.0f}, 1.0f, {}},
    {"StrToDate", {S("1/1/2000")}, 36526.0f, {}},
    {"StrToDate", {S("1/1/2000 6:00")}, {}, {}, "'1/1/2000 6:00' ist kein g\xFC" "ltiges Datum"},
    {"StrToTimeDef", {S("x"), 0.25f}, 0.25f, {}},
    {"StrToTime", {S("6:00 PM")}, 0.75f, {}},
    {"StrToTime", {S("25:00")}, {}, {}, "'25:00' ist keine g\xFC" "ltige Uhrzeit"},
    {"FormatDateTime", {S("yyyy-mm-dd hh:nn"), 36526.75f}, S("2000-01-01 18:00"), {}},
    // 13:00 on 2026-12-14 as a single: days past 32768 resolve 1/256 day, so 13:01:52.5.
    {"GetNow", {}, static_cast<float>(kClock), {}},
    {"GetDate", {}, static_cast<float>(EncodeDate(2026, 12, 14)), {}},
    {"GetTime", {}, static_cast<float>(EncodeTime(13, 0, 0, 0)), {}},
};

// Makes one test per row, named by its index, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, SystemRoutineTest, testing::ValuesIn(kCases));

// Comparing the two sets works both ways: a routine without a row fails, and so does a row whose
// name is not in the table. The failed insert exposes duplicate names, and the last two checks pin
// both ends of the table's order.
TEST(SystemRoutines, TableHoldsTheSixtySixRoutinesAndEachIsTested) {
  std::set<std::string> names, tested;
  for (const TSystemRoutine& routine : SystemRoutines()) {
    EXPECT_TRUE(names.insert(routine.Name).second) << routine.Name;
    EXPECT_NE(routine.Run, nullptr);
  }
  for (const RoutineCase& c : kCases) tested.insert(c.Name);
  EXPECT_EQ(names.size(), kSystemRoutineCount);
  EXPECT_EQ(tested, names);
  EXPECT_STREQ(SystemRoutines()[0].Name, "QorScript_Version");
  EXPECT_STREQ(SystemRoutines()[kSystemRoutineCount - 1].Name, "GetTime");
}

// The name must be in the table, as the lookup result is used directly.
void Call(const char* name, TCellCall& call) { FindRoutine(name)->Run(call); }

// The routines whose result is a function of their single argument (Single) are the ten
// mathematical ones: each function gives, bit for bit, the routine's extended computation rounded
// to single (a square root and a square in single arithmetic among them), and Run stores it.
TEST(SystemRoutines, SingleFunctionsRoundTheirExtendedValues) {
  using TExtended = long double (*)(long double);
  // The lambdas capture nothing, so they convert to the same function pointer type as the named
  // functions.
  const std::map<std::string, TExtended> kExtended = {
      {"Sin", Sin},       {"Cos", Cos},       {"Tan", Tan},
      {"ArcSin", ArcSin}, {"ArcCos", ArcCos}, {"ArcTan", ArcTan},
      {"Int", Int},       {"Frac", Frac},
      {"Sqrt", [](long double x) { return std::sqrt(x); }},
      {"Sqr", [](long double x) { return x * x; }}};
  // Chosen for the edges of single: -0.0 tests the sign of zero, 1e-40 lies below the normal
  // range, the square of 1e30 overflows to infinity, and 16777217 is 2^24 + 1, which a single can
  // only hold as 16777216.
  const float kArguments[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 3.7f, -2.5f, 1e-40f, 1e30f,
                              -1e30f, 100.25f, 16777217.0f, 0.1f, 3.4e38f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
  size_t Count = 0;
  for (const TSystemRoutine& routine : SystemRoutines()) {
    // Routines of any other shape have no Single function and are left to the table cases.
    if (routine.Single == nullptr) continue;
    ++Count;
    // Must come before at(), which would throw for a name that is not in the map.
    ASSERT_TRUE(kExtended.contains(routine.Name)) << routine.Name;
    for (const float x : kArguments) {
      SCOPED_TRACE(testing::Message() << routine.Name << " " << x);
      const Cell expected = static_cast<float>(kExtended.at(routine.Name)(x));
      EXPECT_TRUE(SameCell(routine.Single(x), expected));
      TCellCall call({x});
      routine.Run(call);
      EXPECT_TRUE(SameCell(call.Result, expected)) << Describe(call.Result);
    }
  }
  // Together with the name check in the loop and the unique names in the table, equal counts mean
  // that no entry of the map was left out.
  EXPECT_EQ(Count, kExtended.size());
}

TEST(SystemRoutines, CommaDecimalSeparatorSettings) {
  // A copy, not a reference, so the changes below do not reach it. The last line of the test
  // writes it back, because the table cases expect '.' as decimal separator and ',' between
  // thousands.
  const TRegionalSettings saved = RegionalSettings();
  MutableRegionalSettings().DecimalSeparator = ',';
  MutableRegionalSettings().ThousandSeparator = '.';

  TCellCall version({});
  Call("QorScript_VersionF", version);
  TCellCall shown({version.Result});
  Call("FloatToStr", shown);
  EXPECT_EQ(std::get<std::string>(shown.Result), "0,959999978542328");

  TCellCall number({1234.5f, 3, 15, 2});
  Call("FloatToStrF", number);
  EXPECT_EQ(std::get<std::string>(number.Result), "1.234,50");

  // With ',' as decimal separator the point is refused, even though it is now the thousands
  // separator; StrToFloatDef below answers the same text with its default instead of throwing.
  TCellCall pointText({S("1.5")});
  EXPECT_THROW(Call("StrToFloat", pointText), EQorScriptError);
  TCellCall commaText({S("1,5")});
  Call("StrToFloat", commaText);
  EXPECT_EQ(std::get<float>(commaText.Result), 1.5f);
  TCellCall fallback({S("1.5"), -1.0f});
  Call("StrToFloatDef", fallback);
  EXPECT_EQ(std::get<float>(fallback.Result), -1.0f);

  MutableRegionalSettings() = saved;
}

TEST(SystemRoutines, RandomFollowsTheSharedGenerator) {
  // The seed whose successor is 0xFFFFFFFF: that draw rounds up to exactly 1.0.
  RandomGenerator.SetSeed(0x4D60AE66u);
  TCellCall one({});
  Call("Random", one);
  // 4294967295 / 2^32 lies about 2.3e-10 below 1, while singles just under 1 are 2^-24 apart,
  // about 6e-8, so the nearest one is 1.0 itself. Code using Random cannot count on a result below
  // 1.
  EXPECT_EQ(std::get<float>(one.Result), 1.0f);
  EXPECT_EQ(RandomGenerator.Seed(), 0xFFFFFFFFu);

  // RandomRange(0) gives 0 and still advances the sequence.
  TCellCall zero({0});
  Call("RandomRange", zero);
  EXPECT_EQ(std::get<int32_t>(zero.Result), 0);
  // Continues from the seed the Random call left behind, so these two calls must stay in this
  // order.
  EXPECT_EQ(RandomGenerator.Seed(), 4160191484u);

  uint32_t seed = 12345;
  RandomGenerator.SetSeed(seed);
  for (int i = 0; i < 100; ++i) {
    // Recomputes the sequence independently; uint32_t arithmetic wraps modulo 2^32, as the
    // generator needs. The first step from 12345 gives 1655067934.
    seed = seed * 134775813u + 1u;
    TCellCall range({1000});
    Call("RandomRange", range);
    // The product needs 64 bits before the shift. For 1655067934 * 1000 the upper half is 385, and
    // any seed lands in 0 to 999.
    EXPECT_EQ(std::get<int32_t>(range.Result), static_cast<int32_t>((uint64_t{seed} * 1000) >> 32));
  }
}

TEST(SystemRoutines, NowMovesInSingleSteps) {
  // Days from 32768 on hold 1/256 day in a single: 13:00 shows as the step at 13:01:52.5.
  SetLocalClock([] { return kClock; });
  TCellCall now({});
  Call("GetNow", now);
  TCellCall shown({now.Result});
  Call("DateTimeToStr", shown);
  // 13/24 of a day is 138.67 steps of 1/256 and rounds to 139, which is 13:01:52.5; the text shows
  // whole seconds only.
  EXPECT_EQ(std::get<std::string>(shown.Result), "12/14/26 1:01:52 PM");
  SetLocalClock(nullptr);

  // EncodeTime values decode to the same time only when they are exact in single precision:
  // 18:00 is 0.75, but 13:00:00.001 comes back as 13:00:00.002.
  auto roundTrip = [](uint16_t hour, uint16_t msec) {
    // Encodes, then feeds the single result straight into DecodeTime. The zero words only provide
    // cells to write to; hour, minute, second and millisecond come back in arguments 1 to 4.
    TCellCall encoded({W(hour), W(0), W(0), W(msec)});
    Call("EncodeTime", encoded);
    TCellCall decoded({encoded.Result, W(0), W(0), W(0), W(0)});
    Call("DecodeTime", decoded);
    EXPECT_EQ(std::get<uint16_t>(decoded.Args[1]), hour);
    return std::get<uint16_t>(decoded.Args[4]);
  };
  EXPECT_EQ(roundTrip(18, 0), 0);
  // Singles between 0.5 and 1 are 2^-24 day apart, about 5.15 ms. The one nearest to 13:00:00.001
  // lies about 1.72 ms past 13:00 and decodes as 2.
  EXPECT_EQ(roundTrip(13, 1), 2);
  TCellCall dated({static_cast<float>(kClock), W(0), W(0), W(0), W(0)});
  Call("DecodeTime", dated);
  EXPECT_EQ(std::get<uint16_t>(dated.Args[2]), 1);  // 13:01, not 13:00
  EXPECT_EQ(std::get<uint16_t>(dated.Args[3]), 52);
}

TEST(SystemRoutines, MismatchedCellsRaiseInsteadOfReading) {
  // A routine bound to an external with fewer or other parameters than declared.
  TCellCall missing({S("abc")});
  // Copy needs a start and a count, but only argument 0 exists, so reading on throws in TCellCall.
  // Run has to let that error through to its caller.
  EXPECT_THROW(Call("Copy", missing), EQorScriptError);
  TCellCall wrongKind({1.5f});
  // The argument exists but holds a single, so asking for it as a string throws instead of
  // converting the number.
  EXPECT_THROW(Call("Ord", wrongKind), EQorScriptError);
}

}  // namespace
}  // namespace qorvex::system_unit
