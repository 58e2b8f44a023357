// The user-interface module as GDI calls it: a printer whose driver is dorvkziu of the build
// (its user-interface module, with our model data) over the recording rendering module, copied
// into a driver directory of the state, whose private escapes the test peer answers as the
// rendering module does.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/module/testing/escape_peer.h"
#include "platform/gdi/printer/printing.h"
#include "platform/gdi/testing/recorder.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "settings_items/fax_block.h"
#include "settings_items/item_engine.h"
#include "settings_items/user_setting_info.h"
#include "tools/ddd_compiler/ddd_writer.h"

namespace printing_test {

// Builds a complete printer setup in a temporary state directory, so that a test can open a
// printer DC and start a document against it. SetUp stores the port, driver and printer records,
// and TearDown takes the setup apart in reverse. A test may first compile a changed model or
// change the stored settings, then calls create and start_doc, and reads the outcome from the peer
// with text_of and number_of. Helpers that edit the peer's DEVMODE belong after create, because
// create copies the enabled DEVMODE over it.
inline std::filesystem::path bin_dir()
{
    // A set PACKAGE_BIN_DIR wins over the directory compiled into the test, so the same binary can
    // run against a package elsewhere.
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir ? dir : GDI_TEST_BIN_DIR;
}

inline std::u16string in_bin(const char* file) { return win32::windows_path((bin_dir() / file).string()); }

// SetUp registers this pair, and create opens kPrinter unless a test names another printer.
inline const char16_t* const kPrinter = u"Office Colour";
inline const char16_t* const kDriver = u"QX-M470";

// The fixture keeps one DC at a time in dc_, and that is the one TearDown deletes.
class Printing : public ::testing::Test {
protected:
    using json = ddd_writer::json;

    void SetUp() override
    {
        // A directory of its own keeps one test's printers and stored settings out of the next. If
        // it can't be made, the assertion ends SetUp before anything is stored.
        state_ = win32::create_temporary_directory("driver_ui_printing");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        // The test's own settings core writes the printers' stored data, as the sheets would.
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        // The reset has to come before the hooks are set, because the flags below are added with
        // |= to whatever the settings hold.
        gdi_recorder::reset();
        // The rendering module hooks text and pictures, as ours does.
        gdi_recorder::settings().hooks |= HOOK_TEXTOUT | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP;
        // The peer is a member of the fixture, so TearDown must uninstall it before the object
        // goes away.
        escape_peer::install(peer);
        spooler::PortRecord port;
        port.name = u"FILE1:";
        port.monitor = u"Local Port";
        port.device_path = win32::utf8_to_wide(state_ + "/port.prn");
        spooler::store_put_port(port);
        // The rendering module in the driver directory, where the model's companions are found.
        std::filesystem::create_directories(driver_dir());
        // Without copy options copy_file throws when the target exists. The directory is new for
        // this test, so that can't happen here. install_driver names this module under c:\driver
        // with the .dll ending.
        std::filesystem::copy_file(std::string(GDI_TEST_MODULE_DIR) + "/gdi_recording_driver.so",
                                   driver_dir() / "gdi_recording_driver.so");
        // The driver is registered before the printer that refers to it by name.
        install_driver(kDriver, in_bin("DVC5200.DDD"));
        add_printer(kPrinter, kDriver);
    }
    void TearDown() override
    {
        // The DC goes first, while the peer and the recorder are still in place to serve it. dc_
        // is null when the test opened no DC or CreateDCW failed.
        if (dc_)
            DeleteDC(dc_);
        escape_peer::uninstall();
        gdi_recorder::reset();
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }

    // The same directory is c:\driver in the paths handed to the spooler: install_model writes to
    // driver_dir()/model and registers c:\driver\model.
    std::filesystem::path driver_dir() const { return std::filesystem::path(state_) / "drives/c/driver"; }

