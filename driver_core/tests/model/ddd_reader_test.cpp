// The model-data reader on small files built in the test: header, strings, values, directory, errors.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_core/tests/model/ddd_test_support.h"

using namespace ddd_test;
using ddd_writer::Bytes;

namespace {

// Builds small models in memory, writes them to a temporary directory and checks what the reader
// makes of them, down to files that are cut short or point past their end. A test edits the JSON
// from small_model, ddd_writer::compile turns it into bytes, write_model stores them, and opening
// a Model loads them; records are then asked for by position or id. The module directory and the
// published version are not held by the fixture, so tests that depend on them set them up
// themselves. The last parts cover grey conversion, the mapping of function ids and the trace
// lines left by failures.
class DddReader : public ::testing::Test {
protected:
    // A member, so each test gets a directory of its own and file names can repeat between tests.
    TempDir dir;
    std::filesystem::path write_model(const json& model, const std::string& name = "m.ddd")
    {
        // Loops call this with the default name again and again, so each case replaces the file of
        // the one before.
        return dir.write(name, ddd_writer::compile(model).file);
    }
};

// The first number fills the top byte, the second the next one and the third the low 16 bits.
// Hence 255, 255 and 65535 are the largest values that fit.
TEST(DddVersion, PacksTheThreeNumbers)
{
    EXPECT_EQ(ddd_PackVersion(1, 2, 3), 0x01020003u);
    EXPECT_EQ(ddd_PackVersion(255, 255, 65535), 0xFFFFFFFFu);
}

TEST_F(DddReader, VersionTextIsParsedAndBounded)
{
    // The numbers are taken after the colon, and the separators between them need not be dots.
    // "1.20.305" packs to 0x01140131, since 20 is 0x14 and 305 is 0x0131. Text without a colon,
    // with fewer than three numbers, or with a number too large for its place must be refused.
    struct Case {
        const char* text;
        WORD code;
        DWORD packed;
    } cases[] = {
        {"data:1.2.3", DDD_OK, 0x01020003},
        {"any text:1.20.305", DDD_OK, 0x01140131},
        {"x:255.255.65535", DDD_OK, 0xFFFFFFFF},
        {"x:1-2_3", DDD_OK, 0x01020003},
        {"x:256.0.0", DDD_BAD, 0},
        {"x:1.256.0", DDD_BAD, 0},
        {"x:1.2.65536", DDD_BAD, 0},
        {"x:1.2", DDD_BAD, 0},
        {"x:1.2.", DDD_BAD, 0},
        {"1.2.3", DDD_BAD, 0},
        {"", DDD_BAD, 0},
    };
    for (const Case& c : cases) {
        json model = small_model();
        model["version"] = c.text;
        Model m(write_model(model));
        EXPECT_EQ(m.code, c.code) << c.text;
        // A refused file must also leave the image marked as not loaded, so both the code and the
        // image are checked.
        if (c.code == DDD_OK)
            EXPECT_EQ(m.primary.packed_version, c.packed) << c.text;
        else
            EXPECT_EQ(m.primary.loaded, 0u) << c.text;
    }
}

// The four version bytes are read with the highest first: 0x15, 0xFF gives 21 * 256 + 255 = 5631.
// The last case sets the first byte too, which shows that the full 32 bits are used.
TEST_F(DddReader, FormatVersionIsBigEndianAndPublished)
{
    struct Case {
        BYTE bytes[4];
        DWORD version;
    } cases[] = {{{0, 0, 0x15, 0xFF}, 5631}, {{0, 0, 0x16, 0x00}, 5632}, {{0x01, 0, 0, 0x02}, 0x01000002}};
    for (const Case& c : cases) {
        // The file is compiled anew for each case and the version bytes are then overwritten in
        // place, which reaches values without going through the writer.
        Bytes file = ddd_writer::compile(small_model()).file;
        std::memcpy(&file[DDD_FORMAT_OFFSET], c.bytes, 4);
        Model m(dir.write("f.ddd", file));
        ASSERT_EQ(m.code, DDD_OK);
        EXPECT_EQ(m.primary.format_version, c.version);
        // The published version follows the file loaded last, so it must change with each round.
        EXPECT_EQ(ddd_GetPublishedVersion(), c.version);
    }
}

TEST_F(DddReader, OnlyTheDddExtensionLoads)
{
    // The same good bytes are written under each name, so a difference in the result can come from
    // the name alone. Case is ignored, and the last extension decides: "x.DDD.bak" is refused.
    Bytes file = ddd_writer::compile(small_model()).file;
    struct Case {
        const char* name;
        WORD code;
    } cases[] = {{"x.ddd", DDD_OK}, {"x.DDD", DDD_OK}, {"x.dDd", DDD_OK}, {"x.DDD.bak", DDD_BAD},
                 {"x", DDD_BAD},    {"x.dd", DDD_BAD}, {"x.dddd", DDD_BAD}};
    for (const Case& c : cases) {
        Model m(dir.write(c.name, file));
        EXPECT_EQ(m.code, c.code) << c.name;
    }
    // The extension is right here, so this tests the absent file and not the name check.
    Model missing(dir.path() / "absent.ddd");
    EXPECT_EQ(missing.code, DDD_BAD);
}

TEST_F(DddReader, HeaderRecordCarriesTheTexts)
{
    json model = small_model();
    model["description"] = "Caf\u00e9 model";
    model["base"] = "";
    Model m(write_model(model));
    ASSERT_EQ(m.code, DDD_OK);
    DddHeaderRecord* header = nullptr;
    ASSERT_EQ(ddd_ReadHeader(&m.primary, &header), DDD_OK);
    EXPECT_EQ(utf8(header->description.text), "Caf\u00e9 model");
    EXPECT_EQ(utf8(header->model_name.text), "Test Model");
    // The full text is kept, including the part before the colon, next to the numbers parsed from
    // it.
    EXPECT_EQ(utf8(header->version_text.text), "test data:1.2.3");
    EXPECT_EQ(header->major, 1u);
    EXPECT_EQ(header->build, 3u);
    EXPECT_EQ(header->format_version, 5632u);
    // The header is an allocated record like the others and is freed through its head; the call
    // also sets the caller's pointer to null.
    DddRecord* r = &header->head;
    EXPECT_TRUE(ddd_FreeRecordByKind(&r, -1));
    EXPECT_EQ(r, nullptr);
}

TEST_F(DddReader, ShortFileIsRefused)
{
    Bytes file = ddd_writer::compile(small_model()).file;
    // Cuts a file that would otherwise load, so its length is the sole reason for the refusal.
    file.resize(200);
    Model m(dir.write("s.ddd", file));
    EXPECT_EQ(m.code, DDD_BAD);
    EXPECT_EQ(m.primary.loaded, 0u);
}

// Gives both pairs of the size the same width and height, which is enough for tests that need some
// size to refer to or tell records apart by id.
json size_record(int id, int w, int h)
{
    return json{{"id", id}, {"a", {w, h}}, {"b", {w, h}}};
}

TEST_F(DddReader, BaseEntryWithoutBaseFileFails)
{
    json model = small_model();
    // Record 1 is stored in the file itself, while record 2 is said to lie in a base file that
    // isn't loaded.
    model["records"]["17"] = json::array({size_record(1, 10, 20), {{"id", 2}, {"from_base", true}, {"base_offset", 300}}});
    Model m(write_model(model));
    // Loading succeeds, because the entry isn't followed until its record is asked for.
    ASSERT_EQ(m.code, DDD_OK);
    EXPECT_EQ(m.base.loaded, 0u);
    Record ok, bad;
    // The entry stored in the file stays readable; the unusable one beside it affects itself
    // alone.
    EXPECT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 17, 1, 0, &ok.r), DDD_OK);
    EXPECT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 17, 2, 0, &bad.r), DDD_BAD);
    EXPECT_EQ(bad.r, nullptr);
}

