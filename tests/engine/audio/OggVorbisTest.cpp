// The music and long clips ship as Ogg Vorbis. The game's own files decode to
// the length their generator made and play through the mixer; a damaged,
// cut or lying file is refused with its reason, never half-read.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OggVorbis.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "tests/engine/scene/SceneTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so a caller has to check what
// it got.
Bytes ReadAsset(const std::string& relative) {
    std::ifstream in(std::string(NODRETH_SOURCE_DIR) + "/assets/" + relative, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Both are in bytes, and length takes in the page's header. They describe the buffer that Pages
// walked, and hold for an edited copy only while nothing before the page has moved.
struct Page {
    size_t offset, length;
};

// Finds each page from the header before it: 27 fixed bytes, the last of them the number of
// segments, then one length byte per segment, then the body those lengths add up to. Two segments
// of 255 and 10 bytes make 27 + 2 + 265 = 294. It expects an intact file, as neither the page
// marker nor the end of the body is checked.
std::vector<Page> Pages(const Bytes& b) {
    std::vector<Page> pages;
    // At least 27 bytes must remain, so that the segment count at byte 26 can be read.
    for (size_t at = 0; at + 27 <= b.size();) {
        size_t length = 27 + b[at + 26];
        for (size_t s = 0; s < b[at + 26]; ++s) length += b[at + 27 + s];
        pages.push_back({at, length});
        at += length;
    }
    return pages;
}

// A page edited in place passes its checksum again, so that the check after it is the one tried.
void Reseal(Bytes& b, const Page& page) {
    // The old checksum still stands in bytes 22 to 25 here, so the result must not depend on those
    // four bytes. The new one is stored over them, lowest byte first.
    const uint32_t crc = Engine::OggVorbis::PageChecksum(b.data() + page.offset, page.length);
    for (int i = 0; i < 4; ++i) b[page.offset + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The granule position is eight bytes from byte 6, lowest first. Going through uint64_t makes -1
// eight 0xff bytes, which Ogg reads as no position at all.
void SetGranule(Bytes& b, const Page& page, int64_t granule) {
    for (int i = 0; i < 8; ++i) b[page.offset + 6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
    Reseal(b, page);
}

// The reverse of SetGranule, starting at the highest byte. On the last page of a Vorbis stream
// this is the length of the sound in frames.
int64_t Granule(const Bytes& b, const Page& page) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[page.offset + 6 + i];
    return static_cast<int64_t>(v);
}

} // namespace

// The lengths are what tools/gen_music.py and gen_sfx.py make; the escape is
// timed against the final song (its end is the game over).
TEST(OggVorbis, TheGamesFilesDecodeToTheLengthTheyWereMadeWith) {
    struct Shipped {
        const char* path;
        double seconds;
    };
    const Shipped files[] = {
        {"audio/music/final_song.ogg", 88.0},    {"audio/music/menu_ambience.ogg", 20.0},
        {"audio/sfx/scare_sting.ogg", 6.29},     {"audio/sfx/monster_growl.ogg", 3.55},
        {"audio/sfx/deer_laugh.ogg", 3.19},
    };
    for (const Shipped& file : files) {
        SCOPED_TRACE(file.path);
        std::string error;
        // The cast gives null both for a failed load and for an asset of another type.
        const auto clip = std::dynamic_pointer_cast<Engine::AudioClip>(Engine::Assets::Load(file.path, typeid(Engine::AudioClip), error));
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Frequency(), 22050);
        EXPECT_EQ(clip->Channels(), 1);
        // The table rounds to hundredths, so up to 0.005 s is lost there; 0.006 s (132 frames at
        // 22050 Hz) leaves little beyond that.
        EXPECT_NEAR(clip->Length(), file.seconds, 0.006);
        float peak = 0.0f;
        for (float s : clip->Samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f) << "heard, not silence";
        EXPECT_LT(peak, 1.0f) << "below full scale, as generated";
    }
    Engine::Assets::ClearCache();
}

// The fuzz target's seeds are small files of the other shapes the reader
// takes: stereo at another rate (made by tools/make_wav.py and oggenc).
TEST(OggVorbis, StereoAndOtherRatesDecode) {
    struct Seed {
        const char* file;
        int rate, channels;
        int64_t frames;
    };
    // 4410 frames are 0.2 s at the first rate and 0.1 s at the second.
    for (const Seed& seed : {Seed{"mono_tone.ogg", 22050, 1, 4410}, Seed{"stereo_noise.ogg", 44100, 2, 4410}}) {
        SCOPED_TRACE(seed.file);
        std::ifstream in(std::string(NODRETH_SOURCE_DIR) + "/fuzz/seeds/ogg/" + seed.file, std::ios::binary);
        Engine::AudioClip clip;
        std::string error;
        ASSERT_TRUE(clip.ReadOgg(Bytes(std::istreambuf_iterator<char>(in), {}), error)) << error;
        EXPECT_EQ(clip.Frequency(), seed.rate);
        EXPECT_EQ(clip.Channels(), seed.channels);
        EXPECT_EQ(clip.Frames(), seed.frames);
    }
}

// The final song: exactly 88 s at 22050 Hz (1 940 400 frames), so the
// song-over scenarios' game over (88 s after the escape starts, within the
// second the exit manager watches) and the music's last stab line up.
TEST(OggVorbis, TheFinalSongPlaysForItsWholeLengthThroughTheMixer) {
    std::string error;
    const auto song = std::dynamic_pointer_cast<Engine::AudioClip>(
        Engine::Assets::Load("audio/music/final_song.ogg", typeid(Engine::AudioClip), error));
    ASSERT_TRUE(song) << error;
    EXPECT_EQ(song->Frames(), 88 * 22050);

    Engine::World world;
    auto& source = world.CreateObject("Exit").AddComponent<Engine::AudioSource>();
    source.clip = *song;
    source.Play();
    auto& mixer = world.Service<Engine::AudioMixer>();
    // Room for 4800 frames of two channels.
    std::vector<float> out(2 * 4800);
    double energy = 0.0;
    int tenths = 0;
    // The limit of 1000 ends the loop if the source never stops, so the count below fails instead
    // of the test hanging.
    while (source.IsPlaying() && tenths < 1000) {
        mixer.Mix(out.data(), 4800); // a tenth of a second at 48 kHz
        for (float s : out) energy += static_cast<double>(s) * s;
        ++tenths;
    }
    // Each mix uses up 2205 frames of the song (a tenth of 22050), and 1 940 400 / 2205 is exactly
    // 880, so the source has to stop within the last of these mixes, not one later.
    EXPECT_EQ(tenths, 880) << "plays 88 s, then stops";
    // A sum of squares over about 8.4 million samples: 1000 needs an average level of only about
    // 0.011, while silence gives 0.
    EXPECT_GT(energy, 1000.0) << "and is heard";
    Engine::Assets::ClearCache();
}

TEST(OggVorbis, BadFilesAreRefusedWithTheirReason) {
    const Bytes good = ReadAsset("audio/sfx/monster_growl.ogg");
    const std::vector<Page> pages = Pages(good);
    // The cases use pages 0, 1, 3 and the last. With five or more, page 3 is not the last one, so
    // leaving it out makes a gap in the middle and not a missing end.
    ASSERT_GE(pages.size(), 5u);
    const Page& last = pages.back();
    const int64_t frames = Granule(good, last);

    // Each change works on its own copy of the good file, so the offsets in pages fit and no case
    // affects another.
    auto edit = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Bad {
        const char* what;
        Bytes bytes;
        std::string message;
    };
    // Edits that leave the checksum stale are for the checks up to the checksum; those that reseal
    // the page are for the checks behind it. Cutting at last.offset keeps every remaining page
    // whole, so only the missing end can be noticed.
    const Bad cases[] = {
        {"zero bytes", {}, "not an Ogg Vorbis file"},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}, "not an Ogg Vorbis file"},
        {"a WAV named .ogg", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not an Ogg Vorbis file"},
        {"cut inside a page header", edit([&](Bytes& b) { b.resize(pages[1].offset + 10); }),
         ("cut short (the Ogg page at byte " + std::to_string(pages[1].offset) + " has 10 of its 27 header bytes)")},
        {"cut in the middle", edit([&](Bytes& b) { b.resize(b.size() / 2); }), "the sound data is cut short (the Ogg page at byte"},
        {"cut after a whole page", edit([&](Bytes& b) { b.resize(last.offset); }), "the Ogg stream has no last page"},
        {"a damaged byte", edit([&](Bytes& b) { b[b.size() / 2] ^= 0x55; }), "is damaged (its checksum does not match)"},
        {"garbage after the end", edit([&](Bytes& b) { b.insert(b.end(), 40, 'x'); }),
         ("the Ogg stream is damaged at byte " + std::to_string(good.size()) + " (no page starts there)")},
        {"the file twice", edit([&](Bytes& b) { b.insert(b.end(), good.begin(), good.end()); }),
         ("a second Ogg stream begins at byte " + std::to_string(good.size()))},
        {"a page left out", edit([&](Bytes& b) { b.erase(b.begin() + pages[3].offset, b.begin() + pages[3].offset + pages[3].length); }),
         "missing pages"},
        {"a huge claimed length", edit([&](Bytes& b) { SetGranule(b, last, int64_t{1} << 40); }), "the sound is too long"},
        {"no length", edit([&](Bytes& b) { SetGranule(b, last, -1); }), "gives no length"},
        {"a longer claimed length", edit([&](Bytes& b) { SetGranule(b, last, frames + 100000); }),
         "frames, not the " + std::to_string(frames + 100000) + " its stream claims"},
        {"a shorter claimed length", edit([&](Bytes& b) { SetGranule(b, last, frames / 2); }), "decodes to more than the"},
        {"a rate of 500 kHz", edit([&](Bytes& b) {
             // The body starts after the 27 bytes and the segment table, whose size is b[26]
             // because page 0 starts the file. In it come a type byte, the six letters of "vorbis"
             // and a four-byte version, then the channel count at 11 and the rate at 12.
             const size_t rate = pages[0].offset + 27 + b[26] + 12; // the identification header's rate
             // 500000 is 0x0007a120, stored lowest byte first.
             b[rate] = 0x20; b[rate + 1] = 0xa1; b[rate + 2] = 0x07; b[rate + 3] = 0;
             Reseal(b, pages[0]);
         }), "unsupported sample rate 500000"},
        {"no channels", edit([&](Bytes& b) {
             b[pages[0].offset + 27 + b[26] + 11] = 0;
             Reseal(b, pages[0]);
         }), "not a readable Vorbis stream"},
        {"a damaged setup header", edit([&](Bytes& b) {
             // Overwrites the end of the second page's body; its header and segment table must
             // stay intact, or the page would be refused before the decoder sees it.
             for (size_t i = pages[1].offset + pages[1].length - 200; i < pages[1].offset + pages[1].length; ++i) b[i] = 0xff;
             Reseal(b, pages[1]);
         }), "not a readable Vorbis stream"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.what);
        Engine::AudioClip clip;
        std::string error;
        EXPECT_FALSE(clip.ReadOgg(bad.bytes, error));
        EXPECT_NE(error.find(bad.message), std::string::npos) << error;
        // A refusal must leave the clip empty, even when it comes after some of the sound was
        // decoded.
        EXPECT_EQ(clip.Frames(), 0);
    }
    // The control for the cases above: the same bytes without an edit are accepted, so each
    // refusal comes from its edit.
    Engine::AudioClip clip;
    std::string error;
    EXPECT_TRUE(clip.ReadOgg(good, error)) << "the unchanged file reads: " << error;
    EXPECT_EQ(clip.Frames(), frames);
}

// A scene names the sound by path: the refusal names that file.
TEST(OggVorbis, ARefusedFileIsNamedAndAWavNamedOggIsNotReadAsOne) {
    SceneTests::AssetFolder folder;
    Bytes cut = ReadAsset("audio/sfx/deer_laugh.ogg");
    // The last page now promises more bytes than the file holds.
    cut.resize(cut.size() - 100);
    folder.Write("audio/Cut.ogg", std::string(cut.begin(), cut.end()));
    const Bytes wav = ReadAsset("audio/sfx/door_slam.wav");
    // The same WAV bytes go in under both names, so only the extension can explain why one is
    // refused and the other loads.
    folder.Write("audio/Slam.ogg", std::string(wav.begin(), wav.end()));
    folder.Write("audio/Slam.wav", std::string(wav.begin(), wav.end()));
    for (const auto& [path, message] : {std::pair{"audio/Cut.ogg", "cut short"}, std::pair{"audio/Slam.ogg", "not an Ogg Vorbis file"}}) {
        std::string error;
        EXPECT_FALSE(Engine::Assets::Load(path, typeid(Engine::AudioClip), error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(Engine::Assets::Load("audio/Slam.wav", typeid(Engine::AudioClip), error)) << error;
    Engine::Assets::ClearCache();
}
