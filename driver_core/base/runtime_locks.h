// The numbered locks of the settings core and which driver module this process built them for.
#pragma once

#include "platform/win32/types.h"

// The two builds differ in their lock count and in a few answers of the runtime services.
enum RuntimeModuleKind {
    RT_MODULE_USER_INTERFACE = 0,  // locks 0 to 6
    RT_MODULE_RENDERING = 1,       // locks 0 to 7; lock 4 binds the settings item library
};

// Chosen once by the module's start-up code (DllInitialize or DrvEnableDriver) before any lock
// is created; the user-interface module is the default.
void rt_SetModuleKind(RuntimeModuleKind kind);
RuntimeModuleKind rt_GetModuleKind();
// 7 or 8.
int rt_LockCount();

// What each lock guards, by module: the same roles under different numbers.
enum RuntimeLockRole {
    RT_LOCK_MODEL_DATA,
    RT_LOCK_MODULE,          // module handle, module directory, resource module
    RT_LOCK_DOCUMENTS,
    RT_LOCK_FIRST_USE,
    RT_LOCK_ITEM_LIBRARY,    // rendering module only
    RT_LOCK_TIME_STAMPS,
    RT_LOCK_VERSION,
    RT_LOCK_LOCALE,
};
// The lock number of a role in this module, -1 when the module has no such lock.
int rt_LockFor(RuntimeLockRole role);

// Creates the lock once (spin count 4000): 1 when created now or before, 0 for a number out
// of range or when creation fails.
int InitLock(int number);
// Reentrant for the holding thread. Nothing happens for a number out of range or a lock that
// was never created.
void EnterLock(int number);
void LeaveLock(int number);
void DeleteLock(int number);
// Whether the lock exists, so that callers can refuse to run unlocked.
int IsLockCreated(int number);

// Module start-up: chooses the module kind and creates all its locks in order. 1, or 0 (with
// none left behind) when one cannot be made, so that no shared state runs unlocked. The
// user-interface module's DllInitialize and the rendering module's DrvEnableDriver call it.
int rt_CreateLocks(RuntimeModuleKind kind);
// Deletes every lock of the module (process detach, DrvDisableDriver).
void rt_DeleteLocks();
