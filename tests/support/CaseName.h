#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

// A parameterised test's name from its case's readable `name`: every byte
// that GoogleTest does not take in a name becomes "_".
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
