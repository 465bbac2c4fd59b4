/*
 * Collects fields in call order and compares two lists position by position, so the order in which
 * a class adds its fields is part of the comparison.
 */
#include "actions/ActionEffect.h"

#include "core/PathObject.h"
#include "platform/AsciiText.h"

ActionEffect& ActionEffect::Name(std::string_view text) {
    fields_.push_back({Rule::kName, std::string(text), 0});
    return *this;
}

ActionEffect& ActionEffect::Path(const PathObject& path) {
    // Adds two fields, so the directory and the name are compared separately.
    return Name(path.GetDir()).Name(path.GetName());
}

ActionEffect& ActionEffect::Data(std::string_view text) {
    fields_.push_back({Rule::kData, std::string(text), 0});
    return *this;
}

ActionEffect& ActionEffect::Number(int64_t value) {
    fields_.push_back({Rule::kNumber, std::string(), value});
    return *this;
}

bool ActionEffect::Matches(const ActionEffect& other) const {
    // Equal sizes are also what makes indexing the other list in the loop valid.
    if (alwaysRuns_ || other.alwaysRuns_ || fields_.size() != other.fields_.size()) {
        return false;
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Field& mine = fields_[i];
        const Field& theirs = other.fields_[i];
        // The same text added once as Name and once as Data does not match, whatever it says.
        if (mine.rule != theirs.rule) {
            return false;
        }
        switch (mine.rule) {
            case Rule::kName:
                if (!platform::EqualIgnoringCase(mine.text, theirs.text)) {
                    return false;
                }
                break;
            case Rule::kData:
                if (mine.text != theirs.text) {
                    return false;
                }
                break;
            case Rule::kNumber:
                if (mine.number != theirs.number) {
                    return false;
                }
                break;
        }
    }
    return true;
}
