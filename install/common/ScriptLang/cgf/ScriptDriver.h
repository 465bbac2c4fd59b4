// ScriptDriver: the interpreter behind the script control. The script control hands it the names
// of the GUI template elements, the application's start-up variables once, and the lines of each
// section to run; a section may be parsed from inside a running one (a script function that runs
// a section), with the same driver. The window layer gives it the resolver of the references to
// controls that scripts write ("#Name" and the like). Used by the GUI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/CStdStr.h"

class ScriptDriver {
  public:
    // The deepest block structure a section may hold, in either script generation; a deeper
    // section is not run.
    static constexpr int kMaxNesting = 1000;
    // The log line of a section refused for its nesting.
    static constexpr char kNestingTooDeep[] =
        "Section nested deeper than 1000 levels; it is not run.";
    // The most section runs that may be nested in one another: a section run from inside as many
    // running ones (a section that runs itself, directly or through others) is refused, and the
    // runs of its chain end (see StartChain).
    static constexpr int kMaxSectionRuns = 200;
    // The script-log line of that refusal (category 0).
    static constexpr char kSectionRunsTooDeep[] =
        "Section runs nested deeper than 200; the section is not run and the runs that led to "
        "it end.";

    // Resolves a reference text (beginning with "#") to the value it names; logs its own
    // problems and gives the empty text for them.
    using ReferenceResolver = std::function<CStdStr(const CStdStr& reference)>;

    // Why a section does not parse: the index, among the lines given, of the line where the
    // first fault was found, and the message the script log got for it.
    struct ParseFault {
        size_t line = 0;
        CStdStr message;
        bool operator==(const ParseFault&) const = default;
    };

    // Sets the names of the GUI template elements, which scripts write as identifiers. Only the
    // first non-empty list counts; later calls change nothing. True.
    virtual bool SetControlNames(const std::vector<CStdStr>& names) = 0;
    // Enters the start-up variables (name to string value) with the driver's constants and
    // functions. True.
    virtual bool Initialize(const std::map<CStdStr, CStdStr>& variables) = 0;
    // Parses and runs one section. keep: the nodes of sections still running are kept.
    // Problems are logged in the script log, whose switches may keep them out of the debug log;
    // a section that does not parse (a scanner or parser error, a nesting too deep) also gives
    // its first fault, so that the caller can say where the script is wrong. Nothing for a
    // section that parsed, also when it failed as it ran.
    virtual std::optional<ParseFault> Parse(const std::vector<CStdStr>& lines, bool keep) = 0;
    // Makes the next Parse the first run of a chain of section runs: the run that an event, a
    // page's Init or Load section or a close starts, where the runs that RunSection starts from
    // it, each inside the one before, are the rest of the chain. A run refused for the nesting
    // ends the runs of its chain, the first one too, and the runs around that one go on; the
    // outermost run starts a chain without being marked. A timer runs its section through
    // RunSection, unmarked: inside a box that a running section shows, its runs belong to that
    // section's chain.
    virtual void StartChain() = 0;
    // Sets the resolver of references; without one a reference resolves to the empty text.
    virtual void SetReferenceResolver(ReferenceResolver resolver) = 0;
    // Marks the driver as initialised by the script control (after Initialize).
    virtual void SetInitialized(bool initialized) = 0;
    virtual ~ScriptDriver() = default;
};
