#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// What a shell command prints on its standard output, one entry a line, for
// the tests that hand a file to a real reader (openpyxl, Python's zipfile)
// and read its findings. The command is expected to succeed.
inline std::vector<std::string> CommandLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    std::string output;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;)
        output.append(block, n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end - start));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return lines;
}
