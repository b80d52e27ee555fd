// The owning object list: ids in step with Add, ownership on removal, and the
// exchange sort.
#include <gtest/gtest.h>

#include <vector>

#include "base/ObjectList.h"

namespace {
// Counts its own destructions so ownership can be observed.
class Counted : public CObject {
public:
  // Keeps a pointer to a counter owned by the test, which must outlive every Counted object
  // because each destruction increments it.
  Counted(int value, int* deaths) : Value(value), m_deaths(deaths) {}
  ~Counted() override { ++*m_deaths; }
  int Value;

private:
  int* m_deaths;
};

// Returns the difference of the two values, so a negative result puts a first: 3 against 1 gives
// 2, so 3 sorts after 1. Every element must be a Counted.
int ByValue(CObject* a, CObject* b) {
  return static_cast<Counted*>(a)->Value - static_cast<Counted*>(b)->Value;
}

// Copies the values in list order so a whole ordering can be compared in one assertion.
std::vector<int> Values(const CObjectList& list) {
  std::vector<int> out;
  for (CObject* o : list) out.push_back(static_cast<Counted*>(o)->Value);
  return out;
}
}  // namespace

TEST(ObjectList, IdsFollowAdd) {
  int deaths = 0;
  CObjectList list(true);
  Counted* a = new Counted(1, &deaths);
  Counted* b = new Counted(2, &deaths);
  list.Add(10, a);
  list.Add(20, b);
  EXPECT_EQ(list.GetIdAt(0), 10u);
  EXPECT_EQ(list.GetIdAt(1), 20u);
  // Index 2 is past the end and -1 is before the start; both answer id 0.
  EXPECT_EQ(list.GetIdAt(2), 0u);
  EXPECT_EQ(list.GetIdAt(-1), 0u);
  EXPECT_EQ(list.FindById(20), b);
  EXPECT_EQ(list.FindById(30), nullptr);
  EXPECT_EQ(list.IndexOf(b), 1);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST(ObjectList, OwningListDeletesOnRemove) {
  int deaths = 0;
  {
    CObjectList list(true);
    Counted* a = new Counted(1, &deaths);
    list.Add(1, a);
    list.Add(2, new Counted(2, &deaths));
    Counted outsider(9, &deaths);
    // The outsider is not in the list, so nothing is removed or deleted; it is destroyed and
    // counted only when this scope ends.
    EXPECT_EQ(list.Remove(&outsider), 0);
    EXPECT_EQ(list.Remove(a), 1);
    EXPECT_EQ(deaths, 1);
  }
  // Three in all: a on removal, the second object when the owning list is destroyed, and the
  // outsider at the end of the scope.
  EXPECT_EQ(deaths, 3);  // the second object and the outsider
}

TEST(ObjectList, NonOwningListLeavesObjects) {
  int deaths = 0;
  Counted a(1, &deaths), b(2, &deaths);
  {
    // The list does not own its objects, so destroying it must not delete these stack objects;
    // deaths stays 0.
    CObjectList list(&a, false);
    list.Add(&b);
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetIdAt(0), 0u);  // the one-object constructor adds no id
    CObjectList other;
    other.Add(&a);
    other.Add(&b);
    // Each of the two objects in other is also in list, so both are removed and the count is 2.
    EXPECT_EQ(list.RemoveList(other), 2);
    EXPECT_TRUE(list.IsEmpty());
  }
  EXPECT_EQ(deaths, 0);
}

TEST(ObjectList, DeleteArrayObjectsDeletesWhateverTheFlag) {
  int deaths = 0;
  CObjectList list(false);
  list.Add(new Counted(1, &deaths));
  // The null entry is cleared without adding a death, so only the two real objects are counted.
  list.Add(nullptr);
  list.Add(new Counted(2, &deaths));
  DeleteArrayObjects(list);
  EXPECT_EQ(deaths, 2);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(ObjectList, SortCountsSwapsAndKeepsIds) {
  int deaths = 0;
  CObjectList list(true);
  // An empty list needs no swaps.
  EXPECT_EQ(list.Sort(ByValue), 0);
  for (int v : {1, 2, 3}) list.Add(static_cast<uint32_t>(v * 100), new Counted(v, &deaths));
  EXPECT_EQ(list.Sort(ByValue), 0);
  list.RemoveAll();
  for (int v : {3, 1, 2}) list.Add(static_cast<uint32_t>(v * 100), new Counted(v, &deaths));
  // Two swaps take 3,1,2 to 1,2,3, for example 3 with 1 and then 3 with 2.
  EXPECT_EQ(list.Sort(ByValue), 2);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
  // Only the objects move: id 300 was added first and stays at index 0, although object 3 now ends
  // the list.
  EXPECT_EQ(list.GetIdAt(0), 300u);  // ids stay where they were
}
