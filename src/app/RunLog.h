// Where a headless mode writes its JSON-lines log: the file named on the command line, or nowhere.
#pragma once

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

namespace vh {

class RunLog {
public:
    // Empty `path`: the log is thrown away. False, after saying so on stderr, when the file cannot be written.
    bool Open(const std::string& path) {
        if (path.empty())
            return true;
        file_.open(path);
        if (!file_) {
            std::fprintf(stderr, "vornhald: cannot write the log file '%s'\n", path.c_str());
            return false;
        }
        out_ = &file_;
        return true;
    }
    std::ostream& stream() { return *out_; }

private:
    std::ofstream file_;
    std::ofstream discard_;
    std::ostream* out_ = &discard_;
};

} // namespace vh
