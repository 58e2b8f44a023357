// Our printer's compiled model data read back record by record and checked against its JSON source.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver_core/tests/model/ddd_test_support.h"

using namespace ddd_test;

namespace {

// Reads the compiled model back through the reader and compares its records with the JSON they
// were compiled from. The two JSON documents are parsed once for the suite and shared, while SetUp
// opens a new Model for each test after setting the module directory. The main test walks the
// primary's record lists, lets source_of pick the primary or base JSON entry, and passes both
// sides to check, which casts the record by kind and hands its fields to the expect_ helpers. The
// other tests follow links between records, from settings to options to papers, and try icons,
// short mode and info items.
class DddModelData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Parsed once and held by static pointers, because parsing for each test would repeat the
        // same work; TearDownTestSuite frees both.
        primary_json = new json(read_json(source_dir() / "data/model/dvc5200.json"));
        base_json = new json(read_json(source_dir() / "data/model/dvc_base.json"));
    }
    static void TearDownTestSuite()
    {
        delete primary_json;
        delete base_json;
    }
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before the lookup of "file" below, and gtest then
        // skips the test body, so tests can rely on both documents being objects.
        ASSERT_TRUE(primary_json->is_object() && base_json->is_object()) << "model source not found";
        ddd_SetModuleDirectory(wide(bin_dir().string()));
        // The name of the compiled file is taken from the source document itself, which keeps the
        // binary and the JSON it is checked against paired.
        model = std::make_unique<Model>(bin_dir() / (*primary_json)["file"].get<std::string>());
        ASSERT_EQ(model->code, DDD_OK);
    }

    // The source of a record: from the base file when the primary's entry says so.
    static const json& source_of(int kind, const json& entry)
    {
        // An entry without the from_base flag is complete in itself and serves as its own source.
        if (!entry.value("from_base", false))
            return entry;
        // Matches by id, since a record's position in the base list need not equal its position in
        // the primary's. The result refers into base_json and stays valid for the whole suite. A
        // kind missing from the base gives a null list, the loop runs zero times and the throw
        // below is reached.
        for (auto& r : (*base_json)["records"][std::to_string(kind)])
            if (r["id"] == entry["id"])
                return r;
        throw std::runtime_error("base record missing");
    }

    // What a stored text of the source reads as: a resource string of module 1 when it has
    // one, else its plain text.
    static std::string expected_text(const json& s)
    {
        // A null in the source stands for no text, which is compared as an empty string.
        if (s.is_null())
            return "";
        if (s.is_string())
            return s.get<std::string>();
        // A reference is a pair of module number and string id. It wins over the plain text beside
        // it as long as the module is known.
        if (s.contains("res")) {
            const json& resources = (*primary_json)["resources"];
            // The module names in the order that gives them their numbers, starting from 1.
            const json& names = (*primary_json)["info"]["35"];
            auto module = s["res"][0].get<size_t>();
            std::string id = std::to_string(s["res"][1].get<int>());
            // The range test must come first: module is unsigned, so for module 0 the index module
            // - 1 would wrap to a huge value. With two names, module 2 reads names[1] and module 3
            // falls through to the plain text.
            if (module >= 1 && module <= names.size() && resources.contains(names[module - 1].get<std::string>())) {
                const json& table = resources[names[module - 1].get<std::string>()];
                // A known module that lacks the id yields an empty string and not the plain text;
                // the fallback is for modules that can't be found.
                return table.contains(id) ? table[id].get<std::string>() : "";
            }
        }
        // Reached by objects without a reference and by references to module 0, to a module past
        // the list, or to one whose strings the source doesn't hold.
        return s.value("text", "");
    }

    // Compares the text as UTF-8 and then its byte count, which includes the closing zero: "A4"
    // takes (2 + 1) * 2 = 6 bytes. The byte count is left unchecked when the text pointer is null.
    static void expect_text(const DddText& text, const json& source, const std::string& where)
    {
        EXPECT_EQ(utf8(text.text), expected_text(source)) << where;
        if (text.text)
            EXPECT_EQ(text.bytes, (std::u16string(text.text).size() + 1) * 2) << where;
    }

    // Compares a list of plain numbers, item by item and in order. A null source means an empty
    // list.
    static void expect_words(const DddList& list, const json& source, const std::string& where)
    {
        json words = source.is_null() ? json::array() : source;
        // Must be fatal, because the loop indexes the list by the source's size. It leaves this
        // helper alone; the calling check goes on with its next field.
        ASSERT_EQ(list.count, words.size()) << where;
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(list.items[i].kind, DDD_ELEM_WORD);
            EXPECT_EQ(list.items[i].a, words[i].get<int>()) << where;
        }
    }

    // A value as the source gives it, compared in its memory form.
    static void expect_value(WORD type, DWORD length, const void* data, const json& v, const std::string& where)
    {
        // A value without a type in the source counts as type 0.
        int want_type = v.value("type", 0);
        EXPECT_EQ(type, want_type) << where;
        // With neither a value, a font nor a table in the source, the record must hold zero bytes.
        // The data pointer isn't looked at in this case.
        if (!v.contains("value") && !v.contains("font") && !v.contains("table")) {
            EXPECT_EQ(length, 0u) << where;
            return;
        }
        ASSERT_NE(data, nullptr) << where;
        if (v.contains("font")) {
            // The length is settled before memcmp, so the comparison can't run past a shorter
            // value.
            ASSERT_EQ(length, 92u) << where;
            auto font = ddd_writer::font_bytes(v["font"]);
            EXPECT_EQ(std::memcmp(data, font.data(), 92), 0) << where;
        } else if (want_type == 6) {
            // Texts are compared by content up to the closing zero, and the source may be a
            // resource reference here too.
            EXPECT_EQ(utf8(static_cast<const WCHAR*>(data)), expected_text(v["value"])) << where;
        } else if (want_type == 1 || want_type == 10 || want_type == 4 || want_type == 5) {
            // These four types are 32 bits wide in memory, whatever their width in the file. The
            // bytes are copied out because a value's data may be unaligned.
            ASSERT_EQ(length, 4u) << where;
            LONG n;
            std::memcpy(&n, data, 4);
            // The source may write the number as true or false, which is turned into 1 or 0 first.
            LONG want = v["value"].is_boolean() ? v["value"].get<bool>() : v["value"].get<LONG>();
            // Type 1 is reduced to 0 or 1, so a source value of 2 expects 1 in memory. The other
            // three types keep their number.
            EXPECT_EQ(n, want_type == 1 ? (want ? 1 : 0) : want) << where;
        } else if (want_type == 2 || want_type == 3) {
            // Both 16-bit types are compared as signed numbers. A type that matches none of these
            // branches has passed the type and null checks and gets no further comparison.
            ASSERT_EQ(length, 2u) << where;
            SHORT n;
            std::memcpy(&n, data, 2);
            EXPECT_EQ(n, v["value"].get<SHORT>()) << where;
        }
    }

    // Splits the element's value into its parts for expect_value, which takes them separately
    // because typed entries and presets deliver them that way, without an element.
    static void expect_element_value(const DddElement& e, const json& v, const std::string& where)
    {
        expect_value(e.value.type, e.value.length, e.value.data, v, where);
    }

    // Conditions and assignments share one element layout. They differ in the element kind, and
    // the connector is compared for conditions alone.
    static void expect_terms(const DddList& list, const json& source, bool conditions, const std::string& where)
    {
        json terms = source.is_null() ? json::array() : source;
        ASSERT_EQ(list.count, terms.size()) << where;
        for (size_t i = 0; i < terms.size(); ++i) {
            const DddElement& e = list.items[i];
            EXPECT_EQ(e.kind, conditions ? DDD_ELEM_CONDITION : DDD_ELEM_TERM);
            EXPECT_EQ(e.op, terms[i].value("op", 0)) << where;
            EXPECT_EQ(e.func_id, terms[i].value("func", 0)) << where;
            if (conditions)
                EXPECT_EQ(e.connector, terms[i].value("connector", 0)) << where;
            const json& value = terms[i]["value"];
            // A table value is a reference until ddd_LoadTableData expands it, so there is no data
            // to compare yet. Its operator and function id have been checked above.
            if (value.value("type", 0) != DDD_TYPE_TABLE)
                expect_element_value(e, value, where);
        }
    }

    // Records name a size by id, while the reader delivers the numbers behind it. This finds the
    // size in the source by that id and compares both of its pairs.
    static void expect_size(int id, const DddPair& a, const DddPair& b, const std::string& where)
    {
        // The sizes are looked up in the base document whichever file the record came from, so a
        // size defined in the primary alone would end in the failure below.
        for (auto& r : (*base_json)["records"]["17"]) {
            if (r["id"] != id)
                continue;
            EXPECT_EQ(a.width, r["a"][0].get<int>()) << where;
            EXPECT_EQ(a.height, r["a"][1].get<int>()) << where;
            EXPECT_EQ(b.width, r["b"][0].get<int>()) << where;
            EXPECT_EQ(b.height, r["b"][1].get<int>()) << where;
            return;
        }
        ADD_FAILURE() << "no size " << id << " " << where;
    }

    // Returns void because gtest's ASSERT macros need that. A fatal failure inside ends the check
    // of this one record, and the walk over the others continues.
    void check(int kind, const DddRecord* record, const json& s, const std::string& where);

    // Both documents are non-const, so operator[] with a missing key adds a null entry that later
    // tests would see. Treat them as read-only.
    static json* primary_json;
    static json* base_json;
    std::unique_ptr<Model> model;
};

