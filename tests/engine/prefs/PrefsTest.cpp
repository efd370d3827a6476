/*
 * Checks PreferenceStore and the Engine::Prefs functions by what they return and what they leave
 * on disk, in a fresh temporary folder wherever files are involved. Where a test needs a second
 * copy of the game, a killed writer or process-wide state of its own, it forks a real child, which
 * reports through its exit code or a pipe because a gtest failure recorded there would be lost.
 * Engine::Prefs is called only inside such children, so the test process keeps its own store and
 * environment untouched. Pipes also order the processes: a reader waiting for end of file must
 * first close its own write end.
 */
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Engine::PreferenceStore;
namespace fs = std::filesystem;

// An empty file makes the insertion below set the stream's failbit, yet str() still returns an
// empty string, so the empty corrupt file can be compared like the others.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `body` in a child process; its return value is the child's exit code.
template <class F>
int InChild(F body) {
    const pid_t pid = ::fork();
    // _exit skips exit handlers, static destructors and the flushing of stdio buffers inherited
    // from the test process, so its pending output is not printed twice. The body's own locals,
    // such as a store, are destroyed when it returns. Only the low 8 bits of the result survive.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal reads as 128 plus the signal number, so a segmentation fault (11)
    // gives 139 and never looks like the 0 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Backdates every temporary file of the store in `folder` by `age`.
void AgeTemporaries(const std::string& folder, std::chrono::seconds age) {
    // Each file is shifted from its own time stamp, not from now, so ages add up over repeated
    // calls. The store's main file lacks the suffix and keeps its time.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(std::string(PreferenceStore::FileName) + ".tmp-"))
            fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - age);
}

// A pid no process has any more.
pid_t GonePid() {
    const pid_t pid = ::fork();
    // The wait below reaps the child. Until then it would be a zombie whose pid still exists, and
    // a liveness check would take it for a running writer.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Two things decide whether a leftover temporary file goes: whether the pid in its name belongs to
// a live process, and how old it is. A dead writer's file goes at 60 seconds but not at 0; a live
// writer's survives an hour but not two days.
TEST(PreferenceStoreTest, StartingUpRemovesOnlyProvablyStaleTemporaries) {
    Testing::TempFolder folder;
    // The test process stays alive throughout, so this pid stands for another running copy as the
    // child sees it.
    const std::string self = std::to_string(::getpid());
    const std::string gone = std::to_string(GonePid());
    struct Case {
        std::string writer; // the pid in the name
        int ageSeconds;
        bool kept;
    };
    const std::vector<Case> cases = {
        {self, 0, true},          // a live copy mid-write
        {self, 3600, true},       // a live copy, even when slow
        {gone, 0, true},          // the writer may be on another machine: wait
        {gone, 60, false},        // the writer died
        {"junk", 3600, true},     // not our name: only a day-old file goes
        {self, 2 * 86400, false}, // abandoned, whoever wrote it
    };
    // The index in the name keeps apart the three cases that share the pid of the test process,
    // and those that share the dead one.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = folder.File(std::string(PreferenceStore::FileName) + ".tmp-" + cases[i].writer + "-" +
                                              std::to_string(i) + "-0");
        std::ofstream(file) << "{}";
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(cases[i].ageSeconds));
    }
    // Another copy of the game starts on the same folder.
    ASSERT_EQ(InChild([&] {
                  // The store is opened in a child so that `self` is some other live process, not
                  // the opener's own pid. The write shows that files left in place do not hinder
                  // saving.
                  PreferenceStore other(folder.Path());
                  other.SetInt("Started", 1);
                  return other.LastWriteSucceeded() ? 0 : 1;
              }),
              0);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = folder.File(std::string(PreferenceStore::FileName) + ".tmp-" + cases[i].writer + "-" +
                                              std::to_string(i) + "-0");
        EXPECT_EQ(fs::exists(file), cases[i].kept) << "case " << i;
    }
}