TEST_F(DddReader, BaseFileIsChainedFromTheSameDirectory)
{
    // Uses another format version than the primary's 5632, so the checks below can tell the two
    // images apart.
    json base = small_model(1024);
    base["records"]["17"] = json::array({size_record(5, 111, 222)});
    ddd_writer::Output compiled_base = ddd_writer::compile(base);
    dir.write("BASE.DDD", compiled_base.file);
    json model = small_model();
    model["base"] = "BASE.DDD";
    model["records"]["17"] = json::array({{{"id", 5}, {"from_base", true}}});
    // The base must be compiled first, because the primary's entry for record 5 needs the offset
    // the record got there.
    dir.write("m.ddd", ddd_writer::compile(model, &compiled_base.offsets).file);

    Model m(dir.path() / "m.ddd");
    ASSERT_EQ(m.code, DDD_OK);
    ASSERT_EQ(m.base.loaded, 1u);
    EXPECT_EQ(m.base.format_version, 1024u);
    EXPECT_EQ(m.base.source, DDD_SOURCE_BASE);
    Record r;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 17, 1, &r.r), DDD_OK);
    EXPECT_EQ(r.r->source, DDD_SOURCE_BASE);
    // The record refers to the image of the file it lies in. Questions that depend on the version
    // are answered from that image, so this must be the base and not the primary.
    EXPECT_EQ(r.r->image, &m.base);
    EXPECT_EQ(r.as<DddSizeRangeRecord>()->pair_a.height, 222);
}

TEST_F(DddReader, BrokenBaseFailsTheWholeLoad)
{
    // Two ways for the base to fail: the file is absent, or it exists but its version text has two
    // numbers where three are needed.
    struct Case {
        const char* base_name;
        bool write_base;
        const char* version;
    } cases[] = {{"MISSING.DDD", false, "b:1.0.0"}, {"BASE.DDD", true, "b:1.0"}};
    for (const Case& c : cases) {
        if (c.write_base) {
            json base = small_model();
            base["version"] = c.version;
            dir.write(c.base_name, ddd_writer::compile(base).file);
        }
        json model = small_model();
        model["base"] = c.base_name;
        Model m(write_model(model));
        EXPECT_EQ(m.code, DDD_BAD) << c.base_name;
        // The primary would have loaded on its own, yet it has to be given up too, so callers
        // don't see a model with half of its records out of reach.
        EXPECT_EQ(m.primary.loaded, 0u);
        EXPECT_EQ(m.base.loaded, 0u);
    }
}

TEST_F(DddReader, BaseNamingItselfIsLoadedOnce)
{
    // Only the primary's header names a base, so a file that names itself cannot loop.
    json model = small_model();
    model["base"] = "self.ddd";
    write_model(model, "self.ddd");
    Model m(dir.path() / "self.ddd");
    ASSERT_EQ(m.code, DDD_OK);
    EXPECT_EQ(m.base.loaded, 1u);
}

// Builds a model whose kind 12 record 1 carries the given stored string bytes as its
// skipped field is not a string; use kind 10 names instead through a paper with sizes.
json paper_model(const json& name)
{
    json model = small_model();
    // The paper below refers to size 1 three times, so this record must be there for the paper to
    // be read.
    model["records"]["17"] = json::array({size_record(1, 2100, 2970)});
    model["records"]["10"] = json::array({{{"id", 9}, {"name", name}, {"size", 1}, {"size3", 1}, {"margins", 1}}});
    return model;
}

