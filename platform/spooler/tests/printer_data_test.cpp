// Printer data: values with types and sizes, access rights of handles, and all-or-nothing write batches.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/spooler/printer_data.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

namespace {

// Checks the printer data calls against a printer stored in a fresh state directory, down to the
// codes they return. A value travels from put through SetPrinterDataW into the store and comes
// back through read, which wraps GetPrinterDataW, so a test compares whole byte vectors. SetUp
// stores the printer before it opens `full`, the handle with all rights that the tests share;
// weaker handles are opened where rights matter. The administrator setting and the injected write
// failure belong to no handle, so TearDown sets both back for the next test.
class PrinterData : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        // Taken before a test can switch the right off, so that TearDown restores what was there
        // and not a fixed value.
        was_administrator = spooler::access_granted(PRINTER_ALL_ACCESS);
        spooler::PrinterRecord printer;
        printer.name = u"Office Colour";
        printer.driver = u"QX-M470";
        printer.port = u"LPT1:";
        // The printer has to be in the store before the open below, which looks it up by name.
        spooler::store_put_printer(printer);
        full = open(PRINTER_ALL_ACCESS);
        ASSERT_NE(full, nullptr);
    }
    void TearDown() override
    {
        // Closed while the state directory is still in place; the base class takes its part down
        // last.
        ClosePrinter(full);
        spooler::set_user_is_administrator(was_administrator);
        spooler::printer_data_fail_write(0);
        FreshStateDir::TearDown();
    }
    // Null stands for a refused open, and the last error is left for the caller to read. The name
    // is copied into a local string because OpenPrinterW takes a pointer to mutable characters.
    HANDLE open(DWORD access)
    {
        std::u16string name = u"Office Colour";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE handle = nullptr;
        return OpenPrinterW(name.data(), &handle, &defaults) ? handle : nullptr;
    }
    // The result is the call's own return code, not the last error. An empty vector stores a value
    // of size 0.
    DWORD put(HANDLE h, const char16_t* name, DWORD type, std::vector<BYTE> data)
    {
        std::u16string n = name;
        return SetPrinterDataW(h, n.data(), type, data.data(), static_cast<DWORD>(data.size()));
    }
    // Reads in two calls: the first has no buffer and only asks for the size, the second fills a
    // vector of that size. For a four-byte value the first answers ERROR_MORE_DATA with `needed`
    // 4. ERROR_SUCCESS is accepted there too, as an empty value needs no buffer. With any other
    // code `out` and `type` stay as they were.
    DWORD read(HANDLE h, const char16_t* name, std::vector<BYTE>* out, DWORD* type = nullptr)
    {
        std::u16string n = name;
        DWORD needed = 0, t = 0;
        DWORD code = GetPrinterDataW(h, n.data(), &t, nullptr, 0, &needed);
        if (code != ERROR_MORE_DATA && code != ERROR_SUCCESS)
            return code;
        out->assign(needed, 0);
        // `needed` goes in by value as the buffer's size and by address as the result, so the size
        // passed is the one the query gave.
        code = GetPrinterDataW(h, n.data(), &t, out->data(), needed, &needed);
        if (type)
            *type = t;
        return code;
    }
    HANDLE full = nullptr;
    bool was_administrator = true;
};

