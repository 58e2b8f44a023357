// Log categories: settings, propagation from a group to its children, record building.
#include "snmp/core/pmc_log_category.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "snmp/core/pmc_result.h"

// Implements log categories, which filter records by level, lay them out in fixed columns and hand
// them to their appenders. Settings live in each category behind its own mutex; a group stores a
// setting and then pushes it to its children, and a child added later is first brought up to the
// group's current state. A group writes no records itself. Locks are taken from group to child, so
// a child must not call back into its group while holding its own lock. Interface look-ups of the
// category classes and the null session run through one shared search.
int pmc_log_query(const char* id, void** out, IPmcInterface* self, const char* const* ids, void* const* views,
                  int count)
{
    // With a null id the caller's out pointer is left untouched, while an unknown id sets it to
    // null.
    if (!id || !out)
        return PMC_E_INVALID_ARG;
    if (std::strcmp(id, PMC_IID_INTERFACE) == 0) {
        *out = self;
        return PMC_OK;
    }
    // ids and views run in parallel: the pointer at index i answers the identifier at index i.
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(id, ids[i]) == 0) {
            *out = views[i];
            return PMC_OK;
        }
    }
    *out = nullptr;
    return PMC_E_NO_INTERFACE;
}

// ---- leaf category ----

CPmcLogCategory::CPmcLogCategory(const char* name) : name_(name) {}

CPmcLogCategory::~CPmcLogCategory() = default;

int CPmcLogCategory::query_interface(const char* id, void** out)
{
    const char* ids[] = {PMC_IID_LOG_CATEGORY, PMC_IID_LOG_CATEGORY_OBJECT};
    // With several base classes each interface can sit at a different address, so each view is
    // cast before it becomes a void pointer. The caller must cast back to exactly the interface it
    // asked for.
    void* views[] = {static_cast<IPmcLogCategory*>(this), static_cast<IPmcLogCategoryObject*>(this)};
    return pmc_log_query(id, out, static_cast<IPmcLogCategory*>(this), ids, views, 2);
}

int CPmcLogCategory::get_interface(const char* id, void** out) { return query_interface(id, out); }
int CPmcLogCategory::reserved() { return PMC_E_NOT_SUPPORTED; }
void CPmcLogCategory::release() { delete this; }
const char* CPmcLogCategory::get_name() { return name_.c_str(); }

int CPmcLogCategory::add_appender_locked(IPmcLogAppender* appender)
{
    if (!appender)
        return PMC_E_INVALID_ARG;
    // Names decide identity, and a duplicate counts as success while the earlier appender stays. A
    // new category that was given an appender by its group can thus be offered the same one again
    // without writing records twice.
    for (IPmcLogAppender* present : appenders_) {
        if (std::strcmp(present->get_name(), appender->get_name()) == 0)
            return PMC_OK;
    }
    // Growing the vector can throw; the exception is turned into a result code here so it does not
    // cross the interface.
    try {
        appenders_.push_back(appender);
    } catch (...) {
        return PMC_E_NO_MEMORY;
    }
    return PMC_OK;
}

int CPmcLogCategory::add_appender(IPmcLogAppender* appender)
{
    std::lock_guard<std::mutex> hold(lock_);
    return add_appender_locked(appender);
}

void CPmcLogCategory::set_level(int mask)
{
    std::lock_guard<std::mutex> hold(lock_);
    level_ = mask;
}

int CPmcLogCategory::get_level()
{
    std::lock_guard<std::mutex> hold(lock_);
    return level_;
}

void CPmcLogCategory::set_indent(int n)
{
    std::lock_guard<std::mutex> hold(lock_);
    indent_ = n;
    // The indent text is built once here, so logv only appends it. With n = 2 it holds eight
    // spaces; zero or a negative n leaves it empty.
    indent_text_.clear();
    for (int i = 0; i < n; ++i)
        indent_text_.append("    ", 4);
}

