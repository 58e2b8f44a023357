// rundll32: the system's program that runs an entry of a library, here only the printer user
// interface's "printui.dll,PrintUIEntry" that the installer's set-up lines start. Exit codes:
// print_ui_entry.h.
#include <string>
#include <vector>

#include "outside/printer_setup/print_ui_entry.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return printer_setup::run_print_ui_entry(arguments);
}
