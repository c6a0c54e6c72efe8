#include "core/wildcard_match.h"

#include <string>

#include "platform/text_encoding.h"

namespace qorvex {

bool MatchWildcard(std::string_view Pattern, std::string_view Name) {
  if (Pattern == "*.*") return true;
  const std::string P = LowerCase1252(Pattern);
  const std::string N = LowerCase1252(Name);
  // Greedy with one resume point: only the last star is ever retried, each retry moves the
  // name position on by one, so the work is bounded by |P| x |N|.
  size_t Pi = 0;
  size_t Ni = 0;
  size_t StarP = std::string::npos;
  size_t StarN = 0;
  while (Ni < N.size()) {
    if (Pi < P.size() && P[Pi] == '*') {
      StarP = Pi++;
      StarN = Ni;
    } else if (Pi < P.size() && (P[Pi] == '?' || P[Pi] == N[Ni])) {
      ++Pi;
      ++Ni;
    } else if (StarP != std::string::npos) {
      Pi = StarP + 1;
      Ni = ++StarN;
    } else {
      return false;
    }
  }
  while (Pi < P.size() && P[Pi] == '*') ++Pi;
  return Pi == P.size();
}

}  // namespace qorvex
