// The engine's printer data goes to the spooler job through WritePrinter on the handle the
// engine path record brought.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

namespace hbre {

// Writes all `size` bytes in pieces the spooler takes; false when a write fails or takes
// nothing.
bool spool_write(HANDLE printer, const void* data, std::size_t size);

}  // namespace hbre
