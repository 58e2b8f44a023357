// The keyed list: newest first, indexed in the order of adding.
#include <gtest/gtest.h>

#include "driver_core/base/keyed_list.h"

namespace {

TEST(KeyedList, NewestFirstAndIndexedInTheOrderOfAdding)
{
    KeyedList list{};
    int a = 1, b = 2;
    ASSERT_EQ(KeyedListAdd(&list, 0, 0xFFFF, &a), 1);
    ASSERT_EQ(KeyedListAdd(&list, 0, 0xFFFF, &b), 1);
    EXPECT_EQ(KeyedListAdd(&list, 0, 0, nullptr), 0);
    KeyedListNode* it = nullptr;
    EXPECT_EQ(KeyedListFirst(&list, &it), &b);
    EXPECT_EQ(KeyedListNext(it, &it), &a);
    EXPECT_EQ(KeyedListNext(it, &it), nullptr);
    EXPECT_EQ(KeyedListGetAt(&list, 0), &a);
    EXPECT_EQ(KeyedListGetAt(&list, 2), nullptr);
    KeyedListFree(&list);
    EXPECT_EQ(KeyedListFirst(&list, &it), nullptr);
}

}  // namespace
