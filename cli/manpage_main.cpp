// velkor-catalogue-manpage OUTPUT [zh_CN]: writes the command's manual page,
// made from its option table, at build time.

#include <fstream>
#include <iostream>
#include <string_view>

#include "ManPage.h"

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: velkor-catalogue-manpage OUTPUT [zh_CN]\n";
        return 64;
    }
    const bool chinese = argc == 3 && std::string_view(argv[2]) == "zh_CN";
    std::ofstream out(argv[1], std::ios::binary);
    out << ManPage(chinese ? ManPageLanguage::Chinese : ManPageLanguage::English);
    out.close();
    if (!out) {
        std::cerr << "velkor-catalogue-manpage: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
