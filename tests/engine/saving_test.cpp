// Saving keeps what the user had: an old output's rights, its read-only state, its place when the
// folder takes no new files; every name the system accepts; and nothing left behind, even by a
// program killed while it writes.

#include "engine_fixture.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <chrono>
#include <thread>
#include <windows.h>
#else
#include "files.h"
#include "obey_file_permissions.h"

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

using namespace testing_support;
using sorting::kOkOnly;

namespace {

// Sorts small and large glossaries in temporary folders and compares the outcome, the messages,
// the output's bytes and the folder's entries with what is expected. The POSIX tests vary modes,
// umask, owner and the ways to name a finished file; the Windows tests use file attributes, an
// exclusive handle and a separate program. Where a sort is to be interrupted, it runs in a child
// process: the parent waits until it sees the child writing, ends it, waits for its exit and then
// inspects the folder. The constants and the helper here supply the shared file contents and
// message texts.
const std::string kNothingSaved = ".\r\nNothing was saved, and no file was changed.";
const std::string kOldOutput = "the earlier sorted file\r\n";
// The longer text before the TAB goes first in the sorted file, so abcd comes ahead of ab. The
// input has them the other way round, so an unsorted copy would not pass.
const std::string kInput = "ab\tx\r\nabcd\ty\r\n";
const std::string kSorted = "abcd\ty\r\nab\tx\r\n";

std::string saved(const std::filesystem::path& output) { return shownName(output) + " was successfully sorted and saved."; }

}  // namespace

// The first line has no TAB, which would normally lead to a question. The list of messages holds
// just the refusal, so the read-only state must have been noticed before that question came up.
TEST(Saving, AReadOnlyOutputIsNotReplacedAndIsToldBeforeAnyQuestion) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", "a line without a tab\r\n" + kInput);
    const auto output = folder.write("glossary_sorted.txt", kOldOutput);
    // The write right goes for owner, group and others alike; the other rights stay.
    std::filesystem::permissions(output, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Failed);
    EXPECT_EQ(services.shown,
              (std::vector<ShownMessage>{{kOkOnly, shownName(output) + "\r\nis read-only, so the sorted lines cannot be "
                                                                    "saved under this name" + kNothingSaved}}));
    EXPECT_EQ(readBytes(output), kOldOutput);
    // The refused sort must not have made the file writable along the way either.
    EXPECT_EQ(std::filesystem::status(output).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    // Plain deletion on Windows can refuse a read-only file, so the right is given back before the
    // folder is done with.
    std::filesystem::permissions(output, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

#ifndef _WIN32
TEST(Saving, EveryOutputNameTheSystemTakesSaves) {
    // Names of 240 to 255 bytes, the most a folder entry may hold, with and without an old output.
    for (const std::size_t length : {std::size_t{240}, std::size_t{250}, std::size_t{255}}) {
        for (const bool oldOutput : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (oldOutput ? " replacing" : " new"));
            const TemporaryFolder folder;
            // The suffix takes 11 bytes: for a length of 255 the stem has 244, the input's name
            // 248 and the output's name exactly 255. Nothing can then be appended to the output's
            // name, so a temporary name made by lengthening it would be refused by the system.
            const std::string stem(length - std::string_view("_sorted.txt").size(), 'n');
            const auto input = folder.write(stem + ".txt", kInput);
            const auto output = folder.path() / (stem + "_sorted.txt");
            if (oldOutput) writeBytes(output, kOldOutput);
            ScriptedServices services(sorting::TextEncoding::utf8());
            EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Sorted);
            EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, saved(output)}}));
            EXPECT_EQ(readBytes(output), kSorted);
            // Input and output, and no third entry under a temporary name.
            EXPECT_EQ(folder.entries().size(), 2u);
        }
    }
}

