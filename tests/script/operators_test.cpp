// The typed operators over every kind pair that matters: wrap-around, mixed widths, float and
// integer mixes, ties-to-even rounding, NaN and infinity, division by zero and by -1, strings,
// characters and addresses.
#include "script/operators.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <optional>

#include "script/script_error.h"
#include "value_builders.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;
namespace Op = ScriptOperator;
namespace Rel = ScriptRelation;

// A long double can hold the value for any float kind, so this one constant serves Single and
// Double rows alike.
constexpr long double kInf = std::numeric_limits<long double>::infinity();
// NaN is unequal even to itself, so a row that expects it cannot be checked with a plain ==; the
// test leaves the comparison to DescribeMismatch.
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
// Besides being the lowest Int64 operand, this is what the table expects in an Int64 when the
// float has no 64-bit integer value, as with 5 / 0.0 or 0 + 1e300.
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
// Divided by -1 this gives 2147483648, one more than an Integer holds, so those rows expect a
// failure. With an Int64 divisor the quotient is expected to wrap back to this same value instead.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

// One row of the operator table. The operator works in place, so Left gives both the first operand
// and the kind of the result.
struct TOperatorCase {
  // Also becomes the last part of the googletest name, so it has to be unique in the table and
  // made of letters, digits and underscores.
  const char* Name;
  TValueDesc Left;
  TValueDesc Right;
  // A plain number, so that a row can also pass one that names no operator, such as 0 or 10; Left
  // must then keep its value.
  uint8_t Operator;
  std::optional<TValueDesc> Result;  // nothing: the operation fails and Left stays unchanged
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TOperatorCase& Case, std::ostream* Out) { *Out << Case.Name; }

