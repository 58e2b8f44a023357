// Setting ids (FuncIDs) that the property pages name, beside those of the settings core.
#pragma once

#include "driver_core/docmon/setting_ids.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/types.h"

// The layout tab and its paper and output dialogs.
// FUNC_FINISHING_PAPER (327) and FUNC_FINISHING_ORIENTATION (328) come with the settings core's ids.
constexpr WORD FUNC_MARK_LARGER_PAPER = 1329;  // the output summary marks the larger of the two papers
constexpr WORD FUNC_HOLE_COUNT = 445;
constexpr WORD FUNC_FOLD_DIRECTION = 449;  // the detail of fold 1
constexpr WORD FUNC_FOLD_SIDE = 450;       // the detail of folds 2 to 4
constexpr WORD FUNC_BYPASS_MEDIA = 447;    // the detail of paper source 264
constexpr WORD FUNC_FRONT_COVER_BOTH_SIDES = 1340;

// Pseudo-settings of the layout tab's buttons: no stored value, a state from the rules.
constexpr WORD FUNC_FINISHING_DIALOG = 0x9004;
constexpr WORD FUNC_OPTION_DIALOG = 0x900A;
constexpr WORD FUNC_SLIP_SHEET_DIALOG = 0x9012;
constexpr WORD FUNC_VALUE_DIALOG = 0x9020;
constexpr WORD FUNC_MONITOR_BUTTON = 0x9021;
constexpr WORD FUNC_FEED_DIALOG = 0x9022;
constexpr WORD FUNC_MEDIA_DIALOG = 0x9023;
constexpr WORD FUNC_USER_SIZE_DIALOG = 0x9028;
constexpr WORD FUNC_WIZARD_BUTTON = 0x9035;

// The paper tab: the pseudo-settings of its two buttons and of the unit radios' state.
constexpr WORD FUNC_POSITION_SHEET = 0x9010;
constexpr WORD FUNC_PAPER_OPTIONS_DIALOG = 0x901B;
constexpr WORD FUNC_UNIT_CHOICE = 0x9019;
