// One data asset type, read the way a scene's field reads it: through the
// asset cache by path (the same call a scene load makes for each asset it
// names, guards and all). The target's type comes from NODRETH_FUZZ_ASSET
// (fuzz/Targets.cmake builds one executable per type).
//
// The game survives a library that throws (the read refuses the file), but
// such a refusal names no place in the file and means a check of ours is
// missing: the harness stops on it as on a crash.
#include "fuzz/FuzzSupport.h"

#include "engine/animation/AnimatorController.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Model.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbis.h"
#include "engine/services/HouseAds.h"
#include "game/first_person/ClipCollectionWithSurfaceMaterial.h"
#include "game/first_person/PlayerConfiguration.h"
#include "game/inventory/AbstractItem.h"
#include "game/first_person/ScriptableSurfaceMaterial.h"
#include "game/shared/ClipCollection.h"
#include "game/shared/LanguageText.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <typeindex>

namespace {

struct Kind {
    const char* name;
    const char* extension;
    std::type_index type;
};

const Kind kinds[] = {
    {"material", ".json", typeid(Engine::Material)},
    {"animator_controller", ".json", typeid(Engine::AnimatorController)},
    {"animation_clip", ".json", typeid(Engine::AnimationClip)},
    {"language_text", ".json", typeid(Scripts::Language::LanguageText)},
    {"clip_collection", ".json", typeid(Systems::SoundSystem::ClipCollection)},
    {"surface_clips", ".json", typeid(Systems::Surface::ClipCollectionWithSurfaceMaterial)},
    {"surface_material", ".json", typeid(Systems::Surface::ScriptableSurfaceMaterial)},
    {"player_configuration", ".json", typeid(Systems::FirstPerson::Scripts::PlayerConfiguration)},
    {"mediation", ".json", typeid(Engine::HouseAds::MediationConfig)},
    {"item", ".json", typeid(Systems::Inventory::Abstract::AbstractItem)},
    {"wav", ".wav", typeid(Engine::AudioClip)},
    {"ogg", ".ogg", typeid(Engine::AudioClip)},
    {"mesh", ".json", typeid(Engine::Mesh)},
    {"png", ".png", typeid(Engine::Texture)},
    {"model", ".glb", typeid(Engine::Model)},
};

const Kind& TheKind() {
    for (const Kind& k : kinds)
        if (std::string_view(k.name) == NODRETH_FUZZ_ASSET) return k;
    std::abort(); // a target built for a kind this table lacks
}

// "GLB:" then a glTF document, a NUL byte and the binary chunk's bytes: the
// harness wraps them in a .glb with the right lengths, so that a mutation of
// the document reaches the glTF reader instead of a length check of the
// container (a raw .glb whose document changes length is refused at once).
bool WrapsAGlb(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "GLB:", 4) == 0; }

std::string Glb(const uint8_t* data, size_t size) {
    const std::string parts(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t cut = parts.find('\0');
    std::string json = parts.substr(0, cut), bin = cut == std::string::npos ? std::string() : parts.substr(cut + 1);
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    std::string out = "glTF";
    auto u32 = [&](size_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    u32(2);
    u32(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
    u32(json.size());
    out += "JSON" + json;
    if (!bin.empty()) {
        u32(bin.size());
        out += std::string("BIN\0", 4) + bin;
    }
    return out;
}

// Every whole Ogg page given its right checksum: a mutated page would
// otherwise be refused by its checksum and never reach the decoder.
std::string Resealed(const uint8_t* data, size_t size) {
    std::string out(reinterpret_cast<const char*>(data), size);
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    for (size_t at = 0; at + 27 <= size && std::memcmp(bytes + at, "OggS", 4) == 0;) {
        size_t length = 27 + bytes[at + 26];
        for (size_t s = 0; s < bytes[at + 26] && at + 27 + s < size; ++s) length += bytes[at + 27 + s];
        if (length > size - at) break;
        const uint32_t crc = Engine::OggVorbis::PageChecksum(bytes + at, length);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fuzz::Quiet quiet;
    static Fuzz::Sandbox sandbox(false);
    const Kind& kind = TheKind();
    std::string extension = kind.extension;
    // A model comes as a binary .glb (raw, or wrapped by the harness) or as a
    // .gltf document; the bytes say which.
    const bool model = kind.type == typeid(Engine::Model);
    const bool wrapped = model && WrapsAGlb(data, size);
    if (model && !wrapped && !(size >= 4 && std::memcmp(data, "glTF", 4) == 0)) extension = ".gltf";
    const std::string path = std::string("fuzz/input") + extension;
    if (wrapped) {
        const std::string glb = Glb(data, size);
        sandbox.Put(path, reinterpret_cast<const uint8_t*>(glb.data()), glb.size());
    } else if (extension == ".ogg") {
        const std::string ogg = Resealed(data, size);
        sandbox.Put(path, reinterpret_cast<const uint8_t*>(ogg.data()), ogg.size());
    } else {
        sandbox.Put(path, data, size);
    }
    std::string error;
    std::shared_ptr<Engine::Asset> asset = Engine::Assets::Load(path, kind.type, error);
    Engine::Assets::ClearCache();
    if (Fuzz::AReaderThrew(path, error)) {
        std::fprintf(stderr, "a reader threw: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
