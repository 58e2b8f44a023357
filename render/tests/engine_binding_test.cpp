// The engine binding: the engine's name, loading and refusal, the set-up's records byte for
// byte, the adapters with the gathered image, and the teardown with the count of blocks.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/file_io.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"
#include "render/device/engine_adapters.h"
#include "render/device/engine_init_records.h"
#include "render/setting_ids.h"
#include "render/tests/engine_fixture.h"

namespace {

using render_test::EngineDocument;

// Checks the engine binding in three ways: the bytes at fixed offsets of its records, the calls
// that reach the engine's own log, and the channel's block count, which must come back to where it
// started. Record builders run on a state of their own with no engine loaded, while the adapters
// need hbl_Setup before them and hbl_Teardown after them on the channel the fixture opened.
// Offsets are read through memcpy, which allows any alignment but checks no bounds. The log grows
// from the set-up on, so later checks in a test build on what earlier calls left in it.
template <typename T>
T at(const void* record, std::size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const BYTE*>(record) + offset, sizeof value);
    return value;
}

// lstat does not follow a symbolic link, so a link counts as existing even when its target is
// gone. Any failure of lstat reads as absent.
bool exists(const std::u16string& path)
{
    struct stat st {};
    return lstat(win32::native_path(path).c_str(), &st) == 0;
}

