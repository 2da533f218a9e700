// Components live in the engine's pools in every build, sanitizer builds included, and a freed
// component's memory is poisoned there so that AddressSanitizer reports a use of it.
#include "fixtures/engine_fixture.h"

namespace hh::test {
namespace {

class Sized : public Component {
public:
    char bytes[40] = {};
};

class ComponentMemoryTest : public EngineTest {};

TEST_F(ComponentMemoryTest, AFreedComponentsSlotIsTheNextOneOfItsSize) {
    Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("x"); });
    SceneObject& x = *s.find("x");
    Sized* first = &x.addComponent<Sized>();
    Sized* second = &x.addComponent<Sized>();
    const auto gap = reinterpret_cast<char*>(second) - reinterpret_cast<char*>(first);
    EXPECT_EQ(gap, static_cast<std::ptrdiff_t>((sizeof(Sized) + 15) / 16 * 16)) << "side by side in one pool";
    const void* freed = first;
    engine->destroy(*first);
    runFrames(1);
    Sized* third = &x.addComponent<Sized>();
    EXPECT_EQ(static_cast<const void*>(third), freed);
    third->bytes[39] = 1; // the whole of a reused slot is the new component's
    EXPECT_EQ(third->bytes[39], 1);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(ComponentMemoryTest, UsingAFreedComponentIsReportedBySanitizerBuilds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(ComponentMemory::sanitizerSeesPools());
    Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("x").addComponent<Sized>(); });
    Sized* c = s.find("x")->getComponent<Sized>();
    // The byte's address is taken while the component lives: a member access through the freed
    // component would be reported by clang's vptr check before the read reaches the poisoned memory.
    volatile char* byte = &c->bytes[0];
    engine->destroy(*c);
    runFrames(1);
    EXPECT_DEATH({ [[maybe_unused]] char b = *byte; }, "use-after-poison");
}
#endif

} // namespace
} // namespace hh::test
