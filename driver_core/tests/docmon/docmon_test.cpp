// Binding the document-monitor client and handing it the job records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/docmon/docmon.h"
#include "outside/docmon_client/docmon_client.h"
#include "platform/win32/clock.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Runs the document-monitor code against a registry key, a program file and a client library set
// up in a temporary state directory. register_client writes the key and loads the same library for
// the test; docmon_CreateJob or docmon_BuildJobRecord then passes a record to it. The library
// keeps its calls and its last record, which calls() and record() fetch, and word_at and text_at
// pick fields out of the bytes. A created job holds a binding until docmon_Exec gets its handle.
// register_client must run before call, calls or record, since they go through client_.
class Docmon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locks are initialised first, so that they exist before a driver call can take one.
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        // A new directory per test keeps the files of one test from being seen by the next.
        state_ = win32::create_temporary_directory("docmon_test");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        // The build's bin directory holds the client libraries. Without the variable the assertion
        // ends SetUp and the test body is skipped, but TearDown still runs and so has to cope with
        // a null client_.
        const char* bin = std::getenv("PACKAGE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        bin_ = bin;
    }
    void TearDown() override
    {
        if (client_ != nullptr)
            FreeLibrary(client_);
        // The state directory is reset before its tree is removed, so that the platform layer no
        // longer points at a deleted path.
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    // Registers a client program (created unless `program_exists` is false) and a library.
    void register_client(const std::string& library_file, bool program_exists = true)
    {
        // Inside the state directory, drives/c takes the place of drive C, so this folder is what
        // c:\Tessaware in the registry value refers to.
        win32::make_directories(state_ + "/drives/c/Tessaware");
        if (program_exists)
            std::ofstream(state_ + "/drives/c/Tessaware/docmon.exe") << "program";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDocmonClientKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  0);
        const std::u16string program = u"c:\\Tessaware\\docmon.exe";
        const std::u16string library = win32::windows_path(bin_ + "/" + library_file);
        // The key's default value names the program and QdmApi names the library. Both sizes are
        // in bytes and include the terminating null, hence (size + 1) * 2 for UTF-16.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                       static_cast<DWORD>((program.size() + 1) * 2));
        RegSetValueExW(key, u"QdmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                       static_cast<DWORD>((library.size() + 1) * 2));
        RegCloseKey(key);
        // The test keeps its own reference so that what the client recorded outlives the driver's.
        if (client_ != nullptr)
            FreeLibrary(client_);
        client_ = LoadLibraryW(library.c_str());
        // The reset is called only where the library exports it, because one test registers
        // libplatform_win32.so, which is no client at all.
        if (client_ != nullptr && GetProcAddress(client_, "docmon_client_reset") != nullptr)
            call<void (*)()>("docmon_client_reset")();
    }
    template <typename F>
    F call(const char* name)
    {
        // The lookup is repeated for each call, so it follows client_ when a test registers a
        // second library. The name must be an export of that library, because the result is called
        // without a check.
        return win32::proc_as<F>(GetProcAddress(client_, name));
    }
    std::string calls() { return call<const char* (*)()>("docmon_client_calls")(); }
    std::string record()
    {
        int size = 0;
        const unsigned char* bytes = call<const unsigned char* (*)(int*)>("docmon_client_last_record")(&size);
        // The bytes are copied with their explicit size: the record contains zero bytes, and the
        // copy stays valid when a later job replaces the record.
        return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    }
    static DWORD word_at(const std::string& bytes, std::size_t at)
    {
        DWORD v = 0;
        // memcpy reads the four bytes at an offset of whatever alignment; at + 4 must not exceed
        // the size of the record.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    // The text ends at the first zero byte after the offset, so the unused rest of a fixed-size
    // field is ignored.
    static std::string text_at(const std::string& bytes, std::size_t at) { return std::string(bytes.c_str() + at); }
    // A valid print job that the tests alter one field at a time. Its texts are literals, so
    // copies of the structure stay valid.
    static DocMonJobParams print_job()
    {
        DocMonJobParams p{};
        p.destination_kind = 0;
        p.staple_flag = 1;
        p.job_type = DOCMON_JOB_PRINT;
        p.port_name = "USB001";
        p.document_name = "Report.docx";
        p.job_text = "Normal";
        p.printer_name = "Office Printer";
        p.owner = "alice";
        return p;
    }
    std::string state_;
    std::string bin_;
    HMODULE client_ = nullptr;
};

TEST_F(Docmon, AbsentWithoutKeyProgramOrEntryPoints)
{
    // Nothing is registered yet, so the lookup fails for want of the key.
    EXPECT_EQ(docmon_FindClient(), 0);
    EXPECT_EQ(docmon_IsAvailable(), 0);

    // The key is now complete but the program file is missing, which alone is enough for the
    // client to count as absent.
    register_client("docmon_client.so", false);
    EXPECT_EQ(docmon_FindClient(), 0) << "the program named must exist";
    EXPECT_EQ(docmon_IsAvailable(), 0);
    EXPECT_EQ(calls(), "") << "the library is not even loaded";

    // Here the program and the library both exist, but the library lacks the client's entry
    // points. The bind therefore gets past the lookup, fails with its own error code and leaves
    // the count at 0.
    register_client("libplatform_win32.so");
    LONG error = 0;
    EXPECT_EQ(docmon_Bind(0, &error), 0);
    EXPECT_EQ(error, DOCMON_ERROR_MISSING_ENTRY);
    EXPECT_EQ(docmon_BindingCount(), 0);
}

TEST_F(Docmon, AvailabilityIsTheTrialBindingNotTheClientsAnswer)
{
    register_client("docmon_client.so");
    ASSERT_NE(client_, nullptr);
    EXPECT_EQ(docmon_IsAvailable(), 1);
    EXPECT_EQ(docmon_BindingCount(), 0);
    // The availability check makes a real binding and gives it up again: one initialise, one
    // uninitialise, and a count back at 0.
    EXPECT_EQ(calls(), "QdmInitializeDocMon(0)\nQdmUnInitializeDocMon\n");
    // With the same registration, a client that refuses to initialise turns the answer to 0.
    call<void (*)(int)>("docmon_client_configure")(DOCMON_FAIL_INITIALIZE);
    EXPECT_EQ(docmon_IsAvailable(), 0);
    EXPECT_EQ(docmon_BindingCount(), 0);
}

TEST_F(Docmon, PrintJobReachesTheClientThroughTheExtendedEntry)
{
    register_client("docmon_client.so");
    INT_PTR handle = 0;
    char job_id[64] = {};
    DocMonJobParams p = print_job();
    ASSERT_EQ(docmon_CreateJob(&handle, job_id, &p), 1);
    EXPECT_NE(handle, 0);
    // The client forms the id from the handle, so handle 5 would give CLIENT5.JOB0001.
    EXPECT_EQ(std::string(job_id), "CLIENT" + std::to_string(handle) + ".JOB0001");
    EXPECT_EQ(docmon_BindingCount(), 1) << "the binding lives until the monitor runs";

    const std::string r = record();
    // A 608-byte header is followed directly by one 812-byte job entry, 1420 bytes in all. Each
    // part starts with its own size, and the offsets from d on are relative to the entry.
    ASSERT_EQ(r.size(), 608u + 812u);
    EXPECT_EQ(word_at(r, 0), 608u);
    EXPECT_EQ(word_at(r, 4), 1u);
    EXPECT_EQ(word_at(r, 8), 3u);
    EXPECT_EQ(word_at(r, 12), 11u);
    EXPECT_EQ(text_at(r, 16), "USB001");
    EXPECT_EQ(text_at(r, 276), "Office Printer");
    EXPECT_EQ(text_at(r, 532), "alice");
    const std::size_t d = 608;
    EXPECT_EQ(word_at(r, d + 0), 812u);
    EXPECT_EQ(word_at(r, d + 4), static_cast<DWORD>(DOCMON_JOB_PRINT));
    EXPECT_EQ(text_at(r, d + 12), "USB001");
    EXPECT_EQ(text_at(r, d + 272), job_id);
    EXPECT_EQ(text_at(r, d + 336), "Report.docx");
    EXPECT_EQ(word_at(r, d + 660), 1u);
    EXPECT_EQ(text_at(r, d + 732), "Normal");

    // Running the monitor releases the binding of the job. A zero handle is refused with 6.
    EXPECT_EQ(docmon_Exec(handle), 1);
    EXPECT_EQ(docmon_BindingCount(), 0);
    EXPECT_EQ(docmon_Exec(0), 6);
}

TEST_F(Docmon, LegacyClientGetsTheOldRecordWithOneEntry)
{
    register_client("docmon_client_legacy.so");
    INT_PTR handle = 0;
    char job_id[64] = {};
    DocMonJobParams p = print_job();
    p.destination_kind = 1;
    p.job_type = DOCMON_JOB_FAX_TIMED;
    p.fax_name = "Bob";
    p.fax_number = "0123";
    ASSERT_EQ(docmon_CreateJob(&handle, job_id, &p), 1);
    const std::string r = record();
    // The old header is 536 bytes and has no leading size word, so its fields lie 4 bytes earlier:
    // the port name is at 12 instead of 16. The entry of 660 bytes still starts with its size.
    ASSERT_EQ(r.size(), 536u + 660u);
    EXPECT_EQ(word_at(r, 0), 1u);
    EXPECT_EQ(word_at(r, 4), 2u);
    EXPECT_EQ(word_at(r, 8), 11u);
    EXPECT_EQ(text_at(r, 12), "USB001");
    EXPECT_EQ(text_at(r, 272), "Office Printer");
    EXPECT_EQ(word_at(r, 536), 660u);
    EXPECT_EQ(word_at(r, 540), 1u) << "a fax with a send time";
    EXPECT_EQ(text_at(r, 536 + 272), job_id);
    EXPECT_EQ(text_at(r, 536 + 596), "Bob");
    EXPECT_EQ(text_at(r, 536 + 628), "0123");
    EXPECT_EQ(docmon_Exec(handle), 1);
}

TEST_F(Docmon, RefusalsLeaveNoBindingBehind)
{
    register_client("docmon_client.so");
    INT_PTR handle = 0;
    char job_id[64] = {};
    // The parameters hold only a pointer to this text, so it has to outlive the table of cases.
    const std::string long_owner(64, 'o');
    struct Case {
        const char* what;
        DocMonJobParams params;
        int client_failures;
        int result;
    };
    DocMonJobParams owner = print_job();
    owner.owner = long_owner.c_str();
    DocMonJobParams kind = print_job();
    kind.destination_kind = 2;
    DocMonJobParams no_text = print_job();
    no_text.job_text = nullptr;
    // The first three cases fail on their parameters with a willing client; the other four pass
    // valid parameters and make the client misbehave.
    const Case cases[] = {
        {"owner of 64 bytes", owner, 0, 5},
        {"another kind", kind, 0, 7},
        {"no job text", no_text, 0, 6},
        {"job id of 48 bytes", print_job(), DOCMON_LONG_IDS, 5},
        {"no job id", print_job(), DOCMON_FAIL_JOB_ID, 3},
        {"data refused", print_job(), DOCMON_FAIL_SET_DATA, 3},
        {"client refuses", print_job(), DOCMON_FAIL_INITIALIZE, 3},
    };
    for (const Case& c : cases) {
        call<void (*)(int)>("docmon_client_configure")(c.client_failures);
        EXPECT_EQ(docmon_CreateJob(&handle, job_id, &c.params), c.result) << c.what;
        EXPECT_EQ(handle, 0) << c.what;
        EXPECT_EQ(docmon_BindingCount(), 0) << c.what;
    }
    // The owner is still too long and the client still refuses, yet the result is 6 and not 5 or
    // 3: the null handle pointer is caught first.
    EXPECT_EQ(docmon_CreateJob(nullptr, job_id, &owner), 6);
}

TEST_F(Docmon, DelayedPrintAtTheCurrentMinuteWaitsNearlyADay)
{
    register_client("docmon_client.so");
    // The clock is frozen at 10:15:30, so the delays in seconds are exact.
    SYSTEMTIME at{2026, 12, 3, 16, 10, 15, 30, 0};
    win32::test_clock_start(0, win32::filetime_from_system_time(at), 0);
    struct Case {
        BYTE hour, minute;
        DWORD delay;
    };
    // 10:15 passed 30 seconds ago, so it means tomorrow: 86400 - 30 = 86370. 10:16 is 30 seconds
    // ahead. 8:30 was 105 minutes and 30 seconds ago, which leaves 86400 - 6330 = 80070.
    const Case cases[] = {{10, 15, 86400 - 30}, {10, 16, 30}, {8, 30, 86400 - (105 * 60 + 30)}};
    for (const Case& c : cases) {
        DocMonJobParams p = print_job();
        p.job_type = DOCMON_JOB_DELAYED;
        p.delay_hour = c.hour;
        p.delay_minute = c.minute;
        INT_PTR handle = 0;
        char job_id[64] = {};
        ASSERT_EQ(docmon_CreateJob(&handle, job_id, &p), 1);
        EXPECT_EQ(word_at(record(), 608 + 664), c.delay) << int(c.hour) << ":" << int(c.minute);
        docmon_Exec(handle);
    }
    // The frozen clock is process-wide state, so it is stopped before the next test.
    win32::test_clock_stop();
}

TEST_F(Docmon, AJobReportedFromItsSettings)
{
    register_client("docmon_client.so");
    // Zeroed buffers are enough here; the names come from the context as UTF-16 and are found in
    // the record as single-byte text.
    std::vector<BYTE> devmode(5552), block(5432);
    DocMonJobContext context{};
    context.devmode_buffer = devmode.data();
    context.settings_block = block.data();
    context.port_name = u"LPT1:";
    context.printer_name = u"Office";
    context.document_name = u"Minutes";
    context.user_name = u"carol";
    char job_id[48] = {};
    const INT_PTR handle = docmon_BuildJobRecord(&context, job_id);
    ASSERT_NE(handle, 0);
    const std::string r = record();
    EXPECT_EQ(text_at(r, 532), "carol");
    EXPECT_EQ(text_at(r, 608 + 336), "Minutes");
    EXPECT_EQ(text_at(r, 608 + 272), job_id);
    EXPECT_EQ(docmon_Exec(handle), 1);
    // A null context gives handle 0.
    EXPECT_EQ(docmon_BuildJobRecord(nullptr, job_id), 0);
}

TEST_F(Docmon, ThreadsShareTheBindingSafely)
{
    register_client("docmon_client.so");
    auto worker = [] {
        for (int i = 0; i < 100; ++i) {
            LONG error = 0;
            const INT_PTR client = docmon_Bind(0, &error);
            // Only a successful bind is released, so the count can return to 0 whatever the
            // interleaving of the two threads.
            if (client != 0)
                docmon_Release(client);
        }
    };
    std::thread a(worker), b(worker);
    // Both threads must have ended before the count is read, or a binding still in use would be
    // counted.
    a.join();
    b.join();
    EXPECT_EQ(docmon_BindingCount(), 0);
}

}  // namespace