// Every start of a store looks for stale temporary files, so eight short copies start while a long
// one is writing. None of the 60 long writes and none of the short ones may fail.
TEST(PreferenceStoreTest, CopiesStartingDuringALongRunLoseNoWrite) {
    Testing::TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(ready[0]);
        PreferenceStore store(folder.Path());
        // Failures are counted instead of ending the loop, so the long run goes on writing while
        // the short copies start.
        int failed = 0;
        for (int32_t i = 0; i < 60; ++i) {
            store.SetInt("Long", i);
            failed += store.LastWriteSucceeded() ? 0 : 1;
            // Tells the parent that the first write is done. The odd cast discards a result the
            // compiler may insist on being used.
            if (i == 0) (void)!::write(ready[1], &i, sizeof i);
        }
        ::_exit(failed == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    int32_t first = 0;
    // Blocks until the long run has written once. The parent has closed its write end, so a child
    // that dies early gives end of file and a failed assertion instead of a hang.
    ASSERT_EQ(::read(ready[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    ::close(ready[0]);
    int shortFailures = 0;
    for (int run = 0; run < 8; ++run)
        shortFailures += InChild([&] {
            PreferenceStore store(folder.Path());
            store.SetInt("Short", run);
            return store.LastWriteSucceeded() ? 0 : 1;
        });
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no write of the long run failed";
    EXPECT_EQ(shortFailures, 0);
}

// Two copies of the game on one data folder, each opened before either
// writes (so each holds the other's keys at their old values), each changing
// only its own key. After both end, every value a copy saw acknowledged is
// on the disk, and a key one copy deleted stays deleted.
TEST(PreferenceStoreTest, TwoCopiesWritingAtOnceKeepEachOthersValues) {
    Testing::TempFolder folder;
    // The starting -1 lies outside the 0 to 59 the copies write, so a value put back from a stale
    // copy is recognisable.
    std::ofstream(folder.File(PreferenceStore::FileName)) << R"({"CameraSensX": -1, "CameraSensY": -1, "Old": 7})";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    struct Copy {
        const char* key;
        bool deletesOld;
        pid_t pid = 0;
        int acks = -1;
    };
    Copy copies[] = {{"CameraSensX", true}, {"CameraSensY", false}};
    constexpr int32_t kWrites = 60;
    for (Copy& copy : copies) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        copy.pid = ::fork();
        if (copy.pid == 0) {
            ::close(acks[0]);
            ::close(go[1]);
            PreferenceStore store(folder.Path());
            char start = 0;
            // Nothing is ever written to `go`: the read returns 0 once every write end is closed.
            // That includes the child's inherited one, closed above; otherwise it would wait on
            // itself forever.
            if (::read(go[0], &start, 1) != 0) ::_exit(3); // both open before either writes
            if (copy.deletesOld) store.DeleteKey("Old");
            for (int32_t i = 0; i < kWrites; ++i) {
                store.SetInt(copy.key, i);
                if (!store.LastWriteSucceeded()) ::_exit(4);
                // An acknowledgement is sent only for a write reported as successful. All 60 take
                // 240 bytes and fit in the pipe, so the second copy is not held up while the
                // parent is still draining the first.
                if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(acks[1]);
        copy.acks = acks[0];
    }
    ::close(go[0]);
    ::close(go[1]); // the children's reads of `go` end: both start at once
    // Each inner loop ends at end of file, when the child exits. The parent closed its write end
    // before the next fork, so the second child does not hold the first one's pipe open.
    for (Copy& copy : copies) {
        int32_t last = -1, value = 0;
        while (::read(copy.acks, &value, sizeof value) == sizeof value) last = value;
        ::close(copy.acks);
        int status = 0;
        ::waitpid(copy.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << copy.key;
        EXPECT_EQ(last, kWrites - 1) << copy.key;
    }
    PreferenceStore reread(folder.Path());
    // The fallback -2 tells a lost key from one reset to its starting -1; the expected value is
    // 59.
    EXPECT_EQ(reread.GetInt("CameraSensX", -2), kWrites - 1);
    EXPECT_EQ(reread.GetInt("CameraSensY", -2), kWrites - 1);
    EXPECT_FALSE(reread.HasKey("Old")) << "the other copy's writes do not bring it back";
}

// After its own write a copy also holds what the other copy wrote.
TEST(PreferenceStoreTest, AWriteBringsInTheOtherCopysKeys) {
    Testing::TempFolder folder;
    // Both stores open on an empty folder, so the other's key can reach `x` only by being read
    // back during its own write.
    PreferenceStore x(folder.Path());
    PreferenceStore y(folder.Path());
    y.SetInt("CameraSensY", 5);
    x.SetInt("CameraSensX", 4);
    EXPECT_EQ(x.GetInt("CameraSensY"), 5);
    y.DeleteAll();
    x.SetInt("CameraSensX", 6);
    EXPECT_FALSE(x.HasKey("CameraSensY")) << "deleting everything is one copy's change too";
    // A new store reads the disk, showing that the deletion also survived the write by `x`, which
    // had held the deleted key in memory.
    EXPECT_EQ(PreferenceStore(folder.Path()).All(), (PreferenceStore::Values{{"CameraSensX", 6}}));
}

TEST(PreferenceStoreTest, IntegersKeyedByStrings) {
    Testing::TempFolder folder;
    PreferenceStore store(folder.Path());
    EXPECT_FALSE(store.HasKey("HasFinishGame"));
    EXPECT_EQ(store.GetInt("HasFinishGame"), 0) << "an absent key reads 0";
    EXPECT_EQ(store.GetInt("CameraSensX", 20), 20);
    store.SetInt("CameraSensX", 35);
    store.SetInt("PlayerBreathings", 0);
    EXPECT_TRUE(store.HasKey("PlayerBreathings"));
    EXPECT_EQ(store.GetInt("CameraSensX", 20), 35);
    EXPECT_EQ(store.GetInt("PlayerBreathings", 1), 0) << "a stored 0 is not the fallback";
    store.DeleteKey("CameraSensX");
    EXPECT_FALSE(store.HasKey("CameraSensX"));
    EXPECT_TRUE(store.LastWriteSucceeded());
}

TEST(PreferenceStoreTest, WritesPersistAcrossTwoRuns) {
    Testing::TempFolder folder;
    const std::string dir = folder.Path() + "/data/nodreth"; // made on first write
    // Writing and reading happen in two separate processes, so nothing held in memory can stand in
    // for the file.
    const int wrote = InChild([&] {
        Engine::Prefs::SetFolder(dir);
        Engine::Prefs::SetInt("CameraSensX", 42);
        Engine::Prefs::SetInt("CameraSensY", -7);
        Engine::Prefs::SetInt("IntoMainMenu", 1);
        Engine::Prefs::DeleteKey("IntoMainMenu");
        Engine::Prefs::SetInt("HasFinishGame", 1);
        return 0;
    });
    ASSERT_EQ(wrote, 0);
    const int read = InChild([&] {
        Engine::Prefs::SetFolder(dir);
        const bool ok = Engine::Prefs::GetInt("CameraSensX") == 42 && Engine::Prefs::GetInt("CameraSensY") == -7 &&
                        !Engine::Prefs::HasKey("IntoMainMenu") && Engine::Prefs::HasKey("HasFinishGame");
        return ok ? 0 : 1;
    });
    EXPECT_EQ(read, 0) << "the second run sees the first run's writes";
}

// Kills a writer at an arbitrary moment, four times on the same folder, and demands that every
// write whose SetInt had returned can be read back. The writer loops without end, so only the
// signal, or a failed acknowledgement, stops it.
TEST(PreferenceStoreTest, AKilledWriterLeavesEveryReturnedWrite) {
    Testing::TempFolder folder;
    for (int round = 0; round < 4; ++round) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(acks[0]);
            PreferenceStore store(folder.Path());
            for (int32_t i = 0;; ++i) {
                // A new key for each write means one lost write leaves a gap, where a single
                // overwritten key would hide it. The round in the name keeps earlier rounds'
                // values from passing for this one's.
                store.SetInt("burst" + std::to_string(round) + "_" + std::to_string(i), i);
                // Acknowledged only once SetInt has returned.
                if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(2);
            }
        }
        ::close(acks[1]);
        int32_t last = -1;
        int32_t value = 0;
        // Gives 20, 57, 94 and 131 acknowledgements before the kill, so the file has a different
        // size each round.
        const int killAfter = 20 + 37 * round;
        for (int n = 0; n < killAfter && ::read(acks[0], &value, sizeof value) == sizeof value; ++n) last = value;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        while (::read(acks[0], &value, sizeof value) == sizeof value) last = value; // acks already in the pipe
        ::close(acks[0]);

        AgeTemporaries(folder.Path(), std::chrono::minutes(1)); // long enough to count as abandoned
        Engine::LogCapture log;
        // The writer has been reaped and its leftovers are now a minute old, which are the two
        // conditions for this start to clear them.
        PreferenceStore reread(folder.Path());
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << "the file is never torn";
        // Without at least one acknowledged write the loop below would check nothing and pass.
        ASSERT_GE(last, 0);
        for (int32_t i = 0; i <= last; ++i)
            ASSERT_EQ(reread.GetInt("burst" + std::to_string(round) + "_" + std::to_string(i), -1), i) << "round " << round;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            if (entry.path().filename() != PreferenceStore::LockFileName) {
                EXPECT_EQ(entry.path().filename(), PreferenceStore::FileName) << "stale temporary files are cleared";
            }
    }
}

// One bad value condemns the whole file: the store does not keep the readable part. The contents
// are renamed, not deleted, and the next write creates a good file.
TEST(PreferenceStoreTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"CameraSensX\": 2", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1, 2, 3]", "does not hold a JSON object"},
        {"{\"CameraSensX\": \"fast\"}", "\"CameraSensX\" is not a 32-bit integer"},
        {"{\"CameraSensX\": 1.5}", "is not a 32-bit integer"},
        {"{\"CameraSensX\": 99999999999}", "is not a 32-bit integer"},
        {"{\"CameraSensX\": 18446744073709551615}", "is not a 32-bit integer"}, // would wrap to -1
        {"{\"CameraSensX\": 1e400}", "not valid JSON"},
        {"{\"CameraSensX\": {\"value\": 2}}", "is not a 32-bit integer"},
        {"{\"CameraSensX\": null}", "is not a 32-bit integer"},
    };
    for (const auto& [contents, why] : cases) {
        Testing::TempFolder folder;
        const std::string file = folder.File(PreferenceStore::FileName);
        std::ofstream(file) << contents;
        // Capturing starts before the store is built, because loading and its error messages
        // happen in the constructor.
        Engine::LogCapture log;
        PreferenceStore store(folder.Path());
        EXPECT_TRUE(store.All().empty()) << contents;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, why)) << contents;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "moved aside")) << contents;
        EXPECT_FALSE(fs::exists(file));
        int asideFiles = 0;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            // A match at position 0 is a prefix test; the rest of the name is left open.
            if (entry.path().filename().string().rfind(std::string(PreferenceStore::FileName) + ".corrupt-", 0) == 0) {
                ++asideFiles;
                EXPECT_EQ(ReadText(entry.path()), contents) << "the old contents are kept for inspection";
            }
        }
        EXPECT_EQ(asideFiles, 1);
        store.SetInt("CameraSensX", 20);
        EXPECT_EQ(PreferenceStore(folder.Path()).GetInt("CameraSensX"), 20) << "and the store works again";
    }
}

