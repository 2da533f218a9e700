// Fuzzes the reading of interface scripts: any text gives steps and at most one problem, each on a
// line of the text.
#include "program/script_run_steps.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const hh::ParsedScript script = hh::parseScript(text, 600.0);
    int last = 0;
    for (const hh::ScriptStep& s : script.steps) {
        if (s.line <= last || s.text.empty()) __builtin_trap(); // lines in order, none blank
        if (s.verb == hh::ScriptStep::Verb::Wait && !(s.seconds >= 0.0 && s.seconds <= 600.0)) __builtin_trap();
        last = s.line;
    }
    if (script.problem && (script.problem->line <= last || script.problem->why.empty())) __builtin_trap();
    return 0;
}
