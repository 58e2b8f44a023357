// Shared fixture of the tests that reach dorvkziu only as the spooler and applications do:
// our printer added through AddPrinterW on a port of its own, so that its driver set it up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "driver_ui/module/tests/shell_fixture.h"
#include "platform/spooler/driver_calls.h"
#include "platform/win32/token.h"
#include "tools/ddd_compiler/ddd_writer.h"

namespace shell_test {

inline const char16_t* const kAddedPrinter = u"Desk Colour";
inline const char16_t* const kPort = u"LPT1:";

class SpoolerCalls : public ShellState {
protected:
    void SetUp() override
    {
        ShellState::SetUp();
        spooler::PortRecord port;
        port.name = kPort;
        port.monitor = u"Local Port";
        spooler::store_put_port(port);
        HANDLE added = add(kAddedPrinter, kDriver);
        ASSERT_NE(added, nullptr) << "error " << GetLastError();
        ClosePrinter(added);
    }
    void TearDown() override
    {
        if (administrator_)
            win32::reset_process_token_groups();
        ShellState::TearDown();
    }
    // An administrator until the test ends: the spooler lets the user change the printer, the
    // process token says so.
    void become_administrator()
    {
        spooler::set_user_is_administrator(true);
        win32::set_process_token_groups(
            {{SECURITY_NT_AUTHORITY_VALUE, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, SE_GROUP_ENABLED}});
        administrator_ = true;
    }
    // A printer added as a setup program adds it; null with the spooler's error.
    static HANDLE add(const std::u16string& name, const std::u16string& driver, DEVMODEW* devmode = nullptr)
    {
        std::u16string n = name, d = driver, p = kPort;
        PRINTER_INFO_2W info{};
        info.pPrinterName = n.data();
        info.pDriverName = d.data();
        info.pPortName = p.data();
        info.pDevMode = devmode;
        return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    }
    using json = ddd_writer::json;

    // A printer's record of GetPrinterW at that level, asked for in two calls.
    static std::vector<BYTE> printer_info(const char16_t* printer, DWORD level)
    {
        HANDLE handle = open(printer, PRINTER_ACCESS_USE);
        DWORD needed = 0;
        GetPrinterW(handle, level, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(GetPrinterW(handle, level, buffer.data(), needed, &needed)) << "level " << level;
        ClosePrinter(handle);
        return buffer;
    }
    // The printer's DEVMODE as the spooler keeps it (the driver's default until one is set).
    static std::vector<BYTE> kept_devmode(const char16_t* printer = kAddedPrinter)
    {
        const std::vector<BYTE> info = printer_info(printer, 8);
        const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
        if (dm == nullptr)
            return {};
        const auto* bytes = reinterpret_cast<const BYTE*>(dm);
        return std::vector<BYTE>(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
    }

    // Our model changed by `change`, compiled into c:\<folder>, and a printer added on a
    // driver that names it; null with the spooler's error when the add fails.
    HANDLE add_model_variant(const std::string& folder, const std::u16string& printer,
                             const std::function<void(json& model)>& change)
    {
        json model = model_source("dvc5200.json");
        change(model);
        const std::filesystem::path dir = std::filesystem::path(state_) / "drives/c" / folder;
        std::filesystem::create_directories(dir);
        const ddd_writer::Output base = ddd_writer::compile(model_source("dvc_base.json"));
        write_bytes(dir / "DVCBASE.DDD", base.file);
        write_bytes(dir / "DVC5200.DDD", ddd_writer::compile(model, &base.offsets).file);
        const std::u16string driver = printer + u" Driver";
        install_driver(driver, u"c:\\" + win32::utf8_to_wide(folder) + u"\\DVC5200.DDD");
        return add(printer, driver);
    }
    static json model_source(const char* file)
    {
        const char* dir = std::getenv("PACKAGE_SOURCE_DIR");
        std::filesystem::path root = dir != nullptr ? dir : std::filesystem::path(__FILE__).parent_path() / "../../..";
        std::ifstream in(root / "data/model" / file);
        return json::parse(in, nullptr, true, true);
    }
    static void write_bytes(const std::filesystem::path& path, const ddd_writer::Bytes& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // The record of `kind` with that id in a model's records.
    static json& record(json& model, const char* kind, int id)
    {
        for (json& r : model["records"][kind])
            if (r["id"] == id)
                return r;
        throw std::runtime_error("no such record");
    }

    static int caps(WORD index, void* output = nullptr, const DEVMODEW* devmode = nullptr,
                    const char16_t* printer = kAddedPrinter)
    {
        return DeviceCapabilitiesW(printer, kPort, index, static_cast<LPWSTR>(output), devmode);
    }
    // A query's answer as the caller reads it: the count first, then a buffer of that count.
    template <typename Entry>
    static std::vector<Entry> caps_list(WORD index, std::size_t per_entry = 1, const DEVMODEW* devmode = nullptr)
    {
        const int count = caps(index, nullptr, devmode);
        if (count <= 0)
            return {};
        std::vector<Entry> out(static_cast<std::size_t>(count) * per_entry);
        EXPECT_EQ(caps(index, out.data(), devmode), count) << "index " << index;
        return out;
    }
    // Names in slots of `chars` characters.
    static std::vector<std::u16string> caps_names(WORD index, int chars, const DEVMODEW* devmode = nullptr)
    {
        const std::vector<char16_t> slots = caps_list<char16_t>(index, static_cast<std::size_t>(chars), devmode);
        std::vector<std::u16string> names;
        for (std::size_t at = 0; at < slots.size(); at += static_cast<std::size_t>(chars))
            names.emplace_back(slots.data() + at);
        return names;
    }

private:
    bool administrator_ = false;
};

}  // namespace shell_test