json* DddModelData::primary_json = nullptr;
json* DddModelData::base_json = nullptr;

// The kind decides which struct the record is cast to, so it must be the kind the record was read
// with. Optional source fields are given the default the reader is expected to deliver, mostly 0.
void DddModelData::check(int kind, const DddRecord* record, const json& s, const std::string& where)
{
    switch (kind) {
    case 3: case 4: {
        auto* r = reinterpret_cast<const DddSettingRecord*>(record);
        expect_text(r->name, s["name"], where);
        EXPECT_EQ(r->value_type, s.value("value_type", 0)) << where;
        EXPECT_EQ(r->default_position, s.value("default", 0)) << where;
        // References to other records are compared as the number held in the field's a member,
        // with 0 for none.
        EXPECT_EQ(r->size_range.a, s.value("size_range", 0)) << where;
        expect_words(r->items, s["items"], where);
        expect_words(r->rules7, s["rules7"], where);
        expect_words(r->rules8, s["rules8"], where);
        EXPECT_EQ(r->icon.a, s.value("icon", 0)) << where;
        expect_text(r->second_text, s["text2"], where);
        break;
    }
    case 13: case 14: {
        auto* r = reinterpret_cast<const DddOptionRecord*>(record);
        expect_text(r->name, s["name"], where);
        EXPECT_EQ(r->target_kind, s.value("target_kind", 0)) << where;
        EXPECT_EQ(r->target.a, s.value("target", 0)) << where;
        EXPECT_EQ(r->size_range.a, s.value("size_range", 0)) << where;
        expect_words(r->rules7, s["rules7"], where);
        // An option holds a bare value, so it is wrapped in a temporary element to fit the helper,
        // which reads nothing but the value member.
        expect_element_value(DddElement{.value = r->value}, s["value"], where);
        EXPECT_EQ(r->icon.a, s.value("icon", 0)) << where;
        break;
    }
    case 5: case 6: {
        auto* r = reinterpret_cast<const DddValueClassRecord*>(record);
        expect_text(r->name, s["name"], where);
        expect_size(s["size"], r->pair_a, r->pair_b, where);
        EXPECT_EQ(r->value, s.value("value", 0)) << where;
        expect_words(r->first_list, s["list1"], where);
        expect_words(r->second_list, s["list2"], where);
        EXPECT_EQ(r->byte6, s.value("byte6", 0)) << where;
        // The second text may be missing from the source; a null is passed then, which expects an
        // empty text.
        expect_text(r->second_text, s.contains("text2") ? s["text2"] : json(), where);
        SHORT v = 0;
        // Positions start at 1, so position 1 must give the source's list2[0].
        EXPECT_EQ(ddd_GetValueClassValue(record, 1, &v), DDD_OK);
        EXPECT_EQ(v, s["list2"][0].get<int>());
        // Asks one past the end: with three entries in list1 this is position 4, which must be
        // answered as absent and not as malformed.
        EXPECT_EQ(ddd_GetValueClassEntry(record, static_cast<WORD>(s["list1"].size() + 1), &v), DDD_ABSENT);
        break;
    }
    case 7: case 8: {
        auto* r = reinterpret_cast<const DddRuleRecord*>(record);
        // Of the rule's own term, the function id and operator are compared but not its value. The
        // terms in the two lists below are compared with their values.
        EXPECT_EQ(r->term.func_id, s["term"].value("func", 0)) << where;
        EXPECT_EQ(r->term.op, s["term"].value("op", 0)) << where;
        EXPECT_EQ(r->flags, s.value("flags", 0)) << where;
        expect_text(r->message, s["message"], where);
        expect_terms(r->conditions, s["conditions"], true, where);
        expect_terms(r->assignments, s["assignments"], false, where);
        break;
    }
    case 9: {
        auto* r = reinterpret_cast<const DddCondPictureRecord*>(record);
        expect_terms(r->conditions, s["conditions"], true, where);
        SHORT first = 0, second = 0;
        BYTE* bitmap = nullptr;
        DWORD size = 0;
        // Both images are passed along with the record. The call must succeed before the outputs
        // are used, hence the fatal check.
        ASSERT_EQ(ddd_GetConditionalPicture(&model->primary, &model->base, record, &first, &second, &bitmap, &size),
                  DDD_OK);
        EXPECT_EQ(first, s["picture"][0].get<int>());
        EXPECT_EQ(second, s["picture"][1].get<int>());
        // A bitmap info header alone takes 40 bytes, so a larger size means that something follows
        // it.
        EXPECT_GT(size, 40u);
        // The bitmap is handed over as a heap block which the caller frees.
        std::free(bitmap);
        break;
    }
    case 10: {
        auto* r = reinterpret_cast<const DddPaperRecord*>(record);
        expect_text(r->name, s["name"], where);
        // A paper refers to three sizes, and each fills two pairs. The margins come from a size
        // record in the same way, as left-bottom and right-top.
        expect_size(s["size"], r->pair_a, r->pair_b, where);
        expect_size(s["size3"], r->pair_c, r->pair_d, where);
        expect_size(s["margins"], r->margin_lb, r->margin_rt, where);
        EXPECT_EQ(r->field6, s.value("field6", 0)) << where;
        DddPair a{}, lb{}, rt{};
        EXPECT_EQ(ddd_GetPaperSize(record, &a), DDD_OK);
        // The getters are compared with the record's own fields, which the lines above have
        // already matched against the source.
        EXPECT_EQ(a.width, r->pair_a.width);
        EXPECT_EQ(ddd_GetPaperMargins(record, &lb, &rt), DDD_OK);
        EXPECT_EQ(rt.height, r->margin_rt.height);
        // Papers come from the base file, whose version has no flag word.
        WORD flags = 0;
        // The answer depends on the file that holds the record, reached through record->image, and
        // not on the primary's version: 1280 and later have the field, older files answer DDD_BAD.
        EXPECT_EQ(ddd_GetVersionedField(record, &flags), record->image->format_version >= 1280 ? DDD_OK : DDD_BAD);
        break;
    }
    case 11: {
        auto* r = reinterpret_cast<const DddFontRecord*>(record);
        expect_text(r->name, s["name"], where);
        expect_text(r->second_text, s["text2"], where);
        ASSERT_EQ(r->first_strings.count, s["strings1"].size());
        for (size_t i = 0; i < s["strings1"].size(); ++i) {
            const WCHAR* text = nullptr;
            // The getter counts from 1 and the source from 0, hence i + 1.
            EXPECT_EQ(ddd_GetStringListEntry(record, static_cast<WORD>(i + 1), &text), DDD_OK);
            EXPECT_EQ(utf8(text), s["strings1"][i].get<std::string>());
        }
        EXPECT_EQ(r->second_strings.count, s["strings2"].size());
        const BYTE* payload = nullptr;
        DWORD size = 0;
        EXPECT_EQ(ddd_GetDeviceFontPayload(record, &payload, &size), DDD_OK);
        // The expected payload is built again from the JSON with the writer's own function and
        // compared byte for byte, length included.
        EXPECT_EQ(ddd_writer::Bytes(payload, payload + size), ddd_writer::device_font_payload(s));
        WORD value7 = 0;
        // What this getter returns depends on the record's kind: value7 for fonts here, the flags
        // for kinds 10 and 15, field6 for kind 22.
        EXPECT_EQ(ddd_GetVersionedField(record, &value7), DDD_OK);
        EXPECT_EQ(value7, s["value7"].get<int>());
        WORD count = 0;
        EXPECT_EQ(ddd_GetEntryCount(record, &count), DDD_OK);
        ASSERT_EQ(count, s["entries"].size());
        for (WORD i = 1; i <= count; ++i) {
            DWORD length = 0;
            WORD type = 0;
            const void* value = nullptr;
            ASSERT_EQ(ddd_GetTypedEntry(record, i, &length, &type, &value), DDD_OK);
            expect_value(type, length, value, s["entries"][i - 1], where + " entry " + std::to_string(i));
        }
        break;
    }
    case 12: {
        auto* r = reinterpret_cast<const DddPictureRecord*>(record);
        EXPECT_EQ(r->picture_kind, s.value("picture_kind", 1)) << where;
        EXPECT_EQ(r->attr1, s.value("attr1", 0)) << where;
        // Picture kinds above 2 were read in short mode, so there is no bitmap to compare.
        if (r->picture_kind > 2)
            break;
        auto file = ddd_writer::blob(s["bitmap"]);
        // The reader drops the 14-byte bitmap file header. A file of 70 bytes is held as 56, and
        // the comparison below therefore starts at byte 14 of the file.
        ASSERT_EQ(r->bitmap_size + 14, file.size()) << where;
        EXPECT_EQ(std::memcmp(r->bitmap, file.data() + 14, r->bitmap_size), 0) << where;
        break;
    }
    case 15: {
        EXPECT_EQ(utf8(ddd_GetPjlCommandText(record)), s["command"].get<std::string>()) << where;
        EXPECT_EQ(utf8(ddd_GetPjlValueText(record)), s["value"].get<std::string>()) << where;
        auto* r = reinterpret_cast<const DddPjlRecord*>(record);
        EXPECT_EQ(r->func_id, s.value("func", 0)) << where;
        expect_terms(r->conditions, s["conditions"], true, where);
        WORD flags = 0;
        EXPECT_EQ(ddd_GetVersionedField(record, &flags), DDD_OK);
        EXPECT_EQ(flags, s.value("flags", 0)) << where;
        break;
    }
    case 16: {
        auto* r = reinterpret_cast<const DddDataBlockRecord*>(record);
        expect_terms(r->conditions, s["conditions"], true, where);
        EXPECT_EQ(r->byte3, s.value("byte3", 0));
        // The source gives the block as hex digits, which are turned into bytes so that both
        // length and content are compared.
        EXPECT_EQ(ddd_writer::Bytes(r->data, r->data + r->data_size), ddd_writer::from_hex(s["data"]));
        break;
    }
    case 17: {
        auto* r = reinterpret_cast<const DddSizeRangeRecord*>(record);
        // A size record is its own reference, so its id finds the source entry to compare with.
        expect_size(s["id"], r->pair_a, r->pair_b, where);
        break;
    }
    case 18: {
        auto* r = reinterpret_cast<const DddBlobRecord*>(record);
        auto bytes = ddd_writer::icon_blob(s["bitmap"]);
        EXPECT_EQ(ddd_writer::Bytes(r->bytes, r->bytes + r->size), bytes) << where;
        break;
    }
    case 19: {
        auto* r = reinterpret_cast<const DddChoiceRecord*>(record);
        expect_text(r->name, s["name"], where);
        expect_text(r->second_text, s["text2"], where);
        WORD b = 0;
        EXPECT_EQ(ddd_GetNamedChoiceByte(record, &b), DDD_OK);
        EXPECT_EQ(b, s["byte"].get<int>());
        break;
    }
    case 20: {
        auto* r = reinterpret_cast<const DddTableRecord*>(record);
        EXPECT_EQ(r->element_type, s["type"].get<int>()) << where;
        EXPECT_EQ(r->element_size, s["size"].get<int>()) << where;
        // Just the shape of the table is compared here. The expansion of its elements is tested
        // with small models in the reader tests.
        EXPECT_EQ(r->count, s["elements"].size()) << where;
        break;
    }
    case 21: {
        WORD count = 0;
        ASSERT_EQ(ddd_GetPresetCount(record, &count), DDD_OK);
        ASSERT_EQ(count, s["entries"].size());
        expect_text(reinterpret_cast<const DddPresetRecord*>(record)->name, s["name"], where);
        for (WORD i = 1; i <= count; ++i) {
            SHORT func = 0;
            DWORD length = 0;
            WORD type = 0;
            const void* value = nullptr;
            ASSERT_EQ(ddd_GetPresetEntry(record, i, &func, &length, &type, &value), DDD_OK);
            EXPECT_EQ(func, s["entries"][i - 1]["func"].get<int>());
            expect_value(type, length, value, s["entries"][i - 1]["value"], where);
        }
        break;
    }
    case 22: {
        auto* r = reinterpret_cast<const DddStringTableRecord*>(record);
        // Values of type 1 are widened to 4 bytes when read, so the length must be 4 even if the
        // source states another one.
        EXPECT_EQ(r->value_length, s["value_type"] == 1 ? 4 : s["value_length"].get<int>()) << where;
        WORD field6 = 0;
        EXPECT_EQ(ddd_GetVersionedField(record, &field6), DDD_OK);
        EXPECT_EQ(field6, s["field6"].get<int>());
        for (WORD i = 1; i <= s["strings"].size(); ++i) {
            const WCHAR* text = nullptr;
            ASSERT_EQ(ddd_GetStringTableEntry(record, i, &text), DDD_OK);
            EXPECT_EQ(utf8(text), s["strings"][i - 1].get<std::string>());
        }
        const WCHAR* text = nullptr;
        // One past the last string is malformed for this kind, unlike the value class entries,
        // which answer absent.
        EXPECT_EQ(ddd_GetStringTableEntry(record, static_cast<WORD>(s["strings"].size() + 1), &text), DDD_BAD);
        WORD count = 0;
        // For this kind the entry count is the number of values and not the number of strings.
        ASSERT_EQ(ddd_GetEntryCount(record, &count), DDD_OK);
        ASSERT_EQ(count, s["values"].size());
        for (WORD i = 1; i <= count; ++i) {
            DWORD length = 0;
            WORD type = 0;
            const void* value = nullptr;
            ASSERT_EQ(ddd_GetTypedEntry(record, i, &length, &type, &value), DDD_OK);
            expect_value(type, length, value, s["values"][i - 1], where);
        }
        break;
    }
    case 23: {
        auto* r = reinterpret_cast<const DddTriplesRecord*>(record);
        expect_terms(r->conditions, s["conditions"], true, where);
        ASSERT_EQ(r->triples.count, s["triples"].size());
        for (size_t i = 0; i < s["triples"].size(); ++i) {
            EXPECT_EQ(r->triples.items[i].kind, DDD_ELEM_TRIPLE_B);
            // The third number of each triple is compared; the first two are not.
            EXPECT_EQ(r->triples.items[i].c, s["triples"][i][2].get<int>());
        }
        break;
    }
    default:
        // Makes a new kind in the source fail until it gets a case of its own.
        ADD_FAILURE() << "unchecked kind " << kind;
    }
}

