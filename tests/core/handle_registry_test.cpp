/*
 * Checks a registry that gives objects 32-bit handles and turns a handle back into a pointer only
 * when the wanted class fits. Register and Unregister work by object address, while Resolve and
 * ClassOf start from the handle. The tests follow a handle from its first registration through
 * class checks to its end, after which it must not lead to a later object.
 */
#include "core/handle_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qorvex {
namespace {

// The second field points to the parent class, and null ends the chain. TOther shares no ancestor
// with the other two.
const THandleClass kBase{"TBase", nullptr};
const THandleClass kDerived{"TDerived", &kBase};
const THandleClass kOther{"TOther", nullptr};

TEST(HandleRegistryTest, OneNonZeroHandlePerObject) {
  THandleRegistry Registry;
  int First = 0;
  int Second = 0;
  const uint32_t A = Registry.Register(&First, kBase);
  const uint32_t B = Registry.Register(&Second, kBase);
  EXPECT_NE(A, 0u);
  EXPECT_NE(B, 0u);
  EXPECT_NE(A, B);
  // Registering the same address again returns its existing handle and adds nothing, so the count
  // below is 2 after three registrations. A null object gets 0, the value that means no handle.
  EXPECT_EQ(Registry.Register(&First, kBase), A);
  EXPECT_EQ(Registry.Find(&First), A);
  EXPECT_EQ(Registry.Register(nullptr, kBase), 0u);
  EXPECT_EQ(Registry.Count(), 2u);
}

TEST(HandleRegistryTest, ResolvesByClassAndAncestors) {
  THandleRegistry Registry;
  int Object = 0;
  const uint32_t Handle = Registry.Register(&Object, kDerived);
  EXPECT_EQ(Registry.Resolve(Handle, kDerived), &Object);
  EXPECT_EQ(Registry.Resolve(Handle, kBase), &Object);
  EXPECT_EQ(Registry.Resolve(Handle, kOther), nullptr);
  EXPECT_EQ(Registry.ClassOf(Handle), &kDerived);
  int BaseObject = 0;
  // The check goes only upwards: an object registered as the base does not resolve as the derived
  // class.
  EXPECT_EQ(Registry.Resolve(Registry.Register(&BaseObject, kBase), kDerived), nullptr);
  EXPECT_EQ(Registry.Resolve(0, kBase), nullptr);
}

TEST(HandleRegistryTest, UnregisteredHandleStaysStaleWhenSlotIsReused) {
  THandleRegistry Registry;
  std::vector<int> Objects(3000);
  const uint32_t Old = Registry.Register(&Objects[0], kBase);
  EXPECT_EQ(Registry.Unregistered(), 0u);
  Registry.Unregister(&Objects[0]);
  Registry.Unregister(&Objects[0]);  // a second time is ignored
  EXPECT_EQ(Registry.Unregistered(), 1u);
  EXPECT_EQ(Registry.Resolve(Old, kBase), nullptr);
  EXPECT_EQ(Registry.ClassOf(Old), nullptr);
  EXPECT_EQ(Registry.Find(&Objects[0]), 0u);
  // Churn through many registrations so that the old slot is handed out again.
  std::set<uint32_t> Seen;
  // Three rounds of 3000 objects make 9000 registrations. Count follows the live objects and
  // returns to 0, while Unregistered is a running total and ends at 9001 with the first one.
  for (int Round = 0; Round < 3; ++Round) {
    for (int& Object : Objects) {
      const uint32_t Handle = Registry.Register(&Object, kBase);
      EXPECT_NE(Handle, Old);
      Seen.insert(Handle);
    }
    for (int& Object : Objects) Registry.Unregister(&Object);
  }
  EXPECT_EQ(Registry.Count(), 0u);
  EXPECT_EQ(Registry.Unregistered(), 1u + 3 * Objects.size());
  EXPECT_EQ(Registry.Resolve(Old, kBase), nullptr);
}

TEST(HandleRegistryTest, ForgedHandlesResolveToNothing) {
  THandleRegistry Registry;
  int Object = 0;
  const uint32_t Handle = Registry.Register(&Object, kBase);
  // Values near the real handle and far from it must both fail, with a null result and no access
  // outside the table.
  for (uint32_t Forged : {Handle + 1, Handle ^ 0x80000000u, 0xFFFFFFFFu, 0x00100000u}) {
    EXPECT_EQ(Registry.Resolve(Forged, kBase), nullptr) << Forged;
  }
}

}  // namespace
}  // namespace qorvex
