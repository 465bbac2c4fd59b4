/*
 * Decides whether a set of conditions fits the names that hold for the running system.
 * SplitConditions cuts a comma-separated text into conditions, GetConditionNames supplies the
 * names, and MatchConditions compares the two, treating system names and other labels as separate
 * groups.
 */
#include "script/MatchConditions.h"

#include "core/OSInfo.h"
#include "core/Tokenizer.h"

namespace {

constexpr const char* kOsNames[] = {
    "95", "98",    "ME",       "NT",       "2K",    "XP",      "XPSP2", "2K3SP1", "X64",
    "9X", "NT_XP", "NT_VISTA", "2K_VISTA", "VISTA", "VISTA64", "XPX64", "2K3X64",
};

bool IsOsName(const CStdStr& condition) {
    for (const char* name : kOsNames) {
        if (CompareIgnoreCase(condition.c_str(), name) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool MatchConditions(const std::vector<CStdStr>& conditions, const std::vector<CStdStr>& names) {
    bool hasOsName = false;
    bool osHit = false;
    bool hasLabel = false;
    bool labelHit = false;
    for (const CStdStr& condition : conditions) {
        const bool osName = IsOsName(condition);
        bool hit = false;
        for (const CStdStr& name : names) {
            // System names ignore case, but a label must match exactly, so "true" does not match
            // "TRUE".
            if (osName ? CompareIgnoreCase(condition.c_str(), name.c_str()) == 0
                       : condition == name) {
                hit = true;
                break;
            }
        }
        if (osName) {
            hasOsName = true;
            osHit = osHit || hit;
        } else {
            hasLabel = true;
            labelHit = labelHit || hit;
        }
    }
    // A group without conditions passes, so an empty list matches. "XP,2K,TRUE" needs TRUE and at
    // least one of XP and 2K.
    return (!hasOsName || osHit) && (!hasLabel || labelHit);
}

std::vector<CStdStr> SplitConditions(const CStdStr& list) {
    std::vector<CStdStr> conditions;
    Tokenizer(list.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(conditions);
    // The tokenizer flag covers leading blanks; a trailing one would make "XP " differ from "XP".
    for (CStdStr& condition : conditions) {
        condition.TrimRight();
    }
    return conditions;
}

std::vector<CStdStr> GetConditionNames() {
    std::vector<CStdStr> names{"TRUE"};
    OSInfo().GetPlatformNames(names);
    return names;
}
