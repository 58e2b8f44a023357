// The character rules of typed texts and the preparation of typed numbers, both checked on the
// text's ANSI form.
#pragma once

#include "platform/win32/types.h"

// Flags of PrepareNumberText and ValidateTextChars.
constexpr WORD TEXT_RULE_SIGN = 0x1;          // look at a leading sign
constexpr WORD TEXT_RULE_DROP_SIGN = 0x10;
constexpr WORD TEXT_RULE_REJECT_SIGN = 0x20;
constexpr WORD TEXT_RULE_DECIMALS = 0x40;     // one decimal separator may come
constexpr WORD TEXT_RULE_NOT_ALL_SPACES = 0x100;
constexpr WORD TEXT_RULE_LENIENT = 0x200;     // an empty text passes; any number of decimals
// What the edit controls of the pages check their texts with.
constexpr WORD TEXT_RULE_PAGE_EDITS = 0x102;

// The sign characters (strings 9239 and 9240) and the decimal separator (9241).
constexpr UINT kMinusSignString = 9239;
constexpr UINT kPlusSignString = 9240;
constexpr UINT kDecimalSeparatorString = 9241;
// The double-byte space of the ANSI code page.
constexpr UINT kWideSpaceString = 9236;

// Copies the ANSI number text of *length bytes into `buffer` (at least *length + 1 bytes) with
// its leading sign dropped (TEXT_RULE_DROP_SIGN, *length one less), refused
// (TEXT_RULE_REJECT_SIGN) or kept, and with TEXT_RULE_DECIMALS its one decimal separator taken
// out, so that the digits form one integer; more than `max_decimals` digits after it refuse the
// text unless TEXT_RULE_LENIENT. 1 when the buffer is not empty and nothing was refused.
int PrepareNumberText(WORD flags, int max_decimals, const char* text, int* length, char* buffer);

// Whether the text's exact ANSI form passes the tables named by the lists of resource string
// ids (each ended by 0, any may be null): allowed single-byte ranges ("low,high" pairs of
// hexadecimal bytes), allowed double-byte ranges (first and last character as four bytes, or as
// two four-digit numbers, which may be marked "DB:"), forbidden single bytes and forbidden
// double-byte characters. A given table without ranges refuses every character of its width.
// With TEXT_RULE_SIGN or TEXT_RULE_DECIMALS the text is first prepared as a number. 1 or 0.
int ValidateTextChars(const WCHAR* text, const UINT* single_ranges, const UINT* double_ranges,
                      const UINT* forbidden_single, const UINT* forbidden_double, WORD flags, int max_decimals);

// The characters of a name as the pages' name edits allow them: the single-byte ranges of
// strings 9235, 9220 and 9221 and the double-byte ranges of string 9222, each list ended by 0.
extern const UINT kNameSingleByteRanges[];
extern const UINT kNameDoubleByteRanges[];

// The characters a text may hold: lists of resource string ids ended by 0 (each may be null),
// and the message that tells the user what is allowed.
struct CharRuleSet {
    const UINT* single_byte_ranges;
    const UINT* double_byte_ranges;
    const UINT* forbidden_single_bytes;
    const UINT* forbidden_double_bytes;
    int message_id;  // kNoControl for none
};
static_assert(sizeof(CharRuleSet) == 40);
// ValidateTextChars with the four tables of a rule set; a missing set gives no tables.
int ValidateRuleSetChars(const WCHAR* text, const CharRuleSet* rules, WORD flags, int max_decimals);

// The bytes of a double-byte table: each item of the texts one byte, or two (lead and trail)
// for a number above 0xFF, after an optional "DB:" mark. False when a text is missing.
bool BuildDoubleByteTable(const UINT* string_ids, BYTE** table, int* count);