// The whole path is one key name, so its backslashes, which would separate registry keys, become
// slashes: c:\Temp\TQP1 is looked up as c:/Temp/TQP1.
bool registered(const std::u16string& path)
{
    std::u16string key = u"Software\\QUARN\\QX-M470\\TempFile\\" + path;
    // Starts behind the prefix, whose own backslashes must stay key separators.
    for (std::size_t i = std::u16string(u"Software\\QUARN\\QX-M470\\TempFile\\").size(); i < key.size(); ++i)
        if (key[i] == u'\\')
            key[i] = u'/';
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

class Engine : public EngineDocument {
protected:
    void SetUp() override
    {
        EngineDocument::SetUp();
        tmpf_SetRegistryBase(u"Software\\QUARN\\QX-M470");
    }
    void TearDown() override
    {
        // The base is not tied to a fixture object, so the default is put back for whatever test
        // runs next in this process.
        tmpf_SetRegistryBase(kTempRegisterDefaultBase);
        EngineDocument::TearDown();
    }
    // Sets the engine up and keeps the block count of the set-up.
    void set_up()
    {
        ASSERT_EQ(hbl_Setup(pdev_), 0) << engine_calls();
        // The tests go on to read through these two pointers, so a missing one has to stop here.
        ASSERT_NE(engine(), nullptr);
        ASSERT_NE(engine()->engine, nullptr);
    }
    // A record the builder makes on its own, without the engine.
    template <typename Build>
    int build_alone(Build build)
    {
        // The state starts zeroed and is not hung on the channel, so hbl_Teardown cannot find its
        // blocks and free_built has to give them back.
        HbEngineState state{};
        const int result = build(pdev_, &state);
        // Copied even when the builder returned -1, so that a half-filled record can still be
        // inspected and freed. The copy overwrites the previous one, so free_built must run
        // between two builds or the earlier blocks stay counted.
        built_ = state;
        return result;
    }
    void free_built()
    {
        // A builder fills its own record, so pointers it left null go through the same loop.
        for (void* block : {static_cast<void*>(built_.int_block), static_cast<void*>(built_.engine_path),
                            static_cast<void*>(built_.color_block), static_cast<void*>(built_.job_info),
                            static_cast<void*>(built_.debug_path)})
            CD_FREE(channel(), block);
        // An empty name means that the build made no engine file.
        if (built_.engine_file[0]) {
            DeleteFileW(built_.engine_file);
            tmpf_Unregister(built_.engine_file);
        }
        // Clears the freed pointers, so that a repeated call does not free them twice.
        built_ = HbEngineState{};
    }

    HbEngineState built_{};
};

TEST_F(Engine, TheSetUpInitialisesTheEngineAndTheTeardownLeavesNothingBehind)
{
    set_up();
    // The first four numbers are the leading words the other tests find in the records: 296 in the
    // job information, 552 in the engine path, 236 in the integer block and 268 in the debug path.
    EXPECT_NE(engine_calls().find("HB_Initialize(296,552,236,268,264)"), std::string::npos) << engine_calls();
    EXPECT_EQ(engine()->int_block->words[HB_OUTPUT_KIND_WORD], HB_OUTPUT_KIND_PCLXL) << "the engine answers PCL XL";
    // Without this, the zero expected after the teardown would also hold if nothing had ever been
    // counted.
    EXPECT_GT(channel()->allocations, 0);
    // Copied out now, because the teardown sets channel()->engine to null and the name is needed
    // afterwards.
    const std::u16string engine_file = engine()->engine_file;
    // rfind limited to position 0 is a prefix test; the rest of the name is left open.
    EXPECT_EQ(engine_file.rfind(u"c:\\Temp\\TQP", 0), 0u);
    EXPECT_TRUE(exists(engine_file)) << "the engine's file is made for it and kept";
    EXPECT_TRUE(registered(engine_file));
    EXPECT_NE(GetModuleHandleW(u"dvhbre.dll"), nullptr);

    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_EQ(channel()->engine, nullptr);
    EXPECT_EQ(channel()->allocations, 0);
    EXPECT_EQ(GetModuleHandleW(u"dvhbre.dll"), nullptr) << "the engine is unloaded";
    EXPECT_FALSE(exists(engine_file));
    EXPECT_FALSE(registered(engine_file));
    EXPECT_EQ(hbl_Teardown(channel()), 0) << "a second teardown does nothing";
    EXPECT_EQ(hbl_Teardown(nullptr), 0);

    // The set-up refuses a document without its channel or spooler handle.
    EXPECT_EQ(hbl_Setup(nullptr), -1);
    // Closes the channel but keeps the object, so channel() can still be read below while the
    // set-up finds no open spooler handle.
    chan_Close(channel());
    EXPECT_EQ(hbl_Setup(pdev_), -1);
    EXPECT_EQ(channel()->engine, nullptr);
}

TEST_F(Engine, TheJobInformationCarriesTheResolutionsThePageLimitsAndTheDuplex)
{
    ASSERT_EQ(build_alone(hbl_BuildJobInfo), 0);
    // Points into the built block and dangles after free_built, so the later builds are read
    // through built_.job_info again.
    const HbJobInfo* job = built_.job_info;
    EXPECT_EQ(at<DWORD>(job, 0), 296u);
    EXPECT_EQ(at<WORD>(job, 16), 600);
    EXPECT_EQ(at<WORD>(job, 18), 600);
    EXPECT_EQ(at<WORD>(job, 20), pdev_Number(pdev_, FUNC_DM_PRINT_QUALITY));
    EXPECT_EQ(at<WORD>(job, 22), pdev_Number(pdev_, FUNC_DM_Y_RESOLUTION));
    EXPECT_EQ(at<WORD>(job, 24), 600);
    EXPECT_EQ(at<WORD>(job, 26), 600);
    // These are the results of hbl_ScaleRound for 3048 and 9000 at 600 over 254: 3048 * 600 / 254
    // is exactly 7200, and 9000 * 600 / 254 is 21259.8, which rounds to 21260.
    EXPECT_EQ(at<WORD>(job, 28), 7200);
    EXPECT_EQ(at<WORD>(job, 30), 21260);
    EXPECT_EQ(std::string(job->temp_file), win32::wide_to_utf8(built_.engine_file));
    EXPECT_EQ(at<WORD>(job, 294), 0);
    free_built();

    set(FUNC_LOW_RASTER_RESOLUTION, 1);
    ASSERT_EQ(build_alone(hbl_BuildJobInfo), 0);
    // The low raster setting brings the pair at 24 and 26 from 600 down to 200.
    EXPECT_EQ(at<WORD>(built_.job_info, 24), 200);
    EXPECT_EQ(at<WORD>(built_.job_info, 26), 200);
    free_built();

    // The word follows the duplex setting, except that layout 2 turns duplex 2 into 3. With duplex
    // 1 the same layout changes nothing.
    struct Case {
        LONG duplex, layout;
        WORD word;
    } cases[] = {{1, 0, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 3}, {2, 0, 2}, {3, 0, 3}};
    for (const Case& c : cases) {
        set(FUNC_DM_DUPLEX, c.duplex);
        set(FUNC_SPECIAL_LAYOUT, c.layout);
        // Makes sure the setting was taken as given, so that a wrong word below points at the
        // builder.
        ASSERT_EQ(get(FUNC_DM_DUPLEX), c.duplex);
        ASSERT_EQ(build_alone(hbl_BuildJobInfo), 0);
        EXPECT_EQ(at<WORD>(built_.job_info, 292), c.word) << "duplex " << c.duplex << " layout " << c.layout;
        free_built();
    }
    // No set-up ran in this test, so once every build is freed the count has to be zero and not
    // merely unchanged.
    EXPECT_EQ(channel()->allocations, 0);
}

TEST_F(Engine, TheIntegerBlockHoldsItsWordsTheOptionsAndTheModelsPair)
{
    ASSERT_EQ(build_alone(hbl_BuildIntBlock), 0);
    const LONG* words = built_.int_block->words;
    // Word 0 is 236, which is 59 words of 4 bytes, so the last index is 58, the word the memory
    // cases below read.
    const LONG fixed[22] = {236, 0, 1, 1, 0, 0, 4, 4, 1, 3, 8, 0, 1, 1, 0, 0, 8, 0, 4, 4, 1, 3};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(words[i], fixed[i]) << "word " << i;
    EXPECT_EQ(words[22], 0x6200);
    EXPECT_EQ(words[56], 0x2001);
    EXPECT_EQ(words[57], 5);
    free_built();

    set(FUNC_ENGINE_OPTION_3001, 1);
    set(FUNC_ENGINE_OPTION_3002, 1);
    set(FUNC_ENGINE_OPTION_3004, 2);
    set(FUNC_TONER_REDUCTION, 1);
    set(FUNC_COLOR_MODE, 1);
    set(FUNC_ENGINE_OPTION_3002_KIND, 1);
    ASSERT_EQ(build_alone(hbl_BuildIntBlock), 0);
    words = built_.int_block->words;
    // An option's number in word 24 + i belongs to its value in word 40 + i. The slots are not
    // sorted by number: 0x3003 comes after 0x3004, in word 27, with its value 35 in word 43.
    const LONG ids[] = {0x3001, 0x3002, 0x3004, 0x3003}, values[] = {5, 7, 0x205, 35};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(words[24 + i], ids[i]) << "word " << 24 + i;
        EXPECT_EQ(words[40 + i], values[i]) << "word " << 40 + i;
    }
    // Words 24 to 39 are room for 16 numbers; the 12 behind the four in use must stay zero.
    for (int i = 28; i < 40; ++i)
        EXPECT_EQ(words[i], 0) << "word " << i;
    free_built();

    // The first device-information pair whose key is the memory setting gives word 58.
    struct Case {
        LONG memory;
        LONG word;
    } cases[] = {{4, 260}, {2, 1}, {99, 64}};
    for (const Case& c : cases) {
        set(FUNC_MEMORY_SELECT, c.memory);
        ASSERT_EQ(get(FUNC_MEMORY_SELECT), c.memory);
        ASSERT_EQ(build_alone(hbl_BuildIntBlock), 0);
        EXPECT_EQ(built_.int_block->words[58], c.word) << "memory " << c.memory;
        free_built();
    }
}

