// Log appenders: standard output, the size-limited file rotated to ".bak", null objects.
#include "snmp/core/pmc_log_appender.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/win32/code_page.h"

#include "snmp/core/pmc_log_category.h"
#include "snmp/core/pmc_result.h"

namespace {

// Stands in for a standard output appender that could not be made: it accepts records and drops
// them, so callers need no null check.
class CPmcNullStdoutAppender final : public IPmcLogAppender {
public:
    int query_interface(const char* id, void** out) override
    {
        const char* ids[] = {PMC_IID_LOG_APPENDER};
        void* views[] = {static_cast<IPmcLogAppender*>(this)};
        // The two arrays run in parallel: an identifier and the view at the same index belong
        // together, and the last argument is their length.
        return pmc_log_query(id, out, this, ids, views, 1);
    }
    int get_interface(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return PMC_E_NOT_SUPPORTED; }
    // Does nothing because the one instance is a static object that must never be deleted.
    void release() override {}
    const char* get_type() override { return "null_standard"; }
    const char* get_name() override { return "null_standard"; }
    int write(const char*) override { return PMC_OK; }
};

// The file counterpart also answers the file appender interface, and its setters report success,
// so code that configures a file log runs unchanged.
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

// The log file's name is a Windows path in the ANSI code page; the platform's files take it wide.
std::u16string wide_path(const char* path)
{
    // With -1 as the length the count includes the terminator: "a.log" gives 6. A result of 0 is a
    // failure and 1 an empty path, and both end as an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n) != n)
        return {};
    // Drops the terminator that the conversion wrote, as the string keeps its own; otherwise the
    // ".bak" suffix would land behind a NUL.
    wide.pop_back();
    return wide;
}

// Others may read the log while it is written.
HANDLE open_log(const std::u16string& path, DWORD disposition)
{
    // An empty path stands for a missing or unconvertible name, so write reports it as a failed
    // open.
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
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
    // Flushed per record, so the output is not held back in the stdio buffer if the process dies.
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

// The caller must hold lock_. Resetting the handle makes a second call harmless and tells write to
// open the file again.
void CPmcFileAppender::close_locked()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

bool CPmcFileAppender::set_max_size(unsigned bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Takes effect at the next write; the file itself is not touched here.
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
    const std::u16string path = wide_path(path_.c_str());
    // The file is opened by the first record, not by set_file_name, and a failed open is tried
    // again with the next record.
    if (file_ == INVALID_HANDLE_VALUE) {
        file_ = open_log(path, OPEN_ALWAYS);
        if (file_ == INVALID_HANDLE_VALUE)
            return PMC_E_LOAD_FAILED;
        LARGE_INTEGER end{};
        LARGE_INTEGER none{};
        // Moving to the end makes new records follow the existing content and also yields the
        // current size, from which the limit is reckoned.
        if (!SetFilePointerEx(file_, none, &end, FILE_END)) {
            // Without this the next write would find an open handle and skip the positioning that
            // has just failed.
            close_locked();
            return PMC_E_LOAD_FAILED;
        }
        size_ = static_cast<unsigned long>(end.QuadPart);
    }
    // Each record ends with CR LF, as the files this appender has always written.
    std::string line = record;
    line += "\r\n";
    unsigned long need = static_cast<unsigned long>(line.size());
    // A line larger than the whole limit would not fit even in a fresh file, so it is refused
    // before any rotation takes place.
    if (need > max_size_)
        return PMC_E_NO_VALUE;
    // The limit itself may be reached: with a maximum of 100 and 90 bytes in the file, 8
    // characters plus CR LF make exactly 100 and still fit, while 9 rotate the file first.
    if (size_ + need > max_size_) {
        // The handle has to go before the rename, because the file was opened without
        // FILE_SHARE_DELETE. As the move replaces an existing ".bak", one older generation is
        // kept.
        close_locked();
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            MoveFileExW(path.c_str(), (path + u".bak").c_str(), MOVEFILE_REPLACE_EXISTING);
        file_ = open_log(path, CREATE_ALWAYS);
        if (file_ == INVALID_HANDLE_VALUE)
            return PMC_E_LOAD_FAILED;
        size_ = 0;
    }
    DWORD written = 0;
    if (!WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) || written != line.size())
        return PMC_E_LOAD_FAILED;
    // Counted only after a complete write.
    size_ += need;
    return PMC_OK;
}

// ---- factories ----

IPmcLogAppender* CPmcStdoutAppenderFactory::create(const char* name, const IPmcOptionSet*)
{
    if (!name)
        return pmc_null_stdout_appender();
    // With nothrow, lack of memory gives null, which turns into the shared null appender below, so
    // create does not return null.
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
    // Without options the appender is returned as constructed, and set_file_name can still supply
    // a path before the first record.
    if (options) {
        const char* path = options->find("ExtentionName");
        if (!path || appender->set_file_name(path) != PMC_OK) {
            // Given options must name a file. If they do not, the half-configured appender is
            // released and the caller gets one that discards its records.
            appender->release();
            return pmc_null_file_appender();
        }
    }
    return appender;
}
