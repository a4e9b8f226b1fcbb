/*
 * Locates the window program from the running executable's resolved link and puts it in place of
 * this process.
 */
#include "cli/WindowProgram.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

std::string WindowProgram::path()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {};
    // From /usr/bin, /usr/lib/reruza/reruza-window is tried first, then /usr/bin/reruza-window.
    for (const std::filesystem::path &candidate :
         {folder.parent_path() / "lib" / "reruza" / "reruza-window", folder / "reruza-window"})
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return {};
}

void WindowProgram::exec(char *argv[])
{
    const std::string program = path();
    if (program.empty()) {
        // The caller prints errno, and path() can return empty without setting it.
        errno = ENOENT;
        return;
    }
    ::execv(program.c_str(), argv);
}