// Reads each listed record by position and by id. The content is compared for the read by
// position; the read by id has to succeed.
TEST_F(DddModelData, EveryRecordReadsAsItsSourceSays)
{
    int kinds = 0;
    for (auto& [key, list] : (*primary_json)["records"].items()) {
        int kind = std::stoi(key);
        ++kinds;
        // Entries taken from the base file count too, because they have their own place in the
        // primary's directory.
        ASSERT_EQ(ddd_GetRecordCount(&model->primary, static_cast<WORD>(kind)), list.size()) << kind;
        for (size_t i = 0; i < list.size(); ++i) {
            const json& source = source_of(kind, list[i]);
            std::string where = "kind " + key + " position " + std::to_string(i + 1);
            Record by_index, by_id;
            // Pictures without a bitmap can only be read in short mode.
            int mode = kind == 12 && source.value("picture_kind", 1) > 2 ? DDD_SHORT : DDD_FULL;
            // Positions start at 1. Both images are passed because an entry may lead into the base
            // file.
            ASSERT_EQ(ddd_GetRecordByIndex(mode, &model->primary, &model->base, static_cast<WORD>(kind),
                                           static_cast<WORD>(i + 1), &by_index.r), DDD_OK) << where;
            EXPECT_EQ(by_index.r->id, source["id"].get<int>()) << where;
            EXPECT_EQ(by_index.r->kind, kind);
            // The record reports the file that holds it, which must agree with the from_base flag
            // of the list entry and not of the resolved source.
            EXPECT_EQ(by_index.r->source, list[i].value("from_base", false) ? DDD_SOURCE_BASE : DDD_SOURCE_PRIMARY);
            check(kind, by_index.r, source, where);
            ASSERT_EQ(ddd_GetRecordById(mode, &model->primary, &model->base, static_cast<WORD>(kind),
                                        source["id"].get<WORD>(), 0, &by_id.r), DDD_OK) << where;
        }
    }
    // Kinds 3 to 23 make 21. Without this count, an empty or shortened source would pass with
    // nothing checked.
    EXPECT_EQ(kinds, 21);
}

