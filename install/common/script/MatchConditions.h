// MatchConditions: the test of a condition list, the bracketed list of OS names and labels in
// front of an action line or an entry name of a component file ("[XP,VISTA]", "[TRUE]",
// "[2K_XP,LEGACY_PORT]").
//
// A condition is an OS name when it is one of "95", "98", "ME", "NT", "2K", "XP", "XPSP2",
// "2K3SP1", "X64", "9X", "NT_XP", "NT_VISTA", "2K_VISTA", "VISTA", "VISTA64", "XPX64" and
// "2K3X64" (ignoring case); any other text is a label. The available names are "TRUE", the
// platform names of the running system and the labels that the component's external requirements
// have set. An OS name is a hit when it equals an available name ignoring case; a label only when
// it equals one exactly. The list holds when every group that has members (OS names, labels) has
// a hit: the conditions of one group are alternatives.
//
// Runs on the caller's thread; nothing is logged.
#pragma once

#include <vector>

#include "core/CStdStr.h"

// True when the conditions hold against the available names; true for no conditions.
bool MatchConditions(const std::vector<CStdStr>& conditions, const std::vector<CStdStr>& names);

// The conditions of a condition list (the text between the brackets): split at ",", blanks
// before each condition skipped and after it dropped.
std::vector<CStdStr> SplitConditions(const CStdStr& list);

// "TRUE" followed by the platform names of the running system (OSInfo::GetPlatformNames).
std::vector<CStdStr> GetConditionNames();
