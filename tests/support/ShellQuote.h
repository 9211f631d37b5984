#pragma once

#include <string>

// One argument of a command line for std::system, as the platform's shell
// takes it.
inline std::string Quoted(const std::string& text)
{
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    return "'" + text + "'";
#endif
}