// Checks the source alone: the entry at index 2 must have id 3. If the two numberings drifted
// apart, a setting's item number would lead to the wrong option.
TEST_F(DddModelData, OptionItemsAreNumberedByTheirPosition)
{
    // Option lists use ids both as ids and as directory positions.
    for (const char* kind : {"13", "14"}) {
        const json& list = (*primary_json)["records"][kind];
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i]["id"].get<size_t>(), i + 1) << kind;
    }
}

// Follows one chain through the model: setting 8, its option "A4", and the paper that option
// points to in the base file. The later steps reuse these records, so the early lookups are fatal.
TEST_F(DddModelData, SettingsReachTheirOptionsAndTargets)
{
    Record paper_size, option, target, by_child;
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 4, 8, 0, &paper_size.r), DDD_OK);
    WORD kind = 0;
    ASSERT_EQ(ddd_GetListChild(DDD_FULL, 1, &model->primary, &model->base, paper_size.r, 0, &option.r, &kind), DDD_OK);
    EXPECT_EQ(utf8(ddd_GetRecordText(option.r)), "A4");
    ASSERT_EQ(ddd_GetItemTarget(DDD_FULL, &model->primary, &model->base, option.r, &target.r, &kind), DDD_OK);
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(target.r->id, 9);
    EXPECT_EQ(target.r->source, DDD_SOURCE_BASE);
    DddPair a{};
    ASSERT_EQ(ddd_GetPaperSize(target.r, &a), DDD_OK);
    // 210 by 297 mm, so the sizes are in tenths of a millimetre.
    EXPECT_EQ(a.width, 2100);
    EXPECT_EQ(a.height, 2970);

    // The argument after the id picks an item of the setting, counted from 1; 0 asked for the
    // setting itself above.
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 4, 8, 2, &by_child.r), DDD_OK);
    EXPECT_EQ(utf8(ddd_GetRecordText(by_child.r)), "Letter");

    WCHAR* text = nullptr;
    ASSERT_EQ(ddd_GetSettingItemText(&model->primary, &model->base, 4, 16, 2, &text), DDD_OK);
    EXPECT_EQ(utf8(text), "Long Edge");
    std::free(text);
    // With item 0 and a kind other than a setting's, the same call returns the record's own name.
    ASSERT_EQ(ddd_GetSettingItemText(&model->primary, &model->base, 10, 1, 0, &text), DDD_OK);
    EXPECT_EQ(utf8(text), "Letter");
    std::free(text);

    WCHAR* name = nullptr;
    void* value = nullptr;
    WORD type = 0;
    DWORD length = 0;
    // Name and value are delivered as heap copies, and both are freed before the variables are
    // used again.
    ASSERT_EQ(ddd_ExtractValue(option.r, &name, &value, &type, &length), DDD_OK);
    EXPECT_EQ(utf8(name), "A4");
    EXPECT_EQ(type, 2);
    EXPECT_EQ(*static_cast<SHORT*>(value), 9);
    std::free(name);
    std::free(value);
    ASSERT_EQ(ddd_ExtractValue(target.r, &name, &value, &type, &length), DDD_OK);
    EXPECT_EQ(type, 3);
    // A paper yields its own id as its value, 9 here, the same number the option holds; the option
    // gives it as type 2 and the paper as type 3.
    EXPECT_EQ(*static_cast<WORD*>(value), 9);
    std::free(name);
    std::free(value);
    EXPECT_EQ(ddd_ExtractValue(a.width ? paper_size.r : nullptr, &name, &value, &type, &length), DDD_OK);
    EXPECT_EQ(type, 0);
    std::free(name);
}

