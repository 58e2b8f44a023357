// The options of one setting as the model data lists them, with their values and texts.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

struct DddContext;

struct ModelOption {
    LONG value;
    WORD value_type;
    std::u16string name;  // the display text
};

// The setting's options in their order (none when the setting has no option list). False
// when an option of the list cannot be read.
bool ReadOptionItems(DddContext* context, WORD func_id, std::vector<ModelOption>& options);

// What a reset does to a setting whose model data has no default.
enum class AbsentDefault {
    kEmptyText,  // an empty text is written (the entries of a job)
    kLeave,      // the value is left as it is, and the reset counts as done
};

// Puts the setting back to its default: the settings core's own default when it has one for
// the setting, else the model data's default value with the model configuration's override.
// True when written (or left, as `absent` says).
bool ResetSettingToModelDefault(DddContext* context, void* devmode, void* settings, WORD func_id,
                                AbsentDefault absent = AbsentDefault::kEmptyText);
