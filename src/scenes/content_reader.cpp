#include "scenes/content_reader.h"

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
} // namespace

nlohmann::json JsonField::parseFile(const std::filesystem::path& file, const std::string& shownName) {
    std::ifstream in(file);
    if (!in) throw ContentError(shownName, "file", "cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        return nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(shownName, "syntax", e.what());
    }
}

bool JsonField::has(const std::string& key) const { return m_value->is_object() && m_value->contains(key); }

JsonField JsonField::field(const std::string& key) const {
    if (!m_value->is_object()) fail("should be an object, is " + typeName(*m_value));
    auto it = m_value->find(key);
    if (it == m_value->end()) throw ContentError(m_file, m_path.empty() ? key : m_path + "." + key, "is missing");
    return JsonField(*it, m_file, m_path.empty() ? key : m_path + "." + key);
}

std::optional<JsonField> JsonField::optionalField(const std::string& key) const {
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

double JsonField::number() const {
    if (!m_value->is_number()) fail("should be a number, is " + typeName(*m_value));
    return m_value->get<double>();
}

double JsonField::number(const std::string& key, double fallback) const {
    return has(key) ? field(key).number() : fallback;
}

int JsonField::integer() const {
    if (!m_value->is_number_integer()) fail("should be a whole number, is " + typeName(*m_value));
    return m_value->get<int>();
}

int JsonField::integer(const std::string& key, int fallback) const {
    return has(key) ? field(key).integer() : fallback;
}

bool JsonField::boolean(const std::string& key) const {
    JsonField f = field(key);
    if (!f.json().is_boolean()) f.fail("should be true or false, is " + typeName(f.json()));
    return f.json().get<bool>();
}

bool JsonField::boolean(const std::string& key, bool fallback) const {
    return has(key) ? boolean(key) : fallback;
}

std::string JsonField::string() const {
    if (!m_value->is_string()) fail("should be a string, is " + typeName(*m_value));
    return m_value->get<std::string>();
}

std::string JsonField::string(const std::string& key, const std::string& fallback) const {
    return has(key) ? field(key).string() : fallback;
}

Vec3 JsonField::vec3(bool allowGround) const {
    const auto parts = items();
    const auto f = [](double d) { return static_cast<float>(d); };
    if (parts.size() == 3) return {f(parts[0].number()), f(parts[1].number()), f(parts[2].number())};
    if (allowGround && parts.size() == 2) return {f(parts[0].number()), 0.0f, f(parts[1].number())};
    fail(allowGround ? "should be [x, z] or [x, y, z]" : "should be [x, y, z]");
}

} // namespace hh
