// The document-property file: splitting, writing and reading back, bad files and paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/file_io.h"
#include "platform/win32/state_dir.h"
#include "settings_items/docprop_file.h"
#include "settings_items/tests/handle_fixture.h"

namespace {

// Builds small images of the document-property file and runs them through the splitter and the
// exported extract and replace calls. The block builders make a valid header plus filler, and
// tests then damage single bytes or lengths. The file tests share a fixture that gives each case
// its own state directory and puts the two file paths into items 374 and 375 of the handle.
// Extract writes the caller's blocks to disk; replace reads them back into the caller's buffers.
std::vector<BYTE> ndev_block(DWORD payload, BYTE fill = 0x41) {
    std::vector<BYTE> b(24 + payload, fill);
    std::memcpy(b.data(), u"NDEV001", 16);
    DWORD marker = 21048;
    std::memcpy(&b[16], &marker, 4);
    std::memcpy(&b[20], &payload, 4);
    return b;
}
// A 20-byte header: the tag with its NUL takes 8 UTF-16 units, 16 bytes, and the payload length
// follows at offset 16. Unlike the NDEV001 block it has no marker.
std::vector<BYTE> tmb_block(DWORD payload, BYTE fill = 0x42) {
    std::vector<BYTE> b(20 + payload, fill);
    std::memcpy(b.data(), u"TMBINFO", 16);
    std::memcpy(&b[16], &payload, 4);
    return b;
}
// This block stores a 16-bit entry count instead of a byte length; two entries give 1442 + 2 * 742
// = 2926 bytes.
std::vector<BYTE> fax_block(WORD entries, BYTE fill = 0x43) {
    std::vector<BYTE> b(1442 + 742u * entries, fill);
    std::memcpy(b.data(), u"DFAX001", 16);
    std::memcpy(&b[16], &entries, 2);
    return b;
}
std::vector<BYTE> join(std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The boundary cases turn on header sizes. After the first block a tail of 19 bytes is ignored,
// being shorter than the 20-byte TMBINFO header, while 20 unknown bytes make the file malformed.
// At the start the limit is 24: tmb_block(3) has 23 bytes and passes, tmb_block(4) has 24 and
// fails.
TEST(DocPropSplit, BlocksAreFoundInFileOrder) {
    const struct {
        const char* name;
        std::vector<BYTE> image;
        int32_t result;
        std::size_t lengths[3];
    } cases[] = {
        {"ndev only", ndev_block(3976), DMA_OK, {4000, 0, 0}},
        {"all three", join({ndev_block(8), tmb_block(5), fax_block(2)}), DMA_OK, {32, 25, 1442 + 1484}},
        {"ndev and fax", join({ndev_block(0), fax_block(1)}), DMA_OK, {24, 0, 2184}},
        {"ndev and tmb", join({ndev_block(0), tmb_block(4)}), DMA_OK, {24, 24, 0}},
        {"empty", {}, DMA_OK, {0, 0, 0}},
        {"short tail ignored", join({ndev_block(4), std::vector<BYTE>(19, 0x99)}), DMA_OK, {28, 0, 0}},
        {"bytes after fax ignored", join({ndev_block(0), fax_block(0), std::vector<BYTE>(3000, 0x99)}), DMA_OK,
         {24, 0, 1442}},
        {"short file", std::vector<BYTE>(19, 0x99), DMA_OK, {0, 0, 0}},
        // Too short for an NDEV001 header, so the file starts with its second block.
        {"tmb shorter than an ndev header", tmb_block(3), DMA_OK, {0, 23, 0}},
        // A file long enough for an NDEV001 header must start with one.
        {"tmb first", join({tmb_block(5), fax_block(1)}), DMA_ERR_FILE_MALFORMED, {0, 0, 0}},
        {"tmb first, exactly 24 bytes", tmb_block(4), DMA_ERR_FILE_MALFORMED, {0, 0, 0}},
        {"fax first", fax_block(0), DMA_ERR_FILE_MALFORMED, {0, 0, 0}},
        {"unknown first tag", std::vector<BYTE>(24, 0x99), DMA_ERR_FILE_MALFORMED, {0, 0, 0}},
        {"unknown after ndev", join({ndev_block(4), std::vector<BYTE>(20, 0x99)}), DMA_ERR_FILE_MALFORMED, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        DocPropSplit split;
        EXPECT_EQ(dma_SplitDocPropBlocks(c.image.data(), c.image.size(), &split), c.result) << c.name;
        // The lengths are compared just for accepted images; the zeros in the refused rows are
        // placeholders.
        if (c.result != DMA_OK) continue;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(split.length[i], c.lengths[i]) << c.name << " block " << i;
    }
}

TEST(DocPropSplit, MalformedHeadersAreRefused) {
    std::vector<BYTE> bad_marker = ndev_block(4);
    // The marker 21048 is 0x5238, so its low byte 0x38 becomes 0 and the marker no longer matches.
    bad_marker[16] = 0;
    std::vector<BYTE> tmb_past = join({ndev_block(0), tmb_block(10)});
    // Keeps the 24-byte first block, the 20-byte header and 5 payload bytes.
    tmb_past.resize(24 + 25);  // claims 10 bytes, holds 5
    std::vector<BYTE> ndev_past = ndev_block(10);
    ndev_past.pop_back();
    std::vector<BYTE> fax_short = join({ndev_block(0), fax_block(3)});
    fax_short.resize(24 + 1442 + 2 * 742);  // claims 3 entries, holds 2
    // A length that would wrap 24 + L past 32 bits.
    std::vector<BYTE> wrap = ndev_block(16);
    // In 32 bits 24 + 0xFFFFFFF0 wraps to 8, which would seem to fit this 40-byte image.
    DWORD huge = 0xFFFFFFF0u;
    std::memcpy(&wrap[20], &huge, 4);
    // The last 1442 bytes are long enough for a fax header but carry no valid tag.
    std::vector<BYTE> after_tmb = join({ndev_block(0), tmb_block(0), std::vector<BYTE>(1442, 0x99)});
    for (const auto* image : {&bad_marker, &tmb_past, &ndev_past, &fax_short, &wrap, &after_tmb}) {
        DocPropSplit split;
        EXPECT_EQ(dma_SplitDocPropBlocks(image->data(), image->size(), &split), DMA_ERR_FILE_MALFORMED)
            << image->size();
    }
}

// Every case in a fresh state directory, whose temporary directory holds the files.
class DocPropFile : public HandleTest {
protected:
    std::string state, temp;
    // The state directory must be set before GetTempPathW is called, because the temporary
    // directory is created beneath it. native_path then gives the host path that the tests use to
    // look at the files directly.
    void SetUp() override {
        HandleTest::SetUp();
        state = win32::create_temporary_directory("docprop_state_");
        ASSERT_FALSE(state.empty());
        win32::set_state_directory(state);
        WCHAR dir[MAX_PATH];
        ASSERT_EQ(GetTempPathW(MAX_PATH, dir), 8u);  // "c:\Temp\", made on demand
        temp = win32::native_path(dir);
    }
    // Undoes SetUp in reverse: the platform lets go of the directory before it is deleted, and the
    // base class comes last.
    void TearDown() override {
        win32::set_state_directory("");
        win32::remove_directory_tree(state);
        HandleTest::TearDown();
    }
    // Item 374 holds the path used by DMA_ExtractDocProp and DMA_ReplaceDocProp, item 375 the one
    // used by DMA_ExtractOneTime.
    void use_paths(const std::u16string& doc, const std::u16string& once) {
        set_text_item(374, doc);
        set_text_item(375, once);
    }
    // A file that can't be opened reads as an empty vector, so comparing with non-empty content
    // also proves that the file exists.
    std::vector<BYTE> read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    void write_file(const std::string& path, const std::vector<BYTE>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // lstat looks at the name itself and doesn't follow links, so even a dangling link counts as
    // existing.
    bool exists(const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }
};

// The names the driver's user-interface module gives its document-property files.
const char16_t kDocPath[] = u"c:\\Temp\\TQF1A2B.tmp";
// The host-side name of the same file, appended to temp.
const char kDocName[] = "/TQF1A2B.tmp";
const char16_t kOncePath[] = u"c:\\Temp\\TQF7.tmp";
const char kOnceName[] = "/TQF7.tmp";

// Whatever blocks a file was written with, it reads back whole.
TEST_F(DocPropFile, WrittenFilesReadBackWithAnyBlockAbsent) {
    use_paths(kDocPath, u"");
    std::vector<BYTE> ndev = ndev_block(3976), tmb = tmb_block(100), faxb = fax_block(2);
    const struct { bool t, f; } combos[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : combos) {
        DmaDocPropBlocks out_blocks{};
        // A block is left out by giving it size 0; its pointer stays valid.
        DmaDocPropBlocks in_blocks{{ndev.data(), uint32_t(ndev.size())},
                                   {tmb.data(), c.t ? uint32_t(tmb.size()) : 0},
                                   {faxb.data(), c.f ? uint32_t(faxb.size()) : 0}};
        ASSERT_EQ(DMA_ExtractDocProp(&handle, &in_blocks), DMA_OK);
        std::vector<BYTE> n(8000, 0), t(200, 0), f(4000, 0);
        out_blocks = {{n.data(), uint32_t(n.size())}, {t.data(), uint32_t(t.size())}, {f.data(), uint32_t(f.size())}};
        // The sizes go in as buffer capacities and come back as the lengths found, 0 for an absent
        // block.
        ASSERT_EQ(DMA_ReplaceDocProp(&handle, &out_blocks), DMA_OK) << c.t << c.f;
        EXPECT_EQ(out_blocks.ndev.size, ndev.size());
        EXPECT_EQ(out_blocks.tmb.size, c.t ? tmb.size() : 0u);
        EXPECT_EQ(out_blocks.fax.size, c.f ? faxb.size() : 0u);
        EXPECT_TRUE(std::memcmp(n.data(), ndev.data(), ndev.size()) == 0);
        EXPECT_TRUE(!c.t || std::memcmp(t.data(), tmb.data(), tmb.size()) == 0);
        EXPECT_TRUE(!c.f || std::memcmp(f.data(), faxb.data(), faxb.size()) == 0);
    }
    // The first round wrote 4000 + 120 + 2926 bytes and the last just the first block, so equality
    // here proves that a shorter file leaves no remains of a longer one.
    EXPECT_EQ(read_file(temp + kDocName), ndev);
}

// A file that would not start with its NDEV001 block could not be read back: it is never
// written, and the file already there stays as it was.
TEST_F(DocPropFile, AFirstBufferWithoutNdevBlockWritesNothing) {
    use_paths(kDocPath, u"");
    // The filler 0x11 differs from the default 0x41, so an overwritten file would be noticed.
    const std::vector<BYTE> before = ndev_block(16, 0x11);
    write_file(temp + kDocName, before);
    std::vector<BYTE> tmb = tmb_block(100), bad_marker = ndev_block(8), too_long = ndev_block(8);
    bad_marker[16] = 0;
    too_long.pop_back();  // claims 8 bytes of payload, holds 7
    for (const auto* first : {&tmb, &bad_marker, &too_long}) {
        DmaDocPropBlocks blocks{{const_cast<BYTE*>(first->data()), uint32_t(first->size())}, {tmb.data(), 0},
                                {nullptr, 0}};
        EXPECT_EQ(DMA_ExtractDocProp(&handle, &blocks), DMA_ERR_FAILED) << first->size();
        EXPECT_EQ(read_file(temp + kDocName), before);
    }
    // An empty first buffer is refused too, even with a valid TMBINFO block behind it.
    DmaDocPropBlocks empty_first{{tmb.data(), 0}, {tmb.data(), uint32_t(tmb.size())}, {nullptr, 0}};
    EXPECT_EQ(DMA_ExtractDocProp(&handle, &empty_first), DMA_ERR_FAILED);
    EXPECT_EQ(read_file(temp + kDocName), before);
}

TEST_F(DocPropFile, SmallBuffersGetTheNeededSizes) {
    use_paths(kDocPath, u"");
    write_file(temp + kDocName, ndev_block(3976));
    std::vector<BYTE> n(100, 0x5A), t(10, 0x5A);
    DmaDocPropBlocks blocks{{n.data(), 100}, {t.data(), 10}, {nullptr, 0}};
    // The file needs 4000 bytes and the buffer has 100. The call reports the needed sizes, with 0
    // for blocks the file lacks, and copies nothing, so the caller can allocate and try again.
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_ERR_BUFFER);
    EXPECT_EQ(blocks.ndev.size, 4000u);
    EXPECT_EQ(blocks.tmb.size, 0u);
    EXPECT_EQ(blocks.fax.size, 0u);
    EXPECT_EQ(n[0], 0x5A);
    // A buffer of exactly the reported size is enough.
    std::vector<BYTE> big(4000);
    blocks = {{big.data(), 4000}, {t.data(), 10}, {nullptr, 0}};
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_OK);
    EXPECT_EQ(blocks.ndev.size, 4000u);
}

TEST_F(DocPropFile, BadFilesChangeNothingInTheCallersBuffers) {
    use_paths(kDocPath, u"");
    std::vector<BYTE> fax_short = join({ndev_block(0), fax_block(3)});
    fax_short.resize(24 + 1442 + 2 * 742);
    std::vector<BYTE> tmb_past = join({ndev_block(0), tmb_block(50)});
    // Leaves 30 bytes of the second block: its 20-byte header and 10 of the 50 bytes it claims.
    tmb_past.resize(24 + 30);
    // A file that starts with its TMBINFO block, as no file of this library does.
    std::vector<BYTE> tmb_first = join({tmb_block(8), fax_block(1)});
    for (const auto* image : {&fax_short, &tmb_past, &tmb_first}) {
        write_file(temp + kDocName, *image);
        std::vector<BYTE> n(8000, 0x5A), t(8000, 0x5A), f(8000, 0x5A);
        DmaDocPropBlocks blocks{{n.data(), 8000}, {t.data(), 8000}, {f.data(), 8000}};
        // Unlike the case of a small buffer, a malformed file leaves the caller's sizes alone as
        // well.
        EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_ERR_FILE_MALFORMED) << image->size();
        EXPECT_EQ(blocks.ndev.size, 8000u);
        EXPECT_EQ(blocks.tmb.size, 8000u);
        EXPECT_EQ(blocks.fax.size, 8000u);
        for (const auto* buffer : {&n, &t, &f}) EXPECT_EQ(std::count(buffer->begin(), buffer->end(), 0x5A), 8000);
    }
    std::remove((temp + kDocName).c_str());
    std::vector<BYTE> n(10), t(10);
    DmaDocPropBlocks blocks{{n.data(), 10}, {t.data(), 10}, {nullptr, 0}};
    // A missing file has its own error, distinct from that of a malformed one.
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_ERR_FILE_OPEN);
}

