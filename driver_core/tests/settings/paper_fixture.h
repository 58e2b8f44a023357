// A printer of our model whose own default paper is Legal, for the paper and printer-default tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "platform/win32/devmode.h"

namespace paper_test {

class OnPrinter : public dm_test::OnPrinterBase {
protected:
    void SetUp() override
    {
        OnPrinterBase::SetUp();
        build_default();
        // The printer's own default: Legal.
        std::vector<BYTE> printer_default = devmode;
        printer_default.resize(1576);
        set(8, 5, printer_default.data());
        set(9, 3556, printer_default.data());
        set(10, 2159, printer_default.data());
        add_printer(printer_default);
    }
    void TearDown() override
    {
        dm_SetRuleEngine(nullptr);
        OnPrinterBase::TearDown();
    }
    std::u16string form_name(const void* dm = nullptr)
    {
        return reinterpret_cast<const DEVMODEW*>(dm ? dm : devmode.data())->dmFormName;
    }
};

}  // namespace paper_test