struct RightsCase {
    const char* name;
    mode_t oldMode;  // 0: there is no old output
    // The bits a new file loses: 0666 without 022 is 0644, and without 077 it is 0600. With an old
    // output the mask must not count, which is why 0640 is tried under 077, where a mode merely
    // passed to open would end as 0600.
    mode_t umask;
    // The exact mode wanted: equal to oldMode where there is an old output, otherwise 0666 less
    // the umask.
    mode_t expected;
};

void PrintTo(const RightsCase& c, std::ostream* out) { *out << c.name; }

class Rights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(Rights, TheNewOutputTakesTheOldOnesOrANewFilesRights) {
    const RightsCase& c = GetParam();
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", kInput);
    const auto output = folder.path() / "glossary_sorted.txt";
    if (c.oldMode != 0) {
        writeBytes(output, kOldOutput);
        ::chmod(output.c_str(), c.oldMode);
    }
    // The umask belongs to the whole process, so it is put back right after the sort and before a
    // failed assertion could leave the test.
    const mode_t previous = ::umask(c.umask);
    ScriptedServices services(sorting::TextEncoding::utf8());
    const auto outcome = sorting::runSortCommand(input, services);
    ::umask(previous);
    EXPECT_EQ(outcome, sorting::SortOutcome::Sorted);
    struct stat st {};
    ASSERT_EQ(::stat(output.c_str(), &st), 0);
    // Drops the file type from st_mode and keeps the permission bits together with set-user-ID,
    // set-group-ID and sticky, so none of those may appear unasked.
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(readBytes(output), kSorted);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Rights,
    ::testing::Values(RightsCase{"PrivateStaysPrivate", 0600, 022, 0600}, RightsCase{"GroupReadableStays", 0640, 077, 0640},
                      RightsCase{"ReadableByAllStays", 0644, 077, 0644},
                      RightsCase{"ReadableByOthersNotTheGroupStays", 0604, 022, 0604},
                      RightsCase{"GroupWritableStays", 0660, 077, 0660},
                      RightsCase{"WritableByAllStays", 0666, 022, 0666}, RightsCase{"NewFileWithUmask022", 0, 022, 0644},
                      RightsCase{"NewFileWithUmask077", 0, 077, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

// However the system lets the finished file be named (some have no /proc; linking a file by its
// descriptor takes a right most processes lack), the output is saved the same, and nothing else stays.
struct NamingCase {
    const char* name;
    // Handed to the services before the sort; an empty list in a row keeps the defaults of the
    // settings.
    sorting::SystemFileSettings ways;
    // When true, the sort runs while an ObeyFilePermissions object exists.
    bool withoutTheRightToLinkByDescriptor;
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }

class Naming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(Naming, SavesTheSameWhereverTheSystemOffersLess) {
    const NamingCase& c = GetParam();
    for (const bool oldOutput : {false, true}) {
        SCOPED_TRACE(oldOutput ? "replacing" : "new");
        const TemporaryFolder folder;
        const auto input = folder.write("glossary.txt", kInput);
        const auto output = folder.path() / "glossary_sorted.txt";
        if (oldOutput) {
            writeBytes(output, kOldOutput);
            ::chmod(output.c_str(), 0640);
        }
        ScriptedServices services(sorting::TextEncoding::utf8());
        services.systemFiles = c.ways;
        sorting::SortOutcome outcome;
        {
            // The optional creates the object just for the rows that ask for it, and the block
            // ends its life before the results are checked.
            std::optional<ObeyFilePermissions> obey;
            if (c.withoutTheRightToLinkByDescriptor) obey.emplace();
            outcome = sorting::runSortCommand(input, services);
        }
        EXPECT_EQ(outcome, sorting::SortOutcome::Sorted);
        EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, saved(output)}}));
        EXPECT_EQ(readBytes(output), kSorted);
        // 0640 was set on the old output above. A new file's rights depend on the umask of whoever
        // runs the tests, so they are not compared here.
        if (oldOutput) {
            EXPECT_EQ(std::filesystem::status(output).permissions(), static_cast<std::filesystem::perms>(0640));
        }
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, Naming,
    ::testing::Values(NamingCase{"EveryWay", {}, false}, NamingCase{"ByDescriptorOnly", {.nameByDescriptor = true, .nameThroughProc = false}, false},
                      NamingCase{"NoProcAndNoRightToLinkByDescriptor", {.nameByDescriptor = true, .nameThroughProc = false}, true},
                      NamingCase{"ThroughProcOnly", {.nameByDescriptor = false, .nameThroughProc = true}, false},
                      NamingCase{"ThroughProcWithoutTheRightToLinkByDescriptor", {.nameByDescriptor = true, .nameThroughProc = true}, true},
                      NamingCase{"NoWayAtAll", {.nameByDescriptor = false, .nameThroughProc = false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Saving, TheOldOutputsOwnerAndGroupAreKeptWhereTheSystemLetsUs) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", kInput);
    const auto output = folder.write("glossary_sorted.txt", kOldOutput);
    // Numeric ids need no matching account, so root can set these on any machine with an ordinary
    // file system. They differ from root's own, which a newly created file would get.
    ASSERT_EQ(::chown(output.c_str(), 4321, 8765), 0);
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Sorted);
    struct stat st {};
    ASSERT_EQ(::stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

// With the folder's write right gone, no entry can be created, renamed or removed, so the sorted
// lines can reach the output only through the existing file. The inode and the hard link then show
// that it was overwritten and not replaced.
TEST(Saving, AFolderThatTakesNoNewFilesGetsTheOldOutputOverwrittenInPlace) {
    // The output keeps its identity: its rights, and a second name for it elsewhere sees the new lines.
    const TemporaryFolder folder;
    // A separate folder, so that the second name does not add an entry to the one that is checked
    // at the end.
    const TemporaryFolder elsewhere;
    const auto input = folder.write("glossary.txt", kInput);
    // 44 bytes against 14 sorted ones: if the file were not cut to its new length, 30 bytes of old
    // text would remain and the comparison would fail.
    const auto output = folder.write("glossary_sorted.txt", "an old output longer than the sorted lines\r\n");
    ::chmod(output.c_str(), 0620);
    const auto secondName = elsewhere.path() / "link.txt";
    std::filesystem::create_hard_link(output, secondName);
    // Taken before the sort, since the inode number is what tells the same file from a new one
    // under the same name.
    struct stat before {};
    ::stat(output.c_str(), &before);
    // Read and execute let the files inside be listed and opened, while the missing write right
    // forbids changes to the entries.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ScriptedServices services(sorting::TextEncoding::utf8());
    sorting::SortOutcome outcome;
    {
        ObeyFilePermissions obey;
        // A process with root's rights ignores the folder's mode and could create files after all;
        // the test would then take another path, so it is skipped.
        if (!obey.effective()) GTEST_SKIP() << "cannot give up the right to write every folder";
        outcome = sorting::runSortCommand(input, services);
    }
    // Without the write right nothing in the folder could be removed later.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(outcome, sorting::SortOutcome::Sorted);
    EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, saved(output)}}));
    EXPECT_EQ(readBytes(output), kSorted);
    EXPECT_EQ(readBytes(secondName), kSorted);
    struct stat after {};
    ::stat(output.c_str(), &after);
    // A rename over the old output would have brought a different inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0620u);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}

