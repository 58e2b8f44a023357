// The seven entry points: each checks its engine, its arguments and the two-pass order,
// does its work through the engine, and logs what it was asked and what it answered.
#include <cstdio>
#include <string>
#include <vector>

#include "outside/colour_library/vlx_call_log.h"
#include "outside/colour_library/vlx_engine.h"
#include "outside/colour_library/vlx_library.h"
#include "outside/colour_library/vlx_profile.h"
#include "platform/win32/wide_string.h"

#define VLX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Enough of a path to tell it in the log.
constexpr std::size_t kMaxShownPath = 1024;

// A registered engine shows as its log number, such as #2, and any other value but zero as
// hexadecimal. The answer depends on the register at the moment of the call.
std::string engine_name(ULONGLONG value)
{
    if (value == 0)
        return "0";
    if (const VlxEngine* engine = vlx_FindEngine(value))
        return "#" + std::to_string(engine->number);
    // Room for 0x, the 16 digits of a 64-bit value and the closing null, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string strip_arguments(ULONGLONG engine, DWORD width, DWORD height)
{
    return engine_name(engine) + "," + std::to_string(width) + "," + std::to_string(height);
}

// Why a call cannot do its work: its answer and the reason the log gives.
struct Fault {
    // A null reason means no note is logged, whatever the code is.
    int code;
    const char* reason;
};
constexpr Fault kNoFault = {VLX_OK, nullptr};
constexpr Fault kUnknownEngine = {VLX_BAD_ARGUMENT, "unknown engine"};
constexpr Fault kOutOfOrder = {VLX_BAD_ORDER, "out of order"};

// Logs the call with its answer (the test's, when it set one) and why it failed.
int answer_call(const char* name, const std::string& arguments, Fault outcome)
{
    long long set = 0;
    // Asked once per call, failed calls included, since each asking moves the countdowns. The
    // callers have done their work by now, so a set answer replaces only the number returned, not
    // the effect on the engine.
    const bool is_set = vlx_TakeSetAnswer(name, &set);
    const int answer = is_set ? static_cast<int>(set) : outcome.code;
    vlx_LogLine(std::string(name) + "(" + arguments + ") = " + std::to_string(answer));
    if (outcome.reason != nullptr)
        vlx_LogLine(std::string("note: ") + outcome.reason);
    if (is_set)
        vlx_LogLine("note: answer set by the test");
    return answer;
}

// The checks every strip call shares.
Fault strip_fault(const VlxEngine* engine, const BYTE* pixels, DWORD width, DWORD height, VlxStage stage)
{
    // The null check comes first because the stage is read from the engine further down. The sides
    // are bounded before any caller multiplies them.
    if (engine == nullptr)
        return kUnknownEngine;
    if (width > kVlxMaxSide || height > kVlxMaxSide)
        return {VLX_BAD_ARGUMENT, "strip too large"};
    // A strip with a zero side has nothing to read, so null pixels are accepted for it, but it
    // must still come at the right stage.
    if (pixels == nullptr && width != 0 && height != 0)
        return {VLX_BAD_ARGUMENT, "no pixels"};
    if (engine->stage != stage)
        return kOutOfOrder;
    return kNoFault;
}

}  // namespace

VLX_EXPORT ULONGLONG VLX_LoadVLX32(const WCHAR* profile_path)
{
    const std::string shown =
        profile_path ? win32::wide_to_utf8({profile_path, win32::wide_length_bounded(profile_path, kMaxShownPath)})
                     : "null";
    long long set = 0;
    // Unlike in the other entry points, a set answer is looked for before any work: no file is
    // read and no engine is made. The value is returned as it was set, whether or not it belongs
    // to an engine.
    if (vlx_TakeSetAnswer("VLX_LoadVLX32", &set)) {
        vlx_LogLine("VLX_LoadVLX32(" + shown + ") = " + engine_name(static_cast<ULONGLONG>(set)));
        vlx_LogLine("note: answer set by the test");
        return static_cast<ULONGLONG>(set);
    }
    std::vector<BYTE> bytes;
    std::string reason;
    VlxEngine* engine = nullptr;
    // Either step can fail, and both leave their cause in reason, which is logged below. The
    // number 0 is a placeholder until the load has succeeded.
    if (vlx_ReadProfileFile(profile_path, &bytes, &reason))
        engine = vlx_CreateEngine(bytes.data(), bytes.size(), 0, &reason);
    if (engine == nullptr) {
        vlx_LogLine("VLX_LoadVLX32(" + shown + ") = 0");
        vlx_LogLine("note: " + reason);
        return 0;
    }
    // Taken only after success, so a refused profile uses up no number and the engines in the log
    // count on without gaps.
    engine->number = vlx_NextEngineNumber();
    vlx_LogLine("VLX_LoadVLX32(" + shown + ") = #" + std::to_string(engine->number));
    return reinterpret_cast<ULONGLONG>(engine);
}

