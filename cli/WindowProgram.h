#pragma once

#include <string>

// The window program `reruza` becomes when it is not asked for a report:
// lib/reruza/reruza-window beside the installed program's bin/, or
// reruza-window in the program's own folder (a build tree).
namespace WindowProgram {

// The first of those that exists; empty when neither does.
std::string path();
// Replaces this process with the window program, with the same arguments
// (argv[0] kept). Returns only when that failed, with errno set.
void exec(char *argv[]);

} // namespace WindowProgram
