// Opening a local file for reading, and why it cannot be opened, in the
// words the programs show the user.
#pragma once

#include <string>

namespace cadenzo::platform {

enum class FileProblem { kNone, kNoSuchFile, kNotRegularFile, kUnreadable };

struct FileCheck {
  FileProblem problem = FileProblem::kNone;
  int error = 0;  // kUnreadable: the errno the system gave
};

// Opens a regular file read-only (close-on-exec) and returns its descriptor,
// or -1 with why filled. The type is looked at before the open, so a FIFO or
// device is never opened (opening one can block or act on the device).
int openRegularFile(const std::string& path, FileCheck& why);

// "no such file", "not a regular file", "cannot be read: <the system's
// reason>"; empty for kNone.
std::string fileProblemText(const FileCheck& check);

}  // namespace cadenzo::platform
