// CPmcLogManager: the process-wide owner of categories and appenders, and pmc_log.
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_log_appender.h"
#include "snmp/core/pmc_log_category.h"
#include "snmp/core/pmc_result.h"

namespace {

// Keeps the process-wide registry of named categories, appenders and appender factories, and
// provides the short ways to log through it. pmc_log looks up a category by name, creating it
// under the root if needed, and passes the arguments to its logv. Holders cache a category pointer
// together with the manager's generation number, and a reset raises that number so that they look
// it up again. The manager's lock is taken before any category's lock, so code running under a
// category's lock must not call back into the manager.
class CPmcLogManager final : public IPmcLogManager {
public:
    CPmcLogManager() : root_("All")
    {
        // The root is listed like any other category, so a look-up of "All" finds it.
        categories_.push_back(&root_);
        factories_.push_back(&stdout_factory_);
        factories_.push_back(&file_factory_);
    }

    ~CPmcLogManager() { release_all(); }

    IPmcLogCategory* get_category(const char* name, IPmcLogAppender* appender, int* error) override
    {
        // Gives error a place to point when the caller passes null, so later writes need no check.
        int ignored;
        if (!error)
            error = &ignored;
        if (!name) {
            *error = PMC_E_INVALID_ARG;
            // The null session is returned instead of null, so a caller that ignores the error can
            // still log through the result.
            return &null_session_;
        }
        std::lock_guard<std::mutex> hold(lock_);
        // An existing category is returned unchanged; the appender argument counts only when the
        // category is created.
        if (IPmcLogCategory* found = find_locked(name)) {
            *error = PMC_OK;
            return found;
        }
        CPmcLogCategory* category = new (std::nothrow) CPmcLogCategory(name);
        if (!category) {
            *error = PMC_E_NO_MEMORY;
            return &null_session_;
        }
        // Joining the root first gives the new category the current settings and appenders; the
        // caller's own appender is added on top.
        int rc = root_.add_child(category);
        if (rc == PMC_OK && appender)
            rc = category->add_appender(appender);
        if (rc == PMC_OK) {
            try {
                categories_.push_back(category);
            } catch (...) {
                rc = PMC_E_NO_MEMORY;
            }
        }
        if (rc != PMC_OK) {
            // Must come before release, which deletes the category, or the root would keep a
            // pointer to freed memory. If add_child itself failed, the call finds nothing and does
            // no harm.
            root_.remove_child(category);
            category->release();
            *error = rc;
            return &null_session_;
        }
        *error = PMC_OK;
        return category;
    }

    IPmcLogCategoryGroup* get_group(const char* name, int* error) override
    {
        int ignored;
        if (!error)
            error = &ignored;
        if (!name) {
            *error = PMC_E_INVALID_ARG;
            return &null_session_;
        }
        std::lock_guard<std::mutex> hold(lock_);
        // Groups are not created on demand: an unknown name gives a null pointer, while a null
        // name above gives the null session.
        IPmcLogCategory* found = find_locked(name);
        if (!found) {
            *error = PMC_E_NO_CATEGORY;
            return nullptr;
        }
        void* group = nullptr;
        // Fails for leaf categories such as "snmp"; the root is the one listed category that
        // answers this identifier.
        if (found->query_interface(PMC_IID_LOG_CATEGORY_GROUP, &group) != PMC_OK || !group) {
            *error = PMC_E_FAILED;
            return nullptr;
        }
        *error = PMC_OK;
        return static_cast<IPmcLogCategoryGroup*>(group);
    }

    IPmcLogCategory* get_category(const char* name, int* error) override { return get_category(name, nullptr, error); }

    IPmcLogCategoryGroup* get_group2(const char* name, int* error) override { return get_group(name, error); }

    IPmcLogAppender* get_appender(const char* type, const char* name) override
    {
        // Without both a type and a name nothing is looked up or stored; the factory for the type,
        // "stdout" if missing, is asked for an unnamed appender.
        if (!type || !name) {
            IPmcLogAppenderFactory* factory = find_factory(type ? type : "stdout");
            return factory ? factory->create(nullptr, nullptr) : nullptr;
        }
        std::lock_guard<std::mutex> hold(lock_);
        IPmcLogAppenderFactory* factory = find_factory(type);
        for (IPmcLogAppender* appender : appenders_) {
            // Names are unique across types. If "main" is stored as "stdout", a request for "file"
            // and "main" gets the file factory's unnamed result, and the stored one stays.
            if (std::strcmp(appender->get_name(), name) == 0) {
                if (std::strcmp(appender->get_type(), type) == 0)
                    return appender;
                return factory ? factory->create(nullptr, nullptr) : nullptr;
            }
        }
        if (!factory)
            return nullptr;
        IPmcLogAppender* appender = factory->create(name, nullptr);
        // An appender that comes back under another name is returned but not stored, so later
        // look-ups and release_all do not touch it.
        if (appender && std::strcmp(appender->get_name(), name) == 0) {
            try {
                appenders_.push_back(appender);
            } catch (...) {
                appender->release();
                return factory->create(nullptr, nullptr);
            }
        }
        return appender;
    }

