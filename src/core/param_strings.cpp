/*
 * Copies the process's parameters, or a given list, into numbered records and answers switch tests
 * by a linear search over them. Both constructors and ReadCommandLine go through Fill, which
 * empties the records first, so a reload replaces them.
 */
#include "core/param_strings.h"

#include "platform/command_line.h"
#include "platform/text_encoding.h"

namespace qorvex {

std::unique_ptr<TParamStringsContainer> ParamStrings;

TParamStringsContainer::TParamStringsContainer() { ReadCommandLine(); }

TParamStringsContainer::TParamStringsContainer(const std::vector<std::string>& parameters) {
  Fill(parameters);
}

void TParamStringsContainer::ReadCommandLine() { Fill(CommandLineParameters()); }

void TParamStringsContainer::Fill(const std::vector<std::string>& parameters) {
  Clear();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // Positions start at 1 and vector indices at 0: the first parameter gets Index 1, but
    // IndexOfParam reports it as 0.
    entries_.push_back(TParamStringEntry{static_cast<int32_t>(i + 1), parameters[i]});
  }
}

void TParamStringsContainer::Clear() { entries_.clear(); }

int32_t TParamStringsContainer::IndexOfParam(std::string_view text) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string& entry = entries_[i].Text;
    if (CaseSensitive ? entry == text : SameText1252(entry, text)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool HasSwitch(std::string_view Switch) { return ParamStrings != nullptr && ParamStrings->HasParam(Switch); }

}  // namespace qorvex