std::string paper_name(const std::filesystem::path& path)
{
    Model m(path);
    EXPECT_EQ(m.code, DDD_OK);
    Record r;
    EXPECT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 10, 9, 0, &r.r), DDD_OK);
    return r.r ? utf8(ddd_GetRecordText(r.r)) : "<none>";
}

// Each stored byte is the complement of the character: 0xBE gives 0x41, "A", and 0xBD gives 0x42,
// "B". The closing zero is therefore stored as 0xFF, and it may be left out when the string fills
// its field.
TEST_F(DddReader, PlainStringsAreInvertedAnsi)
{
    struct Case {
        const char* hex;
        const char* text;
    } cases[] = {
        {"BEBDFF", "AB"},
        {"BEBD", "AB"},
        {"BEBDFFBEBD", "AB"},  // ends at the first zero
        {"BEFFFF0100", "A"},    // five bytes ending in 0: not a reference
        {"3C", "\u00c3"},       // 0xC3 in the ANSI code page
        {"7F", "\u20ac"},       // 0x80 is the euro sign
    };
    for (const Case& c : cases)
        EXPECT_EQ(paper_name(write_model(paper_model({{"hex", c.hex}}))), c.text) << c.hex;
}

TEST_F(DddReader, ResourceReferencesReadTheModuleStrings)
{
    dir.write_strings("RES1.STR", {{"100", "From module one"}});
    dir.write_strings("RES2.STR", {{"7", "From module two"}});
    // Set before the models are opened, so the two string files written above can be found.
    ddd_SetModuleDirectory(wide(dir.path().string()));
    struct Case {
        json name;
        const char* text;
    } cases[] = {
        {{{"res", {1, 100}}, {"text", "fallback"}}, "From module one"},
        {{{"res", {2, 7}}, {"text", "fallback"}}, "From module two"},
        {{{"res", {1, 555}}, {"text", "fallback"}}, ""},           // the module lacks the id
        {{{"res", {3, 1}}, {"text", "fallback"}}, "fallback"},     // no such module
        {{{"res", {0, 100}}, {"text", "fallback"}}, "fallback"},   // module 0 is no reference
        {{{"res", {1, 0}}, {"text", "fallback"}}, "fallback"},     // string id 0 is no reference
    };
    for (const Case& c : cases) {
        json model = paper_model(c.name);
        // The order of the names gives the modules their numbers: RES1.STR is 1 and RES2.STR is 2,
        // which makes module 3 in the cases above unknown.
        model["info"]["35"] = json::array({"RES1.STR", "RES2.STR"});
        EXPECT_EQ(paper_name(write_model(model)), c.text) << c.name.dump();
    }
}

TEST_F(DddReader, MissingFirstModuleDisablesReferencesForGood)
{
    ddd_SetModuleDirectory(wide(dir.path().string()));
    json model = small_model();
    // The first module has no file, while the second one exists and holds the string the second
    // record asks for.
    model["info"]["35"] = json::array({"NOPE.STR", "RES2.STR"});
    dir.write_strings("RES2.STR", {{"7", "From module two"}});
    model["records"]["17"] = json::array({size_record(1, 1, 1)});
    model["records"]["10"] = json::array(
        {{{"id", 1}, {"name", {{"res", {1, 5}}, {"text", "one"}}}, {"size", 1}, {"size3", 1}, {"margins", 1}},
         {{"id", 2}, {"name", {{"res", {2, 7}}, {"text", "two"}}}, {"size", 1}, {"size3", 1}, {"margins", 1}}});
    Model m(write_model(model));
    ASSERT_EQ(m.code, DDD_OK);
    Record first, second;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 10, 1, &first.r), DDD_OK);
    EXPECT_EQ(utf8(ddd_GetRecordText(first.r)), "one");
    // The switch belongs to the image's string state, so it applies to the records read afterwards
    // as well.
    EXPECT_EQ(m.primary.strings->resources_enabled, 0u);
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 10, 2, &second.r), DDD_OK);
    // Without the switch this would read "From module two", since that module and its string 7 are
    // both there. The plain text shows that references stay off.
    EXPECT_EQ(utf8(ddd_GetRecordText(second.r)), "two");
}

TEST_F(DddReader, ModuleNamesWithADirectoryPartAreRefused)
{
    // A module name must not lead out of the driver directory.
    std::filesystem::create_directories(dir.path() / "sub");
    dir.write_strings("sub/RES.STR", {{"5", "escaped"}});
    dir.write_strings("RES.STR", {{"5", "inside"}});
    // The module directory is "sub", so the other RES.STR, with the text "inside", lies one level
    // above it.
    ddd_SetModuleDirectory(wide((dir.path() / "sub").string()));
    for (const char* name : {"../RES.STR", "..\\RES.STR", "C:RES.STR"}) {
        json model = paper_model({{"res", {2, 5}}, {"text", "plain"}});
        // The name under test is put second and a good module first. A missing first module would
        // turn references off altogether, and the test would pass for the wrong reason.
        model["info"]["35"] = json::array({"RES.STR", name});
        EXPECT_EQ(paper_name(write_model(model)), "plain") << name;
    }
    json model = paper_model({{"res", {1, 5}}, {"text", "plain"}});
    model["info"]["35"] = json::array({"RES.STR"});
    EXPECT_EQ(paper_name(write_model(model)), "escaped");  // the plain name is found in the module directory
}

// One option of kind 14 whose value is given by the caller, either as a number or text for the
// writer to encode or as raw hex.
json option_model(const json& value)
{
    json model = small_model();
    model["records"]["14"] = json::array({{{"id", 1}, {"name", "o"}, {"value", value}}});
    return model;
}

