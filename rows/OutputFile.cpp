#include "OutputFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <streambuf>
#include <system_error>
#include <utility>
#include <vector>

#include "LocalCatalogue.h"

#ifdef _WIN32
#include <list>
#include <mutex>
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The partial's name: short and of one length, so that any name the system
// takes for the file itself leaves room for it in the same folder.
constexpr std::string_view kPartialPrefix = ".velkor-";
constexpr std::size_t kPartialRandom = 6;
constexpr std::size_t kPartialName = kPartialPrefix.size() + kPartialRandom;
// Names already taken are tried again with other letters; so many taken in a
// row means something other than chance.
constexpr int kPartialAttempts = 100;

// Rows reach the system in blocks of this size.
constexpr std::size_t kBufferSize = std::size_t{64} << 10;

std::string ErrnoReason(int error)
{
    return std::generic_category().message(error);
}

// A fresh partial name, its letters random.
std::string PartialName(std::mt19937& random)
{
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name(kPartialPrefix);
    for (std::size_t i = 0; i < kPartialRandom; ++i)
        name += kLetters[pick(random)];
    return name;
}

// The file that `path` names through any links, which may not exist yet: the
// new file takes the place of the one a link names, and the link stays.
fs::path FollowLinks(fs::path path, std::string& failure)
{
    constexpr int kMaxLinks = 40; // as the Linux kernel follows
    for (int links = 0; links < kMaxLinks; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path;
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            failure = error.default_error_condition().message();
            return {};
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    failure = ErrnoReason(static_cast<int>(std::errc::too_many_symbolic_link_levels));
    return {};
}

} // namespace

#ifdef _WIN32

namespace {

// A system error's text in UTF-8, without the line end and full stop that
// Windows puts after it, as the POSIX reasons read.
std::string WindowsReason(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(text, &LocalFree);
    if (length == 0)
        return "Windows error " + std::to_string(code);
    std::wstring_view wide(text, length);
    while (!wide.empty() &&
           (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || wide.back() == L'.'))
        wide.remove_suffix(1);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    return utf8;
}

std::string LastReason()
{
    return WindowsReason(GetLastError());
}

// The partials of this process, deleted by a console control event (Ctrl-C,
// Ctrl-Break, the console closed), which ends the process next. The handler
// runs on a thread of its own, so a lock serves.
std::mutex gPartialsLock;
std::list<std::wstring> gPartials;

BOOL WINAPI RemovePartials(DWORD)
{
    const std::lock_guard lock(gPartialsLock);
    for (const std::wstring& partial : gPartials)
        DeleteFileW(partial.c_str());
    return FALSE; // the default handler ends the process
}

std::list<std::wstring>::iterator RegisterPartial(const std::wstring& partial)
{
    const std::lock_guard lock(gPartialsLock);
    if (gPartials.empty())
        SetConsoleCtrlHandler(RemovePartials, TRUE);
    gPartials.push_front(partial);
    return gPartials.begin();
}

void UnregisterPartial(std::list<std::wstring>::iterator partial)
{
    const std::lock_guard lock(gPartialsLock);
    gPartials.erase(partial);
    if (gPartials.empty())
        SetConsoleCtrlHandler(RemovePartials, FALSE);
}

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// CreateFileW's answer, null when it failed (GetLastError() says why).
Handle OpenHandle(HANDLE handle)
{
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

} // namespace

// Where the bytes go: a device in place, or the partial and, once whole, the
// file's name.
class Destination final
{
public:
    static std::unique_ptr<Destination> Open(const fs::path& path, bool seekable, std::string& failure)
    {
        const fs::path resolved = FollowLinks(path, failure);
        if (!failure.empty())
            return nullptr;
        Handle existing =
            OpenHandle(CreateFileW(resolved.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!existing) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND) {
                const DWORD attributes = GetFileAttributesW(resolved.c_str());
                failure = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                              ? ErrnoReason(EISDIR)
                              : WindowsReason(error);
                return nullptr;
            }
        } else if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
            if (seekable) {
                failure = "Not a regular file";
                return nullptr;
            }
            return std::make_unique<Destination>(std::move(existing));
        } else {
            // Opened only to learn that it may be written (the read-only
            // attribute refuses it); the partial takes its place.
            existing.reset();
        }

