// The library's call log and the answers tests set, read and set through the exports of
// vlx_library.h.
#pragma once

#include <string>

// Counts this call of `name` against the answers a test set; true, with `answer`, when this
// call's answer is set.
bool vlx_TakeSetAnswer(const char* name, long long* answer);
// Adds a line to the log ("note: " lines too).
void vlx_LogLine(const std::string& line);
// The number the next engine gets in the log (from 1 after a reset).
unsigned vlx_NextEngineNumber();