// Setting 327 is the paper a booklet or a fold is finished on and 328 its orientation: the
// layout summary looks up 327's value among the papers and prints both names.
TEST_F(DddModelData, TheFinishingPaperIsAPaperAndItsOrientationAnOrientation)
{
    struct Case {
        WORD func_id;
        // The options' values in item order, so a change of order fails as well.
        std::vector<SHORT> values;
        bool papers;  // each option names a paper record with its size
    } cases[] = {{327, {9, 1, 5, 8}, true}, {328, {1, 2}, false}};
    for (const Case& c : cases) {
        Record setting;
        ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 4, c.func_id, 0, &setting.r), DDD_OK)
            << c.func_id;
        std::vector<SHORT> values;
        // Item numbers are tried until the first one that can't be read. Setting 327 has four
        // options, so item 5 ends the loop; the bound of 16 stops the walk if the reader were to
        // go on answering.
        for (WORD child = 1; child < 16; ++child) {
            Record option, target;
            WORD kind = 0;
            if (ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 4, c.func_id, child, &option.r) != DDD_OK)
                break;
            WCHAR* name = nullptr;
            void* value = nullptr;
            WORD type = 0;
            DWORD length = 0;
            ASSERT_EQ(ddd_ExtractValue(option.r, &name, &value, &type, &length), DDD_OK);
            values.push_back(*static_cast<SHORT*>(value));
            std::free(name);
            std::free(value);
            // The orientation options aren't expected to lead to a paper, so they are done once
            // their value is noted.
            if (!c.papers) continue;
            ASSERT_EQ(ddd_GetItemTarget(DDD_FULL, &model->primary, &model->base, option.r, &target.r, &kind), DDD_OK)
                << c.func_id << " option " << child;
            EXPECT_EQ(kind, 10);
            DddPair size{};
            EXPECT_EQ(ddd_GetPaperSize(target.r, &size), DDD_OK);
            EXPECT_GT(size.width, 0);
        }
        // Comparing whole lists also catches a missing option, which by itself would just end the
        // loop early.
        EXPECT_EQ(values, c.values) << c.func_id;
    }
}