VLX_EXPORT int VLX_FreeVLX32(ULONGLONG engine)
{
    // Named before it is destroyed: afterwards the value is no longer registered and would be
    // logged as hexadecimal instead of its number.
    const std::string arguments = engine_name(engine);
    VlxEngine* found = vlx_FindEngine(engine);
    if (found != nullptr)
        vlx_DestroyEngine(found);
    // The engine is gone here, so found serves only to tell whether there was one.
    return answer_call("VLX_FreeVLX32", arguments, found ? kNoFault : kUnknownEngine);
}

VLX_EXPORT int VLX_CreateParam_Begin32(ULONGLONG engine, DWORD mode)
{
    // No stage is checked: beginning again during or after a picture discards what was gathered
    // for it.
    VlxEngine* found = vlx_FindEngine(engine);
    // A new picture may start whatever an earlier flush left behind.
    if (found != nullptr)
        vlx_BeginPicture(found, mode);
    return answer_call("VLX_CreateParam_Begin32", engine_name(engine) + "," + std::to_string(mode),
                       found ? kNoFault : kUnknownEngine);
}

VLX_EXPORT int VLX_CreateParam32(ULONGLONG engine, const BYTE* pixels, DWORD width, DWORD height)
{
    VlxEngine* found = vlx_FindEngine(engine);
    const Fault fault = strip_fault(found, pixels, width, height, VlxStage::gathering);
    // A fault-free result also means that found is not null. The width is widened first so that
    // the product is computed as size_t rather than DWORD.
    if (fault.code == VLX_OK)
        vlx_GatherStrip(found, pixels, std::size_t{width} * height);
    return answer_call("VLX_CreateParam32", strip_arguments(engine, width, height), fault);
}

VLX_EXPORT int VLX_CreateParam_End32(ULONGLONG engine)
{
    VlxEngine* found = vlx_FindEngine(engine);
    // Null is tested before the stage is read. Ending moves the engine to ready, so a second end
    // without a new beginning is out of order.
    Fault fault = found == nullptr ? kUnknownEngine : found->stage != VlxStage::gathering ? kOutOfOrder : kNoFault;
    // Only the code changes and the reason stays null, so this answer is logged without a note.
    if (fault.code == VLX_OK && vlx_EndPicture(found))
        fault.code = VLX_NOTHING_TO_CHANGE;
    return answer_call("VLX_CreateParam_End32", engine_name(engine), fault);
}

VLX_EXPORT int VLX_ColorConvert32(ULONGLONG engine, const BYTE* pixels, BYTE* work, DWORD width, DWORD height)
{
    VlxEngine* found = vlx_FindEngine(engine);
    // Converting leaves the stage at ready, so strips may come in any order, be cut differently
    // from the first pass or be repeated until the picture is dropped or a new one begins.
    Fault fault = strip_fault(found, pixels, width, height, VlxStage::ready);
    // Tested only once the shared checks have passed, so a strip out of order is reported as that
    // even when the buffer is missing too.
    if (fault.code == VLX_OK && work == nullptr && width != 0 && height != 0)
        fault = {VLX_BAD_ARGUMENT, "no work buffer"};
    if (fault.code == VLX_OK)
        vlx_ConvertStrip(found, pixels, work, std::size_t{width} * height);
    return answer_call("VLX_ColorConvert32", strip_arguments(engine, width, height), fault);
}

VLX_EXPORT int VLX_DeleteParam32(ULONGLONG engine)
{
    VlxEngine* found = vlx_FindEngine(engine);
    // Accepted at any stage, even with no picture in hand; the engine itself stays loaded for the
    // next one.
    if (found != nullptr)
        vlx_DropPicture(found);
    return answer_call("VLX_DeleteParam32", engine_name(engine), found ? kNoFault : kUnknownEngine);
}