TEST_F(Engine, TheColourBlockHoldsItsFlagsWhitePointGammaMatchingAndLevels)
{
    // Adjustment levels: the bit's place in its byte, less 3.
    const struct {
        WORD func_id;
        LONG value;
        signed char level;
    } levels[] = {{392, 0x0001, -3}, {393, 0x0800, 0}, {394, 0x400000, 3}, {395, 0x0080, 0}, {396, 0x0003, 0},
                  {401, 0x0040, 3},  {403, 0x010000, -3}};
    for (const auto& l : levels)
        set(l.func_id, l.value);
    // A second loop, so that each level is read with all seven settings in place and one setting
    // disturbing another would show.
    for (const auto& l : levels)
        EXPECT_EQ(hbl_AdjustLevel(pdev_, l.func_id), l.level) << l.func_id;

    // The white point and gamma apply to the adjusting colour matchings.
    set(FUNC_COLOR_MATCHING, 2);
    set(FUNC_COLOR_MODE, 1);
    set(FUNC_PROFILE_MODE, 1);
    set(FUNC_WHITE_POINT, 1);
    set(FUNC_GAMMA, 3);
    ASSERT_EQ(build_alone(hbl_BuildColorBlock), 0);
    const HbColorBlock* block = built_.color_block;
    // White point and gamma lie in three pairs of DWORDs, at 16, 24 and 32, with the gamma 4 bytes
    // behind its white point. Setting 1 gives 6500 and gamma setting 3 gives 22.
    for (std::size_t offset : {16, 24, 32})
        EXPECT_EQ(at<DWORD>(block, offset), 6500u) << offset;
    for (std::size_t offset : {20, 28, 36})
        EXPECT_EQ(at<DWORD>(block, offset), 22u) << offset;
    EXPECT_EQ(at<WORD>(block, 52), 1);
    for (int table = 0; table < 3; ++table) {
        // Three tables of 16 signed bytes with the same levels, at 80, 96 and 112. They end at
        // 128, where the check for zeros takes over.
        const std::size_t base = 80 + 16 * table;
        EXPECT_EQ(at<signed char>(block, base + 0), 3) << "setting 401";
        EXPECT_EQ(at<signed char>(block, base + 2), -3) << "setting 403";
        EXPECT_EQ(at<signed char>(block, base + 8), 0) << "setting 395";
        EXPECT_EQ(at<signed char>(block, base + 12), -3) << "setting 392";
        EXPECT_EQ(at<signed char>(block, base + 14), 3) << "setting 394";
        // The last byte of each group of four carries no level.
        for (std::size_t zero : {3, 7, 11, 15})
            EXPECT_EQ(at<signed char>(block, base + zero), 0);
    }
    // A sample and not a full scan: one byte in 997 is looked at.
    for (std::size_t offset = 128; offset < sizeof(HbColorBlock); offset += 997)
        EXPECT_EQ(at<BYTE>(block, offset), 0);
    // The profile's bit is in every flag word, with bits 10 and 11 and none of 3 to 9.
    for (std::size_t offset : {4, 8, 12})
        EXPECT_EQ(at<DWORD>(block, offset) & 0x1FF9, 0xC01u) << offset;
    free_built();

    set(FUNC_WHITE_POINT, 12);
    EXPECT_EQ(build_alone(hbl_BuildColorBlock), -1) << "no white point 12";
    EXPECT_EQ(at<WORD>(built_.color_block, 52), 1) << "the rest is still filled";
    free_built();
    set(FUNC_WHITE_POINT, 0);
    set(FUNC_GAMMA, 20);
    EXPECT_EQ(build_alone(hbl_BuildColorBlock), -1) << "no gamma 20";
    free_built();
    set(FUNC_GAMMA, 0);
    // Shows that these settings build, so the failure after the next change can be put down to the
    // white point alone.
    EXPECT_EQ(hbl_Setup(pdev_), 0);
    set(FUNC_WHITE_POINT, 12);
    // The engine has to go first, so that the next set-up builds its records anew from the changed
    // setting.
    hbl_Teardown(channel());
    EXPECT_EQ(hbl_Setup(pdev_), -1) << "a colour block that cannot be built fails the set-up";
    // A failed set-up leaves the blocks it made on the channel, so the teardown is needed after -1
    // too.
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_EQ(channel()->allocations, 0) << "the teardown frees what the failed set-up built";
}