TEST(PreferenceStoreTest, AFailedWriteIsLoggedAndTheValueKeptForTheRun) {
    Testing::TempFolder folder;
    // A regular file where a parent folder is needed makes creating the folder fail for any user,
    // even one whom permissions would not stop.
    std::ofstream(folder.File("not-a-folder")) << "x";
    Engine::LogCapture log;
    PreferenceStore store(folder.File("not-a-folder") + "/nodreth");
    store.SetInt("CameraSensX", 30);
    EXPECT_FALSE(store.LastWriteSucceeded());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "was not saved"));
    EXPECT_EQ(store.GetInt("CameraSensX"), 30);
}

TEST(PreferenceStoreTest, ScenarioContentsReplaceTheStoreAndPersist) {
    Testing::TempFolder folder;
    PreferenceStore store(folder.Path());
    store.SetInt("IntoMainMenu", 1);
    // Load drops keys that are not in the new set, and saves at once: the second store sees the
    // result with no further write.
    store.Load({{"CameraSensX", 5}, {"PlayerBreathings", 0}});
    EXPECT_FALSE(store.HasKey("IntoMainMenu"));
    PreferenceStore reread(folder.Path());
    EXPECT_EQ(reread.GetInt("CameraSensX"), 5);
    EXPECT_TRUE(reread.HasKey("PlayerBreathings"));
}

