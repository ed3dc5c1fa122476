#include "platform/backend/WebPage.h"

#ifdef __EMSCRIPTEN__
#include "platform/store/Database.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vh::WebPage {

namespace {

// The page (web/saves.js) copies the save folder to IndexedDB; a commit only asks, it never waits.
void RequestSaveFlush() {
    EM_ASM({
        if (Module.vhFlushSaves)
            Module.vhFlushSaves();
    });
}

// Before main: the first store opens after this.
const bool kObserving = (Database::SetCommitObserver(&RequestSaveFlush), true);

struct FrameFigures {
    int frames = 0;
    double firstFrameAt = 0.0; // milliseconds since the page began loading
    // Running sums over the frames since the last reset.
    int counted = 0;
    double work = 0.0;
    double interval = 0.0;
    double worstWork = 0.0;
};

FrameFigures& Figures() {
    static FrameFigures figures;
    return figures;
}

} // namespace

void FrameDone(double work, double interval) {
    FrameFigures& f = Figures();
    if (f.frames++ == 0)
        f.firstFrameAt = emscripten_get_now();
    ++f.counted;
    f.work += work;
    f.interval += interval;
    if (work > f.worstWork)
        f.worstWork = work;
}

} // namespace vh::WebPage

// The page's questions: frame figures since the last reset, as JSON text (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* vh_page_frames(int reset) {
    static std::string text;
    vh::WebPage::FrameFigures& f = vh::WebPage::Figures();
    const double n = f.counted > 0 ? f.counted : 1;
    text = nlohmann::json{{"frames", f.frames},
                          {"firstFrameMs", f.firstFrameAt},
                          {"counted", f.counted},
                          {"workMs", f.work * 1000.0 / n},
                          {"worstWorkMs", f.worstWork * 1000.0},
                          {"intervalMs", f.interval * 1000.0 / n},
                          {"observing", vh::WebPage::kObserving}}
               .dump();
    if (reset) {
        f.counted = 0;
        f.work = f.interval = f.worstWork = 0.0;
    }
    return text.c_str();
}

#else

namespace vh::WebPage {

void FrameDone(double, double) {}

} // namespace vh::WebPage

#endif