TEST_F(Engine, TheColourMatchingTripleFollowsTheColourSettings)
{
    // Matching 2 goes by the option: 4 gives 5 and 6, while 3 gives 1 and 2. Matching 3 goes by
    // the intent in colour mode 2, where intent 2 gives 15 and 16, but gives 1 and 2 in mode 1.
    // Matching 4 gives 21 twice and sets the no-matching bit, unless the override is on, which
    // gives 23 and 24.
    struct Case {
        LONG colour_mode, matching, option, intent, override_;
        DWORD a, b;
        bool no_matching;
    } cases[] = {
        {1, 3, 0, 0, 0, 1, 2, false},   {2, 1, 0, 0, 0, 13, 14, false}, {2, 2, 4, 0, 0, 5, 6, false},
        {2, 2, 2, 0, 0, 3, 4, false},   {2, 2, 6, 0, 0, 7, 8, false},   {2, 2, 9, 0, 0, 9, 10, false},
        {2, 2, 3, 0, 0, 1, 2, false},   {2, 3, 0, 2, 0, 15, 16, false}, {2, 3, 0, 3, 0, 17, 18, false},
        {2, 3, 0, 1, 0, 19, 20, false}, {2, 4, 0, 0, 0, 21, 21, true},  {2, 4, 0, 0, 1, 23, 24, false},
    };
    // Each round sets all five settings, so no case depends on the one before it.
    for (const Case& c : cases) {
        set(FUNC_COLOR_MODE, c.colour_mode);
        set(FUNC_COLOR_MATCHING, c.matching);
        set(FUNC_COLOR_MATCHING_OPTION, c.option);
        set(FUNC_DM_ICM_INTENT, c.intent);
        set(FUNC_MATCHING_OVERRIDE, c.override_);
        ASSERT_EQ(build_alone(hbl_BuildColorBlock), 0);
        const HbColorBlock* block = built_.color_block;
        const std::string what = "mode " + std::to_string(c.colour_mode) + " matching " + std::to_string(c.matching) +
                                 " option " + std::to_string(c.option) + " intent " + std::to_string(c.intent);
        // The first value of the triple is stored twice, at 56 and 60, and the second once, at 64.
        EXPECT_EQ(at<DWORD>(block, 56), c.a) << what;
        EXPECT_EQ(at<DWORD>(block, 60), c.a) << what;
        EXPECT_EQ(at<DWORD>(block, 64), c.b) << what;
        EXPECT_EQ((at<DWORD>(block, 4) & 0x1000) != 0, c.no_matching) << what;
        EXPECT_EQ(at<WORD>(block, 54), c.colour_mode == 1 ? 4 : 3) << what;
        free_built();
    }
}

