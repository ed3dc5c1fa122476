// The opener is started with posix_spawnp and a fixed argument vector; nothing is ever run through sh -c.
#include "platform/services/UrlLauncher.h"

#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// Checks a web address and hands it to an external opener program as a child process. OpenURL goes
// through Launch, which has BuildArguments validate the address before anything is started, so a
// refused address never creates a process. Each started process id is kept in running_ until
// ReapFinished or WaitAll collects it.
extern char** environ;

namespace vh {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

ErrorOr<void> ValidateWebUrl(std::string_view url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return MakeError("only http and https addresses may be opened");
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        // Spaces and shell characters are harmless here (no shell ever sees the address); control
        // characters would only confuse the opener and the log.
        if (byte < 0x20 || byte == 0x7F)
            return MakeError("the address holds a control character");
    }
    std::string_view rest = url.substr(schemeLength);
    // After the scheme, "host/a?b" is cut at index 4 and leaves "host", while "/a" leaves nothing
    // and is refused. With no delimiter, find_first_of gives npos and substr keeps the whole rest.
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.front() == '@' || host.front() == ':')
        return MakeError("the address has no host");
    return {};
}

XdgUrlLauncher::XdgUrlLauncher(std::string opener) : opener_(std::move(opener)) {
    if (const char* override = std::getenv("VORNHALD_URL_OPENER"); override && *override)
        opener_ = override;
}

XdgUrlLauncher::~XdgUrlLauncher() {
    ReapFinished();
}

ErrorOr<std::vector<std::string>> XdgUrlLauncher::BuildArguments(std::string_view url) const {
    VH_TRY(ValidateWebUrl(url));
    if (opener_.empty())
        return MakeError("no program to open pages with");
    return std::vector<std::string>{opener_, std::string(url)};
}

ErrorOr<pid_t> XdgUrlLauncher::Launch(std::string_view url) {
    std::vector<std::string> arguments = VH_TRY(BuildArguments(url));
    std::vector<char*> argv;
    // The pointers refer to the strings inside `arguments`, which must stay alive and unchanged
    // until the spawn call returns. The null added after the loop marks the end of the vector.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ReapFinished();
#ifdef __EMSCRIPTEN__
    // A page starts no programs; the browser build opens links through the page instead.
    return MakeError("cannot start " + opener_ + " from a web page");
#else
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno. The bare name is looked up in PATH.
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        return MakeError("cannot start " + opener_ + ": " + std::strerror(rc));
    running_.push_back(pid);
    return pid;
#endif
}

bool XdgUrlLauncher::OpenURL(std::string_view url) {
    auto launched = Launch(url);
    if (launched.IsError()) {
        Log::Warning("open URL refused: " + launched.GetError().message);
        return false;
    }
    return true;
}

void XdgUrlLauncher::ReapFinished() {
    // With WNOHANG, waitpid gives 0 for a child still running, and that entry stays. ECHILD means
    // there is no such child left to collect, so the entry is dropped too.
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

// Blocks until the openers still in running_ have ended. One already collected by ReapFinished,
// which Launch also calls, adds no status here.
std::vector<int> XdgUrlLauncher::WaitAll() {
    std::vector<int> statuses;
    for (pid_t pid : running_) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        statuses.push_back(status);
    }
    running_.clear();
    return statuses;
}

} // namespace vh