// Checks how stored values look once read. Type 1 becomes a 32-bit 0 or 1, so the stored byte 02
// reads as 1; types 4 and 10 are 32 bits wide with their sign kept; a type without a value has
// length 0 and no data.
TEST_F(DddReader, TypedValuesBecomeTheirMemoryForm)
{
    struct Case {
        json value;
        WORD type;
        DWORD length;
        LONG word;  // for 32-bit forms
    } cases[] = {
        {{{"type", 1}, {"hex", "02"}}, 1, 4, 1},
        {{{"type", 1}, {"hex", "00"}}, 1, 4, 0},
        {{{"type", 10}, {"value", -5}}, 10, 4, -5},
        {{{"type", 4}, {"value", 70000}}, 4, 4, 70000},
        {{{"type", 3}}, 3, 0, 0},
    };
    for (const Case& c : cases) {
        Model m(write_model(option_model(c.value)));
        ASSERT_EQ(m.code, DDD_OK);
        Record r;
        ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 14, 1, &r.r), DDD_OK) << c.value.dump();
        const DddValue& v = r.as<DddOptionRecord>()->value;
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.length, c.length);
        if (c.length == 4) {
            LONG word;
            // Copied out byte by byte, since the data need not be aligned for a 32-bit read.
            std::memcpy(&word, v.data, 4);
            EXPECT_EQ(word, c.word) << c.value.dump();
        } else {
            EXPECT_EQ(v.data, nullptr);
        }
    }
}

// The two cases differ by pointer: an empty text points to a closing zero, a missing one is null.
// Code that needs to know whether a value was given has to test the pointer and not the text's
// length.
TEST_F(DddReader, AnEmptyTextIsAValueAndAMissingOneIsNone)
{
    struct Case {
        json value;
        const char16_t* text;  // nullptr: no value
    } cases[] = {
        {{{"type", 6}, {"value", "Document"}}, u"Document"},
        {{{"type", 6}, {"value", ""}}, u""},
        {{{"type", 6}}, nullptr},
    };
    for (const Case& c : cases) {
        Model m(write_model(option_model(c.value)));
        ASSERT_EQ(m.code, DDD_OK);
        Record r;
        ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 14, 1, &r.r), DDD_OK) << c.value.dump();
        const DddValue& v = r.as<DddOptionRecord>()->value;
        EXPECT_EQ(v.type, 6);
        if (c.text == nullptr) {
            EXPECT_EQ(v.data, nullptr) << c.value.dump();
            continue;
        }
        ASSERT_NE(v.data, nullptr) << c.value.dump();
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(v.data)), c.text) << c.value.dump();
    }
}

TEST_F(DddReader, MalformedTypedValuesFail)
{
    // Each value has the wrong number of bytes for its type: two for type 1, and one for types 10
    // and 128.
    for (json value : {json{{"type", 1}, {"hex", "0101"}}, json{{"type", 10}, {"hex", "01"}}, json{{"type", 128}, {"hex", "01"}}}) {
        Model m(write_model(option_model(value)));
        Record r;
        EXPECT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 14, 1, &r.r), DDD_BAD) << value.dump();
        // After a failure the caller's pointer is still null, so there is no half-read record to
        // free.
        EXPECT_EQ(r.r, nullptr);
    }
}

TEST_F(DddReader, LongTypedEntriesKeepAllTheirBytes)
{
    // A 92-byte font in a preset entry has no room inline; it must survive whole.
    json font = {{"type", 9}, {"font", {{"height", -40}, {"face", "Arial"}}}};
    json model = small_model();
    model["records"]["21"] = json::array(
        {{{"id", 1}, {"name", "p"}, {"entries", {{{"func", 305}, {"value", font}}, {{"func", 7}, {"value", {{"type", 2}, {"value", 2}}}},
                                                   {{"func", 1811}, {"value", {{"type", 6}}}}}}}});
    Model m(write_model(model));
    Record r;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 21, 1, &r.r), DDD_OK);
    SHORT func = 0;
    DWORD length = 0;
    WORD type = 0;
    const void* value = nullptr;
    // Entries are counted from 1 in the order of the source. The font comes first, followed by a
    // short number, which shows that the long entry didn't disturb the one after it.
    ASSERT_EQ(ddd_GetPresetEntry(r.r, 1, &func, &length, &type, &value), DDD_OK);
    EXPECT_EQ(func, 305);
    EXPECT_EQ(type, 9);
    // Fatal, because the comparison below reads 92 bytes from the value.
    ASSERT_EQ(length, 92u);
    Bytes expected = ddd_writer::font_bytes(font["font"]);
    EXPECT_EQ(std::memcmp(value, expected.data(), 92), 0);
    ASSERT_EQ(ddd_GetPresetEntry(r.r, 2, &func, &length, &type, &value), DDD_OK);
    EXPECT_EQ(*static_cast<const SHORT*>(value), 2);
    // A text entry without a value has none.
    ASSERT_EQ(ddd_GetPresetEntry(r.r, 3, &func, &length, &type, &value), DDD_OK);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(value, nullptr);
    // There are three entries, so the fourth is absent, in contrast to the third, which exists but
    // has no value.
    EXPECT_EQ(ddd_GetPresetEntry(r.r, 4, &func, &length, &type, &value), DDD_ABSENT);
}