TEST(PreferenceStoreTest, TheDefaultFolderFollowsXdgDataHome) {
    // The environment is changed in a child so that it does not leak into other tests; exit code 1
    // or 2 tells which of the two rules failed.
    const int code = InChild([] {
        ::setenv("XDG_DATA_HOME", "/srv/player/data", 1);
        if (Engine::Prefs::DefaultFolder() != "/srv/player/data/nodreth") return 1;
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", "/home/player", 1);
        if (Engine::Prefs::DefaultFolder() != "/home/player/.local/share/nodreth") return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(PreferenceStoreTest, TheGameStoreStaysInMemoryUntilAFolderIsChosen) {
    Testing::TempFolder folder;
    // A fresh child is needed because the game's store is shared by the whole process, and a
    // folder chosen earlier would spoil the first check. XDG_DATA_HOME points into the temporary
    // folder, so the default folder never touches the player's real data.
    const int code = InChild([&] {
        ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        Engine::Prefs::SetInt("CameraSensX", 3);
        if (!Engine::Prefs::Store().FilePath().empty() || fs::exists(folder.Path() + "/nodreth")) return 1;
        Engine::Prefs::SetFolder(Engine::Prefs::DefaultFolder());
        Engine::Prefs::SetInt("CameraSensX", 4);
        return fs::exists(folder.Path() + "/nodreth/" + PreferenceStore::FileName) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

TEST(PreferenceStoreTest, AnEmptyFolderKeepsTheStoreInMemory) {
    PreferenceStore store("");
    store.SetInt("CameraSensX", 9);
    EXPECT_EQ(store.GetInt("CameraSensX"), 9);
    EXPECT_TRUE(store.FilePath().empty());
}

} // namespace
