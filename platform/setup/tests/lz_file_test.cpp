// The LZ functions: a file compressed by Debian's mscompress expands to its original bytes (as
// msexpand expands it too), a plain file copies as itself, and damage or wrong handles give
// their LZERROR codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/setup/lz_file.h"
#include "platform/setup/tests/setup_fixture.h"

namespace {

class LzFiles : public SetupFiles {
protected:
    // LZOpenFileA, LZCopy and LZClose as the installer's LZ way calls them.
    LONG copy(std::string source, std::string target)
    {
        OFSTRUCT of_in{}, of_out{};
        const INT in = LZOpenFileA(source.data(), &of_in, OF_READ);
        if (in < 0)
            return in;
        const INT out = LZOpenFileA(target.data(), &of_out, OF_CREATE);
        if (out < 0) {
            LZClose(in);
            return out;
        }
        const LONG copied = LZCopy(in, out);
        LZClose(in);
        LZClose(out);
        return copied;
    }
};

TEST_F(LzFiles, ACompressedFileExpandsToTheBytesMsexpandGives)
{
    // Debian's mscompress loses the end of files under 17 bytes: sizes from 100 up, and empty.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{4095}, std::size_t{70000}}) {
        SCOPED_TRACE(size);
        const std::string original = sample_bytes(size);
        put("c:\\Work\\dorvkzim.dll", original);
        const std::string packed = compress("c:\\Work\\dorvkzim.dll");
        ASSERT_EQ(bytes_of(packed).compare(0, 4, "SZDD"), 0);
        EXPECT_EQ(copy(packed, "c:\\Work\\out.dll"), static_cast<LONG>(size));
        EXPECT_EQ(bytes_of("c:\\Work\\out.dll"), original);
        if (size == 0)
            continue;  // msexpand writes a zero byte for an empty file
        const std::string cross = native("c:\\Work\\cross.dll");
        ASSERT_EQ(std::system(("msexpand < '" + native(packed) + "' > '" + cross + "'").c_str()), 0);
        EXPECT_EQ(bytes_of("c:\\Work\\cross.dll"), bytes_of("c:\\Work\\out.dll"));
    }
}

TEST_F(LzFiles, APlainFileReadsAsItself)
{
    put("c:\\Work\\setup.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
    EXPECT_EQ(copy("C:\\WORK\\SETUP.INF", "c:\\Work\\copy.inf"), 37);
    EXPECT_EQ(bytes_of("c:\\Work\\copy.inf"), bytes_of("c:\\Work\\setup.inf"));
}

TEST_F(LzFiles, DamagedCompressedFilesFailAsReadErrors)
{
    put("c:\\Work\\a.dll", sample_bytes(20000));
    const std::string whole = bytes_of(compress("c:\\Work\\a.dll"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string longer = whole;
    longer[10] = static_cast<char>(0xFF);  // claims more bytes than the data holds
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"header only", whole.substr(0, 14)},
        {"longer than its data", longer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("c:\\Work\\bad.dl_", c.bytes);
        EXPECT_EQ(copy("c:\\Work\\bad.dl_", "c:\\Work\\out.dll"), LZERROR_READ);
    }
}

TEST_F(LzFiles, HandlesAreCheckedForTheirDirection)
{
    put("c:\\Work\\a.txt", "a");
    OFSTRUCT of{};
    std::string missing = "c:\\Work\\missing.txt";
    EXPECT_EQ(LZOpenFileA(missing.data(), &of, OF_READ), LZERROR_BADINHANDLE);
    EXPECT_EQ(of.nErrCode, 2);  // ERROR_FILE_NOT_FOUND
    EXPECT_STREQ(of.szPathName, "c:\\Work\\missing.txt");
    std::string a = "c:\\Work\\a.txt", b = "c:\\Work\\b.txt";
    const INT in = LZOpenFileA(a.data(), &of, OF_READ);
    const INT out = LZOpenFileA(b.data(), &of, OF_CREATE);
    ASSERT_GE(in, 0x400);
    ASSERT_GE(out, 0x400);
    EXPECT_EQ(LZCopy(out, in), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(in, in), LZERROR_BADOUTHANDLE);
    EXPECT_EQ(LZCopy(in, 12345), LZERROR_BADOUTHANDLE);
    LZClose(in);
    LZClose(out);
    EXPECT_EQ(LZCopy(in, out), LZERROR_BADINHANDLE);  // closed
}

}  // namespace