TEST_F(DddReader, DirectoryLookupsAnswerAbsentOrBad)
{
    json model = small_model();
    // The id is 4 and the position 1, so a lookup that mixed up the two would fail.
    model["records"]["17"] = json::array({size_record(4, 1, 2)});
    model["records"]["4"] = json::array({{{"id", 300}, {"name", "s"}, {"default", 0}, {"items", {1}}}});
    model["records"]["14"] = json::array({{{"id", 1}, {"name", "o"}}});
    Model m(write_model(model));
    ASSERT_EQ(m.code, DDD_OK);
    struct Case {
        // For lookups by position, id holds the position and child is unused. Position 0 is
        // malformed because counting starts at 1; positions past the end and kinds without records
        // are absent. Asking for a child of kind 17, which has no item list, is malformed too.
        WORD kind, id, child;
        bool by_index;
        WORD code;
    } cases[] = {
        {17, 0, 0, true, DDD_BAD},       {17, 1, 0, true, DDD_OK},      {17, 2, 0, true, DDD_ABSENT},
        {10, 1, 0, true, DDD_ABSENT},    {1, 1, 0, true, DDD_ABSENT},   {2, 1, 0, true, DDD_ABSENT},
        {24, 1, 0, true, DDD_ABSENT},    {17, 4, 0, false, DDD_OK},     {17, 5, 0, false, DDD_ABSENT},
        {4, 300, 1, false, DDD_OK},      {4, 300, 2, false, DDD_ABSENT}, {17, 4, 1, false, DDD_BAD},
    };
    for (const Case& c : cases) {
        Record r;
        WORD code = c.by_index ? ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, c.kind, c.id, &r.r)
                               : ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, c.kind, c.id, c.child, &r.r);
        EXPECT_EQ(code, c.code) << c.kind << "/" << c.id << "/" << c.child;
        // The pointer must be set exactly when the lookup succeeds.
        EXPECT_EQ(r.r != nullptr, c.code == DDD_OK);
    }
    EXPECT_EQ(ddd_GetRecordCount(&m.primary, 17), 1);
    EXPECT_EQ(ddd_GetRecordCount(&m.primary, 10), 0);
    EXPECT_EQ(ddd_GetRecordCount(&m.primary, 1), 0);

    Record setting, child;
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 4, 300, 0, &setting.r), DDD_OK);
    WORD kind = 0;
    // The setting has one item and a default of 0. The call with 1 as its second argument finds
    // nothing to return; with 0 there, the position given after the setting counts: 0 is
    // malformed, 1 is the option and 2 lies past the end.
    EXPECT_EQ(ddd_GetListChild(DDD_FULL, 1, &m.primary, &m.base, setting.r, 0, &child.r, &kind), DDD_ABSENT);
    EXPECT_EQ(ddd_GetListChild(DDD_FULL, 0, &m.primary, &m.base, setting.r, 0, &child.r, &kind), DDD_BAD);
    EXPECT_EQ(ddd_GetListChild(DDD_FULL, 0, &m.primary, &m.base, setting.r, 2, &child.r, &kind), DDD_ABSENT);
    EXPECT_EQ(ddd_GetListChild(DDD_FULL, 0, &m.primary, &m.base, setting.r, 1, &child.r, &kind), DDD_OK);
    EXPECT_EQ(kind, 14);
    // A zeroed image has no directory, and its count must be 0 without touching any data.
    DddImage empty{};
    EXPECT_EQ(ddd_GetRecordCount(&empty, 17), 0);
}

// A choice with both a byte and a second text, written in the requested format version.
json choice_model(unsigned format)
{
    json model = small_model(format);
    model["records"]["19"] = json::array({{{"id", 1}, {"name", "c"}, {"byte", 9}, {"text2", "second"}}});
    return model;
}

// Kind 19 is readable from version 512 on, and its second text from 1024 on. Each limit is tried
// at its value and one below it.
TEST_F(DddReader, NamedChoicesDependOnTheFormatVersion)
{
    struct Case {
        unsigned format;
        WORD code;
        const char* second;
    } cases[] = {{511, DDD_BAD, ""}, {512, DDD_OK, ""}, {1023, DDD_OK, ""}, {1024, DDD_OK, "second"}};
    for (const Case& c : cases) {
        Model m(write_model(choice_model(c.format)));
        Record r;
        EXPECT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 19, 1, &r.r), c.code) << c.format;
        if (c.code != DDD_OK)
            continue;
        EXPECT_EQ(utf8(r.as<DddChoiceRecord>()->second_text.text), c.second);
        WORD b = 0;
        EXPECT_EQ(ddd_GetNamedChoiceByte(r.r, &b), DDD_OK);
        EXPECT_EQ(b, 9);
    }
}

TEST_F(DddReader, PicturesOfOtherKindsReadOnlyInShortMode)
{
    json model = small_model();
    // Record 1 has a picture kind without a bitmap to decode, and record 2 is an ordinary bitmap
    // that must stay readable beside it.
    model["records"]["12"] = json::array({{{"id", 1}, {"picture_kind", 3}, {"bitmap", "00"}},
                                          {{"id", 2}, {"picture_kind", 1}, {"bitmap", {{"width", 2}, {"height", 2}}}}});
    Model m(write_model(model));
    Record short_read, full_read, bitmap;
    EXPECT_EQ(ddd_GetRecordById(DDD_SHORT, &m.primary, &m.base, 12, 1, 0, &short_read.r), DDD_OK);
    EXPECT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 12, 1, 0, &full_read.r), DDD_BAD);
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 12, 2, 0, &bitmap.r), DDD_OK);
    auto* picture = bitmap.as<DddPictureRecord>();
    // Two pixels of three bytes make 6, padded to 8 per row, so two rows after the 40-byte header
    // give 56 bytes.
    ASSERT_EQ(picture->bitmap_size, 40u + 8u * 2);  // the file header is dropped
    EXPECT_EQ(picture->bitmap[0], 40);
}