TEST_F(Engine, ThePathRecordsNameThePrinterTheEngineAndTheDebugFile)
{
    ASSERT_EQ(build_alone(hbl_BuildEnginePath), 0);
    EXPECT_EQ(at<DWORD>(built_.engine_path, 0), 552u);
    EXPECT_EQ(at<HANDLE>(built_.engine_path, 8), channel()->spooler);
    WCHAR directory[MAX_PATH];
    // The file name is appended without a separator below, so the directory has to end in one.
    ASSERT_TRUE(GetModuleDirectory(directory, sizeof directory));
    EXPECT_EQ(std::string(built_.engine_path->path), win32::wide_to_utf8(directory) + "dvhbre.dll");
    free_built();
    ASSERT_EQ(build_alone(hbl_BuildDebugPath), 0);
    EXPECT_EQ(at<DWORD>(built_.debug_path, 0), 268u);
    EXPECT_EQ(std::string(built_.debug_path->path), "c:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\TQDBG.tmp");
    EXPECT_EQ(at<DWORD>(built_.debug_path, 264), 0u);
    free_built();

    // A text longer than its field fails its record and the set-up.
    win32::set_folder_path(CSIDL_SYSTEM, u"c:\\" + std::u16string(240, u's'));
    EXPECT_EQ(build_alone(hbl_BuildDebugPath), -1);
    free_built();
    EXPECT_EQ(hbl_Setup(pdev_), -1);
    // The folder is kept outside the fixture, so it is put back for the tests that follow.
    win32::set_folder_path(CSIDL_SYSTEM, u"c:\\Windows\\System32");
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_EQ(channel()->allocations, 0);
}

// The engine's file name: "?S" before the last three characters reads as "zd"; the engine path
// record names the engine's companion with its last "?" as "I".
TEST_F(Engine, TheEnginesNameFromTheModelData)
{
    // "?S" and "?s" both become "zd" in the file that is loaded, while "?x" stays as it is. The
    // path record turns the "?" into "I" in each case. A name ending in .dll is looked up as .so;
    // "abcdef.d?l" does not end that way and keeps its ending.
    struct Case {
        const char16_t* model_name;
        const char* loaded;      // the file placed in the driver directory
        const char* path_name;   // the name in the engine path record
    } cases[] = {
        {u"ab?Sc.dll", "abzdc.so", "abISc.dll"},
        {u"ab?sc.dll", "abzdc.so", "abIsc.dll"},
        {u"ab?xc.dll", "ab?xc.so", "abIxc.dll"},
        {u"abcdef.d?l", "abcdef.d?l", "abcdef.dIl"},
    };
    for (const Case& c : cases) {
        // Ends the document and starts one on a new printer, so it must come before the set-up,
        // and channel() is a different object afterwards.
        use_model_naming_engine(c.model_name);
        place_engine(c.loaded);
        // Succeeds if the engine is found under the name it was placed as, which is how the loaded
        // column is checked.
        ASSERT_EQ(hbl_Setup(pdev_), 0) << win32::wide_to_utf8(c.model_name);
        WCHAR directory[MAX_PATH];
        ASSERT_TRUE(GetModuleDirectory(directory, sizeof directory));
        EXPECT_EQ(std::string(engine()->engine_path->path), win32::wide_to_utf8(directory) + c.path_name);
        EXPECT_EQ(hbl_Teardown(channel()), 0);
        // The first two cases place the same abzdc.so, and making a link over an existing name
        // fails.
        unlink((driver_ + "/" + c.loaded).c_str());
    }
}

