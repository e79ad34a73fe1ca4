#include "platform/file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cadenzo::platform {
namespace {

FileCheck problemOf(int error) {
  // A path through a file ("song.mp3/x") names nothing either.
  if (error == ENOENT || error == ENOTDIR) return {FileProblem::kNoSuchFile, 0};
  return {FileProblem::kUnreadable, error};
}

}  // namespace

int openRegularFile(const std::string& path, FileCheck& why) {
  why = FileCheck{};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    why = problemOf(errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    why.problem = FileProblem::kNotRegularFile;
    return -1;
  }
  // O_NONBLOCK: the path may have been replaced by a FIFO since the stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = problemOf(errno);
    return -1;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    why = problemOf(errno);
  } else if (!S_ISREG(opened.st_mode)) {
    why.problem = FileProblem::kNotRegularFile;
  }
  if (why.problem != FileProblem::kNone) {
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never block; the flag only mattered for the open.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string fileProblemText(const FileCheck& check) {
  switch (check.problem) {
    case FileProblem::kNone: return {};
    case FileProblem::kNoSuchFile: return "no such file";
    case FileProblem::kNotRegularFile: return "not a regular file";
    case FileProblem::kUnreadable: break;
  }
  return "cannot be read: " + std::system_category().message(check.error);
}

}  // namespace cadenzo::platform
