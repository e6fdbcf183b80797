// Write locks of data files: an open file description's lock on a range far
// past any file's end, whose length says who holds it; a folder's lock
// while the file is not there yet.
#include "console/records/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "console/records/failure.h"
#include "console/records/record_file.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The lock stands on bytes no data file reaches; its length is kLockSpan
// plus the holder's number, so that a program refused can ask who holds it.
constexpr off_t kLockAt = off_t{1} << 40;
constexpr off_t kLockSpan = 8;

// The folder of a file not there yet, locked while one writer makes it.
// One lock per folder in this program, shared by every file it makes there
// (the two files of a pair made together).
struct FolderLock {
  std::string key;
  LockFd fd;
};

std::string key_of(const fs::path& p) {
  std::error_code ec;
  return fs::absolute(p, ec).lexically_normal().string();
}

template <typename T>
std::shared_ptr<T> find_held(std::vector<std::weak_ptr<T>>& held, const std::string& key) {
  std::erase_if(held, [](const std::weak_ptr<T>& w) { return w.expired(); });
  for (const std::weak_ptr<T>& w : held) {
    std::shared_ptr<T> s = w.lock();
    if (s && s->key == key) return s;
  }
  return nullptr;
}

std::vector<std::weak_ptr<FolderLock>>& held_folders() {
  static std::vector<std::weak_ptr<FolderLock>> held;
  return held;
}

enum class Got { Locked, Busy, NoLocks };

Got lock_file(int fd, Holder holder, Holder& other) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockAt;
  fl.l_len = kLockSpan + static_cast<off_t>(holder);
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Got::Locked;
  if (errno != EAGAIN && errno != EACCES) return Got::NoLocks;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kLockAt;
  probe.l_len = kLockSpan + 8;
  other = Holder::Program;
  if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
    const off_t code = probe.l_len - kLockSpan;
    if (code == static_cast<off_t>(Holder::Correction)) other = Holder::Correction;
    if (code == static_cast<off_t>(Holder::Qvdata)) other = Holder::Qvdata;
  }
  return Got::Busy;
}

ConsoleError in_use(std::string_view name, Holder holder) {
  const Cause cause = holder == Holder::Correction ? Cause::HeldByCorrection
                      : holder == Holder::Qvdata   ? Cause::HeldByQvdata
                                                   : Cause::Other;
  return ConsoleError(Failure::InUse, std::string(name), cause);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file opened only to be locked: the lock of a write wants it open to
// write. Nothing when it cannot be (the write then says why itself).
int open_to_lock(const fs::path& file) {
  for (int flags : {O_RDWR, O_WRONLY}) {
    const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
  }
  return -1;
}

}  // namespace

struct WriteLock::State {
  std::string key;  // the file the data file's name leads to
  Holder holder = Holder::Program;
  LockFd file;                         // the locked file
  std::shared_ptr<FolderLock> folder;  // while the file is not there
};

void LockFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {
std::vector<std::weak_ptr<WriteLock::State>>& held_files() {
  static std::vector<std::weak_ptr<WriteLock::State>> held;
  return held;
}

// The folder's lock, shared with this program's other makers of files
// there; null when another program holds it, or when the folder gives no
// locks (`busy` says which).
std::shared_ptr<FolderLock> lock_folder(const fs::path& folder, bool& busy) {
  busy = false;
  const std::string key = key_of(folder);
  if (auto held = find_held(held_folders(), key)) return held;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    busy = errno == EWOULDBLOCK;
    ::close(fd);
    return nullptr;
  }
  auto lock = std::make_shared<FolderLock>();
  lock->key = key;
  lock->fd = LockFd(fd);
  held_folders().push_back(lock);
  return lock;
}

// The lock, or null where the file system gives none; throws InUse.
std::shared_ptr<WriteLock::State> take_lock(const fs::path& dir, std::string_view name,
                                            Holder holder) {
  const fs::path file = data_file_target(dir, name);
  const std::string key = key_of(file);
  if (auto held = find_held(held_files(), key)) return held;
  auto state = std::make_shared<WriteLock::State>();
  state->key = key;
  state->holder = holder;
  // A name replaced between the lock and the look again is locked anew: a
  // few replacements in a row at most, each a writer that finished.
  for (int attempt = 0; attempt < 16; ++attempt) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return nullptr;  // no data file: the write refuses it
      const int fd = open_to_lock(file);
      if (fd < 0) return nullptr;
      Holder other = Holder::Program;
      const Got got = lock_file(fd, holder, other);
      struct stat locked {};
      struct stat now {};
      if (got != Got::Locked || ::fstat(fd, &locked) != 0 || ::stat(file.c_str(), &now) != 0 ||
          !same_file(locked, now)) {
        ::close(fd);
        if (got == Got::Busy) throw in_use(name, other);
        if (got == Got::NoLocks) return nullptr;
        continue;  // replaced meanwhile: the new file is the one to lock
      }
      state->file = LockFd(fd);
      held_files().push_back(state);
      return state;
    }
    if (errno != ENOENT) return nullptr;
    bool busy = false;
    std::shared_ptr<FolderLock> folder =
        lock_folder(file.parent_path().empty() ? "." : file.parent_path(), busy);
    if (busy) throw ConsoleError(Failure::InUse, std::string(name), Cause::FolderBusy);
    if (!folder) return nullptr;
    if (::stat(file.c_str(), &st) == 0) continue;  // made meanwhile: lock the file
    state->folder = std::move(folder);
    held_files().push_back(state);
    return state;
  }
  throw in_use(name, Holder::Program);
}
}  // namespace

WriteLock WriteLock::take(const fs::path& dir, std::string_view name, Holder holder) {
  return WriteLock(take_lock(dir, name, holder));
}

WriteLock WriteLock::try_take(const fs::path& dir, std::string_view name, bool& taken_elsewhere) {
  taken_elsewhere = false;
  try {
    return WriteLock(take_lock(dir, name, Holder::Program));
  } catch (const ConsoleError& e) {
    taken_elsewhere = e.failure() == Failure::InUse;
    return WriteLock();
  }
}

LockFd WriteLock::lock_made_file(int fd, std::string_view name) const {
  if (!state_ || fd < 0) return LockFd();
  LockFd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!own) return LockFd();
  Holder other = Holder::Program;
  const Got got = lock_file(own.get(), state_->holder, other);
  if (got == Got::Locked) return own;
  if (got == Got::Busy) throw in_use(name, other);
  return LockFd();
}

void WriteLock::now_file(LockFd locked) {
  if (!state_ || !locked) return;
  state_->file = std::move(locked);
  state_->folder.reset();
}

}  // namespace qv
