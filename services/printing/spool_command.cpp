#include "services/printing/spool_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace meridock {
namespace {

// Error output kept: enough for a first line; the rest is read and dropped.
constexpr size_t kErrorOutputKept = 4096;

std::string firstLine(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return {};
    size_t to = text.find_first_of("\r\n", from);
    std::string line = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
}

// A command that stops reading must not end this program.
class SigpipeIgnored {
public:
    SigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~SigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

}  // namespace

SpoolOutcome runSpoolCommand(const std::string& command, std::string_view job) {
    int input[2], errors[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return {false, std::strerror(errno)};
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        int error = errno;
        ::close(input[0]);
        ::close(input[1]);
        return {false, std::strerror(error)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(input[1]);
        ::close(errors[0]);
        return {false, std::strerror(spawned)};
    }

    // The job goes in while the error output comes out, so that a command
    // that writes much of it before reading on is never left waiting.
    SigpipeIgnored sigpipe;
    ::fcntl(input[1], F_SETFL, O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    std::string errorOutput;
    size_t sent = 0;
    bool tookAll = job.empty();
    int toCommand = input[1], fromCommand = errors[0];
    if (tookAll) {
        ::close(toCommand);
        toCommand = -1;
    }
    // Once the command has ended, what it left in its error output is read
    // and nothing more is waited for: a program it left running in the
    // background may hold the pipes open for ever.
    int result = 0;
    bool ended = false;
    auto readErrors = [&] {
        char buffer[1024];
        ssize_t n = ::read(fromCommand, buffer, sizeof buffer);
        if (n > 0 && errorOutput.size() < kErrorOutputKept) errorOutput.append(buffer, size_t(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(fromCommand);
            fromCommand = -1;
        }
        return n > 0;
    };
    constexpr int kLookAgainMs = 100;
    while (toCommand >= 0 || fromCommand >= 0) {
        if (!ended && ::waitpid(child, &result, WNOHANG) == child) ended = true;
        if (ended) {
            while (fromCommand >= 0 && readErrors()) {
            }
            break;
        }
        pollfd ends[2] = {{toCommand, POLLOUT, 0}, {fromCommand, POLLIN, 0}};
        if (::poll(ends, 2, kLookAgainMs) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (toCommand >= 0 && ends[0].revents != 0) {
            ssize_t n = ::write(toCommand, job.data() + sent, job.size() - sent);
            if (n > 0) sent += size_t(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == job.size()) {
                tookAll = sent == job.size();
                ::close(toCommand);
                toCommand = -1;
            }
        }
        if (fromCommand >= 0 && ends[1].revents != 0) readErrors();
    }
    if (toCommand >= 0) ::close(toCommand);
    if (fromCommand >= 0) ::close(fromCommand);
    while (!ended && ::waitpid(child, &result, 0) < 0 && errno == EINTR) {
    }

    bool exitedWell = WIFEXITED(result) && WEXITSTATUS(result) == 0;
    if (exitedWell && tookAll) return {true, {}};
    std::string problem = firstLine(errorOutput);
    if (problem.empty()) {
        if (WIFSIGNALED(result))
            problem = "ended by signal " + std::to_string(WTERMSIG(result));
        else if (!exitedWell)
            problem = "ended with exit code " + std::to_string(WEXITSTATUS(result));
        else
            problem = "did not read the whole job";
    }
    return {false, problem};
}

}  // namespace meridock