int CPmcLogCategory::get_indent()
{
    std::lock_guard<std::mutex> hold(lock_);
    return indent_;
}

void CPmcLogCategory::set_flags(int flags)
{
    std::lock_guard<std::mutex> hold(lock_);
    flags_ = flags;
}

int CPmcLogCategory::get_flags()
{
    std::lock_guard<std::mutex> hold(lock_);
    return flags_;
}

int CPmcLogCategory::set_radix(int radix)
{
    // Checked before anything is stored, so a refused radix leaves the former one in force.
    if (radix != 10 && radix != 16)
        return PMC_E_INVALID_ARG;
    std::lock_guard<std::mutex> hold(lock_);
    radix_ = radix;
    return PMC_OK;
}

int CPmcLogCategory::get_radix()
{
    std::lock_guard<std::mutex> hold(lock_);
    return radix_;
}

int CPmcLogCategory::reserved2() { return PMC_E_NO_CATEGORY; }

// Variable arguments cannot be passed on as they are, so they are wrapped in a va_list and handed
// to logv, which does the work.
int CPmcLogCategory::log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int rc = logv(level, format, args);
    va_end(args);
    return rc;
}

namespace {

struct LevelText {
    int level;
    const char* text;
};

// The texts are padded to the same width, seven characters with comma and space, so the columns
// after them line up.
static const LevelText kLevelTexts[] = {
    {PMC_LOG_ERROR, "Error, "}, {PMC_LOG_WARN, "Warn , "},  {PMC_LOG_INFO, "Info , "},
    {PMC_LOG_DEBUG, "Debug, "}, {PMC_LOG_TRACE, "Trace, "}, {PMC_LOG_ALL, "All  , "},
};

// Appends as much of text as fits before the record's end; returns the new used length.
std::size_t put(char* record, std::size_t used, const char* text)
{
    // The buffer holds PMC_LOG_RECORD_SIZE + 1 bytes and used stops at PMC_LOG_RECORD_SIZE, which
    // keeps one byte for the terminator. Text that does not fit is cut off.
    while (*text && used < static_cast<std::size_t>(PMC_LOG_RECORD_SIZE))
        record[used++] = *text++;
    record[used] = 0;
    return used;
}

std::size_t put_number(char* record, std::size_t used, long number, int radix)
{
    char field[32];
    // Both forms fill eight columns plus a comma and a space. The number 4660 gives "00001234, "
    // in radix 16 and "    4660, " otherwise. The mask keeps a negative long from printing more
    // than eight hex digits.
    if (radix == 16)
        std::snprintf(field, sizeof field, "%08lX, ", static_cast<unsigned long>(number) & 0xFFFFFFFFul);
    else
        std::snprintf(field, sizeof field, "%8ld, ", number);
    return put(record, used, field);
}

}  // namespace

