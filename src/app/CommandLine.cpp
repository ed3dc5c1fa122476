/*
 * Turns the argument list into one CommandLine and holds the usage, version and help texts. The
 * first word picks the path: check-content and replay are parsed on their own and return at once,
 * while run and play-level only set the mode and share one option loop with the plain window and
 * headless forms. Values pass through ParseNumber or a local helper, and the first bad one ends
 * parsing with an error. Rules that join two options are checked after the loop, when their order
 * no longer matters; --strategy is the exception, judged by the mode reached so far.
 */
#include "app/CommandLine.h"

#include "play/LevelPlayer.h"

#include <charconv>
#include <cstdlib>

namespace vh {

namespace {

// Reads the whole text as one number. from_chars skips no spaces and takes no leading plus, and
// the ptr test refuses leftovers, so "12x" fails although 12 was read. Empty text and a number too
// large for T come back as an error code. With int and a min of 0, "-5" parses and then fails the
// min test; with uint64_t the minus sign itself is refused, so a negative seed cannot wrap round
// to a huge one.
template <typename T> ErrorOr<T> ParseNumber(const std::string& option, const std::string& text, T min) {
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min)
        return MakeError("invalid value '" + text + "' for " + option);
    return value;
}

// 115 days of game time.
constexpr float kMaxRunSeconds = 1e7f;

} // namespace

// Points at a string literal, so the caller must not free it. HelpText repeats these forms in its
// synopsis; a new option has to be added to both.
const char* UsageText() {
    return "usage: vornhald [--headless] [--frames N] [--seed S] [--scene NAME] [--data-dir DIR]\n"
           "       vornhald [--scene NAME] --screenshot FILE [--frames N] [--hidden] [--text-size 100-200]\n"
           "       vornhald run --scene NAME [--seed S] [--script FILE] [--until game-over | --frames N | --time T]\n"
           "                    [--log FILE] [--summary]\n"
           "       vornhald run --list\n"
           "       vornhald play-level NAME [--seed S] [--strategy greedy|maze|saver|powers] [--frames N]\n"
           "                    [--log FILE] [--summary]\n"
           "       vornhald replay FILE [--headless] [--log FILE] [--screenshot FILE --frames N [--hidden]]\n"
           "       vornhald check-content [DIR]\n"
           "       vornhald --help | --version";
}

std::string VersionText() {
    return std::string("vornhald ") + VH_VERSION;
}

std::string HelpText() {
    // The raw string continues the version's line, so the page opens with name, version and
    // description on one line. Line breaks and indentation are printed as typed. A closing bracket
    // directly followed by a double quote would end the text early.
    return VersionText() + R"( - a tower-defence game

SYNOPSIS
    vornhald [--scene NAME] [--seed S] [--data-dir DIR]
    vornhald --headless [--scene NAME] [--frames N] [--seed S]
    vornhald [--scene NAME] --screenshot FILE [--frames N] [--hidden] [--text-size 100-200]
    vornhald run --scene NAME [--seed S] [--script FILE] [--until game-over | --frames N | --time T]
                 [--log FILE] [--summary]
    vornhald play-level NAME [--seed S] [--strategy NAME] [--frames N] [--log FILE] [--summary]
    vornhald replay FILE [--headless] [--log FILE] [--screenshot FILE --frames N [--hidden]]
    vornhald check-content [DIR]
    vornhald --help | --version

DESCRIPTION
    Without a mode the game opens its window. When no display is set at all it plays a headless
    demo instead: the built-in player plays "Level 1" (or --scene), printing a line per cleared
    wave and the summary; a display that is set but cannot be opened is an error.
    Sound is optional: without an audio device the game plays silently.

MODES
    run             play a scene headless with a fixed frame length and a seeded generator,
                    stepping a JSON script of input, operations and queries; the same arguments
                    give the same log, byte for byte
    play-level      play a level headless with the built-in player, which reads only what the
                    screen shows and acts only by tapping: a line per cleared wave (wave n/total,
                    life, resources, creeps killed), then the result; the log holds its taps
    replay          play a recorded level (every level played in the window is saved under
                    the data folder's replays/) in the window, or with --headless through
                    the runner; headless it prints the summary and whether it matches the
                    recorded one (exit 1 when it does not); with --screenshot it saves
                    frame N of the playback as a PNG (a scripted picture of any input)
    check-content   load every scene, prefab and resource of a content folder and judge what they
                    name (sprites, sounds, scenes, item IDs), their routes, waves, prices, stats
                    and upgrade chains; list each fault with its file and position and every
                    campaign level without a scene

OPTIONS
    --scene NAME        the scene to open (a content scene or a built-in one)
    --seed S            the random seed (default 0)
    --frames N          frames to run (window and headless demo) or to stop after (run)
    --headless          no window: play the headless demo
    --screenshot FILE   render N frames and save the last as a PNG
    --hidden            with --screenshot: draw without showing the window
    --text-size P       with --screenshot: draw the texts at P percent (100 to 200); screenshots
                        ignore the player's settings
    --data-dir DIR      keep saves in DIR
    --script FILE       run: the scenario script
    --until game-over   run: stop when the level ends (the default)
    --time T            run: stop after T game seconds
    --log FILE          run: write the JSON-lines log to FILE
    --summary           run, play-level: print the summary as one JSON line
    --strategy NAME     play-level, headless demo: greedy (cheapest damage per resource), maze
                        (towers across walkable platforms), saver (saves for upgrades) or powers
                        (abilities and perks); default powers

FILES
    $XDG_DATA_HOME/vornhald/           saves (default ~/.local/share/vornhald)
    $XDG_DATA_HOME/vornhald/replays/   the last 100 levels played in the window
    $XDG_CONFIG_HOME/vornhald/settings.json
                                       volumes, window, quality, text size, palette, keys
                                       (default ~/.config/vornhald); a broken file is kept
                                       aside as settings.json.broken-<time> and replaced
    <prefix>/share/vornhald/content/   the installed game's content

ENVIRONMENT
    VORNHALD_DATA_DIR     the save folder, as --data-dir
    VORNHALD_CONFIG_DIR   the settings folder
    VH_CONTENT_DIR        the content folder to play from

EXIT STATUS
    0 success, 1 a failure the message names (content refused, display not opened, run failed),
    2 bad arguments or an unreadable script)";
}

ErrorOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // A mode word counts only as the first argument: in "--seed 1 run" the last word is an unknown
    // argument.
    if (!args.empty() && args[0] == "check-content") {
        cl.mode = CommandLine::Mode::CheckContent;
        if (args.size() > 2)
            return MakeError("check-content takes at most one folder, got '" + args[2] + "'");
        if (args.size() == 2)
            cl.contentDir = args[1];
        return cl;
    }
    // Where the option loop starts: 0 without a mode word, 1 to pass over "run", 2 to pass over
    // "play-level" and the level's name.
    size_t first = 0;
    if (!args.empty() && args[0] == "replay") {
        cl.mode = CommandLine::Mode::Replay;
        // The file must follow directly. A leading dash is taken for an option, so "replay
        // --headless" reports the missing file instead of trying to open one of that name. The
        // test for empty text has to come before the look at its first character.
        if (args.size() < 2 || args[1].empty() || args[1][0] == '-')
            return MakeError("replay needs the replay FILE");
        cl.replay = args[1];
        for (size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--headless") {
                cl.replayHeadless = true;
            } else if (args[i] == "--log" && i + 1 < args.size()) {
                cl.logFile = args[++i];
            } else if (args[i] == "--data-dir" && i + 1 < args.size()) {
                cl.dataDir = args[++i];
            } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
                cl.screenshot = args[++i];
                if (cl.screenshot.empty())
                    return MakeError("empty file name for --screenshot");
            } else if (args[i] == "--frames" && i + 1 < args.size()) {
                const std::string& name = args[i];
                cl.frames = VH_TRY(ParseNumber<int>(name, args[i + 1], 0));
                cl.framesGiven = true;
                ++i;
            } else if (args[i] == "--hidden") {
                cl.hidden = true;
            } else {
                return MakeError("unknown argument '" + args[i] + "' for replay");
            }
        }
        if (!cl.screenshot.empty() && cl.replayHeadless)
            return MakeError("--screenshot needs a window; it cannot be used with replay --headless");
        // frames starts at 600, so its value cannot tell whether a frame was chosen; framesGiven
        // can.
        if (!cl.screenshot.empty() && !cl.framesGiven)
            return MakeError("replay --screenshot needs --frames N: the frame to save");
        return cl;
    }
    if (!args.empty() && args[0] == "run") {
        cl.mode = CommandLine::Mode::Run;
        first = 1;
    } else if (!args.empty() && args[0] == "play-level") {
        cl.mode = CommandLine::Mode::PlayLevel;
        if (args.size() < 2 || args[1].empty() || args[1].front() == '-')
            return MakeError("play-level needs the level's name (play-level NAME)");
        cl.level = args[1];
        first = 2;
    }
    const bool playLevel = cl.mode == CommandLine::Mode::PlayLevel;
    // play-level takes the runner's options that make sense for a player.
    const bool run = cl.mode == CommandLine::Mode::Run || playLevel;
    bool untilGiven = false;
    for (size_t i = first; i < args.size(); ++i) {
        // Stays bound to the option even after value() has moved i on, so messages name the
        // option. Reading args[i] again at that point would give the value.
        const std::string& a = args[i];
        // Steps i onto the next argument and returns it, so the loop's own ++i then passes over
        // it. Only the end of the list counts as a missing value; text with a leading dash is
        // taken as it is. In "--frames -5" the -5 reaches ParseNumber and is refused there.
        auto value = [&]() -> ErrorOr<std::string> {
            if (i + 1 >= args.size())
                return MakeError("missing value for " + a);
            return args[++i];
        };
        // Under play-level this test fails and no later one matches, so --headless is refused
        // there as unknown.
        if (a == "--headless" && !playLevel) {
            cl.mode = CommandLine::Mode::Headless;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help and --version: a bad argument further along is still an
            // error, and the last option that sets a mode wins.
            cl.mode = CommandLine::Mode::Help;
        } else if (a == "--version") {
            cl.mode = CommandLine::Mode::Version;
        } else if (a == "--frames") {
            std::string v = VH_TRY(value());
            cl.frames = VH_TRY(ParseNumber<int>(a, v, 0));
            cl.framesGiven = true;
            // For run and play-level a frame count is also the stop condition. In run, --frames,
            // --until and --time overwrite each other's choice, so "--frames 100 --time 5" stops
            // by time.
            if (run) {
                cl.until = CommandLine::Until::Frames;
                untilGiven = true;
            }
        } else if (a == "--seed") {
            std::string v = VH_TRY(value());
            cl.seed = VH_TRY(ParseNumber<uint64_t>(a, v, 0));
        } else if (a == "--scene") {
            cl.scene = VH_TRY(value());
        } else if (a == "--screenshot") {
            cl.screenshot = VH_TRY(value());
            // An empty string stands for "no screenshot" in the checks below and in the window
            // mode, so an empty name is refused here or the request would silently vanish.
            if (cl.screenshot.empty())
                return MakeError("empty file name for --screenshot");
        } else if (a == "--hidden") {
            cl.hidden = true;
        } else if (a == "--text-size") {
            std::string v = VH_TRY(value());
            // The minimum of 0 gives words and negative numbers the general message, while a plain
            // number such as 99 gets the one that states the range. 150 ends up as a scale of 1.5.
            const int percent = VH_TRY(ParseNumber<int>(a, v, 0));
            if (percent < 100 || percent > 200)
                return MakeError("--text-size " + v + " is outside 100 to 200 (percent)");
            cl.textSize = static_cast<float>(percent) / 100.0f;
        } else if (a == "--data-dir") {
            cl.dataDir = VH_TRY(value());
        } else if (a == "--strategy" &&
                   (playLevel || cl.mode == CommandLine::Mode::Headless || cl.mode == CommandLine::Mode::Play)) {
            // Plain window mode takes a strategy too, because without a display it falls back to
            // the headless demo.
            cl.strategy = VH_TRY(value());
            // Called for its check alone; the parsed result is dropped and the text is what the
            // mode receives.
            VH_TRY(ParsePlayStrategy(cl.strategy));
        } else if (run && !playLevel && a == "--script") {
            cl.script = VH_TRY(value());
        } else if (run && a == "--log") {
            cl.logFile = VH_TRY(value());
        } else if (run && a == "--summary") {
            cl.summary = true;
        } else if (run && !playLevel && a == "--list") {
            cl.list = true;
        } else if (run && !playLevel && a == "--until") {
            std::string v = VH_TRY(value());
            if (v != "game-over")
                return MakeError("invalid value '" + v + "' for --until (only game-over)");
            cl.until = CommandLine::Until::GameOver;
            untilGiven = true;
        } else if (run && !playLevel && a == "--time") {
            std::string v = VH_TRY(value());
            char* end = nullptr;
            float t = std::strtof(v.c_str(), &end);
            // strtof reads empty text as 0 with end on the terminator, so that case is tested by
            // itself; *end catches leftovers, as in "5s". The form !(t >= 0) also refuses NaN,
            // which fails every ordered comparison and would slip past t < 0. "inf" and
            // overflowing text such as "1e50" become infinity, pass this test and are stopped by
            // the limit below.
            if (v.empty() || *end != '\0' || !(t >= 0.0f))
                return MakeError("invalid value '" + v + "' for --time");
            // Beyond this a run would take days; refused rather than cut short.
            if (t > kMaxRunSeconds)
                return MakeError("--time " + v + " is more than " + std::to_string(static_cast<long>(kMaxRunSeconds)) +
                                 " seconds of game time");
            cl.time = t;
            cl.until = CommandLine::Until::Time;
            untilGiven = true;
        } else {
            return MakeError("unknown argument '" + a + "'");
        }
    }
    // Has to wait for the end of the loop, since either option may come first.
    if (!cl.screenshot.empty() && cl.mode == CommandLine::Mode::Headless)
        return MakeError("--screenshot needs a window; it cannot be used with --headless");
    if (run && !playLevel && cl.scene.empty() && !cl.list)
        return MakeError("run needs --scene NAME");
    // The loop accepts --scene in this mode as well; it is turned down here because the level was
    // already named by position.
    if (playLevel && !cl.scene.empty())
        return MakeError("play-level takes the level as its first argument, not --scene");
    (void)untilGiven;
    return cl;
}

} // namespace vh
