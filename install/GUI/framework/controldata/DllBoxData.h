// DllBoxData: the list data that a list-provider library gives (a list of TYPE CUSTOM, with the
// template's FILENAME, FUNCTION and FUNCTIONPARMS).
//
// The library is an outside shared library, loaded when the data is made and kept until the data
// goes. Its exports, both with C linkage:
// - "SetupDebugLog" (optional): void (const char* path). Called once, right after loading, with
//   the full path of the debug log file; the text lives for the call only.
// - the list function, named by the template: std::vector<CStdStr>* (std::vector<CStdStr>*
//   parameters). It gets a copy of the data's parameters and gives its list, or null. The
//   library owns the list it gives; it is read at once and never freed here. The library must be
//   built with this program's compiler and standard library, as the vectors cross between them.
//
// A library path without a drive or a leading backslash (a bare name, or one with a folder,
// "sub\list.dll") is taken in the program's folder (SystemPath::kWorkingFolder), never the
// current folder, and loaded by that full path.
//
// Filling: the data always fills in the background (NeedsThread), showing the "ListBoxSearching"
// text meanwhile; the list function then runs on the fill thread (on the GUI thread for a combo
// box, which fills at once). Each fill replaces the items with the function's texts, each with its
// language references (%key%) resolved; the texts are the provider's, so a list shows them
// without resolving script references. The parameters are copied when the fill starts; set them
// (SetParameters) only while no fill runs.
//
// Failures are logged once, when the data is made: a library that does not load or lacks the
// list function leaves the data empty, and every fill does nothing.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "framework/controldata/BoxData.h"
#include "platform/Library.h"

class DllBoxData : public BoxData {
  public:
    // The list function of a provider library.
    using ListFunction = std::vector<CStdStr>* (*)(std::vector<CStdStr>* parameters);
    // Its optional SetupDebugLog export.
    using SetupDebugLogFunction = void (*)(const char* debugLogPath);

    // Loads the library, calls its SetupDebugLog and finds the list function (see above). Once
    // the library is loaded, the parameter text is split at "|" (empty fields count) and each
    // field resolved by the script extension (ScriptControl::ResolveScriptString), also when the
    // list function is missing.
    DllBoxData(const PathObject& library, const CStdStr& functionName,
               const CStdStr& parameterText);
    // Frees the library.
    ~DllBoxData() override;

    // Replaces the items with the list function's texts; nothing when the library or the
    // function is missing. A null list leaves no item and is logged.
    void Fill() override;
    // The parameters become copies of those given.
    void SetParameters(const std::vector<CStdStr>& parameters) override;

    const std::vector<CStdStr>& GetParameters() const { return parameters_; }
    // Whether the library and its list function were found.
    bool IsLoaded() const { return listFunction_ != nullptr; }

    // The full path the library is loaded from (see above).
    static CStdStr LibraryPath(const PathObject& library);

  private:
    struct LibraryFree {
        void operator()(void* module) const { platform::FreeLibrary(module); }
    };

    std::unique_ptr<void, LibraryFree> library_;
    ListFunction listFunction_ = nullptr;
    std::vector<CStdStr> parameters_;
};
