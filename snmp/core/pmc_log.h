// The framework's logging: categories under the root "All", appenders, the manager, pmc_log.
#pragma once

#include <atomic>
#include <cstdarg>
#include <mutex>

// Interface identifiers, compared as exact lower-case strings.
#define PMC_IID_INTERFACE "da74598a-9178-43c9-86c6-cee9988f1b7f"
#define PMC_IID_LOG_CATEGORY "5fe5b960-6b6f-11d5-82ea-00e02941dfe1"
#define PMC_IID_LOG_CATEGORY_OBJECT "d638c730-6b6f-11d5-82ea-00e02941dfe1"
#define PMC_IID_LOG_CATEGORY_GROUP "a1fc9560-6b6f-11d5-82ea-00e02941dfe1"
#define PMC_IID_LOG_CATEGORY_GROUP2 "34430190-6b77-11d5-82ea-00e02941dfe1"
#define PMC_IID_LOG_APPENDER "13102460-7602-11d5-82f1-00e02941dfe1"
#define PMC_IID_LOG_FILE_APPENDER "2fb9f6c0-7602-11d5-82f1-00e02941dfe1"

// Level bits.
enum : int {
    PMC_LOG_ERROR = 1,
    PMC_LOG_WARN = 2,
    PMC_LOG_INFO = 4,
    PMC_LOG_DEBUG = 8,
    PMC_LOG_TRACE = 16,
    PMC_LOG_ALL = 31,
};

// Header flags.
enum : int { PMC_LOG_FLAG_TIME = 1, PMC_LOG_FLAG_PID = 2, PMC_LOG_FLAG_TID = 4 };

constexpr int PMC_LOG_RECORD_SIZE = 1024;
constexpr unsigned PMC_LOG_FILE_MAX_SIZE = 0x400000;

class IPmcInterface {
public:
    virtual int query_interface(const char* id, void** out) = 0;
    virtual int get_interface(const char* id, void** out) = 0;
    virtual int reserved() = 0;
    virtual void release() = 0;

protected:
    ~IPmcInterface() = default;
};

class IPmcLogAppender : public IPmcInterface {
public:
    virtual const char* get_type() = 0;
    virtual const char* get_name() = 0;
    virtual int write(const char* record) = 0;

protected:
    ~IPmcLogAppender() = default;
};

class IPmcLogFileAppender : public IPmcLogAppender {
public:
    virtual bool set_max_size(unsigned bytes) = 0;
    virtual int set_file_name(const char* path) = 0;

protected:
    ~IPmcLogFileAppender() = default;
};

class IPmcLogCategory : public IPmcInterface {
public:
    virtual const char* get_name() = 0;
    virtual int add_appender(IPmcLogAppender* appender) = 0;
    virtual void set_level(int mask) = 0;
    virtual int get_level() = 0;
    virtual void set_indent(int n) = 0;
    virtual int get_indent() = 0;
    virtual void set_flags(int flags) = 0;
    virtual int get_flags() = 0;
    virtual int set_radix(int radix) = 0;
    virtual int get_radix() = 0;
    virtual int reserved2() = 0;
    virtual int log(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual int logv(int level, const char* format, va_list args) = 0;

protected:
    ~IPmcLogCategory() = default;
};

class IPmcLogCategoryGroup {
public:
    virtual int add_child(IPmcLogCategory* child) = 0;
    virtual IPmcLogCategory* remove_child(IPmcLogCategory* child) = 0;

protected:
    ~IPmcLogCategoryGroup() = default;
};

// The category's own object.
class IPmcLogCategoryObject {
public:
    virtual ~IPmcLogCategoryObject() = default;
    virtual void reset() = 0;
};

// Named options given to an appender factory; the file factory asks for "ExtentionName".
class IPmcOptionSet {
public:
    virtual const char* find(const char* name) const = 0;

protected:
    ~IPmcOptionSet() = default;
};

class IPmcLogAppenderFactory {
public:
    virtual IPmcLogAppender* create(const char* name, const IPmcOptionSet* options) = 0;
    virtual const char* get_type() = 0;

protected:
    ~IPmcLogAppenderFactory() = default;
};

class IPmcLogManager {
public:
    virtual IPmcLogCategory* get_category(const char* name, IPmcLogAppender* appender, int* error) = 0;
    virtual IPmcLogCategoryGroup* get_group(const char* name, int* error) = 0;
    virtual IPmcLogCategory* get_category(const char* name, int* error) = 0;
    virtual IPmcLogCategoryGroup* get_group2(const char* name, int* error) = 0;
    virtual IPmcLogAppender* get_appender(const char* type, const char* name) = 0;
    virtual IPmcLogAppender* find_appender(const char* name, int* error) = 0;
    virtual int add_appender_factory(IPmcLogAppenderFactory* factory) = 0;
    virtual void reset() = 0;

    // Grows at every reset, so holders know their category pointer went stale.
    virtual unsigned get_generation() = 0;

protected:
    ~IPmcLogManager() = default;
};

// The process-wide manager, built on first use; never null.
IPmcLogManager* pmc_get_log_manager();

// Logs through the named category (made on first use); 0 when nothing is enabled.
int pmc_log(const char* category, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A library-lifetime handle on one category ("socket", "snmp").
class CPmcLogCategoryHolder {
public:
    explicit constexpr CPmcLogCategoryHolder(const char* name) : name_(name) {}
    IPmcLogCategory* get();

private:
    const char* name_;
    std::mutex lock_;
    std::atomic<IPmcLogCategory*> category_{nullptr};
    std::atomic<unsigned> generation_{0};
};

IPmcLogCategory* pmc_snmp_log();
IPmcLogCategory* pmc_socket_log();

// Logs "[name] enter." now and "[name] exit." on every way out, at trace level.
class CPmcTraceScope {
public:
    CPmcTraceScope(IPmcLogCategory* category, const char* name);
    ~CPmcTraceScope();
    CPmcTraceScope(const CPmcTraceScope&) = delete;
    CPmcTraceScope& operator=(const CPmcTraceScope&) = delete;

private:
    IPmcLogCategory* category_;
    const char* name_;
};
