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
    // The references expanded within the outermost running Resolve.
    int expansions = 0;
    // Whether the outermost running Resolve has logged a reference it left unresolved.
    bool reported = false;
};

thread_local Nesting t_nesting;

class CallScope {
  public:
    explicit CallScope(Nesting& nesting) : nesting_(nesting) {
        if (nesting_.calls++ == 0) {
            nesting_.reported = false;
            nesting_.expansions = 0;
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

static_assert(Resolver::kMaxDepth == 16 && Resolver::kMaxExpansions == 4096 &&
                  Resolver::kMaxLength == 65536,
              "the log texts below name the bounds");

// Why the reference may not be expanded now; null when it may.
const char* Refusal(const Nesting& nesting, const std::type_info& resolver, const CStdStr& name) {
    if (static_cast<int>(nesting.expanding.size()) >= Resolver::kMaxDepth) {
        return " lies deeper than 16 nested references; left unresolved.";
    }
    if (nesting.expansions >= Resolver::kMaxExpansions) {
        return " is one reference more than 4096 in one text; left unresolved.";
    }
    for (const Expansion& expansion : nesting.expanding) {
        if (*expansion.resolver == resolver &&
            CompareIgnoreCase(expansion.name.c_str(), name.c_str()) == 0) {
            return " refers back to itself; left unresolved.";
        }
    }
    return nullptr;
}

// The length of the text once every occurrence of the reference is replaced by the value.
size_t ReplacedLength(const CStdStr& text, const CStdStr& reference, const CStdStr& value) {
    size_t count = 0;
    for (size_t at = text.find(reference); at != CStdStr::npos;
         at = text.find(reference, at + reference.size())) {
        ++count;
    }
    return text.size() - count * reference.size() + count * value.size();
}

// Writes the log line of the first reference that the outermost running Resolve leaves as
// written.
void Report(Nesting& nesting, const CStdStr& reference, const char* refusal) {
    if (!nesting.reported) {
        nesting.reported = true;
        GetDebugLog() << "Resolver::Resolve: " << reference << refusal << std::endl;
    }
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
            Report(nesting, reference, refusal);
            continue;
        }
        ++nesting.expansions;
        const ExpansionScope expansion(nesting, self, name);
        const CStdStr value = Lookup(name);
        if (value.empty()) {
            continue;
        }
        const CStdStr resolved = Resolve(value);
        if (ReplacedLength(result, reference, resolved) > kMaxLength) {
            Report(nesting, reference,
                   " would make the text longer than 65536 characters; "
                   "left unresolved.");
            continue;
        }
        result.Replace(reference.c_str(), resolved.c_str());
    }
    return SystemPath::ResolveVariables(result);
}

CStdStr Resolver::Lookup(const CStdStr& name) {
    return NlsFile::GetString(name);
}