// Whether the process has `file` open: in a copy in place, the old output is open only while it is overwritten.
bool hasOpen(pid_t process, const std::filesystem::path& file) {
    std::error_code error;
    // Each entry here is a symbolic link to a file the process has open. If the process is gone,
    // the error code is set, the iterator is at its end at once and the answer is false.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        std::error_code unreadable;
        // A link that cannot be read yields an empty path, which matches no file. The comparison
        // is by exact path, so the file must be given the way the kernel spells it: absolute and
        // without symbolic links.
        if (std::filesystem::read_symlink(fd.path(), unreadable) == file) return true;
    }
    return false;
}

// The program's other threads, as a toolkit starts them: the system may hand them the signal.
enum class OtherThread { None, NotBlockingTheSignals };

// Serves both as the printed value and as part of the test's name, where GoogleTest accepts
// letters, digits and underscores.
std::string nameOf(OtherThread other) { return other == OtherThread::None ? "OneThread" : "AnotherThreadTakesTheSignal"; }
void PrintTo(OtherThread other, std::ostream* out) { *out << nameOf(other); }

class SignalDuringACopyInPlace : public ::testing::TestWithParam<OtherThread> {};

TEST_P(SignalDuringACopyInPlace, WaitsUntilTheOldOutputIsWhollyTheNewOne) {
    // SIGTERM while the sorted lines are being copied over the old output: the program ends, but
    // only once the old output is wholly the new one.
    const TemporaryFolder folder;
    // 64 MiB make the copy last long enough for a signal to arrive in the middle of it.
    const std::string contents = glossaryOfAtLeast(std::size_t{64} << 20);
    const auto input = folder.write("glossary.txt", contents);
    const auto output = folder.path() / "glossary_sorted.txt";
    std::string sorted;
    {
        // An undisturbed sort of the same contents in a writable folder supplies the bytes the
        // interrupted one must end with.
        const TemporaryFolder elsewhere;
        ScriptedServices services(sorting::TextEncoding::utf8());
        ASSERT_EQ(sorting::runSortCommand(elsewhere.write("glossary.txt", contents), services), sorting::SortOutcome::Sorted);
        sorted = readBytes(elsewhere.path() / "glossary_sorted.txt");
    }
    bool caught = false;
    // Whether the signal hits the copy is a matter of timing, so up to five attempts are made, and
    // the first one hit ends the loop.
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        // The first attempt creates the file here, so this must come before the folder loses its
        // write right. Later attempts put the old text back over the output of a sort that was
        // finished.
        writeBytes(output, kOldOutput);
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ObeyFilePermissions obey;
            // Status 3 tells the parent that the rights could not be given up, which it turns into
            // a skip. _exit leaves without running destructors or the rest of the test program,
            // which belong to the parent.
            if (!obey.effective()) ::_exit(3);
            if (GetParam() == OtherThread::NotBlockingTheSignals) {
                // Started before the sort, so it keeps the signal mask of this moment: signals the
                // sort's thread blocks later stay unblocked here, and the kernel may deliver a
                // SIGTERM sent to the process to this thread.
                std::thread([] {
                    // pause returns once a signal handler has run, so the loop keeps the thread
                    // alive after that.
                    for (;;) ::pause();
                }).detach();
            }
            ScriptedServices services(sorting::TextEncoding::utf8());
            sorting::runSortCommand(input, services);
            ::_exit(0);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls without sleeping, because the output is open just for the length of the copy and a
        // pause could miss it.
        while (!hasOpen(child, output) && std::chrono::steady_clock::now() < deadline && ::waitpid(child, nullptr, WNOHANG) == 0) {
        }
        ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up the right to write every folder";
        caught = WIFSIGNALED(status);  // else the copy was over before the signal came: again
        if (!caught) continue;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        // Compared inside EXPECT_TRUE, so a failure prints this sentence and not two texts of 64
        // MiB.
        EXPECT_TRUE(readBytes(output) == sorted) << "the old output is not wholly the new one";
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    }
    // Five missed attempts would otherwise pass without having checked anything.
    EXPECT_TRUE(caught) << "the copy was over each time before the signal came";
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalDuringACopyInPlace,
                         ::testing::Values(OtherThread::None, OtherThread::NotBlockingTheSignals),
                         [](const auto& info) { return nameOf(info.param); });

