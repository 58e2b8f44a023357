// The driver's data file on classes 2 and 3: also placed in the version subfolder when one is
// there, and a ".kpd" data file takes away the ".bka" file of its name there.
#pragma once

#include <string_view>

#include "installer/base/install_result.h"
#include "platform/win32/types.h"

// Called for the data file when it is on the copy list. Nothing when the target folder has no
// version subfolder. Otherwise the file is copied (expanded) into it when the copy decision
// against the copy there says so, and for a ".kpd" file "<name>.bka" there is deleted.
// INSTALL_FAIL_COPY_DECISION, INSTALL_FAIL_COPY or INSTALL_FAIL_DELETE_OLD when a step fails.
InstallResult inst_PlaceDataFileInVersionFolder(LONG platform_class, std::string_view source_folder,
                                                std::string_view target_folder, std::string_view data_file);
