// prninst as the setup program uses it: loaded by name, its exports looked up and called in
// their order, the installer object built at each load and gone at each unload.
#include <gtest/gtest.h>

#include <cstring>

#include "installer/tests/install_fixture.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"

namespace {

using InitializePrinterInfoFunction = int (*)(RecordSequence**, RecordSequence**, const char*, int);
using SetSetupModeFunction = int (*)(int);
using GetInstallNumberFunction = int (*)();
using GetCreatePrinterNameFunction = int (*)(int, char*);
using GetPrinterNumberFunction = int (*)(const char*, const char*);
using FreeINFFileFunction = int (*)();

// Holds the loaded library and the pointers to its exports. The pointers are good only between
// load() and unload(); unload() does not clear them, and the next load() binds them anew.
class Prninst : public InstallerFixture {
protected:
    void TearDown() override
    {
        // The library goes first, so its installer object ends while the base fixture's set-up
        // still stands.
        unload();
        InstallerFixture::TearDown();
    }
    // Loads the library, whose load classifies the system set now.
    void load()
    {
        library_ = LoadLibraryA("prninst.dll");
        // A fatal failure leaves only load(), not the test that called it. That is why the tests
        // wrap the call in ASSERT_NO_FATAL_FAILURE; without it they would go on to call null
        // pointers.
        ASSERT_NE(library_, nullptr) << GetLastError();
        initialize = bind<InitializePrinterInfoFunction>("InitializePrinterInfo");
        set_setup_mode = bind<SetSetupModeFunction>("SetSetupMode");
        install_number = bind<GetInstallNumberFunction>("GetInstallNumber");
        create_printer_name = bind<GetCreatePrinterNameFunction>("GetCreatePrinterName");
        printer_number = bind<GetPrinterNumberFunction>("GetPrinterNumber");
        free_inf_file = bind<FreeINFFileFunction>("FreeINFFile");
    }
    void unload()
    {
        if (library_ != nullptr)
            FreeLibrary(library_);
        // Clearing the handle makes a second unload() do nothing, which happens whenever a test
        // unloads by itself and TearDown follows.
        library_ = nullptr;
    }
    template <typename Function>
    Function bind(const char* name)
    {
        auto function = win32::proc_as<Function>(GetProcAddress(library_, name));
        // Not fatal, so load() goes on to the other names and one run reports each export that is
        // missing.
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    HMODULE library_ = nullptr;
    InitializePrinterInfoFunction initialize = nullptr;
    SetSetupModeFunction set_setup_mode = nullptr;
    GetInstallNumberFunction install_number = nullptr;
    GetCreatePrinterNameFunction create_printer_name = nullptr;
    GetPrinterNumberFunction printer_number = nullptr;
    FreeINFFileFunction free_inf_file = nullptr;
};

TEST_F(Prninst, TheExportsInTheirOrderGiveTheAcceptedQueueNames)
{
    ASSERT_NO_FATAL_FAILURE(load());
    SetupRecords records;
    records.add_device("QX-M470");
    records.add_device("QX-M470", "IP_127.0.0.2");
    records.add_printer(PDL_HB, "QUARN QX-M470");
    records.add_printer(PDL_HB, "QUARN QX-M470 (Office)", 1, 1);
    ASSERT_EQ(initialize(records.device_list(), records.printer_list(), "d:\\setup.ini", 0), 1);
    for (const TargetPrinterRecord& printer : records.printers)
        EXPECT_EQ(printer.created, 0) << "the created field of the caller's records is cleared";
    EXPECT_EQ(records.printers[0].make_default, 0) << "nothing else of the caller's records changes";
    EXPECT_EQ(set_setup_mode(1), 1);
    // GetInstallNumber builds the list of accepted queues, and the index given to
    // GetCreatePrinterName counts in that list. With two accepted, 0 and 1 are the valid indexes.
    ASSERT_EQ(install_number(), 2);

    char name[kInstallTextWidth];
    ASSERT_EQ(create_printer_name(0, name), 1);
    EXPECT_STREQ(name, "QUARN QX-M470");
    ASSERT_EQ(create_printer_name(1, name), 1);
    EXPECT_STREQ(name, "QUARN QX-M470 (Office)");
    // The first index past the end, a negative one, and one so large that a 32-bit byte offset
    // made from it would overflow.
    for (int bad : {2, -1, 1 << 30}) {
        // Filled again for each index, so an empty buffer can only come from the call under test.
        std::strcpy(name, "left over");
        EXPECT_EQ(create_printer_name(bad, name), 0) << bad;
        EXPECT_STREQ(name, "") << "a bad index empties the buffer";
    }
    // Here 0 is a real count of no matching queues; a count that could not be made gives -1.
    EXPECT_EQ(printer_number("d:\\setup.ini", "HB"), 0) << "no queue uses the driver yet";
    EXPECT_EQ(free_inf_file(), 1);
}

TEST_F(Prninst, EachLoadBuildsAFreshObjectOnTheSystemOfThatMoment)
{
    write_file("d/setup.ini",
               "[Setting]\r\nPrinter=M\r\nM=QX-M470\r\n[QX-M470]\r\nPDL=HB,PS_COLOR\r\nHB=QUARN QX-M470\r\nPS_COLOR=QX PS\r\n");
    SetupRecords records;
    records.add_device("QX-M470");
    records.add_printer(PDL_HB, "Colour");
    records.add_printer(PDL_PS_COLOR, "PostScript");

    ASSERT_NO_FATAL_FAILURE(load());  // 6.2 under WOW64: class 6 has PostScript drivers
    ASSERT_EQ(initialize(records.device_list(), records.printer_list(), "d:\\setup.ini", 0), 1);
    EXPECT_EQ(install_number(), 2);
    unload();

    // The system changes while no library is loaded, because the class is settled at load time; a
    // change after load() would come too late for this object.
    set_system(4, 0, false, VER_NT_WORKSTATION, VER_PLATFORM_WIN32_WINDOWS);
    ASSERT_NO_FATAL_FAILURE(load());  // "Windows 4.0" only with the setup program's flag
    ASSERT_EQ(initialize(records.device_list(), records.printer_list(), "d:\\setup.ini", 0), 1);
    // Had the first object's records survived, its "Colour" would be accepted next to the new one
    // and the count would be 2. The PostScript queue is refused because the flag is 0.
    EXPECT_EQ(install_number(), 1) << "the records of the unloaded object are gone";
    unload();
    ASSERT_NO_FATAL_FAILURE(load());
    // Same system and records, but with the flag at 1 the PostScript queue is accepted as well, so
    // 1 becomes 2.
    ASSERT_EQ(initialize(records.device_list(), records.printer_list(), "d:\\setup.ini", 1), 1);
    EXPECT_EQ(install_number(), 2);
}

TEST_F(Prninst, AnIniWithoutItsPrinterListGivesNoQueuesAndNoCounts)
{
    write_file("d/setup.ini", "[Setting]\r\n[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\n");
    // This queue uses the very driver the ini names, so a count that was made would give 1; the -1
    // below shows that none was.
    add_queue(u"Colour", u"QUARN QX-M470");
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(printer_number("d:\\setup.ini", "HB"), -1) << "before any records";
    SetupRecords records;
    records.add_device("QX-M470");
    records.add_printer(PDL_HB, "Colour");
    // No path is passed: the GetPrinterNumber call above has already stored one, and the first
    // path stays stored.
    ASSERT_EQ(initialize(records.device_list(), records.printer_list(), nullptr, 0), 1);
    EXPECT_EQ(install_number(), 0);
    char name[kInstallTextWidth] = "x";
    EXPECT_EQ(create_printer_name(0, name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(Prninst, SequencesAreReadAsWholeRecordsAndMissingOnesAsEmpty)
{
    ASSERT_NO_FATAL_FAILURE(load());
    SetupRecords records;
    records.add_device("QX-M470");
    records.add_printer(PDL_HB, "Colour");
    records.add_printer(PDL_HB, "Half a record");
    // The end of the sequence is moved back by half a record, which leaves one and a half records;
    // the number of whole ones is rounded down to 1.
    RecordSequence** printers = records.printer_list();
    (*printers)->last -= sizeof(TargetPrinterRecord) / 2;  // ends inside the second record
    ASSERT_EQ(initialize(records.device_list(), printers, "d:\\setup.ini", 0), 1);
    EXPECT_EQ(records.printers[1].created, 0x5A5A5A5A) << "a part record is neither read nor written";
    EXPECT_EQ(install_number(), 1);

    // Both forms of a missing sequence, no list pointer at all and a list pointer that holds null,
    // succeed and add nothing. The count stays at 1 because a further InitializePrinterInfo
    // appends to the records already taken.
    RecordSequence* none = nullptr;
    EXPECT_EQ(initialize(nullptr, &none, "d:\\setup.ini", 0), 1);
    EXPECT_EQ(install_number(), 1);
}

}  // namespace
