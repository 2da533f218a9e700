// What the command line asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hh {

struct ProgramOptions {
    bool headless = false;
    std::optional<double> seconds;   // game seconds to run before exiting
    int scene = 0;                   // build index to start in
    bool sceneGiven = false;         // --scene was on the command line
    std::uint64_t seed = 1;
    std::string dataDir;             // save data folder; empty for the default
    std::string contentDir;          // content folder; empty for the one shipped with the game
    std::optional<int> level;        // play this level of the gameplay scene
    std::optional<int> vehicle;
    std::optional<int> portraitLevel; // play this portrait parking level (scene 5)
    bool freeRoam = false;
    bool autoplay = false;           // the bot driver plays
    double maxSeconds = 600.0;       // give up an autoplay after this much game time
    std::string screenshot;          // write a PNG of the last frame
    bool fullscreen = false;
    std::optional<int> memoryMb;     // pretend the device has this much memory
    std::string script;              // a headless script of interface steps
    std::string trace;               // autoplay: a JSON line of the vehicle's state every second
    std::string logLevel = "warning";
    std::string ads = "fill";        // how the house ads' loads end: fill, no-fill or slow
    bool offline = false;            // the device has no internet reachability
    bool infinite = false;           // the infinite drive (scene 3)
    std::string location;            // its environment: Desert, Forest, City or Snow (empty: the stored one)
};

} // namespace hh
