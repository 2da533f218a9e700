/*
 * Runs delayed method calls, routines and delayed destruction against the engine's clock. Entries
 * keep a life token beside the raw pointer, and the ticks check it before they call, resume or
 * destroy. tickFrame takes due calls first, then routines waiting for a frame or a time, then
 * destructions; tickPhysicsStep resumes routines waiting for a physics step. Cancelling or
 * stopping marks an entry, and the ticks erase marked entries after their loops.
 */
#include "platform/core/scheduler.h"

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

#include <algorithm>

namespace hh {

Scheduler::~Scheduler() {
    for (auto& t : m_tasks) destroyFrames(*t);
}

void Scheduler::invoke(Component& owner, const std::string& method, double delay, double repeat) {
    if (!owner.hasMethod(method)) {
        m_engine.log().errorf("Delayed call of '{}' on {}: no such method is registered", method, owner.describe());
        return;
    }
    // A negative delay counts as 0. A negative repeat means a single call, while 0 or more
    // repeats.
    m_invocations.push_back(
        {m_nextId++, &owner, owner.lifeToken(), method, m_engine.time().time() + std::max(0.0, delay), repeat});
}

void Scheduler::cancel(Component& owner) {
    for (auto& i : m_invocations) {
        if (i.owner == &owner) i.cancelled = true;
    }
}

void Scheduler::cancel(Component& owner, const std::string& method) {
    for (auto& i : m_invocations) {
        if (i.owner == &owner && i.method == method) i.cancelled = true;
    }
}

bool Scheduler::isInvoking(const Component& owner, const std::string& method) const {
    return std::any_of(m_invocations.begin(), m_invocations.end(), [&](const Invocation& i) {
        return !i.cancelled && i.owner == &owner && i.method == method;
    });
}

int Scheduler::pendingCalls() const {
    return static_cast<int>(std::count_if(m_invocations.begin(), m_invocations.end(),
                                          [](const Invocation& i) { return !i.cancelled && i.token->alive; }));
}

std::uint64_t Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    // Ids start at 1, so 0 can stand for "nothing started".
    if (!h) return 0;
    auto task = std::make_unique<Task>();
    task->id = m_nextId++;
    task->owner = &owner;
    task->token = owner.lifeToken();
    task->stack.push_back(h);
    // The task lives behind a unique_ptr, so this reference holds even if the body starts more
    // routines and m_tasks grows.
    Task& t = *task;
    m_tasks.push_back(std::move(task));
    // Like a plain call, the body runs up to its first wait before startRoutine returns.
    resume(t);
    return t.id;
}

void Scheduler::destroyFrames(Task& task) {
    // Innermost first: an inner frame may refer to locals of the routine that awaits it.
    for (auto it = task.stack.rbegin(); it != task.stack.rend(); ++it) it->destroy();
    task.stack.clear();
}

void Scheduler::stop(std::uint64_t id) {
    for (auto& t : m_tasks) {
        if (t->id == id && !t->stopped) {
            t->stopped = true;
            // A routine that stops itself is still executing in its frame, so resume() destroys
            // the frames once control is back there.
            if (!t->running) destroyFrames(*t);
        }
    }
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& t : m_tasks) {
        if (t->owner == &owner && !t->stopped) {
            t->stopped = true;
            if (!t->running) destroyFrames(*t);
        }
    }
}

int Scheduler::runningRoutines() const {
    // Counts suspended routines too, not just the one executing now.
    return static_cast<int>(
        std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& t) { return !t->stopped; }));
}

void Scheduler::forget(const Component& owner) {
    stopAll(owner);
    for (auto& i : m_invocations) {
        if (i.owner == &owner) i.cancelled = true;
    }
}

void Scheduler::destroyLater(SceneObject& object, double delay) {
    m_destroys.push_back({&object, object.lifeToken(), m_engine.time().time() + std::max(0.0, delay)});
}

void Scheduler::resume(Task& task) {
    task.running = true;
    // Each pass resumes the innermost routine, until one waits, fails or the stack is empty. If A
    // awaits B, the stack goes from [A] to [A, B]; when B is done it is [A] again and A goes on in
    // the same call, without losing a frame.
    while (!task.stopped && !task.stack.empty()) {
        Routine::Handle h = task.stack.back();
        // Cleared so that the kind read below was set by this run and not by an earlier wait.
        h.promise().waitKind = WaitKind::None;
        h.resume();
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                m_engine.log().errorf("Routine of {} stopped by an exception: {}", task.owner->describe(), e.what());
            } catch (...) {
                m_engine.log().errorf("Routine of {} stopped by an unknown exception", task.owner->describe());
            }
            // An error ends the whole stack: the routines awaiting this one are not resumed and
            // don't see the exception.
            task.stopped = true;
            break;
        }
        if (h.done()) {
            h.destroy();
            task.stack.pop_back();
            continue; // resume the routine that awaited this one
        }
        if (h.promise().waitKind == WaitKind::Routine) {
            // The handle moves from the promise to the stack, which destroys it from now on. An
            // empty child adds nothing, so the awaiting routine resumes at once.
            Routine::Handle child = std::exchange(h.promise().child, {});
            if (child) task.stack.push_back(child);
            continue;
        }
        task.wait = h.promise().waitKind;
        const double amount = h.promise().waitAmount;
        if (task.wait == WaitKind::GameSeconds) task.due = m_engine.time().time() + amount;
        if (task.wait == WaitKind::RealSeconds) task.due = m_engine.time().unscaledTime() + amount;
        if (task.wait == WaitKind::NextFrame) task.readyFrame = m_engine.time().frameCount() + 1;
        if (task.wait == WaitKind::NextPhysicsStep) {
            // Inside a physics step the wait ends after that step; elsewhere after the next one.
            const Time& time = m_engine.time();
            // With 10 steps counted, a wait begun inside a step is over at 10, and one begun
            // outside a step at 11.
            task.readyFrame = time.physicsStepCount() + (time.inFixedStep() ? 0 : 1);
        }
        break;
    }
    task.running = false;
    // Covers both an exception and a stop() made while the routine ran, which left the frames
    // alone.
    if (task.stopped) destroyFrames(task);
    if (task.stack.empty()) task.stopped = true;
}

