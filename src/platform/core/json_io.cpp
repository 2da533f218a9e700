#include "platform/core/json_io.h"

#include <vector>

namespace hh {

namespace {

using Json = nlohmann::json;

/// Builds the document as nlohmann's own DOM reader does, but stops at the depth limit and knows the
/// path of the value it is reading when the library reports an error.
class BoundedDomBuilder {
public:
    explicit BoundedDomBuilder(int maxDepth) : m_maxDepth(maxDepth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v); }
    bool string(Json::string_t& v) { return put(std::move(v)); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(Json::string_t& k) {
        m_stack.back().key = k;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string& token, const Json::exception& e) {
        if (e.id == 406) {
            m_error = JsonReadError(path(), "the number " + validUtf8(token) + " is beyond what a number can hold (about ±1.8e308)");
        } else {
            // The library's text without its "[json.exception.parse_error.101] " prefix.
            std::string what = e.what();
            if (auto end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos)
                what.erase(0, end + 2);
            m_error = JsonReadError(path(), validUtf8(what));
        }
        return false;
    }

    Json& result() { return m_root; }
    const JsonReadError& error() const { return m_error; }

private:
    struct Frame {
        Json* container;
        std::string key; // the member being read, in an object
    };

    bool put(Json&& v) {
        if (m_stack.empty()) {
            m_root = std::move(v);
            return true;
        }
        Frame& top = m_stack.back();
        if (top.container->is_array()) top.container->push_back(std::move(v));
        else (*top.container)[top.key] = std::move(v);
        return true;
    }

    bool open(Json&& container) {
        if (static_cast<int>(m_stack.size()) >= m_maxDepth) {
            m_error = JsonReadError(path(), "nested deeper than " + std::to_string(m_maxDepth) + " levels");
            return false;
        }
        Json* placed = nullptr;
        if (m_stack.empty()) {
            m_root = std::move(container);
            placed = &m_root;
        } else if (Frame& top = m_stack.back(); top.container->is_array()) {
            top.container->push_back(std::move(container));
            placed = &top.container->back();
        } else {
            placed = &((*top.container)[top.key] = std::move(container));
        }
        m_stack.push_back({placed, {}});
        return true;
    }

    bool close() {
        m_stack.pop_back();
        return true;
    }

    /// The path of the value being read: in every frame but the innermost the open child is the last
    /// one placed; in the innermost, the one that comes next.
    std::string path() const {
        std::string out;
        for (std::size_t i = 0; i < m_stack.size(); ++i) {
            const Frame& f = m_stack[i];
            const bool innermost = i + 1 == m_stack.size();
            if (f.container->is_array()) {
                const std::size_t n = f.container->size();
                out += '[';
                out += std::to_string(innermost ? n : n - 1);
                out += ']';
            } else if (!f.key.empty() || !innermost) {
                if (!out.empty()) out += '.';
                out += validUtf8(f.key);
            }
        }
        return out;
    }

    int m_maxDepth;
    Json m_root;
    std::vector<Frame> m_stack;
    JsonReadError m_error{"", "not JSON"};
};

} // namespace

Json readJson(std::string_view text, int maxDepth) {
    BoundedDomBuilder builder(maxDepth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
    } catch (const Json::exception& e) {
        throw JsonReadError("", validUtf8(e.what()));
    }
    if (!ok) throw builder.error();
    return std::move(builder.result());
}

std::string writeJson(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string validUtf8(std::string_view text) {
    // The library's own check of UTF-8, with replacement, and back to plain text.
    const std::string quoted = Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return Json::parse(quoted).get<std::string>();
}

} // namespace hh
