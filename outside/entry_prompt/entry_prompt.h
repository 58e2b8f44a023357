// The print-time entry component substitute: an in-process COM class whose interface defines
// input fields and prompts for them, answering as a test sets. Its class and interface ids, the
// interface as the driver calls it, and what tests can set and read back.
#pragma once

#include "platform/win32/com.h"
#include "platform/win32/message_box.h"

// {F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}
inline constexpr CLSID CLSID_EntryPrompt = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
// {F8CEAD2F-BF3E-4DA0-A961-297414CFCA4C}
inline constexpr IID IID_EntryPrompt = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

constexpr unsigned kEntryAnswerBytes = 1024;

// Methods in their order: the three of IUnknown, two the driver never calls, then the field
// definition (an ANSI name and a triple text: three zero-terminated texts and one more zero)
// and the prompt (a parent window and a triple of field names; the answers, one
// zero-terminated "name=value" text each, go into a buffer of kEntryAnswerBytes).
struct IEntryPrompt;
struct IEntryPromptVtbl {
    HRESULT (*QueryInterface)(IEntryPrompt* self, REFIID iid, void** out);
    ULONG (*AddRef)(IEntryPrompt* self);
    ULONG (*Release)(IEntryPrompt* self);
    HRESULT (*Reserved4)(IEntryPrompt* self);
    HRESULT (*Reserved5)(IEntryPrompt* self);
    HRESULT (*DefineField)(IEntryPrompt* self, const char* name, const char* triple);
    HRESULT (*ShowPrompt)(IEntryPrompt* self, HWND parent, const char* names, char* answer);
};
struct IEntryPrompt {
    const IEntryPromptVtbl* lpVtbl;
};

extern "C" {
// The next prompts answer these bytes (at most kEntryAnswerBytes, copied as they are) and
// this result. Without a setting: "<field>=<its first text>" for each defined field, S_OK.
void entry_prompt_answer(const char* bytes, unsigned size, HRESULT result);
// The calls received, one a line, oldest first: "create", "define <name> [<a>|<b>|<c>]",
// "show parent=<0|1> [<a>|<b>|<c>]", "release".
const char* entry_prompt_calls();
// Objects now alive.
int entry_prompt_objects();
void entry_prompt_reset();
}