TEST_F(PrinterData, ValuesKeepTypeAndSizeAndAnswerSizeQueries)
{
    ASSERT_EQ(put(full, u"PrinterDataSize", REG_DWORD, {0x38, 0x15, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(put(full, u"Empty", REG_BINARY, {}), ERROR_SUCCESS);
    std::vector<BYTE> got;
    DWORD type = 0;
    ASSERT_EQ(read(full, u"printerdatasize", &got, &type), ERROR_SUCCESS);  // names ignore case
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, (std::vector<BYTE>{0x38, 0x15, 0, 0}));
    ASSERT_EQ(read(full, u"Empty", &got, &type), ERROR_SUCCESS);
    EXPECT_TRUE(got.empty());

    std::u16string name = u"PrinterDataSize";
    BYTE small[2];
    DWORD needed = 0;
    // Two bytes offered for a value of four: the call must fail and still report the full size, so
    // that a caller can retry with a buffer that fits. The null type pointer shows that the type
    // is optional.
    EXPECT_EQ(GetPrinterDataW(full, name.data(), nullptr, small, 2, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 4u);
    std::u16string missing = u"Nothing";
    EXPECT_EQ(GetPrinterDataW(full, missing.data(), nullptr, small, 2, &needed), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeletePrinterDataW(full, missing.data()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeletePrinterDataW(full, name.data()), ERROR_SUCCESS);
    EXPECT_EQ(read(full, u"PrinterDataSize", &got), ERROR_FILE_NOT_FOUND);
    // 0x77 was not returned by any open here; the call has to answer with a code for such a
    // handle.
    EXPECT_EQ(GetPrinterDataW(reinterpret_cast<HANDLE>(0x77), name.data(), nullptr, small, 2, &needed),
              ERROR_INVALID_HANDLE);
}

TEST_F(PrinterData, ValuesOutliveTheProcessState)
{
    ASSERT_EQ(put(full, u"N_Dev1", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);
    win32::set_state_directory(dir_);  // rereads everything from the directory
    std::vector<BYTE> got;
    // A handle with mere use access is enough to read; only writing needs more.
    HANDLE again = open(PRINTER_ACCESS_USE);
    ASSERT_EQ(read(again, u"N_Dev1", &got), ERROR_SUCCESS);
    EXPECT_EQ(got, (std::vector<BYTE>{1, 2, 3}));
    ClosePrinter(again);
}

// Two separate checks: a handle opened for use cannot write even while the user is an
// administrator, and a user who is not one cannot get a handle with all access at all.
TEST_F(PrinterData, OnlyAdministeringHandlesWriteAndOnlyAdministratorsGetThem)
{
    HANDLE use = open(PRINTER_ACCESS_USE);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(put(use, u"X", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
    std::vector<BYTE> got;
    // The refused write must leave nothing behind, so the name is still unknown and not present
    // with some default.
    EXPECT_EQ(read(use, u"X", &got), ERROR_FILE_NOT_FOUND);
    ClosePrinter(use);

    // Takes effect on the opens that follow; `full` was opened earlier and is not used again here.
    spooler::set_user_is_administrator(false);
    EXPECT_EQ(open(PRINTER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE user = open(PRINTER_ACCESS_USE);
    EXPECT_NE(user, nullptr);
    ClosePrinter(user);
}

TEST_F(PrinterData, BatchIsAllOrNothingAndReadersSeeTheOldValues)
{
    ASSERT_EQ(put(full, u"B1", REG_BINARY, {1}), ERROR_SUCCESS);
    ASSERT_TRUE(spooler::printer_data_begin(full));
    EXPECT_FALSE(spooler::printer_data_begin(full));  // no nesting
    ASSERT_EQ(put(full, u"B1", REG_BINARY, {2}), ERROR_SUCCESS);
    ASSERT_EQ(put(full, u"B2", REG_BINARY, {3}), ERROR_SUCCESS);
    std::vector<BYTE> got;
    ASSERT_EQ(read(full, u"B1", &got), ERROR_SUCCESS);
    // Even the handle that wrote 2 inside the batch reads the old 1, since pending writes show
    // only once the batch is ended with true.
    EXPECT_EQ(got, std::vector<BYTE>{1});
    // False is the expected answer when a batch is dropped, not a sign of trouble.
    EXPECT_FALSE(spooler::printer_data_end(full, false));
    ASSERT_EQ(read(full, u"B1", &got), ERROR_SUCCESS);
    EXPECT_EQ(got, std::vector<BYTE>{1});
    EXPECT_EQ(read(full, u"B2", &got), ERROR_FILE_NOT_FOUND);

    // The dropped batch must have released the printer, or this begin would be refused like the
    // nested one.
    ASSERT_TRUE(spooler::printer_data_begin(full));
    ASSERT_EQ(put(full, u"B1", REG_BINARY, {4}), ERROR_SUCCESS);
    ASSERT_TRUE(spooler::printer_data_end(full, true));
    ASSERT_EQ(read(full, u"B1", &got), ERROR_SUCCESS);
    EXPECT_EQ(got, std::vector<BYTE>{4});
}

TEST_F(PrinterData, WritersOfOnePrinterTakeTurns)
{
    // Each thread writes a value pair inside a batch; the pair must always match.
    std::atomic<bool> torn{false};
    // Each thread opens a handle of its own. A begin on another handle has to wait for the running
    // batch to end and then succeed, unlike a second begin on the same handle, which is refused.
    auto writer = [&](BYTE mark) {
        HANDLE h = open(PRINTER_ALL_ACCESS);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(spooler::printer_data_begin(h));
            put(h, u"A", REG_BINARY, {mark});
            put(h, u"B", REG_BINARY, {mark});
            spooler::printer_data_end(h, true);
            std::vector<BYTE> a, b;
            // The pair is read inside a batch as well, so that the other thread cannot commit
            // between the two reads. It ends with false because there is nothing to store.
            ASSERT_TRUE(spooler::printer_data_begin(h));
            read(h, u"A", &a);
            read(h, u"B", &b);
            spooler::printer_data_end(h, false);
            // The values need not carry this thread's mark, since the other may have written after
            // the first batch ended. {1},{1} and {2},{2} are both fine; {1},{2} means a batch was
            // split.
            if (a != b)
                torn = true;
        }
        ClosePrinter(h);
    };
    std::thread one(writer, 1), two(writer, 2);
    one.join();
    two.join();
    EXPECT_FALSE(torn);
}

TEST_F(PrinterData, InjectedWriteFailure)
{
    // Counts writes from here: the first succeeds, the second fails, and the failure is used up,
    // so the third succeeds again.
    spooler::printer_data_fail_write(2);
    EXPECT_EQ(put(full, u"A", REG_BINARY, {1}), ERROR_SUCCESS);
    EXPECT_EQ(put(full, u"B", REG_BINARY, {1}), ERROR_WRITE_FAULT);
    EXPECT_EQ(put(full, u"B", REG_BINARY, {1}), ERROR_SUCCESS);
}

TEST_F(PrinterData, EnumerationInNameOrder)
{
    // Stored in the reverse of the expected order, so that an enumeration in order of insertion
    // would fail: "A" has to come at index 0 although "b" was written first.
    put(full, u"b", REG_DWORD, {2, 0, 0, 0});
    put(full, u"A", REG_SZ, {'x', 0, 0, 0});
    WCHAR name[16];
    BYTE data[8];
    DWORD name_bytes = 0, data_bytes = 0, type = 0;
    // Sizes are given in bytes, so the 16 characters of `name` are passed as 32.
    ASSERT_EQ(EnumPrinterDataW(full, 0, name, sizeof name, &name_bytes, &type, data, sizeof data, &data_bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"A");
    EXPECT_EQ(type, REG_SZ);
    ASSERT_EQ(EnumPrinterDataW(full, 1, name, sizeof name, &name_bytes, &type, data, sizeof data, &data_bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"b");
    // One past the last value; this code is what ends a caller's loop over the indexes.
    EXPECT_EQ(EnumPrinterDataW(full, 2, name, sizeof name, &name_bytes, &type, data, sizeof data, &data_bytes),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(PrinterData, KeysOtherThanTheDriversAreSubKeysOfTheirOwn)
{
    BYTE one = 1;
    std::u16string key = u"DsDriver", value = u"printDuplexSupported";
    ASSERT_EQ(SetPrinterDataExW(full, key.c_str(), value.c_str(), REG_BINARY, &one, 1), ERROR_SUCCESS);
    ASSERT_EQ(put(full, u"printDuplexSupported", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
    // The same name under another key is another value, and the plain functions never see it.
    BYTE got[4] = {};
    DWORD type = 0, needed = 0;
    // Key names ignore case as value names do: "dsdriver" finds what was stored under "DsDriver".
    ASSERT_EQ(GetPrinterDataExW(full, u"dsdriver", value.c_str(), &type, got, sizeof got, &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(needed, 1u);
    EXPECT_EQ(got[0], 1);
    std::vector<BYTE> plain;
    ASSERT_EQ(read(full, u"printDuplexSupported", &plain), ERROR_SUCCESS);
    EXPECT_EQ(plain, (std::vector<BYTE>{7, 0, 0, 0}));
    ASSERT_EQ(GetPrinterDataExW(full, u"PrinterDriverData", value.c_str(), &type, got, sizeof got, &needed),
              ERROR_SUCCESS) << "the driver's own key is the plain functions' one";
    EXPECT_EQ(got[0], 7);
    WCHAR name[32];
    BYTE data[8];
    DWORD name_bytes = 0, data_bytes = 0;
    // Two values are stored under this printer, but the plain enumeration lists only the driver's
    // own key, so index 1 is already past the end.
    ASSERT_EQ(EnumPrinterDataW(full, 0, name, sizeof name, &name_bytes, &type, data, sizeof data, &data_bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(EnumPrinterDataW(full, 1, name, sizeof name, &name_bytes, &type, data, sizeof data, &data_bytes),
              ERROR_NO_MORE_ITEMS);

    win32::set_state_directory(dir_);  // the key is kept with the value
    ASSERT_EQ(GetPrinterDataExW(full, key.c_str(), value.c_str(), &type, got, sizeof got, &needed), ERROR_SUCCESS);
    EXPECT_EQ(got[0], 1);
    // A key nobody wrote is simply not found, while an empty key name is an error of the caller.
    EXPECT_EQ(GetPrinterDataExW(full, u"DsSpooler", value.c_str(), &type, got, sizeof got, &needed),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrinterDataExW(full, u"", value.c_str(), &type, got, sizeof got, &needed), ERROR_INVALID_PARAMETER);
    HANDLE user = open(PRINTER_ACCESS_USE);
    EXPECT_EQ(SetPrinterDataExW(user, key.c_str(), value.c_str(), REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
    ClosePrinter(user);
}

// Readers keep what they read until the file changes: a value another process writes is seen.
TEST_F(PrinterData, AValueAnotherProcessWritesIsRead)
{
    ASSERT_EQ(put(full, u"Shared", REG_BINARY, {1}), ERROR_SUCCESS);
    std::vector<BYTE> seen;
    // This read matters: it makes the process hold the old value, so that the last reads prove a
    // change of the file is noticed.
    ASSERT_EQ(read(full, u"Shared", &seen), ERROR_SUCCESS);
    ASSERT_EQ(seen, std::vector<BYTE>{1});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE own = open(PRINTER_ALL_ACCESS);
        const bool done = put(own, u"Shared", REG_BINARY, {2, 2}) == ERROR_SUCCESS &&
                          put(own, u"Added", REG_DWORD, {7, 0, 0, 0}) == ERROR_SUCCESS;
        // Leaves at once, without returning into the test framework; otherwise the child would go
        // on as a second copy of the test and run TearDown too. The exit status carries its result
        // to the parent.
        _exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(read(full, u"Shared", &seen), ERROR_SUCCESS);
    // The new value is also longer, one byte before and two now, so both size and content have to
    // be fresh.
    EXPECT_EQ(seen, (std::vector<BYTE>{2, 2}));
    EXPECT_EQ(read(full, u"Added", &seen), ERROR_SUCCESS);
}

}  // namespace
