// Reading the game's JSON content files with errors that name the file, the entry and the field.
// Every number is read against the range its field allows, so nothing out of range reaches a
// conversion or a scene builder.
#pragma once

#include "platform/core/math.h"
#include "scenes/content.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

/// A broken or inconsistent content file; the message names the file, the entry and the field.
class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, const std::string& where, const std::string& problem)
        : std::runtime_error(file + ": " + where + ": " + problem) {}
};

/// How a 3D point may be written: [x, y, z] only, or also [x, z] on the ground (y = 0).
enum class PointForm { XYZ, XZOrXYZ };

/// A JSON value with the path that leads to it ("levels[3].start.position"), for error messages.
/// Optional fields are read with the ...Or functions; there are no default arguments, so a key
/// can never be taken for another parameter.
class JsonField {
public:
    JsonField(const nlohmann::json& value, std::string file, std::string path)
        : m_value(&value), m_file(std::move(file)), m_path(std::move(path)) {}

    /// Largest content file read, far above what a designer writes by hand.
    static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

    /// Loads and parses a whole file; `shownName` is the name errors give.
    static nlohmann::json parseFile(const std::filesystem::path& file, const std::string& shownName);
    /// The whole text of a file, refused when it is a folder, too large or unreadable.
    static std::string readFile(const std::filesystem::path& file, const std::string& shownName);
    /// Parses the text of a file called `shownName`.
    static nlohmann::json parseText(std::string_view text, const std::string& shownName);

    const std::string& path() const { return m_path; }
    const std::string& file() const { return m_file; }
    const nlohmann::json& json() const { return *m_value; }
    bool has(const std::string& key) const;

    JsonField field(const std::string& key) const; // required
    std::optional<JsonField> optionalField(const std::string& key) const;
    std::vector<JsonField> items() const;          // this value as an array
    std::vector<JsonField> array(const std::string& key) const { return field(key).items(); }

    /// A number from `lo` to `hi`.
    double number(double lo, double hi) const;
    double number(const std::string& key, double lo, double hi) const { return field(key).number(lo, hi); }
    double numberOr(const std::string& key, double fallback, double lo, double hi) const;
    /// A whole number from `lo` to `hi`, checked before it is narrowed.
    std::int64_t integer(std::int64_t lo, std::int64_t hi) const;
    std::int64_t integer(const std::string& key, std::int64_t lo, std::int64_t hi) const {
        return field(key).integer(lo, hi);
    }
    std::int64_t integerOr(const std::string& key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) const;
    bool boolean() const;
    bool boolean(const std::string& key) const { return field(key).boolean(); }
    bool booleanOr(const std::string& key, bool fallback) const;
    std::string string() const;
    std::string string(const std::string& key) const { return field(key).string(); }
    std::string stringOr(const std::string& key, const std::string& fallback) const;
    /// A point whose components lie in [lo, hi] each ([x, z] has y = 0, which must lie in range too).
    Vec3 vec3(PointForm form, const Vec3& lo, const Vec3& hi) const;
    Vec3 vec3(const std::string& key, PointForm form, const Vec3& lo, const Vec3& hi) const {
        return field(key).vec3(form, lo, hi);
    }

    [[noreturn]] void fail(const std::string& problem) const { throw ContentError(m_file, m_path, problem); }

private:
    const nlohmann::json* m_value;
    std::string m_file;
    std::string m_path;
};

/// Objects like `base` every `spacing` metres along `path`, its first and last point included, each turned
/// by `base.yaw` from the path's direction there (a row of barriers follows its bends). `at` is the field
/// errors name; more than `maxObjects` in `out` is an error.
void spreadAlongPath(const std::vector<Vec3>& path, float spacing, const LevelObject& base, std::vector<LevelObject>& out,
                     size_t maxObjects, const JsonField& at);

/// A number as a designer writes it: 60000, 2.5, 1e+10.
std::string shownNumber(double v);

} // namespace hh
