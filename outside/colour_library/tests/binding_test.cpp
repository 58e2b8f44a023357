// The colour library as the rendering module finds it: the model data names the module and
// its profile, both lie in the driver directory, and the profile there makes an engine.
#include <cstring>

#include "outside/colour_library/tests/colour_library_fixture.h"
#include "platform/win32/wide_string.h"

namespace {

TEST(ColourLibraryBinding, EveryModelNamesTheLibraryAndAPrinterProfileBesideIt)
{
    for (const char* model : {"DVC5200.DDD", "DVC52FAX.DDD"}) {
        SCOPED_TRACE(model);
        const std::string module_name = model_file_name(model, 4);
        const std::string profile_name = model_file_name(model, 1);
        ASSERT_FALSE(module_name.empty());
        ASSERT_FALSE(profile_name.empty());

        HMODULE module = LoadLibraryW(driver_file(module_name).c_str());
        ASSERT_NE(module, nullptr) << module_name;
        for (const char* name : kVlxEntryNames)
            EXPECT_NE(GetProcAddress(module, name), nullptr) << name;

        const std::vector<BYTE> profile = file_bytes(driver_directory() + "/" + profile_name);
        ASSERT_GE(profile.size(), 128u) << profile_name;
        EXPECT_EQ(std::memcmp(profile.data() + 12, "prtr", 4), 0) << "a printer-class profile";

        auto load = win32::proc_as<VlxLoadFn>(GetProcAddress(module, "VLX_LoadVLX32"));
        auto release = win32::proc_as<VlxFreeFn>(GetProcAddress(module, "VLX_FreeVLX32"));
        const ULONGLONG engine = load(driver_file(profile_name).c_str());
        EXPECT_NE(engine, 0u);
        EXPECT_EQ(release(engine), VLX_OK);
        FreeLibrary(module);
    }
}

}  // namespace
