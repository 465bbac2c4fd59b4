#include "core/Resolver.h"

#include <typeinfo>
#include <vector>

#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"

namespace {

// A reference being expanded: the resolver's type (whose lookup gives the value) and the name.
struct Expansion {
    const std::type_info* resolver;
    CStdStr name;
};

// The Resolve calls of one thread that are running inside one another.
struct Nesting {
    std::vector<Expansion> expanding;
    int calls = 0;
    // Whether the outermost running Resolve has logged a reference it left unresolved.
    bool reported = false;
};

thread_local Nesting t_nesting;

class CallScope {
  public:
    explicit CallScope(Nesting& nesting) : nesting_(nesting) {
        if (nesting_.calls++ == 0) {
            nesting_.reported = false;
        }
    }
    ~CallScope() { --nesting_.calls; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    Nesting& nesting_;
};

class ExpansionScope {
  public:
    ExpansionScope(Nesting& nesting, const std::type_info& resolver, const CStdStr& name)
        : nesting_(nesting) {
        nesting_.expanding.push_back({&resolver, name});
    }
    ~ExpansionScope() { nesting_.expanding.pop_back(); }
    ExpansionScope(const ExpansionScope&) = delete;
    ExpansionScope& operator=(const ExpansionScope&) = delete;

  private:
    Nesting& nesting_;
};

static_assert(Resolver::kMaxDepth == 16, "the log text below names the bound");

// Why the reference may not be expanded now; null when it may.
const char* Refusal(const Nesting& nesting, const std::type_info& resolver, const CStdStr& name) {
    if (static_cast<int>(nesting.expanding.size()) >= Resolver::kMaxDepth) {
        return " lies deeper than 16 nested references; left unresolved.";
    }
    for (const Expansion& expansion : nesting.expanding) {
        if (*expansion.resolver == resolver &&
            CompareIgnoreCase(expansion.name.c_str(), name.c_str()) == 0) {
            return " refers back to itself; left unresolved.";
        }
    }
    return nullptr;
}

}  // namespace

CStdStr Resolver::Resolve(const CStdStr& text) {
    Nesting& nesting = t_nesting;
    const CallScope call(nesting);
    const std::type_info& self = typeid(*this);

    CStdStr result = text;
    int scan = 0;
    for (;;) {
        const int open = text.Find('%', scan);
        if (open < 0) {
            break;
        }
        const int close = text.Find('%', open + 1);
        if (close < 0) {
            break;
        }
        scan = close + 1;
        const CStdStr name = text.Mid(open + 1, close - open - 1);
        const CStdStr reference = "%" + name + "%";

        if (const char* refusal = Refusal(nesting, self, name)) {
            if (!nesting.reported) {
                nesting.reported = true;
                GetDebugLog() << "Resolver::Resolve: " << reference << refusal << std::endl;
            }
            continue;
        }
        const ExpansionScope expansion(nesting, self, name);
        const CStdStr value = Lookup(name);
        if (!value.empty()) {
            const CStdStr resolved = Resolve(value);
            result.Replace(reference.c_str(), resolved.c_str());
        }
    }
    return SystemPath::ResolveVariables(result);
}

CStdStr Resolver::Lookup(const CStdStr& name) {
    return NlsFile::GetString(name);
}
