// Failures of the file services: each gets a clear message naming the file and the reason,
// the command returns to the window, and every file stays as it was.

#include "engine_fixture.h"
#include "files.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#ifdef _WIN32
#include <windows.h>
#endif
#include <fstream>
#include <functional>
#include <ostream>

#ifndef _WIN32
#include "obey_file_permissions.h"
#endif

#include "watchdog.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#endif

using namespace testing_support;
using sorting::kAnswerCancel;
using sorting::kAnswerOk;
using sorting::kOkOnly;

namespace {

const std::string kNothingSaved = ".\r\nNothing was saved, and no file was changed.";

#ifndef _WIN32
// A Unix socket bound to `name`: its name stays once the socket is closed.
void makeSocket(const std::filesystem::path& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
}
#endif
const std::string kOldOutput = "the earlier sorted file\r\n";

struct SortAttempt {
    TemporaryFolder folder;
    std::filesystem::path input;
    std::filesystem::path output;
    ScriptedServices services{sorting::TextEncoding::utf8()};

    explicit SortAttempt(std::string_view contents, bool withOldOutput = true) {
        input = folder.write("glossary.txt", contents);
        output = folder.path() / "glossary_sorted.txt";
        if (withOldOutput) writeBytes(output, kOldOutput);
    }
    sorting::SortOutcome sort(const sorting::SortOptions& options = {}) {
        return sorting::runSortCommand(input, services, options);
    }
    void expectOnlyMessage(const std::string& text) const {
        EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, text}}));
        EXPECT_EQ(services.endings, 0);
    }
    void expectFilesAsBefore(std::string_view contents) const {
        EXPECT_EQ(readBytes(input), contents);
        EXPECT_EQ(readBytes(output), kOldOutput);
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    }
};

}  // namespace

// Names whose lookup finds no regular file: nothing at all "does not exist"; a folder is told as
// a folder; a device, a named pipe or a socket cannot be sorted. None of them is waited on, and
// nothing is written.
enum class Told { DoesNotExist, IsAFolder, IsNoRegularFile };

struct NoFileCase {
    const char* name;
    std::filesystem::path (*make)(const std::filesystem::path& folder);
    Told told;
};

void PrintTo(const NoFileCase& c, std::ostream* out) { *out << c.name; }

const NoFileCase kNoFiles[] = {
    {"Absent", [](const std::filesystem::path& folder) { return folder / "missing.txt"; }, Told::DoesNotExist},
    {"Folder",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_directory(folder / "sub.txt");
         return folder / "sub.txt";
     },
     Told::IsAFolder},
#ifndef _WIN32
    {"NamedPipe",
     [](const std::filesystem::path& folder) {
         ::mkfifo((folder / "pipe.txt").c_str(), 0600);
         return folder / "pipe.txt";
     },
     Told::IsNoRegularFile},
    {"LinkToACharacterDevice",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_symlink("/dev/zero", folder / "zero.txt");
         return folder / "zero.txt";
     },
     Told::IsNoRegularFile},
    {"Socket",
     [](const std::filesystem::path& folder) {
         makeSocket(folder / "socket.txt");
         return folder / "socket.txt";
     },
     Told::IsNoRegularFile},
#endif
};

class InputThatIsNoFile : public ::testing::TestWithParam<NoFileCase> {};

