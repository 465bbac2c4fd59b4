// Resolver: replaces the keys written between percent signs in a text by their values.
//
// Resolve scans the text given for pairs of "%" from left to right; for each pair the name
// between them is looked up (Lookup), and when the lookup gives a value, that value, itself
// resolved, replaces every occurrence of "%name%" in the result. A name without a value keeps its
// reference as written, percent signs included. Percent signs pair in the order they stand, so a
// lone "%" before a reference takes the reference's opening "%" as its partner and that reference
// stays unresolved. Last, the system variables written between dollar signs are replaced
// (SystemPath::ResolveVariables).
//
// References inside values are expanded inside one another at most 16 deep, and a name is not
// expanded again inside its own expansion: a reference that leads back to a name being expanded
// (a message that refers to itself, directly or through others), or that lies deeper than 16,
// stays as written. The first such reference within one outermost Resolve writes one debug-log
// line "Resolver::Resolve: ...".
//
// The work of one outermost Resolve is bounded as well, so that a message file whose values
// refer to one another many times over cannot make a text grow without end: at most
// kMaxExpansions references are expanded, and a reference whose value would make the text longer
// than kMaxLength characters is not replaced. Such a reference stays as written and is reported
// like the others.
//
// The base lookup is NlsFile::GetString (the messages of the loaded language); derived resolvers
// supply their own (strings of a driver INF). A resolver holds no data. The nesting state is
// kept per thread, so threads may resolve at the same time as far as their lookups allow.
#pragma once

#include "core/CStdStr.h"

class Resolver {
  public:
    Resolver() = default;
    virtual ~Resolver() = default;
    Resolver(const Resolver&) = default;
    Resolver& operator=(const Resolver&) = default;

    // The text with its %references% and $variables$ replaced (see above).
    CStdStr Resolve(const CStdStr& text);

    // The replacement of a name; empty when the name has none. The base gives
    // NlsFile::GetString(name).
    virtual CStdStr Lookup(const CStdStr& name);

    // How deep references inside values are expanded.
    static constexpr int kMaxDepth = 16;
    // How many references one outermost Resolve expands, at any depth.
    static constexpr int kMaxExpansions = 4096;
    // How long a text may grow by replacing references.
    static constexpr size_t kMaxLength = 65536;
};
