// Default assert handler: report and abort, so a broken invariant never runs on.
#include "platform/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace vh {

namespace {

void DefaultHandler(const char* expression, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, expression, message);
    std::abort();
}

AssertHandler g_handler = DefaultHandler;

} // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    AssertHandler previous = g_handler;
    g_handler = handler ? handler : DefaultHandler;
    return previous;
}

void AssertFailed(const char* expression, const char* message, const char* file, int line) {
    g_handler(expression, message, file, line);
}

} // namespace vh
