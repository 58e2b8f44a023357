// What the installer's tests share: a fresh state directory with the running system of a
// 32-bit setup program on 64-bit Windows 6.2 (OsCode 115), a setup ini written on drive d:,
// and the two record sequences a setup program hands in.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "installer/base/install_records.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"

// Our medium's setup ini: one model offering the host-based PDL.
inline const char kOurSetupIni[] =
    "[Setting]\r\nPrinter=Model1\r\nModel1=QX-M470\r\n"
    "[QX-M470]\r\nPDL=HB\r\nHB=QUARN QX-M470\r\nHBx643=Driver\\x64\r\nHBx643INF=dorvkz.inf,QX-M470\r\n"
    "HBx643VER=1.0.0.0,dorvkzim.dll\r\nHBx863=Driver\\x86\r\nHBx863INF=dorvkz86.inf,QX-M470\r\n";

// The records of one setup run, and the sequence descriptors that point at them.
struct SetupRecords {
    std::vector<TargetDeviceRecord> devices;
    std::vector<TargetPrinterRecord> printers;
    RecordSequence device_sequence{};
    RecordSequence printer_sequence{};
    RecordSequence* device_pointer = &device_sequence;
    RecordSequence* printer_pointer = &printer_sequence;

    TargetDeviceRecord& add_device(const char* model, const char* port = "IP_127.0.0.1")
    {
        TargetDeviceRecord d{};
        std::strncpy(d.model_section, model, sizeof d.model_section - 1);
        std::strncpy(d.port_name, port, sizeof d.port_name - 1);
        d.port_kind = PORT_KIND_NETWORK;
        std::strncpy(d.ip_address, "127.0.0.1", sizeof d.ip_address - 1);
        devices.push_back(d);
        return devices.back();
    }
    TargetPrinterRecord& add_printer(LONG pdl, const char* name, LONG device = 0, LONG shared = 0)
    {
        TargetPrinterRecord p{};
        p.pdl_type = pdl;
        std::strncpy(p.printer_name, name, sizeof p.printer_name - 1);
        p.device_index = device;
        p.selected = 1;
        p.shared = shared;
        p.created = 0x5A5A5A5A;  // a setup program's leftover, cleared by InitializePrinterInfo
        printers.push_back(p);
        return printers.back();
    }
    // The descriptors, once the records are all added.
    RecordSequence** device_list()
    {
        device_sequence = {0xAAAAAAAA, reinterpret_cast<BYTE*>(devices.data()),
                           reinterpret_cast<BYTE*>(devices.data() + devices.size()), 0xBBBBBBBB};
        return &device_pointer;
    }
    RecordSequence** printer_list()
    {
        printer_sequence = {0xAAAAAAAA, reinterpret_cast<BYTE*>(printers.data()),
                            reinterpret_cast<BYTE*>(printers.data() + printers.size()), 0xBBBBBBBB};
        return &printer_pointer;
    }
};

class InstallerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = win32::create_temporary_directory("installer_test");
        ASSERT_FALSE(state_.empty());
        win32::set_state_directory(state_);
        set_system(6, 2, true);
        write_file("d/setup.ini", kOurSetupIni);
    }
    void TearDown() override
    {
        win32::set_version({});
        win32::set_state_directory("");
        win32::remove_directory_tree(state_);
    }
    // The running system: a version, whether the program runs under WOW64, the product type.
    static void set_system(DWORD major, DWORD minor, bool wow64, BYTE product = VER_NT_WORKSTATION,
                           DWORD platform = VER_PLATFORM_WIN32_NT)
    {
        win32::VersionSettings v;
        v.major = major;
        v.minor = minor;
        v.platform = platform;
        v.product_type = product;
        v.program_32bit = wow64;
        win32::set_version(v);
    }
    // A file below the state directory's drives ("d/setup.ini" is d:\setup.ini).
    void write_file(const std::string& drive_path, const std::string& text)
    {
        const std::string path = state_ + "/drives/" + drive_path;
        win32::make_directories(path.substr(0, path.find_last_of('/')));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // A queue the spooler has, with its driver's name.
    static void add_queue(const char16_t* name, const char16_t* driver)
    {
        spooler::PrinterRecord printer;
        printer.name = name;
        printer.driver = driver;
        printer.port = u"LPT1:";
        spooler::store_put_printer(printer);
    }
    std::string state_;
};
