// Value operations: operand storing, zero tests, type hand-over on copy, aliasing and freeing.
// Run under AddressSanitizer these also show each string variable freed exactly once.
#include "script/value.h"

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "value_builders.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;

int32_t SingleBits(float Number) { return std::bit_cast<int32_t>(Number); }

// One call of StoreOperand with operands A and B. Code is used both to create the record and to
// fill it, and Name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct TStoreCase {
  const char* Name;
  uint8_t Code;
  int32_t A;
  int32_t B;
  TValueDesc Expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TStoreCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Narrow types keep the low bits: 300 is 0x12C, so a byte gets 0x2C, which is 44. For Int64, A is
// the low half without sign extension and B the high half, so -1 and 0 give 4294967295, while 0
// and -1 give -4294967296. Double and Extended widen the single held in A, which is why the
// expected value is written 0.1f and not 0.1. Pointers and objects come out nil whatever the
// operands are.
const TStoreCase kStoreCases[] = {
    {"NegativeInteger", T::Integer, -5, 0, IntSpec(T::Integer, -5)},
    {"ByteTakesLowByte", T::Byte, 300, 0, IntSpec(T::Byte, 44)},
    {"ShortIntLowByte", T::ShortInt, 0xFF, 0, IntSpec(T::ShortInt, -1)},
    {"WordLow16", T::Word, 0x12345, 0, IntSpec(T::Word, 0x2345)},
    {"SmallIntLow16", T::SmallInt, 0xFFFF, 0, IntSpec(T::SmallInt, -1)},
    {"CardinalFromNegative", T::Cardinal, -1, 0, IntSpec(T::Cardinal, 4294967295)},
    {"Int64HighHalfIsB", T::Int64, -1, 0, IntSpec(T::Int64, 4294967295)},
    {"Int64BothHalves", T::Int64, 0, -1, IntSpec(T::Int64, -4294967296)},
    {"SingleBitsUnchanged", T::Single, SingleBits(1.5f), 0, FloatSpec(T::Single, 1.5)},
    {"DoubleFromSingleBits", T::Double, SingleBits(0.1f), 0,
     FloatSpec(T::Double, static_cast<long double>(0.1f))},
    {"ExtendedFromSingleBits", T::Extended, SingleBits(-2.75f), 0, FloatSpec(T::Extended, -2.75)},
    {"CharLowByte", T::Char, 0x141, 0, CharSpec('A')},
    {"PointerAlwaysNil", T::Pointer, 0x1234, 0, RawSpec(T::Pointer, 0)},
    {"ObjectAlwaysNil", T::Object, -1, 7, RawSpec(T::Object, 0)},
    {"StringIsEmpty", T::String, 99, 0, StringSpec("")},
    {"OtherCodeKeepsPayload", T::Raw32, 99, 0, RawSpec(T::Raw32, 0)},
};

class StoreOperandTest : public ::testing::TestWithParam<TStoreCase> {};

