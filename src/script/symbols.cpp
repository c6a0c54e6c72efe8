/*
 * Keeps the derived fields of symbols in step with their sources: the hash with the lookup name,
 * the group with the type code, a parameter's Index with its place in the list. A change therefore
 * has to go through SetNames, SetTypeCode, Add or Insert; assigning a source field directly leaves
 * the derived one stale. Add is Insert at the end of the list.
 */
#include "script/symbols.h"

#include <bit>

#include "script/type_groups.h"

namespace qorvex {

// "ab" gives 97, then 97 * 128 + 98 = 12514. The unsigned cast keeps bytes above 127 from being
// added as negative numbers.
std::uint32_t NameHash(std::string_view lookupName) {
  std::uint32_t hash = 0;
  for (char c : lookupName) hash = std::rotl(hash, 7) + static_cast<unsigned char>(c);
  return hash;
}

void TQorScript_NamedObject::SetNames(std::string_view display, std::string lookupName) {
  DisplayName = display;
  Name = std::move(lookupName);
  // Hashes Name, because lookupName has been moved from by now.
  Hash = NameHash(Name);
}

void TQorScript_Type::SetTypeCode(std::uint8_t code) {
  TypeCode = code;
  Group = TypeGroup(code);
}

TQorScript_Parameter* TQorScript_Parameters::Find(std::string_view lookupName) const {
  for (const auto& parameter : Items)
    if (parameter->Name == lookupName) return parameter.get();
  return nullptr;
}

TQorScript_Parameter* TQorScript_Parameters::Add(std::unique_ptr<TQorScript_Parameter> parameter) {
  return Insert(Items.size(), std::move(parameter));
}

// The position may be at most Items.size(). The raw pointer is taken before the move, which leaves
// the argument null.
TQorScript_Parameter* TQorScript_Parameters::Insert(std::size_t position,
                                                    std::unique_ptr<TQorScript_Parameter> parameter) {
  parameter->Owner = this;
  TQorScript_Parameter* added = parameter.get();
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(position), std::move(parameter));
  Renumber();
  return added;
}

std::int32_t TQorScript_Parameters::DeclaredCount() const {
  std::int32_t count = 0;
  for (const auto& parameter : Items) count += parameter->Hidden ? 0 : 1;
  return count;
}

// An insertion in the middle shifts every later parameter, so all indexes are written again.
void TQorScript_Parameters::Renumber() {
  for (std::size_t i = 0; i < Items.size(); ++i) Items[i]->Index = static_cast<std::int32_t>(i);
}

}  // namespace qorvex
