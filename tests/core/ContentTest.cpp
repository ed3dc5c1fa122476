// The game's own content loads with the game's types.
#include "core/GameTypes.h"
#include "platform/assets/ContentCheck.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(GameContentTest, EveryShippedFileLoads) {
    ContentCheckReport report = CheckContent(GameContentRegistry(), std::filesystem::path(VH_SOURCE_DIR) / "content");
    EXPECT_GT(report.files, 0);
    std::string faults;
    for (const std::string& f : report.refused)
        faults += f + "\n";
    EXPECT_TRUE(report.ok()) << faults;
}

} // namespace
} // namespace vh
