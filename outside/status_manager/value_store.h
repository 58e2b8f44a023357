// Values of the status manager as files under the state directory: one directory per
// printer, one file per value, each replaced whole so readers never see half a value.
#pragma once

#include <optional>
#include <string>

namespace status_manager {

// Directory of a printer's store, created when missing; empty when it cannot be.
std::string printer_directory(const std::string& printer);
std::string values_directory(const std::string& printer);
std::string requests_directory(const std::string& printer);
std::string answers_directory(const std::string& printer);

// File name of a value: its name in lower case with everything but letters, digits,
// '-' and '_' as %XX.
std::string value_file_name(const std::string& name);
std::string name_from_file(const std::string& file);

std::optional<std::string> read_file(const std::string& path);
// Writes through a temporary file renamed over the target.
bool write_file_atomically(const std::string& path, const std::string& bytes);

}  // namespace status_manager
