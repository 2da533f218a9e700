// The steps of an interface script, read and checked before any of them is played, so that a
// mistake on the last line is reported at once and names its line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

struct ScriptStep {
    enum class Verb { Click, Key, Hold, Back, Wait, Autoplay, ExpectScene, ExpectText, ExpectShown, ExpectHidden, ExpectPref };
    Verb verb = Verb::Back;
    int line = 0;        // 1 for the file's first line
    std::string text;    // the line as written, trimmed
    std::string target;  // click: a path or label; key, hold: a key or pad button; expect-text, expect-shown, expect-hidden: a path; expect-pref: a key
    std::string value;   // expect-text: the text; expect-pref: the value
    double seconds = 0.0; // wait, hold
    int scene = 0;        // expect-scene
};

struct ScriptProblem {
    int line = 0;
    std::string text;
    std::string why;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;      // every step up to the first problem
    std::optional<ScriptProblem> problem;
};

/// Reads a script's text. A wait longer than `maxWaitSeconds` (the run's time limit) is a problem.
ParsedScript parseScript(std::string_view text, double maxWaitSeconds);

} // namespace hh
