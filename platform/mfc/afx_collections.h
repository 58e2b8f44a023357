// CObject, and the class library's lists: CList with its block size, and CStringList.
#pragma once

#include <cstddef>
#include <new>

#include "platform/mfc/afx_string.h"

// Provides a base with a virtual destructor and a doubly linked list that hands out opaque
// positions. A position is the address of a node under another type, so it stays good while other
// elements come and go and is dead once its own element is removed. Adding takes a node from a
// free list, which is refilled a whole block at a time, and removing puts the node back there.
// Memory returns to the heap only when the list is emptied with RemoveAll or destroyed. The string
// list stores CString values but takes them as plain wide strings.
class CObject {
public:
    virtual ~CObject() = default;
};

// An opaque place in a list.
struct __POSITION {};
using POSITION = __POSITION*;

// A doubly linked list of values. Nodes are taken from blocks of `block_size` nodes, as the
// class library does, and reused after removal; the blocks go with the list.
template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList : public CObject {
    // `data` is a live object only while the node is linked into the list. In a free node just
    // `next` has meaning, as the link of the free list.
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };
    // The link at the start of each allocation; the nodes follow it in the same memory.
    struct Block {
        Block* next;
    };

public:
    // A size of zero or less becomes 10, because a block without nodes would leave new_node
    // nothing to hand out.
    explicit CList(INT_PTR block_size = 10) : block_size_(block_size > 0 ? block_size : 10) {}
    // A copy would share the nodes, and both lists would free the same blocks.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }
    INT_PTR GetBlockSize() const { return block_size_; }

    // The list must not be empty here or in GetTail and the Remove calls for either end: there is
    // no check, and the end pointers are then null.
    TYPE& GetHead() { return head_->data; }
    const TYPE& GetHead() const { return head_->data; }
    TYPE& GetTail() { return tail_->data; }
    const TYPE& GetTail() const { return tail_->data; }

    POSITION AddHead(ARG_TYPE value)
    {
        Node* n = new_node(value, nullptr, head_);
        if (head_ != nullptr)
            head_->prev = n;
        else
            tail_ = n;
        head_ = n;
        return to_position(n);
    }
    POSITION AddTail(ARG_TYPE value)
    {
        Node* n = new_node(value, tail_, nullptr);
        if (tail_ != nullptr)
            tail_->next = n;
        else
            head_ = n;
        tail_ = n;
        return to_position(n);
    }
    TYPE RemoveHead()
    {
        Node* n = head_;
        // Copied out first, as RemoveAt destroys the stored value.
        TYPE value = n->data;
        RemoveAt(to_position(n));
        return value;
    }
    TYPE RemoveTail()
    {
        Node* n = tail_;
        TYPE value = n->data;
        RemoveAt(to_position(n));
        return value;
    }
    // A missing neighbour means the node was an end, so head_ or tail_ moves instead; removing the
    // sole element sets both to null. The position is dead afterwards, so a loop that removes must
    // step on with GetNext first.
    void RemoveAt(POSITION position)
    {
        Node* n = from_position(position);
        if (n->prev != nullptr)
            n->prev->next = n->next;
        else
            head_ = n->next;
        if (n->next != nullptr)
            n->next->prev = n->prev;
        else
            tail_ = n->prev;
        free_node(n);
    }
    void RemoveAll()
    {
        while (head_ != nullptr) {
            Node* n = head_;
            head_ = n->next;
            // Only linked nodes hold a value to destroy; free ones lost theirs in free_node.
            n->data.~TYPE();
        }
        tail_ = nullptr;
        count_ = 0;
        // The free list points into the blocks released below, so it has to be dropped with them.
        free_list_ = nullptr;
        while (blocks_ != nullptr) {
            Block* b = blocks_;
            blocks_ = b->next;
            ::operator delete(b);
        }
    }

    POSITION GetHeadPosition() const { return to_position(head_); }
    POSITION GetTailPosition() const { return to_position(tail_); }
    // Returns the element at the position and moves the position past it, to null after the last.
    // The position passed in must not be null.
    TYPE& GetNext(POSITION& position)
    {
        Node* n = from_position(position);
        position = to_position(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& position) const
    {
        Node* n = from_position(position);
        position = to_position(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& position)
    {
        Node* n = from_position(position);
        position = to_position(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return from_position(position)->data; }
    const TYPE& GetAt(POSITION position) const { return from_position(position)->data; }
    // The first place from `after` on (from the head when null) that holds the value.
    POSITION Find(ARG_TYPE value, POSITION after = nullptr) const
    {
        // The search starts behind `after`, so passing in the last hit finds the next one.
        Node* n = after != nullptr ? from_position(after)->next : head_;
        for (; n != nullptr; n = n->next)
            if (n->data == value)
                return to_position(n);
        return nullptr;
    }

private:
    static POSITION to_position(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* from_position(POSITION p) { return reinterpret_cast<Node*>(p); }

    Node* new_node(ARG_TYPE value, Node* prev, Node* next)
    {
        if (free_list_ == nullptr) {
            // One block holds its link and block_size_ nodes.
            const std::size_t node_size = (sizeof(Node) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
            // Rounded up so that the first node is aligned: an 8-byte link before nodes aligned to
            // 16 takes (8 + 15) / 16 * 16 = 16 bytes.
            const std::size_t head = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
            auto* block = static_cast<Block*>(::operator new(head + node_size * static_cast<std::size_t>(block_size_)));
            block->next = blocks_;
            blocks_ = block;
            char* first = reinterpret_cast<char*>(block) + head;
            // Filled from the last slot down, so the free list starts with slot 0 and a fresh
            // block is used in address order.
            for (INT_PTR i = block_size_; i-- > 0;) {
                auto* slot = reinterpret_cast<Node*>(first + node_size * static_cast<std::size_t>(i));
                slot->next = free_list_;
                free_list_ = slot;
            }
        }
        Node* slot = free_list_;
        free_list_ = slot->next;
        Node* n = new (slot) Node{next, prev, TYPE(value)};
        ++count_;
        return n;
    }
    void free_node(Node* n)
    {
        n->data.~TYPE();
        // Put at the front, so the next element added reuses this node.
        n->next = free_list_;
        free_list_ = n;
        --count_;
    }

    INT_PTR block_size_;
    INT_PTR count_ = 0;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* free_list_ = nullptr;
    Block* blocks_ = nullptr;
};

class CStringList : public CList<CString, LPCWSTR> {
public:
    explicit CStringList(INT_PTR block_size = 10) : CList<CString, LPCWSTR>(block_size) {}
};
