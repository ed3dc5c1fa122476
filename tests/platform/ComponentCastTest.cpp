// Component lookups remember each type test: the remembered answer must be the one dynamic_cast gives, for
// interfaces that sit away from the component's start, for more types than the memo holds, and for an
// object whose dynamic type is shrinking during its destruction.
#include "platform/World.h"

#include <gtest/gtest.h>
#include <utility>

namespace vh {
namespace {

struct Tapped {
    virtual ~Tapped() = default;
    virtual int Taps() const = 0;
};

struct Sized {
    virtual ~Sized() = default;
    double size = 2.5;
};

// The interfaces come after the component and a member, so the cast moves the pointer.
class Plain : public Component {};
class Tappable : public Component, public Sized, public Tapped {
public:
    int Taps() const override { return 7; }
};
class MoreTappable final : public Tappable {
public:
    int Taps() const override { return 9; }
    long extra = 0;
};

TEST(ComponentCastTest, AnswersAsDynamicCastDoesForBasesInterfacesAndMisses) {
    World world;
    SceneObject* o = world.CreateObject("thing");
    Component* parts[] = {o->AddComponent<Plain>(), o->AddComponent<Tappable>(), o->AddComponent<MoreTappable>()};
    // Twice: the first answer is worked out, the second is remembered.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (Component* c : parts) {
            EXPECT_EQ(ComponentAs<Tapped>(c), dynamic_cast<Tapped*>(c));
            EXPECT_EQ(ComponentAs<Sized>(c), dynamic_cast<Sized*>(c));
            EXPECT_EQ(ComponentAs<Tappable>(c), dynamic_cast<Tappable*>(c));
            EXPECT_EQ(ComponentAs<MoreTappable>(c), dynamic_cast<MoreTappable*>(c));
            EXPECT_EQ(ComponentAs<Plain>(c), dynamic_cast<Plain*>(c));
        }
    }
    ASSERT_NE(static_cast<void*>(ComponentAs<Tapped>(parts[2])), static_cast<void*>(parts[2]))
        << "the fixture must put the interface away from the component's start";
    EXPECT_EQ(ComponentAs<Tapped>(parts[1])->Taps(), 7);
    EXPECT_EQ(ComponentAs<Tapped>(parts[2])->Taps(), 9);
    EXPECT_DOUBLE_EQ(ComponentAs<Sized>(parts[2])->size, 2.5);
    EXPECT_EQ(ComponentAs<Tapped>(static_cast<Component*>(nullptr)), nullptr);

    EXPECT_EQ(o->GetComponent<Tapped>(), dynamic_cast<Tapped*>(parts[1]));
    EXPECT_EQ(o->GetComponents<Tapped>().size(), 2u);
}

// More kinds of component than the memo has places: the rest are still answered correctly.
template <int N> class Numbered : public Component, public Tapped {
public:
    int Taps() const override { return N; }
};
template <int N> class Unnumbered : public Component {};

template <int... N> void AddMany(SceneObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Numbered<N>>(), ...);
    (o.AddComponent<Unnumbered<N>>(), ...);
}

TEST(ComponentCastTest, MoreTypesThanTheMemoHoldsAreStillRight) {
    World world;
    SceneObject* o = world.CreateObject("crowd");
    AddMany(*o, std::make_integer_sequence<int, 100>{});
    ASSERT_EQ(o->components().size(), 201u); // the transform and 200 kinds
    for (int round = 0; round < 2; ++round) {
        int tapped = 0;
        for (const auto& c : o->components()) {
            Tapped* t = ComponentAs<Tapped>(c.get());
            ASSERT_EQ(t, dynamic_cast<Tapped*>(c.get())) << typeid(*c).name();
            if (t) {
                EXPECT_EQ(t->Taps(), tapped);
                ++tapped;
            }
        }
        EXPECT_EQ(tapped, 100);
    }
}

// While a component's destructor runs, it is no longer its derived self: a remembered "yes" for the whole
// object must not answer for the part that is left.
class Shrinking : public Component {
public:
    ~Shrinking() override { asDerivedWhileDying = ComponentAs<Tapped>(this) != nullptr; }
    static inline bool asDerivedWhileDying = true;
};
class ShrinkingTappable final : public Shrinking, public Tapped {
public:
    int Taps() const override { return 1; }
};

TEST(ComponentCastTest, ADyingComponentIsAnsweredForWhatIsLeftOfIt) {
    {
        World world;
        SceneObject* o = world.CreateObject("going");
        Component* c = o->AddComponent<ShrinkingTappable>();
        ASSERT_NE(ComponentAs<Tapped>(c), nullptr);
        Shrinking::asDerivedWhileDying = true;
    }
    EXPECT_FALSE(Shrinking::asDerivedWhileDying);
}

} // namespace
} // namespace vh
