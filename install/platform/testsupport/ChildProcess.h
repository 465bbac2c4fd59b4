// A forked child process for tests that need a second process on the same machine folder.
//
// The child answers one-character requests with answer(request), each in turn, until the parent
// closes the request pipe; then it ends with status 0. Finish (or the destructor) closes the
// pipes and waits for the child, so a failed assertion in the parent never leaves a child behind.
#pragma once

#include <sys/types.h>

#include <functional>

namespace platform::testsupport {

class ChildProcess {
  public:
    explicit ChildProcess(std::function<char(char)> answer);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's answer to the request; 0 when it gave none.
    char Ask(char request);
    // Closes the pipes and waits for the child; true when it ended normally with status 0.
    bool Finish();

  private:
    pid_t pid_ = -1;
    int requests_ = -1;
    int answers_ = -1;
};

}  // namespace platform::testsupport