TEST_F(DddModelData, IconsAreCopiedOut)
{
    Record setting;
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 4, 270, 0, &setting.r), DDD_OK);
    DddBlobRecord* blob = nullptr;
    // The icon comes back as a separate blob record which the caller has to free, as done below
    // through its head.
    ASSERT_EQ(ddd_GetIconBlob(&model->primary, &model->base, setting.r, &blob), DDD_OK);
    EXPECT_EQ(blob->head.kind, DDD_KIND_BLOB);
    EXPECT_EQ(blob->bytes[0], 40) << "a packed DIB, starting with its header's size";
    DddRecord* r = &blob->head;
    EXPECT_TRUE(ddd_FreeRecordByKind(&r, -1));
    Record plain;
    ASSERT_EQ(ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, 4, 18, 0, &plain.r), DDD_OK);
    // A setting without an icon is answered as absent, not as an error.
    EXPECT_EQ(ddd_GetIconBlob(&model->primary, &model->base, plain.r, &blob), DDD_ABSENT);
}

TEST_F(DddModelData, ShortModeSkipsTheBulkyFields)
{
    Record font, option;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_SHORT, &model->primary, &model->base, 11, 1, &font.r), DDD_OK);
    const BYTE* payload = nullptr;
    // Starts at 1 so that the expected 0 shows the call has written it.
    DWORD size = 1;
    EXPECT_EQ(ddd_GetDeviceFontPayload(font.r, &payload, &size), DDD_OK);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(font.as<DddFontRecord>()->value7, 12);  // fields after the payload still read
    // "Long Edge" has rules; short mode leaves them out but keeps the value.
    Record paper_size;
    ASSERT_EQ(ddd_GetRecordById(DDD_SHORT, &model->primary, &model->base, 4, 16, 2, &option.r), DDD_OK);
    // The count of 0 comes from short mode, while the value, which the option also stores, must
    // still be there.
    EXPECT_EQ(option.as<DddOptionRecord>()->rules7.count, 0);
    SHORT value = 0;  // values of this type point into the image, unaligned
    std::memcpy(&value, option.as<DddOptionRecord>()->value.data, 2);
    EXPECT_EQ(value, 2);
}

