// The model configuration file: model-section overrides, switches, translation and the DME section.
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/tests/model/ddd_test_support.h"
#include "platform/win32/devmode.h"
#include "settings_items/item_engine.h"

using namespace ddd_test;

namespace {

// Checks how a model configuration file turns into driver settings. The tests write text to a file
// and load it by one of two routes: the section for the model gives an override set, and the DME
// section gives a record of mapping items. They then query the result directly, or apply it to a
// zeroed devmode and settings block and read the values back through the item engine. A loaded
// set, record or comment belongs to the test, which releases it with the matching free function.
// The last test covers how the file's own path is derived from the base model's name.
constexpr size_t DEVMODE_BUFFER = 5552;
constexpr size_t SETTINGS_BLOCK = 5432;

class DmeConfig : public ::testing::Test {
protected:
    TempDir dir;
    std::u16string write_cfg(const std::string& text)
    {
        return wide(dir.write_text("MODEL.cfg", text).string());
    }
    // The path is kept in a local string so that its characters outlive the call. A test that
    // calls this twice writes to the same file name, so the set has to be loaded before the next
    // text is written.
    OverrideSet* load(const std::string& text, const char16_t* model = u"QX-M470 Colour Laser")
    {
        std::u16string path = write_cfg(text);
        return dme_LoadOverrideSet(model, path.c_str());
    }
    static LONG read(WORD func_id, const std::vector<BYTE>& devmode, const std::vector<BYTE>& block)
    {
        WORD type = 0, area = 0;
        LONG length = 0;
        ULONG_PTR value = 0;
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void. After a failure the function goes on and returns what the zeroed variables
        // hold.
        EXPECT_EQ(dma_GetValue(func_id, devmode.data(), block.data(), &type, &length, &value, &area), 0) << func_id;
        // Type 2 is read as a signed 16-bit number: a cell of 0xFFFF gives -1, not 65535. Other
        // types are taken as a whole LONG.
        return type == 2 ? static_cast<SHORT>(value & 0xFFFF) : static_cast<LONG>(value);
    }
};

// The lookup lowers the case and treats space, hyphen and slash alike as an underscore. Both
// spellings of the model thus reach qx_m470_colour_laser, while a model without a section of its
// own falls back to [default].
TEST_F(DmeConfig, ModelSectionIsFoundByItsUnderscoredName)
{
    struct Case {
        const char16_t* model;
        const char* comment;
    } cases[] = {
        {u"QX-M470 Colour Laser", "mine"},
        {u"QX M470/Colour-Laser", "mine"},
        {u"Other Model", "fallback"},
    };
    std::u16string path = write_cfg("[qx_m470_colour_laser]\nCOMMENT=mine\n[default]\nCOMMENT=fallback\n");
    for (const Case& c : cases) {
        WCHAR* comment = dme_GetComment(c.model, path.c_str());
        EXPECT_EQ(utf8(comment), c.comment) << utf8(c.model);
        std::free(comment);
    }
    // A missing file is told apart from a missing section: both loaders answer null here instead
    // of falling back.
    std::u16string absent = wide((dir.path() / "none.cfg").string());
    EXPECT_EQ(dme_LoadOverrideSet(u"x", absent.c_str()), nullptr);
    EXPECT_EQ(dme_GetComment(u"x", absent.c_str()), nullptr);
}

// Follows eight lines into four items and one switch. The items come out with the last setting
// first, so anything that walks the set by index depends on this order.
TEST_F(DmeConfig, LinesBecomeFlaggedOverridesInReverseTableOrder)
{
    OverrideSet* set = load("[default]\n"
                            "ColorMode.default=gray\n"
                            "duplex.enforced=2\nduplex.default=1\n"
                            "staple.display=dimout\n"
                            "Option_HardDisk.default=nonsense\n"
                            "JobType.display=sideways\n"
                            "SECURE_PRINT=ON\nLOG=maybe\n");
    ASSERT_NE(set, nullptr);
    struct Expect {
        WORD func_id;
        LONG value;
        // The text "nonsense" still makes an item, with value 0, but the unknown display word
        // "sideways" makes none. For duplex the enforced 2 wins over the default 1 although the
        // default comes later in the text, and the item carries the enforced flag alone.
        WORD flags;
    } expected[] = {{4099, 0, DME_DEFAULT}, {320, 0, DME_DIMOUT}, {16, 2, DME_ENFORCED}, {270, 1, DME_DEFAULT}};
    ASSERT_EQ(set->item_count, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(set->items[i].func_id, expected[i].func_id) << i;
        EXPECT_EQ(set->items[i].value, expected[i].value) << i;
        EXPECT_EQ(set->items[i].flags, expected[i].flags) << i;
    }
    // SECURE_PRINT=ON is stored as switch 2 with value 1. LOG=maybe is neither on nor off and
    // leaves no entry.
    ASSERT_EQ(set->switch_count, 1);
    EXPECT_EQ(set->switches[0].id, 2);
    EXPECT_EQ(set->switches[0].value, 1);
    dme_FreeOverrideSet(set);
}

// The numbers in the file are codes of their own and not devmode values. Duplex code 0 becomes 1
// and code 1 becomes 2, and for function 320 the codes 9 and 10 change places. A code or function
// without a translation returns false, as duplex 7 does.
TEST_F(DmeConfig, TranslationTableDecidesWhatIsWritten)
{
    struct Case {
        WORD func_id;
        LONG config;
        bool applied;
        LONG value;
    } cases[] = {{16, 1, true, 2},     {16, 0, true, 1},     {16, 7, false, 0},   {320, 9, true, 10},
                 {320, 10, true, 9},   {292, 0, true, 2},    {4359, 10, true, 10}, {4359, 5, false, 0},
                 {270, 2, true, 2},    {8, 1, false, 0},     {4129, 1, true, 1}};
    for (const Case& c : cases) {
        LONG value = 0;
        EXPECT_EQ(dme_TranslateValue(c.func_id, c.config, &value), c.applied) << c.func_id << "/" << c.config;
        // The output is compared only after a success; what a refused call leaves in it is not
        // part of the contract tested here.
        if (c.applied) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// Mode 0 writes defaults, while mode 1 leaves them alone and writes enforced values. With
// duplex.enforced=2 in mode 1 the code 2 is translated to 3, which is what dmDuplex then holds.
TEST_F(DmeConfig, ApplyingWritesTranslatedValuesByMode)
{
    struct Case {
        const char* line;
        int mode;
        LONG duplex;  // dmDuplex after applying, from 1
    } cases[] = {
        {"duplex.default=1", 0, 2},
        {"duplex.default=1", 1, 1},
        {"duplex.enforced=2\nduplex.default=0", 1, 3},
        {"duplex.default=7", 0, 1},
        {"duplex.display=dimout", 0, 1},
        {"duplex.default=0000000000000000000000000000000001", 0, 1},  // cut to 31 characters: 0
        {"duplex.default=00000000000000000000000000000001", 0, 2},    // 32 characters are taken whole
    };
    for (const Case& c : cases) {
        OverrideSet* set = load(std::string("[default]\n") + c.line + "\n");
        ASSERT_NE(set, nullptr) << c.line;
        std::vector<BYTE> devmode(DEVMODE_BUFFER), block(SETTINGS_BLOCK);
        // A zeroed devmode would hold 0 for duplex, which is not one of the expected results.
        // Starting from 1 gives the untouched cases a definite value to keep.
        LONG simplex = 1;
        ASSERT_EQ(dma_SetValue(16, devmode.data(), nullptr, 2, 2, &simplex), 0);
        // True means that the set was processed, not that something was written: it is also
        // expected for the untranslatable code 7 and for a line that merely dims the control.
        EXPECT_TRUE(dme_ApplyOverrides(set, devmode.data(), block.data(), c.mode));
        EXPECT_EQ(read(16, devmode, block), c.duplex) << c.line << " mode " << c.mode;
        dme_FreeOverrideSet(set);
    }
    EXPECT_FALSE(dme_ApplyOverrides(nullptr, nullptr, nullptr, 0));
}

// A switch that is on adds overrides that no line of the file spells out: MONOCOLOR_PRINT enforces
// functions 270 and 4129. Switched off, it adds nothing, and the explicit lines stand alone.
TEST_F(DmeConfig, SwitchesBringTheirBuiltInOverrides)
{
    OverrideSet* on = load("[default]\nMONOCOLOR_PRINT=on\n");
    ASSERT_NE(on, nullptr);
    WORD flags = 0;
    EXPECT_TRUE(dme_FindOverride(270, on, &flags));
    EXPECT_EQ(flags, DME_ENFORCED | DME_DIMOUT);
    EXPECT_TRUE(dme_IsEnforced(4129, on));
    // Starts at 99 so that the expected 0 proves a write.
    ULONG_PTR cell = 99;
    EXPECT_TRUE(dme_GetOverrideValue(4129, on, &cell, 1));
    EXPECT_EQ(cell, 0u);
    std::vector<BYTE> devmode(DEVMODE_BUFFER), block(SETTINGS_BLOCK);
    // Colour is set to 2 first, so that the 1 read back after mode 1 can only come from the
    // enforced override.
    LONG colour = 2;
    ASSERT_EQ(dma_SetValue(270, devmode.data(), nullptr, 3, 2, &colour), 0);
    EXPECT_TRUE(dme_ApplyOverrides(on, devmode.data(), block.data(), 1));
    EXPECT_EQ(read(270, devmode, block), 1);
    dme_FreeOverrideSet(on);

    OverrideSet* off = load("[default]\nMONOCOLOR_PRINT=off\nColorMode.display=dimout\n");
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(dme_FindOverride(270, off, &flags));
    EXPECT_EQ(flags, DME_DIMOUT);
    EXPECT_FALSE(dme_IsEnforced(270, off));
    // The display line gives the item a flag but no value, so the item is found while the request
    // for its value fails.
    EXPECT_FALSE(dme_GetOverrideValue(270, off, &cell, 3));
    EXPECT_FALSE(dme_FindOverride(4129, off, &flags));
    dme_FreeOverrideSet(off);
}

// One section exercises the rules together: repeated lines, the switch to Windows values, merge
// settings, field rules and the default of an item. Items are addressed by index: 1 is collate, 3
// is bin and 4 is media.
TEST_F(DmeConfig, DmeSectionTunesTheMerge)
{
    std::u16string path = write_cfg("[DME,1]\n"
                                    "bin.WindowsValue=1\n"
                                    "bin.MANUAL=40\nbin.MANUAL=41\n"
                                    "collate.COLLATE_TRUE=5\ncollate.COLLATE_TRUE=6\n"
                                    "collate.merge=2\n"
                                    "resolution.merge=0x0\n"
                                    "fields.DUPLEX=2\nfields.COPIES=1\n"
                                    "media.default=3\n"
                                    "formdb.mode=0x101\n");
    DmeRecord* dme = dme_LoadDme(path.c_str(), 1);
    ASSERT_NE(dme, nullptr);
    EXPECT_TRUE(dme_GetFormDbValue(dme));
    EXPECT_TRUE(dme_IsFormDbMode(dme));  // low 8 bits of 0x101
    const DmeItem& bin = dme->items[3];
    struct MapCase {
        int item;
        LONG value;
        LONG mapped;
    } maps[] = {{3, 11, 4}, {3, 14, 1}, {3, 40, 4}, {3, 41, 4}, {3, 7, 7}, {3, 999, 999},
                {1, 6, 1},  {1, 5, 5},  {4, 1, 1},  {4, 999, 3}};
    for (const MapCase& m : maps) {
        LONG mapped = -1;
        EXPECT_TRUE(dme_MapValue(&dme->items[m.item], m.value, &mapped));
        EXPECT_EQ(mapped, m.mapped) << m.item << ":" << m.value;
    }
    // Eight pairs more than the 20 that the bin item has without the section.
    EXPECT_EQ(bin.pair_count, 28);

    SHORT merge = 0, mode = 0;
    EXPECT_EQ(dme_GetMerge(dme, 1, &merge), 1);
    EXPECT_EQ(merge, 2);
    // The code -2 means that the item has no such setting to report, and the caller has to tell it
    // apart from the success code 1.
    EXPECT_EQ(dme_GetMerge(dme, 0, &merge), -2);
    EXPECT_EQ(dme_GetMerge(dme, 5, &merge), -2);
    EXPECT_EQ(dme_GetItemMode(dme, 5, &mode), 1);
    EXPECT_EQ(dme_GetItemMode(dme, 3, &mode), -2);

    DWORD fields = 0;
    // A field rule of 2 sets the bit and a rule of 1 clears it: DUPLEX appears although the input
    // lacks it, COPIES goes, and ORIENTATION, without a rule, passes.
    EXPECT_TRUE(dme_ApplyFieldRules(dme, DM_COPIES | DM_ORIENTATION, &fields));
    EXPECT_EQ(fields, DM_DUPLEX | DM_ORIENTATION);
    // collate merge 2: the bit stays only for values that map to 0.
    EXPECT_TRUE(dme_AdjustFields(dme, 0, 0, &fields));
    // The result is built from the input argument, here 0, and replaces the old content of the
    // variable: the ORIENTATION bit of the previous call is gone.
    EXPECT_EQ(fields, DM_DUPLEX | DM_COLLATE | DM_DEFAULTSOURCE);
    // Collate value 6 maps to 1 through the section, so the COLLATE bit is dropped.
    EXPECT_TRUE(dme_AdjustFields(dme, DM_COLLATE | DM_MEDIATYPE | DM_PRINTQUALITY, 6, &fields));
    EXPECT_EQ(fields, DM_DUPLEX | DM_DEFAULTSOURCE);
    dme_FreeDme(dme);
}

// Numbers of the section are 32-bit words: what does not fit wraps, the sign included.
TEST_F(DmeConfig, DmeNumbersWrapAsThirtyTwoBitWords)
{
    // Worked cases: 4294967297 is 2^32 + 1 and wraps to 1, while 0x80000000 negated in 32 bits is
    // itself. The value read is checked by using it as the key of a bin pair.
    const struct {
        const char* text;
        LONG value;
    } cases[] = {
        {"-0x80000000", LONG(0x80000000u)}, {"-2147483648", LONG(0x80000000u)}, {"0xFFFFFFFF", -1},
        {"-1", -1},                          {"4294967297", 1},                  {"-0x7FFFFFFF", -0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        std::u16string path = write_cfg(std::string("[DME,1]\nbin.MANUAL=") + c.text + "\n");
        DmeRecord* dme = dme_LoadDme(path.c_str(), 1);
        ASSERT_NE(dme, nullptr) << c.text;
        LONG mapped = 0;
        EXPECT_TRUE(dme_MapValue(&dme->items[3], c.value, &mapped));
        EXPECT_EQ(mapped, 4) << c.text;  // the manual feed's code
        dme_FreeDme(dme);
    }
}

// A file without the section still yields a record, filled with the built-in pairs. Null is kept
// for a file that does not exist.
TEST_F(DmeConfig, DmeBuiltInsWithoutTheSection)
{
    std::u16string path = write_cfg("[default]\nduplex.default=1\n");
    DmeRecord* dme = dme_LoadDme(path.c_str(), 1);
    ASSERT_NE(dme, nullptr);
    EXPECT_FALSE(dme_GetFormDbValue(dme));
    EXPECT_FALSE(dme_IsFormDbMode(dme));
    EXPECT_EQ(dme->items[3].pair_count, 20);
    EXPECT_EQ(dme->items[0].pair_count, 18);
    LONG mapped = 0;
    dme_MapValue(&dme->items[3], 11, &mapped);
    // Without bin.WindowsValue the source 11 stays 11; with it, the same value becomes 4.
    EXPECT_EQ(mapped, 11);
    dme_FreeDme(dme);
    std::u16string absent = wide((dir.path() / "none.cfg").string());
    EXPECT_EQ(dme_LoadDme(absent.c_str(), 1), nullptr);
    int a = 0;
    EXPECT_EQ(ext_Query(&a, &a, &a, nullptr), -1);
    EXPECT_EQ(ext_Query(&a, &a, &a, &a), -100);
}

// Maps source 11 to 4 and media 3 to 1 inside the devmode itself. Collate has no line in this
// file, and its value 1 comes out as 1.
TEST_F(DmeConfig, DevmodeValuesAreMappedInPlace)
{
    std::u16string path = write_cfg("[DME,1]\nbin.WindowsValue=1\nmedia.WindowsValue=1\n");
    DmeRecord* dme = dme_LoadDme(path.c_str(), 1);
    ASSERT_NE(dme, nullptr);
    std::vector<BYTE> devmode(DEVMODE_BUFFER), block(SETTINGS_BLOCK);
    LONG source = 11, media = 3, collate = 1;
    ASSERT_EQ(dma_SetValue(13, devmode.data(), nullptr, 2, 2, &source), 0);
    ASSERT_EQ(dma_SetValue(24, devmode.data(), nullptr, 5, 4, &media), 0);
    ASSERT_EQ(dma_SetValue(18, devmode.data(), nullptr, 2, 2, &collate), 0);
    EXPECT_EQ(dme_MapDevmodeValues(dme, devmode.data()), 1);
    EXPECT_EQ(read(13, devmode, block), 4);
    EXPECT_EQ(read(24, devmode, block), 1);
    EXPECT_EQ(read(18, devmode, block), 1);
    EXPECT_EQ(dme_MapDevmodeValues(dme, nullptr), -5);
    dme_FreeDme(dme);
}

// Guards the configuration file beside the binaries, so an edit to its model section or its
// comment has to be matched here.
TEST(DmeOurPrinter, TheShippedConfigurationLoads)
{
    std::u16string path = wide((bin_dir() / "DVCBASE.cfg").string());
    OverrideSet* set = dme_LoadOverrideSet(u"QX-M470 Colour Laser", path.c_str());
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(dme_IsEnforced(4103, set));
    ULONG_PTR cell = 0;
    EXPECT_TRUE(dme_GetOverrideValue(16, set, &cell, 2));
    EXPECT_EQ(cell, 2u);
    WCHAR* comment = dme_GetComment(u"QX-M470 Colour Laser", path.c_str());
    EXPECT_EQ(utf8(comment), "Office: two-sided by default");
    std::free(comment);
    dme_FreeOverrideSet(set);
}

}  // namespace

namespace {

// The last dot decides where .cfg goes, so family.v2.ddd keeps its v2. A base name without a dot
// gives no path.
TEST(DmeCfgPath, NamedAfterTheBaseFileInTheModuleDirectory)
{
    TempDir dir;
    struct Case {
        const char* base;
        std::string module_dir;
        std::string expected;  // empty: no configuration file
    } cases[] = {
        {"DVCBASE.DDD", "/drv/", "/drv/DVCBASE.cfg"},
        {"family.v2.ddd", "/drv/", "/drv/family.v2.cfg"},
        {"NODOT", "/drv/", ""},
        {"", "/drv/", ""},
        {"BASE.DDD", "/" + std::string(250, 'd') + "/", "/" + std::string(250, 'd') + "/BASE.cfg"},  // 260 characters
        {"BASE.DDD", "/" + std::string(251, 'd') + "/", ""},
    };
    for (const Case& c : cases) {
        json base = small_model();
        // The base model has to exist on disk for the load to succeed. When the model names no
        // base, the file is written under a name that nothing refers to.
        dir.write(c.base[0] ? c.base : "unused.ddd", ddd_writer::compile(base).file);
        json model = small_model();
        model["base"] = c.base;
        auto path = wide(dir.write("m.ddd", ddd_writer::compile(model).file).string());
        DddContext* context = ddd_NewContext();
        ASSERT_EQ(ddd_LoadModel(path.c_str(), &context->primary, &context->base), DDD_OK) << c.base;
        ddd_SetModuleDirectory(wide(c.module_dir));
        WCHAR* cfg = dme_GetCfgPath(context);
        EXPECT_EQ(utf8(cfg), c.expected) << c.base;
        std::free(cfg);
        ddd_CloseContext(context);
    }
    // Clearing the setting restores the default directory and keeps the last case's directory from
    // reaching later tests.
    ddd_SetModuleDirectory(u"");
    // Without a setting, the directory is the one of the module that holds the code.
    std::u16string own = ddd_GetModuleDirectory();
    ASSERT_FALSE(own.empty());
    // The separator at the end matters, because the file name is joined straight onto the
    // directory.
    EXPECT_TRUE(own.back() == u'\\' || own.back() == u'/');
}

}  // namespace
