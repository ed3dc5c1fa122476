// The data folder: option over VORNHALD_DATA_DIR over XDG_DATA_HOME over HOME, created when missing.
#include "platform/store/DataFolder.h"

#include "StoreTestSupport.h"

#include <fstream>
#include <map>
#include <optional>

namespace vh {
namespace {

using test::ScratchFolder;

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    // A null value removes the variable, while an empty string sets it to empty; the cases below
    // use both.
    void Set(const char* name, const char* value) {
        // The old value is saved on the first call for a name only. A second call would otherwise
        // save the test's own value and put that back at the end.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The value is copied into a string, because the pointer from getenv may no longer be
            // good after setenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Clears the option as well, which is why a test that calls only SetDataDirOverride also
        // creates a guard.
        SetDataDirOverride({});
    }

private:
    // An empty optional means that the variable did not exist, which is not the same as existing
    // with an empty value.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DataFolderTest, SourcesInOrderOfPrecedence) {
    ScratchFolder folder;
    // The cases hold pointers into these strings, so the strings must outlive them. The folders
    // are not created here.
    std::string opt = (folder / "option").string();
    std::string env = (folder / "env").string();
    std::string xdg = (folder / "xdg").string();
    std::string home = (folder / "home").string();
    struct Case {
        const char* what;
        const char* option;
        const char* vornhaldDir;
        const char* xdgDataHome;
        std::string expected;
    };
    // The option and VORNHALD_DATA_DIR are used as given, while vornhald is added below
    // XDG_DATA_HOME and .local/share/vornhald below HOME. The last case sets VORNHALD_DATA_DIR to
    // an empty string, which must count as not set.
    const Case cases[] = {
        {"option wins", opt.c_str(), env.c_str(), xdg.c_str(), opt},
        {"then the variable", nullptr, env.c_str(), xdg.c_str(), env},
        {"then XDG", nullptr, nullptr, xdg.c_str(), xdg + "/vornhald"},
        {"a relative XDG is ignored", nullptr, nullptr, "relative/dir", home + "/.local/share/vornhald"},
        {"then HOME", nullptr, "", nullptr, home + "/.local/share/vornhald"},
    };
    for (const Case& c : cases) {
        EnvironmentGuard guard;
        guard.Set("HOME", home.c_str());
        guard.Set("VORNHALD_DATA_DIR", c.vornhaldDir);
        guard.Set("XDG_DATA_HOME", c.xdgDataHome);
        // An empty path takes the override away, so the next source gets its turn.
        SetDataDirOverride(c.option ? c.option : "");
        auto dir = DataDirectory();
        ASSERT_FALSE(dir.IsError()) << c.what << ": " << dir.GetError().message;
        EXPECT_EQ(dir.Value().string(), c.expected) << c.what;
        // The folder did not exist before the call, so this shows that DataDirectory created it,
        // parents included.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.what;
    }
}

TEST(DataFolderTest, AFileInTheWayIsAnError) {
    ScratchFolder folder;
    std::ofstream(folder / "taken") << "x";
    EnvironmentGuard guard;
    // The path exists but is a regular file, so no folder can be made there. The error has to name
    // it.
    SetDataDirOverride(folder / "taken");
    auto dir = DataDirectory();
    ASSERT_TRUE(dir.IsError());
    EXPECT_NE(dir.GetError().message.find("taken"), std::string::npos);
}

TEST(DataFolderTest, TheDefaultStoreOpensInTheDataFolder) {
    ScratchFolder folder;
    EnvironmentGuard guard;
    // The data folder does not exist yet, so opening the default store has to create it before the
    // database file.
    guard.Set("VORNHALD_DATA_DIR", (folder / "data").c_str());
    auto stores = Stores::OpenDefault();
    ASSERT_FALSE(stores.IsError()) << stores.GetError().message;
    EXPECT_EQ(stores.Value()->database().path(), folder / "data" / Stores::kFileName);
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / Stores::kFileName));
}

} // namespace
} // namespace vh
