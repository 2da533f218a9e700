/*
 * Connects a component to its owner and the engine. Calls for activation, delayed methods and
 * routines are passed on to the engine or its scheduler, while the table of callable names is kept
 * in the component itself. Most of these calls reach the engine through the owner, so they need
 * the component to be on an object first.
 */
#include "platform/core/component.h"

#include "platform/core/component_memory.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace hh {

// Needs a running engine: with none, Engine::current throws before any memory is taken.
void* Component::operator new(std::size_t size) { return Engine::current().componentMemory().allocate(size); }
// The pool is found from the memory itself, so freeing does not ask for the current engine.
void Component::operator delete(void* p, std::size_t size) noexcept { ComponentMemory::release(p, size); }

Transform& Component::transform() const { return m_owner->transform(); }
Engine& Component::engine() const { return m_owner->engine(); }

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The engine decides here whether onEnable or onDisable runs. Before the component has an
    // owner only the flag changes, and it is read once the component is attached.
    if (m_owner && !m_destroyed) engine().refreshComponent(*this);
}

void Component::registerMethod(const std::string& name, std::function<void()> fn) {
    // The map is created at the first registration, so a component with no callable methods
    // carries just a null pointer.
    if (!m_methods) m_methods = std::make_unique<std::unordered_map<std::string, std::function<void()>>>();
    (*m_methods)[name] = std::move(fn);
}

bool Component::hasMethod(const std::string& name) const { return m_methods && m_methods->count(name) > 0; }

bool Component::callMethod(const std::string& name) {
    if (!hasMethod(name)) {
        engine().log().errorf("Call of '{}' on {}: no such method is registered", name, describe());
        return false;
    }
    // Copy: the method may register or replace methods while it runs.
    auto fn = m_methods->at(name);
    fn();
    return true;
}

void Component::invoke(const std::string& method, double delaySeconds) {
    engine().scheduler().invoke(*this, method, delaySeconds);
}

void Component::invokeRepeating(const std::string& method, double delaySeconds, double repeatSeconds) {
    engine().scheduler().invoke(*this, method, delaySeconds, repeatSeconds);
}

void Component::cancelInvoke() { engine().scheduler().cancel(*this); }
void Component::cancelInvoke(const std::string& method) { engine().scheduler().cancel(*this, method); }
bool Component::isInvoking(const std::string& method) const { return engine().scheduler().isInvoking(*this, method); }

RoutineId Component::startRoutine(Routine routine) {
    // This tests the object's activity and not the component's own enabled flag, so a disabled
    // component on an active object can still start a routine.
    if (m_destroyed || !m_owner->activeInHierarchy()) {
        engine().log().warnf("Routine not started on {}: its object is inactive", describe());
        return 0;
    }
    return engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { engine().scheduler().stop(id); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }

std::string Component::describe() const {
    int status = 0;
    // The demangled name is allocated with malloc and has to be freed here; on failure the raw
    // type name is used and free receives null, which is harmless.
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string type = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    // A hh::CameraBrain on an object named Main is described as "Main/CameraBrain".
    if (type.rfind("hh::", 0) == 0) type = type.substr(4);
    return (m_owner ? m_owner->name : std::string("?")) + "/" + type;
}

} // namespace hh
