// Base of every data asset: shared by reference, loaded once per path, and
// never changed at run time (apart from the few the game says it changes).
#pragma once

#include "engine/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace Engine {

class Asset : public Referable {
public:
    ~Asset() override = default;
    // Path relative to assets/, as scenes name it; empty for assets made in code.
    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }
    // Display name: the file name without folder and extension.
    std::string Name() const;

    // JSON assets: after the loader has set the registered fields, the asset
    // reads whatever else its document holds (nested tables and the like).
    // Return false with `error` set to refuse the file: one problem a line.
    virtual bool Read(const nlohmann::json& /*document*/, std::string& /*error*/) { return true; }
    // Binary assets (sound clips, pictures) read their own file instead.
    virtual bool LoadFile(const std::string& /*absolutePath*/, std::string& /*error*/) { return true; }

private:
    std::string m_path;
};

} // namespace Engine
