/*
 * Turns JSON text into range-checked C++ values and reports a broken entry as a ContentError
 * carrying its file and path. Text is read and parsed into a document first, then walked through
 * JsonField views: each step into a key or array element extends the path, and the typed readers
 * at the end check kind and range before converting. A view keeps a pointer into the document, so
 * the parsed JSON must outlive every view made from it. The last function works on points already
 * read and uses a view only to place its errors.
 */
#include "scenes/content_reader.h"

#include "platform/core/json_io.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace hh {

namespace {
std::string typeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

std::string shownValue(const nlohmann::json& j) {
    // Integers are tested first so they are written exactly, without passing through a double.
    if (j.is_number_integer()) return writeJson(j);
    if (j.is_number() && !std::isfinite(j.get<double>())) return "a number beyond what a number can hold (±1.8e308)";
    if (j.is_number()) return shownNumber(j.get<double>());
    return typeName(j);
}
} // namespace

std::string shownNumber(double v) {
    // Whole numbers get fixed notation because six significant digits would turn 1234567 into
    // 1.23457e+06.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{:.0f}", v);
    return fmt::format("{:.6g}", v);
}

nlohmann::json JsonField::parseFile(const std::filesystem::path& file, const std::string& shownName) {
    return parseText(readFile(file, shownName), shownName);
}

std::string JsonField::readFile(const std::filesystem::path& file, const std::string& shownName) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw ContentError(shownName, "file", "is a folder, not a file");
    // A failed size query is not reported here; the open below decides whether the file can be
    // read.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxFileBytes)
        throw ContentError(shownName, "file", "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(shownName, "file", "cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

nlohmann::json JsonField::parseText(std::string_view text, const std::string& shownName) {
    try {
        // Numbers beyond a double come through as infinities, so the field that holds one names its range.
        JsonReadOptions options;
        options.overflowToInfinity = true;
        return readJson(text, options);
    } catch (const JsonReadError& e) {
        throw ContentError(shownName, e.where().empty() ? "syntax" : "syntax at " + e.where(), e.problem());
    }
}

// False for a value that is not an object, so the ...Or readers then return their fallback.
bool JsonField::has(const std::string& key) const { return m_value->is_object() && m_value->contains(key); }

JsonField JsonField::field(const std::string& key) const {
    if (!m_value->is_object()) fail("should be an object, is " + typeName(*m_value));
    auto it = m_value->find(key);
    // Thrown directly because fail() would name the parent; the path has to end in the absent key.
    // At the root the path is empty, so no leading dot is added.
    if (it == m_value->end()) throw ContentError(m_file, m_path.empty() ? key : m_path + "." + key, "is missing");
    return JsonField(*it, m_file, m_path.empty() ? key : m_path + "." + key);
}

std::optional<JsonField> JsonField::optionalField(const std::string& key) const {
    // An explicit null counts as absent here, while the ...Or readers pass it on and report a
    // wrong type. has() must come first: the const operator[] needs an existing key.
    if (!has(key) || (*m_value)[key].is_null()) return std::nullopt;
    return field(key);
}

std::vector<JsonField> JsonField::items() const {
    if (!m_value->is_array()) fail("should be an array, is " + typeName(*m_value));
    std::vector<JsonField> out;
    for (size_t i = 0; i < m_value->size(); ++i)
        out.emplace_back((*m_value)[i], m_file, m_path + "[" + std::to_string(i) + "]");
    return out;
}

double JsonField::number(double lo, double hi) const {
    const auto range = [&] { return "from " + shownNumber(lo) + " to " + shownNumber(hi); };
    if (!m_value->is_number()) fail("should be a number " + range() + ", is " + typeName(*m_value));
    const double v = m_value->get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(v >= lo && v <= hi)) fail("should be a number " + range() + ", is " + shownValue(*m_value));
    return v;
}

// The fallback is returned as given, without a check against lo and hi.
double JsonField::numberOr(const std::string& key, double fallback, double lo, double hi) const {
    return has(key) ? field(key).number(lo, hi) : fallback;
}

