// Where a driver's INF goes besides the spooler: a "Windows 4.0" system finds the INFs of
// devices it does not ship in the Windows folder's "INF\OTHER" under the manufacturer's name
// and the INF's, and class 2 keeps the INF in "INF" under its own name.
#pragma once

#include <string_view>

#include "installer/base/install_result.h"
#include "platform/win32/types.h"

// The INF folder kinds: "INF" and "INF\OTHER".
enum class InfFolder { inf, other };

// Copies `source` (or its compressed name) into the Windows folder's INF folder of `folder`
// as `target_name` ("INF\OTHER" made when missing). INSTALL_FAIL_WINDOWS_FOLDER when there is
// no Windows folder, INSTALL_FAIL_INF_OTHER when "INF\OTHER" cannot be made, INSTALL_FAIL_COPY
// when the copy fails or the name is not a plain file name (it could place the file elsewhere).
InstallResult inst_PlaceInfFile(LONG platform_class, std::string_view source, InfFolder folder,
                                std::string_view target_name);

// The "Windows 4.0" placement of an INF ("<manufacturer><INF name>") and of the "usbprint.inf"
// beside it ("<manufacturer>usbprint.inf"), both in "INF\OTHER".
InstallResult inst_PlaceInfInOther(LONG platform_class, std::string_view inf_path, std::string_view manufacturer);
InstallResult inst_PlaceUsbPrintInf(LONG platform_class, std::string_view inf_path, std::string_view manufacturer);
