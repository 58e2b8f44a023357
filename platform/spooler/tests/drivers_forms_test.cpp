// Printer drivers and forms: the two-call size protocol, lookups through a printer and their errors.
#include <gtest/gtest.h>

#include <vector>

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace {

// Reads and changes printer drivers and forms through the wide spooler calls, on a fresh state
// with one driver and one printer that uses it. Most reads follow the two-call pattern: a call
// without a buffer reports the size, a second one fills a buffer of that size. `handle` is opened
// with default access and serves the reads and the refusals, while `admin`, opened by
// administer(), makes the changes to forms. Several tests reload the store to show that a change
// was saved and not just held in memory. Whether the user is an administrator is process-wide
// state, so it is noted at the start and put back at the end.
class DriversAndForms : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        // Noted before any test can change it; full access being granted is what tells an
        // administrator here.
        was_administrator = spooler::access_granted(PRINTER_ALL_ACCESS);
        std::u16string name = u"QX-M470", env = u"Windows x64", path = u"c:\\drivers\\dorvkziu.dll",
                       data = u"c:\\drivers\\DVC5200.DDD", config = u"c:\\drivers\\dorvkziu.dll";
        DRIVER_INFO_2W info{3, name.data(), env.data(), path.data(), data.data(), config.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
        spooler::PrinterRecord printer;
        printer.name = u"Office Colour";
        // The case differs from the driver's name "QX-M470" on purpose: the lookup from printer to
        // driver has to ignore it.
        printer.driver = u"qx-m470";
        printer.port = u"LPT1:";
        spooler::store_put_printer(printer);
        std::u16string printer_name = printer.name;
        // Null defaults ask for no special access, so this handle may read forms but not change
        // them, whoever the user is.
        ASSERT_TRUE(OpenPrinterW(printer_name.data(), &handle, nullptr));
    }
    void TearDown() override
    {
        // Only tests that called administer() have this handle.
        if (admin != nullptr)
            ClosePrinter(admin);
        ClosePrinter(handle);
        // The next test of the process finds the user it found.
        spooler::set_user_is_administrator(was_administrator);
        FreshStateDir::TearDown();
    }
    // A handle that may change the machine's forms, as an administrator opens one.
    HANDLE administer()
    {
        // The user has to be an administrator before the open, which asks for full access. Call
        // this once in a test and use `admin` afterwards: a second call would overwrite the first
        // handle, and TearDown closes only one.
        spooler::set_user_is_administrator(true);
        std::u16string name = u"Office Colour";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(name.data(), &admin, &defaults));
        return admin;
    }
    HANDLE handle = nullptr;
    HANDLE admin = nullptr;
    bool was_administrator = true;
};

