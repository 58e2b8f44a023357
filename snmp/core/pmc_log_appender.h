// Log appenders (standard output, rotated file), their null objects and their factories.
#pragma once

#include <mutex>

#include "platform/win32/file_io.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_string.h"

// Declares the two concrete log sinks, typed "stdout" and "file", and one factory for each type.
// The log manager picks a factory by comparing type strings, keeps the appenders it gets back, and
// categories pass them finished records through write. Both appenders delete themselves in
// release, so they must be created with new and ended by that one call.
class CPmcStdoutAppender final : public IPmcLogAppender {
public:
    explicit CPmcStdoutAppender(const char* name) : name_(name) {}

    int query_interface(const char* id, void** out) override;
    int get_interface(const char* id, void** out) override;
    int reserved() override;
    void release() override { delete this; }

    const char* get_type() override { return "stdout"; }
    const char* get_name() override { return name_.c_str(); }
    int write(const char* record) override;

private:
    ~CPmcStdoutAppender() = default;
    CPmcString name_;
};

class CPmcFileAppender final : public IPmcLogFileAppender {
public:
    explicit CPmcFileAppender(const char* name) : name_(name) {}

    int query_interface(const char* id, void** out) override;
    int get_interface(const char* id, void** out) override;
    int reserved() override;
    void release() override { delete this; }

    const char* get_type() override { return "file"; }
    const char* get_name() override { return name_.c_str(); }
    int write(const char* record) override;

    bool set_max_size(unsigned bytes) override;
    int set_file_name(const char* path) override;

private:
    // Private, so outside code cannot delete an appender or place one on the stack; release is the
    // way to end it.
    ~CPmcFileAppender();
    void close_locked();

    CPmcString name_;
    CPmcString path_;
    std::mutex lock_;
    // INVALID_HANDLE_VALUE marks that no file is open, the state of a new appender.
    HANDLE file_ = INVALID_HANDLE_VALUE;
    unsigned long max_size_ = PMC_LOG_FILE_MAX_SIZE;
    unsigned long size_ = 0;
};

class CPmcStdoutAppenderFactory final : public IPmcLogAppenderFactory {
public:
    // The manager passes null options, and a null name when it has none to give or the name is
    // taken, so create must accept both.
    IPmcLogAppender* create(const char* name, const IPmcOptionSet* options) override;
    const char* get_type() override { return "stdout"; }
};

class CPmcFileAppenderFactory final : public IPmcLogAppenderFactory {
public:
    IPmcLogAppender* create(const char* name, const IPmcOptionSet* options) override;
    const char* get_type() override { return "file"; }
};

// The null appenders are statics that accept every call.
IPmcLogAppender* pmc_null_stdout_appender();
IPmcLogFileAppender* pmc_null_file_appender();
