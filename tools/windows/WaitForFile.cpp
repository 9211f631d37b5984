// A stand-in for a test suite in tools/windows/check_wine_pipes.sh: prints a
// line, waits until the file named by its argument exists (two minutes at
// most) and ends with exit code 0.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

int main(int argc, char** argv)
{
    std::puts("WaitForFile: started");
    std::fflush(stdout);
    if (argc < 2)
        return 0;
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 2min;
    std::error_code ignored;
    while (!std::filesystem::exists(argv[1], ignored) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    return 0;
}