TEST_P(InputThatIsNoFile, IsNamedAndNotWaitedOn) {
    const NoFileCase& c = GetParam();
    const TemporaryFolder folder;
    const auto input = c.make(folder.path());
    const std::vector<std::string> before = folder.entries();
    ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::SortOutcome outcome{};
    EXPECT_TRUE(returnsWithoutWaiting(input, [&] { outcome = sorting::runSortCommand(input, services); }))
        << "waited for the other end of a pipe";
    if (c.told == Told::IsNoRegularFile) {
        EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
        EXPECT_EQ(services.shown,
                  (std::vector<ShownMessage>{{kOkOnly, shownName(input) + "\r\nis not a regular file but a device, a named "
                                                                       "pipe or a socket, so it cannot be sorted" + kNothingSaved}}));
    } else if (c.told == Told::IsAFolder) {
        EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
        EXPECT_EQ(services.shown, (std::vector<ShownMessage>{
                                      {kOkOnly, shownName(input) + "\r\nis a folder, not a file, so it cannot be sorted" +
                                                    kNothingSaved}}));
    } else {
        EXPECT_EQ(outcome, sorting::SortOutcome::InputMissing);
        EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, shownName(input) + "\r\n does not exist."}}));
    }
    EXPECT_EQ(services.endings, 0);
    EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Names, InputThatIsNoFile, ::testing::ValuesIn(kNoFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Failures, OutputNameThatIsAFolder) {
    SortAttempt run("ab\tx\r\n", false);
    std::filesystem::create_directory(run.output);
    EXPECT_EQ(run.sort(), sorting::SortOutcome::Failed);
    run.expectOnlyMessage(shownName(run.output) +
                          "\r\nis a folder, so the sorted lines cannot be saved under this name" + kNothingSaved);
    EXPECT_TRUE(std::filesystem::is_directory(run.output));
    EXPECT_EQ(run.folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}

TEST(Failures, InputThatChangesOrVanishesBetweenTheReadings) {
    enum class Kind { Rewritten, RewrittenWithItsOldTime, ReplacedByANamedPipe, Removed };
    struct Change {
        const char* name;
        Kind kind;
        std::string replacement;
    };
    // While the question is open the file is rewritten: longer, shorter, or same size with other
    // bytes. The fourth keeps the size and puts the modification time back, as a careful tool could;
    // a named pipe in its place must not be waited on by the second reading; a file that is gone
    // cannot be opened again. The file is read by one thread, and in parts by several.
    sorting::SortOptions inParts;
    inParts.threads = 4;
    inParts.partSizeAtLeast = 1;
    for (const auto& [reading, options] : {std::pair{"one part", sorting::SortOptions{}}, std::pair{"in parts", inParts}}) {
    for (const Change& change : {Change{"longer", Kind::Rewritten, "no tab\r\nab\tx\r\nabcdef\ty\r\n"},
                                 Change{"shorter", Kind::Rewritten, "no tab\r\n"},
                                 Change{"same size", Kind::Rewritten, "no tab\r\nabcd\ty\r\n"},
                                 Change{"same size and time", Kind::RewrittenWithItsOldTime, "no tab\r\nabcd\ty\r\n"},
#ifndef _WIN32
                                 Change{"a named pipe", Kind::ReplacedByANamedPipe, ""},
#endif
                                 Change{"removed", Kind::Removed, ""},
                                 }) {
        SCOPED_TRACE(std::string(reading) + ", " + change.name);
        const std::string contents = "no tab\r\nab\tx\tyz\r\n";
        SortAttempt run(contents);
        const auto modified = std::filesystem::last_write_time(run.input);
        run.services.whileAsking = [&] {
            if (change.kind != Kind::Rewritten && change.kind != Kind::RewrittenWithItsOldTime) {
                std::filesystem::remove(run.input);
#ifndef _WIN32
                if (change.kind == Kind::ReplacedByANamedPipe) ::mkfifo(run.input.c_str(), 0600);
#endif
                return;
            }
            writeBytes(run.input, change.replacement);
            // Make sure the change shows even on file systems with a coarse clock, or not at all.
            std::filesystem::last_write_time(run.input, change.kind == Kind::RewrittenWithItsOldTime
                                                            ? modified
                                                            : modified + std::chrono::seconds(2));
        };
        sorting::SortOutcome outcome{};
        EXPECT_TRUE(returnsWithoutWaiting(run.input, [&, &options = options] { outcome = run.sort(options); })) << "waited for a writer";
        EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
        ASSERT_EQ(run.services.shown.size(), 2u);
        EXPECT_EQ(run.services.shown[1].style, kOkOnly);
        if (change.kind == Kind::Removed) {
            EXPECT_EQ(run.services.shown[1].text,
                      shownName(run.input) + "\r\ncould not be opened: there is no file of this name" + kNothingSaved);
            EXPECT_EQ(run.folder.entries(), std::vector<std::string>{"glossary_sorted.txt"});
        } else {
            EXPECT_EQ(run.services.shown[1].text, shownName(run.input) +
                                                      "\r\nchanged while it was being sorted; sort it again once it "
                                                      "has been saved" + kNothingSaved);
            EXPECT_EQ(run.folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
        }
        EXPECT_EQ(readBytes(run.output), kOldOutput);
    }
    }
}

#ifdef __linux__
TEST(Failures, InputThatHoldsMoreThanItsSizeSays) {
    // A link to a file of the kernel's, which says it is empty and holds hundreds of lines: the
    // sort must not save it as an empty file and call that a success.
    if (!std::filesystem::exists("/proc/cpuinfo") || std::filesystem::file_size("/proc/cpuinfo") != 0) {
        GTEST_SKIP() << "no /proc/cpuinfo of size 0 here";
    }
    SortAttempt run("");
    std::filesystem::remove(run.input);
    std::filesystem::create_symlink("/proc/cpuinfo", run.input);
    EXPECT_EQ(run.sort(), sorting::SortOutcome::Failed);
    run.expectOnlyMessage(shownName(run.input) + "\r\nchanged while it was being sorted; sort it again once it has been saved" +
                          kNothingSaved);
    EXPECT_EQ(readBytes(run.output), kOldOutput);
    EXPECT_EQ(run.folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}
#endif

TEST(Failures, ASystemReasonWithAFullStopOfItsOwnGetsNoSecond) {
    // As a Japanese system words it: "access was refused."
    const std::string reason = "\xE3\x82\xA2\xE3\x82\xAF\xE3\x82\xBB\xE3\x82\xB9\xE3\x81\x8C\xE6\x8B\x92\xE5\x90\xA6"
                               "\xE3\x81\x95\xE3\x82\x8C\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";
    for (const auto& [given, shown] : {std::pair{reason, reason}, std::pair{std::string("Access is denied."), std::string("Access is denied.")},
                                       std::pair{std::string("Permission denied"), std::string("Permission denied.")}}) {
        EXPECT_EQ(sorting::messages::inputCannotBeOpened("glossary.txt", given),
                  shownName("glossary.txt") + "\r\ncould not be opened: " + shown + "\r\nNothing was saved, and no file was changed.");
    }
}

#ifdef _WIN32
TEST(Failures, TheSystemsOwnReasonEndsInOneFullStop) {
    // In the system's language: under a Japanese Windows the reason comes with a "。" of its own.
    // Another program holds the input without sharing it, so it cannot be opened.
    const std::string contents = "ab\tx\r\n";
    SortAttempt run(contents);
    const HANDLE held = CreateFileW(run.input.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const sorting::SortOutcome outcome = run.sort();
    CloseHandle(held);
    EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
    ASSERT_EQ(run.services.shown.size(), 1u);
    const std::string& text = run.services.shown[0].text;
    const std::string head = shownName(run.input) + "\r\ncould not be opened: ";
    const std::string tail = "\r\nNothing was saved, and no file was changed.";
    ASSERT_TRUE(text.starts_with(head) && text.ends_with(tail)) << text;
    const std::string reason = text.substr(head.size(), text.size() - head.size() - tail.size());
    EXPECT_TRUE(reason.ends_with(".") || reason.ends_with("\xE3\x80\x82")) << reason;
    EXPECT_FALSE(reason.ends_with("..") || reason.ends_with("\xE3\x80\x82.")) << reason;
    run.expectFilesAsBefore(contents);
}
#endif

#ifndef _WIN32
TEST(Failures, InputThatIsALinkToTheOutputName) {
    // Saving would replace the very file the link leads to.
    const TemporaryFolder folder;
    const std::string contents = "ab\tx\r\nabcd\ty\r\n";
    const auto target = folder.write("glossary_sorted.txt", contents);
    const auto link = folder.path() / "glossary.txt";
    std::filesystem::create_symlink(target, link);
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand(link, services), sorting::SortOutcome::Failed);
    EXPECT_EQ(services.shown,
              (std::vector<ShownMessage>{{kOkOnly, shownName(target) + "\r\nis the file being sorted, so the sorted lines "
                                                                    "cannot be saved under this name" + kNothingSaved}}));
    EXPECT_EQ(readBytes(target), contents);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}

// An input that is there but cannot be opened, or whose name cannot be looked up, is told with
// the system's reason, never as missing.
struct UnopenableCase {
    const char* name;
    std::filesystem::path (*make)(const std::filesystem::path& folder);
    const char* reason;
};

void PrintTo(const UnopenableCase& c, std::ostream* out) { *out << c.name; }

const UnopenableCase kUnopenable[] = {
    {"FileThatMayNotBeRead",
     [](const std::filesystem::path& folder) {
         const auto name = folder / "glossary.txt";
         writeBytes(name, "ab\tx\r\n");
         std::filesystem::permissions(name, std::filesystem::perms::none);
         return name;
     },
     "Permission denied"},
    {"BehindAFolderThatMayNotBeSearched",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_directory(folder / "locked");
         writeBytes(folder / "locked" / "glossary.txt", "ab\tx\r\n");
         std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         return folder / "locked" / "glossary.txt";
     },
     "Permission denied"},
    {"LinkThatLeadsToItself",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_symlink("loop.txt", folder / "loop.txt");
         return folder / "loop.txt";
     },
     "Too many levels of symbolic links"},
};

class InputThatCannotBeOpened : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(InputThatCannotBeOpened, IsToldWithTheSystemsReason) {
    const UnopenableCase& c = GetParam();
    const TemporaryFolder folder;
    const auto input = c.make(folder.path());
    const std::vector<std::string> before = folder.entries();
    ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::SortOutcome outcome{};
    {
        ObeyFilePermissions obey;
        if (!obey.effective()) GTEST_SKIP() << "cannot give up the right to read every file";
        outcome = sorting::runSortCommand(input, services);
    }
    std::error_code absent;  // each case made only one of them
    std::filesystem::permissions(folder.path() / "glossary.txt", std::filesystem::perms::owner_all, absent);
    std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::owner_all, absent);
    EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
    EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, shownName(input) + "\r\ncould not be opened: " +
                                                                       c.reason + kNothingSaved}}));
    EXPECT_EQ(services.endings, 0);
    EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Names, InputThatCannotBeOpened, ::testing::ValuesIn(kUnopenable),
                         [](const auto& info) { return std::string(info.param.name); });

