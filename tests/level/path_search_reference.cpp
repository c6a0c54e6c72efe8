/*
 * Finds a route between two nodes by recursive depth-first search and keeps the cheapest so far.
 * Visit extends one shared path along reachable links and gives up where it costs too much; Record
 * stores a route that beats the bound and lowers that bound for the branches still to come. Nodes
 * whose links are used up are closed, and Promising decides whether one may be entered again. Each
 * ReferenceRoute call builds a new searcher, so the bound and found routes start fresh.
 */
#include "path_search_reference.h"

#include <memory>
#include <vector>

#include "level/path_search.h"

namespace qorvex::test {

namespace {

class TReferenceSearch {
 public:
  TReferenceSearch(TLevel_PathNode* Goal, TReferenceProgress* Progress)
      : Goal_(Goal), Progress_(Progress) {}

  // Route must come in empty, since the result is whether it holds anything at the end.
  bool Run(TLevel_PathNode* Start, TLevel_PathNodeList& Route) {
    if (Start == Goal_) return false;
    if (Progress_ != nullptr) {
      Progress_->FoundCount = 0;
      Progress_->BestCost = 0;
      Progress_->StepsSinceBest = 0;
    }
    Closed_.Clear();
    Visit(Start);
    double Limit = 536870911.0;
    for (const auto& Found : Found_) {
      if (Found->Cost < Limit) {
        Limit = Found->Cost;
        Route.Assign(*Found);
      }
    }
    return Route.Count() > 0;
  }

 private:
  void Visit(TLevel_PathNode* Node) {
    if (Progress_ != nullptr) {
      ++Progress_->TotalSteps;
      ++Progress_->StepsSinceBest;
      if (Progress_->MaxStepsSinceBest > 0 && Progress_->StepsSinceBest > Progress_->MaxStepsSinceBest &&
          !Found_.empty()) {
        return;
      }
    }
    Path_.Add(Node);
    if (Path_.Cost >= Bound_) return;
    // Entry i is the best route's cost up to node i + 1, so a path of 2 nodes is held against that
    // route's fifth node, or its end if shorter.
    if (BestPrefix_ && BestPrefix_->ItemClamped(Path_.Count() + 1) < Path_.Cost) return;
    const int Depth = Path_.Count();
    // A direct link to the goal ends the branch before other links are tried.
    for (TLevel_PathNode* Link : Node->Links.Items) {
      if (Link->MetaData.IsReachable && Path_.IndexOf(Link) < 0 && Link == Goal_) {
        Record();
        return;
      }
    }
    for (TLevel_PathNode* Link : Node->Links.Items) {
      if (Link->MetaData.IsReachable && Promising(Link) && Path_.IndexOf(Link) < 0) {
        Visit(Link);
        Path_.BeginUpdate();
        while (Path_.Count() > Depth) Path_.Delete(Path_.Count() - 1);
        Path_.EndUpdate();
      }
    }
    Closed_.Add(Node);
  }

  void Record() {
    auto Route = std::make_unique<TLevel_PathNodeList>();
    Route->Assign(Path_);
    Route->Add(Goal_);
    if (Route->Cost < Bound_) {
      Bound_ = Route->Cost;
      if (!BestPrefix_) BestPrefix_ = std::make_unique<TDoubleList>();
      BestPrefix_->FillFromRoute(*Route);
      Found_.push_back(std::move(Route));
      if (Progress_ != nullptr) Progress_->StepsSinceBest = 0;
    }
    if (Progress_ != nullptr) {
      Progress_->FoundCount = static_cast<int32_t>(Found_.size());
      Progress_->BestCost = Bound_;
    }
  }

  bool Promising(TLevel_PathNode* Node) const {
    if (Closed_.IndexOf(Node) < 0) return true;
    if (!BestPrefix_) return false;
    // Found_.back() is the cheapest route, as Record stores only improvements.
    const int Index = Found_.back()->IndexOf(Node);
    return Index >= 0 && BestPrefix_->ItemClamped(Index) > Path_.Cost;
  }

  TLevel_PathNode* const Goal_;
  TReferenceProgress* const Progress_;
  TLevel_PathNodeList Path_;
  TLevel_PathNodeList Closed_;
  std::vector<std::unique_ptr<TLevel_PathNodeList>> Found_;
  std::unique_ptr<TDoubleList> BestPrefix_;
  double Bound_ = 3.4e32;
};

}  // namespace

bool ReferenceRoute(TLevel_PathNode* Start, TLevel_PathNode* Goal, TLevel_PathNodeList& Route,
                    TReferenceProgress* Progress) {
  TReferenceSearch Search(Goal, Progress);
  return Search.Run(Start, Route);
}

}  // namespace qorvex::test
