// Records of the model-data reader: loaded images, built records and their elements.
#pragma once

#include "platform/win32/types.h"

// Result codes of the model-data reader.
constexpr WORD DDD_OK = 0;
constexpr WORD DDD_BAD = 1;
constexpr WORD DDD_ABSENT = 2;
constexpr WORD DDD_NO_MEMORY = 4;

// Full mode reads everything; short mode skips pictures, font payloads and option rule lists.
constexpr int DDD_SHORT = 0;
constexpr int DDD_FULL = 1;

// Source numbers of a directory entry and of an image.
constexpr WORD DDD_SOURCE_PRIMARY = 2;
constexpr WORD DDD_SOURCE_BASE = 1;

// Header layout.
constexpr DWORD DDD_HEADER_SIZE = 224;
constexpr DWORD DDD_VERSION_TEXT_OFFSET = 64;
constexpr DWORD DDD_VERSION_TEXT_SIZE = 24;
constexpr DWORD DDD_FORMAT_OFFSET = 92;
constexpr DWORD DDD_MODEL_NAME_OFFSET = 96;
constexpr DWORD DDD_BASE_NAME_OFFSET = 160;
constexpr DWORD DDD_NAME_FIELD_SIZE = 64;

// Element kinds of the in-memory elements.
constexpr WORD DDD_ELEM_WORD = 515;
constexpr WORD DDD_ELEM_TERM = 517;
constexpr WORD DDD_ELEM_TRIPLE = 518;
constexpr WORD DDD_ELEM_SIZE = 519;
constexpr WORD DDD_ELEM_TEXT = 520;
constexpr WORD DDD_ELEM_CONDITION = 521;
constexpr WORD DDD_ELEM_TRIPLE_B = 526;
constexpr WORD DDD_ELEM_VALUE = 527;

// In-memory record kinds.
constexpr WORD DDD_KIND_HEADER = 1;
constexpr WORD DDD_KIND_BLOB = 522;
constexpr WORD DDD_KIND_VALUE_RECORD = 523;

// Value types that only model data uses.
constexpr WORD DDD_TYPE_FLOAT = 7;
constexpr WORD DDD_TYPE_TABLE = 128;

struct DddImage;

// String state shared by a primary image and its base: scratch buffers and resource modules.
struct DddScratch {
    DWORD size;
    BYTE* buffer;
    DWORD in_use;
};
constexpr int DDD_SCRATCH_COUNT = 4;
constexpr DWORD DDD_SCRATCH_MIN = 1024;

struct DddStringState {
    DddScratch scratch[DDD_SCRATCH_COUNT];
    DWORD resources_enabled;
    void* module1;  // resource module 1, loaded on first use
};

// One loaded model-data file.
struct DddImage {
    DWORD loaded;
    BYTE* data;
    DWORD size;
    DWORD cursor;
    WORD source;
    DWORD packed_version;
    DWORD format_version;
    DddImage* primary;
    DddStringState* strings;
    WCHAR* path;  // kept so that resource modules and the base file are found beside it
};

// A decoded text: a new wide string and its in-memory byte length (0 when there is none).
struct DddText {
    WCHAR* text;
    DWORD bytes;
};

// A typed value: strings and values of types 1 and 10 are owned, others point into the image.
struct DddValue {
    WORD type;
    DWORD length;
    const void* data;
    DWORD owned;
    WORD element_size;  // after a data table was expanded
};

struct DddPair {
    SHORT width;
    SHORT height;
};

// One element of a record or sub-list; which fields are used depends on its kind.
struct DddElement {
    WORD kind;
    DddImage* image;
    SHORT a, b, c;    // 515: a; 518/526: a, b, c; 519: a, b
    SHORT first;      // 517/521: first word
    BYTE op;          // 517/521: operator
    SHORT func_id;    // 517/521
    DddValue value;   // 517/521/527
    WORD value_count; // 517/521
    BYTE connector;   // 521
    DddText text;     // 520
};

struct DddList {
    WORD count;
    DddElement* items;
};

// A typed entry (font values, string-table values, preset entries). Strings and values
// longer than the inline room are held by pointer and owned.
struct DddTypedEntry {
    SHORT func_id;
    WORD type;
    DWORD length;
    BYTE inline_value[8];
    void* owned;  // a string or a long value
};

