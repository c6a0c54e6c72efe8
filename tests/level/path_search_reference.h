// A route search written straight from the search's rules, recursive, over live nodes and
// TLevel_PathNodeList, for comparing the snapshot search with. No restarts, no cancel.
#pragma once

#include <cstdint>

#include "level/path_node.h"

namespace qorvex::test {

struct TReferenceProgress {
  int64_t TotalSteps = 0;
  int64_t MaxStepsSinceBest = 0;
  int64_t StepsSinceBest = 0;
  int32_t FoundCount = 0;
  double BestCost = 0;
};

bool ReferenceRoute(TLevel_PathNode* Start, TLevel_PathNode* Goal, TLevel_PathNodeList& Route,
                    TReferenceProgress* Progress);

}  // namespace qorvex::test
