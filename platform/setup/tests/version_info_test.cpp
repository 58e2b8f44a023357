// The version functions over a code module's own section and a container's version resource,
// and what they answer for files without version information.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/setup/tests/setup_fixture.h"
#include "platform/setup/version_info.h"
#include "platform/win32/last_error.h"

namespace {

class VersionInfo : public SetupFiles {
protected:
    void SetUp() override
    {
        SetupFiles::SetUp();
        std::filesystem::copy_file(std::string(VERSION_MODULE_DIR) + "/version_module.so", native("c:\\Work\\dorvkzim.dll"));
        std::filesystem::copy_file(std::string(VERSION_MODULE_DIR) + "/version_data.xrs", native("c:\\Work\\data.xrs"));
    }
    // The whole information of a file, read as the installer reads it.
    std::vector<BYTE> info_of(const char* name)
    {
        DWORD handle = 7;
        const DWORD size = GetFileVersionInfoSizeA(name, &handle);
        EXPECT_EQ(handle, 0u);
        std::vector<BYTE> data(size);
        if (size != 0)
            EXPECT_TRUE(GetFileVersionInfoA(name, 0, size, data.data()));
        return data;
    }
    static std::string text_of(std::vector<BYTE>& info, const char* path)
    {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(info.data(), path, &value, &length))
            return "<none>";
        EXPECT_EQ(length, std::strlen(static_cast<char*>(value)) + 1);
        return static_cast<char*>(value);
    }
    static DWORD translation_of(std::vector<BYTE>& info)
    {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
            return 0;
        DWORD first;
        std::memcpy(&first, value, 4);
        return first;
    }
};

TEST_F(VersionInfo, AModulesFileVersionIsReadFromTheFileUnderItsTranslation)
{
    std::vector<BYTE> info = info_of("C:\\WORK\\DORVKZIM.DLL");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(translation_of(info), 0x04B00409u);  // language low, code page high
    EXPECT_EQ(text_of(info, "\\StringFileInfo\\040904B0\\FileVersion"), "1, 0, 0, 5");
    EXPECT_EQ(text_of(info, "\\stringfileinfo\\040904b0\\fileversion"), "1, 0, 0, 5");
    EXPECT_EQ(text_of(info, "\\StringFileInfo\\041104B0\\FileVersion"), "<none>");
    EXPECT_EQ(text_of(info, "\\StringFileInfo\\040904B0\\ProductName"), "<none>");
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000005u);
}

TEST_F(VersionInfo, AContainersVersionResourceKeepsItsOwnTranslation)
{
    std::vector<BYTE> info = info_of("c:\\Work\\data.xrs");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(translation_of(info), 0x03A40411u);
    EXPECT_EQ(text_of(info, "\\StringFileInfo\\041103A4\\FileVersion"), "2.1");
}

TEST_F(VersionInfo, FilesWithoutVersionInformationAnswerNothing)
{
    // This test program is a module without the section; a text file, an empty one and a
    // missing one have none either.
    std::filesystem::copy_file("/proc/self/exe", native("c:\\Work\\plain.dll"));
    put("c:\\Work\\notes.txt", "FileVersion 1.0");
    put("c:\\Work\\empty.dll", "");
    struct Case {
        const char* name;
        DWORD error;
    };
    for (const Case& c : {Case{"c:\\Work\\plain.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
                          Case{"c:\\Work\\notes.txt", ERROR_RESOURCE_TYPE_NOT_FOUND},
                          Case{"c:\\Work\\empty.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
                          Case{"c:\\Work\\missing.dll", ERROR_FILE_NOT_FOUND}}) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeA(c.name, nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(VersionInfo, ABufferSmallerThanTheAnsweredSizeIsRefused)
{
    const DWORD size = GetFileVersionInfoSizeA("c:\\Work\\dorvkzim.dll", nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    EXPECT_FALSE(GetFileVersionInfoA("c:\\Work\\dorvkzim.dll", 0, size - 1, data.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// A block whose lengths run past their parents is refused at every level.
TEST(VersionBlock, LengthsBeyondTheParentAreRefused)
{
    std::vector<BYTE> block = version_block_build({"1.2.3.4"});
    VersionValue value;
    ASSERT_TRUE(version_block_find(block.data(), block.size(), "\\StringFileInfo\\040904B0\\FileVersion", value));
    EXPECT_TRUE(value.text);
    EXPECT_FALSE(version_block_find(block.data(), block.size() - 4, "\\", value));  // the root runs past the end
    std::vector<BYTE> grown = block;
    // The StringFileInfo node claims more than the root holds.
    const std::size_t strings = 40 + 52;  // root header, key and padding, then the fixed information
    ASSERT_EQ(block[strings + 6], 'S');
    grown[strings] = 0xFF;
    grown[strings + 1] = 0xFF;
    EXPECT_FALSE(version_block_find(grown.data(), grown.size(), "\\StringFileInfo\\040904B0\\FileVersion", value));
}

}  // namespace
