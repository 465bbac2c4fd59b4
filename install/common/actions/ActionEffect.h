// ActionEffect: what an action does on the machine, as the list of the fields that decide it,
// each with the rule it compares by. Every action class describes itself through it
// (Action::DescribeEffect), and Action::IsEqual compares two descriptions, so that the rule of
// equality lives here and nowhere else:
//
//   Name    paths and names (files, folders, registry keys and value names, sections, services,
//           ports, variables): compared ignoring case, as Windows looks them up.
//   Data    what lands on the machine as written (registry, INI and variable values, text lines,
//           separators, arguments, messages), and names that are looked up exactly (a library's
//           export): compared byte for byte.
//   Number  operations, flags, numbers and settings read from the line: compared by value.
//
// A class describes only the fields that its operation reads, in a fixed order for each
// operation, with the operation first; a field that changes nothing on the machine is left out.
// A class whose every line must run (a wait that freezes its set, an installer package) says so
// with AlwaysRuns: such an action equals no other.
//
// A small value that owns copies of its texts; built and compared within one IsEqual call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PathObject;

class ActionEffect {
  public:
    ActionEffect& Name(std::string_view text);
    // The directory and the name part, each a Name.
    ActionEffect& Path(const PathObject& path);
    ActionEffect& Data(std::string_view text);
    ActionEffect& Number(int64_t value);
    // Every line of the class runs: the effect matches none, itself included.
    void AlwaysRuns() { alwaysRuns_ = true; }

    // True when both list the same fields, each equal by its rule, and neither always runs.
    bool Matches(const ActionEffect& other) const;

  private:
    enum class Rule { kName, kData, kNumber };
    struct Field {
        Rule rule;
        std::string text;
        int64_t number;
    };

    std::vector<Field> fields_;
    bool alwaysRuns_ = false;
};
