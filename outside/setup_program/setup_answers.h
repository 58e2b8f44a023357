// The setup program's answers: what a user would answer its questions with, read from an ini
// ("answers.ini" beside the program unless the command line names another), and the two record
// sequences built from them field by field at the offsets the installer's interface fixes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record sequence as the installer takes it: a word, the first record, just past the last
// record, a word.
struct SetupSequence {
    std::uint32_t not_read_first = 0;
    unsigned char* first = nullptr;
    unsigned char* last = nullptr;
    std::uint32_t not_read_last = 0;
};
static_assert(sizeof(SetupSequence) == (sizeof(void*) == 8 ? 32 : 16));

constexpr std::size_t kDeviceRecordSize = 1084;
constexpr std::size_t kPrinterRecordSize = 1332;
constexpr std::size_t kNameBufferSize = 260;

struct SetupAnswers {
    std::string setup_ini;      // the installer's setup ini, a full Windows path
    std::string setup_folder;   // its folder, without the trailing backslash
    int postscript = 0;
    int setup_mode = 0;
    std::vector<std::string> calls;  // the exports to call; they run in the installer's order
    std::string printer_number_pdl = "HB";
    std::vector<unsigned char> devices;   // records of kDeviceRecordSize bytes
    std::vector<unsigned char> printers;  // records of kPrinterRecordSize bytes
    std::vector<std::string> device_models;  // each device record's model section, in order
};

// Reads the answers file; `program_folder` is where relative paths start. False with a reason.
bool setup_read_answers(const std::string& answers, const std::string& program_folder, SetupAnswers& out,
                        std::string& reason);

// A printer record's field: its requested name, PDL type or device index.
std::string setup_printer_name(const SetupAnswers& answers, std::size_t index);
int setup_printer_long(const SetupAnswers& answers, std::size_t index, const char* key);
