// Fixture of the tests that link the shell's services: the settings core in this process.
#pragma once

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/module/tests/shell_fixture.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/system_info.h"
#include "settings_items/item_types.h"
#include "tools/ddd_compiler/ddd_writer.h"

namespace shell_test {

// The shell's services linked in: the settings core runs as it does inside the module, from
// a driver directory with a stand-in module (string 32767 names the resource module) and our
// resource module beside it.
class ShellServices : public ShellState {
protected:
    using json = ddd_writer::json;

    static std::filesystem::path source_dir()
    {
        const char* dir = std::getenv("PACKAGE_SOURCE_DIR");
        if (dir && std::filesystem::exists(std::filesystem::path(dir) / "data/model"))
            return dir;
        return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    }
    // Our model's sources, for a test to change before install_model.
    static json model_source(const char* file)
    {
        std::ifstream in(source_dir() / "data/model" / file);
        return json::parse(in, nullptr, true, true);
    }
    // A model compiled into c:\<folder> and a printer on a driver that names it.
    void install_model(const std::string& folder, const json& base, const json& model, const std::u16string& printer)
    {
        const std::filesystem::path dir = std::filesystem::path(state_) / "drives/c" / folder;
        std::filesystem::create_directories(dir);
        const ddd_writer::Output compiled_base = ddd_writer::compile(base);
        write_bytes(dir / "DVCBASE.DDD", compiled_base.file);
        write_bytes(dir / "DVC5200.DDD", ddd_writer::compile(model, &compiled_base.offsets).file);
        const std::u16string driver = printer + u" Driver";
        install_driver(driver, u"c:\\" + win32::utf8_to_wide(folder) + u"\\DVC5200.DDD");
        add_printer(printer, driver);
    }
    static void write_bytes(const std::filesystem::path& path, const ddd_writer::Bytes& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    void SetUp() override
    {
        ShellState::SetUp();
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        const std::filesystem::path driver = std::filesystem::path(state_) / "drives/c/driver";
        std::filesystem::create_directories(driver);
        // The resource module and the model's string modules lie in the driver directory.
        for (const char* file : {"dorvkzir.xrs", "DVC52RES.STR", "DVC52EXT.STR"})
            std::filesystem::copy_file(bin_dir() / file, driver / file);
        write_container("drives/c/driver/dorvkziu.xrs",
                        {win32::resource_string_item(RT_STR_RESOURCE_MODULE_NAME, u"dorvkzir.xrs")});
        module_ = LoadLibraryExW(u"c:\\driver\\dorvkziu.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
        SetModuleHandle(module_);
        LoadResourceModule();
        ASSERT_NE(GetResourceInstance(), nullptr);
        printer = open(kPrinter);
        ASSERT_NE(printer, nullptr);
        context = ddd_OpenContext(printer);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        if (context != nullptr)
            ddd_CloseContext(context);
        if (printer != nullptr)
            ClosePrinter(printer);
        while (rt_ResourceModuleReferences() > 0)
            ReleaseResourceModule();
        SetModuleHandle(nullptr);
        FreeLibrary(module_);
        rt_ResetVersionCache();
        win32::set_version({});
        ShellState::TearDown();
    }
    // A printer's validated DEVMODE (a whole buffer) and settings block, as a sheet holds them.
    static void load_settings(HANDLE on, DddContext* model, std::vector<BYTE>& devmode, std::vector<BYTE>& settings)
    {
        devmode.assign(kDevmodeBufferSize, 0);
        settings.assign(kSettingsBlockSize, 0);
        BOOL converted = FALSE;
        PRINTER_INFO_2W* info = dm_ValidateForPrinter(on, model, devmode.data(), 1576, &converted);
        ASSERT_NE(info, nullptr);
        GlobalFree(info);
        ASSERT_TRUE(LoadSettingsBlock(on, settings.data(), model));
    }
    HMODULE module_ = nullptr;
    HANDLE printer = nullptr;
    DddContext* context = nullptr;
};

}  // namespace shell_test