// With a float on the right, the expected values show when rounding happens. Add and subtract
// round the right side first, ties to even: 1 + 2.5 is 1 + 2 = 3, although the sum 3.5 would round
// to 4. Divide rounds the quotient: 7 / 2.0 = 3.5 gives 4, 5 / 2.0 = 2.5 gives 2. Infinity and NaN
// count as the lowest Int64, whose low 32 bits are 0, so in an Integer 3 * infinity gives 0 and 1
// + NaN gives 1. Results wrap to the left width: 200 + 100 = 300 leaves 44 in a Byte.
const TOperatorCase kOperatorCases[] = {
    {"ByteWraps", IntSpec(T::Byte, 200), IntSpec(T::Integer, 100), Op::Add, IntSpec(T::Byte, 44)},
    {"ShortIntWraps", IntSpec(T::ShortInt, 100), IntSpec(T::Byte, 100), Op::Add,
     IntSpec(T::ShortInt, -56)},
    {"SmallIntAdd", IntSpec(T::SmallInt, 300), IntSpec(T::Integer, 1), Op::Add,
     IntSpec(T::SmallInt, 301)},
    {"SmallIntMultiply", IntSpec(T::SmallInt, -300), IntSpec(T::Integer, 2), Op::Multiply,
     IntSpec(T::SmallInt, -600)},
    {"IntegerPlusSingleTieDown", IntSpec(T::Integer, 1), FloatSpec(T::Single, 2.5), Op::Add,
     IntSpec(T::Integer, 3)},
    {"IntegerPlusSingleTieUp", IntSpec(T::Integer, 1), FloatSpec(T::Single, 3.5), Op::Add,
     IntSpec(T::Integer, 5)},
    {"IntegerMinusNegativeTie", IntSpec(T::Integer, 0), FloatSpec(T::Double, -2.5), Op::Subtract,
     IntSpec(T::Integer, 2)},
    {"SinglePlusInteger", FloatSpec(T::Single, 2.5), IntSpec(T::Integer, 1), Op::Add,
     FloatSpec(T::Single, 3.5)},
    {"IntegerDivideTruncates", IntSpec(T::Integer, 7), IntSpec(T::Integer, 2), Op::Divide,
     IntSpec(T::Integer, 3)},
    {"NegativeDivideTruncates", IntSpec(T::Integer, -7), IntSpec(T::Integer, 2), Op::Divide,
     IntSpec(T::Integer, -3)},
    {"ModFollowsLeftSign", IntSpec(T::Integer, -7), IntSpec(T::Integer, 2), Op::Mod,
     IntSpec(T::Integer, -1)},
    {"IntegerBySingleRoundsToEven", IntSpec(T::Integer, 7), FloatSpec(T::Single, 2.0),
     Op::Divide, IntSpec(T::Integer, 4)},
    {"IntegerBySingleRoundsDown", IntSpec(T::Integer, 5), FloatSpec(T::Single, 2.0), Op::Divide,
     IntSpec(T::Integer, 2)},
    {"IntegerByZeroFails", IntSpec(T::Integer, 5), IntSpec(T::Integer, 0), Op::Divide,
     std::nullopt},
    {"IntegerModZeroFails", IntSpec(T::Integer, 5), IntSpec(T::Byte, 0), Op::Mod, std::nullopt},
    {"SingleByIntegerZero", FloatSpec(T::Single, 5), IntSpec(T::Integer, 0), Op::Divide,
     FloatSpec(T::Single, kInf)},
    {"ZeroByZeroIsNaN", FloatSpec(T::Double, 0), FloatSpec(T::Double, 0), Op::Divide,
     FloatSpec(T::Double, kNaN)},
    {"IntegerBySingleZero", IntSpec(T::Integer, 5), FloatSpec(T::Single, 0), Op::Divide,
     IntSpec(T::Integer, 0)},
    {"Int64BySingleZero", IntSpec(T::Int64, 5), FloatSpec(T::Single, 0), Op::Divide,
     IntSpec(T::Int64, kInt64Min)},
    {"IntegerTimesInfinity", IntSpec(T::Integer, 3), FloatSpec(T::Double, kInf), Op::Multiply,
     IntSpec(T::Integer, 0)},
    {"IntegerPlusNaN", IntSpec(T::Integer, 1), FloatSpec(T::Double, kNaN), Op::Add,
     IntSpec(T::Integer, 1)},
    {"Int64PlusHugeDouble", IntSpec(T::Int64, 0), FloatSpec(T::Double, 1e300), Op::Add,
     IntSpec(T::Int64, kInt64Min)},
    {"NaNPlusInteger", FloatSpec(T::Single, kNaN), IntSpec(T::Integer, 1), Op::Add,
     FloatSpec(T::Single, kNaN)},
    {"WordWraps", IntSpec(T::Word, 65535), IntSpec(T::Byte, 1), Op::Add, IntSpec(T::Word, 0)},
    {"CardinalWraps", IntSpec(T::Cardinal, 0), IntSpec(T::Byte, 1), Op::Subtract,
     IntSpec(T::Cardinal, 4294967295)},
    {"CardinalByMinusOne", IntSpec(T::Cardinal, 4294967295), IntSpec(T::Integer, -1),
     Op::Divide, IntSpec(T::Cardinal, 1)},
    {"LowestByMinusOneFails", IntSpec(T::Integer, kInt32Min), IntSpec(T::Integer, -1),
     Op::Divide, std::nullopt},
    {"LowestModMinusOneFails", IntSpec(T::Integer, kInt32Min), IntSpec(T::Integer, -1), Op::Mod,
     std::nullopt},
    {"LowestByShortIntMinusOneFails", IntSpec(T::Integer, kInt32Min), IntSpec(T::ShortInt, -1),
     Op::Divide, std::nullopt},
    {"LowestByInt64MinusOne", IntSpec(T::Integer, kInt32Min), IntSpec(T::Int64, -1), Op::Divide,
     IntSpec(T::Integer, kInt32Min)},
    {"Int64LowestByMinusOne", IntSpec(T::Int64, kInt64Min), IntSpec(T::Int64, -1), Op::Divide,
     IntSpec(T::Int64, kInt64Min)},
    {"Int64LowestModMinusOne", IntSpec(T::Int64, kInt64Min), IntSpec(T::Integer, -1), Op::Mod,
     IntSpec(T::Int64, 0)},
    {"ShortIntLowestByMinusOne", IntSpec(T::ShortInt, -128), IntSpec(T::ShortInt, -1),
     Op::Divide, IntSpec(T::ShortInt, -128)},
    {"IntegerOverflowWraps", IntSpec(T::Integer, 2147483647), IntSpec(T::Integer, 1), Op::Add,
     IntSpec(T::Integer, kInt32Min)},
    {"Int64OverflowWraps", IntSpec(T::Int64, std::numeric_limits<int64_t>::max()),
     IntSpec(T::Int64, 2), Op::Multiply, IntSpec(T::Int64, -2)},
    {"ByteAnd", IntSpec(T::Byte, 6), IntSpec(T::Byte, 3), Op::And, IntSpec(T::Byte, 2)},
    {"ByteOr", IntSpec(T::Byte, 1), IntSpec(T::Byte, 0), Op::Or, IntSpec(T::Byte, 1)},
    {"IntegerXorNegative", IntSpec(T::Integer, 5), IntSpec(T::ShortInt, -1), Op::Xor,
     IntSpec(T::Integer, -6)},
    {"IntegerAndSingleNoEffect", IntSpec(T::Integer, 6), FloatSpec(T::Single, 3), Op::And,
     IntSpec(T::Integer, 6)},
    {"IntegerModSingleNoEffect", IntSpec(T::Integer, 6), FloatSpec(T::Single, 4), Op::Mod,
     IntSpec(T::Integer, 6)},
    {"SingleModNoEffect", FloatSpec(T::Single, 1.5), IntSpec(T::Integer, 1), Op::Mod,
     FloatSpec(T::Single, 1.5)},
    {"IntegerPlusStringNoEffect", IntSpec(T::Integer, 3), StringSpec("x"), Op::Add,
     IntSpec(T::Integer, 3)},
    {"StringPlusIntegerNoEffect", StringSpec("ab"), IntSpec(T::Integer, 3), Op::Add,
     StringSpec("ab")},
    {"StringConcat", StringSpec("ab"), StringSpec("cd"), Op::Add, StringSpec("abcd")},
    {"StringPlusChar", StringSpec("ab"), CharSpec('c'), Op::Add, StringSpec("abc")},
    {"StringMinusNoEffect", StringSpec("ab"), StringSpec("b"), Op::Subtract, StringSpec("ab")},
    {"CharPlusCharNoEffect", CharSpec('a'), CharSpec('b'), Op::Add, CharSpec('a')},
    {"PointerPlusNoEffect", RawSpec(T::Pointer, 7), IntSpec(T::Integer, 1), Op::Add,
     RawSpec(T::Pointer, 7)},
    {"Raw32PlusNoEffect", RawSpec(T::Raw32, 7), IntSpec(T::Integer, 1), Op::Add,
     RawSpec(T::Raw32, 7)},
    {"UnknownOperatorNoEffect", IntSpec(T::Integer, 7), IntSpec(T::Integer, 1), 10,
     IntSpec(T::Integer, 7)},
    {"OperatorZeroNoEffect", IntSpec(T::Integer, 7), IntSpec(T::Integer, 1), 0,
     IntSpec(T::Integer, 7)},
    {"NegateByte", IntSpec(T::Byte, 5), IntSpec(T::Byte, 5), Op::Negate, IntSpec(T::Byte, 251)},
    {"NegateLowestInteger", IntSpec(T::Integer, kInt32Min), IntSpec(T::Integer, 0), Op::Negate,
     IntSpec(T::Integer, kInt32Min)},
    {"NegateZeroSingle", FloatSpec(T::Single, 0), FloatSpec(T::Single, 0), Op::Negate,
     FloatSpec(T::Single, -0.0L)},
    {"NegateExtended", FloatSpec(T::Extended, 1.25L), IntSpec(T::Integer, 0), Op::Negate,
     FloatSpec(T::Extended, -1.25L)},
    {"NegateStringNoEffect", StringSpec("a"), StringSpec("a"), Op::Negate, StringSpec("a")},
    {"DoubleKeepsExtendedWork", FloatSpec(T::Double, 1), FloatSpec(T::Extended, 3), Op::Divide,
     FloatSpec(T::Double, 1.0L / 3.0L)},
    {"ExtendedPrecision", FloatSpec(T::Extended, 1), IntSpec(T::Int64, 3), Op::Divide,
     FloatSpec(T::Extended, 1.0L / 3.0L)},
    {"SinglePlusDouble", FloatSpec(T::Single, 0.1L), FloatSpec(T::Double, 0.1L), Op::Add,
     FloatSpec(T::Single, static_cast<long double>(0.1f) + static_cast<long double>(0.1))},
};

