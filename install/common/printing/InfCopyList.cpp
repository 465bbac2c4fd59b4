/*
 * Reads one line of an INF file-copy list into its names and flags, refusing names that carry a
 * path, and derives the name of a file's compressed form.
 */
#include "printing/InfCopyList.h"

#include <cstdlib>
#include <ostream>
#include <vector>

#include "core/DebugLog.h"
#include "core/IniFile.h"

namespace InfCopyList {

bool IsPlainFileName(const CStdStr& name) {
    return !name.empty() && name.Find("..") < 0 && name.find_first_of("\\/:") == CStdStr::npos;
}

bool ParseLine(const CStdStr& line, CopyListEntry& entry) {
    std::vector<CStdStr> fields;
    int start = 0;
    for (;;) {
        const int comma = line.Find(',', start);
        CStdStr field = comma < 0 ? line.Mid(start) : line.Mid(start, comma - start);
        IniFile::TrimValue(field);
        fields.push_back(field);
        if (comma < 0) {
            break;
        }
        start = comma + 1;
    }
    // Pads short lines with empty fields and drops extra ones: "a.dll" alone gives itself as
    // source and flags 0.
    fields.resize(4);
    CopyListEntry parsed;
    parsed.destination = fields[0];
    parsed.source = fields[1].empty() ? fields[0] : fields[1];
    parsed.temporary = fields[2];
    // Base 0 takes decimal, 0x hexadecimal and leading-zero octal; text without a number gives 0.
    parsed.flags = static_cast<uint32_t>(std::strtoul(fields[3].c_str(), nullptr, 0));
    if (!IsPlainFileName(parsed.destination) || !IsPlainFileName(parsed.source) ||
        (!parsed.temporary.empty() && !IsPlainFileName(parsed.temporary))) {
        GetDebugLog() << "InfCopyList::ParseLine: refused file line " << line << std::endl;
        return false;
    }
    // Assigned only after the checks, so a refused line leaves the caller's entry unchanged.
    entry = parsed;
    return true;
}

// Examples: "readme" gives "readme._", "a.c" gives "a.c_" and "driver.dll" gives "driver.dl_".
CStdStr CompressedName(const CStdStr& file) {
    const int dot = file.ReverseFind('.');
    if (dot < 1) {
        return file + "._";
    }
    if (file.GetLength() - dot <= 3) {
        return file + "_";
    }
    return file.Left(file.GetLength() - 1) + "_";
}

}  // namespace InfCopyList
