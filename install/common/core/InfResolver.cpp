/*
 * Looks keys up in a borrowed string table; a missing key, an empty value and a null table all
 * give empty text.
 */
#include "core/InfResolver.h"

CStdStr InfResolver::Lookup(const CStdStr& key) {
    return strings_ != nullptr ? LookupIn(*strings_, key) : CStdStr();
}

CStdStr InfResolver::LookupIn(const NameValueMap& strings, const CStdStr& key) {
    const auto found = strings.find(std::string_view(key));
    return found != strings.end() ? found->second : CStdStr();
}
