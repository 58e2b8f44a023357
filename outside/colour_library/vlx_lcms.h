// LittleCMS 2 as this library includes it: after the platform's base types, since its header
// defines TRUE and FALSE as macros only where they are not defined yet.
#pragma once

// clang-format off
#include "platform/win32/types.h"
#include <lcms2.h>
// clang-format on
