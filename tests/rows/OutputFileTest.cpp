// The file rows are saved to: replaced whole or not at all, with its
// permissions, through links, in place for a device, refused with the
// system's reason; and no partial left behind by a failure, an abandoned
// write or a signal.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "OutputFile.h"
#include "ScratchFolder.h"
#include "TestFiles.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Opens `path`, writes `text` and commits: "" or the failure.
std::string Save(const fs::path& path, std::string_view text, bool seekable = false)
{
    OutputFile file(Utf8(path), seekable);
    if (!file.Failure().empty())
        return file.Failure();
    file.Stream() << text;
    return file.Commit();
}

// What a folder holds besides `expected`: a partial left behind shows here.
std::vector<std::string> Leftovers(const fs::path& folder, const std::vector<std::string>& expected)
{
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = Utf8(entry.path().filename());
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            left.push_back(name);
    }
    return left;
}

TEST(OutputFileTest, TheFileIsReplacedWholeOnCommitAndKeptOtherwise)
{
    const ScratchFolder folder("velkor-output-");
    const fs::path path = folder.File("行.csv");
    for (const bool seekable : {false, true}) {
        SCOPED_TRACE(seekable ? "seekable" : "stream");
        fs::remove(path);
        EXPECT_EQ(Save(path, "first"), "");
        EXPECT_EQ(ReadFile(path), "first");
        EXPECT_EQ(Save(path, "second", seekable), "");
        EXPECT_EQ(ReadFile(path), "second");
        {
            // Abandoned: nothing of it reaches the file.
            OutputFile abandoned(Utf8(path), seekable);
            abandoned.Stream() << std::string(200000, 'x');
            abandoned.Stream().flush();
        }
        EXPECT_EQ(ReadFile(path), "second");
        EXPECT_EQ(Leftovers(folder.Path(), {"行.csv"}), std::vector<std::string>{});
    }
}

// A workbook goes back over what it wrote: the stream seeks, also past the
// buffer's end, and tells where it is.
TEST(OutputFileTest, ASeekableFileIsWrittenWhereTheStreamSeeks)
{
    const ScratchFolder folder("velkor-output-");
    const fs::path path = folder.File("rows.xlsx");
    OutputFile file(Utf8(path), true);
    std::ostream& out = file.Stream();
    out << std::string(100000, 'a') << "tail";
    EXPECT_EQ(out.tellp(), std::streampos(100004));
    out.seekp(1);
    out << "BB";
    EXPECT_EQ(out.tellp(), std::streampos(3));
    out.seekp(100004);
    out << "!";
    ASSERT_EQ(file.Commit(), "");
    EXPECT_EQ(ReadFile(path), "aBB" + std::string(99997, 'a') + "tail!");
}

TEST(OutputFileTest, AFolderIsRefused)
{
    const ScratchFolder folder("velkor-output-");
    fs::create_directory(folder.File("sub"));
    for (const bool seekable : {false, true}) {
        EXPECT_EQ(Save(folder.File("sub"), "x", seekable), "Is a directory");
#ifdef _WIN32
        // Windows words it its own way ("The system cannot find the path specified").
        EXPECT_NE(Save(folder.File("missing") / "rows.csv", "x", seekable), "");
#else
        EXPECT_EQ(Save(folder.File("missing") / "rows.csv", "x", seekable), "No such file or directory");
#endif
    }
    EXPECT_TRUE(fs::is_directory(folder.File("sub")));
    EXPECT_EQ(Leftovers(folder.Path(), {"sub"}), std::vector<std::string>{});
}

#ifndef _WIN32

