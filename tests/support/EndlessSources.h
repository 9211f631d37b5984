#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <streambuf>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Sources that never end, as `yes`, /dev/zero or a runaway script give them:
// whatever reads one must stop by its own limit.

// A stream buffer that gives 'x' without end: standard input in-process.
class EndlessInput final : public std::streambuf
{
protected:
    int_type underflow() override
    {
        block_.fill('x');
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        return traits_type::to_int_type('x');
    }

private:
    std::array<char, 4096> block_{};
};

#ifndef _WIN32
// A named pipe at `path` that a thread writes to without end. The object
// holds a reading end of its own, so that neither the writer nor whoever
// opens the pipe waits for the other; once that end and every other reader's
// are closed, the writer's next write fails and its thread ends.
class EndlessFifo final
{
public:
    explicit EndlessFifo(std::filesystem::path path) : path_(std::move(path))
    {
        if (mkfifo(path_.c_str(), 0600) == 0)
            holder_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (holder_ < 0)
            return;
        writer_ = std::thread([this] {
            // The broken pipe is the writer's end: a failed write, not a signal.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int out = open(path_.c_str(), O_WRONLY);
            std::array<char, 65536> block{};
            block.fill('x');
            while (out >= 0 && write(out, block.data(), block.size()) > 0) {
            }
            if (out >= 0)
                close(out);
        });
    }

    ~EndlessFifo()
    {
        if (holder_ >= 0)
            close(holder_);
        if (writer_.joinable())
            writer_.join();
    }

    EndlessFifo(const EndlessFifo&) = delete;
    EndlessFifo& operator=(const EndlessFifo&) = delete;

    bool Ready() const { return holder_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int holder_ = -1;
    std::thread writer_;
};
#endif