TEST_F(DocPropFile, EmptyPathTouchesNoFileAndMissingArgumentsFail) {
    use_paths(u"", u"");
    std::vector<BYTE> ndev = ndev_block(4);
    DmaDocPropBlocks blocks{{ndev.data(), uint32_t(ndev.size())}, {ndev.data(), 0}, {ndev.data(), 0}};
    // With an empty path these calls succeed without a file.
    EXPECT_EQ(DMA_ExtractDocProp(&handle, &blocks), DMA_OK);
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_OK);
    EXPECT_EQ(DMA_ExtractOneTime(&handle, &blocks), DMA_OK);
    EXPECT_EQ(DMA_ExtractDocProp(nullptr, &blocks), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_ExtractDocProp(&handle, nullptr), DMA_ERR_FAILED);
    // The paths are still empty, yet the calls fail: arguments are checked before an empty path
    // ends the work.
    DmaDocPropBlocks no_second{{ndev.data(), 4}, {nullptr, 0}, {nullptr, 0}};
    EXPECT_EQ(DMA_ExtractDocProp(&handle, &no_second), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_ExtractOneTime(&handle, &no_second), DMA_ERR_FAILED);
    handle.devmode = nullptr;
    EXPECT_EQ(DMA_ExtractDocProp(&handle, &blocks), DMA_ERR_FAILED);
}

