#include "platform/KillSwitch.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::atomic<uint64_t> changes{0};

// The thread's open groups, and whether a change was made inside them.
thread_local int groupDepth = 0;
thread_local bool changedInGroup = false;

// Writes the count at exit, for a process that the switch did not end.
void ReportChanges() {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "vantrel: %llu machine changes\n",
                                     static_cast<unsigned long long>(changes.load()));
    if (length > 0 && ::write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
        return;  // nobody to tell
    }
}

// The switch's N, 0 when it is off.
uint64_t ReadSwitch() {
    const char* text = std::getenv("VANTREL_KILL_AFTER_CHANGES");
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    const unsigned long long limit = std::strtoull(text, &end, 10);
    if (*end != '\0' || *text == '-') {
        return 0;
    }
    if (limit > 0) {
        std::atexit(&ReportChanges);
    }
    return limit;
}

}  // namespace

void CountMachineChange() {
    static const uint64_t limit = ReadSwitch();
    if (limit == 0) {
        return;
    }
    if (groupDepth > 0) {
        changedInGroup = true;
        return;
    }
    if (changes.fetch_add(1, std::memory_order_relaxed) + 1 == limit) {
        std::raise(SIGKILL);
    }
}

MachineChangeGroup::MachineChangeGroup() {
    ++groupDepth;
}

MachineChangeGroup::~MachineChangeGroup() {
    if (--groupDepth == 0 && changedInGroup) {
        changedInGroup = false;
        CountMachineChange();
    }
}

}  // namespace platform
