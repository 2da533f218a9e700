// An ordered list of callbacks wired by the scene (a button's click, a level's completion), invoked in
// the order they were added.
#pragma once

#include <functional>
#include <vector>

namespace hh {

class CallbackList {
public:
    using Callback = std::function<void()>;

    void add(Callback cb) { m_callbacks.push_back(std::move(cb)); }
    void clear() { m_callbacks.clear(); }
    int count() const { return static_cast<int>(m_callbacks.size()); }
    bool empty() const { return m_callbacks.empty(); }

    /// Calls every callback in order. A callback added while the list runs is called from the next
    /// invocation on; the list is copied first so that a callback may clear or extend it safely.
    void invoke() const {
        const std::vector<Callback> snapshot = m_callbacks;
        for (const Callback& cb : snapshot) {
            if (cb) cb();
        }
    }

private:
    std::vector<Callback> m_callbacks;
};

/// A list of callbacks taking one argument (a toggle's new state, a slider's value).
template <class Arg>
class CallbackListOf {
public:
    using Callback = std::function<void(Arg)>;
    void add(Callback cb) { m_callbacks.push_back(std::move(cb)); }
    void clear() { m_callbacks.clear(); }
    int count() const { return static_cast<int>(m_callbacks.size()); }
    void invoke(Arg value) const {
        const std::vector<Callback> snapshot = m_callbacks;
        for (const Callback& cb : snapshot) {
            if (cb) cb(value);
        }
    }

private:
    std::vector<Callback> m_callbacks;
};

} // namespace hh
