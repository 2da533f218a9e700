// Reading and writing JSON text that anyone may have written: nesting is limited so that no later
// walk over the value can run out of stack, a number the library cannot hold is an error instead of
// an abort, and text that is not UTF-8 is written with replacement characters instead of throwing.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace hh {

/// Deeper than any file the game reads; shallow enough for every recursive walk of a value.
constexpr int kMaxJsonDepth = 64;

/// Text that is not JSON the game can read. `where()` is the path of the value at fault, as
/// "levels[3].start.yaw" (empty for the document as a whole).
class JsonReadError : public std::runtime_error {
public:
    JsonReadError(std::string where, std::string problem)
        : std::runtime_error(where.empty() ? problem : where + ": " + problem), m_where(std::move(where)),
          m_problem(std::move(problem)) {}
    const std::string& where() const { return m_where; }
    const std::string& problem() const { return m_problem; }

private:
    std::string m_where;
    std::string m_problem;
};

struct JsonReadOptions {
    int maxDepth = kMaxJsonDepth;
    /// A number too large for a double (1e400) is read as ±infinity instead of being an error, for a
    /// reader that checks every number against its field's range and names the field.
    bool overflowToInfinity = false;
};

/// Parses a whole document; throws JsonReadError (never a library exception) on anything wrong.
nlohmann::json readJson(std::string_view text, const JsonReadOptions& options = {});

/// The value as JSON text; bytes that are not UTF-8 become U+FFFD instead of an exception.
std::string writeJson(const nlohmann::json& value, int indent = -1);

/// `text` with every byte that is not part of valid UTF-8 replaced, for messages and logs.
std::string validUtf8(std::string_view text);

} // namespace hh