TEST_F(Engine, AnEngineLackingAnEntryPointIsRefusedAndUnloaded)
{
    trace("0x1");
    use_model_naming_engine(u"lacking.dll");
    place_engine("lacking.so", std::string(RENDER_ENGINE_TEST_DIR) + "/dvhbre_lacking.so");
    EXPECT_EQ(hbl_Setup(pdev_), -1);
    ASSERT_NE(engine(), nullptr);
    // After the refusal the state exists without a function table, and engine_calls() returns an
    // empty text for it.
    EXPECT_EQ(engine()->table, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"lacking.dll"), nullptr) << "not kept loaded";
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_EQ(channel()->allocations, 0);
    // A missing entry point and a missing file are traced differently: GetProcAddress here,
    // LoadLibrary in the case without a file below.
    EXPECT_NE(trace_text().find("GetProcAddress Error: QMRTDecmp.DLL Load Error!"), std::string::npos) << trace_text();

    // The whole engine under that name is taken.
    unlink((driver_ + "/lacking.so").c_str());
    // The same document is set up again, so an earlier refusal must not stick to the channel.
    place_engine("lacking.so");
    EXPECT_EQ(hbl_Setup(pdev_), 0);
    EXPECT_EQ(hbl_Teardown(channel()), 0);

    unlink((driver_ + "/lacking.so").c_str());
    EXPECT_EQ(hbl_Setup(pdev_), -1) << "no engine file at all";
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_NE(trace_text().find("LoadLibrary Error: QMRTDecmp.DLL Load Error!"), std::string::npos);

    // A block a document never gave back is traced at the teardown.
    place_engine("lacking.so");
    ASSERT_EQ(hbl_Setup(pdev_), 0);
    void* kept = CD_MALLOC(channel(), 16);
    // The earlier teardowns of this test gave everything back, so the message found below can come
    // only from the next one.
    EXPECT_EQ(trace_text().find("Memory Error"), std::string::npos);
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    // The teardown reports the block but does not free it, so the test gives it back itself.
    EXPECT_EQ(channel()->allocations, 1);
    EXPECT_NE(trace_text().find("Memory Error: Global memory is left over."), std::string::npos);
    CD_FREE(channel(), kept);
}

