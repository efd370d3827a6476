/*
 * Exercises Engine::ReadFileOfKind against real files on disk, then checks Engine::FileCap against
 * the game's own assets. The first test fills a temporary folder with ordinary, oversized, linked
 * and special files and runs one table of expected results over them. The second walks the asset
 * tree, keeps the largest size found for each kind, and compares it with that kind's cap.
 */
#include "engine/core/FileRead.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Engine::FileKind;
using Engine::FileReadResult;
namespace fs = std::filesystem;

// A file of `size` bytes that takes no room on the disk.
void Sparse(const std::string& path, size_t size) {
    // The temporary stream closes at the end of this statement, so the file exists with its one
    // byte before resize_file, which fails on a missing path.
    std::ofstream(path, std::ios::binary).put('x');
    fs::resize_file(path, size);
}

TEST(FileRead, OnlyARegularFileWithinItsKindsCapIsRead) {
    Testing::TempFolder folder;
    // The refusal texts in the table spell this cap out as 4194304 bytes and 4.0 MB, so changing
    // it means changing those rows too.
    const size_t cap = Engine::FileCap(FileKind::Preferences);
    std::ofstream(folder.File("plain"), std::ios::binary) << "{\"a\": 1}";
    Sparse(folder.File("at-cap"), cap);
    Sparse(folder.File("past-cap"), cap + 1);
    Sparse(folder.File("gigabyte"), size_t{1} << 30);
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened
    // it that way would hang here instead of failing.
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder.File("zero"));
    fs::create_symlink(folder.File("plain"), folder.File("link"));
    fs::create_directory(folder.File("folder"));
    struct Case {
        const char* name;
        FileReadResult result;
        const char* error; // part of it
        size_t size;
    };
    const Case cases[] = {
        {"plain", FileReadResult::Read, "", 8},
        {"link", FileReadResult::Read, "", 8}, // a link to a plain file is that file
        {"at-cap", FileReadResult::Read, "", cap},
        {"past-cap", FileReadResult::Refused, "it is 4194305 bytes, larger than the 4194304 bytes a preference file may be", 0},
        {"gigabyte", FileReadResult::Refused, "it is 1024.0 MB, larger than the 4.0 MB", 0},
        {"fifo", FileReadResult::Refused, "it is a FIFO, not a regular file", 0},
        {"zero", FileReadResult::Refused, "it is a character device, not a regular file", 0},
        {"folder", FileReadResult::Refused, "it is a folder, not a regular file", 0},
        {"missing", FileReadResult::Missing, "", 0},
        {"missing/below", FileReadResult::Missing, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with three stale bytes: the expected size 0 for refused and missing files proves
        // that the call emptied the text.
        std::string text = "old", error;
        EXPECT_EQ(Engine::ReadFileOfKind(folder.File(c.name), FileKind::Preferences, text, error), c.result);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(text.size(), c.size);
    }
    std::string text, error;
    ASSERT_EQ(Engine::ReadFileOfKind(folder.File("plain"), FileKind::Preferences, text, error), FileReadResult::Read);
    EXPECT_EQ(text, "{\"a\": 1}");
    // A file that reports no size (as /proc's do) is still read to its end.
    std::vector<unsigned char> bytes;
    ASSERT_EQ(Engine::ReadFileOfKind("/proc/self/status", FileKind::Settings, bytes, error), FileReadResult::Read) << error;
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Pid:"), std::string::npos);
}

TEST(FileRead, EveryCapHoldsTheGamesOwnFilesWithRoomToGrow) {
    // Indexed by the numeric value of FileKind, which must stay below 10; a kind that no asset
    // maps to keeps 0.
    size_t largest[10] = {};
    for (const auto& entry : fs::recursive_directory_iterator(NODRETH_SOURCE_DIR "/assets")) {
        const std::string ext = entry.path().extension().string();
        const size_t size = entry.is_regular_file() ? entry.file_size() : 0;
        // The extension wins over the folder, and only files directly inside a "scenes" folder
        // count as scenes.
        const FileKind kind = ext == ".glb" || ext == ".gltf" || ext == ".bin" ? FileKind::Model
                              : ext == ".png"                                  ? FileKind::Picture
                              : ext == ".wav"                                  ? FileKind::Sound
                              : ext == ".ogg"                                  ? FileKind::CompressedSound
                              : entry.path().parent_path().filename() == "scenes" ? FileKind::Scene
                                                                                   : FileKind::DataAsset;
        largest[static_cast<int>(kind)] = std::max(largest[static_cast<int>(kind)], size);
    }
    // The comparison is strict: under a cap of 4194304 bytes, a largest file of 1048576 already
    // fails, as four times that equals the cap.
    for (int k = 0; k < 10; ++k)
        EXPECT_LT(largest[k] * 4, Engine::FileCap(static_cast<FileKind>(k))) << Engine::FileKindName(static_cast<FileKind>(k));
}

} // namespace
