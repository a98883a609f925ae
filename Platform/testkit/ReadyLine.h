#pragma once
// Helper processes of tests (servers on loopback, a second program holding
// a lock) say they are ready by printing a first line. On a loaded machine
// they may take many seconds to get there, so the wait is long, and when it
// fails the message says what was waited for, what the process printed and
// whether it ended.

#include <sys/types.h>

#include <string>

struct SReadyLine {
    bool ready = false;   // a whole first line arrived
    std::string line;     // that line, without its end
    std::string rest;     // what was read after it
    std::string error;    // when not ready: what went wrong, and what was printed
    bool reaped = false;  // the process ended and has been waited for (its id is free)
};

// Reads the first line the process `pid` writes to `fd` (its standard
// output), for at most 60 s times the tests' slowness factor. A process that
// ends or closes its output first is reported at once. `what` names what
// was waited for ("the FTP server's \"PORT <n>\" line"); `errorFile`, when
// not empty, is the file its standard error goes to, quoted in the message.
SReadyLine WaitForReadyLine(int fd, pid_t pid, const std::string& what, const std::string& errorFile = "");
