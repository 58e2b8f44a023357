// Log appenders: standard output, the size-limited file rotated to ".bak", null objects.
#include "snmp/core/pmc_log_appender.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "snmp/core/pmc_log_category.h"
#include "snmp/core/pmc_result.h"

namespace {

class CPmcNullStdoutAppender final : public IPmcLogAppender {
public:
    int query_interface(const char* id, void** out) override
    {
        const char* ids[] = {PMC_IID_LOG_APPENDER};
        void* views[] = {static_cast<IPmcLogAppender*>(this)};
        return pmc_log_query(id, out, this, ids, views, 1);
    }
    int get_interface(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return PMC_E_NOT_SUPPORTED; }
    void release() override {}
    const char* get_type() override { return "null_standard"; }
    const char* get_name() override { return "null_standard"; }
    int write(const char*) override { return PMC_OK; }
};

class CPmcNullFileAppender final : public IPmcLogFileAppender {
public:
    int query_interface(const char* id, void** out) override
    {
        const char* ids[] = {PMC_IID_LOG_APPENDER, PMC_IID_LOG_FILE_APPENDER};
        void* views[] = {static_cast<IPmcLogAppender*>(this), static_cast<IPmcLogFileAppender*>(this)};
        return pmc_log_query(id, out, this, ids, views, 2);
    }
    int get_interface(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return PMC_E_NOT_SUPPORTED; }
    void release() override {}
    const char* get_type() override { return "null_file"; }
    const char* get_name() override { return "null_file"; }
    int write(const char*) override { return PMC_OK; }
    bool set_max_size(unsigned) override { return true; }
    int set_file_name(const char*) override { return PMC_OK; }
};

bool path_exists(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0;
}

}  // namespace

IPmcLogAppender* pmc_null_stdout_appender()
{
    static CPmcNullStdoutAppender appender;
    return &appender;
}

IPmcLogFileAppender* pmc_null_file_appender()
{
    static CPmcNullFileAppender appender;
    return &appender;
}

// ---- standard output ----

int CPmcStdoutAppender::query_interface(const char* id, void** out)
{
    const char* ids[] = {PMC_IID_LOG_APPENDER};
    void* views[] = {static_cast<IPmcLogAppender*>(this)};
    return pmc_log_query(id, out, this, ids, views, 1);
}

int CPmcStdoutAppender::get_interface(const char* id, void** out) { return query_interface(id, out); }
int CPmcStdoutAppender::reserved() { return PMC_E_NOT_SUPPORTED; }

int CPmcStdoutAppender::write(const char* record)
{
    std::fputs(record ? record : "", stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return PMC_OK;
}

// ---- file ----

CPmcFileAppender::~CPmcFileAppender()
{
    std::lock_guard<std::mutex> hold(lock_);
    close_locked();
}

int CPmcFileAppender::query_interface(const char* id, void** out)
{
    const char* ids[] = {PMC_IID_LOG_APPENDER, PMC_IID_LOG_FILE_APPENDER};
    void* views[] = {static_cast<IPmcLogAppender*>(this), static_cast<IPmcLogFileAppender*>(this)};
    return pmc_log_query(id, out, this, ids, views, 2);
}

int CPmcFileAppender::get_interface(const char* id, void** out) { return query_interface(id, out); }
int CPmcFileAppender::reserved() { return PMC_E_NOT_SUPPORTED; }

void CPmcFileAppender::close_locked()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool CPmcFileAppender::set_max_size(unsigned bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    max_size_ = bytes;
    return true;
}

int CPmcFileAppender::set_file_name(const char* path)
{
    if (!path)
        return PMC_E_INVALID_ARG;
    std::lock_guard<std::mutex> hold(lock_);
    close_locked();  // the next record opens the new path
    path_ = path;
    return PMC_OK;
}

int CPmcFileAppender::write(const char* record)
{
    if (!record)
        record = "";
    std::lock_guard<std::mutex> hold(lock_);
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_)
            return PMC_E_LOAD_FAILED;
        std::fseek(file_, 0, SEEK_END);
        long length = std::ftell(file_);
        size_ = length > 0 ? static_cast<unsigned long>(length) : 0;
    }
    // Each record ends with CR LF, as the files this appender has always written.
    unsigned long need = std::strlen(record) + 2;
    if (need > max_size_)
        return PMC_E_NO_VALUE;
    if (size_ + need > max_size_) {
        close_locked();
        if (path_exists(path_.c_str())) {
            CPmcString backup(path_);
            backup.append(".bak");
            std::remove(backup.c_str());
            std::rename(path_.c_str(), backup.c_str());
        }
        file_ = std::fopen(path_.c_str(), "w");
        if (!file_)
            return PMC_E_LOAD_FAILED;
        size_ = 0;
    }
    std::fputs(record, file_);
    std::fputs("\r\n", file_);
    std::fflush(file_);
    size_ += need;
    return PMC_OK;
}

// ---- factories ----

IPmcLogAppender* CPmcStdoutAppenderFactory::create(const char* name, const IPmcOptionSet*)
{
    if (!name)
        return pmc_null_stdout_appender();
    IPmcLogAppender* appender = new (std::nothrow) CPmcStdoutAppender(name);
    return appender ? appender : pmc_null_stdout_appender();
}

IPmcLogAppender* CPmcFileAppenderFactory::create(const char* name, const IPmcOptionSet* options)
{
    if (!name)
        return pmc_null_file_appender();
    CPmcFileAppender* appender = new (std::nothrow) CPmcFileAppender(name);
    if (!appender)
        return pmc_null_file_appender();
    if (options) {
        const char* path = options->find("ExtentionName");
        if (!path || appender->set_file_name(path) != PMC_OK) {
            appender->release();
            return pmc_null_file_appender();
        }
    }
    return appender;
}
