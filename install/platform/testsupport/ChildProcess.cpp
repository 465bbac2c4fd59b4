/*
 * Runs a function in a forked child and talks to it over two pipes, one byte per request and one
 * per answer. Ask writes and then blocks until the answer comes. After a failed set-up pid_ is
 * negative, which makes Ask return 0 and Finish return false.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace platform::testsupport {

ChildProcess::ChildProcess(std::function<char(char)> answer) {
    int requests[2], answers[2];
    if (::pipe(requests) != 0) {
        return;
    }
    if (::pipe(answers) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        char request;
        // Returns 0 once the parent closes its end, which works only because the child closed its
        // own copy of the write end above.
        while (::read(requests[0], &request, 1) == 1) {
            char reply = answer(request);
            if (::write(answers[1], &reply, 1) != 1) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    if (pid_ < 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        return;
    }
    requests_ = requests[1];
    answers_ = answers[0];
}

ChildProcess::~ChildProcess() {
    Finish();
}

char ChildProcess::Ask(char request) {
    char reply = 0;
    if (pid_ <= 0 || ::write(requests_, &request, 1) != 1 || ::read(answers_, &reply, 1) != 1) {
        return 0;
    }
    return reply;
}

bool ChildProcess::Finish() {
    if (pid_ <= 0) {
        return false;
    }
    ::close(requests_);
    ::close(answers_);
    int status = 0;
    bool ok = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Makes a second call, such as the destructor's after an explicit Finish, return early instead
    // of closing the descriptors twice.
    pid_ = -1;
    return ok;
}

}  // namespace platform::testsupport