TEST_F(DddReader, PictureRectanglesArePaintedFromTheTopLeftCorner)
{
    json model = small_model();
    // 3 x 2 pixels of blue, the top row's middle pixel red and the bottom-right one green.
    json bitmap = {{"width", 3}, {"height", 2}, {"rgb", 0x0000FF},
                   {"rects", {{1, 0, 1, 1, 0xFF0000}, {2, 1, 1, 1, 0x00FF00}}}};
    model["records"]["12"] = json::array({{{"id", 2}, {"picture_kind", 1}, {"bitmap", bitmap}}});
    Model m(write_model(model));
    Record bitmap_read;
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 12, 2, 0, &bitmap_read.r), DDD_OK);
    auto* picture = bitmap_read.as<DddPictureRecord>();
    // Three pixels take 9 bytes and are padded to 12 per row, which is why the top row starts 12
    // bytes after the bottom one below.
    ASSERT_EQ(picture->bitmap_size, 40u + 12u * 2);
    const BYTE* rows = picture->bitmap + 40;  // bottom row first, each pixel blue, green, red
    const std::vector<BYTE> bottom(rows, rows + 9), top(rows + 12, rows + 21);
    // The green rectangle at column 2 of the lower row must be the third pixel here: blue, blue,
    // green. The top row has its red pixel in the middle, stored as 0, 0, 255.
    EXPECT_EQ(bottom, (std::vector<BYTE>{255, 0, 0, 255, 0, 0, 0, 255, 0}));
    EXPECT_EQ(top, (std::vector<BYTE>{255, 0, 0, 0, 0, 255, 255, 0, 0}));
}

TEST_F(DddReader, DataTablesExpand)
{
    json model = small_model();
    model["records"]["20"] = json::array({{{"id", 1}, {"type", 1}, {"size", 1}, {"elements", {0, 7, 0}}},
                                          {{"id", 2}, {"type", 10}, {"size", 4}, {"elements", {600, -1}}},
                                          {{"id", 3}, {"type", 3}, {"size", 2}, {"elements", {5, 6}}},
                                          {{"id", 4}, {"type", 10}, {"size", 4}, {"elements", json::array()}}});
    // A rule whose term holds a reference to a table, type 128, in place of a value. The table's
    // number also serves as the rule's id.
    auto rule = [](int table) {
        return json{{"id", table}, {"term", {{"func", 15}, {"value", {{"type", 128}, {"table", table}}}}}};
    };
    // Rules 1 to 4 stand at the position equal to their table's number; the fifth refers to table
    // 9, which doesn't exist.
    model["records"]["7"] = json::array({rule(1), rule(2), rule(3), rule(4), rule(9)});
    Model m(write_model(model));
    ASSERT_EQ(m.code, DDD_OK);
    struct Case {
        WORD position;
        WORD code;
        WORD type;
        std::vector<LONG> words;
    } cases[] = {{1, DDD_OK, 1, {0, 1, 0}}, {2, DDD_OK, 10, {600, -1}}, {4, DDD_OK, 10, {}}, {5, DDD_ABSENT, 128, {}}};
    for (const Case& c : cases) {
        Record r;
        ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 7, c.position, &r.r), DDD_OK);
        DddElement& term = r.as<DddRuleRecord>()->term;
        // Expands the table into the term itself: on success its type changes from 128 to that of
        // the elements, and value_count tells how many there are.
        EXPECT_EQ(ddd_LoadTableData(&m.primary, &term), c.code) << c.position;
        EXPECT_EQ(term.value.type, c.type);
        if (c.code != DDD_OK)
            continue;
        ASSERT_EQ(term.value_count, c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(static_cast<const LONG*>(term.value.data)[i], c.words[i]);
    }
    // Raw tables point into the image.
    Record raw;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 7, 3, &raw.r), DDD_OK);
    DddElement& term = raw.as<DddRuleRecord>()->term;
    ASSERT_EQ(ddd_LoadTableData(&m.primary, &term), DDD_OK);
    // Not owned means that the data lies in the image and must not be freed with the term. It can
    // be used just as long as the image is loaded.
    EXPECT_EQ(term.value.owned, 0u);
    EXPECT_EQ(term.value.element_size, 2);
    // The elements 5 and 6 take two bytes each, low byte first, so byte 2 is the low byte of the
    // 6.
    EXPECT_EQ(static_cast<const BYTE*>(term.value.data)[2], 6);
    // A second expansion has nothing left to do.
    EXPECT_EQ(ddd_LoadTableData(&m.primary, &term), DDD_OK);
}

TEST_F(DddReader, FieldsAreGatedByTheHoldingFilesVersion)
{
    // Two models of different versions loaded together: each record answers by its own file.
    auto paper_file = [&](unsigned format, const char* name) {
        json model = paper_model("p");
        model["format"] = format;
        // The flags are given to both files, though the older format has no place for them.
        model["records"]["10"][0]["flags"] = 77;
        return write_model(model, name);
    };
    Model newer(paper_file(1280, "new.ddd"));
    Model older(paper_file(1024, "old.ddd"));
    // The older file was loaded last, so the published version is now 1024. If the getter went by
    // that number, it would refuse the flags of the newer record below.
    ASSERT_EQ(ddd_GetPublishedVersion(), 1024u);
    Record a, b;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &newer.primary, &newer.base, 10, 1, &a.r), DDD_OK);
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &older.primary, &older.base, 10, 1, &b.r), DDD_OK);
    WORD flags = 0;
    EXPECT_EQ(ddd_GetVersionedField(a.r, &flags), DDD_OK);
    EXPECT_EQ(flags, 77);
    // A known value, to show that a refused call leaves the output as it was.
    flags = 5;
    EXPECT_EQ(ddd_GetVersionedField(b.r, &flags), DDD_BAD);
    EXPECT_EQ(flags, 5);
}

