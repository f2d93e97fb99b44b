#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace meridock {

// The lister's terminal: keys from standard input, output to standard output.
// While it lives, a terminal on standard input neither echoes nor edits lines
// (so typed keys never land on the listing, and CTRL+C is a key like any
// other); it is put back as it was found on destruction and when a signal
// ends the program.
class Terminal {
  public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Waits for one key. The rest of a key that sends several bytes (a
    // function key's escape sequence) is read with it, so that it does not
    // count as the next key. Standard input that is not a terminal never
    // makes it wait: a byte already there is taken, and the listing goes on.
    void waitForKey();

    // Writes all of the text to standard output.
    static void write(std::string_view text);

  private:
    bool isTerminal_ = false;
};

// The bytes available to this user on the file system that holds the path,
// 0 when it cannot be asked. Never wraps: the largest 64-bit number at most.
uint64_t freeSpace(const std::filesystem::path& path);

}  // namespace meridock
