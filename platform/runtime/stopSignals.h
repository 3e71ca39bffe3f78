#pragma once
// Requests from outside to end the program: SIGTERM, SIGINT (Ctrl-C) and SIGHUP (the terminal
// went away). The handler only notes the signal; Runtime::run ends at the next frame that sees
// it, so the program leaves through its normal ending (saving, writing what is buffered).
//
//   StopSignals::install();                  // first thing in main
//   loop.run();                              // returns soon after a signal
//   if (int sig = StopSignals::received()) return 128 + sig;
//
// Installed before any library sets its own handlers: SDL only adds its handlers to signals
// that still have the default action, and would otherwise turn them into a quit event that a
// program without a window never reads.
namespace platform::StopSignals {

void install();
// The first stop signal since install(), 0 when none came.
int received();
// "SIGTERM", "SIGINT", "SIGHUP", or "a signal".
const char* name(int signal);

}  // namespace platform::StopSignals
