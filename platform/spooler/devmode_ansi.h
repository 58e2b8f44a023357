// DEVMODEs between their wide and ANSI forms, with the driver's private bytes behind them.
#pragma once

#include <vector>

#include "platform/win32/devmode.h"

namespace spooler {

// The ANSI form of a wide DEVMODE (dmSize less 64, the names converted and cut to 31 bytes);
// empty for null or for a record too short to hold its names.
std::vector<BYTE> devmode_to_ansi(const DEVMODEW* wide);
// The wide form of an ANSI DEVMODE; empty for null or a record too short.
std::vector<BYTE> devmode_to_wide(const DEVMODEA* ansi);

}  // namespace spooler
