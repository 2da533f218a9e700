#include "platform/core/json_io.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace hh {

namespace {

using Json = nlohmann::json;

// Stand-ins for numbers beyond a double: the library takes them (they are the largest doubles), and
// the reader turns them into infinities.
constexpr std::string_view kHugePositive = "1.7976931348623157e308";
constexpr std::string_view kHugeNegative = "-1.7976931348623157e308";

bool numberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

/// The text with every number too large for a double replaced by its stand-in; strings are skipped.
std::string withStandIns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            ++i;
        } else if (c == '"') {
            inString = true;
            out += c;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < text.size() && numberChar(text[end])) ++end;
            const std::string token(text.substr(i, end - i));
            const bool mayOverflow = token.size() > 300 || token.find_first_of("eE") != std::string::npos;
            char* parsedTo = nullptr;
            const double v = mayOverflow ? std::strtod(token.c_str(), &parsedTo) : 0.0;
            // Only a whole token, so that text which is no number stays a syntax error.
            if (std::isinf(v) && parsedTo == token.c_str() + token.size()) out += v > 0 ? kHugePositive : kHugeNegative;
            else out += token;
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

/// Builds the document as nlohmann's own DOM reader does, but stops at the depth limit and knows the
/// path of the value it is reading when the library reports an error.
class BoundedDomBuilder {
public:
    BoundedDomBuilder(int maxDepth, bool standIns) : m_maxDepth(maxDepth), m_standIns(standIns) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& token) {
        if (m_standIns && token == kHugePositive) v = std::numeric_limits<double>::infinity();
        if (m_standIns && token == kHugeNegative) v = -std::numeric_limits<double>::infinity();
        return put(v);
    }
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
            m_error = JsonReadError(path(), "the number " + validUtf8(token) +
                                                " is beyond what a number can hold (about ±1.8e308)");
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
    bool m_standIns;
    Json m_root;
    std::vector<Frame> m_stack;
    JsonReadError m_error{"", "not JSON"};
};

} // namespace

Json readJson(std::string_view text, const JsonReadOptions& options) {
    BoundedDomBuilder builder(options.maxDepth, options.overflowToInfinity);
    const std::string replaced = options.overflowToInfinity ? withStandIns(text) : std::string();
    if (options.overflowToInfinity) text = replaced;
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