std::int64_t JsonField::integer(std::int64_t lo, std::int64_t hi) const {
    const nlohmann::json& j = *m_value;
    bool inRange = false;
    std::int64_t value = 0;
    // Must precede the branch below, since is_number_integer() is also true for unsigned values. A
    // floating-point value matches neither branch and is refused, even a whole one.
    if (j.is_number_unsigned()) {
        // Compared as unsigned before any conversion: above the largest signed value it is out of range.
        const auto u = j.get<std::uint64_t>();
        // A negative bound is never cast, as it would wrap to a huge value: with lo = -5 and hi =
        // 10, 7 passes because lo <= 0 settles the lower side.
        inRange = hi >= 0 && u <= static_cast<std::uint64_t>(hi) && (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
        value = inRange ? static_cast<std::int64_t>(u) : 0;
    } else if (j.is_number_integer()) {
        value = j.get<std::int64_t>();
        inRange = value >= lo && value <= hi;
    }
    if (!inRange)
        fail("should be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", is " +
             (j.is_number() ? shownValue(j) : typeName(j)));
    return value;
}

std::int64_t JsonField::integerOr(const std::string& key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) const {
    return has(key) ? field(key).integer(lo, hi) : fallback;
}

bool JsonField::boolean() const {
    if (!m_value->is_boolean()) fail("should be true or false, is " + typeName(*m_value));
    return m_value->get<bool>();
}

bool JsonField::booleanOr(const std::string& key, bool fallback) const { return has(key) ? boolean(key) : fallback; }

std::string JsonField::string() const {
    if (!m_value->is_string()) fail("should be a string, is " + typeName(*m_value));
    return m_value->get<std::string>();
}

std::string JsonField::stringOr(const std::string& key, const std::string& fallback) const {
    return has(key) ? field(key).string() : fallback;
}

Vec3 JsonField::vec3(PointForm form, const Vec3& lo, const Vec3& hi) const {
    const auto parts = items();
    // Takes the element index and the axis separately: in [3, 7] the second element is z, so it is
    // checked against lo.z and hi.z and gives (3, 0, 7).
    const auto at = [&](size_t i, int axis) { return static_cast<float>(parts[i].number(lo[axis], hi[axis])); };
    if (parts.size() == 3) return {at(0, 0), at(1, 1), at(2, 2)};
    if (form == PointForm::XZOrXYZ && parts.size() == 2) {
        // The implied y = 0 never goes through number(), so its range is tested here.
        if (lo.y > 0.0f || hi.y < 0.0f) fail("should be [x, y, z]: the ground (y = 0) is out of range here");
        return {at(0, 0), 0.0f, at(1, 2)};
    }
    fail(form == PointForm::XZOrXYZ ? "should be [x, z] or [x, y, z]" : "should be [x, y, z]");
}

// Walks the path segment by segment, carrying the distance since the last object across corners so
// spacing does not restart there. Lengths are horizontal, while height is interpolated along each
// segment. Spacing must be positive for the walk to advance.
void spreadAlongPath(const std::vector<Vec3>& path, float spacing, const LevelObject& base, std::vector<LevelObject>& out,
                     size_t maxObjects, const JsonField& at) {
    if (path.size() < 2) at.fail("should hold at least two points");
    float carried = 0.0f;
    const Vec3 first = path[1] - path[0];
    out.push_back(LevelObject{base.kind, path.front(), yawOf(first) + base.yaw, Vec3(0.0f)});
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 d = path[i + 1] - path[i];
        const float length = std::hypot(d.x, d.z);
        // A segment with almost no horizontal length has no usable direction, so the last placed
        // object's yaw is kept; the push above ensures there is one.
        const float yaw = length > 1e-3f ? yawOf(d) + base.yaw : out.back().yaw;
        // With spacing 4 and a first segment of 10, objects land at 4 and 8 and 2 is carried, so
        // the next segment's first object comes at 2.
        float along = spacing - carried;
        // The small tolerance keeps an object that rounding puts just past the segment's end.
        for (; along <= length + 1e-3f; along += spacing) {
            out.push_back(LevelObject{base.kind, path[i] + d * (along / std::max(length, 1e-3f)), yaw, Vec3(0.0f)});
            if (out.size() > maxObjects) at.fail("places too many objects (at most " + std::to_string(maxObjects) + ")");
        }
        // The loop has already stepped beyond the last object, so one spacing is taken back: 10 -
        // (12 - 4) = 2. If nothing was placed, this adds the segment's length to the old carry.
        carried = length - (along - spacing);
    }
}

} // namespace hh