TEST_F(DriversAndForms, DriverIsFoundThroughThePrinterInTwoCalls)
{
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(handle, nullptr, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size covers the structure and the texts its pointers lead to, so it must exceed the
    // structure alone.
    ASSERT_GT(needed, sizeof(DRIVER_INFO_2W));
    // A buffer that is present but too short fails like a missing one and must still report the
    // full size, as the next buffer is made from `needed`.
    std::vector<BYTE> small(needed / 2);
    EXPECT_FALSE(GetPrinterDriverW(handle, nullptr, 2, small.data(), static_cast<DWORD>(small.size()), &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(handle, nullptr, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pDataFile), u"c:\\drivers\\DVC5200.DDD");
    EXPECT_EQ(std::u16string(info->pDriverPath), u"c:\\drivers\\dorvkziu.dll");
    EXPECT_EQ(info->cVersion, 3u);
    // Saved with the machine state.
    spooler::store_reload();
    // The driver is looked up by name after the reload, so it must have come back from the saved
    // state.
    ASSERT_TRUE(spooler::store_find_driver(u"QX-M470").has_value());
}

// Level 3 adds the help file, the dependent files, the language monitor and the data type.
TEST_F(DriversAndForms, LevelThreeCarriesTheLanguageMonitor)
{
    // Reads the driver at level 3 and returns the whole buffer, because the structure's pointers
    // lead into it. Returning the vector keeps its storage, so they stay valid as long as the
    // caller keeps the result.
    auto read3 = [&] {
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_GT(needed, sizeof(DRIVER_INFO_3W));
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetPrinterDriverW(handle, nullptr, 3, buffer.data(), needed, &needed));
        return buffer;
    };
    // Added at level 2: no monitor.
    std::vector<BYTE> before = read3();
    const auto* plain = reinterpret_cast<const DRIVER_INFO_3W*>(before.data());
    // A missing monitor is a null pointer, whereas missing dependent files are an empty list that
    // can be read: its first character is zero.
    EXPECT_EQ(plain->pMonitorName, nullptr);
    EXPECT_EQ(plain->pDependentFiles[0], 0);

    std::u16string name = u"QX-M470", env = u"Windows x64", path = u"c:\\drivers\\dorvkziu.dll",
                   data = u"c:\\drivers\\DVC5200.DDD", help = u"c:\\drivers\\qx.hlp",
                   monitor = u"Status Monitor Language Monitor for QUARN QX-M470", type = u"RAW";
    // The zeros are added one by one because a literal with zeros inside would be cut at the
    // first. Two names of 12 characters, their zeros and the closing one make 27.
    std::u16string files = std::u16string(u"dorvkzil.dll") + u'\0' + u"dorvkzir.xrs" + u'\0' + u'\0';
    DRIVER_INFO_3W info{3,           name.data(),  env.data(),     path.data(),    data.data(),
                        path.data(), help.data(),  files.data(),   monitor.data(), type.data()};
    // The same name and environment as in SetUp, so this replaces the level 2 driver.
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    // The same checks run on the driver in memory and then on the one read back from the saved
    // state.
    for (bool reloaded : {false, true}) {
        SCOPED_TRACE(reloaded ? "after reload" : "in memory");
        if (reloaded) spooler::store_reload();
        std::vector<BYTE> buffer = read3();
        const auto* got = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
        ASSERT_NE(got->pMonitorName, nullptr);
        EXPECT_EQ(std::u16string(got->pMonitorName), monitor);
        EXPECT_EQ(std::u16string(got->pHelpFile), help);
        EXPECT_EQ(std::u16string(got->pDefaultDataType), type);
        // The length is given so that the comparison covers the zeros between the names and the
        // closing one.
        EXPECT_EQ(std::u16string(got->pDependentFiles, files.size()), files);
        EXPECT_EQ(std::u16string(got->pName), name);
        // Every text lies inside the caller's buffer.
        for (LPCWSTR text : {got->pName, got->pMonitorName, got->pDependentFiles, got->pDefaultDataType}) {
            // A text must start behind the structure and before the buffer's end; a pointer into
            // the store would dangle after the store changes.
            EXPECT_GE(reinterpret_cast<const BYTE*>(text), buffer.data() + sizeof(DRIVER_INFO_3W));
            EXPECT_LT(reinterpret_cast<const BYTE*>(text), buffer.data() + buffer.size());
        }
    }
}

TEST_F(DriversAndForms, DriverLookupErrors)
{
    DWORD needed = 0;
    BYTE buffer[512];
    // Handle and buffer are usable here, so the level alone causes the error.
    EXPECT_FALSE(GetPrinterDriverW(handle, nullptr, 4, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(GetPrinterDriverW(reinterpret_cast<HANDLE>(0x1234), nullptr, 2, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A printer may name a driver that is not installed. It can be opened, and only the question
    // for its driver fails.
    spooler::PrinterRecord orphan;
    orphan.name = u"Orphan";
    orphan.driver = u"Not Installed";
    spooler::store_put_printer(orphan);
    HANDLE other = nullptr;
    std::u16string name = orphan.name;
    ASSERT_TRUE(OpenPrinterW(name.data(), &other, nullptr));
    EXPECT_FALSE(GetPrinterDriverW(other, nullptr, 2, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    ClosePrinter(other);
    // All pointers are null, so the required texts are missing.
    DRIVER_INFO_2W incomplete{};
    EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&incomplete)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DriversAndForms, FormsListBuiltInsThenUserForms)
{
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumFormsW(handle, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumFormsW(handle, 1, buffer.data(), needed, &needed, &count));
    // Kept to find the added forms later; at this point the list holds built-in forms only, as the
    // loop checks.
    const DWORD builtins = count;
    auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
    bool a4 = false;
    for (DWORD i = 0; i < count; ++i) {
        EXPECT_EQ(forms[i].Flags, FORM_BUILTIN);
        if (std::u16string(forms[i].pName) == u"A4")
            a4 = forms[i].Size.cx == 210000 && forms[i].Size.cy == 297000;
    }
    EXPECT_TRUE(a4);
    // Built-in forms are numbered like the standard paper codes: the ninth is A4.
    ASSERT_GE(count, 27u);
    // The index is the paper code less one: A4 has code 9 and the DL envelope code 27.
    EXPECT_EQ(std::u16string(forms[8].pName), u"A4");
    EXPECT_EQ(std::u16string(forms[26].pName), u"Envelope DL");

    std::u16string name = u"Postcard 100x148";
    FORM_INFO_1W user{FORM_USER, name.data(), {100000, 148000}, {0, 0, 100000, 148000}};
    ASSERT_TRUE(AddFormW(administer(), 1, reinterpret_cast<LPBYTE>(&user)));
    std::u16string printer_name = u"Custom Size 1";
    FORM_INFO_1W printers{FORM_PRINTER, printer_name.data(), {210000, 297000}, {0, 0, 210000, 297000}};
    // `admin` was opened by the administer() call above, so this must stay after it.
    ASSERT_TRUE(AddFormW(admin, 1, reinterpret_cast<LPBYTE>(&printers)));
    std::u16string builtin_name = u"a4";
    // "a4" clashes with the built-in "A4", as form names are compared without regard to case.
    FORM_INFO_1W clash{FORM_USER, builtin_name.data(), {1, 1}, {0, 0, 1, 1}};
    EXPECT_FALSE(AddFormW(admin, 1, reinterpret_cast<LPBYTE>(&clash)));

    spooler::store_reload();
    // The list has grown by two forms, so the size has to be asked for again. `forms` still points
    // to the old contents and is set anew after the second call.
    EXPECT_FALSE(EnumFormsW(handle, 1, nullptr, 0, &needed, &count));
    buffer.assign(needed, 0);
    ASSERT_TRUE(EnumFormsW(handle, 1, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, builtins + 2);
    forms = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
    // Added forms follow the built-in ones in the order they were added, so the last two entries
    // are the new ones.
    EXPECT_EQ(std::u16string(forms[count - 2].pName), name);
    EXPECT_EQ(forms[count - 2].Flags, FORM_USER);
    EXPECT_EQ(forms[count - 1].Flags, FORM_PRINTER) << "a driver's form keeps its mark";

    // Written in capitals to show that a form is found whatever the case of its name.
    std::u16string query = u"POSTCARD 100X148";
    EXPECT_FALSE(GetFormW(handle, query.data(), 1, nullptr, 0, &needed));
    std::vector<BYTE> one(needed);
    ASSERT_TRUE(GetFormW(handle, query.data(), 1, one.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(one.data())->Size.cy, 148000);
    ASSERT_TRUE(DeleteFormW(admin, name.data()));
    EXPECT_FALSE(GetFormW(handle, query.data(), 1, one.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    // The form is gone by now as well, so this error shows that the level is checked before the
    // name.
    EXPECT_FALSE(GetFormW(handle, query.data(), 2, one.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(DriversAndForms, SetFormReplacesTheSizeOfAnAddedFormOnly)
{
    std::u16string custom = u"Custom Size 1", missing = u"Custom Size 2", a4 = u"A4";
    FORM_INFO_1W form{FORM_PRINTER, custom.data(), {210000, 297000}, {0, 0, 210000, 297000}};
    ASSERT_TRUE(AddFormW(administer(), 1, reinterpret_cast<LPBYTE>(&form)));

    // The flag differs from the stored form's on purpose: the size and area must change, the mark
    // must not.
    FORM_INFO_1W resized{FORM_USER, custom.data(), {100000, 150000}, {4000, 4000, 96000, 146000}};
    ASSERT_TRUE(SetFormW(admin, custom.data(), 1, reinterpret_cast<LPBYTE>(&resized)));
    spooler::store_reload();
    std::vector<BYTE> buffer(512);
    DWORD needed = 0;
    ASSERT_TRUE(GetFormW(handle, custom.data(), 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    // Points into `buffer`, so it shows whatever the latest GetFormW wrote there; the buffer must
    // not be resized while it is in use.
    const auto* stored = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    EXPECT_EQ(stored->Size.cx, 100000);
    EXPECT_EQ(stored->Size.cy, 150000);
    EXPECT_EQ(stored->ImageableArea.left, 4000);
    EXPECT_EQ(stored->ImageableArea.bottom, 146000);
    EXPECT_EQ(stored->Flags, FORM_PRINTER) << "the form stays the printer's";
    EXPECT_EQ(std::u16string(stored->pName), custom);

    // Each row spoils one thing about the call and keeps the rest usable, so the expected error
    // has a single cause.
    const struct {
        const char* what;
        HANDLE printer;
        LPWSTR name;
        DWORD level;
        DWORD error;
    } cases[] = {
        {"a missing form is not made", admin, missing.data(), 1, ERROR_INVALID_FORM_NAME},
        {"built-in forms stay", admin, a4.data(), 1, ERROR_INVALID_PARAMETER},
        {"level 2", admin, custom.data(), 2, ERROR_INVALID_LEVEL},
        {"a handle that may not administer", handle, custom.data(), 1, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so that the error of the row before cannot satisfy this one.
        SetLastError(0);
        EXPECT_FALSE(SetFormW(c.printer, c.name, c.level, reinterpret_cast<LPBYTE>(&resized))) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The form's name is taken already, yet the refusal of access is what gets reported.
    EXPECT_FALSE(AddFormW(handle, 1, reinterpret_cast<LPBYTE>(&form)));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFormW(handle, custom.data()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The refused SetFormW for this name must not have created it.
    EXPECT_FALSE(GetFormW(handle, missing.data(), 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    // Fills the buffer again, so that `stored` below shows the form as it is after the refused
    // calls.
    ASSERT_TRUE(GetFormW(handle, custom.data(), 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_EQ(stored->Size.cx, 100000) << "nothing refused changed the form";
}

}  // namespace