// The paths are Windows paths: a drive path names the file the platform keeps for that drive
// under the state directory, never a file of that literal name in the working directory.
TEST_F(DocPropFile, DrivePathsNameTheFilesOfThePlatformsDrives) {
    // Both spellings reduce to files in c:\Temp: slashes count as backslashes, ".." and "." are
    // resolved, and directory case doesn't matter. The file name keeps its own case, as the read
    // of /tqf1a2b.TMP below shows.
    set_text_item(374, u"C:/TEMP/../Temp\\tqf1a2b.TMP");
    set_text_item(375, u"c:\\Temp\\.\\TQF7.tmp");
    std::vector<BYTE> ndev = ndev_block(3976), faxb = fax_block(1);
    DmaDocPropBlocks blocks{{ndev.data(), uint32_t(ndev.size())}, {ndev.data(), 0},
                            {faxb.data(), uint32_t(faxb.size())}};
    EXPECT_EQ(DMA_ExtractDocProp(&handle, &blocks), DMA_OK);
    EXPECT_EQ(DMA_ExtractOneTime(&handle, &blocks), DMA_OK);
    // The second block has size 0, so the fax block follows the first one directly.
    EXPECT_EQ(read_file(temp + "/tqf1a2b.TMP"), join({ndev, faxb}));
    EXPECT_EQ(read_file(temp + kOnceName), faxb);
    // On the host this literal text would be a relative path, and no such file may appear.
    EXPECT_FALSE(exists("C:/TEMP/../Temp\\tqf1a2b.TMP"));
    // Capacities match the stored blocks exactly: 4000, and 1442 + 742 = 2184.
    std::vector<BYTE> n(4000), t(10), f(2184);
    DmaDocPropBlocks back{{n.data(), 4000}, {t.data(), 10}, {f.data(), 2184}};
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &back), DMA_OK);
    EXPECT_EQ(n, ndev);
    EXPECT_EQ(f, faxb);
}

