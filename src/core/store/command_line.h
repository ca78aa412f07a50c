#pragma once
// The program's arguments as path text (UTF-8). On Windows they come from the
// wide command line: argv holds them in the ANSI code page, which cannot hold
// every name (a folder of a user named Şahin).

#include <string>
#include <vector>

namespace korvana {

// The arguments after the program's name; an argument that is no valid
// Unicode (a lone surrogate, on Windows only) stays as argv has it.
std::vector<std::string> command_line_arguments(int argc, char** argv);

} // namespace korvana
