// The descriptor records of edit controls (kind 4): what a typed number or text must be, how
// it is shown, and when it is checked. A CtrlInfo of an edit names an EditRef, which points to
// its EditDesc; the number formats of length edits are written at run time.
#pragma once

#include "driver_ui/common/number_rules.h"
#include "platform/win32/types.h"

struct MsgContext;
struct CtrlInfo;

// Bits of an EditDesc's flags.
constexpr WORD EDIT_NUMERIC = 0x1;
constexpr WORD EDIT_TEXT = 0x2;
constexpr WORD EDIT_SIGNED = 0x10;
constexpr WORD EDIT_NO_SIGN = 0x20;
constexpr WORD EDIT_FIXED_POINT = 0x40;
constexpr WORD EDIT_NO_WIDE_SPACES = 0x100;
constexpr WORD EDIT_LENIENT = 0x200;
constexpr WORD EDIT_LENGTH_UNITS = 0x400;  // numbers: shown in the sheet's length unit
constexpr WORD EDIT_HALVES = 0x1000;
constexpr WORD EDIT_OBSCURED = 0x2000;

struct NumberFormat {
    LONG decimals;
    LONG convert_units;  // non-zero: the value passes ConvertUnitValue between stored and shown
};
static_assert(sizeof(NumberFormat) == 8);

struct EditDesc;
// 1 goes on, 2 refuses (the stored value is shown again), anything else stops.
using EditCheck = int (*)(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc* edit, void* value,
                          void* holder);

struct EditDesc {
    WORD flags;  // EDIT_*
    LONG max_length;
    const CharRuleSet* char_rules;
    NumberFormat* number_format;
    BYTE check_triggers;
    EditCheck check;
};
static_assert(sizeof(EditDesc) == 40);

// What the CtrlInfo of an edit points to.
struct EditRef {
    EditDesc* edit;
};
