/*
 * Decides which script types may meet, and under which operators. TypeGroup turns scattered type
 * codes into groups where integers and floats each form one unbroken range, so Compatible can work
 * with range tests. LiteralFits and SameTypeCode work on the type codes directly instead.
 */
#include "script/type_groups.h"

#include "script/symbols.h"

namespace qorvex {

// Codes without a group, such as 23 and 129, give 0. No code gives 1, the group that accepts
// anything.
std::uint8_t TypeGroup(std::uint8_t typeCode) {
  switch (typeCode) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 17: return 8;
    case 7: return 9;
    case 8: return 10;
    case 9: return 11;
    case 24: return 12;
    case 10: return 13;
    case 19: return 14;
    case 13: return 15;
    case 25: return 16;
    default: return 0;
  }
}

int GroupOf(const TQorScript_Type* type) { return type != nullptr ? type->Group : 0; }

namespace {
bool IsIntegerGroup(int group) { return group >= 2 && group <= 8; }
bool IsFloatGroup(int group) { return group >= 9 && group <= 12; }
bool IsComparison(TQorScript_Symbol op) { return op >= scsEqual && op <= scsUnEqual; }
}  // namespace

// The order of the groups matters: 13 with 14 is accepted, 14 with 13 is not. Group 1 on either
// side returns before the operator is looked at, so it passes with every operator.
bool Compatible(int first, int second, TQorScript_Symbol op, bool strict) {
  if (first == 1 || second == 1) return true;
  bool accepted = false;
  if (IsIntegerGroup(first)) {
    accepted = IsIntegerGroup(second);
  } else if (IsFloatGroup(first)) {
    // Outside strict mode a float group also accepts the integer groups 2 to 8.
    accepted = strict ? IsFloatGroup(second) : (second >= 2 && second <= 12);
  } else if (first == 13) {
    accepted = second == 13 || second == 14;
  } else if (first == 14) {
    accepted = second == 14;
  } else if (first == 15 || first == 16) {
    accepted = second == 15 || second == 16;
  }
  // The groups fit; from here the first group alone decides whether the operator is allowed.
  if (!accepted || op == scsNone) return accepted;
  if (IsIntegerGroup(first))
    return op == scsPlus || op == scsMinus || op == scsStar || op == scsSlash || IsComparison(op) ||
           op == scsAnd || op == scsOr || op == scsMod || op == scsXor;
  if (IsFloatGroup(first))
    return op == scsPlus || op == scsMinus || op == scsStar || op == scsSlash || IsComparison(op);
  if (first == 13 || first == 14) return op == scsPlus || IsComparison(op);
  // Just pointers and objects get this far, and they can be tested for equality but not ordered.
  return op == scsEqual || op == scsUnEqual;
}

bool SameTypeCode(const TQorScript_Type* a, const TQorScript_Type* b) {
  return a != nullptr && b != nullptr && a->TypeCode == b->TypeCode;
}

// Looks at the token kind alone, not at the literal's value or length. An integer literal may
// initialise a float, but a float literal never fits an integer type.
bool LiteralFits(const TQorScript_Type* type, TQorScript_Symbol kind) {
  if (type == nullptr) return false;
  switch (type->TypeCode) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 17:
      return kind == scsIntegerValue;
    case 7: case 8: case 9: case 24:
      return kind == scsIntegerValue || kind == scsFloatValue;
    case 10: case 19:
      return kind == scsStringValue;
    default:
      return false;
  }
}

}  // namespace qorvex
