// The framework's owning ring list of interface pointers, with separate position objects.
#pragma once

#include <cstddef>
#include <new>

#include "snmp/core/pmc_result.h"

// A position records the node it stands on; it is at the end on the head node.
class IPmcListPosition {
public:
    virtual void release() = 0;
    virtual ~IPmcListPosition() = default;
};

// Decides what a list does with the elements it is given and the ones that leave it.
template <class T>
class IPmcElementHandler {
public:
    virtual T* adopt(T* element) = 0;
    virtual void dispose(T* element) = 0;

protected:
    ~IPmcElementHandler() = default;
};

// Handler of the owning lists: an element leaving the list is released.
template <class T>
class CPmcReleaseHandler final : public IPmcElementHandler<T> {
public:
    T* adopt(T* element) override { return element; }
    void dispose(T* element) override
    {
        if (element)
            element->release();
    }
};

// Handler of lists that only refer to their elements.
template <class T>
class CPmcKeepHandler final : public IPmcElementHandler<T> {
public:
    T* adopt(T* element) override { return element; }
    void dispose(T*) override {}
};

template <class T>
class IPmcPtrList {
public:
    virtual int add_head(T* element) = 0;
    virtual int add_tail(T* element) = 0;
    virtual void remove_head() = 0;
    virtual void remove_tail() = 0;
    virtual void remove_all() = 0;
    virtual std::size_t get_count() = 0;
    virtual IPmcListPosition* create_position(long* error) = 0;
    virtual void reset_position(IPmcListPosition* position) = 0;
    virtual void release_position(IPmcListPosition* position) = 0;
    virtual T* get_at(IPmcListPosition* position) = 0;
    virtual void next(IPmcListPosition* position) = 0;
    virtual void remove_at(IPmcListPosition* position) = 0;
    virtual IPmcElementHandler<T>* get_element_handler() = 0;
    virtual void release() = 0;

protected:
    virtual ~IPmcPtrList() = default;
};

template <class T>
class CPmcPtrList : public IPmcPtrList<T> {
    struct Node {
        Node* next;
        Node* prev;
        T* element;
    };

    class Position final : public IPmcListPosition {
    public:
        explicit Position(Node* node) : node(node) {}
        void release() override { delete this; }
        Node* node;
    };

public:
    // The handler must outlive the list; the handlers above are stateless statics.
    explicit CPmcPtrList(IPmcElementHandler<T>* handler) : handler_(handler)
    {
        head_.next = &head_;
        head_.prev = &head_;
        head_.element = nullptr;
    }
    ~CPmcPtrList() override { remove_all(); }
    CPmcPtrList(const CPmcPtrList&) = delete;
    CPmcPtrList& operator=(const CPmcPtrList&) = delete;

    int add_head(T* element) override { return insert_after(&head_, element); }
    int add_tail(T* element) override { return insert_after(head_.prev, element); }

    void remove_head() override
    {
        if (count_ != 0)
            unlink_and_dispose(head_.next);
    }
    void remove_tail() override
    {
        if (count_ != 0)
            unlink_and_dispose(head_.prev);
    }
    void remove_all() override
    {
        while (count_ != 0)
            remove_head();
    }
    std::size_t get_count() override { return count_; }

    IPmcListPosition* create_position(long* error) override
    {
        Position* position = new (std::nothrow) Position(head_.next);
        if (error)
            *error = position ? PMC_OK : PMC_E_NO_MEMORY;
        return position;
    }
    void reset_position(IPmcListPosition* position) override
    {
        if (position)
            static_cast<Position*>(position)->node = head_.next;
    }
    void release_position(IPmcListPosition* position) override
    {
        if (position)
            position->release();
    }
    T* get_at(IPmcListPosition* position) override
    {
        if (!position)
            return nullptr;
        return static_cast<Position*>(position)->node->element;  // head holds null
    }
    void next(IPmcListPosition* position) override
    {
        if (!position)
            return;
        Position* at = static_cast<Position*>(position);
        if (at->node != &head_)
            at->node = at->node->next;
    }
    // Hands the element back to the caller: it is unlinked but not disposed of.
    void remove_at(IPmcListPosition* position) override
    {
        if (!position || count_ == 0)
            return;
        Position* at = static_cast<Position*>(position);
        Node* node = at->node;
        if (node == &head_)
            return;
        at->node = node->next;
        unlink(node);
        delete node;
    }
    IPmcElementHandler<T>* get_element_handler() override { return handler_; }
    void release() override { delete this; }

private:
    int insert_after(Node* before, T* element)
    {
        if (!element)
            return PMC_E_INVALID_ARG;
        T* stored = handler_->adopt(element);
        if (!stored)
            return PMC_E_NO_MEMORY;
        Node* node = new (std::nothrow) Node{before->next, before, stored};
        if (!node)
            return PMC_E_NO_MEMORY;
        before->next->prev = node;
        before->next = node;
        ++count_;
        return PMC_OK;
    }
    void unlink(Node* node)
    {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --count_;
    }
    // The element is disposed of only after it has left the list.
    void unlink_and_dispose(Node* node)
    {
        T* element = node->element;
        unlink(node);
        delete node;
        handler_->dispose(element);
    }

    Node head_;
    std::size_t count_ = 0;
    IPmcElementHandler<T>* handler_;
};

// The shared handler instances of one element type.
template <class T>
IPmcElementHandler<T>* pmc_release_handler()
{
    static CPmcReleaseHandler<T> handler;
    return &handler;
}

template <class T>
IPmcElementHandler<T>* pmc_keep_handler()
{
    static CPmcKeepHandler<T> handler;
    return &handler;
}

// A new owning list (its elements are released when they leave), or null with -3.
template <class T>
IPmcPtrList<T>* pmc_create_owning_list(long* error)
{
    IPmcPtrList<T>* list = new (std::nothrow) CPmcPtrList<T>(pmc_release_handler<T>());
    if (error)
        *error = list ? PMC_OK : PMC_E_NO_MEMORY;
    return list;
}