TEST_F(DddReader, ASettingNamesItsListKindAfterItsFields)
{
    // The kind is a byte past the fields the format knows, found by the record's stored length;
    // a record without it answers 0, also in a file too old for the second text.
    struct Case {
        unsigned format;
        json kind;
        WORD expected;
    } cases[] = {{5632, 4, 4}, {5632, 6, 6}, {5632, json(), 0}, {1023, 6, 6}, {1023, json(), 0}};
    for (const Case& c : cases) {
        json model = small_model(c.format);
        json setting = {{"id", 1863}, {"name", "w"}, {"value_type", 3}, {"default", 1}, {"items", {1}}, {"text2", "t"}};
        // Left out of the JSON when the case has no kind, so that the stored record ends before
        // that byte.
        if (!c.kind.is_null())
            setting["list_kind"] = c.kind;
        model["records"]["4"] = json::array({setting});
        model["records"]["14"] = json::array({{{"id", 1}, {"name", "o"}, {"value", {{"type", 3}, {"value", 5}}}}});
        Model m(write_model(model));
        ASSERT_EQ(m.code, DDD_OK);
        Record r;
        ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 4, 1863, 0, &r.r), DDD_OK) << c.format;
        auto* read = r.as<DddSettingRecord>();
        EXPECT_EQ(read->list_kind, c.expected) << c.format;
        // The second text belongs to version 1024 and later; in a file of version 1023 it reads as
        // empty while the list kind after it is still found.
        EXPECT_EQ(utf8(read->second_text.text), c.format >= 1024 ? "t" : "") << c.format;
        ASSERT_EQ(read->items.count, 1u);
    }
}

TEST_F(DddReader, EveryTruncationFailsCleanly)
{
    // A file cut anywhere must load or fail with a code, and reading its records must never
    // run past the data.
    json model = paper_model({{"res", {1, 3}}, {"text", "A4"}});
    // The model mixes a resource reference, info items, a text value and links between records, so
    // the cuts fall into many sorts of data.
    model["info"]["35"] = json::array({"R.STR"});
    model["info"]["13"] = "profile.icm";
    model["records"]["4"] = json::array({{{"id", 8}, {"name", "s"}, {"default", 1}, {"items", {1}}, {"text2", "t"}}});
    model["records"]["14"] = json::array({{{"id", 1}, {"name", "o"}, {"target_kind", 10}, {"target", 9}, {"value", {{"type", 6}, {"value", "text"}}}}});
    Bytes full = ddd_writer::compile(model).file;
    int loaded = 0;
    // Tries each length from 0 to one byte less than the full file.
    for (size_t size = 0; size < full.size(); ++size) {
        Bytes cut(full.begin(), full.begin() + size);
        Model m(dir.write("cut.ddd", cut));
        if (m.code != DDD_OK) {
            EXPECT_EQ(m.code, DDD_BAD);
            continue;
        }
        ++loaded;
        // The model holds one record of each of these kinds, so position 1 is valid in the whole
        // file and a failure comes from the cut.
        for (WORD kind : {4, 10, 14, 17}) {
            Record r;
            WORD code = ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, kind, 1, &r.r);
            // The option item is the last record of the file: any cut damages it.
            if (kind == 14)
                EXPECT_TRUE(code == DDD_BAD || code == DDD_ABSENT) << size;
            else
                EXPECT_TRUE(code == DDD_OK || code == DDD_BAD || code == DDD_ABSENT) << size << " kind " << kind;
        }
        WCHAR* text = nullptr;
        WORD code = ddd_GetSettingItemText(&m.primary, &m.base, 4, 8, 1, &text);
        // The text must be set exactly when the call succeeds. A non-null text with an error code
        // would leave the caller with a block it doesn't know it owns.
        EXPECT_EQ(code == DDD_OK, text != nullptr) << size;
        std::free(text);
    }
    // At least one cut must still load; otherwise the reads in the loop would not have run at all.
    EXPECT_GT(loaded, 0);
}

TEST_F(DddReader, EntriesPointingPastTheEndAreMalformed)
{
    json model = paper_model("p");
    ddd_writer::Output out = ddd_writer::compile(model);
    // Find the paper's directory entry and aim it past the end of the file.
    DWORD paper = out.offsets.at({10, 9});
    Bytes& file = out.file;
    // An entry takes 7 bytes: the source byte, the id as two bytes with the low one first, and a
    // 4-byte offset. The bound leaves room for a whole entry at i.
    for (size_t i = 0; i + 7 <= file.size(); ++i) {
        if (file[i] == DDD_SOURCE_PRIMARY && file[i + 1] == 9 && file[i + 2] == 0 &&
            std::memcmp(&file[i + 3], &paper, 4) == 0) {
            // Ten bytes past the end, so the record would start where the file has no data.
            DWORD past = static_cast<DWORD>(file.size()) + 10;
            std::memcpy(&file[i + 3], &past, 4);
        }
    }
    Model m(dir.write("p.ddd", file));
    // The file still loads, since a record's offset is checked when the record is read.
    ASSERT_EQ(m.code, DDD_OK);
    Record r;
    EXPECT_EQ(ddd_GetRecordById(DDD_FULL, &m.primary, &m.base, 10, 9, 0, &r.r), DDD_BAD);
}

TEST_F(DddReader, FreeingWorksOnEmptyImages)
{
    DddImage empty{};
    // Freeing an image that isn't loaded changes nothing and is reported as DDD_BAD.
    EXPECT_EQ(ddd_FreeImage(&empty), DDD_BAD);
    Model m(write_model(small_model()));
    EXPECT_EQ(ddd_FreeImages(&m.primary, &m.base), DDD_OK);
    EXPECT_EQ(m.primary.loaded, 0u);
    DddRecord* none = nullptr;
    // With no record behind the pointer there is nothing to free, and the call says so by
    // returning false.
    EXPECT_FALSE(ddd_FreeRecordByKind(&none, 17));
}