// A device, a named pipe or a socket that has the output's name is never written to nor waited
// on, whether the sorted file would be renamed over it or, where the folder takes no new files,
// copied into it.
struct OutputNoFileCase {
    const char* name;
    void (*make)(const std::filesystem::path& output);
};

void PrintTo(const OutputNoFileCase& c, std::ostream* out) { *out << c.name; }

const OutputNoFileCase kOutputNoFiles[] = {
    {"NamedPipe", [](const std::filesystem::path& output) { ::mkfifo(output.c_str(), 0666); }},
    {"LinkToACharacterDevice", [](const std::filesystem::path& output) { std::filesystem::create_symlink("/dev/null", output); }},
    {"Socket", makeSocket},
};

class OutputThatIsNoFile : public ::testing::TestWithParam<OutputNoFileCase> {};

TEST_P(OutputThatIsNoFile, IsNotReplacedNorWaitedOn) {
    const OutputNoFileCase& c = GetParam();
    for (const bool folderTakesNewFiles : {true, false}) {
        SCOPED_TRACE(folderTakesNewFiles ? "renamed over it" : "copied into it");
        const std::string contents = "ab\tx\r\n";
        const TemporaryFolder folder;
        const auto input = folder.write("glossary.txt", contents);
        const auto output = folder.path() / "glossary_sorted.txt";
        c.make(output);
        const std::vector<std::string> before = folder.entries();
        ScriptedServices services(sorting::TextEncoding::utf8());
        sorting::SortOutcome outcome{};
        if (!folderTakesNewFiles) {
            std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        }
        {
            ObeyFilePermissions obey;
            if (!obey.effective()) GTEST_SKIP() << "cannot give up the right to write every folder";
            EXPECT_TRUE(returnsWithoutWaiting(output, [&] { outcome = sorting::runSortCommand(input, services); }))
                << "waited for the other end of a pipe";
        }
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
        EXPECT_EQ(services.shown,
                  (std::vector<ShownMessage>{{kOkOnly, shownName(output) + "\r\nis not a regular file but a device, a named "
                                                                        "pipe or a socket, so it cannot be replaced with the "
                                                                        "sorted lines" + kNothingSaved}}));
        EXPECT_EQ(folder.entries(), before);
        EXPECT_EQ(readBytes(input), contents);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputThatIsNoFile, ::testing::ValuesIn(kOutputNoFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Failures, InputWhoseReadingFails) {
    // The kernel lists this as a regular file, but reading its first page fails. The reason is in
    // the C library's words: glibc's, or musl's in a wasm build.
#ifdef __GLIBC__
    const std::string reason = "Input/output error";
#else
    const std::string reason = "I/O error";
#endif
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand("/proc/self/mem", services), sorting::SortOutcome::Failed);
    EXPECT_EQ(services.shown,
              (std::vector<ShownMessage>{{kOkOnly, shownName("/proc/self/mem") + "\r\ncould not be read: " + reason + kNothingSaved}}));
    EXPECT_FALSE(std::filesystem::exists("/proc/self/mem_sorted.txt"));
}

// Told before the first question: the one message is the only box.
TEST(Failures, FolderThatTakesNoNewFilesAndNoOldOutputIsToldBeforeAnyQuestion) {
    const std::string contents = "a line without a tab\r\nab\tx\r\n";
    SortAttempt run(contents, false);
    std::filesystem::permissions(run.folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        ObeyFilePermissions obey;
        if (!obey.effective()) GTEST_SKIP() << "cannot give up the right to write every folder";
        EXPECT_EQ(run.sort(), sorting::SortOutcome::Failed);
    }
    std::filesystem::permissions(run.folder.path(), std::filesystem::perms::owner_all);
    run.expectOnlyMessage(shownName(run.output) + "\r\ncould not be created: Permission denied" + kNothingSaved);
    EXPECT_EQ(run.folder.entries(), std::vector<std::string>{"glossary.txt"});
}

// A disk that fills up, as a file size limit makes it: from `fill` on, no file of this process
// grows past the size given, and the write that would gets an error rather than the signal that
// ends the program. Everything is as it was once this is gone.
class FullDisk {
public:
    FullDisk() : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) { ::getrlimit(RLIMIT_FSIZE, &saved_); }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    void fill(rlim_t bytesLeft) const {
        rlimit small = saved_;
        small.rlim_cur = bytesLeft;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};

TEST(Failures, OutputThatTheDiskHasNoRoomFor) {
    // A file size limit refuses the output's room, as a full disk would: told before the second
    // reading writes a line, in one round of one thread and in many rounds on four threads. (A
    // write that fails half-way is a fault of the files in memory.)
    std::string contents;
    for (int i = 0; i < 20000; ++i) contents += "source " + std::to_string(i) + "\ttarget\r\n";
    sorting::SortOptions manyRounds;
    manyRounds.threads = 4;
    manyRounds.partSizeAtLeast = 1;
    manyRounds.roundSize = 16 << 10;
    for (const auto& [name, options] : {std::pair{"one round", sorting::SortOptions{}}, std::pair{"many rounds", manyRounds}}) {
        SCOPED_TRACE(name);
        SortAttempt run(contents);
        sorting::SortOutcome outcome;
        {
            const FullDisk disk;
            disk.fill(64 * 1024);
            outcome = run.sort(options);
        }
        EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
        run.expectOnlyMessage(shownName(run.output) + "\r\ncould not be written: File too large" + kNothingSaved);
        run.expectFilesAsBefore(contents);
    }
}

// Whether this process has `file` open.
bool holdsOpen(const std::filesystem::path& file) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable) == file) return true;
    }
    return false;
}