int CPmcLogCategory::logv(int level, const char* format, va_list args)
{
    // The lock is held through the writes to the appenders, so records of one category do not
    // interleave. The mutex is not recursive: an appender's write must not call back into the same
    // category.
    std::lock_guard<std::mutex> hold(lock_);
    // One shared bit is enough to pass. The default mask of 0 shares none, so a new category stays
    // silent until a level is set.
    if ((level & level_) == 0)
        return PMC_OK;

    char record[PMC_LOG_RECORD_SIZE + 1];
    record[0] = 0;
    record[PMC_LOG_RECORD_SIZE] = 0;
    std::size_t used = 0;
    char field[64];

    if (flags_ & PMC_LOG_FLAG_TIME) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        // The tm fields count years from 1900 and months from 0, hence the additions. Nanoseconds
        // are cut down to milliseconds: 456789012 prints as 456.
        std::snprintf(field, sizeof field, "%04d/%02d/%02d %02d:%02d:%02d:%03d, ", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(now.tv_nsec / 1000000));
        used = put(record, used, field);
    } else {
        // Blanks as wide as the time stamp keep the later columns in place when the flag is off;
        // the process and thread columns below do the same.
        used = put(record, used, "                       , ");
    }
    used = (flags_ & PMC_LOG_FLAG_PID) ? put_number(record, used, getpid(), radix_) : put(record, used, "        , ");
    used = (flags_ & PMC_LOG_FLAG_TID) ? put_number(record, used, gettid(), radix_) : put(record, used, "        , ");
    // The name is padded or cut to 16 characters: "snmp" gets twelve trailing spaces.
    std::snprintf(field, sizeof field, "%-16.16s, ", name_.c_str());
    used = put(record, used, field);
    // The match is exact, unlike the mask test above, so a level that combines several bits and
    // has no row of its own gets no level text.
    for (const LevelText& row : kLevelTexts) {
        if (row.level == level) {
            used = put(record, used, row.text);
            break;
        }
    }
    used = put(record, used, indent_text_.c_str());
    // A record already filled by the prefix has no room for the message. Otherwise vsnprintf gets
    // the bytes left including the terminator, and cuts a longer message to fit.
    if (used < static_cast<std::size_t>(PMC_LOG_RECORD_SIZE)) {
        if (format)
            std::vsnprintf(record + used, PMC_LOG_RECORD_SIZE + 1 - used, format, args);
        else
            put(record, used, "(client was about to output null message...)");
    }

    int result = PMC_OK;
    // One failing appender does not stop the others; the code of the last failure is returned.
    for (IPmcLogAppender* appender : appenders_) {
        int rc = appender->write(record);
        if (rc != PMC_OK)
            result = rc;
    }
    return result;
}

// Caller holds the lock. Appenders are forgotten, not released, since the category does not own
// them.
void CPmcLogCategory::restore_defaults_locked()
{
    appenders_.clear();
    level_ = 0;
    indent_ = 0;
    indent_text_.clear();
    flags_ = PMC_LOG_FLAG_TIME | PMC_LOG_FLAG_PID | PMC_LOG_FLAG_TID;
    radix_ = 10;
}

void CPmcLogCategory::reset()
{
    std::lock_guard<std::mutex> hold(lock_);
    restore_defaults_locked();
}

// ---- group ----

CPmcLogCategoryGroup::CPmcLogCategoryGroup(const char* name) : CPmcLogCategory(name) {}

int CPmcLogCategoryGroup::query_interface(const char* id, void** out)
{
    const char* ids[] = {PMC_IID_LOG_CATEGORY, PMC_IID_LOG_CATEGORY_OBJECT, PMC_IID_LOG_CATEGORY_GROUP,
                         PMC_IID_LOG_CATEGORY_GROUP2};
    // Both group identifiers are answered with the same pointer.
    void* views[] = {static_cast<IPmcLogCategory*>(this), static_cast<IPmcLogCategoryObject*>(this),
                     static_cast<IPmcLogCategoryGroup*>(this), static_cast<IPmcLogCategoryGroup*>(this)};
    return pmc_log_query(id, out, static_cast<IPmcLogCategory*>(this), ids, views, 4);
}

int CPmcLogCategoryGroup::get_interface(const char* id, void** out) { return query_interface(id, out); }

void CPmcLogCategoryGroup::release() {}

int CPmcLogCategoryGroup::add_appender(IPmcLogAppender* appender)
{
    if (!appender)
        return PMC_E_INVALID_ARG;
    std::lock_guard<std::mutex> hold(lock_);
    // The group's own list comes first; if that fails, the children are not touched. After that
    // each child is tried, and the last failure is reported even though other children may have
    // taken the appender.
    int result = add_appender_locked(appender);
    if (result != PMC_OK)
        return result;
    for (IPmcLogCategory* child : children_) {
        int rc = child->add_appender(appender);
        if (rc != PMC_OK)
            result = rc;
    }
    return result;
}

void CPmcLogCategoryGroup::set_level(int mask)
{
    // Held over the whole loop, so a child being added at the same time either is in the list
    // already or copies the new mask in add_child.
    std::lock_guard<std::mutex> hold(lock_);
    level_ = mask;
    for (IPmcLogCategory* child : children_)
        child->set_level(mask);
}

