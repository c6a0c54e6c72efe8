// A scene node that records its render calls and its destruction, for the tree tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/root_object.h"

namespace qorvex::test {

struct TNodeLog {
  std::vector<std::string> Calls;  // "<name>.DoRender", "<name>.AfterRender"
  std::vector<std::string> Destroyed;
};

class TRecordingNode : public TLevel_RootObject {
 public:
  TRecordingNode() = default;
  ~TRecordingNode() override {
    if (Log != nullptr) Log->Destroyed.push_back(Name);
  }

  void DoRender(double DeltaTime, double TotalTime) override {
    if (Log != nullptr) Log->Calls.push_back(Name + ".DoRender");
    if (OnRender) OnRender(*this);
    TLevel_RootObject::DoRender(DeltaTime, TotalTime);
  }
  void AfterRender() override {
    if (Log != nullptr) Log->Calls.push_back(Name + ".AfterRender");
  }

  TNodeLog* Log = nullptr;
  std::function<void(TRecordingNode&)> OnRender;  // stands in for a before-render script
};

// A recording node named Name under Parent.
inline TRecordingNode* AddRecording(TLevel_RootObject& Parent, const std::string& Name,
                                    TNodeLog& Log) {
  TRecordingNode* Node = TLevel_RootObject::Create<TRecordingNode>(Parent);
  Node->Name = Name;
  Node->Log = &Log;
  return Node;
}

inline std::unique_ptr<TRecordingNode> MakeRecording(const std::string& Name, TNodeLog& Log) {
  auto Node = std::make_unique<TRecordingNode>();
  Node->Name = Name;
  Node->Log = &Log;
  return Node;
}

}  // namespace qorvex::test
