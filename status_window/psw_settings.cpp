// The per-user settings of each printer, the remembered position, and the settings-update
// thread that re-reads them when another program signals the shared event.
#include <cstring>
#include <string>

#include "status_window/psw_context.h"
#include "platform/win32/registry.h"
#include "platform/win32/security.h"

namespace {

// Loads and stores per-user values in the registry, mostly under a key for each printer, and
// copies them into the context. One table drives both loading and saving, with a default for each
// missing value. A background thread waits on a named event, reloads the settings when it is
// signalled and posts a close if the window is now suppressed. StartSettingUpdateThread and
// StopSettingUpdateThread bracket that thread's life, and the context must outlast it.
constexpr WCHAR kUserKey[] = u"Software\\QUARN_P2\\Status Monitor";
constexpr WCHAR kSettingUpdateEvent[] = u"TKMNPSL:STATUS_SETTING_UPDATE";
// Used at two levels: under a printer's key for its own settings, and directly under kUserKey for
// the sound setting shared by all printers.
constexpr WCHAR kSettingsSubkey[] = u"PSW";

// The settings as stored, with their defaults, in the order they are written.
struct StoredSetting {
    const WCHAR* name;
    // A pointer to member lets the load and save loops reach each atomic without naming it.
    std::atomic<DWORD> PrinterSettings::*field;
    DWORD fallback;
};
// The default 8 for others' jobs contains none of the bits 0x1, 0x2 and 0x4 that the pop-up rules
// test, so those jobs open nothing by default. ReadPopUpConditions repeats the defaults 1 and 8;
// keep them in step.
static const StoredSetting kStoredSettings[] = {
    {u"WatchPrinter", &PrinterSettings::watch_printer, 1},
    {u"PortNumber", &PrinterSettings::port_number, 80},
    {u"GetStatus", &PrinterSettings::get_status, 1},
    {u"PopUpCondition", &PrinterSettings::popup_condition, 1},
    {u"PopUpConditionEx", &PrinterSettings::popup_condition_ex, 8},
};

std::u16string printer_settings_path(const WCHAR* printer)
{
    WCHAR key_name[260];
    PrinterKeyName(printer, key_name, 260);
    return std::u16string(kUserKey) + u"\\" + key_name + u"\\" + kSettingsSubkey;
}

// Leaves *value untouched when the value is missing or not a four-byte REG_DWORD, so callers put
// the default there first.
bool read_dword(HKEY key, const WCHAR* name, DWORD* value)
{
    DWORD type = 0, size = sizeof *value, read = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof read)
        return false;
    *value = read;
    return true;
}

void write_dword(HKEY key, const WCHAR* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Creates the missing parts of the path or opens what exists. The caller closes the key; null
// means failure.
HKEY create_settings_key(const WCHAR* printer)
{
    HKEY key = nullptr;
    const std::u16string path = printer_settings_path(printer);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Everyone may wait on the event and signal it; no one but its maker may change its rights.
struct EventSecurity {
    SECURITY_DESCRIPTOR descriptor{};
    // The descriptor holds pointers to this buffer and to world, so the object must stay alive and
    // in place until the event is created. One entry needs 28 bytes: 8 for the list header, 8 for
    // the entry's header and mask, 12 for the SID.
    alignas(4) BYTE acl[64] = {};
    PSID world = nullptr;
    bool made = false;
    EventSecurity()
    {
        SID_IDENTIFIER_AUTHORITY authority{};
        std::memcpy(authority.Value, SECURITY_WORLD_SID_AUTHORITY, 6);
        // The chain stops at the first failure, so made is true only for a complete descriptor.
        made = AllocateAndInitializeSid(&authority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &world) &&
               InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorGroup(&descriptor, world, FALSE) &&
               InitializeAcl(reinterpret_cast<PACL>(acl), sizeof acl, ACL_REVISION) &&
               AddAccessAllowedAce(reinterpret_cast<PACL>(acl), ACL_REVISION, EVENT_MODIFY_STATE | SYNCHRONIZE,
                                   world) &&
               SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl), FALSE);
    }
    ~EventSecurity()
    {
        if (world != nullptr)
            FreeSid(world);
    }
};

