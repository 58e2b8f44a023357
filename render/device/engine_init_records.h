// The initialisation records of the rendering engine, built from the document's settings and
// the model data in the order hbl_Setup calls the builders. Each takes its record as a counted
// block into the engine state and answers 0, or -1 when it cannot be built (a text longer than
// its field, a missing name or directory, a white point or gamma out of its table).
#pragma once

#include "platform/win32/types.h"

struct HbEngineState;
struct PDEV;

int hbl_BuildIntBlock(PDEV* pdev, HbEngineState* state);
int hbl_BuildEnginePath(PDEV* pdev, HbEngineState* state);
int hbl_BuildColorBlock(PDEV* pdev, HbEngineState* state);
// Its temporary file is made for the engine and kept for it: registered, handed over by name
// and deleted at the teardown, so no other process can take the name in between.
int hbl_BuildJobInfo(PDEV* pdev, HbEngineState* state);
int hbl_BuildDebugPath(PDEV* pdev, HbEngineState* state);
// Builds the data path for the call only and initialises the engine with the six records;
// -1 when it answers no handle.
int hbl_Initialize(PDEV* pdev, HbEngineState* state);

// The signed level of one adjustment setting (392 to 403): the position of its one bit within
// its byte minus 3, for bits 0 to 6, 8 to 14 and 16 to 22; 0 for any other value.
signed char hbl_AdjustLevel(const PDEV* pdev, WORD func_id);
// The result of the first (result, key) pair of the model's device-information records
// (kind 22) whose key is `key`; records with an odd number of items are passed over. 0 when no
// pair has the key, `found` telling the two apart.
LONG hbl_LookupModelPair(const PDEV* pdev, LONG key, bool* found);
