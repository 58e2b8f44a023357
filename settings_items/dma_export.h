// Marks the library's exported C functions; everything else is built hidden.
#pragma once

#define DMA_EXPORT extern "C" __attribute__((visibility("default")))
