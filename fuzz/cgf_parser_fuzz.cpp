// Fuzz target of the CGF parser and evaluator: any bytes cut into lines at the line feeds (the
// lines of a section), parsed and run by a driver with a few script functions, two control names
// and a reference resolver, with the parser's trace written to a stream that discards it. The
// function Nest parses its first argument as a further section from inside the running one (up
// to three levels deep), as a script function that runs a section does; Out stores an output
// under every argument it gets. The loops of a section end after 1,000 turns in all, so that a
// loop that never ends cannot stop the run. Every parse must free the nodes it made.
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "CgfSectionInput.h"
#include "FuzzMachine.h"
#include "cgf/CGFControl.h"
#include "core/CStdStr.h"

namespace {

CGFControl* gDriver = nullptr;
int gNesting = 0;

int Nest(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>&) {
    if (args.empty() || gNesting >= 3) {
        return 1;
    }
    ++gNesting;
    const size_t nodes = gDriver->GetNodeCount();
    const CStdStr outerText = gDriver->GetScanText();
    const size_t outerPosition = gDriver->GetScanPosition();
    gDriver->Parse({args[0]}, false);
    fuzz::Require(gDriver->GetNodeCount() == nodes, "a nested parse frees only its own nodes");
    fuzz::Require(
        gDriver->GetScanText() == outerText && gDriver->GetScanPosition() == outerPosition,
        "a nested parse restores the running section's input");
    --gNesting;
    return 0;
}

int Out(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& out) {
    for (const CStdStr& arg : args) {
        out[arg] = arg + "!";
    }
    return 0;
}

int Fail(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>&) {
    return args.empty() ? 87 : 1;
}

bool RegisterFuzzFunctions(ScriptFunctionMap& functions) {
    functions.insert({"Nest", Nest});
    functions.insert({"Out", Out});
    functions.insert({"Fail", Fail});
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    CGFControl driver({RegisterFuzzFunctions});
    gDriver = &driver;
    gNesting = 0;
    driver.Initialize({{"Path", "C:\\a"}});
    driver.SetControlNames({"List", "Ok"});
    driver.SetLoopTurnLimit(1000);
    driver.SetReferenceResolver([](const CStdStr& reference) { return reference + "|value"; });
    std::ostream discard(nullptr);
    driver.SetDebugStream(&discard);
    driver.SetDebugLevel(1);

    driver.Parse(fuzz::SectionLines(data, size), false);
    fuzz::Require(driver.GetNodeCount() == 0, "a parse frees the nodes it made");
    gDriver = nullptr;
    return 0;
}