TEST_F(Engine, AnImageIsDrawnExactlyWhenItsLastByteArrives)
{
    set_up();
    start_page();
    // Taken after the page start, so that differences from it are the image's blocks alone.
    const LONG base_count = channel()->allocations;
    const BYTE pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 2 by 2 pixels of 3 bytes make the 12 bytes announced as the data length.
    const ImageCommandRecord image = colour_image(0, 0, 1, 2, 2, sizeof pixels);
    // Counts over the whole log, so the expected numbers add up through the test. The bracket in
    // the search text keeps HB_DrawImageMask out of the count.
    auto draws = [&] {
        std::size_t n = 0;
        const std::string calls = engine_calls();
        for (std::size_t at = calls.find("HB_DrawImage("); at != std::string::npos; at = calls.find("HB_DrawImage(", at + 1))
            ++n;
        return n;
    };
    ASSERT_EQ(hbl_BeginImage(channel(), &image), 0);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 5), 0);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels + 5, 6), 0);
    EXPECT_EQ(draws(), 0u) << "one byte is still missing";
    EXPECT_EQ(hbl_AddImageData(channel(), pixels + 11, 1), 0);
    EXPECT_EQ(draws(), 1u);
    EXPECT_EQ(channel()->allocations, base_count) << "the image's blocks are given back";
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 1), -1) << "no image is pending";

    // A run past the announced bytes drops the image.
    ASSERT_EQ(hbl_BeginImage(channel(), &image), 0);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 8), 0);
    // 8 + 8 is 16 against 12 announced. The run is not cut to fit: the image goes with its blocks,
    // and the next run finds nothing pending.
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 8), -1);
    EXPECT_EQ(draws(), 1u);
    EXPECT_EQ(channel()->allocations, base_count);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 4), -1);

    // Without data it goes to the engine at once, whatever the engine makes of it.
    ImageCommandRecord empty = image;
    empty.data_length = 0;
    // The result is left unread on purpose; what counts is that the call reached the engine and
    // left no block behind.
    hbl_BeginImage(channel(), &empty);
    EXPECT_EQ(draws(), 2u);
    EXPECT_EQ(channel()->allocations, base_count);

    // A mask with its palette-less data, in two runs.
    ImageMaskCommandRecord mask{};
    mask.width = 8;
    mask.height = 2;
    mask.transform[0] = mask.transform[3] = 1;
    // 8 by 2 pixels at one bit each are 2 bytes, so the second run of one byte completes the mask.
    mask.data_length = 2;
    ASSERT_EQ(hbl_BeginImageMask(channel(), &mask), 0);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 1), 0);
    EXPECT_EQ(engine_calls().find("HB_DrawImageMask("), std::string::npos);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 1), 0);
    EXPECT_NE(engine_calls().find("HB_DrawImageMask("), std::string::npos);
    EXPECT_EQ(channel()->allocations, base_count);

    // An image whose data never completes is freed by the teardown.
    ImageCommandRecord indexed = image;
    const BYTE palette[6] = {0, 0, 0, 255, 255, 255};
    indexed.pixel_format = 8;
    indexed.palette_entry_size = 3;
    indexed.palette_entries = 2;
    indexed.palette_length = sizeof palette;
    indexed.palette = palette;
    // Three of the 12 bytes follow, so this image stays pending and keeps its blocks.
    ASSERT_EQ(hbl_BeginImage(channel(), &indexed), 0);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 3), 0);
    EXPECT_EQ(channel()->allocations, base_count + 3) << "copy, palette and buffer";
    // A new image in its place lets the first go.
    ASSERT_EQ(hbl_BeginImage(channel(), &image), 0);
    // Falls from 3 to 2 because the image without a palette needs no palette block; a leaked first
    // image would give 5.
    EXPECT_EQ(channel()->allocations, base_count + 2) << "copy and buffer of the new one";
    ASSERT_EQ(hbl_BeginImage(channel(), &indexed), 0);
    EXPECT_EQ(hbl_AddImageData(channel(), pixels, 3), 0);
    // An image is pending here, and its three blocks must go with the engine's own.
    EXPECT_EQ(hbl_Teardown(channel()), 0);
    EXPECT_EQ(channel()->allocations, 0);
}