        const fs::path folder = resolved.has_parent_path() ? resolved.parent_path() : fs::path(L".");
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < kPartialAttempts; ++attempt) {
            const fs::path partial = folder / PathFromUtf8(PartialName(random));
            const auto registered = RegisterPartial(partial.wstring());
            // Others may delete it meanwhile: the control handler does.
            Handle file = OpenHandle(CreateFileW(partial.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file) {
                auto destination = std::make_unique<Destination>(std::move(file));
                destination->partial_ = partial;
                destination->target_ = resolved;
                destination->registered_ = registered;
                return destination;
            }
            const DWORD error = GetLastError();
            UnregisterPartial(registered);
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                failure = WindowsReason(error);
                return nullptr;
            }
        }
        failure = ErrnoReason(EEXIST);
        return nullptr;
    }

    // A device written in place, or a partial until its details are set.
    explicit Destination(Handle file) : file_(std::move(file)) {}

    ~Destination()
    {
        file_.reset();
        if (partial_.empty())
            return;
        DeleteFileW(partial_.c_str());
        UnregisterPartial(registered_);
    }

    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    std::string Write(const char* bytes, std::size_t size)
    {
        while (size > 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
            DWORD written = 0;
            if (!WriteFile(file_.get(), bytes, chunk, &written, nullptr))
                return LastReason();
            bytes += written;
            size -= written;
        }
        return {};
    }

    std::string Seek(std::int64_t offset)
    {
        LARGE_INTEGER to;
        to.QuadPart = offset;
        return SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN) ? std::string() : LastReason();
    }

    std::string Place()
    {
        if (partial_.empty()) {
            file_.reset();
            return {};
        }
        if (!FlushFileBuffers(file_.get()))
            return LastReason();
        file_.reset();
        if (!MoveFileExW(partial_.c_str(), target_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return LastReason();
        UnregisterPartial(registered_);
        partial_.clear();
        return {};
    }

private:
    Handle file_;
    fs::path partial_; // empty for a device written in place
    fs::path target_;
    std::list<std::wstring>::iterator registered_;
};

#else

namespace {

// The partials of this process, for the SIGINT and SIGTERM handler: each a
// folder's descriptor and a name in it, which unlinkat() removes
// async-signal-safely. A slot is taken while its partial exists; the
// handlers are installed while any is.
struct PartialSlot
{
    std::atomic<int> folder{-1};
    char name[kPartialName + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSlotCount = 8;
PartialSlot gSlots[kSlotCount];
constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction gPrevious[std::size(kSignals)];
bool gInstalled[std::size(kSignals)] = {};
int gTaken = 0;
std::mutex gSlotsLock;

extern "C" void RemovePartialsAndResignal(int signal)
{
    const int savedErrno = errno;
    for (PartialSlot& slot : gSlots) {
        const int folder = slot.folder.load();
        if (folder >= 0)
            unlinkat(folder, slot.name, 0);
    }
    // What the signal would have done without us: by default, end the
    // process, which it does as soon as this handler returns.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal)
            sigaction(signal, &gPrevious[i], nullptr);
    raise(signal);
    errno = savedErrno;
}

// A signal ignored (a background job's SIGINT) stays ignored.
void InstallHandlers()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // Kept before ours is in place, which may run at once.
        if (sigaction(kSignals[i], nullptr, &gPrevious[i]) != 0 ||
            (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN))
            continue;
        struct sigaction ours = {};
        ours.sa_handler = RemovePartialsAndResignal;
        sigemptyset(&ours.sa_mask);
        for (const int other : kSignals)
            sigaddset(&ours.sa_mask, other);
        gInstalled[i] = sigaction(kSignals[i], &ours, nullptr) == 0;
    }
}

void RestoreHandlers()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (std::exchange(gInstalled[i], false))
            sigaction(kSignals[i], &gPrevious[i], nullptr);
}

// A slot for `name` in `folder`, or -1 when all are taken: that partial is
// still removed on every other way out.
int RegisterPartial(int folder, const std::string& name)
{
    const std::lock_guard lock(gSlotsLock);
    for (int i = 0; i < kSlotCount; ++i) {
        PartialSlot& slot = gSlots[i];
        if (slot.folder.load() >= 0)
            continue;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        if (gTaken++ == 0)
            InstallHandlers();
        slot.folder.store(folder);
        return i;
    }
    return -1;
}

void UnregisterPartial(int slot)
{
    if (slot < 0)
        return;
    const std::lock_guard lock(gSlotsLock);
    gSlots[slot].folder.store(-1);
    if (--gTaken == 0)
        RestoreHandlers();
}

// SIGINT and SIGTERM held back on this thread while a partial and its slot
// come and go together.
class SignalsHeld final
{
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

class Descriptor final
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes it, saying whether the last of the writes reached the file.
    bool Close() { return close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

// What the replaced file was, for the one that takes its place.
struct Replaced
{
    mode_t mode;
    uid_t owner;
    gid_t group;
};

// The replaced file's owner and group where the user may set them, and its
// permissions, on the partial.
std::string TakeOver(int fd, const Replaced& old)
{
    if (fchown(fd, old.owner, old.group) != 0) {
        if (errno != EPERM)
            return ErrnoReason(errno);
        // Not its owner: its group still, where the user is a member.
        if (fchown(fd, static_cast<uid_t>(-1), old.group) != 0 && errno != EPERM)
            return ErrnoReason(errno);
    }
    // After the owner, whose change clears the set-user-ID bit.
    if (fchmod(fd, old.mode & 07777) != 0)
        return ErrnoReason(errno);
    return {};
}

} // namespace

// Where the bytes go: a device or a pipe in place, or the partial and, once
// whole, the file's name.
class Destination final
{
public:
    static std::unique_ptr<Destination> Open(const fs::path& path, bool seekable, std::string& failure)
    {
        struct stat named = {};
        const bool exists = stat(path.c_str(), &named) == 0;
        if (!exists && errno != ENOENT) {
            failure = ErrnoReason(errno);
            return nullptr;
        }
        if (exists && S_ISDIR(named.st_mode)) {
            failure = ErrnoReason(EISDIR);
            return nullptr;
        }
        if (exists && !S_ISREG(named.st_mode)) {
            if (seekable) {
                failure = "Not a regular file";
                return nullptr;
            }
            // Through the name as given: /dev/stdout's link reads
            // "pipe:[...]", which names nothing.
            Descriptor device(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
            if (!device) {
                failure = ErrnoReason(errno);
                return nullptr;
            }
            return std::make_unique<Destination>(std::move(device));
        }

        const fs::path resolved = FollowLinks(path, failure);
        if (!failure.empty())
            return nullptr;
        std::optional<Replaced> replaced;
        if (exists) {
            // The file itself must take writing, as it would in place: a
            // read-only file is refused for every format.
            const Descriptor old(open(resolved.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
            struct stat status = {};
            if (!old || fstat(old.Get(), &status) != 0) {
                failure = ErrnoReason(errno);
                return nullptr;
            }
            if (!S_ISREG(status.st_mode)) {
                failure = "Not a regular file";
                return nullptr;
            }
            replaced = Replaced{status.st_mode, status.st_uid, status.st_gid};
        }

        const std::string name = resolved.filename().string();
        if (name.empty()) {
            failure = ErrnoReason(EISDIR);
            return nullptr;
        }
        const fs::path folderPath = resolved.has_parent_path() ? resolved.parent_path() : fs::path(".");
#ifdef O_PATH
        constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
        constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
        Descriptor folder(open(folderPath.c_str(), kFolderFlags));
        if (!folder) {
            failure = ErrnoReason(errno);
            return nullptr;
        }

        // Never more open than the file it replaces, not even for a moment;
        // a new file gets the usual mode, 0666 less the umask.
        const mode_t mode = replaced ? (replaced->mode & 0777) : 0666;
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < kPartialAttempts; ++attempt) {
            const std::string partial = PartialName(random);
            const SignalsHeld held;
            const int slot = RegisterPartial(folder.Get(), partial);
            Descriptor file(
                openat(folder.Get(), partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (!file) {
                const int error = errno;
                UnregisterPartial(slot);
                if (error == EEXIST)
                    continue;
                failure = ErrnoReason(error);
                return nullptr;
            }
            auto destination = std::make_unique<Destination>(std::move(file));
            destination->folder_ = std::move(folder);
            destination->partial_ = partial;
            destination->name_ = name;
            destination->slot_ = slot;
            if (replaced)
                failure = TakeOver(destination->file_.Get(), *replaced);
            if (!failure.empty())
                return nullptr;
            return destination;
        }
        failure = ErrnoReason(EEXIST);
        return nullptr;
    }

    // A device written in place, or a partial until its details are set.
    explicit Destination(Descriptor file) : file_(std::move(file)) {}

    ~Destination()
    {
        if (partial_.empty())
            return;
        file_ = Descriptor();
        unlinkat(folder_.Get(), partial_.c_str(), 0);
        UnregisterPartial(slot_);
    }

    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    std::string Write(const char* bytes, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = write(file_.Get(), bytes, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return ErrnoReason(errno);
            }
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        return {};
    }

    std::string Seek(std::int64_t offset)
    {
        return lseek(file_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0 ? ErrnoReason(errno)
                                                                            : std::string();
    }

    std::string Place()
    {
        if (partial_.empty())
            return file_.Close() ? std::string() : ErrnoReason(errno);
        // On the disk before it has the name, so that a crash leaves the old
        // file or the whole new one.
        if (fsync(file_.Get()) != 0 || !file_.Close())
            return ErrnoReason(errno);
        if (renameat(folder_.Get(), partial_.c_str(), folder_.Get(), name_.c_str()) != 0)
            return ErrnoReason(errno);
        UnregisterPartial(slot_);
        partial_.clear();
        return {};
    }

private:
    Descriptor file_;
    Descriptor folder_;
    std::string partial_; // its name in folder_; empty for a device written in place
    std::string name_;    // the file's name in folder_
    int slot_ = -1;
};

#endif

namespace {

// The stream's buffer onto the destination, keeping the first failure.
class FileBuffer final : public std::streambuf
{
public:
    FileBuffer(Destination& destination, bool seekable)
        : destination_(destination), seekable_(seekable), buffer_(kBufferSize)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    const std::string& Failure() const { return failure_; }

    // Hands the buffer to the system; false once anything has failed.
    bool Drain()
    {
        if (!failure_.empty())
            return false;
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return Put(buffer_.data(), size);
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override
    {
        if (!failure_.empty() || count <= 0)
            return 0;
        const std::size_t size = static_cast<std::size_t>(count);
        if (size > static_cast<std::size_t>(epptr() - pptr())) {
            if (!Drain())
                return 0;
            if (size >= buffer_.size())
                return Put(bytes, size) ? count : 0;
        }
        std::memcpy(pptr(), bytes, size);
        pbump(static_cast<int>(size));
        return count;
    }

    int sync() override { return Drain() ? 0 : -1; }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override
    {
        const pos_type refused = pos_type(off_type(-1));
        if (!(which & std::ios_base::out) || !failure_.empty())
            return refused;
        const off_type here = position_ + (pptr() - pbase());
        if (direction == std::ios_base::cur && offset == 0)
            return pos_type(here);
        if (!seekable_ || direction == std::ios_base::end)
            return refused;
        const off_type to = direction == std::ios_base::beg ? offset : here + offset;
        if (to < 0 || !Drain())
            return refused;
        if (Fail(destination_.Seek(to)))
            return refused;
        position_ = to;
        return pos_type(to);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    bool Put(const char* bytes, std::size_t size)
    {
        if (size == 0)
            return true;
        if (Fail(destination_.Write(bytes, size)))
            return false;
        position_ += static_cast<off_type>(size);
        return true;
    }

    // Keeps `failure`, if any; nothing more is written after it.
    bool Fail(std::string failure)
    {
        if (failure.empty())
            return false;
        failure_ = std::move(failure);
        setp(nullptr, nullptr);
        return true;
    }

    Destination& destination_;
    bool seekable_;
    std::vector<char> buffer_;
    off_type position_ = 0; // where the buffer's first byte goes
    std::string failure_;
};

} // namespace

class OutputFile::Target
{
public:
    Target(std::unique_ptr<Destination> destination, bool seekable)
        : destination_(std::move(destination)), buffer_(*destination_, seekable), stream_(&buffer_)
    {}

    std::ostream& Stream() { return stream_; }
    const std::string& Failure() const { return buffer_.Failure(); }

    std::string Commit()
    {
        if (!buffer_.Drain())
            return buffer_.Failure();
        return destination_->Place();
    }

private:
    std::unique_ptr<Destination> destination_;
    FileBuffer buffer_;
    std::ostream stream_;
};

OutputFile::OutputFile(std::string_view path, bool seekable)
{
    if (path.empty()) {
        failure_ = ErrnoReason(ENOENT);
        return;
    }
    try {
        std::unique_ptr<Destination> destination = Destination::Open(PathFromUtf8(path), seekable, failure_);
        if (destination != nullptr)
            target_ = std::make_unique<Target>(std::move(destination), seekable);
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
}

OutputFile::~OutputFile() = default;

std::string OutputFile::Failure() const
{
    return target_ != nullptr ? target_->Failure() : failure_;
}

std::ostream& OutputFile::Stream()
{
    if (target_ != nullptr)
        return target_->Stream();
    return refusing_;
}

std::string OutputFile::Commit()
{
    if (target_ == nullptr)
        return failure_;
    std::string failure = target_->Commit();
    // Whatever happened, the partial goes with the target.
    target_.reset();
    failure_ = failure;
    return failure;
}
