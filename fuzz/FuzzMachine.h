// What the fuzz targets share: a machine folder of their own, and the library's process-wide
// state returned to its start before every input.
//
// A target calls FuzzMachine::BeginInput() first in LLVMFuzzerTestOneInput. The first call makes
// a fresh machine folder under $TMPDIR (default /tmp), makes it the local machine
// (Machine::UseFolder, which creates the default image) and sets the package's working folder;
// the folder is removed when the process ends normally (a crash leaves it for inspection). Every
// call drops what the previous input left in the library's singletons (debug log, messages,
// product and driver lists, paths, file operations, the engine's uninstall log), so that each
// input runs as in a fresh process and libFuzzer's leak check sees only what the input leaked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Ends the process as a finding (abort, so libFuzzer keeps the input) when the condition does not
// hold, after printing what failed and the detail.
void Require(bool condition, std::string_view what, const std::string& detail = {});

class FuzzMachine {
  public:
    // The package's working folder: its Config folder is C:\Pkg\Install\Config.
    static constexpr char kWorkingDir[] = "C:\\Pkg\\Install\\Win";

    // Prepares the machine (on the first call) and resets the library's state; false when the
    // machine folder cannot be made, in which case the target skips the input.
    static bool BeginInput();

    // Writes the input to the file at a Windows path of the machine, creating its folders;
    // false when it cannot be written.
    static bool WriteInput(std::string_view windowsPath, const uint8_t* data, size_t size);

    // The host folder of the machine (empty before BeginInput succeeded).
    static const std::filesystem::path& Root();

    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

  private:
    FuzzMachine();
    ~FuzzMachine();
    static FuzzMachine& Instance();

    std::filesystem::path root_;
};

}  // namespace fuzz