// Grey is (red + blue) * 85 + green * 86, shifted right by 8. The weights add up to 256, so equal
// channels keep their value. For 200, 100, 50 that is 250 * 85 + 100 * 86 = 29850, which gives
// 116.
TEST(DddGray, ConvertsTripletsToGrey)
{
    struct Case {
        BYTE rgb[3];
        BYTE gray;
    } cases[] = {
        {{10, 10, 10}, 10},
        {{255, 255, 255}, 255},
        {{0, 255, 0}, (255 * 86) >> 8},
        {{255, 0, 255}, (510 * 85) >> 8},
        {{200, 100, 50}, ((250 * 85) + 100 * 86) >> 8},
    };
    std::vector<BYTE> rgb, gray(std::size(cases) * 2);
    for (auto& c : cases)
        rgb.insert(rgb.end(), c.rgb, c.rgb + 3);
    rgb.insert(rgb.end(), rgb.begin(), rgb.end());  // two rows
    // The cases form one row, with the case count as the width, and the same row is passed twice
    // to cover the step from one row to the next.
    RgbToGray(rgb.data(), gray.data(), std::size(cases), 2);
    for (size_t i = 0; i < gray.size(); ++i)
        EXPECT_EQ(gray[i], cases[i % std::size(cases)].gray) << i;
}

TEST(DddKinds, FuncIdsMapToTheirRecords)
{
    // Most ids map to themselves, and the kind depends on the id: 4128 is kind 3 and 4129 is kind
    // 4. Some share another id's record: 277 leads to 274, 281 to 278 and 285 to 282. For the ids
    // from 0x8001 the record id comes from the value, so 0x8001 with 9 is paper 9 of kind 10.
    struct Case {
        WORD func, value, kind, id;
    } cases[] = {
        {1, 0, 1, 1},       {259, 0, 1, 259},    {274, 0, 4, 274},    {277, 0, 4, 274},   {278, 0, 4, 278},
        {281, 0, 4, 278},   {285, 0, 4, 282},    {286, 0, 4, 286},    {4097, 0, 3, 4097}, {4128, 0, 3, 4128},
        {4129, 0, 4, 4129}, {4130, 0, 3, 4130},  {4362, 0, 3, 4362},  {4363, 0, 4, 4363}, {4368, 0, 3, 4368},
        {0x8001, 9, 10, 9}, {0x8002, 3, 5, 3},   {0x8003, 4, 6, 4},   {0x800B, 2, 19, 2}, {8, 0, 4, 8},
    };
    for (const Case& c : cases) {
        WORD kind = 0, id = 0;
        EXPECT_EQ(ddd_KindOfFuncID(c.func, c.value, &kind, &id), DDD_OK);
        EXPECT_EQ(kind, c.kind) << c.func;
        EXPECT_EQ(id, c.id) << c.func;
    }
}

}  // namespace

#include "driver_core/tests/base/runtime_fixture.h"
#include "driver_core/base/trace.h"

namespace {

// With the diagnostics on, refused files and broken records leave a line in the trace.
class DddTrace : public runtime_test::DriverDirectory {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the configuration below is written under its
        // state_ directory.
        DriverDirectory::SetUp();
        log_Reset();
        install({});
        // The configuration must be on disk before log_LoadConfig reads it, as that call turns the
        // tracing on.
        std::ofstream(state_ + "/drives/c/driver/dorvkz.cfg") << "[LOG]\r\nLog=0x80000001\r\n";
        log_LoadConfig();
        // Discards what the set-up itself may have written, so the tests see their own lines.
        win32::debug_output_take();
    }
    void TearDown() override
    {
        // Logging is switched back before the base fixture is torn down, so the setting doesn't
        // carry over into other tests.
        log_Reset();
        DriverDirectory::TearDown();
    }
    static bool traced(const std::string& words)
    {
        // Takes the lines gathered so far out of the buffer, so a second call sees newer ones
        // only. Ask right after the step being checked, and once for each step.
        for (const std::u16string& line : win32::debug_output_take())
            if (win32::wide_to_utf8(line).find(words) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DddTrace, FailuresAreTraced)
{
    TempDir dir;
    Model refused(dir.write("x.DDD.bak", ddd_writer::compile(small_model()).file));
    EXPECT_EQ(refused.code, DDD_BAD);
    EXPECT_TRUE(traced("is not a model-data file"));
    Model missing(dir.path() / "absent.ddd");
    EXPECT_TRUE(traced("cannot be read"));

    json model = small_model();
    // The record is said to lie in a base file, but the model names none that gets loaded.
    model["records"]["17"] = json::array({{{"id", 1}, {"from_base", true}, {"base_offset", 10}}});
    model["records"]["19"] = json::array({{{"id", 1}, {"name", "c"}}});
    // Kind 19 needs version 512, so with 256 its record is refused although the file itself loads.
    model["format"] = 256;
    Model m(dir.write("m.ddd", ddd_writer::compile(model).file));
    ASSERT_EQ(m.code, DDD_OK);
    Record a, b;
    EXPECT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 17, 1, &a.r), DDD_BAD);
    EXPECT_TRUE(traced("base file that is not loaded"));
    EXPECT_EQ(ddd_GetRecordByIndex(DDD_FULL, &m.primary, &m.base, 19, 1, &b.r), DDD_BAD);
    // The line names the kind of the record that could not be read.
    EXPECT_TRUE(traced("kind 19"));
}

}  // namespace
