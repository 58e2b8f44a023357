// The input trays a printer lists in its device id, beside the manual-feed tray its status
// record carries: the pair "TRAYS:" holds one entry a tray, entries parted by '/', each the
// eight numbers of the monitor's tray entry parted by ',' (tray number from 1, capacity class,
// variant, media code, a word kept as given, the paper's dimensions along and across the feed
// in tenths of a millimetre, the media direction).
#pragma once

#include <cstddef>

#include "language_monitor/port/lm_port_context.h"

constexpr DWORD LM_TRAY_ENTRY_WORDS = 8;
constexpr DWORD LM_MOST_LISTED_TRAYS = 16;

// Parses the pair's value (without its key and ';') into `count` entries of eight words;
// false for anything but whole entries of eight decimal 32-bit numbers, or more than
// LM_MOST_LISTED_TRAYS of them. An empty value lists no tray.
bool LmParseTrayList(const char* value, std::size_t length, LONG words[LM_MOST_LISTED_TRAYS * LM_TRAY_ENTRY_WORDS],
                     DWORD* count);
// The "LM_InputTray" answer from the id's tray list; false when the id has none or a broken
// one, which leaves the answer the status record gave.
bool LmDecodeTrayList(const char* id, std::size_t length, LmPortContext* port);
