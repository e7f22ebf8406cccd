#pragma once

// SIGTERM, SIGINT and SIGHUP, caught and turned into bytes on a pipe, so that a program's
// loop can notice them where it waits (poll(), a socket notifier) and end as it normally ends.
// A second signal, once the first has been taken, ends the process at once, should the orderly
// end hang. One per process; not copyable.
class SignalPipe {
public:
    // Installs the handlers; valid() is false when the pipe could not be made.
    SignalPipe();
    // Puts the default handlers back.
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool valid() const;
    // Readable when a signal came.
    int fd() const;
    // The first signal that came since the last call, or 0; takes what the pipe holds and hands
    // the signals back to their default action.
    int take();
};