// Common head of every built record.
struct DddRecord {
    WORD id;
    WORD kind;
    WORD source;
    DddImage* image;
};

struct DddHeaderRecord {
    DddRecord head;
    DddText description;
    DddText version_text;
    DddText model_name;
    DddText base_name;
    DWORD major, minor, build;
    DWORD format_version;
};

struct DddSettingRecord {  // kinds 3, 4
    DddRecord head;
    DddText name;
    WORD value_type;
    WORD default_position;
    DddElement size_range;
    DddList items;
    DddList rules7;
    DddList rules8;
    DddElement icon;
    DddText second_text;
    // The kind of the setting's option list when the record names one after its known fields
    // (2 choices, 4 and 6 free values between the first two options); 0 when it names none.
    WORD list_kind;
};

struct DddOptionRecord {  // kinds 13, 14
    DddRecord head;
    DddText name;
    WORD target_kind;
    DddElement target;
    DddElement size_range;
    DddList rules7;
    DddList rules8;
    DddValue value;
    DddElement icon;
};

struct DddValueClassRecord {  // kinds 5, 6
    DddRecord head;
    DddText name;
    WORD size_id;
    DddPair pair_a, pair_b;
    WORD value;
    DddList first_list;
    DddList second_list;
    WORD byte6;
    DddText second_text;
};

struct DddRuleRecord {  // kinds 7, 8
    DddRecord head;
    DddElement term;
    WORD flags;
    DddText message;
    DddList conditions;
    DddList assignments;
};

struct DddCondPictureRecord {  // kind 9
    DddRecord head;
    DddList conditions;
    DddElement picture;  // 518: two numbers, then the picture id
};

struct DddPaperRecord {  // kind 10
    DddRecord head;
    DddText name;
    WORD byte2;
    WORD size_id;
    DddPair pair_a, pair_b;
    WORD size3_id;
    DddPair pair_c, pair_d;
    WORD margin_id;
    DddPair margin_lb, margin_rt;
    WORD field6, field7;
    WORD byte8;
    WORD size4_id;
    DddPair pair_e, pair_f;
    WORD flags;
};

struct DddStringList {
    WORD count;
    DddText* texts;
};

struct DddFontRecord {  // kind 11
    DddRecord head;
    DddText name;
    DddText second_text;
    DddStringList first_strings;
    DddStringList second_strings;
    DWORD payload_size;
    BYTE* payload;
    WORD value7;
    WORD entry_count;
    DddTypedEntry* entries;
};

struct DddPictureRecord {  // kind 12
    DddRecord head;
    WORD picture_kind;
    WORD attr1, attr2;
    DWORD bitmap_size;
    BYTE* bitmap;
};

struct DddPjlRecord {  // kind 15
    DddRecord head;
    WORD func_id;
    DddList conditions;
    DddText command;
    DddText value;
    WORD flags;
};

struct DddDataBlockRecord {  // kind 16
    DddRecord head;
    DddList conditions;
    WORD byte2, byte3;
    DWORD data_size;
    BYTE* data;
};

struct DddSizeRangeRecord {  // kind 17
    DddRecord head;
    DddPair pair_a, pair_b;
};

struct DddBlobRecord {  // kinds 18 and 522
    DddRecord head;
    DWORD size;
    BYTE* bytes;
};

struct DddChoiceRecord {  // kind 19
    DddRecord head;
    DddText name;
    WORD byte_value;
    DddText second_text;
};

struct DddTableRecord {  // kind 20
    DddRecord head;
    WORD field1;
    WORD element_type;
    WORD element_size;
    WORD count;
    const BYTE* elements;  // in the loaded image
};

struct DddPresetRecord {  // kind 21
    DddRecord head;
    DddText name;
    WORD count;
    DddTypedEntry* entries;
};

struct DddStringTableRecord {  // kind 22
    DddRecord head;
    WORD field1, field2;
    WORD value_type;
    WORD value_length;
    WORD byte5;
    WORD field6, field7;
    DddList strings;
    WORD entry_count;
    DddTypedEntry* entries;
};

struct DddTriplesRecord {  // kind 23
    DddRecord head;
    DddList conditions;
    DddList triples;
};