// Waits for the stop event or the update event; on an update re-reads the settings and hides
// a window they now suppress. The window is closed by a posted message, so the GUI thread is
// never held by this thread.
DWORD SettingUpdateThread(LPVOID parameter)
{
    StatusWindowContext* context = static_cast<StatusWindowContext*>(parameter);
    EventSecurity security;
    // If the descriptor could not be built, null gives the event default security instead.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.made ? &security.descriptor : nullptr, FALSE};
    // Named and manual-reset. If another process has already created it, this opens that event and
    // the attributes' descriptor has no effect.
    HANDLE update = CreateEventW(&attributes, TRUE, FALSE, kSettingUpdateEvent);
    HANDLE events[2] = {context->stop_event, update};
    for (;;) {
        // Without the update event the thread merely waits to be stopped.
        const DWORD woken = update != nullptr ? WaitForMultipleObjects(2, events, FALSE, INFINITE)
                                              : WaitForSingleObject(context->stop_event, INFINITE);
        // The stop event comes first in the array, so it wins when both are signalled. A failed
        // wait also ends the loop.
        if (woken != WAIT_OBJECT_0 + 1)
            break;
        ReadPrinterSettings(context);
        // A manual-reset event stays signalled, so without this the loop would run without pause.
        ResetEvent(update);
        if (context->suppression.load() != 0 && IsWindowVisible(context->main))
            PostMessageW(context->main, WM_CLOSE, 0, 0);
    }
    if (update != nullptr)
        CloseHandle(update);
    return 0;
}

}  // namespace

// Backslashes separate registry keys, so they become commas: \\srv\p1 turns into ,,srv,p1.
// Capacity must be at least 1; longer names are cut to capacity - 1 characters.
void PrinterKeyName(const WCHAR* printer, WCHAR* out, std::size_t capacity)
{
    std::size_t i = 0;
    for (; printer[i] != 0 && i + 1 < capacity; ++i)
        out[i] = printer[i] == u'\\' ? u',' : printer[i];
    out[i] = 0;
}

void ReadPrinterSettings(StatusWindowContext* context)
{
    HKEY key = nullptr;
    const std::u16string path = printer_settings_path(context->printer);
    const bool open = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    // If the key did not open, each setting still gets its default, so no old value survives a
    // reload.
    for (const StoredSetting& s : kStoredSettings) {
        DWORD value = s.fallback;
        if (open)
            read_dword(key, s.name, &value);
        (context->settings.*s.field).store(value);
    }
    if (open)
        RegCloseKey(key);
    // Changes just the one bit atomically; other reasons for suppression stay set.
    if (context->settings.watch_printer.load() != 0)
        context->suppression.fetch_and(~kSuppressWatchPrinterOff);
    else
        context->suppression.fetch_or(kSuppressWatchPrinterOff);
    // The pop-up rules read these copies, not the stored settings.
    context->popup_condition = context->settings.popup_condition.load();
    context->popup_condition_ex = context->settings.popup_condition_ex.load();
}

// Refreshes only the working copies; context->settings keeps its values, and those are what
// SavePrinterSettings writes.
void ReadPopUpConditions(StatusWindowContext* context)
{
    HKEY key = nullptr;
    DWORD own = 1, others = 8;
    const std::u16string path = printer_settings_path(context->printer);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        read_dword(key, u"PopUpCondition", &own);
        read_dword(key, u"PopUpConditionEx", &others);
        RegCloseKey(key);
    }
    context->popup_condition = own;
    context->popup_condition_ex = others;
}

