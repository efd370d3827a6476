/*
 * Tests the path of a sound from WAV bytes or plain samples, through a clip and the source that
 * plays it, to the mixer's output. A source borrows its clip by raw pointer, so a test has to hold
 * the shared_ptr for as long as the sound should last. After Play, the position moves on either
 * because the world is stepped or because a test calls Mix directly; the timing tests use the
 * first way and the volume test the second. The device test changes the headless setting outside
 * its own world and has to put it back.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioMixer;
using Engine::AudioSource;

// A constant signal: easy to check after mixing.
std::shared_ptr<AudioClip> Constant(const char* name, float seconds, float level, int rate = 22050, int channels = 1) {
    // Rounded rather than truncated, so that a product landing just below a whole number doesn't
    // lose a frame: 0.5 s at 22050 Hz gives 11025 frames.
    const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
    return AudioClip::FromSamples(name, rate, channels, std::vector<float>(frames * static_cast<size_t>(channels), level));
}

struct WavCase {
    int rate;
    int channels;
    int bits;
};

class WavTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavTest, ClipsReadBackWithTheirLengthAndSamples) {
    const WavCase c = GetParam();
    Testing::TempFolder folder;
    // The division drops the remainder: 11025 / 4 gives 2756 frames, slightly less than 0.25 s.
    // That is why the length is checked below against frames / rate and not against 0.25.
    const size_t frames = static_cast<size_t>(c.rate) / 4; // 0.25 s
    std::vector<float> samples(frames * static_cast<size_t>(c.channels));
    // The peak of 0.8 stays inside the -1 to 1 range, so nothing is clipped on writing. The index
    // runs over interleaved samples, so the two channels of a stereo frame get different values
    // and a swap would show.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.8f * std::sin(0.01f * static_cast<float>(i));
    std::string error;
    const std::string path = folder.File("footstep_wood.wav");
    ASSERT_TRUE(AudioClip::WriteWav(path, c.rate, c.channels, c.bits, samples, error)) << error;

    auto clip = AudioClip::FromFile(path, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Name(), "footstep_wood");
    EXPECT_EQ(clip->Frequency(), c.rate);
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Frames(), static_cast<int64_t>(frames));
    EXPECT_NEAR(clip->Length(), static_cast<double>(frames) / c.rate, 1e-6);
    // Two quantisation steps of the format: 8-bit samples are 1/128 apart and 16-bit ones 1/32768.
    const float tolerance = c.bits == 8 ? 1.0f / 64 : 1.0f / 16384;
    // The stride is odd, so in a stereo clip the samples checked alternate between left and right.
    for (size_t i = 0; i < samples.size(); i += 97) EXPECT_NEAR(clip->Samples()[i], samples[i], tolerance) << i;
}

// Covers both sample sizes in mono and in stereo.
INSTANTIATE_TEST_SUITE_P(Formats, WavTest,
                         ::testing::Values(WavCase{8000, 1, 8}, WavCase{22050, 1, 16}, WavCase{44100, 2, 16},
                                           WavCase{11025, 2, 8}, WavCase{48000, 1, 16}));

struct BadWav {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fragment;
};

// Builds a 44-byte WAV header followed by dataPresent zero bytes. The size the header declares and
// the bytes that follow are separate arguments so that they can disagree: 1000 declared with 10
// present makes the file that is cut short.
std::vector<uint8_t> Header(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize,
                            uint32_t dataPresent) {
    std::vector<uint8_t> b;
    // Writes the low n bytes of v, lowest first, as WAV stores its numbers: put(16, 4) gives 16,
    // 0, 0, 0.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size counts what follows the size field itself: 4 bytes of WAVE, 24 of format chunk
    // and 8 of data header make 36, plus the samples.
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    // Bytes per second. Multiplying before dividing keeps the result whole: 44100 * 1 * 24 / 8 is
    // 132300.
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    tag("data");
    put(dataSize, 4);
    b.resize(b.size() + dataPresent, 0);
    return b;
}

TEST(AudioClipTest, FilesThatCannotBeReadAreClearErrors) {
    // The float case has an unsupported encoding as well as 32-bit samples, and its fragment
    // requires the encoding to be the reason given.
    const std::vector<BadWav> cases = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        {"float samples", Header(3, 1, 44100, 32, 8, 8), "unsupported WAV encoding 3"},
        {"24-bit", Header(1, 1, 44100, 24, 6, 6), "24 bits"},
        {"six channels", Header(1, 6, 44100, 16, 12, 12), "channel count 6"},
        {"cut short", Header(1, 1, 44100, 16, 1000, 10), "cut short"},
        {"no rate", Header(1, 1, 0, 16, 2, 2), "sample rate 0"},
    };
    for (const BadWav& c : cases) {
        AudioClip clip;
        std::string error;
        EXPECT_FALSE(clip.ReadWav(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::FromFile("/nonexistent/breath.wav", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Members are initialised in the order they are declared, and each reference is made from the
// member above it, so world, player and source must stay in this order.
class AudioSourceTest : public ::testing::Test {
protected:
    Engine::World world;
    Engine::SceneObject& player = world.CreateObject("Player");
    AudioSource& source = player.AddComponent<AudioSource>();
    std::shared_ptr<AudioClip> breath = Constant("breath", 0.5f, 0.5f);
};

TEST_F(AudioSourceTest, AHalfSecondClipStopsAfterHalfASecondOfFrames) {
    for (float frame : {1.0f / 30, 1.0f / 60, 0.02f}) {
        source.clip = breath.get();
        source.Play();
        // 15, 30 and 25 frames for the three frame times. The clip must still play one frame
        // before that count and be over exactly on it.
        const int frames = static_cast<int>(std::lround(0.5f / frame));
        world.StepFrames(frames - 1, frame);
        EXPECT_TRUE(source.IsPlaying()) << "one frame short, at " << frame;
        EXPECT_NEAR(source.Time(), 0.5f - frame, 1e-4f);
        world.Step(frame);
        EXPECT_FALSE(source.IsPlaying()) << "after 0.5 s, at " << frame;
        // The end of a clip also rewinds it, so the position is exactly zero and not the clip's
        // length.
        EXPECT_EQ(source.Time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, PlayAgainRestartsFromTheBeginning) {
    source.clip = breath.get();
    source.Play();
    world.StepSeconds(0.3f, 1.0f / 30);
    source.Play();
    EXPECT_EQ(source.Time(), 0.0f);
    // 12 frames after the restart, and the 3 that follow make 15, which is the full 0.5 s counted
    // from the second Play.
    world.StepSeconds(0.4f, 1.0f / 30);
    EXPECT_TRUE(source.IsPlaying()) << "0.7 s after the first start, 0.4 s into the second";
    world.StepSeconds(0.1f, 1.0f / 30);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, EachStartIsTraced) {
    Engine::Trace::Capture trace;
    source.clip = breath.get();
    source.Play();
    // A restart of a sound that is still playing counts as a start of its own, hence two lines.
    source.Play();
    const auto lines = trace.Of("sound");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["object"], "Player");
    EXPECT_EQ(lines[0]["clip"], "breath");
}

TEST_F(AudioSourceTest, VolumeScalesWhatTheMixerPlays) {
    auto& mixer = world.Service<AudioMixer>();
    auto& second = world.CreateObject("Song").AddComponent<AudioSource>();
    // Four stereo frames, the same number as one Mix call below asks for, so each pass of the loop
    // plays the song to its end.
    auto stereo = AudioClip::FromSamples("song", 48000, 2, std::vector<float>{0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f, 0.2f, -0.4f});
    std::vector<float> out(2 * 4);
    for (float volume : {1.0f, 0.5f, 0.0f}) {
        source.clip = breath.get();
        source.volume = volume;
        source.Play();
        second.clip = stereo.get();
        second.volume = 0.5f;
        second.Play();
        mixer.Mix(out.data(), 4);
        for (int f = 0; f < 4; ++f) {
            // The mono clip reaches both sides at full level, and the song at half volume adds 0.1
            // on the left and takes 0.2 off the right. At volume 1 that makes 0.6 and 0.3.
            EXPECT_NEAR(out[2 * f], 0.5f * volume + 0.1f, 1e-5f) << volume;
            EXPECT_NEAR(out[2 * f + 1], 0.5f * volume - 0.2f, 1e-5f) << volume;
        }
    }
    // The world is never stepped in this test, so it is Mix alone that moved the song to its end.
    EXPECT_FALSE(second.IsPlaying()) << "four frames were the whole song";
    std::vector<int16_t> pcm(2 * 4);
    // The 16-bit overload. The song is over, and breath, which has most of its half second left,
    // was last given volume 0, so the sum is zero.
    mixer.Mix(pcm.data(), 4);
    EXPECT_EQ(pcm[0], 0) << "silence once everything has ended";
}

TEST_F(AudioSourceTest, LoopsPlayUntilStopped) {
    source.clip = breath.get();
    source.loop = true;
    source.Play();
    world.StepSeconds(2.2f, 1.0f / 30);
    EXPECT_TRUE(source.IsPlaying());
    // Four whole passes of 0.5 s fit into 2.2 s, which leaves 0.2 s into the fifth.
    EXPECT_NEAR(source.Time(), 0.2f, 1e-3f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWhileDisabled) {
    Engine::LogCapture log;
    Engine::Trace::Capture trace;
    source.Play();
    EXPECT_FALSE(source.IsPlaying()) << "no clip: is-playing is false at once";

    source.clip = breath.get();
    source.Play();
    player.SetActive(false);
    EXPECT_FALSE(source.IsPlaying()) << "deactivating the object stops its sound";
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "disabled audio source"));
    // Of the three Play calls only the one with a clip on an active object started a sound; the
    // refused ones leave no trace line.
    EXPECT_EQ(trace.Of("sound").size(), 1u);
}

TEST_F(AudioSourceTest, ChangingOrLosingTheClipStopsTheSound) {
    source.clip = breath.get();
    source.Play();
    auto cough = Constant("cough", 0.5f, 0.1f);
    // Assigning another clip is enough to end the sound: IsPlaying is false before the world is
    // stepped.
    source.clip = cough.get();
    EXPECT_FALSE(source.IsPlaying()) << "a new clip waits for Play";
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // The source does not keep its clip alive, so it has to notice on the next step that the clip
    // is gone.
    cough.reset(); // the asset went with its scene
    world.Step(1.0f / 30);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnEnableStartsTheClip) {
    auto& ambience = world.CreateObject("Ambience");
    // Deactivated before the component is added, so that the clip and playOnEnable are already set
    // when SetActive(true) enables the source.
    ambience.SetActive(false);
    auto& s = ambience.AddComponent<AudioSource>();
    s.clip = breath.get();
    s.playOnEnable = true;
    ambience.SetActive(true);
    EXPECT_TRUE(s.IsPlaying());
}

TEST(AudioDeviceTest, TheSdlDeviceKeepsTheFrameClock) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy (ctest sets it)";
    // Has to come before the world is created, because the mixer is expected to have a device as
    // soon as it is fetched. The inner block then destroys the world before headless mode is
    // restored for the tests that follow.
    Engine::Audio::SetHeadless(false);
    {
        Engine::World world;
        auto& mixer = world.Service<AudioMixer>();
        EXPECT_TRUE(mixer.HasDevice());
        auto clip = Constant("song", 0.5f, 0.3f, 44100, 2);
        auto& source = world.CreateObject("Exit").AddComponent<AudioSource>();
        source.clip = clip.get();
        source.Play();
        // 14 frames are 0.467 s and the 15th completes the 0.5 s. The steps run without waiting
        // for real time, so the sound must end by frame time and not by the device's own pace.
        world.StepFrames(14, 1.0f / 30);
        EXPECT_TRUE(source.IsPlaying());
        world.Step(1.0f / 30);
        EXPECT_FALSE(source.IsPlaying());
    }
    Engine::Audio::SetHeadless(true);
}

} // namespace

// A play position from a designer field or a script's arithmetic can be NaN,
// infinite or negative; the mixer must still read inside the clip.
TEST_F(AudioSourceTest, AnyPlayPositionStaysInsideTheClip) {
    auto& mixer = world.Service<AudioMixer>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float seconds; float expected; };
    // NaN and positions before the start fall back to 0; 0.25 is the control that a valid position
    // is kept as it is.
    for (const Case c : {Case{nan, 0.0f}, Case{-1.0f, 0.0f}, Case{-inf, 0.0f}, Case{0.25f, 0.25f}}) {
        source.clip = breath.get();
        source.Play();
        source.SetTime(c.seconds);
        EXPECT_TRUE(std::isfinite(source.Time())) << c.seconds;
        EXPECT_NEAR(source.Time(), c.expected, 1e-4f) << c.seconds;
        std::vector<float> out(2 * 4);
        mixer.Mix(out.data(), 4);
        EXPECT_NEAR(out[0], 0.5f, 1e-5f) << "the clip's own sample at " << c.seconds;
    }
    // Positions past the 0.5 s end are not pulled back to the start: the next Mix ends the sound.
    for (float past : {inf, 99.0f}) {
        source.clip = breath.get();
        source.Play();
        source.SetTime(past);
        std::vector<float> out(2 * 4);
        mixer.Mix(out.data(), 4);
        EXPECT_FALSE(source.IsPlaying()) << "a position past the end ends the clip, at " << past;
    }
}