mode_t ModeOf(const fs::path& path)
{
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Each kind of file it may replace: what stands before, what stands after.
TEST(OutputFileTest, EachKindOfFileIsReplacedByTheRule)
{
    const mode_t umaskBefore = umask(027);
    const std::string longName = std::string(251, 'n') + ".csv";
    const struct
    {
        const char* name;
        std::function<fs::path(const fs::path&)> make; // the path to write, given the folder
        std::function<void(const fs::path&)> check;    // after "new" is written
        std::vector<std::string> made = {};            // names it adds besides the path's own
    } cases[] = {
        {"a new file gets the usual mode, not a private one",
         [](const fs::path& dir) { return dir / "new.csv"; },
         [](const fs::path& dir) { EXPECT_EQ(ModeOf(dir / "new.csv"), 0640u); }},
        {"a private file stays private",
         [](const fs::path& dir) {
             WriteFile(dir / "private.csv", "old");
             fs::permissions(dir / "private.csv", fs::perms(0600));
             return dir / "private.csv";
         },
         [](const fs::path& dir) { EXPECT_EQ(ModeOf(dir / "private.csv"), 0600u); }},
        {"a file open to all stays so, umask or not",
         [](const fs::path& dir) {
             WriteFile(dir / "shared.csv", "old");
             fs::permissions(dir / "shared.csv", fs::perms(0666));
             return dir / "shared.csv";
         },
         [](const fs::path& dir) { EXPECT_EQ(ModeOf(dir / "shared.csv"), 0666u); }},
        {"the longest name the system takes",
         [&](const fs::path& dir) {
             WriteFile(dir / longName, "old");
             return dir / longName;
         },
         [](const fs::path&) {}},
        {"a link is written through and stays a link",
         [](const fs::path& dir) {
             fs::create_directory(dir / "real");
             WriteFile(dir / "real" / "rows.csv", "old");
             fs::permissions(dir / "real" / "rows.csv", fs::perms(0604));
             fs::create_symlink("real/rows.csv", dir / "hop.csv");
             fs::create_symlink("hop.csv", dir / "link.csv");
             return dir / "link.csv";
         },
         [](const fs::path& dir) {
             EXPECT_EQ(fs::read_symlink(dir / "link.csv"), "hop.csv");
             EXPECT_EQ(fs::read_symlink(dir / "hop.csv"), "real/rows.csv");
             EXPECT_EQ(ReadFile(dir / "real" / "rows.csv"), "new");
             EXPECT_EQ(ModeOf(dir / "real" / "rows.csv"), 0604u);
             EXPECT_EQ(Leftovers(dir / "real", {"rows.csv"}), std::vector<std::string>{});
         }},
        {"a link to no file yet makes the file it names",
         [](const fs::path& dir) {
             fs::create_symlink(dir / "named.csv", dir / "dangling.csv");
             return dir / "dangling.csv";
         },
         [](const fs::path& dir) {
             EXPECT_TRUE(fs::is_symlink(dir / "dangling.csv"));
             EXPECT_EQ(ReadFile(dir / "named.csv"), "new");
         },
         {"named.csv"}},
        {"a hard link keeps the old bytes",
         [](const fs::path& dir) {
             WriteFile(dir / "rows.csv", "old");
             fs::create_hard_link(dir / "rows.csv", dir / "twin.csv");
             return dir / "rows.csv";
         },
         [](const fs::path& dir) { EXPECT_EQ(ReadFile(dir / "twin.csv"), "old"); }},
    };
    for (const auto& c : cases) {
        for (const bool seekable : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (seekable ? ", seekable" : ""));
            const ScratchFolder folder("velkor-output-");
            const fs::path path = c.make(folder.Path());
            const std::vector<std::string> before = Leftovers(folder.Path(), {});
            ASSERT_EQ(Save(path, "new", seekable), "");
            EXPECT_EQ(ReadFile(path), "new");
            c.check(folder.Path());
            std::vector<std::string> expected = before;
            expected.push_back(Utf8(path.filename()));
            expected.insert(expected.end(), c.made.begin(), c.made.end());
            EXPECT_EQ(Leftovers(folder.Path(), expected), std::vector<std::string>{});
        }
    }
    umask(umaskBefore);
}

// The replaced file's owner and group stay where the user may set them: root
// may set any.
TEST(OutputFileTest, AsRootTheOwnerAndGroupStay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const ScratchFolder folder("velkor-output-");
    const fs::path path = folder.File("rows.csv");
    WriteFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(Save(path, "new"), "");
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
}

// A device or a pipe has no name to replace and is written in place; a
// format that seeks refuses it.
TEST(OutputFileTest, DevicesAndPipesAreWrittenInPlaceUnlessTheFormatSeeks)
{
    EXPECT_EQ(Save("/dev/null", "rows"), "");
    EXPECT_EQ(Save("/dev/null", "rows", true), "Not a regular file");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // A device that fails every write: the system's reason.
    EXPECT_EQ(Save("/dev/full", "rows"), "No space left on device");

    const ScratchFolder folder("velkor-output-");
    const fs::path fifo = folder.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Save(fifo, "rows", true), "Not a regular file");
    // A reader first, so that opening it for writing does not wait.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Save(fifo, "rows"), "");
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 4);
    EXPECT_EQ(std::string_view(got), "rows");
    close(reader);
    EXPECT_EQ(Leftovers(folder.Path(), {"pipe"}), std::vector<std::string>{});
}

// What a child process says back on a pipe, and how it ended.
struct ChildEnd
{
    int status = 0;
    std::string said;
};

// Runs `work` in a child process; what it returns comes back in `said`.
ChildEnd InChild(const std::function<std::string(int said)>& work)
{
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string said = work(pipeEnds[1]);
        const ssize_t ignored = write(pipeEnds[1], said.data(), said.size());
        static_cast<void>(ignored);
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildEnd end;
    char block[256];
    for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) > 0;)
        end.said.append(block, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    EXPECT_EQ(waitpid(child, &end.status, 0), child);
    return end;
}

// Root passes every permission check, so a child that runs as root becomes
// nobody first: the refusals below are checked whoever runs the tests.
std::string AsAUser(const std::function<std::string()>& work)
{
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            return "cannot become nobody";
    }
    if (geteuid() == 0)
        return "still root";
    return work();
}

