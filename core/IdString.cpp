#include "IdString.h"

void AppendToIdString(std::string& ids, std::string_view id)
{
    // The separator goes in only once the string holds something, which is
    // what makes a leading empty ID vanish and a later one stay as a field.
    if (!ids.empty())
        ids += ',';
    ids += id;
}
