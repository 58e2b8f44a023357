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

// Puts the setting back to its default: the settings core's own default when it has one for
// the setting, else the model data's default value (an empty text for a text without one).
// True when written.
bool ResetSettingToModelDefault(DddContext* context, void* devmode, void* settings, WORD func_id);
