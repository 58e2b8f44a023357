// What the fuzz targets over the user-interface module's document events share: our model
// compiled into c:\\driver of the run's state directory and a printer on it with its document
// event record, made once for the run.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_ui/module/doc_event_record.h"
#include "fuzz/fuzz_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "tools/ddd_compiler/ddd_writer.h"

// Where the model's sources lie (the target's .cmake defines it).
#ifndef FUZZ_MODEL_SOURCE_DIR
#error "FUZZ_MODEL_SOURCE_DIR names the directory of the model's sources"
#endif

inline HANDLE fuzz_driver_printer(const char* prefix)
{
    static HANDLE printer = [prefix] {
        const std::string dir = fuzz_drive_c_folder(prefix, "driver");
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        auto read = [](const char* file) {
            std::ifstream in(std::filesystem::path(FUZZ_MODEL_SOURCE_DIR) / file);
            return ddd_writer::json::parse(in, nullptr, true, true);
        };
        const ddd_writer::Output base = ddd_writer::compile(read("dvc_base.json"));
        const ddd_writer::Bytes model = ddd_writer::compile(read("dvc5200.json"), &base.offsets).file;
        fuzz_write_file(dir + "/DVCBASE.DDD", std::string(base.file.begin(), base.file.end()));
        fuzz_write_file(dir + "/DVC5200.DDD", std::string(model.begin(), model.end()));
        std::u16string name = u"QX-M470", env = u"Windows x64", path = u"c:\\driver\\dorvkziu.dll",
                       data = u"c:\\driver\\DVC5200.DDD";
        DRIVER_INFO_2W info{3, name.data(), env.data(), path.data(), data.data(), path.data()};
        AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        spooler::PrinterRecord record;
        record.name = u"Fuzz Colour";
        record.driver = name;
        record.port = u"LPT1:";
        spooler::store_put_printer(record);
        std::u16string printer_name = record.name;
        HANDLE handle = nullptr;
        OpenPrinterW(printer_name.data(), &handle, nullptr);
        if (!handle || !CreateDocEventRecord(handle) || !FindDocEventRecord(handle))
            std::abort();
        return handle;
    }();
    return printer;
}