    IPmcLogAppender* find_appender(const char* name, int* error) override
    {
        int ignored;
        if (!error)
            error = &ignored;
        if (!name) {
            *error = PMC_E_INVALID_ARG;
            return pmc_null_stdout_appender();
        }
        std::lock_guard<std::mutex> hold(lock_);
        *error = PMC_OK;
        for (IPmcLogAppender* appender : appenders_) {
            if (std::strcmp(appender->get_name(), name) == 0)
                return appender;
        }
        return pmc_null_stdout_appender();
    }

    int add_appender_factory(IPmcLogAppenderFactory* factory) override
    {
        if (!factory)
            return PMC_E_INVALID_ARG;
        std::lock_guard<std::mutex> hold(lock_);
        try {
            // The factory is kept by pointer and never released here, not even by reset, so it
            // must outlive the manager's use of it. The first match wins in find_factory, so a
            // second factory of a known type is not reached.
            factories_.push_back(factory);
        } catch (...) {
            return PMC_E_NO_MEMORY;
        }
        return PMC_OK;
    }

    void reset() override
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The root still points to the released children and appenders until its reset on the next
        // line clears them. It is then listed again, because release_all emptied the list, and the
        // generation is raised last.
        release_all();
        root_.reset();
        categories_.push_back(&root_);
        generation_.fetch_add(1);
    }

    unsigned get_generation() override { return generation_.load(); }

private:
    // Caller holds the lock. The comparison is exact, including case.
    IPmcLogCategory* find_locked(const char* name)
    {
        for (IPmcLogCategory* category : categories_) {
            if (std::strcmp(category->get_name(), name) == 0)
                return category;
        }
        return nullptr;
    }

    IPmcLogAppenderFactory* find_factory(const char* type)
    {
        for (IPmcLogAppenderFactory* factory : factories_) {
            if (std::strcmp(factory->get_type(), type) == 0)
                return factory;
        }
        return nullptr;
    }

    void release_all()
    {
        // Categories go before appenders because they hold pointers to them.
        for (IPmcLogCategory* category : categories_)
            category->release();  // the root's release does nothing
        categories_.clear();
        for (IPmcLogAppender* appender : appenders_)
            appender->release();
        appenders_.clear();
    }

    std::mutex lock_;
    CPmcLogCategoryGroup root_;
    CPmcLogNullSession null_session_;
    CPmcStdoutAppenderFactory stdout_factory_;
    CPmcFileAppenderFactory file_factory_;
    std::vector<IPmcLogCategory*> categories_;
    std::vector<IPmcLogAppender*> appenders_;
    std::vector<IPmcLogAppenderFactory*> factories_;
    // Atomic, so holders can compare it without taking the manager's lock.
    std::atomic<unsigned> generation_{0};
};

}  // namespace

IPmcLogManager* pmc_get_log_manager()
{
    // Built on the first call, which C++ guarantees to happen once even with several threads, so
    // logging works during the start-up of other static objects.
    static CPmcLogManager manager;
    return &manager;
}

int pmc_log(const char* category, int level, const char* format, ...)
{
    int error = PMC_OK;
    // A null name yields the null session, whose logv returns 0, so the call then reports success
    // and writes nothing.
    IPmcLogCategory* target = pmc_get_log_manager()->get_category(category, &error);
    if (!target)
        return error;
    va_list args;
    va_start(args, format);
    int rc = target->logv(level, format, args);
    va_end(args);
    return rc;
}

// The pointer is fetched again after a manager reset, which released the old category.
IPmcLogCategory* CPmcLogCategoryHolder::get()
{
    IPmcLogManager* manager = pmc_get_log_manager();
    // Read before the look-up. If a reset comes in between, the older number is stored and the
    // next call fetches again.
    unsigned generation = manager->get_generation();
    IPmcLogCategory* category = category_.load(std::memory_order_acquire);
    if (category && generation_.load(std::memory_order_acquire) == generation)
        return category;
    std::lock_guard<std::mutex> hold(lock_);
    // Checked again under the lock, since another thread may have refreshed the pointer while this
    // one waited.
    category = category_.load(std::memory_order_relaxed);
    if (!category || generation_.load(std::memory_order_relaxed) != generation) {
        category = manager->get_category(name_, nullptr);
        generation_.store(generation, std::memory_order_release);
        category_.store(category, std::memory_order_release);
    }
    return category;
}

IPmcLogCategory* pmc_snmp_log()
{
    // Static, so the name look-up is done once per manager generation rather than on each call.
    static CPmcLogCategoryHolder holder("snmp");
    return holder.get();
}

IPmcLogCategory* pmc_socket_log()
{
    static CPmcLogCategoryHolder holder("socket");
    return holder.get();
}

// Logs entry here and exit in the destructor, so the exit record also appears on early returns and
// exceptions. A null category turns both off.
CPmcTraceScope::CPmcTraceScope(IPmcLogCategory* category, const char* name) : category_(category), name_(name)
{
    if (category_)
        category_->log(PMC_LOG_TRACE, "[%s] enter.", name_);
}

CPmcTraceScope::~CPmcTraceScope()
{
    if (category_)
        category_->log(PMC_LOG_TRACE, "[%s] exit.", name_);
}
