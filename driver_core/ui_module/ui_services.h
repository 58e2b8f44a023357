// The user-interface module's services the settings core relies on: process attach, the
// resource bracket of exports and value records.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

// Process attach creates locks 0 to 6, stores the module handle and registers the rule engine
// with the default pass and the stamp store with the rules; detach deletes the locks and
// unregisters both.
// An attach whose locks cannot all be made fails (0) and leaves none behind, so that no
// shared state ever runs unlocked; otherwise 1.
int DllInitialize(HINSTANCE module, DWORD reason);

// Holds a reference on the resource module for the life of an export.
struct ResourceBracket {
    ResourceBracket();
    ~ResourceBracket();
    ResourceBracket(const ResourceBracket&) = delete;
    ResourceBracket& operator=(const ResourceBracket&) = delete;
};

// Frees one global-heap block: 1, or 0 for none.
int FreeValueRecord(void* block);