    static void install_driver(const std::u16string& name, const std::u16string& data_file)
    {
        // DRIVER_INFO_2W takes pointers to writable text, so the names are copied into locals that
        // live until the call returns.
        std::u16string n = name, env = u"Windows x64", driver = u"c:\\driver\\gdi_recording_driver.dll",
                       data = data_file, config = in_bin("dorvkziu.dll");
        DRIVER_INFO_2W info{3, n.data(), env.data(), driver.data(), data.data(), config.data()};
        // A fatal assertion in a helper returns from the helper alone. A caller that must stop too
        // has to check for it, for instance with ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    }
    // Writes the record straight into the spooler's store. The driver is tied to the printer by
    // name, so the text must equal the one given to install_driver.
    static void add_printer(const std::u16string& name, const std::u16string& driver, DWORD attributes = 0)
    {
        spooler::PrinterRecord printer;
        printer.name = name;
        printer.port = u"FILE1:";
        printer.driver = driver;
        printer.attributes = attributes;
        spooler::store_put_printer(printer);
    }
    // Our model with changes, compiled beside the driver, and a printer on a driver naming it.
    void install_model(const std::u16string& printer, void (*change)(json& model))
    {
        // The model comes from the source tree as JSON, not from the compiled data of the build,
        // so that a test can change it before compiling.
        const std::filesystem::path source = std::filesystem::path(PACKAGE_SOURCE_ROOT) / "data/model";
        auto read = [&](const char* file) {
            std::ifstream in(source / file);
            // The last two arguments let a parse error throw and allow comments in the model
            // files.
            return json::parse(in, nullptr, true, true);
        };
        json base = read("dvc_base.json"), model = read("dvc5200.json");
        // Just the model is changed, the base stays as read. The parameter is a plain function
        // pointer, so a lambda passed here can't capture anything.
        change(model);
        const std::filesystem::path dir = driver_dir() / "model";
        std::filesystem::create_directories(dir);
        // The base is compiled first because the model's compilation needs the offsets that this
        // step yields.
        const ddd_writer::Output compiled_base = ddd_writer::compile(base);
        write_bytes(dir / "DVCBASE.DDD", compiled_base.file);
        write_bytes(dir / "DVC5200.DDD", ddd_writer::compile(model, &compiled_base.offsets).file);
        // skip_existing lets a test install a second model into the same directory: the resource
        // files stay, while write_bytes replaces the two DDD files.
        for (const char* file : {"DVC52RES.STR", "DVC52EXT.STR"})
            std::filesystem::copy_file(bin_dir() / file, dir / file, std::filesystem::copy_options::skip_existing);
        // For "Entry Printer" the driver is called "Entry Printer Driver", so a printer with a
        // changed model doesn't touch the default driver's record.
        const std::u16string driver = printer + u" Driver";
        install_driver(driver, u"c:\\driver\\model\\DVC5200.DDD");
        add_printer(printer, driver);
    }
    static void write_bytes(const std::filesystem::path& path, const ddd_writer::Bytes& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the function returns.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    // Returns null when the printer can't be opened. The caller owns the handle and closes it.
    // Full access is asked for because the callers write printer data.
    static HANDLE open(const char16_t* name)
    {
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE handle = nullptr;
        return OpenPrinterW(n.data(), &handle, &defaults) ? handle : nullptr;
    }
    // The printer's stored settings block (and the user's own values in it) changed as a sheet
    // would change and store them.
    template <typename Change>
    void store_settings(const char16_t* printer_name, Change change)
    {
        HANDLE printer = open(printer_name);
        ASSERT_NE(printer, nullptr);
        DddContext* context = ddd_OpenContext(printer);
        ASSERT_NE(context, nullptr);
        // The stored block is loaded before the change runs, so items that the callback leaves
        // alone keep their stored values.
        std::vector<BYTE> block(kSettingsBlockSize, 0);
        ASSERT_EQ(LoadSettingsBlock(printer, block.data(), context), 1);
        change(block.data());
        ASSERT_EQ(SaveSettingsBlock(printer, block.data(), context, 1), 1);
        // The user's values are taken from the block after the change, so both records below agree
        // with what was just saved.
        BYTE info[kUserSettingInfoSize] = {};
        ASSERT_TRUE(usr_BuildUserSettingInfo(context, block.data(), info));
        // The user's own record and the one every user of the printer shares.
        ASSERT_TRUE(usr_SaveUserSettingInfo(printer, context, info, USI_SAVE_WHOLE));
        ASSERT_TRUE(usr_SaveUserSettingInfo(printer, context, info, USI_SAVE_SHARED));
        // The context was opened on the printer handle and both saves above use it, so it's closed
        // after them and before the handle.
        ddd_CloseContext(context);
        ClosePrinter(printer);
    }
    static void put(BYTE* block, WORD item, LONG value)
    {
        // The item is read first to learn its type and length, which the write then passes back.
        // No DEVMODE is given, so the item has to be one that the settings block holds.
        WORD type = 0, area = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        ASSERT_EQ(dma_GetValue(item, nullptr, block, &type, &length, &cell, &area), 0) << item;
        ASSERT_EQ(dma_SetValue(item, nullptr, block, type, length, &value), 0) << item;
    }
    static void put_text(BYTE* block, WORD item, const std::u16string& text)
    {
        // For text the value argument is the address of a pointer to the text, not the text
        // itself. The length is in bytes with the terminator: "Pat" gives (3 + 1) * 2 = 8.
        const char16_t* p = text.c_str();
        ASSERT_EQ(dma_SetValue(item, nullptr, block, VALUE_WTEXT, static_cast<LONG>((text.size() + 1) * 2), &p), 0)
            << item;
    }
    // The printer's fax destinations: `count` numbered entries.
    void store_send_list(const char16_t* printer_name, WORD count)
    {
        // The block is zero-filled, and the copy of the number below relies on that for its
        // terminator.
        std::vector<BYTE> block(kFaxBlockHeaderSize + count * kFaxEntrySize, 0);
        dma_WriteBlockTag(block.data(), kFaxBlockTag);
        std::memcpy(&block[kFaxCountOffset], &count, 2);
        for (WORD i = 0; i < count; ++i) {
            // Counting from 10 keeps the numbers at ten characters for up to 90 entries: entry 0
            // ends in 10, entry 1 in 11.
            const std::u16string number = u"03123456" + win32::utf8_to_wide(std::to_string(10 + i));
            // The text starts two bytes into its entry. Ten characters take 20 bytes, and the
            // zeros after them end the text.
            std::memcpy(&block[kFaxBlockHeaderSize + i * kFaxEntrySize + 2], number.c_str(), number.size() * 2);
        }
        HANDLE printer = open(printer_name);
        ASSERT_NE(printer, nullptr);
        ASSERT_EQ(WritePrinterDataBlob(printer, block.data(), static_cast<DWORD>(block.size()), u"FaxSendList",
                                       u"FaxSendListSize"),
                  1);
        ClosePrinter(printer);
    }

    // A printer DC; the peer holds the DEVMODE the PDEV was enabled with, as the rendering
    // module does.
    HDC create(const DEVMODEW* devmode = nullptr, const char16_t* printer = kPrinter)
    {
        dc_ = CreateDCW(u"WINSPOOL", printer, nullptr, devmode);
        const std::vector<BYTE>& enabled = gdi_recorder::enabled_devmode();
        // A shorter recorded DEVMODE is not copied, so the memcpy can't read past its end, and the
        // peer then keeps what it had.
        if (enabled.size() >= kPrvDevmodeBytes)
            std::memcpy(peer.devmode.data(), enabled.data(), kPrvDevmodeBytes);
        return dc_;
    }
    int start_doc(const char16_t* name = u"Report")
    {
        // No output file is named, so the job goes to the printer's port. The result is a positive
        // job number or SP_ERROR.
        DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
        return StartDocW(dc_, &info);
    }
    // One item of the peer's DEVMODE or settings block, as the rendering module would hold it.
    void set_number(WORD item, LONG value, bool in_settings = false)
    {
        // The item's type and length come from a first read. Both of the peer's buffers are
        // passed, and the item's own area decides which one is written.
        WORD type = 0, area = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        ASSERT_EQ(dma_GetValue(item, peer.devmode.data(), peer.settings.data(), &type, &length, &cell, &area), 0) << item;
        ASSERT_EQ(dma_SetValue(item, peer.devmode.data(), peer.settings.data(), type, length, &value), 0) << item;
        (void)in_settings;
    }
    void set_font(WORD item, const LOGFONTW& font)
    {
        // As with text, a font is passed by the address of a pointer to it.
        const LOGFONTW* p = &font;
        ASSERT_EQ(dma_SetValue(item, peer.devmode.data(), peer.settings.data(), VALUE_LOGFONT, sizeof font, &p), 0)
            << item;
    }
    void set_text(WORD item, const std::u16string& text)
    {
        // Works like put_text, but on the peer's copies, so the printer's stored settings stay
        // untouched.
        const char16_t* p = text.c_str();
        ASSERT_EQ(dma_SetValue(item, peer.devmode.data(), peer.settings.data(), VALUE_WTEXT,
                               static_cast<LONG>((text.size() + 1) * 2), &p),
                  0)
            << item;
    }
    std::u16string text_of(WORD item, const std::vector<BYTE>& devmode, const std::vector<BYTE>& settings) const
    {
        WORD type = 0, area = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        // An item that can't be read gives "?", which shows up plainly in a failed comparison.
        if (dma_GetValue(item, devmode.data(), settings.data(), &type, &length, &cell, &area) != 0)
            return u"?";
        // For a text item the cell is an offset within its area. The extension's offsets count
        // from the end of the first kDevmodeAreaSize bytes.
        const BYTE* base = area == AREA_SETTINGS ? settings.data() : area == AREA_EXTENSION
                                                                     ? devmode.data() + kDevmodeAreaSize
                                                                     : devmode.data();
        std::u16string out;
        // Stops at the terminator or at the end of the field, whichever comes first. With a length
        // of 8 holding "Pat" it reads at 0, 2 and 4 and stops at 6.
        for (LONG i = 0; i + 1 < length; i += 2) {
            char16_t c;
            std::memcpy(&c, base + cell + i, 2);
            if (c == 0)
                break;
            out.push_back(c);
        }
        return out;
    }
    LONG number_of(WORD item, const std::vector<BYTE>& devmode) const
    {
        WORD type = 0, area = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        if (dma_GetValue(item, devmode.data(), peer.settings.data(), &type, &length, &cell, &area) != 0)
            return -99999;
        // For a numeric item the cell holds the value itself, not an offset. The -99999 above
        // marks an item that couldn't be read.
        return static_cast<LONG>(cell);
    }
    // A program in the driver directory (model file 23) that writes its arguments to a file.
    std::string install_job_program()
    {
        const std::string report = state_ + "/job_program.txt";
        const std::filesystem::path program = driver_dir() / "dvlaunch";
        // Prints its arguments one to a line. The shell creates the report when the script runs,
        // so a missing report means the program was not started.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << report << "'\n";
        // A file written through a stream isn't executable, and the script couldn't be started
        // without this.
        chmod(program.c_str(), 0755);
        return report;
    }

    std::string state_;
    // Holds the DEVMODE and settings block that the set_ helpers edit, and records the escapes
    // that tests look up with of().
    escape_peer::Peer peer;
    HDC dc_ = nullptr;
};

}  // namespace printing_test
