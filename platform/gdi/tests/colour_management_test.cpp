// "MSCMS.DLL" as programs bind it: the colour folder, installed profiles and device
// associations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gdi/colour/colour_management.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Runs each test in a temporary state directory of its own and reaches the library as a program
// does, by loading it and looking its functions up by name. The tests call through those pointers
// and use the gdi:: functions to see what was stored. SetUp also leaves a profile file on the C:
// drive for them to install.
class ColourManagement : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("mscms_test");
        ASSERT_FALSE(dir_.empty());
        // Switched before the library is loaded and before the first path is made native, so that
        // both work from the temporary tree.
        win32::set_state_directory(dir_);
        module_ = LoadLibraryA("mscms.dll");
        ASSERT_NE(module_, nullptr);
        // Taking each pointer type from the declared function keeps the calls in step with the
        // header's signatures.
        directory_ = entry<decltype(&GetColorDirectoryA)>("GetColorDirectoryA");
        install_ = entry<decltype(&InstallColorProfileA)>("InstallColorProfileA");
        uninstall_ = entry<decltype(&UninstallColorProfileA)>("UninstallColorProfileA");
        associate_ = entry<decltype(&AssociateColorProfileWithDeviceA)>("AssociateColorProfileWithDeviceA");
        disassociate_ = entry<decltype(&DisassociateColorProfileFromDeviceA)>("DisassociateColorProfileFromDeviceA");
        const std::string profile = win32::native_path(u"c:\\Medium\\printer.icc");
        // An output stream creates a file but not its folder, so the folder has to exist first.
        std::filesystem::create_directories(std::filesystem::path(profile).parent_path());
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before a test installs it.
        std::ofstream(profile) << "profile bytes";
    }
    void TearDown() override
    {
        FreeLibrary(module_);
        // The state directory is set back before its tree is removed, so nothing is left pointing
        // at a deleted folder.
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }
    template <typename Function>
    Function entry(const char* name)
    {
        Function f = win32::proc_as<Function>(GetProcAddress(module_, name));
        // A missing export is reported by name without ending SetUp, so one run names all that are
        // missing.
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    std::string dir_;
    HMODULE module_ = nullptr;
    decltype(&GetColorDirectoryA) directory_ = nullptr;
    decltype(&InstallColorProfileA) install_ = nullptr;
    decltype(&UninstallColorProfileA) uninstall_ = nullptr;
    decltype(&AssociateColorProfileWithDeviceA) associate_ = nullptr;
    decltype(&DisassociateColorProfileFromDeviceA) disassociate_ = nullptr;
};

TEST_F(ColourManagement, TheColourFolderIsUnderTheSpoolersDrivers)
{
    const std::string expected = "c:\\Windows\\System32\\Spool\\Drivers\\Color";
    DWORD size = 0;
    // With no buffer the call fails but still writes the size needed.
    EXPECT_FALSE(directory_(nullptr, nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The path has 39 characters, so 40 bytes are asked for with the terminator.
    EXPECT_EQ(size, expected.size() + 1);
    char folder[260];
    // The size is both input and output. It holds the 40 of the query and is set to the real room
    // before the second call.
    size = sizeof folder;
    ASSERT_TRUE(directory_(nullptr, folder, &size));
    EXPECT_EQ(std::string(folder), expected);
    EXPECT_FALSE(directory_("\\\\server", folder, &size)) << "another machine is not served";
}

TEST_F(ColourManagement, InstalledProfilesAreCopiedAndAssociatedPerPrinter)
{
    // The order of steps matters from here on: a profile must be installed before it can be
    // associated, and every association must be gone before it can be uninstalled.
    EXPECT_FALSE(associate_(nullptr, "printer.icc", "Queue A"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "not installed yet";
    EXPECT_FALSE(install_(nullptr, "c:\\Medium\\missing.icc"));
    ASSERT_TRUE(install_(nullptr, "c:\\Medium\\printer.icc"));
    // Profiles are listed by file name alone, without the folder they came from.
    EXPECT_EQ(gdi::installed_colour_profiles(), std::vector<std::string>{"printer.icc"});
    std::ifstream copied(win32::native_path(u"c:\\Windows\\System32\\Spool\\Drivers\\Color\\printer.icc"));
    EXPECT_TRUE(copied.good());
    ASSERT_TRUE(associate_(nullptr, "printer.icc", "Queue A"));
    // Profile names compare without regard to case. The repeated association succeeds but adds
    // nothing: the list below still has one entry, in the first spelling.
    ASSERT_TRUE(associate_(nullptr, "PRINTER.ICC", "Queue A")) << "once per printer";
    ASSERT_TRUE(associate_(nullptr, "printer.icc", "Queue B"));
    EXPECT_EQ(gdi::device_colour_profiles("Queue A"), std::vector<std::string>{"printer.icc"});
    // A backslash in the device name is refused.
    EXPECT_FALSE(associate_(nullptr, "printer.icc", "bad\\name"));
    EXPECT_FALSE(uninstall_(nullptr, "printer.icc", TRUE)) << "still associated";
    EXPECT_TRUE(disassociate_(nullptr, "printer.icc", "Queue A"));
    EXPECT_TRUE(disassociate_(nullptr, "printer.icc", "Queue B"));
    // The association went with the call before, so there is nothing left to remove.
    EXPECT_FALSE(disassociate_(nullptr, "printer.icc", "Queue B"));
    EXPECT_TRUE(gdi::device_colour_profiles("Queue A").empty());
    EXPECT_TRUE(uninstall_(nullptr, "printer.icc", TRUE));
    EXPECT_TRUE(gdi::installed_colour_profiles().empty());
    // The TRUE given to the uninstall also asks for the file to be deleted, so the copy in the
    // colour folder is gone too.
    EXPECT_EQ(GetFileAttributesA("c:\\Windows\\System32\\Spool\\Drivers\\Color\\printer.icc"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
