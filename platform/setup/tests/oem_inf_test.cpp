// Staging INFs: names, the same INF again, source folders and the caller's buffer.
#include <gtest/gtest.h>

#include "platform/setup/oem_inf.h"
#include "platform/setup/tests/setup_fixture.h"
#include "platform/win32/last_error.h"

namespace {

// Stages INFs through SetupCopyOEMInfA and checks the names they get, the source folder remembered
// for them and the errors reported. The stage helper returns the staged path, or a text with the
// error code, so that one comparison covers both outcomes. On success it also checks that the
// needed size counts the terminating zero and that the name pointer gives the part after the last
// backslash.
class StagedInfs : public SetupFiles {
protected:
    std::string stage(const char* inf, const char* media = nullptr, DWORD type = SPOST_PATH)
    {
        char staged[260] = {};
        DWORD needed = 0;
        char* name = nullptr;
        if (!SetupCopyOEMInfA(inf, media, type, 0, staged, sizeof staged, &needed, &name))
            return "<failed " + std::to_string(GetLastError()) + ">";
        EXPECT_EQ(needed, std::string(staged).size() + 1);
        EXPECT_STREQ(name, std::string(staged).substr(std::string(staged).find_last_of('\\') + 1).c_str());
        return staged;
    }
};

TEST_F(StagedInfs, AnInfBecomesOemNAndTheSameInfKeepsItsName)
{
    put("c:\\Work\\a.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
    put("c:\\Work\\b.inf", "[Version]\r\nClass=Printer\r\n");
    EXPECT_EQ(stage("c:\\Work\\a.inf", "d:\\Driver\\x64"), "c:\\Windows\\INF\\oem0.inf");
    // No media folder is passed here, so the INF's own folder, c:\Work, is what its source reads
    // as below.
    EXPECT_EQ(stage("c:\\Work\\b.inf"), "c:\\Windows\\INF\\oem1.inf");
    // The same INF again gets oem0.inf back and not a third name; the list at the end holds two
    // entries.
    EXPECT_EQ(stage("c:\\Work\\a.inf", "d:\\Driver\\x64"), "c:\\Windows\\INF\\oem0.inf");
    EXPECT_EQ(bytes_of("c:\\Windows\\INF\\oem1.inf"), "[Version]\r\nClass=Printer\r\n");
    EXPECT_EQ(setup_StagedInfSource("c:\\Windows\\INF\\oem0.inf"), "d:\\Driver\\x64");
    EXPECT_EQ(setup_StagedInfSource("C:\\WINDOWS\\inf\\OEM1.INF"), "c:\\Work");
    // A path that is not a staged INF has an empty source.
    EXPECT_EQ(setup_StagedInfSource("c:\\Work\\a.inf"), "");
    EXPECT_EQ(setup_StagedInfs(), (std::vector<std::string>{"c:\\Windows\\INF\\oem0.inf", "c:\\Windows\\INF\\oem1.inf"}));
}

TEST_F(StagedInfs, FailuresSayWhy)
{
    put("c:\\Work\\a.inf", "[Version]\r\n");
    EXPECT_EQ(stage("c:\\Work\\missing.inf"), "<failed " + std::to_string(ERROR_FILE_NOT_FOUND) + ">");
    EXPECT_EQ(stage("c:\\Work\\a.inf", nullptr, SPOST_URL), "<failed " + std::to_string(ERROR_INVALID_PARAMETER) + ">");
    char small[8];
    DWORD needed = 0;
    EXPECT_FALSE(SetupCopyOEMInfA("c:\\Work\\a.inf", nullptr, SPOST_PATH, 0, small, sizeof small, &needed, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // sizeof on the literal counts its terminator: 23 characters and the zero make 24. The number
    // is still 0 because the two failed calls above staged nothing.
    EXPECT_EQ(needed, sizeof "c:\\Windows\\INF\\oem0.inf");
    EXPECT_TRUE(setup_StagedInfs().size() == 1) << "the INF is staged all the same";
}

}  // namespace