// The program killed while it writes: the folder must hold exactly what it held before.
class KilledWhileSaving : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the large input is written a single time and shared by
    // every signal. That works because each killed sort must leave the folder unchanged for the
    // next one.
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder;
        // A few hundred thousand lines of every length, large enough to be killed in the middle of.
        const std::string block = glossaryOfLines(20000);
        std::FILE* out = std::fopen((folder_->path() / "glossary.txt").c_str(), "wb");
        // Adds whole blocks until at least 160 MiB are reached, so the file ends with a complete
        // line and may exceed that size by less than one block.
        for (std::size_t written = 0; written < (std::size_t{160} << 20); written += block.size()) {
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
        writeBytes(folder_->path() / "glossary_sorted.txt", kOldOutput);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Whether the child has a file open in the folder other than the input: its sorted lines.
    static bool writing(pid_t child) {
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
            std::error_code unreadable;
            const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
            // rfind with position 0 tests whether the path starts with the folder. Linux shows a
            // file without a name as a path in its folder too, so both kinds of temporary file are
            // found; the input is left out by its name.
            if (target.rfind(folder_->path().string() + "/", 0) == 0 && target.find("glossary.txt") == std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Forks a sort of the shared input, sends the signal once its output file is open, and
    // compares the folder with its state before the fork. The flag chooses between a temporary
    // file without a name and one with a name.
    static void killWhileWriting(int signal, bool unnamed) {
        const auto input = folder_->path() / "glossary.txt";
        const std::vector<std::string> entriesBefore = folder_->entries();
        const std::uintmax_t inputSize = std::filesystem::file_size(input);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ScriptedServices services(sorting::TextEncoding::utf8());
            services.systemFiles.unnamedTemporaryFiles = unnamed;
            sorting::SortOptions options;
            options.readBlockSize = 16 << 10;  // many small steps: the writing lasts a while
            options.roundSize = 16 << 10;
            sorting::runSortCommand(input, services, options);
            ::_exit(0);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!writing(child) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // An open file may still be empty; this gives the sort time to write some of its lines.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A normal exit would mean a finished sort that has replaced the old output, so the
        // comparisons below would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the sort ended before the signal came";
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(folder_->entries(), entriesBefore);
        EXPECT_EQ(readBytes(folder_->path() / "glossary_sorted.txt"), kOldOutput);
        // Comparing the size spares reading 160 MiB again after every signal.
        EXPECT_EQ(std::filesystem::file_size(input), inputSize);
    }

    // Static because the suite's set-up and tear-down functions are static; a pointer, so that the
    // folder can be created and removed at those two moments.
    static inline TemporaryFolder* folder_ = nullptr;
};

// SIGKILL cannot be caught, so no code of the sort can clean up after it. The folder stays clear
// because the system frees a file without a name when its last descriptor closes.
TEST_F(KilledWhileSaving, AnUnnamedFileLeavesNothingWhateverTheSignal) {
    for (const int signal : {SIGKILL, SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // A failed ASSERT in the helper returns from the helper alone, so the remaining signals
        // are still tried.
        killWhileWriting(signal, true);
    }
}

// SIGKILL is not in this list: a file with a name has to be removed by the program itself, which
// that signal gives no chance to do.
TEST_F(KilledWhileSaving, ANamedFileIsRemovedByTheSignalsThatEndAProgram) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        killWhileWriting(signal, false);
    }
}
#endif

#ifdef _WIN32
TEST(Saving, ReplacingKeepsTheOldOutputsAttributes) {
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", kInput);
    const auto output = folder.write("glossary_sorted.txt", kOldOutput);
    // The hidden attribute is the one checked later: an ordinary new file does not have it,
    // whereas Windows sets the archive attribute on files it creates or changes.
    ASSERT_TRUE(SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ScriptedServices services(sorting::TextEncoding::utf8());
    EXPECT_EQ(sorting::runSortCommand(input, services), sorting::SortOutcome::Sorted);
    EXPECT_EQ(services.shown, (std::vector<ShownMessage>{{kOkOnly, saved(output)}}));
    EXPECT_EQ(readBytes(output), kSorted);
    EXPECT_NE(GetFileAttributesW(output.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
}

TEST(Saving, AnOldOutputHeldOpenWithoutSharingIsToldBeforeAnyQuestionAndStaysAsItWas) {
    // As an editor or a spreadsheet holds the file it shows: the old output cannot be replaced.
    const TemporaryFolder folder;
    const auto input = folder.write("glossary.txt", "a line without a tab\r\n" + kInput);
    const auto output = folder.write("glossary_sorted.txt", kOldOutput);
    // A share mode of 0 makes other attempts to open, rename or delete the file fail with a
    // sharing violation until the handle is closed.
    const HANDLE held = CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ScriptedServices services(sorting::TextEncoding::utf8());
    const auto outcome = sorting::runSortCommand(input, services);
    // Listed while the handle is still held, so a temporary file that disappears only after the
    // release would be noticed.
    const std::vector<std::string> entries = folder.entries();
    // Must come before the output is read at the end, which the exclusive handle would prevent.
    CloseHandle(held);
    EXPECT_EQ(outcome, sorting::SortOutcome::Failed);
    // Stops the test unless there is exactly one message, since element 0 is read next. It also
    // shows that the line without a TAB led to no question.
    ASSERT_EQ(services.shown.size(), 1u);
    // The system's reason stands between the two fixed parts and depends on its language, so only
    // the start and the end are compared.
    EXPECT_EQ(services.shown[0].text.rfind(shownName(output) + "\r\ncould not be created: ", 0), 0u) << services.shown[0].text;
    EXPECT_TRUE(services.shown[0].text.ends_with("\r\nNothing was saved, and no file was changed.")) << services.shown[0].text;
    EXPECT_EQ(entries, (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"glossary.txt", "glossary_sorted.txt"}));
    EXPECT_EQ(readBytes(output), kOldOutput);
}

TEST(KilledWhileSaving, TerminatedWhileWritingLeavesTheFolderAsItWas) {
    const TemporaryFolder folder;
    const std::string contents = glossaryOfAtLeast(std::size_t{48} << 20);
    const auto input = folder.write("glossary.txt", contents);
    writeBytes(folder.path() / "glossary_sorted.txt", kOldOutput);
    const std::vector<std::string> entriesBefore = folder.entries();

    // The sort runs in slow_sort.exe, which stands beside this program.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path program = std::filesystem::path(self).replace_filename(L"slow_sort.exe");
    // The quotes keep paths with spaces whole. CreateProcessW may write into its command line, so
    // it is given the string's own mutable buffer.
    std::wstring command = L"\"" + program.wstring() + L"\" \"" + input.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        << "cannot start " << program.string();
    // The sorted lines are being written once their file shows in the folder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A rise in the number of entries shows the temporary file; the deadline ends the wait if none
    // appears.
    while (folder.entries().size() == entriesBefore.size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(folder.entries().size(), entriesBefore.size()) << "the sorted lines never showed";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A wait of 0 ms returns at once, and WAIT_TIMEOUT means that the process is still running.
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the sort ended before it was killed";
    // Ends the process without running any more of its code, so the temporary file must vanish
    // without the program's help.
    TerminateProcess(child.hProcess, 9);
    // TerminateProcess returns before the process has fully ended; this waits until it has.
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // The entry may take a moment to disappear after the process has gone, so up to 100 waits of
    // 20 ms, about two seconds, are allowed before the comparison counts.
    for (int i = 0; i < 100 && folder.entries() != entriesBefore; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(folder.entries(), entriesBefore);
    EXPECT_EQ(readBytes(folder.path() / "glossary_sorted.txt"), kOldOutput);
}
#endif
