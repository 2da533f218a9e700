// The Bullet world PhysicsWorld steps, shared by the files that make up PhysicsWorld.
#pragma once

#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

namespace hh {

// Gives the engine a say between collision detection and the solver: contact points between
// colliders that must not touch (ignored pairs, layers that do not collide) inside one compound pair
// are dropped before they push anything.
class PhysicsWorld::FilteringWorld : public btDiscreteDynamicsWorld {
public:
    FilteringWorld(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                   btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), m_owner(owner) {}
    void solveConstraints(btContactSolverInfo& info) override {
        m_owner.purgeFilteredContacts();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

private:
    PhysicsWorld& m_owner;
};

} // namespace hh
