// Allocations that the system's GL driver and D-Bus keep until the process exits are not the game's; the
// leak checker of sanitizer builds is told to pass over them (the hook is unused in normal builds).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n"
           "leak:libX11.so\nleak:libxcb.so\n";
}
