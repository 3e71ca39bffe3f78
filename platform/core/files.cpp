/*
 * Reads and writes whole files through POSIX calls, and turns sizes and raw bytes into text fit
 * for messages. Reading opens the file first, checks type and size on the open descriptor, then
 * counts the bytes again as they arrive. Failure comes back as an empty optional or false, with
 * the reason in error if the caller passed one; an empty file is a success that yields an empty
 * string.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Closes the descriptor whichever way readWholeFile returns. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::string* error,
                                         std::size_t maxBytes) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = "cannot read " + file.string() + ": " + why;
    return std::nullopt;
  };
  auto tooLarge = [&] { return fail("it is larger than the limit of " + byteSizeText(maxBytes)); };
  // Non-blocking so that opening a FIFO does not wait for a writer; the type check follows on
  // the open file itself, so nothing can be swapped in between.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    std::string kind = kindOf(st.st_mode);
    // The fallback kind already says "not a regular file", so only named kinds get the suffix, as
    // in "it is a FIFO, not a regular file".
    return fail("it is " + kind + (kind.starts_with("not") ? "" : ", not a regular file"));
  }
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  // Non-blocking mode was needed only for the open, so the reads below go back to waiting for
  // data.
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    // Files under /proc say they have no size and may give more than it says.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  auto fail = [&](int code) {
    if (error) *error = "cannot write " + file.string() + ": " + std::strerror(code);
    return false;
  };
  // An existing file loses its old content here, before the first byte is written.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may accept fewer bytes than offered, so done advances by what was taken and the loop
    // offers the rest.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The code is copied before close can overwrite errno; a write of zero bytes sets none, so
      // EIO takes its place.
      int code = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(code);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0) return fail(errno);
  return true;
}

void stripByteOrderMark(std::string& text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

// Picks a unit only when it divides evenly, which keeps the text exact: 2097152 gives "2 MB", but
// 1536 gives "1536 bytes".
std::string byteSizeText(std::size_t bytes) {
  constexpr std::size_t kb = 1024, mb = kb * 1024;
  if (bytes >= mb && bytes % mb == 0) return std::to_string(bytes / mb) + " MB";
  if (bytes >= kb && bytes % kb == 0) return std::to_string(bytes / kb) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::string printable(std::string_view text, std::size_t maxChars) {
  std::string out;
  const std::size_t n = std::min(text.size(), maxChars);
  out.reserve(n + 3);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  if (text.size() > maxChars) out += "...";
  return out;
}

}  // namespace platform
