// Fuzz target of the line-keeping INI editor: any bytes as an INI-syntax file of another program
// (ANSI, or UTF-16LE with its byte-order mark), loaded, given a value, merged into a copy of
// itself, saved and loaded again. The value set must read back from the saved file.
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/IniLines.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\input.ini";
constexpr char kSavedPath[] = "C:\\Fuzz\\saved.ini";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    IniLines lines;
    if (lines.Load(CStdStr(kInputPath)) != IniLines::LoadResult::kLoaded) {
        return 0;
    }
    CStdStr value;
    (void)lines.HasSection(CStdStr("General"));
    (void)lines.GetValue(CStdStr("General"), CStdStr("Name"), value);
    lines.SetValue(CStdStr("Fuzz"), CStdStr("Key"), CStdStr("set value"));
    lines.AddLine(CStdStr("Fuzz"), CStdStr("added line"));
    IniLines merged;
    merged.MergeFrom(lines);
    if (!lines.Save(CStdStr(kSavedPath))) {
        return 0;
    }
    IniLines again;
    fuzz::Require(again.Load(CStdStr(kSavedPath)) == IniLines::LoadResult::kLoaded,
                  "IniLines::Load of the saved file failed");
    fuzz::Require(again.GetValue(CStdStr("Fuzz"), CStdStr("Key"), value) && value == "set value",
                  "IniLines: the value set did not read back", value);
    return 0;
}
