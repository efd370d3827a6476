// Where the game keeps the player's own data between runs (the preference
// store, downloaded settings): one folder, chosen once at start-up.
#pragma once

#include <string>

namespace Engine {

// The folder main() chose (--data-dir, else DefaultDataFolder()). Empty until
// then and in tests: a service with no folder keeps its data in memory only.
const std::string& DataFolder();
void SetDataFolder(std::string folder);

// $XDG_DATA_HOME/nodreth, else ~/.local/share/nodreth; empty when neither
// variable holds an absolute path.
std::string DefaultDataFolder();

} // namespace Engine
