// The label composer: a control's label from a source text, its access key, a value text and
// a suffix, as the range and size labels show them.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

// Builds "<source with & before its access key><value><suffix>" into `out`. The access key is
// the character after the first character of the marker (string 5188) in the access-key
// string (`access_key_id`, -3 for none); its first match in the source, in either case, gets
// the "&". When nothing was marked the access-key string follows the value, so the label still
// carries its key. `suffix_id` -3 means no suffix, `value` null no value. True on success;
// false without module or output, or when the label does not fit `capacity` (out empty).
bool ComposeValueText(HINSTANCE resources, WCHAR* out, int capacity, LPCWSTR source, int access_key_id, int suffix_id,
                      LPCWSTR value);

// ComposeValueText with resource string `string_id` (at most 127 characters) as the source;
// false for -3 or a missing string.
bool ResourceValueText(HINSTANCE resources, WCHAR* out, int capacity, int string_id, int access_key_id, int suffix_id,
                       LPCWSTR value);

// ComposeValueText with the model data's display name of the setting as the source, the model
// being that of the page's sheet; false when the setting has no record there.
bool ModelValueText(HWND page, WCHAR* out, int capacity, WORD func_id, int access_key_id, int suffix_id,
                    LPCWSTR value);
