#pragma once
// Runs a piece of a test in a child process with a time limit, so that a
// crash or a hang is reported as one instead of ending or stopping the test
// program. What the child returns (a screen, a count) comes back as text.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace meridock::testing {

struct ChildRun {
    bool finished = false;  // ended by itself within the time
    int signal = 0;         // the signal that ended it, 0 if none
    int exitCode = -1;
    std::string result;     // what the child's function gave
    bool ok() const { return finished && signal == 0 && exitCode == 0; }
    std::string describe() const {
        if (!finished) return "did not end in time (a hang)";
        if (signal) return "ended by signal " + std::to_string(signal) + " (a crash)";
        return "exit code " + std::to_string(exitCode);
    }
};

inline ChildRun runInChild(const std::function<std::string()>& work,
                           std::chrono::seconds limit = std::chrono::seconds(30)) {
    ChildRun run;
    int pipes[2];
    if (pipe(pipes) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        std::string result = work();
        for (size_t at = 0; at < result.size();) {
            ssize_t n = write(pipes[1], result.data() + at, result.size() - at);
            if (n <= 0) _exit(6);
            at += size_t(n);
        }
        _exit(0);
    }
    close(pipes[1]);
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    char buffer[4096];
    for (;;) {
        pollfd in{pipes[0], POLLIN, 0};
        if (poll(&in, 1, 20) > 0) {
            ssize_t n = read(pipes[0], buffer, sizeof buffer);
            if (n > 0) run.result.append(buffer, size_t(n));
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            run.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
    }
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) run.result.append(buffer, size_t(n));
    close(pipes[0]);
    if (run.finished && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (run.finished && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace meridock::testing