TEST_F(Engine, AdaptersConvertAndPassTheEnginesResultOn)
{
    // The channel is already open at this point, so the refusal comes from the missing engine
    // alone.
    EXPECT_EQ(hbl_InitPath(channel()), -1) << "no engine before the set-up";
    set_up();
    const LONG base_count = channel()->allocations;
    // Starts the job without a page, because the header block has to go out between the two.
    ASSERT_EQ(hbl_StartJob(channel(), 2, 1, 1), 0);
    // Job blocks fail only on -1.
    std::vector<BYTE> block(8 + 4);
    // The head takes 8 bytes and the text 4, which gives the 12 in its first field; the second
    // field counts the text alone.
    const HbJobBlockHead head{12, 4};
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + 8, "@PJL", 4);
    engine_fails("HB_SendJobHeader");
    EXPECT_EQ(hbl_SendJobHeader(channel(), block.data()), -1);
    // engine_fails strikes the next call only, so the same block goes through the second time.
    EXPECT_EQ(hbl_SendJobHeader(channel(), block.data()), 0) << engine_calls();
    open_page();
    EXPECT_EQ(hbl_SetAxis(channel(), 1, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(hbl_SetRectangleClip(channel(), 10, 20, 300, 400), 0);
    const LONG dashes[2] = {6, 4};
    EXPECT_EQ(hbl_SetLineTypeInt(channel(), 6, 0, 2, dashes), 0);
    const SHORT line[4] = {-5, 7, 100, 200};
    EXPECT_EQ(hbl_InitPath(channel()), 0);
    EXPECT_EQ(hbl_MovePoint(channel(), 0, 0), 0);
    EXPECT_EQ(hbl_AddLinePathInt(channel(), 2, line), 0);
    // In 28.4 fixed point 16 is 1.0, so the curve is logged as 1 to 6.
    const LONG curve[6] = {16, 32, 48, 64, 80, 96};
    EXPECT_EQ(hbl_AddBezierPath(channel(), 1, curve), 0);
    EXPECT_EQ(hbl_AddBezierPath(channel(), 0, nullptr), 0) << "no curves, no call";
    const BYTE gray = 0x80;
    EXPECT_EQ(hbl_SetSolidColor(channel(), 2, 3, &gray), 0);
    EXPECT_EQ(hbl_SetSolidColor(channel(), 2, 5, &gray), -1) << "a kind without bytes";
    EXPECT_EQ(channel()->allocations, base_count) << "every block of a call is given back";

    const std::string calls = engine_calls();
    // Integers reach the engine as floats, 28.4 fixed point as sixteenths.
    for (const char* call : {"HB_SetRasterSmoothingMode(1,1)", "HB_SetRectangleClip(1,10,20,300,400)",
                             "HB_SetLineType(6,0,2,6,4)", "HB_AddLinePath(2:-5,7,100,200)",
                             "HB_AddBezierPath(1:1,2,3,4,5,6)", "HB_SetSolidColor(2,3,[128])"}) {
        EXPECT_NE(calls.find(call), std::string::npos) << call << "\n" << calls;
    }
    EXPECT_EQ(calls.find("HB_AddBezierPath(0"), std::string::npos);
    EXPECT_LT(calls.find("HB_StartJob("), calls.find("HB_SetRasterSmoothingMode("));

    // Raster patterns longer than a 16-bit length are refused before the engine.
    std::vector<BYTE> big(0x10000, 0);
    const LONG origin[2] = {0, 0};
    EXPECT_EQ(hbl_SetRasterPattern(channel(), origin, 2, 3, 8, 256, 256, 0, 0x10000, big.data()), -1);
    // Checked before the accepted pattern below, which puts this call into the log.
    EXPECT_EQ(engine_calls().find("HB_SetRasterPattern("), std::string::npos);
    EXPECT_EQ(hbl_SetRasterPattern(channel(), origin, 2, 3, 8, 255, 257, 0, 0xFFFF, big.data()), 0);

    // A page start fails only when either of its two calls does.
    EXPECT_EQ(hbl_ShowPage(channel()), 0);
    EXPECT_EQ(hbl_EndPage(channel()), 0);
    // Kept for its length too, which marks where the calls of the failing starts begin.
    const std::string paged = engine_calls();
    EXPECT_LT(paged.find("HB_StartPage("), paged.find("HB_SetColorParameter("));
    engine_fails("HB_SetColorParameter");
    EXPECT_EQ(hbl_StartPage(channel()), -1);
    engine_fails("HB_StartPage");
    EXPECT_EQ(hbl_StartPage(channel()), -1);
    // The last colour parameter call in the log is also the first one after the mark, so there was
    // exactly one: that of the start which failed on it. The start whose HB_StartPage failed added
    // none.
    EXPECT_EQ(engine_calls().rfind("HB_SetColorParameter("), engine_calls().find("HB_SetColorParameter(", paged.size()))
        << "no colour parameters after a failed start";
}

TEST_F(Engine, DestroyingTheChannelTearsDownAnEngineLeftBehind)
{
    set_up();
    ASSERT_NE(GetModuleHandleW(u"dvhbre.dll"), nullptr);
    // There is no hbl_Teardown before this, so the channel's destruction has to unload the engine
    // by itself.
    EXPECT_EQ(job_DestroyChannel(pdev_), 0);
    // From here on channel() is null, and engine() and engine_calls() must not be used, as they
    // read through it.
    EXPECT_EQ(pdev_->channel, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"dvhbre.dll"), nullptr) << "no engine stays loaded after an aborted document";
}

TEST(EngineScale, ScaleRoundsHalfUp)
{
    EXPECT_EQ(hbl_ScaleRound(3048, 600, 254), 7200);
    EXPECT_EQ(hbl_ScaleRound(9000, 600, 254), 21260);
    // 5 * 1 / 10 is 0.5 and goes up to 1, while 0.4 goes down to 0.
    EXPECT_EQ(hbl_ScaleRound(5, 1, 10), 1) << "a half rounds up";
    EXPECT_EQ(hbl_ScaleRound(4, 1, 10), 0);
    // A zero divisor gives 0 instead of a division fault.
    EXPECT_EQ(hbl_ScaleRound(1, 1, 0), 0);
    float exact = 0;
    // 2100 * 600 / 254 is 4960.63: the result is the rounded 4961, and the last argument receives
    // the unrounded value. The fixture's A4 page uses this same pair for its width.
    EXPECT_EQ(hbl_ScaleRoundF(2100, 600, 254, &exact), 4961);
    EXPECT_NEAR(exact, 4960.63f, 0.01f);
}

}  // namespace