void CPmcLogCategoryGroup::set_indent(int n)
{
    // The base method takes the same non-recursive lock, so it must return before the lock is
    // taken here.
    CPmcLogCategory::set_indent(n);
    std::lock_guard<std::mutex> hold(lock_);
    for (IPmcLogCategory* child : children_)
        child->set_indent(n);
}

void CPmcLogCategoryGroup::set_flags(int flags)
{
    std::lock_guard<std::mutex> hold(lock_);
    flags_ = flags;
    for (IPmcLogCategory* child : children_)
        child->set_flags(flags);
}

// A group keeps any radix; its children refuse all but 10 and 16.
int CPmcLogCategoryGroup::set_radix(int radix)
{
    std::lock_guard<std::mutex> hold(lock_);
    radix_ = radix;
    for (IPmcLogCategory* child : children_)
        child->set_radix(radix);
    return PMC_OK;
}

int CPmcLogCategoryGroup::reserved2() { return PMC_E_NO_CATEGORY; }
// Records cannot be sent to a group: logging to the root category "All" yields PMC_E_NO_CATEGORY.
int CPmcLogCategoryGroup::log(int, const char*, ...) { return PMC_E_NO_CATEGORY; }
int CPmcLogCategoryGroup::logv(int, const char*, va_list) { return PMC_E_NO_CATEGORY; }

int CPmcLogCategoryGroup::add_child(IPmcLogCategory* child)
{
    if (!child)
        return PMC_E_INVALID_ARG;
    std::lock_guard<std::mutex> hold(lock_);
    // A child that is already present is left as it is, so settings it has received since then are
    // not overwritten.
    for (IPmcLogCategory* present : children_) {
        if (present == child)
            return PMC_OK;
    }
    // Settings and appenders are copied before the child enters the list. If an appender is
    // refused, the child stays out of the group but keeps what it was given so far.
    child->set_level(level_);
    child->set_flags(flags_);
    child->set_radix(radix_);
    child->set_indent(indent_);
    for (IPmcLogAppender* appender : appenders_) {
        int rc = child->add_appender(appender);
        if (rc != PMC_OK)
            return rc;
    }
    try {
        children_.push_back(child);
    } catch (...) {
        return PMC_E_NO_MEMORY;
    }
    return PMC_OK;
}

// Only unlinks the child; it keeps its settings and appenders, and releasing it is left to the
// caller. Null means it was not in the group.
IPmcLogCategory* CPmcLogCategoryGroup::remove_child(IPmcLogCategory* child)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (*it == child) {
            children_.erase(it);
            return child;
        }
    }
    return nullptr;
}

void CPmcLogCategoryGroup::reset()
{
    std::lock_guard<std::mutex> hold(lock_);
    // The pointers are dropped without being followed, which lets the manager release the children
    // before it resets the group.
    children_.clear();
    restore_defaults_locked();
}

// ---- null session ----

int CPmcLogNullSession::query_interface(const char* id, void** out)
{
    // The category object identifier is absent because the null session does not implement that
    // interface, so asking for it gives PMC_E_NO_INTERFACE.
    const char* ids[] = {PMC_IID_LOG_CATEGORY, PMC_IID_LOG_CATEGORY_GROUP, PMC_IID_LOG_CATEGORY_GROUP2};
    void* views[] = {static_cast<IPmcLogCategory*>(this), static_cast<IPmcLogCategoryGroup*>(this),
                     static_cast<IPmcLogCategoryGroup*>(this)};
    return pmc_log_query(id, out, static_cast<IPmcLogCategory*>(this), ids, views, 3);
}

int CPmcLogNullSession::get_interface(const char* id, void** out) { return query_interface(id, out); }
int CPmcLogNullSession::reserved() { return PMC_E_NOT_SUPPORTED; }
