/*
 * Gives a fuzzing process one temporary folder that stands for a Windows machine, and clears the
 * library's state between inputs. Instance builds the single object on first use, and root_ is
 * filled only once the folder exists, so an empty root_ is the sign of failure that BeginInput and
 * the destructor test. WriteInput does not build the machine itself, so BeginInput has to come
 * first.
 */
#include "FuzzMachine.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "core/DebugLog.h"
#include "core/DebugLogger.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "platform/Machine.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace fuzz {

void Require(bool condition, std::string_view what, const std::string& detail) {
    if (!condition) {
        // A string_view need not end in a null, so its length is passed as the precision.
        std::fprintf(stderr, "fuzz target: %.*s\n%s\n", static_cast<int>(what.size()), what.data(),
                     detail.c_str());
        std::abort();
    }
}

FuzzMachine::FuzzMachine() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so pattern holds the
    // real folder name afterwards.
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vantrel-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(("FuzzMachine: mkdtemp " + pattern).c_str());
        return;
    }
    root_ = pattern;
    platform::Machine::UseFolder(root_);
}

FuzzMachine::~FuzzMachine() {
    if (!root_.empty()) {
        platform::ResetForTests();
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

FuzzMachine& FuzzMachine::Instance() {
    // Built once per process, so a failed mkdtemp is not retried and every later BeginInput
    // returns false.
    static FuzzMachine machine;
    return machine;
}

const std::filesystem::path& FuzzMachine::Root() {
    return Instance().root_;
}

bool FuzzMachine::BeginInput() {
    if (Instance().root_.empty()) {
        return false;
    }
    DebugLog::ResetForTests();
    DebugLogger::ResetForTests();
    NlsFile::ResetForTests();
    ProductIni::ResetForTests();
    DriversIni::ResetForTests();
    FileOp::ResetForTests();
    UninstallLog::ResetForTests();
    SystemPath::ResetForTests();
    // Must follow the SystemPath reset, which drops the paths set before.
    SystemPath::SetWorkingDir(kWorkingDir);
    return true;
}

bool FuzzMachine::WriteInput(std::string_view windowsPath, const uint8_t* data, size_t size) {
    const std::filesystem::path host = platform::HostPath(windowsPath);
    if (host.empty()) {
        return false;
    }
    // Not tested here: if the folder is missing, the stream fails to open and the result below is
    // false.
    std::error_code error;
    std::filesystem::create_directories(host.parent_path(), error);
    std::ofstream stream(host, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a late write error shows up in fail() only after this.
    stream.close();
    return !stream.fail();
}

}  // namespace fuzz
