// Shared checks and record heads for the composite objects (cubes, sheets, circles, stairs,
// cylinders).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "level/node_factory.h"
#include "level/root_object.h"
#include "polygon_records.h"
#include "support/record_bytes.h"

namespace qorvex::test {

// The start of a placed object's node record: the node header (version 2, Name, TypeID,
// visible) and the object part (version 2, position (1, 2, 3), distance factor 1).
inline RecordBytes PlacedObjectRecordStart(const std::string& Name, int32_t TypeID) {
  RecordBytes B;
  B.Int32(2).String(Name).Int32(TypeID).Int8(1);
  B.Int32(2).Double(1).Double(2).Double(3).Double(1);
  return B;
}

// A T read from a record whose only child is a plain TLevel_RootObject, as a map may hold it.
template <class T>
std::unique_ptr<T> LoadWithPlainChild() {
  T Written;
  Written.Children.Clear(true);
  TLevel_RootObject::Create(Written);
  auto Read = std::make_unique<T>();
  EXPECT_TRUE(LoadNode(*Read, SaveNode(Written)));
  EXPECT_EQ(Read->Children.Count(), 1);
  return Read;
}

// The factory row TypeID makes a T, and CreateLike of it another T.
template <class T>
void ExpectFactoryMakes(int32_t TypeID) {
  TLevel_RootObject Root;
  TLevel_RootObject* Made = CreateNodeOfType(TypeID, Root);
  ASSERT_NE(Made, nullptr);
  EXPECT_EQ(typeid(*Made), typeid(T));
  const std::unique_ptr<TLevel_RootObject> Like = Made->CreateLike();
  const TLevel_RootObject& LikeNode = *Like;
  EXPECT_EQ(typeid(LikeNode), typeid(T));
  FlushFreedNodes();
}

}  // namespace qorvex::test
