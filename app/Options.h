// The command line of nodreth, parsed once in main().
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace App {

// The scene both windowed and headless runs start in when --scene is not given.
inline constexpr const char* kStartScene = "Start";

struct Options {
    bool headless = false;
    int frames = -1;                 // headless: frames to run (-1: one frame without a scenario;
                                     // with one, until the scenario ends)
    std::string scenario;            // headless: scenario file
    std::string trace;               // trace file ("-" or empty: stdout when a scenario runs)
    std::string frameTimes;          // headless scenario: the frames' times go to this file
    std::string scene;               // first scene to load instead of the start scene
    std::string dataDir;             // the player's data folder (default: $XDG_DATA_HOME/nodreth)
    std::string assets;              // the assets folder (default: see Engine::Assets::Root)
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;          // --size was on the command line
    std::string model;               // windowed: a model file to preview instead of a scene
    std::string clip;                // ...and the clip it plays
    std::string screenshot;          // windowed: PNG to write...
    float screenshotAt = -1.0f;      // ...at this many seconds
    bool validate = false;           // `nodreth validate [FILES...]`
    std::vector<std::string> files;  // validate's files, soak's scenarios
    bool soak = false;               // `nodreth soak [--hours H] SCENARIOS...`
    double soakHours = 0.0;          // game time to loop for (0: one loop)
};

// Each returns the process exit code.
int RunHeadless(const Options& options);
int RunWindowed(const Options& options);
int RunValidate(const Options& options);
int RunSoak(const Options& options);

} // namespace App
