// Log categories: the leaf category, the group with children, and the null session.
#pragma once

#include <mutex>
#include <vector>

#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_string.h"

// Declares the leaf category that formats and writes records, a group that reuses its storage to
// spread settings over children, and a null session that takes the place of either. The group
// inherits the leaf's fields and lock and overrides the setters so that each change also reaches
// its children. Categories point to appenders and groups point to children without owning them;
// whoever releases one must first make sure that no category or group will still use it.
class CPmcLogCategory : public IPmcLogCategory, public IPmcLogCategoryObject {
public:
    explicit CPmcLogCategory(const char* name);
    ~CPmcLogCategory() override;

    int query_interface(const char* id, void** out) override;
    int get_interface(const char* id, void** out) override;
    int reserved() override;
    void release() override;

    const char* get_name() override;
    int add_appender(IPmcLogAppender* appender) override;
    void set_level(int mask) override;
    int get_level() override;
    void set_indent(int n) override;
    int get_indent() override;
    void set_flags(int flags) override;
    int get_flags() override;
    int set_radix(int radix) override;
    int get_radix() override;
    int reserved2() override;
    int log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    int logv(int level, const char* format, va_list args) override;

    void reset() override;

protected:
    // Adds unless an appender of that name is there already; caller holds the lock.
    int add_appender_locked(IPmcLogAppender* appender);
    // Caller holds the lock; both reset methods go through here.
    void restore_defaults_locked();

    // Guards the settings and lists below, and the children in a group. The name is set in the
    // constructor and read without the lock.
    std::mutex lock_;
    CPmcString name_;
    // Not owned, and unique by name within one category.
    std::vector<IPmcLogAppender*> appenders_;
    // Bit mask of the levels let through; 0 lets none through.
    int level_ = 0;
    int indent_ = 0;
    // Four spaces per indent step, rebuilt whenever indent_ changes.
    CPmcString indent_text_;
    int flags_ = PMC_LOG_FLAG_TIME | PMC_LOG_FLAG_PID | PMC_LOG_FLAG_TID;
    int radix_ = 10;
};

// Here the inherited fields serve as the template for new children rather than for output, as the
// logging calls are overridden to refuse. Getters are not overridden, so they report the group's
// own values even where a child was changed separately.
class CPmcLogCategoryGroup final : public CPmcLogCategory, public IPmcLogCategoryGroup {
public:
    explicit CPmcLogCategoryGroup(const char* name);

    int query_interface(const char* id, void** out) override;
    int get_interface(const char* id, void** out) override;
    void release() override;  // the root lives inside the manager

    int add_appender(IPmcLogAppender* appender) override;
    void set_level(int mask) override;
    void set_indent(int n) override;
    void set_flags(int flags) override;
    int set_radix(int radix) override;
    int reserved2() override;
    int log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    int logv(int level, const char* format, va_list args) override;

    int add_child(IPmcLogCategory* child) override;
    IPmcLogCategory* remove_child(IPmcLogCategory* child) override;

    void reset() override;

private:
    // Not owned and compared by address. A child must be removed, or the group reset, before the
    // group is used again after that child's release.
    std::vector<IPmcLogCategory*> children_;
};

// Accepts every call and does nothing, so a failed look-up can still be logged through.
class CPmcLogNullSession final : public IPmcLogCategory, public IPmcLogCategoryGroup {
public:
    int query_interface(const char* id, void** out) override;
    int get_interface(const char* id, void** out) override;
    int reserved() override;
    // The manager holds the session as a plain member, so there is nothing to delete.
    void release() override {}

    const char* get_name() override { return "null_session"; }
    int add_appender(IPmcLogAppender*) override { return 0; }
    void set_level(int) override {}
    int get_level() override { return 0; }
    void set_indent(int) override {}
    int get_indent() override { return 0; }
    void set_flags(int) override {}
    int get_flags() override { return 0; }
    int set_radix(int) override { return 0; }
    // Matches the default radix of a real category, where the other numeric getters answer 0.
    int get_radix() override { return 10; }
    int reserved2() override { return 0; }
    int log(int, const char*, ...) override { return 0; }
    int logv(int, const char*, va_list) override { return 0; }

    int add_child(IPmcLogCategory*) override { return 0; }
    IPmcLogCategory* remove_child(IPmcLogCategory*) override { return nullptr; }
};

// Answers the base-interface identifier for any logging object; -2, -4 or 0.
int pmc_log_query(const char* id, void** out, IPmcInterface* self, const char* const* ids, void* const* views,
                  int count);
