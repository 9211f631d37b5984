#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

// The exit code of a child process from the status std::system or waitpid
// gives, or -1 when it did not end by exiting (a signal ended it). On
// Windows std::system gives the exit code itself.
inline int ExitCodeOf(int status)
{
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}
