// Where designers create sound collections in the project ("SoundSystem/ClipCollection").
#pragma once

namespace Systems::SoundSystem {

struct Constants {
    static constexpr const char* SCRIPTABLEPATHSOUNDSYSTEM = "SoundSystem/";
};

} // namespace Systems::SoundSystem