// Finding an item places the image's read position at its data, and the read that follows
// continues from there. The two calls therefore belong together, with no other read between them.
TEST_F(DddModelData, InfoItemsAreFound)
{
    struct Case {
        WORD item;
        DWORD value;
        int size;
    } cases[] = {{1, 1, 2}, {4, 999, 2}, {5, 2, 1}, {12, 0x0B, 4}, {23, 0, 1}, {26, 0x00400011, 4}, {41, 64, 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(ddd_FindInfoItem(&model->primary, c.item), DDD_OK) << c.item;
        // Cleared for each case because fewer than four bytes may be read: an item of size 1 fills
        // the low byte, and the other three must be 0 for the comparison to hold.
        DWORD value = 0;
        ASSERT_EQ(ddd_ReadBytes(&model->primary, &value, c.size), DDD_OK);
        EXPECT_EQ(value, c.value) << c.item;
    }
    EXPECT_EQ(ddd_FindInfoItem(&model->primary, 42), DDD_BAD);
    ASSERT_EQ(ddd_FindInfoItem(&model->primary, 30), DDD_OK);
    WORD length = 0;
    // A text item starts with a word holding its length, and that length tells the decoder how
    // many bytes to take.
    ASSERT_EQ(ddd_ReadU16(&model->primary, &length), DDD_OK);
    DddText key{};
    ASSERT_EQ(ddd_DecodeString(&model->primary, length, &key), DDD_OK);
    EXPECT_EQ(utf8(key.text), (*primary_json)["info"]["30"].get<std::string>());
    ddd_FreeText(&key);
}

}  // namespace
