// Programmer errors: a broken invariant stops the program, unless a test has installed its own handler.
#pragma once

namespace vh {

using AssertHandler = void (*)(const char* expression, const char* message, const char* file, int line);

// Returns the handler that was in place, so a test can restore it.
AssertHandler SetAssertHandler(AssertHandler handler);
void AssertFailed(const char* expression, const char* message, const char* file, int line);

} // namespace vh

#define VH_ASSERT(condition, message)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::vh::AssertFailed(#condition, message, __FILE__, __LINE__);                                               \
    } while (0)
