// The owning list: order, positions, remove_at ownership, disposal by handler.
#include <gtest/gtest.h>

#include <vector>

#include "snmp/core/pmc_ptr_list.h"

namespace {

// List element that logs its id when released and then deletes itself. An Item that may be
// released must therefore come from new, and the vector it points to must outlive it.
struct Item {
    explicit Item(int id, std::vector<int>* released) : id(id), released(released) {}
    void release()
    {
        // The id has to be logged before the delete, since both id and the vector pointer are
        // members of this object.
        released->push_back(id);
        delete this;
    }
    int id;
    std::vector<int>* released;
};

// Collects the ids from head to tail. get_at returns null at the end, which stops the loop, so an
// empty list gives an empty vector. The position belongs to the caller and is released here.
std::vector<int> walk(IPmcPtrList<Item>* list)
{
    std::vector<int> ids;
    IPmcListPosition* pos = list->create_position(nullptr);
    for (Item* item; (item = list->get_at(pos)) != nullptr; list->next(pos))
        ids.push_back(item->id);
    list->release_position(pos);
    return ids;
}

class PtrListTest : public ::testing::Test {
protected:
    void SetUp() override { list = pmc_create_owning_list<Item>(nullptr); }
    void TearDown() override
    {
        // A test that releases the list itself sets the pointer to null, which prevents a second
        // release here.
        if (list)
            list->release();
    }
    Item* make(int id) { return new Item(id, &released); }
    std::vector<int> released;
    IPmcPtrList<Item>* list = nullptr;
};

}  // namespace

TEST_F(PtrListTest, HeadAndTailOrder)
{
    ASSERT_EQ(list->add_tail(make(2)), 0);
    ASSERT_EQ(list->add_head(make(1)), 0);
    ASSERT_EQ(list->add_tail(make(3)), 0);
    EXPECT_EQ(list->get_count(), 3u);
    EXPECT_EQ(walk(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->add_head(nullptr), -2);
    EXPECT_EQ(list->add_tail(nullptr), -2);
    // remove_head and remove_tail release the element they drop, unlike remove_at, so 1 and 3 show
    // up in the log.
    list->remove_head();
    list->remove_tail();
    EXPECT_EQ(released, (std::vector<int>{1, 3}));
    EXPECT_EQ(walk(list), (std::vector<int>{2}));
}

TEST_F(PtrListTest, EmptyListPositionIsAtEnd)
{
    long error = 1;
    IPmcListPosition* pos = list->create_position(&error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(list->get_at(pos), nullptr);
    list->next(pos);
    EXPECT_EQ(list->get_at(pos), nullptr);
    // With nothing under the position, or nothing in the list, the remove calls do nothing.
    list->remove_at(pos);
    list->remove_head();
    list->remove_tail();
    list->release_position(pos);
    list->release_position(nullptr);
    list->reset_position(nullptr);
    EXPECT_EQ(list->get_at(nullptr), nullptr);
    EXPECT_EQ(list->get_count(), 0u);
}

TEST_F(PtrListTest, RemoveAtHandsOwnershipBack)
{
    for (int id : {1, 2, 3})
        list->add_tail(make(id));
    IPmcListPosition* pos = list->create_position(nullptr);
    list->next(pos);
    list->next(pos);
    // The element must be fetched before remove_at, because afterwards the position no longer
    // leads to it and the test has to release it.
    Item* last = list->get_at(pos);
    list->remove_at(pos);  // on the last element: moves to the end, no release
    EXPECT_EQ(list->get_at(pos), nullptr);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(list->get_count(), 2u);
    last->release();

    // The position stands at the end after the last element was removed, so it must be reset to
    // reach the first one again.
    list->reset_position(pos);
    Item* first = list->get_at(pos);
    list->remove_at(pos);
    // Removing the first of two elements moves the position on to the next, so a loop that removes
    // must not call next() as well.
    EXPECT_EQ(list->get_at(pos)->id, 2);
    first->release();
    list->release_position(pos);
    // Only the test's own two release calls are logged so far; element 2 is still in the list and
    // goes in TearDown.
    EXPECT_EQ(released, (std::vector<int>{3, 1}));
}

TEST_F(PtrListTest, ReleaseDisposesRemainingFirstToLast)
{
    for (int id : {1, 2, 3})
        list->add_tail(make(id));
    list->release();
    list = nullptr;
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
}

TEST(PtrListKeep, NonOwningListReleasesNothing)
{
    std::vector<int> released;
    // This Item lives on the stack, so a release() would delete memory that did not come from new.
    // The keep handler is what prevents that, and it also lets the same pointer sit in the list
    // twice.
    Item item(7, &released);
    auto* list = new CPmcPtrList<Item>(pmc_keep_handler<Item>());
    list->add_tail(&item);
    list->add_tail(&item);
    list->remove_all();
    EXPECT_EQ(list->get_count(), 0u);
    list->add_head(&item);
    list->release();
    EXPECT_TRUE(released.empty());
}
