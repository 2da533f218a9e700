// Reading the game's JSON content files with errors that name the file, the entry and the field.
#pragma once

#include "platform/core/math.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hh {

/// A broken or inconsistent content file; the message names the file, the entry and the field.
class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, const std::string& where, const std::string& problem)
        : std::runtime_error(file + ": " + where + ": " + problem) {}
};

/// A JSON value with the path that leads to it ("levels[3].start.position"), for error messages.
class JsonField {
public:
    JsonField(const nlohmann::json& value, std::string file, std::string path)
        : m_value(&value), m_file(std::move(file)), m_path(std::move(path)) {}

    /// Loads and parses a whole file.
    static nlohmann::json parseFile(const std::filesystem::path& file, const std::string& shownName);

    const std::string& path() const { return m_path; }
    const std::string& file() const { return m_file; }
    const nlohmann::json& json() const { return *m_value; }
    bool has(const std::string& key) const;

    JsonField field(const std::string& key) const;  // required
    std::optional<JsonField> optionalField(const std::string& key) const;
    std::vector<JsonField> items() const;           // this value as an array
    std::vector<JsonField> array(const std::string& key) const { return field(key).items(); }

    double number() const;
    double number(const std::string& key) const { return field(key).number(); }
    double number(const std::string& key, double fallback) const;
    int integer() const;
    int integer(const std::string& key) const { return field(key).integer(); }
    int integer(const std::string& key, int fallback) const;
    bool boolean(const std::string& key) const;
    bool boolean(const std::string& key, bool fallback) const;
    std::string string() const;
    std::string string(const std::string& key) const { return field(key).string(); }
    std::string string(const std::string& key, const std::string& fallback) const;
    /// [x, y, z], or [x, z] on the ground (y = 0) when `allowGround`.
    Vec3 vec3(bool allowGround = true) const;
    /// The [x, z] or [x, y, z] under `key` (named apart from vec3(bool): a string literal converts to bool).
    Vec3 point(const std::string& key, bool allowGround = true) const { return field(key).vec3(allowGround); }

    [[noreturn]] void fail(const std::string& problem) const { throw ContentError(m_file, m_path, problem); }

private:
    const nlohmann::json* m_value;
    std::string m_file;
    std::string m_path;
};

} // namespace hh
