// The keyed list: newest first, positions counted from the oldest, searches by key and subkey.
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/base/keyed_list.h"

namespace {

// The data in position order.
std::vector<void*> in_order(KeyedList* list)
{
    // The loop trusts list->count, so a count out of step with the nodes shows up as a missing or
    // null entry.
    std::vector<void*> out;
    for (int i = 0; i < list->count; ++i)
        out.push_back(KeyedListGetAt(list, i));
    return out;
}

// Each test starts with a (key 1, subkey 10), b (2, 20) and c (1, 30), added in that order, so c
// is the head. TearDown destroys the list, so a test must leave it in a usable state.
class KeyedLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = CreateKeyedList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, 0);
        ASSERT_EQ(KeyedListAdd(list, 1, 10, &a), 1);
        ASSERT_EQ(KeyedListAdd(list, 2, 20, &b), 1);
        ASSERT_EQ(KeyedListAdd(list, 1, 30, &c), 1);
    }
    void TearDown() override { EXPECT_EQ(DestroyKeyedList(&list), 1); }
    KeyedList* list = nullptr;
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(KeyedLists, PositionsCountFromTheOldest)
{
    // Position 0 is a, the first one added, although the links start at c.
    EXPECT_EQ(in_order(list), (std::vector<void*>{&a, &b, &c}));
    EXPECT_EQ(KeyedListGetAt(list, 3), nullptr);
    EXPECT_EQ(KeyedListGetAt(list, -1), nullptr);
    // The iterator is both read and replaced by each call, and the end is reported as null.
    KeyedListNode* it = nullptr;
    EXPECT_EQ(KeyedListFirst(list, &it), &c) << "iteration runs newest first";
    EXPECT_EQ(KeyedListNext(it, &it), &b);
    EXPECT_EQ(KeyedListNext(it, &it), &a);
    EXPECT_EQ(KeyedListNext(it, &it), nullptr);
    EXPECT_EQ(KeyedListAdd(list, 0, 0, nullptr), 0);
}

TEST_F(KeyedLists, InsertingTakesThePositionAndMovesTheNewerUp)
{
    // d takes position 1, so b moves from 1 to 2 and c from 2 to 3.
    ASSERT_EQ(KeyedListInsertAt(list, 1, 4, 40, &d), 1);
    EXPECT_EQ(in_order(list), (std::vector<void*>{&a, &d, &b, &c}));
    // Four nodes fill positions 0 to 3. Insertion needs a node already there, so it cannot append
    // at 4.
    EXPECT_EQ(KeyedListInsertAt(list, 4, 5, 50, &d), 0) << "no node at that position";
    ASSERT_EQ(KeyedListRemoveAt(list, 3), 1) << "the head";
    ASSERT_EQ(KeyedListRemoveAt(list, 0), 1) << "the oldest";
    EXPECT_EQ(in_order(list), (std::vector<void*>{&d, &b}));
    // Two nodes are left at positions 0 and 1, which makes 2 out of range.
    EXPECT_EQ(KeyedListRemoveAt(list, 2), 0);
    KeyedList empty{};
    EXPECT_EQ(KeyedListInsertAt(&empty, 0, 1, 1, &d), 0) << "an empty list takes no insertion";
}

TEST_F(KeyedLists, SearchesFindTheNewestMatch)
{
    // The pointer starts out non-null, so the null expected below proves that the search wrote it.
    KeyedListNode sentinel{};
    KeyedListNode* previous = &sentinel;
    KeyedListNode* found = KeyedListFindNode(list, 1, KEYED_LIST_ANY_SUBKEY, &previous);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->data, &c) << "the wildcard subkey finds the newest with the key";
    EXPECT_EQ(previous, nullptr) << "it is the head";
    // The exact subkey passes over c, which has the same key, and reaches a. The previous node is
    // the next newer one, b.
    found = KeyedListFindNode(list, 1, 10, &previous);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->data, &a);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->data, &b);
    // The key exists, but the subkey must match as well.
    EXPECT_EQ(KeyedListFind(list, 2, 21), nullptr);
    EXPECT_EQ(KeyedListFind(list, 2, 20), &b);

    ASSERT_EQ(KeyedListRemove(list, 1, 10), 1);
    EXPECT_EQ(KeyedListRemove(list, 1, 10), 0);
    EXPECT_EQ(in_order(list), (std::vector<void*>{&b, &c}));
    // With a gone, c is the only node left with key 1, and it is the head.
    ASSERT_EQ(KeyedListRemove(list, 1, KEYED_LIST_ANY_SUBKEY), 1);
    EXPECT_EQ(list->head->data, &b) << "removing the head relinks it";
    EXPECT_EQ(list->count, 1);
}

TEST_F(KeyedLists, AnUnusableListTakesNoPositionalOperation)
{
    const int count = list->count;
    // A negative count makes the list unusable while its nodes stay linked. The real count is put
    // back afterwards, because TearDown still has to destroy the list.
    list->count = -1;
    EXPECT_EQ(KeyedListGetAt(list, 0), nullptr);
    EXPECT_EQ(KeyedListRemoveAt(list, 0), 0);
    EXPECT_EQ(KeyedListInsertAt(list, 0, 9, 9, &d), 0);
    list->count = count;

    KeyedList* none = nullptr;
    EXPECT_EQ(DestroyKeyedList(&none), 1) << "a pointer to no list";
    EXPECT_EQ(DestroyKeyedList(nullptr), 0);
    // This list is a local variable, so KeyedListFree has to empty it without releasing the struct
    // itself.
    KeyedList held{};
    ASSERT_EQ(KeyedListAdd(&held, 1, 1, &a), 1);
    KeyedListFree(&held);
    EXPECT_EQ(held.count, 0);
    EXPECT_EQ(held.head, nullptr);
}

}  // namespace
