#pragma once
// A child in the background of its own pseudo-terminal, where the terminal
// refuses it any change of modes. The child, the leader of the terminal's
// session (as forkpty leaves it), hands the foreground to a helper process
// that only waits. The leader's process group counts as orphaned (its
// parent, the test, is outside the session), so the kernel answers its
// tcsetattr with EIO instead of stopping it with SIGTTOU; reading the modes
// still works.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

namespace meridock::testing {

struct BackgroundRun {
    bool finished = false;  // ended by itself within the time
    int exitCode = -1;      // -1 when it did not exit
    std::string shown;      // every byte the child wrote to the terminal
};

// Runs work in the child and ends the child with what work returns.
inline BackgroundRun runInTheBackgroundOfATerminal(
    const std::function<int()>& work, std::chrono::seconds limit = std::chrono::seconds(20)) {
    BackgroundRun run;
    int master = -1;
    winsize size{25, 80, 0, 0};
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return run;
    if (child == 0) {
        pid_t holder = fork();
        if (holder == 0) {
            // Holds the foreground until the session ends (SIGHUP) or a minute
            // has passed; the terminal is left to the child alone.
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
            close(STDERR_FILENO);
            signal(SIGHUP, SIG_DFL);
            alarm(60);
            for (;;) pause();
        }
        if (holder < 0 || setpgid(holder, holder) != 0 || tcsetpgrp(STDIN_FILENO, holder) != 0)
            std::_Exit(126);
        std::_Exit(work());
    }
    bool timedOut = false;
    auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        pollfd in{master, POLLIN, 0};
        if (poll(&in, 1, 50) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                run.shown.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // EIO: the terminal's last user is gone
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            timedOut = true;
            break;
        }
    }
    close(master);
    int status = 0;
    run.finished = waitpid(child, &status, 0) == child && !timedOut;
    if (run.finished && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace meridock::testing
