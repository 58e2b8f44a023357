// A second process for the tests of named kernel objects: does one thing with a named object
// of the state directory it is given, says on stdout what came of it, and waits for a line on
// stdin (or to be killed) before it lets go.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace {

void say(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void hold_until_told()
{
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const std::u16string name = win32::utf8_to_wide(argv[2]);
    if (command == "hold-mutex") {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
        say(mutex != nullptr ? "held " + std::to_string(GetLastError()) : "failed");
        hold_until_told();
        return 0;
    }
    if (command == "create-event") {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        say(event != nullptr ? "created " + std::to_string(GetLastError()) : "refused " + std::to_string(GetLastError()));
        hold_until_told();
        return 0;
    }
    if (command == "set-event") {
        HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
        say(event != nullptr && SetEvent(event) ? "set" : "missing");
        hold_until_told();
        return 0;
    }
    if (command == "wait-event" && argc > 3) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
        say("waiting");
        const DWORD result = WaitForSingleObject(event, static_cast<DWORD>(std::atoi(argv[3])));
        say(result == WAIT_OBJECT_0 ? "woken" : "timed out");
        return 0;
    }
    if (command == "release-semaphore") {
        HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 4, name.c_str());
        say(semaphore != nullptr && ReleaseSemaphore(semaphore, 2, nullptr) ? "released" : "failed");
        hold_until_told();
        return 0;
    }
    return 2;
}
