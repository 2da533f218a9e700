/*
 * Turns a script's text into typed steps and stops at the first line that cannot be played.
 * parseScript cuts the text at newlines and hands each trimmed line to readStep, which takes the
 * verb off the front and fills the step fields that verb uses. The helpers eat a string_view from
 * the left, so the order of the calls is the order of the words on the line. Failure travels as a
 * sentence for the script's writer, and an empty string means success.
 */
#include "program/script_run_steps.h"

#include "platform/app/sdl_input.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace hh {

namespace {

// The carriage return counts as a blank, so a file with Windows line endings reads the same as one
// without.
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kMaxSceneIndex = 9999;

// Once a non-blank is found at b, the search from the end must find one too, so the length cannot
// underflow: "  a " gives b = 2, last = 2, length 1.
std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

/// Takes the next word, or a "quoted phrase" that may hold blanks, off the front of `rest`.
/// False for an unclosed quote.
bool takeWord(std::string_view& rest, std::string& word) {
    rest = trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        const auto close = rest.find('"', 1);
        if (close == std::string_view::npos) return false;
        // For "Vehicle 1" 0 the closing quote is at index 10, so the word is the nine characters
        // Vehicle 1 and rest becomes 0. Quotes cannot be escaped inside.
        word = std::string(rest.substr(1, close - 1));
        rest = trim(rest.substr(close + 1));
        return true;
    }
    // With no blank left, end is npos and substr takes everything, so the last word of a line
    // needs no special case. An empty rest gives an empty word and still returns true; callers
    // test for that themselves.
    const auto end = rest.find_first_of(kBlanks);
    word = std::string(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : trim(rest.substr(end));
    return true;
}

/// The rest of a line as one value; quotes around it are dropped ("" is an empty value).
std::string wholeValue(std::string_view rest) {
    rest = trim(rest);
    // The size test keeps a lone quote character from being taken for both the opening and the
    // closing one.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return std::string(rest);
}

/// A plain decimal number of seconds, from 0 to `maxWait`, into `seconds`; why not, or empty.
std::string readSeconds(std::string_view rest, double maxWait, const std::string& verb, double& seconds) {
    const std::string number(rest);
    char* end = nullptr;
    // An empty number never reaches strtod; end stays null and the check below stops at
    // number.empty() before using it.
    const double s = number.empty() ? -1.0 : std::strtod(number.c_str(), &end);
    const bool decimal = number.find_first_not_of("0123456789.eE+-") == std::string::npos; // not 0x10, inf
    // The end test catches what the character test lets through: "1e" uses only allowed
    // characters, but strtod stops after the 1. "1e400" overflows to infinity and fails isfinite.
    if (number.empty() || !decimal || end != number.c_str() + number.size() || !std::isfinite(s) || s < 0.0)
        return verb == "hold" ? "hold needs a key and a number of seconds" : "wait needs a number of seconds";
    if (s > maxWait) return fmt::format("longer than the run's time limit of {} s (--max-seconds)", maxWait);
    seconds = s;
    return {};
}

/// Why the step cannot be played, or empty.
std::string readStep(std::string_view line, double maxWait, ScriptStep& step) {
    std::string_view rest = line;
    std::string verb;
    // An unclosed quote leaves the verb empty, which falls through to the unknown step message.
    takeWord(rest, verb);
    using Verb = ScriptStep::Verb;
    if (verb == "click") {
        step.verb = Verb::Click;
        // The rest of the line is taken as it stands, so a label with blanks needs no quotes, and
        // quotes that are written stay part of the target.
        step.target = std::string(rest);
        if (step.target.empty()) return "click needs the path or label of a control";
    } else if (verb == "back" || verb == "autoplay") {
        step.verb = verb == "back" ? Verb::Back : Verb::Autoplay;
        if (!rest.empty()) return verb + " takes nothing after it";
    } else if (verb == "key" || verb == "hold") {
        step.verb = verb == "key" ? Verb::Key : Verb::Hold;
        takeWord(rest, step.target);
        if (step.target.empty()) return verb + " needs the name of a key or pad button";
        if (!isKnownKeyName(step.target)) return "no key or pad button is called so (Return, Escape, Up, W, PadA ...)";
        if (step.verb == Verb::Key && !rest.empty()) return "key takes one key or pad button";
        if (step.verb == Verb::Hold) return readSeconds(rest, maxWait, verb, step.seconds);
    } else if (verb == "wait") {
        step.verb = Verb::Wait;
        return readSeconds(rest, maxWait, verb, step.seconds);
    } else if (verb == "expect-scene") {
        step.verb = Verb::ExpectScene;
        int index = -1;
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
        // from_chars must consume all of rest: "3.5" stops at the dot and "+3" is refused at the
        // plus sign, while a number too big for int comes back as an error in ec.
        if (rest.empty() || ec != std::errc() || ptr != rest.data() + rest.size() || index < 0 || index > kMaxSceneIndex)
            return "expect-scene needs a scene's build index (a whole number)";
        step.scene = index;
    } else if (verb == "expect-text") {
        step.verb = Verb::ExpectText;
        if (!takeWord(rest, step.target)) return "the quoted path has no closing quote";
        if (step.target.empty()) return "expect-text needs a path and a text";
        // Nothing after the path leaves an empty value, so the step then expects an empty text.
        step.value = wholeValue(rest);
    } else if (verb == "expect-shown" || verb == "expect-hidden") {
        step.verb = verb == "expect-shown" ? Verb::ExpectShown : Verb::ExpectHidden;
        step.target = wholeValue(rest);
        if (step.target.empty()) return verb + " needs the path of a widget or object";
    } else if (verb == "expect-pref") {
        step.verb = Verb::ExpectPref;
        if (!takeWord(rest, step.target)) return "the quoted key has no closing quote";
        // rest is tested before its quotes are dropped, so a value written as "" passes as empty
        // while a missing value is an error.
        if (step.target.empty() || rest.empty()) return "expect-pref needs a key and a value";
        step.value = wholeValue(rest);
    } else {
        return "unknown step (click, key, hold, back, wait, autoplay, expect-scene, expect-text, expect-shown, "
               "expect-hidden, expect-pref)";
    }
    return {};
}

} // namespace

ParsedScript parseScript(std::string_view text, double maxWaitSeconds) {
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is not part of line 1.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    ParsedScript out;
    int lineNo = 0;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        const std::string_view raw = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        // Counted before blank lines and comments are skipped, so the number matches what an
        // editor shows.
        ++lineNo;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        // A fresh step for each line keeps fields the verb does not use at their defaults.
        ScriptStep step;
        step.line = lineNo;
        step.text = std::string(line);
        if (std::string why = readStep(line, maxWaitSeconds, step); !why.empty()) {
            out.problem = ScriptProblem{lineNo, step.text, std::move(why)};
            break;
        }
        out.steps.push_back(std::move(step));
    }
    return out;
}

} // namespace hh
