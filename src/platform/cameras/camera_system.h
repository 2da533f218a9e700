// The camera system: keeps the enabled virtual cameras and brains, and once per frame, after the
// components' late updates, moves the virtual cameras after their targets and lets every brain show
// the live one.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/object.h"

#include <cstdint>
#include <vector>

namespace hh {

class VirtualCamera;
class CameraBrain;

class CameraSystem : public EngineSystem {
public:
    explicit CameraSystem(Engine& engine) : m_engine(engine) {}

    /// The enabled virtual camera of highest priority; of equals, the one enabled last. Null for none.
    VirtualCamera* liveCamera() const;

    void lateFrame() override;

    // Registration by the components while they are enabled.
    /// Returns the camera's place in the order of enabling.
    std::uint64_t add(VirtualCamera& camera);
    void remove(VirtualCamera& camera);
    void add(CameraBrain& brain);
    void remove(CameraBrain& brain);

private:
    Engine& m_engine;
    std::vector<Ref<VirtualCamera>> m_cameras;
    std::vector<Ref<CameraBrain>> m_brains;
    std::uint64_t m_enableCount = 0;
};

} // namespace hh