// The instantiated suite is registered as Cases/OperatorTest, so the plain TESTs below can use the
// name OperatorTest without sharing this fixture.
class OperatorTest : public ::testing::TestWithParam<TOperatorCase> {};

// Runs a row in one of two ways: with a Result, Left must end up equal to it; without one, the
// operator must throw and leave Left alone. Right is checked after both.
TEST_P(OperatorTest, GivesResultInLeftType) {
  const TOperatorCase& Case = GetParam();
  // Built anew for each row, because the operator overwrites Left and the table itself has to stay
  // constant.
  TQorScript_ValueRef Left = MakeValue(Case.Left);
  TQorScript_ValueRef Right = MakeValue(Case.Right);
  if (Case.Result) {
    ExecuteOperator(*Left, Right.Get(), Case.Operator);
    // DescribeMismatch gives an empty text when kind and value agree, so a failing row prints what
    // differs rather than just false.
    EXPECT_EQ(DescribeMismatch(*Left, *Case.Result), "");
  } else {
    // EXPECT_THROW checks only the type of the exception. The try block inside it looks at the
    // message first and then passes the exception on.
    EXPECT_THROW(
        {
          try {
            ExecuteOperator(*Left, Right.Get(), Case.Operator);
          } catch (const EQorScriptError& Error) {
            EXPECT_STREQ(Error.what(), kDivisionByZeroText);
            // Without the rethrow the exception would end here and EXPECT_THROW would report that
            // nothing was thrown.
            throw;
          }
        },
        EQorScriptError);
    // A failed operator must not leave a half-written result, so Left is compared with its own
    // starting description.
    EXPECT_EQ(DescribeMismatch(*Left, Case.Left), "");
  }
  // The right operand is only read.
  EXPECT_EQ(DescribeMismatch(*Right, Case.Right), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, OperatorTest, ::testing::ValuesIn(kOperatorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A null right operand stands for the left one: 21 + 21 gives 42. Negate has no use for a second
// operand and turns that into -42.
TEST(OperatorTest, NilRightUsesLeft) {
  TQorScript_ValueRef Value = MakeValue(IntSpec(T::Integer, 21));
  ExecuteOperator(*Value, nullptr, Op::Add);
  EXPECT_EQ(IntegerOf(*Value), 42);
  ExecuteOperator(*Value, nullptr, Op::Negate);
  EXPECT_EQ(IntegerOf(*Value), -42);
}

// Both operands are the same record here, so the append must not lose its source while the target
// grows.
TEST(OperatorTest, SameRecordStringDoubles) {
  TQorScript_ValueRef Value = MakeValue(StringSpec("ab"));
  ExecuteOperator(*Value, Value.Get(), Op::Add);
  EXPECT_EQ(StringOf(*Value), "abab");
}

// The limit applies to the length of the result, not to the operands: each operand here is within
// it and only the joined string can exceed it.
TEST(OperatorTest, StringGrowthIsBounded) {
  // Guards the starting state: the limit is set through a free function and would carry over from
  // a test that did not put it back.
  EXPECT_EQ(ScriptStringLimit(), kMaxScriptStringLength);
  // Just over half the limit, so doubling it passes the limit by one or two characters, depending
  // on whether the limit is odd or even.
  const std::string Half(ScriptStringLimit() / 2 + 1, 'x');
  TQorScript_ValueRef Value = MakeValue(StringSpec(Half));
  EXPECT_THROW(ExecuteOperator(*Value, Value.Get(), Op::Add), EQorScriptError);
  // The refused append must leave the string at its old length.
  EXPECT_EQ(StringOf(*Value).size(), ScriptStringLimit() / 2 + 1);
  // Exactly at the limit is allowed.
  SetScriptStringLimit(4);
  // With the limit at 4, doubling two characters lands exactly on it and must succeed.
  TQorScript_ValueRef Short = MakeValue(StringSpec("ab"));
  ExecuteOperator(*Short, Short.Get(), Op::Add);
  EXPECT_EQ(StringOf(*Short), "abab");
  // The fifth character is the first one too many. The temporary value lives until the end of the
  // full expression, so the pointer from Get stays valid during the call.
  EXPECT_THROW(ExecuteOperator(*Short, MakeValue(CharSpec('c')).Get(), Op::Add), EQorScriptError);
  // Puts the default back, since later tests in the same process would otherwise run with a limit
  // of 4.
  SetScriptStringLimit(kMaxScriptStringLength);
}

// One pair of operands with its answers to all six relations, so that a row also shows that the
// relations agree with each other.
struct TCompareCase {
  const char* Name;
  TValueDesc Left;
  TValueDesc Right;
  // Expected answer for relations 1 (=) to 6 (<>), as a string of 0s and 1s.
  const char* Answers;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TCompareCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Three patterns cover ordered operands: 100110 for equal, 010011 for less, 001101 for greater.
// Kinds that cannot be compared give 000000, so even <> is false for 3 against "3". Handles know
// only = and <>: two nil ones give 100000, different ones 000001. Mixed integers compare by value,
// not by bits, so Cardinal 4294967295 is greater than -1. A Single 0.1 is greater than a Double
// 0.1 because rounding to the shorter format moved it up.
const TCompareCase kCompareCases[] = {
    {"EqualIntegers", IntSpec(T::Integer, 3), IntSpec(T::Byte, 3), "100110"},
    {"CardinalAboveMinusOne", IntSpec(T::Cardinal, 4294967295), IntSpec(T::Integer, -1),
     "001101"},
    {"ByteNotShortInt", IntSpec(T::Byte, 255), IntSpec(T::ShortInt, -1), "001101"},
    {"Int64Wide", IntSpec(T::Int64, -5000000000), IntSpec(T::Cardinal, 1), "010011"},
    {"SingleVsDoubleTenth", FloatSpec(T::Single, 0.1L), FloatSpec(T::Double, 0.1L), "001101"},
    {"IntegerVsSingle", IntSpec(T::Integer, 2), FloatSpec(T::Single, 2.5), "010011"},
    {"MinusZeroEqualsZero", FloatSpec(T::Double, -0.0L), IntSpec(T::Integer, 0), "100110"},
    {"IntegerVsString", IntSpec(T::Integer, 3), StringSpec("3"), "000000"},
    {"StringVsInteger", StringSpec("3"), IntSpec(T::Integer, 3), "000000"},
    {"StringLess", StringSpec("abc"), StringSpec("abd"), "010011"},
    {"PrefixLess", StringSpec("ab"), StringSpec("abc"), "010011"},
    {"UpperBeforeLower", StringSpec("B"), StringSpec("a"), "010011"},
    {"CaseSensitive", StringSpec("a"), StringSpec("A"), "001101"},
    {"HighBytesUnsigned", StringSpec("\xe9"), StringSpec("z"), "001101"},
    {"EqualStrings", StringSpec("same"), StringSpec("same"), "100110"},
    {"CharVsString", CharSpec('a'), StringSpec("a"), "100110"},
    {"StringVsChar", StringSpec("ab"), CharSpec('a'), "001101"},
    {"CharVsChar", CharSpec('\xe9'), CharSpec('a'), "001101"},
    {"CharVsInteger", CharSpec('a'), IntSpec(T::Integer, 97), "000000"},
    {"NilPointerVsNilObject", RawSpec(T::Pointer, 0), RawSpec(T::Object, 0), "100000"},
    {"DifferentHandles", RawSpec(T::Object, 1), RawSpec(T::Object, 2), "000001"},
    {"ObjectVsInteger", RawSpec(T::Object, 0), IntSpec(T::Integer, 0), "000000"},
    {"OtherKindNeverTrue", RawSpec(T::Raw32, 1), RawSpec(T::Raw32, 1), "000000"},
    {"StringLikeNeverTrue", RawSpec(T::StringLike), StringSpec(""), "000000"},
};

class CompareTest : public ::testing::TestWithParam<TCompareCase> {};

// Asks every relation about the same two values; comparing is expected to change neither, so they
// are built once.
TEST_P(CompareTest, AnswersEachRelation) {
  const TCompareCase& Case = GetParam();
  TQorScript_ValueRef Left = MakeValue(Case.Left);
  TQorScript_ValueRef Right = MakeValue(Case.Right);
  for (uint8_t Relation = 1; Relation <= 6; ++Relation) {
    // Relations count from 1 and the string from 0, hence the minus one. The cast to int makes the
    // trace show a number, as a uint8_t would print as a character.
    EXPECT_EQ(CompareValues(*Left, Right.Get(), Relation), Case.Answers[Relation - 1] == '1')
        << "relation " << int(Relation);
  }
  // Numbers just outside the range, and the largest a byte holds, must answer false for every
  // pair, equal ones included.
  for (uint8_t Relation : {0, 7, 255}) {
    EXPECT_FALSE(CompareValues(*Left, Right.Get(), Relation)) << "relation " << int(Relation);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareTest, ::testing::ValuesIn(kCompareCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// As with the operators, a null right operand means the left one, so a value equals itself and is
// not less than itself.
TEST(CompareTest, NilRightUsesLeft) {
  TQorScript_ValueRef Value = MakeValue(IntSpec(T::Integer, 3));
  EXPECT_TRUE(CompareValues(*Value, nullptr, Rel::Equal));
  EXPECT_FALSE(CompareValues(*Value, nullptr, Rel::Less));
}

}  // namespace
}  // namespace qorvex
