// The setup program's ini as the installer reads it: its sections and keys, the PDL names, the
// model list of [Setting] and the INF path of a model's driver. Every value is read into a
// 260-byte buffer; lists are split at commas and an empty item ends a list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

constexpr const char* kSetupSettingSection = "Setting";
constexpr const char* kSetupPrinterListKey = "Printer";  // the keys of [Setting] that name models
constexpr const char* kSetupPdlListKey = "PDL";          // the PDL names a model offers
constexpr const char* kSetupInfKeyEnd = "INF";           // "<PDL><suffix>INF": INF file name, a comma, more
constexpr const char* kSetupVersionKeyEnd = "VER";       // "<PDL><suffix>VER": shipped version, a comma, file
constexpr const char* kSetupPortMonitorSection = "VM TCP/IP RXN Port";
constexpr const char* kSetupDeviceStageSection = "Device Stage";
constexpr const char* kSetupHardwareIdKey = "HardwareID";
constexpr const char* kSetupManufacturerKey = "Manufacturer";

// The per-language model tables beside the setup ini, with the same model sections and the
// same folder and INF keys.
extern const char* const kSetupModelTables[4];

// The setup-ini key of a PDL type ("PCL" to "XPS"); null for any other value.
const char* inst_PdlName(LONG pdl_type);

// One value, cut to 259 bytes; `fallback` when the key is missing.
std::string inst_ReadIniValue(const std::string& ini, const std::string& section, const std::string& key,
                              const char* fallback = "");
// Whether the section has the key at all, even with an empty value.
bool inst_IniKeyPresent(const std::string& ini, const std::string& section, const std::string& key);
// The items before the first empty one.
std::vector<std::string> inst_SplitList(std::string_view value);

// Appends the model sections [Setting] names; false when the list is not available ("Printer"
// empty, or a listed key missing: the models read before it stay).
bool inst_ReadModelList(const std::string& ini, std::vector<std::string>& models);
// Whether every model has a non-empty "PDL" value.
bool inst_ModelsOfferPdls(const std::string& ini, const std::vector<std::string>& models);

// The INF of a model's driver for one PDL and key suffix: the ini folder (climbed once for each
// leading "..\" of the driver folder, or replaced by a folder that starts with a drive), the
// driver folder and the INF name before the first comma. Empty when a key is missing or empty,
// the INF value has no comma, or the path would not fit its 260-byte field.
std::string inst_InfPath(const std::string& ini, const std::string& ini_folder, const std::string& model,
                         const std::string& pdl_name, const std::string& suffix);