TEST_P(StoreOperandTest, FillsFromOperands) {
  const TStoreCase& Case = GetParam();
  TQorScript_ValueRef Value(NewValue(Case.Code));
  StoreOperand(*Value, Case.A, Case.B, Case.Code);
  EXPECT_EQ(DescribeMismatch(*Value, Case.Expected), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreOperandTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// One record goes through several types. Storing a string over "old" must leave an empty string
// and not the former text, and storing an integer afterwards must change the type code as well as
// the content.
TEST(StoreOperandTest, RetypesAndReplacesString) {
  TQorScript_ValueRef Value = MakeValue(StringSpec("old"));
  StoreOperand(*Value, 0, 0, T::String);
  EXPECT_EQ(DescribeMismatch(*Value, StringSpec("")), "");
  StoreOperand(*Value, 7, 0, T::Integer);
  EXPECT_EQ(DescribeMismatch(*Value, IntSpec(T::Integer, 7)), "");
  // Code 0 keeps the type code.
  StoreOperand(*Value, 8, 0, 0);
  EXPECT_EQ(DescribeMismatch(*Value, IntSpec(T::Integer, 8)), "");
}

// IsZero is the answer expected from EqualsOperand when both operands are 0.
struct TZeroCase {
  const char* Name;
  TValueDesc Value;
  bool IsZero;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TZeroCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Several answers are not obvious. NaN counts as zero, but an existing empty string and a Raw32
// payload of 0 do not. Int64HighHalf has all its low 32 bits clear, so a test of the low half
// alone would get it wrong. ExtendedTiny, 1e-4000, would become zero if it were narrowed to
// double.
const TZeroCase kZeroCases[] = {
    {"ByteZero", IntSpec(T::Byte, 0), true},
    {"ByteOne", IntSpec(T::Byte, 1), false},
    {"IntegerTwo", IntSpec(T::Integer, 2), false},
    {"WordZero", IntSpec(T::Word, 0), true},
    {"Int64HighHalf", IntSpec(T::Int64, int64_t{1} << 32), false},
    {"SingleMinusZero", FloatSpec(T::Single, -0.0L), true},
    {"DoubleNaN", FloatSpec(T::Double, std::numeric_limits<long double>::quiet_NaN()), true},
    {"ExtendedTiny", FloatSpec(T::Extended, 1e-4000L), false},
    {"EmptyString", StringSpec(""), false},
    {"CharNul", CharSpec('\0'), true},
    {"NilObject", RawSpec(T::Object, 0), true},
    {"LiveHandle", RawSpec(T::Pointer, 5), false},
    {"OtherKind", RawSpec(T::Raw32, 0), false},
};

class EqualsOperandTest : public ::testing::TestWithParam<TZeroCase> {};

TEST_P(EqualsOperandTest, TestsAgainstZero) {
  const TZeroCase& Case = GetParam();
  TQorScript_ValueRef Value = MakeValue(Case.Value);
  EXPECT_EQ(EqualsOperand(*Value, 0, 0), Case.IsZero);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqualsOperandTest, ::testing::ValuesIn(kZeroCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A fresh string record has no string variable yet and counts as zero. The EmptyString case above
// differs only in that MakeValue has created the variable, and there the answer is false.
TEST(EqualsOperandTest, StringWithoutVariableCountsAsZero) {
  TQorScript_ValueRef Value(NewValue(T::String));
  EXPECT_TRUE(EqualsOperand(*Value, 0, 0));
}

TEST(CopyValueTest, HandsSourceTypeToDestination) {
  TQorScript_ValueRef Variable = MakeValue(IntSpec(T::Integer, 12));
  TQorScript_ValueRef Source = MakeValue(FloatSpec(T::Single, 1.5));
  // The source comes first and the destination second. The variable does not convert 1.5 to its
  // old integer type but becomes a Single.
  CopyValue(*Source, *Variable);
  EXPECT_EQ(DescribeMismatch(*Variable, FloatSpec(T::Single, 1.5)), "");
}

// After the copy the type code no longer says string, so releasing the record must not rely on
// that code to find the string it once held.
TEST(CopyValueTest, RetypedStringHolderIsReleasedWithTheRecord) {
  TQorScript_ValueRef Variable = MakeValue(StringSpec("kept until freed"));
  CopyValue(*MakeValue(IntSpec(T::Integer, 3)), *Variable);
  EXPECT_EQ(Variable->TypeCode, T::Integer);
  EXPECT_EQ(IntegerOf(*Variable), 3);
  // Leak detection under ASan proves the holder goes with the record.
}

TEST(CopyValueTest, StringsAreIndependentCopies) {
  TQorScript_ValueRef Source = MakeValue(StringSpec("abc"));
  TQorScript_ValueRef Dest = MakeValue(IntSpec(T::Integer, 1));
  CopyValue(*Source, *Dest);
  // The source is changed after the copy, so a destination that still shared the text would show
  // "abcd".
  EnsureStringVar(*Source) += "d";
  EXPECT_EQ(DescribeMismatch(*Dest, StringSpec("abc")), "");
  CopyValue(*Dest, *Dest);  // copying a value onto itself keeps it
  EXPECT_EQ(StringOf(*Dest), "abc");
}

// The destination takes over the code StringLike itself, not String, and the text comes along with
// it.
TEST(CopyValueTest, StringLikeCopiesAsString) {
  TQorScript_ValueRef Source(NewValue(T::StringLike));
  EnsureStringVar(*Source) = "xy";
  TQorScript_ValueRef Dest(NewValue(T::Integer));
  CopyValue(*Source, *Dest);
  EXPECT_EQ(Dest->TypeCode, T::StringLike);
  EXPECT_EQ(StringOf(*Dest), "xy");
}

// The comparison is exact on purpose: where long double is wider than double, a copy that passed
// through a double would lose the low bits of 1/3.
TEST(CopyValueTest, ExtendedKeepsAllBits) {
  TQorScript_ValueRef Source = MakeValue(FloatSpec(T::Extended, 1.0L / 3.0L));
  TQorScript_ValueRef Dest(NewValue(T::Byte));
  CopyValue(*Source, *Dest);
  EXPECT_EQ(FloatOf(*Dest), 1.0L / 3.0L);
}

// A declared type reduced to a fixed code. Values refer to it by plain pointer, so the tests
// declare it before the values that use it and it is destroyed after them.
class ConstantType : public TQorScript_DeclaredType {
 public:
  explicit ConstantType(uint8_t Code) : Code_(Code) {}
  uint8_t DeclaredTypeCode() const override { return Code_; }

 private:
  uint8_t Code_;
};

TEST(CopyValueTest, TypeRefDecidesEffectiveType) {
  const ConstantType ByteType(T::Byte);
  // A compiler constant whose own code says integer but whose declared type is byte.
  TQorScript_ValueRef Constant = MakeValue(IntSpec(T::Integer, 0x1234));
  // From here on the declared type outranks the record's own code when it is read as a source:
  // 0x1234 is taken as a byte, so the destination becomes a Byte holding 0x34.
  Constant->TypeRef = &ByteType;
  TQorScript_ValueRef Dest = MakeValue(IntSpec(T::Integer, 0));
  CopyValue(*Constant, *Dest);
  EXPECT_EQ(DescribeMismatch(*Dest, IntSpec(T::Byte, 0x34)), "");
  // A destination with a TypeRef keeps its own code.
  CopyValue(*MakeValue(IntSpec(T::Word, 0x99)), *Constant);
  // In the other direction the Word's content arrives, but its type code does not replace Integer.
  EXPECT_EQ(Constant->TypeCode, T::Integer);
  EXPECT_EQ(IntegerOf(*Constant), 0x99);
}

TEST(CopyValueTest, AliasesSeeChanges) {
  TQorScript_ValueRef Variable = MakeValue(StringSpec("a"));
  TQorScript_ValueRef Alias = Variable;  // a second slot on the same record
  CopyValue(*MakeValue(StringSpec("changed")), *Alias);
  EXPECT_EQ(StringOf(*Variable), "changed");
  // Dropping one of the two references must leave the record and its string alive for the other.
  Alias.Reset();
  EXPECT_EQ(Variable->RefCount, 1);
  EXPECT_EQ(StringOf(*Variable), "changed");
}

TEST(FreeValueTest, NilIsIgnoredAndLastReferenceFrees) {
  FreeValue(nullptr);
  // A raw pointer keeps the counting visible: NewValue starts with one reference, RetainValue
  // makes it two, and the first FreeValue brings it back to one. After the second call the pointer
  // must not be used.
  TQorScript_Value* Value = NewValue(T::String);
  EnsureStringVar(*Value) = "owned";
  RetainValue(Value);
  FreeValue(Value);
  EXPECT_EQ(Value->RefCount, 1);
  FreeValue(Value);  // ASan reports a leak or double free if this is wrong
}

TEST(NewValueTest, ReusedRecordsLookNew) {
  const ConstantType WordType(T::Word);
  // Freed records are taken again by later values: whatever the old ones held must be gone.
  for (int Round = 0; Round < 3; ++Round) {
    TQorScript_ValueRef Old = MakeValue(StringSpec("left over"));
    Old->TypeRef = &WordType;
    // Sets eight payload bytes to ones, so that a reused record which was not cleared shows up in
    // the payload check below.
    Old->Set(~uint64_t{0});
    Old.Reset();
    TQorScript_ValueRef Fresh(NewValue(T::String));
    EXPECT_EQ(Fresh->TypeRef, nullptr);
    EXPECT_EQ(Fresh->TypeCode, T::String);
    EXPECT_EQ(Fresh->StringVar, nullptr);
    EXPECT_EQ(Fresh->RefCount, 1);
    for (unsigned char Byte : Fresh->Payload) EXPECT_EQ(Byte, 0);
  }
}

// A thread that frees more records than its pool keeps, before and after reusing some: under
// AddressSanitizer a record lost or freed twice by the pool shows as a leak or a double free.
TEST(NewValueTest, PoolOfAThreadKeepsItsCapacityAndIsDrainedWhenTheThreadEnds) {
  // A thread of its own starts with an untouched pool, so the exact values of Room do not depend
  // on values freed by other tests.
  std::thread Worker([] {
    for (int Round = 0; Round < 2; ++Round) {
      std::vector<TQorScript_ValueRef> Burst;
      // Creates 100 records more than the pool can hold, so freeing them all must both fill the
      // pool and delete the surplus. The second round starts with a full pool and therefore reuses
      // records first.
      for (int32_t I = 0; I < kValuePoolCapacity + 100; ++I) {
        Burst.emplace_back(NewValue(T::Integer))->Set(I);
      }
      Burst.clear();
      EXPECT_EQ(ScriptValuePool.Room, 0);  // full; the rest were deleted
      // Taking one record opens one place in the pool. Its payload must read 0 even though the
      // record held a loop number before.
      TQorScript_ValueRef Taken(NewValue(T::Byte));
      EXPECT_EQ(ScriptValuePool.Room, 1);
      EXPECT_EQ(Taken->Get<int32_t>(), 0);
    }
  });
  Worker.join();
}

// Renewing may reset a record in place only while the slot holds the sole reference. Otherwise the
// change would reach the other holders.
TEST(RenewValueTest, ResetsASolelyHeldRecordAndLeavesAnAliasAlone) {
  TQorScript_ValueRef Slot = MakeValue(StringSpec("temporary"));
  TQorScript_Value& Renewed = RenewValue(Slot, T::Byte);
  EXPECT_EQ(&Renewed, Slot.Get());
  EXPECT_EQ(DescribeMismatch(*Slot, IntSpec(T::Byte, 0)), "");
  EXPECT_EQ(Slot->StringVar, nullptr);

  TQorScript_ValueRef Variable = MakeValue(IntSpec(T::Integer, 42));
  TQorScript_ValueRef Alias = Variable;
  // Alias shares its record with Variable here, so it must be given a new one. Variable keeps 42
  // and is left as the only holder, with a count of 1.
  RenewValue(Alias, T::Byte).Set(uint8_t{1});
  EXPECT_EQ(DescribeMismatch(*Variable, IntSpec(T::Integer, 42)), "");
  EXPECT_EQ(Variable->RefCount, 1);
  EXPECT_EQ(DescribeMismatch(*Alias, IntSpec(T::Byte, 1)), "");
}

TEST(CopyValueTest, WritingEitherCopyLeavesTheOtherAlone) {
  // Copies share the string until one side writes; each write must see a private string.
  TQorScript_ValueRef Source = MakeValue(StringSpec("shared"));
  TQorScript_ValueRef First(NewValue(T::String));
  TQorScript_ValueRef Second(NewValue(T::String));
  CopyValue(*Source, *First);
  CopyValue(*Source, *Second);
  // The two copies are written by different routes, EnsureStringVar and ValueDataPointer, since
  // each of them hands out a writable string and must separate it from the shared one first.
  EnsureStringVar(*First) += "1";
  *static_cast<std::string*>(ValueDataPointer(*Second)) += "2";
  EXPECT_EQ(StringOf(*Source), "shared");
  EXPECT_EQ(StringOf(*First), "shared1");
  EXPECT_EQ(StringOf(*Second), "shared2");
  // A copy of nothing is an empty string variable of its own.
  TQorScript_ValueRef Empty(NewValue(T::String));
  // The source has no string variable at all, yet First must end up with an empty one and lose its
  // old "shared1".
  CopyValue(*Empty, *First);
  EXPECT_NE(First->StringVar, nullptr);
  EXPECT_EQ(StringOf(*First), "");
}

TEST(ValueDataPointerTest, PointsAtPayloadOrStringVariable) {
  for (uint8_t Code : {T::Byte, T::ShortInt, T::Word, T::SmallInt, T::Cardinal, T::Integer,
                       T::Single, T::Double, T::Extended, T::Pointer, T::Int64, T::Char,
                       T::Object}) {
    TQorScript_ValueRef Value(NewValue(Code));
    EXPECT_EQ(ValueDataPointer(*Value), static_cast<void*>(Value->Payload)) << int(Code);
  }
  TQorScript_ValueRef Text(NewValue(T::String));
  // Asked twice to show that the query does not create the variable as a side effect. Only
  // EnsureStringVar below does.
  EXPECT_EQ(ValueDataPointer(*Text), nullptr);
  EXPECT_EQ(ValueDataPointer(*Text), nullptr);
  std::string& Variable = EnsureStringVar(*Text);
  EXPECT_EQ(ValueDataPointer(*Text), &Variable);
  // These codes offer no data pointer, and neither do the unknown codes 0 and 200. StringLike is
  // among them although it can hold a string variable, so callers must expect null.
  for (uint8_t Code : {T::StringLike, T::FloatCheck, T::Raw32, uint8_t{0}, uint8_t{200}}) {
    TQorScript_ValueRef Value(NewValue(Code));
    EXPECT_EQ(ValueDataPointer(*Value), nullptr) << int(Code);
  }
}

}  // namespace
}  // namespace qorvex
