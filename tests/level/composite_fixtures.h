// Shared checks for the single-child composite objects (sheets, circles).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "level/node_factory.h"
#include "level/root_object.h"
#include "polygon_records.h"

namespace qorvex::test {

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
