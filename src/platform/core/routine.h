// Timed routines: C++20 coroutines that a component starts and the scheduler resumes.
//
//   Routine GameControllerScript::celebrate() {
//       co_await waitForSecondsRealtime(1.0f);
//       ...
//   }
//   startRoutine(celebrate());
//
// A routine waits for game seconds (standing still at time scale 0), real seconds, the next frame,
// the next physics step, or another routine. It stops when its component's object is deactivated or
// destroyed, or when stopped by hand.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace hh {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, NextPhysicsStep, Routine };

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitAmount = 0.0;
        std::coroutine_handle<promise_type> child;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // The scheduler runs the body up to its first wait when the routine is started.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle release() { return std::exchange(m_handle, {}); }
    bool valid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine runs it to completion as part of the awaiting one.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    void await_suspend(Handle parent) noexcept {
        parent.promise().waitKind = WaitKind::Routine;
        parent.promise().child = release();
    }
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = kind;
        h.promise().waitAmount = amount;
    }
    void await_resume() const noexcept {}
};

/// Waits this many seconds of game time (scaled by the global time scale).
inline WaitAwaiter waitForSeconds(double seconds) { return {WaitKind::GameSeconds, seconds}; }
/// Waits this many seconds of real time, also while the game is paused.
inline WaitAwaiter waitForSecondsRealtime(double seconds) { return {WaitKind::RealSeconds, seconds}; }
/// Waits until the next frame.
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0.0}; }
/// Waits until after the next physics step.
inline WaitAwaiter nextPhysicsStep() { return {WaitKind::NextPhysicsStep, 0.0}; }

} // namespace hh
