#pragma once

#include <string>
#include <string_view>

// The combine command's ID string: the IDs joined by "," with nothing before
// the first or after the last. An empty ID met while the string is still empty
// leaves no trace; met later, it leaves an empty field ("1001,,1002").
void AppendToIdString(std::string& ids, std::string_view id);
