#pragma once
// The type-id factory: the one table from a node record's stored type id to the class that
// reads it. Each row creates its class with the reading node as parent. Every level class adds
// its row to the table in node_factory.cpp; ids outside the table (5003, the fog, which the map
// header stores itself; anything unknown) create nothing, and reading fails there.
#include <cstdint>
#include <span>

namespace qorvex {

class TLevel_RootObject;

using TNodeCreator = TLevel_RootObject* (*)(TLevel_RootObject& Parent);

struct TNodeFactoryRow {
  int32_t TypeID;
  TNodeCreator Create;
};

std::span<const TNodeFactoryRow> NodeFactoryRows();
// A new node of the class registered for TypeID under Parent; nil when the table lacks it.
TLevel_RootObject* CreateNodeOfType(int32_t TypeID, TLevel_RootObject& Parent);

}  // namespace qorvex