TEST(OutputFileTest, AsAUserOnlyWhatTheUserMayWriteIsReplaced)
{
    const ScratchFolder folder("velkor-output-");
    fs::permissions(folder.Path(), fs::perms(0777));
    // A file the user may not write, in a folder where it could be replaced.
    const fs::path readOnly = folder.File("read-only.csv");
    WriteFile(readOnly, "old");
    fs::permissions(readOnly, fs::perms(0444));
    // A file the user may write, in a folder where no partial can be made.
    fs::create_directory(folder.File("locked"));
    const fs::path inLocked = folder.File("locked") / "rows.csv";
    WriteFile(inLocked, "old");
    fs::permissions(inLocked, fs::perms(0666));
    fs::permissions(folder.File("locked"), fs::perms(0555));

    for (const fs::path& path : {readOnly, inLocked}) {
        for (const bool seekable : {false, true}) {
            SCOPED_TRACE(Utf8(path) + (seekable ? ", seekable" : ""));
            const ChildEnd end =
                InChild([&](int) { return AsAUser([&] { return Save(path, "new", seekable); }); });
            EXPECT_EQ(end.said, "Permission denied");
            EXPECT_EQ(ReadFile(path), "old");
        }
    }
    // Another's file that the user may write: replaced, its mode kept, though
    // its owner cannot be (the user's own file when the tests run as a user).
    const fs::path othersFile = folder.File("others.csv");
    WriteFile(othersFile, "old");
    fs::permissions(othersFile, fs::perms(0666));
    const ChildEnd end = InChild([&](int) { return AsAUser([&] { return Save(othersFile, "new"); }); });
    EXPECT_EQ(end.said, "");
    EXPECT_EQ(ReadFile(othersFile), "new");
    EXPECT_EQ(fs::status(othersFile).permissions(), fs::perms(0666));

    EXPECT_EQ(Leftovers(folder.File("locked"), {"rows.csv"}), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(folder.Path(), {"read-only.csv", "locked", "others.csv"}),
              std::vector<std::string>{});
    fs::permissions(folder.File("locked"), fs::perms(0755));
}

// A write that fails midway (here past the file size limit, as a full disk
// would): the system's reason, the old file whole, no partial.
TEST(OutputFileTest, AWriteThatFailsMidwayLeavesTheOldFile)
{
    const ScratchFolder folder("velkor-output-");
    const fs::path path = folder.File("rows.csv");
    WriteFile(path, "old");
    for (const bool seekable : {false, true}) {
        const ChildEnd end = InChild([&](int) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            return Save(path, std::string(300000, 'x'), seekable);
        });
        EXPECT_EQ(end.said, "File too large");
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Leftovers(folder.Path(), {"rows.csv"}), std::vector<std::string>{});
    }
}

struct sigaction Disposition(int signal)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current;
}

// Ctrl-C or SIGTERM while the partial exists: the partial goes, the old file
// stays, and the process ends by the signal as it would have.
TEST(OutputFileTest, ASignalRemovesThePartialAndEndsTheProcess)
{
    const ScratchFolder folder("velkor-output-");
    const fs::path path = folder.File("rows.xlsx");
    WriteFile(path, "old");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const ChildEnd end = InChild([&](int said) {
            OutputFile file(Utf8(path), true);
            file.Stream() << std::string(100000, 'x');
            file.Stream().flush();
            // The partial exists when the signal comes.
            const std::string seen = std::to_string(Leftovers(folder.Path(), {"rows.xlsx"}).size());
            const ssize_t ignored = write(said, seen.data(), seen.size());
            static_cast<void>(ignored);
            raise(signal);
            return std::string(" not ended");
        });
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal) << end.status;
        EXPECT_EQ(end.said, "1");
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(Leftovers(folder.Path(), {"rows.xlsx"}), std::vector<std::string>{});
    }

    // A signal the process ignores (a background job's Ctrl-C) stays ignored.
    const ChildEnd ignored = InChild([&](int) {
        signal(SIGINT, SIG_IGN);
        OutputFile file(Utf8(path), false);
        file.Stream() << "new";
        raise(SIGINT);
        return file.Commit() + (Disposition(SIGINT).sa_handler == SIG_IGN ? "" : " not ignored");
    });
    EXPECT_TRUE(WIFEXITED(ignored.status)) << ignored.status;
    EXPECT_EQ(ignored.said, "");
    EXPECT_EQ(ReadFile(path), "new");

    // The handlers are there while a partial is, and gone with it.
    {
        OutputFile file(Utf8(path), false);
        EXPECT_NE(Disposition(SIGTERM).sa_handler, SIG_DFL);
        EXPECT_EQ(file.Commit(), "");
    }
    EXPECT_EQ(Disposition(SIGTERM).sa_handler, SIG_DFL);
    EXPECT_EQ(Disposition(SIGINT).sa_handler, SIG_DFL);
}

#endif

} // namespace
