// Delayed calls by method name, timed routines and delayed destruction. Owned by the engine; components
// use it through Component::invoke / startRoutine and Engine::destroy.
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hh {

class Component;
class SceneObject;
class Engine;

class Scheduler {
public:
    explicit Scheduler(Engine& engine) : m_engine(engine) {}
    ~Scheduler();

    // Delayed calls (game time).
    void invoke(Component& owner, const std::string& method, double delay, double repeat = -1.0);
    void cancel(Component& owner);
    void cancel(Component& owner, const std::string& method);
    bool isInvoking(const Component& owner, const std::string& method) const;
    int pendingCalls() const;

    // Routines.
    std::uint64_t start(Component& owner, Routine routine);
    void stop(std::uint64_t id);
    void stopAll(const Component& owner);
    int runningRoutines() const;

    /// Destroys the object after `delay` game seconds.
    void destroyLater(SceneObject& object, double delay);

    /// Once per frame, after the frame's updates: due delayed calls, then frame and time waits.
    void tickFrame();
    /// After every physics step: routines waiting for it.
    void tickPhysicsStep();
    /// The component is being destroyed: drop everything it scheduled.
    void forget(const Component& owner);

private:
    struct Invocation {
        std::uint64_t id;
        Component* owner;
        std::shared_ptr<LifeToken> token;
        std::string method;
        double due;
        double repeat;
        bool cancelled = false;
    };
    struct Task {
        std::uint64_t id;
        Component* owner;
        std::shared_ptr<LifeToken> token;
        std::vector<Routine::Handle> stack; // innermost routine last
        WaitKind wait = WaitKind::None;
        double due = 0.0;
        std::uint64_t readyFrame = 0; // first frame / physics step count at which the wait is over
        bool stopped = false;
        bool running = false;
    };
    struct DelayedDestroy {
        SceneObject* object;
        std::shared_ptr<LifeToken> token;
        double due;
    };

    void resume(Task& task);
    void destroyFrames(Task& task);
    void compactTasks();

    Engine& m_engine;
    std::uint64_t m_nextId = 1;
    std::vector<Invocation> m_invocations;
    std::vector<std::unique_ptr<Task>> m_tasks;
    std::vector<DelayedDestroy> m_destroys;
};

} // namespace hh
