/*
 * Keeps the one host pointer, null until set, and doesn't own it.
 */
#include "functions/ScriptHost.h"

namespace {

ScriptHost*& Current() {
    static ScriptHost* host = nullptr;
    return host;
}

}  // namespace

ScriptHost* ScriptHost::Get() {
    return Current();
}

void ScriptHost::Set(ScriptHost* host) {
    Current() = host;
}
