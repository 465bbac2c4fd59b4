// InfStaging: what the driver and device factories share to stage the files of an INF install
// section: the files its CopyFiles lines name, and where the driver package holds each of them.
//
// Files: every "CopyFiles" line of the section counts, in line order. Each line is split at ","
// (leading blanks skipped; quotes have no special meaning). A token beginning with "@" names one
// file (the "@" signs and blanks after them removed); any other token names a file-list section
// whose every line (its name; the whole line when it has no "=") is a copy-list line
// "destination[,source[,temporary[,flags]]]" (InfCopyList). A name that is not a plain file name
// is refused and logged there, so a package cannot stage files outside the staging folder.
//
// Sources: a file's candidate folders come from pairs of a SourceDisksFiles section (the file's
// line: disk number, sub-folder, size) and a SourceDisksNames section (the disk's line: its fourth
// field is the disk's path below the INF's folder). Each pair whose disk line is there gives one
// candidate: the INF's folder, plus the disk path and the file's sub-folder, both resolved by the
// caller's resolver. A disk path or sub-folder that holds ".." gives no candidate (logged). The
// file is looked for in each candidate under its name, then under its compressed name.
//
// Pure functions over an INF model and the file system; one thread at a time per INF.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/PathObject.h"
#include "printing/InfCopyList.h"

// One candidate folder of a file's source, and the resolved disk path that led to it (empty when
// the disk line gave none).
struct SourceCandidate {
    PathObject folder;
    CStdStr diskPath;
};

class InfStaging {
  public:
    // Resolves the %strings% of a text (the INF's own, or a factory's table).
    using Resolve = std::function<CStdStr(const CStdStr&)>;
    // A files section and a disk-names section, looked up together.
    using SectionPair = std::pair<CStdStr, CStdStr>;

    // The copy-list entries of every CopyFiles line of the section, in order; empty when the INF
    // has no such section or the section no CopyFiles key. Refused lines are left out.
    static std::vector<CopyListEntry> CopyFilesEntries(const IniFile& inf, const CStdStr& section);

    // For each platform suffix X in order: (SourceDisksFiles X, SourceDisksNames X),
    // (SourceDisksFiles X, SourceDisksNames), (SourceDisksFiles, SourceDisksNames X); then, last,
    // (SourceDisksFiles, SourceDisksNames).
    static std::vector<SectionPair> SourcePairs(const std::vector<CStdStr>& suffixes);

    // Appends the candidate that the pair gives for the file, if any (see above).
    static void AddSourceDir(const IniFile& inf, const CStdStr& file, const SectionPair& pair,
                             const Resolve& resolve, std::vector<SourceCandidate>& candidates);

    // Looks for the file in the candidates of the pairs, in order; in each under its name, then
    // under CompressedName. True with the path found and the candidate's disk path; false, logged
    // "getFileSource: Driver file not found: <file>", with both untouched.
    static bool FindSource(const IniFile& inf, const CStdStr& file,
                           const std::vector<SectionPair>& pairs, const Resolve& resolve,
                           PathObject& source, CStdStr& diskPath);
};
