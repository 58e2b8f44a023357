// A program for the process tests: writes its arguments, one a line, and its working
// directory and state directory to the file named by its first argument after the program.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::ofstream out(argv[1]);
    for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
    char directory[4096];
    out << "cwd=" << (getcwd(directory, sizeof directory) ? directory : "?") << "\n";
    const char* state = std::getenv("PACKAGE_STATE_DIR");
    out << "state=" << (state ? state : "") << "\n";
    return argc == 2 ? 0 : 3;
}
