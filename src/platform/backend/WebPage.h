// The browser build's ties to its page: saves written back to the browser's lasting storage after every
// commit, and the frame figures the page can read. Does nothing outside the browser.
#pragma once

namespace vh::WebPage {

// One frame of ours ran: `work` seconds of it spent in our code, `interval` since the previous one began.
void FrameDone(double work, double interval);

} // namespace vh::WebPage
