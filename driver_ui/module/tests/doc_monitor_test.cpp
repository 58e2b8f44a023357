// The document handed to the document monitor: one job per fax destination or one for the
// document, each run by the client, and nothing kept when the client fails.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "driver_core/docmon/docmon.h"
#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/doc_events.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "outside/docmon_client/docmon_client.h"
#include "platform/win32/registry.h"
#include "settings_items/fax_block.h"

namespace {

using namespace shell_test;

// Checks how many jobs a document becomes when it is handed to the document monitor. The fixture
// registers a client program and library in the registry, creates the event record for the printer
// and turns on the items that the hand-over depends on. HandOverToDocMonitor is then judged from
// two sides: the job count in the record's docMonIds, and the client library's own log of calls.
// The client is reset before the record is made, so each test starts with an empty log.
constexpr WORD kJobStorage = 1333, kDocMonitor = 1321, kDocMonSupport = 8201, kFaxOneJob = 379, kAddresses = 380;

class DocMonitor : public ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        // The client program and library, as the monitor's installer registers them.
        win32::make_directories(state_ + "/drives/c/Tessaware");
        std::ofstream(state_ + "/drives/c/Tessaware/docmon.exe") << "program";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDocmonClientKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  0);
        const std::u16string program = u"c:\\Tessaware\\docmon.exe", library = in_bin("docmon_client.so");
        // The size of a REG_SZ value is in bytes and includes the terminator: characters plus one,
        // times two.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                       static_cast<DWORD>((program.size() + 1) * 2));
        RegSetValueExW(key, u"QdmApi", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                       static_cast<DWORD>((library.size() + 1) * 2));
        RegCloseKey(key);
        // The test loads the library it has just registered, to reach the exports that reset it,
        // make it fail and list its calls.
        client_ = LoadLibraryW(library.c_str());
        ASSERT_NE(client_, nullptr);
        call<void (*)()>("docmon_client_reset")();
        record = CreateDocEventRecord(printer);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(FindDocEventRecord(printer), nullptr);
        // These two items live in the DEVMODE, while the support item below lives in the printer's
        // settings block, so each write passes null for the other buffer.
        for (WORD item : {kJobStorage, kDocMonitor}) ASSERT_TRUE(dm_WriteNumber(item, record->devmode, nullptr, 1));
        ASSERT_TRUE(dm_WriteNumber(kDocMonSupport, nullptr, record->settings, 1));
        lstrcpynW(record->docName, u"Report", 261);
    }
    void TearDown() override
    {
        DeleteDocEventRecord(printer);
        FreeLibrary(client_);
        ShellServices::TearDown();
    }
    template <typename F>
    F call(const char* name)
    {
        return win32::proc_as<F>(GetProcAddress(client_, name));
    }
    // Makes the record look like a fax to the given number of destinations. The block is a header
    // followed by zeroed entries, with the tag and the 16-bit count filled in. fax_GetBlock turns
    // it into the list the record keeps. With kFaxOneJob at 0, each destination becomes a job of
    // its own.
    void fax_to(WORD destinations)
    {
        std::vector<BYTE> block(kFaxBlockHeaderSize + destinations * kFaxEntrySize, 0);
        dma_WriteBlockTag(block.data(), kFaxBlockTag);
        std::memcpy(&block[kFaxCountOffset], &destinations, 2);
        WORD count = 0;
        record->faxList = fax_GetBlock(printer, static_cast<DWORD>(block.size()), block.data(), &count);
        record->faxListSize = fax_BlockBytes(count);
        record->faxActive = 1;
        ASSERT_TRUE(dm_WriteNumber(kFaxOneJob, record->devmode, nullptr, 0));
        ASSERT_TRUE(dm_WriteNumber(kAddresses, record->devmode, nullptr, destinations));
    }
    // Counts the client's executions by searching its call log for the function's name, resuming
    // one character after each hit.
    int executed()
    {
        const std::string calls = call<const char* (*)()>("docmon_client_calls")();
        int n = 0;
        for (std::size_t at = calls.find("QdmExecDocMon"); at != std::string::npos; at = calls.find("QdmExecDocMon", at + 1))
            ++n;
        return n;
    }
    // The first 16 bits of docMonIds hold the number of jobs; a null block counts as none.
    WORD jobs() const
    {
        WORD n = 0;
        if (record->docMonIds)
            std::memcpy(&n, record->docMonIds, 2);
        return n;
    }
    HMODULE client_ = nullptr;
    DocEventRecord* record = nullptr;
};

TEST_F(DocMonitor, AFaxToThreeDestinationsIsThreeJobs)
{
    fax_to(3);
    EXPECT_EQ(HandOverToDocMonitor(printer), 1);
    EXPECT_EQ(jobs(), 3);
    EXPECT_EQ(executed(), 3);
}

TEST_F(DocMonitor, APrintedDocumentIsOneJobAndAFailedClientKeepsNone)
{
    EXPECT_EQ(HandOverToDocMonitor(printer), 1);
    EXPECT_EQ(jobs(), 1);
    EXPECT_EQ(executed(), 1);
    call<void (*)(int)>("docmon_client_configure")(DOCMON_FAIL_EXEC);
    // The block of the first hand-over is freed and cleared here, so that the null checked after
    // the failing call shows that the failure stored nothing.
    GlobalFree(record->docMonIds);
    record->docMonIds = nullptr;
    EXPECT_EQ(HandOverToDocMonitor(printer), -1);
    EXPECT_EQ(record->docMonIds, nullptr);
    // Without the document monitor turned on nothing is handed over.
    call<void (*)()>("docmon_client_reset")();
    ASSERT_TRUE(dm_WriteNumber(kDocMonitor, record->devmode, nullptr, 0));
    // With the monitor off the result is still 1, as for a success, so only the call log tells the
    // two apart.
    EXPECT_EQ(HandOverToDocMonitor(printer), 1);
    EXPECT_EQ(executed(), 0);
}

}  // namespace
