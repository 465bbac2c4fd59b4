// InfResolver: the %key% resolver over the string table of a driver INF.
//
// An INF's texts refer to its [Strings] sections as %key%. The resolver looks a key up in a
// string table whose keys are stored in lower case and compared ignoring case (NameValueMap); a
// key the table lacks has no value, so Resolver::Resolve leaves its reference as written. The
// table is only read.
//
// The same lookup serves the driver factory's resolver over the strings it gathered from a driver
// INF (DriverResolver): both are a resolver over such a table.
//
// The resolver does not own the table and must not outlive it; it is made on the stack for one
// resolution. Used by one thread at a time.
#pragma once

#include "core/CStdStr.h"
#include "core/IniSection.h"
#include "core/Resolver.h"

class InfResolver : public Resolver {
  public:
    // A resolver over the table, which must stay alive while the resolver is used.
    explicit InfResolver(const NameValueMap* strings) : strings_(strings) {}

    // The table's value for the key, compared ignoring case; empty when the table lacks the key
    // (or there is no table).
    CStdStr Lookup(const CStdStr& key) override;

    // The lookup itself, for any such table.
    static CStdStr LookupIn(const NameValueMap& strings, const CStdStr& key);

  private:
    const NameValueMap* strings_;
};
