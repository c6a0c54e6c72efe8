// Symbols of the script compiler: types, variables, constants, parameters and
// routines as one unit declares them. Every symbol records where it was declared
// (line and reader position) for messages. Lookups compare the 32-bit name hash
// before the lookup name; the lookup name is the declared name lower-cased (the
// compiler always compares names without regard to case), DisplayName keeps the
// spelling of the declaration for messages.
//
// Ownership: the compiler's four symbol lists own their symbols; a routine owns
// its parameters and its result variable. Pointers between symbols (a variable's
// type, a routine's enclosing routine) point into those lists, which outlive them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

class TQorScript_Parser;

// h := rotate-left(h, 7) + byte, over the lookup name.
std::uint32_t NameHash(std::string_view lookupName);

class TQorScript_BaseObject {
 public:
  TQorScript_BaseObject(TQorScript_Parser* parser, std::int32_t line, std::int32_t pos)
      : Parser(parser), Line(line), Pos(pos) {}
  virtual ~TQorScript_BaseObject() = default;

  TQorScript_Parser* Parser;
  std::int32_t Line;
  std::int32_t Pos;
  std::uint32_t Hash = 0;
};

// A symbol with a lookup name, a display name and the hash of the lookup name.
class TQorScript_NamedObject : public TQorScript_BaseObject {
 public:
  using TQorScript_BaseObject::TQorScript_BaseObject;
  // Display name as written; the lookup name is lookupName.
  void SetNames(std::string_view display, std::string lookupName);

  std::string Name;
  std::string DisplayName;
};

class TQorScript_Type : public TQorScript_NamedObject {
 public:
  using TQorScript_NamedObject::TQorScript_NamedObject;
  void SetTypeCode(std::uint8_t code);

  std::uint8_t TypeCode = 0;
  std::uint8_t Group = 0;
  std::string UnitName;
  TQorScript_Type* BaseClass = nullptr;
  bool Forward = false;
};

class TQorScript_DeclarationBase : public TQorScript_NamedObject {
 public:
  using TQorScript_NamedObject::TQorScript_NamedObject;
  std::int32_t Index = 0;
};

class TQorScript_Variable : public TQorScript_DeclarationBase {
 public:
  using TQorScript_DeclarationBase::TQorScript_DeclarationBase;
  TQorScript_Type* VarType = nullptr;
  std::int32_t Level = 0;
  std::string UnitName;
  std::uint8_t IsGlobal = 0;
  std::uint8_t IsExternal = 0;
  std::uint8_t IsPublic = 0;
  std::uint8_t Used = 0;
};

// A constant's value held as the bits its push needs: Integer for the integer
// kinds (already cut to the type's width and sign), Float for the float kinds,
// Text for strings and characters.
struct TQorScript_ConstantValue {
  std::int64_t Integer = 0;
  double Float = 0.0;
  std::string Text;
};

class TQorScript_Constant : public TQorScript_DeclarationBase {
 public:
  using TQorScript_DeclarationBase::TQorScript_DeclarationBase;
  TQorScript_Type* ConstType = nullptr;
  TQorScript_ConstantValue Value;
  std::int32_t Level = 0;
  std::uint8_t IsGlobal = 0;
};

class TQorScript_Parameters;

class TQorScript_Parameter : public TQorScript_NamedObject {
 public:
  using TQorScript_NamedObject::TQorScript_NamedObject;
  TQorScript_Type* ParamType = nullptr;
  TQorScript_Parameters* Owner = nullptr;
  std::int32_t Index = 0;
  std::uint8_t IsVar = 0;
  // Stands for a parameter of an enclosing routine, passed by reference after the
  // routine's own parameters; the caller passes it without a written argument.
  bool Hidden = false;
  // For a hidden parameter: the enclosing routine's parameter it stands for.
  const TQorScript_Parameter* Source = nullptr;
};

class TQorScript_Parameters : public TQorScript_BaseObject {
 public:
  using TQorScript_BaseObject::TQorScript_BaseObject;
  TQorScript_Parameter* Find(std::string_view lookupName) const;
  TQorScript_Parameter* Add(std::unique_ptr<TQorScript_Parameter> parameter);
  TQorScript_Parameter* Insert(std::size_t position, std::unique_ptr<TQorScript_Parameter> parameter);
  std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }
  // Parameters written at the call (all but the hidden ones).
  std::int32_t DeclaredCount() const;

  std::vector<std::unique_ptr<TQorScript_Parameter>> Items;

 private:
  void Renumber();
};

class TQorScript_Procedure : public TQorScript_DeclarationBase {
 public:
  TQorScript_Procedure(TQorScript_Parser* parser, std::int32_t line, std::int32_t pos)
      : TQorScript_DeclarationBase(parser, line, pos),
        Parameters(std::make_unique<TQorScript_Parameters>(parser, line, pos)) {}

  std::string UnitName;
  std::int32_t Level = 0;
  std::uint8_t IsFunction = 0;
  TQorScript_Type* ReturnType = nullptr;
  std::unique_ptr<TQorScript_Parameters> Parameters;
  TQorScript_Procedure* Enclosing = nullptr;
  std::unique_ptr<TQorScript_Variable> ResultVar;
  std::int32_t LocalCount = 0;
  std::uint8_t OfObject = 0;
  std::string ClassName;
  // Local variables and constants of this routine's body in declaration order
  // (owned by the compiler's lists); they get their frame slots at the body start.
  std::vector<TQorScript_DeclarationBase*> Locals;
  // Whether Index holds the code address yet; calls made before (from routines
  // nested in this one) are patched when the body starts.
  bool HasCode = false;
  std::vector<std::int32_t> PendingCalls;
};

}  // namespace qorvex
