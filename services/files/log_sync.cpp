#include "services/files/log_sync.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "services/files/file_hold.h"

namespace meridock {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The side file: these 64 bytes, and two one-byte lock ranges (they need no
// bytes of the file under them).
struct SharedLogSync::Counters {
    uint64_t magic;
    uint64_t committed;
    uint64_t synced;
    uint64_t spare[5];
};

namespace {

constexpr uint64_t kMagic = 0x31434e5953444d4dULL;  // "MMDSYNC1"
constexpr off_t kTurnByte = 0;  // the turn at syncing: exclusive
constexpr off_t kUseByte = 1;   // shared while a session uses the file; exclusive to remove it
// How long a session waits for the turn before it syncs on its own: longer
// than a sync takes even on a busy disk, short enough that a holder stopped
// at a terminal (^Z) slows the others' saves but stops none.
constexpr auto kTurnWait = std::chrono::milliseconds(50);
constexpr auto kTurnPoll = std::chrono::microseconds(20);

bool tryLock(int fd, short type, off_t byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The lock, if it comes before `deadline`.
bool lockBefore(int fd, short type, off_t byte, Clock::time_point deadline) {
    while (!tryLock(fd, type, byte)) {
        if (errno != EAGAIN && errno != EACCES) return false;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kTurnPoll);
    }
    return true;
}

template <class T>
std::atomic_ref<T> shared(T& value) {
    return std::atomic_ref<T>(value);
}

}  // namespace

fs::path SharedLogSync::sideFile(const fs::path& database) { return database.string() + "-sync"; }

std::unique_ptr<SharedLogSync> SharedLogSync::join(const fs::path& database, mode_t mode) {
    static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "the counters are shared between processes");
    const fs::path side = sideFile(database);
    // A file removed by the last session to leave, between our open and our
    // lock, is given up for the one made after it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(side.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) return nullptr;
        auto giveUp = [fd] {
            ::close(fd);
            return nullptr;
        };
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return giveUp();
        // Like the database's log: the database's permissions, whatever the umask.
        if (opened.st_size == 0 && (opened.st_mode & 0777) != mode) ::fchmod(fd, mode);
        if (!lockBefore(fd, F_RDLCK, kUseByte, Clock::now() + kTurnWait)) return giveUp();
        if (!namesOpenFile(side, fd)) {
            ::close(fd);
            continue;
        }
        // A file too short for the counters, or not one of ours, is written
        // afresh in a turn: the mapping never reaches past the end of the file.
        auto sound = [fd] {
            Counters found{};
            return ::pread(fd, &found, sizeof found, 0) == ssize_t(sizeof found) && found.magic == kMagic;
        };
        if (!sound()) {
            if (!lockBefore(fd, F_WRLCK, kTurnByte, Clock::now() + kTurnWait)) return giveUp();
            const Counters fresh{kMagic, 0, 0, {}};
            bool written = sound() || ::pwrite(fd, &fresh, sizeof fresh, 0) == ssize_t(sizeof fresh);
            tryLock(fd, F_UNLCK, kTurnByte);
            if (!written) return giveUp();
        }
        void* mapped = ::mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) return giveUp();
        return std::unique_ptr<SharedLogSync>(new SharedLogSync(fd, static_cast<Counters*>(mapped)));
    }
    return nullptr;
}

SharedLogSync::~SharedLogSync() {
    ::munmap(counters_, sizeof(Counters));
    ::close(fd_);
}

void SharedLogSync::removeIfUnused(const fs::path& database) {
    const fs::path side = sideFile(database);
    int fd = ::open(side.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    // Removed while no one can join it: one about to join finds it removed.
    if (tryLock(fd, F_WRLCK, kUseByte) && namesOpenFile(side, fd)) ::unlink(side.c_str());
    ::close(fd);
}

SharedLogSync::Ticket SharedLogSync::committed() { return {shared(counters_->committed).fetch_add(1) + 1}; }

// Counters that cannot be (synced beyond committed, a foreign mark) cover
// nothing.
bool SharedLogSync::covered(Ticket ticket) const {
    uint64_t synced = shared(counters_->synced).load();
    uint64_t committed = shared(counters_->committed).load();
    return shared(counters_->magic).load() == kMagic && synced <= committed && synced >= ticket.number;
}

int SharedLogSync::durable(Ticket ticket, const std::function<int()>& sync) {
    const auto deadline = Clock::now() + kTurnWait;
    for (;;) {
        if (covered(ticket)) return 0;
        if (tryLock(fd_, F_WRLCK, kTurnByte)) {
            if (covered(ticket)) {
                tryLock(fd_, F_UNLCK, kTurnByte);
                return 0;
            }
            // Every ticket up to `upTo` was taken before this sync begins.
            uint64_t upTo = shared(counters_->committed).load();
            int code = sync();
            if (code == 0) {
                shared(counters_->magic).store(kMagic);
                shared(counters_->synced).store(upTo);
            }
            tryLock(fd_, F_UNLCK, kTurnByte);
            return code;
        }
        if ((errno != EAGAIN && errno != EACCES) || Clock::now() >= deadline) return sync();
        std::this_thread::sleep_for(kTurnPoll);
    }
}

}  // namespace meridock
