// Fixed names of the first-person system's authored data.
#pragma once

namespace Systems::FirstPerson::Scripts {

class Constants {
public:
    // Start of the authoring path of the player's configuration asset
    // ("Configuration/PlayerPlayer"); nothing reads it at run time.
    static constexpr const char* SCIPTABLECONFIGURATION = "Configuration/Player";
};

} // namespace Systems::FirstPerson::Scripts
