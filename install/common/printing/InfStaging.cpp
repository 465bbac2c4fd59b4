/*
 * Turns the CopyFiles values of an INF section into copy-list entries, and finds where in the
 * driver package a given file lies. The search first turns every section pair into at most one
 * candidate folder and only then probes the disk, so the order of the pairs decides which copy
 * wins. Nothing is kept here between calls, but listing a section moves the cursor inside the
 * INF's own section object.
 */
#include "printing/InfStaging.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/Tokenizer.h"

namespace {

// The tokens of the text split at ",", leading blanks skipped, with or without quoted tokens.
std::vector<CStdStr> Split(const CStdStr& text, bool quotes) {
    std::vector<CStdStr> tokens;
    // Quotes matter for disk lines, where a quoted description may hold a comma; CopyFiles values
    // are split without them.
    const uint32_t flags = Tokenizer::kSkipLeadingSpace | (quotes ? Tokenizer::kQuotes : 0u);
    Tokenizer(text.c_str(), ',', flags).GetAllTokens(tokens);
    return tokens;
}

// Appends the parsed copy-list line when it is sound (ParseLine logs a refused one).
void AddEntry(const CStdStr& line, std::vector<CopyListEntry>& entries) {
    CopyListEntry entry;
    if (InfCopyList::ParseLine(line, entry)) {
        entries.push_back(entry);
    }
}

// Appends the resolved folder text to the candidate's folder; false (logged) for one that would
// climb out of the package with "..".
bool AppendResolved(const CStdStr& text, const InfStaging::Resolve& resolve, PathObject& folder,
                    CStdStr* resolved) {
    // The check reads the resolved text, because a %string% can itself expand to "..". A match
    // anywhere counts, so a folder named "a..b" is refused too.
    const CStdStr value = resolve(text);
    if (value.Find("..") >= 0) {
        GetDebugLog() << "InfStaging::AddSourceDir: refused source folder " << value << std::endl;
        return false;
    }
    folder.AppendDir(value);
    if (resolved != nullptr) {
        *resolved = value;
    }
    return true;
}

}  // namespace

std::vector<CopyListEntry> InfStaging::CopyFilesEntries(const IniFile& inf,
                                                        const CStdStr& section) {
    std::vector<CopyListEntry> entries;
    for (const CStdStr& value : inf.GetAllValues(section, "CopyFiles")) {
        for (CStdStr token : Split(value, false)) {
            if (!token.empty() && token[0] == '@') {
                // "@ @UI.INI" starts at the "U". A token of nothing but "@" signs and blanks
                // becomes an empty line, which ParseLine refuses and logs.
                const size_t start = token.find_first_not_of("@ \t");
                AddEntry(start == CStdStr::npos ? CStdStr() : CStdStr(token.Mid(start)), entries);
                continue;
            }
            IniSection* list = inf.GetSection(token);
            // First() also puts the cursor on the first line, where the loop below starts. A
            // missing or empty section adds nothing and is not logged.
            if (list == nullptr || !list->First()) {
                continue;
            }
            CStdStr name;
            CStdStr ignored;
            // Duplicates are kept: a file listed twice gives two entries, in line order.
            for (; list->GetCurrentValueWithDups(name, ignored); list->Next()) {
                AddEntry(name, entries);
            }
        }
    }
    return entries;
}

std::vector<InfStaging::SectionPair> InfStaging::SourcePairs(const std::vector<CStdStr>& suffixes) {
    const CStdStr files = "SourceDisksFiles";
    const CStdStr names = "SourceDisksNames";
    std::vector<SectionPair> pairs;
    for (const CStdStr& suffix : suffixes) {
        // Three pairs per suffix plus the undecorated one: one suffix gives 4 pairs, two give 7,
        // none gives 1.
        pairs.emplace_back(files + suffix, names + suffix);
        pairs.emplace_back(files + suffix, names);
        pairs.emplace_back(files, names + suffix);
    }
    pairs.emplace_back(files, names);
    return pairs;
}

void InfStaging::AddSourceDir(const IniFile& inf, const CStdStr& file, const SectionPair& pair,
                              const Resolve& resolve, std::vector<SourceCandidate>& candidates) {
    SourceCandidate candidate;
    candidate.folder = PathObject::FolderOf(inf.GetFileName());
    IniSection* filesSection = inf.GetSection(pair.first);
    CStdStr fileLine;
    if (filesSection == nullptr || !filesSection->GetValue(file, fileLine)) {
        return;
    }
    std::vector<CStdStr> fileFields = Split(fileLine, true);
    // Makes fields 0 and 1 readable for a short line such as "1", whose sub-folder is then empty.
    fileFields.resize(3);  // disk number, sub-folder, size
    const CStdStr diskLine = inf.GetValue(pair.second, fileFields[0]);
    if (diskLine.empty()) {
        return;
    }
    const std::vector<CStdStr> diskFields = Split(diskLine, true);
    // In 1="Disk 1",,,\d1 the path is field 3. With fewer fields, or an empty one, the candidate
    // stays at the INF's folder.
    if (diskFields.size() >= 4 && !diskFields[3].empty() &&
        !AppendResolved(diskFields[3], resolve, candidate.folder, &candidate.diskPath)) {
        return;
    }
    // The sub-folder goes below the disk path, so this step must follow the one above: \d2 and sub
    // give \d2\sub. It is not reported in diskPath, hence the null.
    if (!fileFields[1].empty() &&
        !AppendResolved(fileFields[1], resolve, candidate.folder, nullptr)) {
        return;
    }
    candidates.push_back(candidate);
}

bool InfStaging::FindSource(const IniFile& inf, const CStdStr& file,
                            const std::vector<SectionPair>& pairs, const Resolve& resolve,
                            PathObject& source, CStdStr& diskPath) {
    std::vector<SourceCandidate> candidates;
    for (const SectionPair& pair : pairs) {
        AddSourceDir(inf, file, pair, resolve, candidates);
    }
    for (const SourceCandidate& candidate : candidates) {
        // Both names are tried before the next folder, so a compressed copy in an earlier
        // candidate wins over a plain one in a later candidate.
        for (const CStdStr& name : {file, InfCopyList::CompressedName(file)}) {
            PathObject path = candidate.folder;
            path.SetName(name);
            if (FileOp::FileExists(path)) {
                source = path;
                diskPath = candidate.diskPath;
                return true;
            }
        }
    }
    GetDebugLog() << "getFileSource: Driver file not found: " << file << std::endl;
    return false;
}