// Runs `beforeReplacing` once the sorted lines are complete: at the last report of progress, which
// comes once the input is closed and before the sorted lines take the old output's place.
class ServicesBeforeReplacing : public ScriptedServices {
public:
    explicit ServicesBeforeReplacing(std::filesystem::path input)
        : ScriptedServices(sorting::TextEncoding::utf8()), input_(std::move(input)) {}
    bool progress(double share) override {
        if (share == 1.0 && !holdsOpen(input_)) beforeReplacing();
        return true;
    }
    std::function<void()> beforeReplacing;

private:
    std::filesystem::path input_;
};

TEST(Failures, AnOldOutputOverwrittenInPlaceThatFailsHalfWayIsCalledDamaged) {
    // The folder takes no new files, so the sorted lines are copied over the old output in place;
    // the disk fills up part of the way through. The old output's lines are gone, it holds the
    // beginning of the sorted ones, and the user is told it may be incomplete.
    std::string contents;  // every line of one tab position: sorted, it is as it was
    for (int i = 10000; i < 30000; ++i) contents += "source " + std::to_string(i) + "\ttarget\r\n";
    SortAttempt run(contents);
    std::filesystem::permissions(run.folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ServicesBeforeReplacing services(run.input);
    sorting::SortOutcome outcome;
    {
        ObeyFilePermissions obey;
        if (!obey.effective()) GTEST_SKIP() << "cannot give up the right to write every folder";
        const FullDisk disk;
        services.beforeReplacing = [&disk] { disk.fill(64 * 1024); };
        outcome = sorting::runSortCommand(run.input, services);
    }
    std::filesystem::permissions(run.folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
    EXPECT_EQ(services.shown,
              (std::vector<ShownMessage>{
                  {kOkOnly, shownName(run.output) +
                                "\r\ncould not be written: File too large.\r\nIts folder takes no new files, so the "
                                "sorted lines were being copied over it in place: it may now be incomplete. Sort again "
                                "to save it whole."}}));
    EXPECT_EQ(services.endings, 0);
    EXPECT_TRUE(readBytes(run.output) == contents.substr(0, 64 * 1024)) << "the old output is not the sorted lines' beginning";
    EXPECT_EQ(readBytes(run.input), contents);
    EXPECT_EQ(run.folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}
#endif
