// CDll binds a library at run time by name; CDllCms binds the colour-management library
// "MSCMS.DLL" and calls through three of its five entries. Each use makes a short-lived one.
#pragma once

#include <string>

#include "platform/win32/module.h"
#include "platform/win32/types.h"

class CDll {
public:
    CDll() = default;
    virtual ~CDll();
    CDll(const CDll&) = delete;
    CDll& operator=(const CDll&) = delete;

    // Remembers the name and loads the library by it; false when it cannot be loaded.
    bool Load(const char* name);
    bool IsLoaded() const { return module_ != nullptr; }
    // The entry of that name, or null (also when nothing is loaded).
    FARPROC Entry(const char* name) const;
    void Unload();

private:
    std::string name_;
    HMODULE module_ = nullptr;
};

class CDllCms : public CDll {
public:
    // Binds "MSCMS.DLL" and looks up its five entries.
    CDllCms();
    ~CDllCms() override;

    // The call-throughs, each false when the library or its entry is missing: the colour
    // folder (size in and out, bytes), a profile installed from a full path, a profile file
    // name associated with a printer. The machine is always the local one.
    BOOL GetColorDirectory(char* buffer, DWORD* size) const;
    BOOL InstallColorProfile(const char* profile_path) const;
    BOOL AssociateColorProfileWithDevice(const char* profile_name, const char* printer) const;

private:
    using GetColorDirectoryFunction = BOOL (*)(const char*, char*, DWORD*);
    using InstallColorProfileFunction = BOOL (*)(const char*, const char*);
    using UninstallColorProfileFunction = BOOL (*)(const char*, const char*, BOOL);
    using AssociateFunction = BOOL (*)(const char*, const char*, const char*);

    GetColorDirectoryFunction get_color_directory_ = nullptr;
    InstallColorProfileFunction install_color_profile_ = nullptr;
    UninstallColorProfileFunction uninstall_color_profile_ = nullptr;
    AssociateFunction associate_ = nullptr;
    AssociateFunction disassociate_ = nullptr;
};
