// The system's EGL/Mesa stack under the offscreen driver leaks a few kilobytes per window at
// exit, from libraries it has already unloaded, so no suppression can name them: leak checks
// are off for this executable only. Address and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