void SavePrinterSettings(StatusWindowContext* context)
{
    HKEY key = create_settings_key(context->printer);
    if (key == nullptr)
        return;
    for (const StoredSetting& s : kStoredSettings)
        write_dword(key, s.name, (context->settings.*s.field).load());
    RegCloseKey(key);
}

// The position counts only if both values are present; otherwise x and y are both -1.
void ReadPosition(StatusWindowContext* context)
{
    HKEY key = nullptr;
    DWORD x = 0, y = 0;
    const std::u16string path = printer_settings_path(context->printer);
    bool both = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        both = read_dword(key, u"PSWPosX", &x) && read_dword(key, u"PSWPosY", &y);
        RegCloseKey(key);
    }
    context->x = both ? static_cast<int>(x) : -1;
    context->y = both ? static_cast<int>(y) : -1;
}

void SavePosition(StatusWindowContext* context)
{
    HKEY key = create_settings_key(context->printer);
    if (key == nullptr)
        return;
    // Negative coordinates survive the round trip: -5 is stored as 0xFFFFFFFB and ReadPosition
    // casts it back.
    write_dword(key, u"PSWPosX", static_cast<DWORD>(context->x));
    write_dword(key, u"PSWPosY", static_cast<DWORD>(context->y));
    RegCloseKey(key);
}

// Without a stored value the setting is 0, which has no sound bit set, so StartBeep stays silent.
void ReadSoundSetting(StatusWindowContext* context)
{
    HKEY key = nullptr;
    DWORD value = 0;
    const std::u16string path = std::u16string(kUserKey) + u"\\" + kSettingsSubkey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        read_dword(key, u"SoundSetting", &value);
        RegCloseKey(key);
    }
    context->sound_setting.store(value);
}

// context->printer must already hold the new name, because the saves below build their path from
// it. The values come from memory, not from the old key, so deleting that key first loses none of
// them.
void MovePrinterSettings(StatusWindowContext* context, const WCHAR* old_printer)
{
    WCHAR old_key[260];
    PrinterKeyName(old_printer, old_key, 260);
    const std::u16string printer_path = std::u16string(kUserKey) + u"\\" + old_key;
    const std::u16string settings_path = printer_path + u"\\" + kSettingsSubkey;
    // The old printer key goes only when nothing else lives under it.
    if (RegDeleteKeyW(HKEY_CURRENT_USER, settings_path.c_str()) == ERROR_SUCCESS)
        RegDeleteKeyW(HKEY_CURRENT_USER, printer_path.c_str());
    SavePosition(context);
    SavePrinterSettings(context);
    SetCaption(context);
}

// The stop event is created first because the thread reads it as it starts. If the thread cannot
// be created the event remains, and StopSettingUpdateThread closes it.
bool StartSettingUpdateThread(StatusWindowContext* context)
{
    context->stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (context->stop_event == nullptr)
        return false;
    context->settings_thread = CreateThread(nullptr, 0, SettingUpdateThread, context, 0, nullptr);
    return context->settings_thread != nullptr;
}

void StopSettingUpdateThread(StatusWindowContext* context)
{
    // A null event means nothing was started or it was already stopped, so a second call does
    // nothing.
    if (context->stop_event == nullptr)
        return;
    SetEvent(context->stop_event);
    if (context->settings_thread != nullptr) {
        // The thread ends before the context can go; sends to this thread are handled meanwhile.
        MSG msg;
        // PeekMessageW delivers messages sent from other threads even though PM_NOREMOVE leaves
        // posted ones queued. A plain endless wait could deadlock with a thread sending to this
        // one.
        while (WaitForSingleObject(context->settings_thread, 10) == WAIT_TIMEOUT)
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        CloseHandle(context->settings_thread);
        context->settings_thread = nullptr;
    }
    // Closed only after the thread has ended, since the thread waits on this handle.
    CloseHandle(context->stop_event);
    context->stop_event = nullptr;
}
