#include "framework/ControlTemplate.h"

#include <algorithm>
#include <utility>

#include "platform/AsciiText.h"

const ControlTemplate* ControlTemplateList::Find(const CStdStr& name) const {
    const auto found =
        std::find_if(controls_.begin(), controls_.end(), [&](const ControlTemplate& control) {
            return platform::EqualIgnoringCase(control.name, name);
        });
    return found != controls_.end() ? &*found : nullptr;
}

ControlTemplate* ControlTemplateList::Find(const CStdStr& name) {
    return const_cast<ControlTemplate*>(std::as_const(*this).Find(name));
}
