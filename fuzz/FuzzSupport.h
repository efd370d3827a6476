// What every fuzz target shares: a private copy of the game's assets folder
// (so that a fuzzed file sits where the game would read it, next to the real
// files it may name), a quiet log, and a way to drop one input into it.
#pragma once

#include "engine/assets/Model.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/platform/Platform.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace Fuzz {

// Swallows every line: the readers log each refusal, and a fuzzer makes millions.
class Quiet final : public Engine::LogSink {
public:
    Quiet() {
        Engine::Log::SetStderrEnabled(false);
        Engine::Log::AddSink(this);
    }
    ~Quiet() override { Engine::Log::RemoveSink(this); }
    void Write(Engine::LogLevel, std::string_view) override {}
};

// A refusal of the asset at `path` made of an exception some reader let out
// (see Engine::Assets::Load). Only the message's head counts: the rest may
// quote the fuzzed file, which can hold any words.
inline bool AReaderThrew(const std::string& path, const std::string& error) {
    const std::string head = "asset '" + path + "' has errors: " + path + ": ";
    if (error.rfind(head, 0) != 0) return false;
    const std::string_view rest = std::string_view(error).substr(head.size());
    return rest.starts_with(Engine::Assets::ReaderThrew) || rest.starts_with(Engine::Model::LibraryThrew);
}

class Sandbox {
public:
    // `withAssets`: the copy holds the repository's assets, so a fuzzed scene
    // can name real materials, models and sounds.
    explicit Sandbox(bool withAssets) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/nodreth-fuzz-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) m_root = made;
        std::error_code ec;
        if (withAssets)
            std::filesystem::copy(std::filesystem::path(NODRETH_SOURCE_DIR) / "assets", m_root,
                                  std::filesystem::copy_options::recursive, ec);
        std::filesystem::create_directories(m_root / "scenes", ec);
        std::filesystem::create_directories(m_root / "fuzz", ec);
        Engine::Assets::SetRoot(m_root.string());
        Engine::Platform::SetHeadless(true);
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // Writes the input as `relative` under the copy and gives its absolute path.
    std::string Put(const std::string& relative, const uint8_t* data, size_t size) const {
        const std::filesystem::path p = m_root / relative;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return p.string();
    }

private:
    std::filesystem::path m_root;
};

} // namespace Fuzz
