// The run's services bind each new world to the run's stores, also a world built where an old one was.
#include "meta/MetaServices.h"

#include "../platform/store/StoreTestSupport.h"
#include "platform/World.h"
#include "platform/services/Services.h"

#include <gtest/gtest.h>
#include <optional>

namespace vh {
namespace {

TEST(MetaServicesTest, AWorldBuiltWhereTheLastOneWasIsBoundAfresh) {
    test::ScratchFolder folder;
    auto stores = test::OpenStores(folder / "bind.db");
    MetaServices::Install(std::make_unique<MetaServices>(*stores));
    std::optional<World> world;
    world.emplace();
    MetaServices::Get()->levels();
    EXPECT_EQ(Services::Of(*world).stores(), stores.get());
    const World* first = &*world;

    world.reset();
    world.emplace();
    ASSERT_EQ(&*world, first) << "the fixture must build the second world at the first one's address";
    MetaServices::Get()->levels();
    EXPECT_EQ(Services::Of(*world).stores(), stores.get()) << "the new world's services never got the stores";

    world.reset();
    MetaServices::Reset();
}

} // namespace
} // namespace vh