TEST_F(DocPropFile, OneTimeFileHoldsTheThirdBufferAlone) {
    use_paths(u"", kOncePath);
    std::vector<BYTE> faxb = fax_block(1);
    // The first two pointers may be null here, since this export writes the third buffer alone.
    DmaDocPropBlocks blocks{{nullptr, 0}, {nullptr, 0}, {faxb.data(), uint32_t(faxb.size())}};
    EXPECT_EQ(DMA_ExtractOneTime(&handle, &blocks), DMA_OK);
    EXPECT_EQ(read_file(temp + kOnceName), faxb);
    // A directory already holding the name makes creation fail, and the one-time export reports
    // that with its own code.
    ASSERT_EQ(mkdir((temp + "/TQF8.tmp").c_str(), 0700), 0);
    use_paths(u"", u"c:\\Temp\\TQF8.tmp");
    EXPECT_EQ(DMA_ExtractOneTime(&handle, &blocks), DMA_ERR_ONETIME_CREATE);
}

// The paths travel inside documents: nothing but the driver's own temporary files is opened,
// and whatever else a path names is left as it was.
TEST_F(DocPropFile, PathsOtherThanTheDriversTemporaryFilesTouchNothing) {
    const std::string unrelated = state + "/unrelated.dat";
    const std::vector<BYTE> kept = {'k', 'e', 'e', 'p'};
    write_file(unrelated, kept);
    // Opening a FIFO normally blocks until the other end is opened, so a path check that came too
    // late would hang this test.
    ASSERT_EQ(mkfifo((temp + "/TQF10.tmp").c_str(), 0600), 0);
    ASSERT_EQ(symlink(unrelated.c_str(), (temp + "/TQF11.tmp").c_str()), 0);
    ASSERT_EQ(mkdir((temp + "/TQF12.tmp").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((temp + "/sub").c_str(), 0700), 0);
    // The descriptor stays open during the loop so that the /proc/self/fd path names a real, open
    // file.
    const int open_fd = ::open(unrelated.c_str(), O_RDONLY);
    ASSERT_GE(open_fd, 0);
    const std::u16string proc_fd = win32::utf8_to_wide("/proc/self/fd/" + std::to_string(open_fd));
    const std::u16string absolute = win32::utf8_to_wide(unrelated);
    // The list covers relative and absolute host paths, special files, other directories and
    // drives, and device names. Some differ from an accepted name in one point: TQF7 and TQF1A2B
    // are used elsewhere, while TQF without digits, TQFG and TQF12345 must be refused.
    const std::u16string cases[] = {
        u"../../x", u"x.dat", u"TQF1.tmp", absolute, proc_fd,
        u"c:\\Temp\\TQF10.tmp",                       // a FIFO: never waited on
        u"c:\\Temp\\TQF11.tmp",                       // a link to the unrelated file
        u"c:\\Temp\\TQF12.tmp",                       // a directory
        u"c:\\Temp\\sub\\TQF1.tmp", u"c:\\Temp\\..\\TQF1.tmp", u"c:\\TQF1.tmp", u"d:\\Temp\\TQF1.tmp",
        u"c:\\Temp\\TQF.tmp", u"c:\\Temp\\TQF12345.tmp", u"c:\\Temp\\TQFG.tmp", u"c:\\Temp\\TQP1.tmp",
        u"c:\\Temp\\TQF1.tmp.x", u"c:\\Temp\\doc.dat",
        u"\\\\server\\share\\TQF1.tmp", u"\\\\.\\pipe\\spool", u"/dev/null", u"c:\\Temp\\NUL", u"COM1",
    };
    // Both blocks are valid, so the errors below can come from nothing but the path.
    std::vector<BYTE> ndev = ndev_block(4), faxb = fax_block(0);
    for (const std::u16string& path : cases) {
        use_paths(path, path);
        DmaDocPropBlocks blocks{{ndev.data(), uint32_t(ndev.size())}, {ndev.data(), 0},
                                {faxb.data(), uint32_t(faxb.size())}};
        const std::string shown = win32::wide_to_utf8(path);
        EXPECT_EQ(DMA_ExtractDocProp(&handle, &blocks), DMA_ERR_FILE_OPEN) << shown;
        EXPECT_EQ(DMA_ExtractOneTime(&handle, &blocks), DMA_ERR_ONETIME_CREATE) << shown;
        std::vector<BYTE> n(100), t(100), f(2000);
        DmaDocPropBlocks out{{n.data(), 100}, {t.data(), 100}, {f.data(), 2000}};
        EXPECT_EQ(DMA_ReplaceDocProp(&handle, &out), DMA_ERR_FILE_OPEN) << shown;
        // Checked after each path, so a failure names the path that changed the file.
        EXPECT_EQ(read_file(unrelated), kept) << shown;
    }
    ::close(open_fd);
    // Refused paths must not leave an empty file behind either.
    for (const char* name : {"/TQF1.tmp", "/sub/TQF1.tmp"}) EXPECT_FALSE(exists(temp + name)) << name;
    // Both c:\TQF1.tmp and c:\Temp\..\TQF1.tmp would land here, in the root of drive c.
    EXPECT_FALSE(exists(state + "/drives/c/TQF1.tmp"));
    EXPECT_FALSE(exists("x.dat"));
    struct stat st {};
    ASSERT_EQ(lstat((temp + "/TQF10.tmp").c_str(), &st), 0);
    // The FIFO must not have been replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// No file of these blocks is larger than two printer-data records and a full fax block: a
// larger one is not read at all.
TEST_F(DocPropFile, AFileLargerThanItsBlocksAllowIsNotRead) {
    use_paths(kDocPath, u"");
    const std::string path = temp + kDocName;
    write_file(path, ndev_block(3976));
    // The header at the start remains valid, so the size alone is the reason for refusal. A sparse
    // file takes hardly any disk space.
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 30), 0);  // 1 GiB, sparse
    std::vector<BYTE> n(4000, 0x5A), t(10, 0x5A);
    DmaDocPropBlocks blocks{{n.data(), 4000}, {t.data(), 10}, {nullptr, 0}};
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_ERR_FILE_OPEN);
    EXPECT_EQ(blocks.ndev.size, 4000u);
    EXPECT_EQ(n[0], 0x5A);
    // The largest file its blocks allow still reads (sparse again: headers, then zeros).
    const std::size_t largest = 2 * 76032 + 1442 + 65535 * std::size_t{742};
    std::vector<BYTE> head = join({ndev_block(76032 - 24), tmb_block(76032 - 20), fax_block(0)});
    const WORD full = 65535;
    // Raises the entry count from 0 to 65535. The fax block starts at 2 * 76032 and its count lies
    // 16 bytes in; the entries themselves come from the zeros that truncate adds.
    std::memcpy(&head[2 * 76032 + 16], &full, 2);
    write_file(path, head);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(largest)), 0);
    std::vector<BYTE> big_n(76032), big_t(76032), big_f(largest - 2 * 76032);
    blocks = {{big_n.data(), 76032}, {big_t.data(), 76032}, {big_f.data(), uint32_t(big_f.size())}};
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_OK);
    EXPECT_EQ(blocks.fax.size, big_f.size());
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(largest + 1)), 0);
    // One byte more is refused, although the splitter ignores bytes after the fax block, so this
    // limit is a separate check on the file size.
    EXPECT_EQ(DMA_ReplaceDocProp(&handle, &blocks), DMA_ERR_FILE_OPEN);
}

}  // namespace
