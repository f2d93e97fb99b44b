#include "services/files/file_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace meridock {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// The holds of this process, by file.
std::mutex& holdsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<FileId, std::weak_ptr<SessionHold>>& holds() {
    static std::map<FileId, std::weak_ptr<SessionHold>> map;
    return map;
}

}  // namespace

bool namesOpenFile(const std::filesystem::path& path, int fd, struct stat* opened) {
    struct stat info {}, named {};
    if (::fstat(fd, &info) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    if (opened) *opened = info;
    return info.st_dev == named.st_dev && info.st_ino == named.st_ino;
}

SessionHold::~SessionHold() {
    std::lock_guard lock(holdsMutex());
    auto found = holds().find({device_, inode_});
    if (found != holds().end() && found->second.expired()) holds().erase(found);
    ::close(fd_);
}

FileStatus SessionHold::take(const std::filesystem::path& path, std::shared_ptr<SessionHold>& hold) {
    std::lock_guard lock(holdsMutex());
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0) {
        auto found = holds().find({named.st_dev, named.st_ino});
        if (found != holds().end() && (hold = found->second.lock())) return status::kSuccess;
    }
    // A repair renames a new file into place: the lock must be on the file
    // that the name gives once the lock is held.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return errno == EACCES ? status::kIoError : status::kDamaged;
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? status::kLocked : status::kIoError;
        }
        struct stat info {};
        if (!namesOpenFile(path, fd, &info)) {
            ::close(fd);
            continue;
        }
        hold.reset(new SessionHold(fd, info.st_dev, info.st_ino));
        holds()[{info.st_dev, info.st_ino}] = hold;
        return status::kSuccess;
    }
    return status::kLocked;
}

bool fileInUse(const std::filesystem::path& path) {
    {
        std::lock_guard lock(holdsMutex());
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) return false;
        auto found = holds().find({named.st_dev, named.st_ino});
        if (found != holds().end() && !found->second.expired()) return true;
    }
    RepairHold probe(path);
    return !probe.held();
}

RepairHold::RepairHold(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RepairHold::~RepairHold() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace meridock
