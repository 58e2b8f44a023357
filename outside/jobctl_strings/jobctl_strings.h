// The job-control string library substitute: fixed, recognisable texts and a log tests read back.
#pragma once

#include <cstdint>

extern "C" {

// Each answers non-zero on success and leaves an ANSI text in `buffer` of *size bytes.
int DHGetQJCLStringOfNup(int layout, char* buffer, std::uint32_t* size, std::uint32_t* extra);
int DHGetQJCLStringOfHostAddress(char* buffer, std::uint32_t* size, std::uint32_t* extra);
int DHGetQJCLStringOfHostNameEx(int kind, char* buffer, std::uint32_t* size, int reserved, std::uint32_t* extra);
int DHGetQJCLStringOfJobOwnerStringFromUserHostName(int owner_kind, int layout, int tray, char* buffer,
                                                    std::uint32_t* size, std::uint32_t* extra);
int DHGetQJCLStringOfJobOwnerFromInputA(int owner_kind, const char* owner, int layout, int tray, char* buffer,
                                        std::uint32_t* size, std::uint32_t* extra);

// Test switches: the function of that name answers 0; null or "" makes all succeed again.
void jobctl_strings_fail(const char* function_name);
// The calls received, one a line, oldest first ("DHGetQJCLStringOfNup(2,18)").
const char* jobctl_strings_calls();
void jobctl_strings_reset();
}
