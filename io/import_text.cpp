/*
 * Presents a file's text as one string_view, over a read-only mapping for a regular file and over
 * owned_ otherwise. load sets the view. doneBefore then drops mapped pages from the front as the
 * caller advances, and the destructor unmaps.
 */
#include "io/import_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace meridock {

ImportText::~ImportText() {
    if (mapped_) ::munmap(mapped_, mappedLength_);
}

bool ImportText::load(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        size_t length = size_t(info.st_size);
        // mmap rejects a zero length, so an empty file succeeds without a mapping. A mapping
        // outlives the close of its descriptor.
        void* mapped = length ? ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
        ::close(fd);
        if (length == 0) return true;
        if (mapped == MAP_FAILED) return false;
        ::madvise(mapped, length, MADV_SEQUENTIAL);
        mapped_ = mapped;
        mappedLength_ = length;
        view_ = std::string_view(static_cast<const char*>(mapped), length);
        return true;
    }
    ::close(fd);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    owned_ = text.str();
    view_ = owned_;
    return true;
}

void ImportText::doneBefore(size_t offset) {
    if (!mapped_) return;
    size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // Rounds down to keep the page that holds offset: with 4096-byte pages, 10000 gives 8192.
    size_t upTo = offset / page * page;
    if (upTo <= released_) return;
    ::madvise(static_cast<char*>(mapped_) + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
}

}  // namespace meridock
