// Every input a fuzz target (fuzz/, tools/fuzz.sh) has found to crash a
// reader, kept in tests/fuzz_found/ and fed to the same reader the same way:
// each is refused with its reason, and under the sanitizers reads nothing
// it should not.
#include "engine/assets/AnimationClip.h"
#include "engine/assets/Model.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/services/HouseAds.h"
#include "engine/scene/Assets.h"
#include "tests/engine/scene/SceneTestTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeindex>

namespace {

struct Found {
    const char* file;      // in tests/fuzz_found/
    std::type_index type;  // the asset type it was read as
    const char* refusal;   // part of the reason it is refused
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(FuzzFound, EveryFoundInputIsRefusedByItsReader) {
    const Found cases[] = {
        // A picture's buffer view running 40 bytes past its buffer: the picture decoder read past it.
        {"model_image_view_past_buffer.glb", typeid(Engine::Model), "/images/0: its picture's buffer view /bufferViews/8"},
        // A 16-bit PNM picture in a .png file: the decoder, which goes by the bytes, wrote it past its buffer.
        {"png_pnm_16_bit_past_buffer.png", typeid(Engine::Texture), "not a PNG file"},
        // The same picture inline in a model, labelled image/png.
        {"model_pnm_picture_past_buffer.gltf", typeid(Engine::Model), "image 0: neither PNG nor JPEG"},
        // An 88-byte PNG, 3 x 12034 pixels, whose second data chunk claims 1.7 GB: the decoder set
        // that much aside before reading it.
        {"png_taller_than_the_game_decodes.png", typeid(Engine::Texture), "3 x 12034 pixels is larger than the game decodes"},
        // The same file 34 pixels tall, so that the chunk is what it trips on.
        {"png_chunk_longer_than_file.png", typeid(Engine::Texture), "a PNG chunk runs past the end of the file"},
        // A JSON clip whose channel's "path" is a list: reading it as a string threw past the reader.
        {"animation_clip_path_not_a_string.json", typeid(Engine::AnimationClip), "channels[0].path must be"},
        // A mediation config whose creative's "click" is a number: the same throwing read.
        {"mediation_click_not_a_string.json", typeid(Engine::HouseAds::MediationConfig), "is an address (a string)"},
        // A binary model whose one buffer declares no bytes beside a 4-byte data chunk: the glTF
        // library's bounds-checked copy of its first byte threw out of the scene load.
        {"model_buffer_of_no_bytes.glb", typeid(Engine::Model), "/buffers/0/byteLength: must be a whole number of at least 1"},
        // An Ogg Vorbis file whose comment header gives a comment of 2^32 - 1 bytes: the sound
        // decoder set aside no room for it and wrote its end marker before its buffer.
        {"ogg_comment_length_past_packet.ogg", typeid(Engine::AudioClip), "the Vorbis comment header is damaged"},
    };
    for (const Found& found : cases) {
        SCOPED_TRACE(found.file);
        const std::string bytes = Bytes(std::string(NODRETH_SOURCE_DIR) + "/tests/fuzz_found/" + found.file);
        ASSERT_FALSE(bytes.empty());
        SceneTests::AssetFolder folder;
        const std::string path = "found/" + std::string(found.file);
        folder.Write(path, bytes);
        std::string error;
        EXPECT_EQ(Engine::Assets::Load(path, found.type, error), nullptr);
        EXPECT_NE(error.find(found.refusal), std::string::npos) << error;
    }
}
