#pragma once

#include <string>

// velkor-catalogue's manual page in roff, made from the same tables as
// --help (OptionTable.h, ExitCodes.h): in English, or in Chinese for the
// zh_CN page. The build writes both (velkor-catalogue-manpage).
enum class ManPageLanguage
{
    English,
    Chinese,
};

std::string ManPage(ManPageLanguage language);