void Scheduler::compactTasks() {
    // A running task stays, since resume() still holds a reference to it.
    std::erase_if(m_tasks, [](const auto& t) { return t->stopped && !t->running; });
}

void Scheduler::tickFrame() {
    const double now = m_engine.time().time();
    const double realNow = m_engine.time().unscaledTime();
    constexpr double eps = 1e-9;

    // Delayed calls due by now, earliest first; calls scheduled meanwhile wait for a later frame.
    std::vector<size_t> due;
    for (size_t i = 0; i < m_invocations.size(); ++i) {
        const Invocation& inv = m_invocations[i];
        if (!inv.cancelled && inv.due <= now + eps) due.push_back(i);
    }
    // Calls due at the same time run in the order they were scheduled, as ids only grow.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        const Invocation& x = m_invocations[a];
        const Invocation& y = m_invocations[b];
        return x.due != y.due ? x.due < y.due : x.id < y.id;
    });
    std::vector<std::uint64_t> dueIds;
    dueIds.reserve(due.size());
    for (size_t i : due) dueIds.push_back(m_invocations[i].id);
    for (std::uint64_t id : dueIds) {
        // The vector may grow while calls run, so look the entry up again by id.
        auto it = std::find_if(m_invocations.begin(), m_invocations.end(),
                               [&](const Invocation& i) { return i.id == id; });
        // A call made earlier in this batch may have cancelled this one.
        if (it == m_invocations.end() || it->cancelled) continue;
        if (!it->token->alive) {
            it->cancelled = true;
            continue;
        }
        Component* owner = it->owner;
        // Copied, because the call may schedule another and reallocate m_invocations, leaving the
        // iterator and its string invalid. For the same reason the entry is updated before the
        // call.
        const std::string method = it->method;
        if (it->repeat >= 0.0) {
            // Due 2.0 with repeat 0.5 moves to 2.5. If now is already 4.0, the next call is set to
            // 4.5 and the missed ones are dropped, so an entry fires at most once per frame. The
            // floor keeps the due time moving when repeat is 0.
            it->due += std::max(it->repeat, 1e-6);
            if (it->due <= now) it->due = now + std::max(it->repeat, 1e-6);
        } else {
            it->cancelled = true;
        }
        owner->callMethod(method);
    }
    std::erase_if(m_invocations, [](const Invocation& i) { return i.cancelled || !i.token->alive; });

    // Routines waiting for a frame or for time.
    const size_t n = m_tasks.size();
    // The count is taken beforehand: routines started in this loop have already run to their first
    // wait and are looked at from the next tick on.
    for (size_t i = 0; i < n; ++i) {
        Task& t = *m_tasks[i];
        if (t.stopped || t.running) continue;
        if (!t.token->alive) {
            t.stopped = true;
            destroyFrames(t);
            continue;
        }
        const bool ready = (t.wait == WaitKind::NextFrame && m_engine.time().frameCount() >= t.readyFrame) ||
                           (t.wait == WaitKind::GameSeconds && t.due <= now + eps) ||
                           (t.wait == WaitKind::RealSeconds && t.due <= realNow + eps);
        if (ready) resume(t);
    }
    compactTasks();

    // Delayed destruction.
    if (!m_destroys.empty()) {
        // Due entries leave m_destroys before anything is destroyed, so a destroyLater made during
        // a destroy cannot disturb the erase.
        std::vector<DelayedDestroy> ready;
        std::erase_if(m_destroys, [&](const DelayedDestroy& d) {
            if (!d.token->alive) return true;
            if (d.due <= now + eps) {
                ready.push_back(d);
                return true;
            }
            return false;
        });
        for (const DelayedDestroy& d : ready) {
            // Checked again because destroying an earlier object in this list may have ended this
            // one too, or the object may be listed twice.
            if (d.token->alive) m_engine.destroy(*d.object);
        }
    }
}

void Scheduler::tickPhysicsStep() {
    const size_t n = m_tasks.size();
    for (size_t i = 0; i < n; ++i) {
        Task& t = *m_tasks[i];
        if (t.stopped || t.running || t.wait != WaitKind::NextPhysicsStep) continue;
        if (m_engine.time().physicsStepCount() < t.readyFrame) continue;
        // The owner can die while its routine waits; the frames are then destroyed without being
        // resumed.
        if (!t.token->alive) {
            t.stopped = true;
            destroyFrames(t);
            continue;
        }
        resume(t);
    }
    compactTasks();
}

} // namespace hh
