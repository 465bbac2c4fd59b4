/*
 * Each setter empties all three payload members before writing the kind and its own payload, so no
 * value of an earlier kind can linger; Assign goes through the same setters.
 */
#include "cgf/TokenValue.h"

void TokenValue::clearValue() {
    number_ = 0;
    text_ = nullptr;
    function_ = nullptr;
}

void TokenValue::SetNumber(int number) {
    clearValue();
    kind_ = kTokenNumVar;
    number_ = number;
}

void TokenValue::SetString(const CStdStr* pooled) {
    clearValue();
    kind_ = kTokenStrVar;
    text_ = pooled;
}

void TokenValue::SetFunction(ScriptFunction handler) {
    clearValue();
    kind_ = kTokenFnct;
    function_ = handler;
}

void TokenValue::SetNoValue() {
    clearValue();
    kind_ = kTokenVar;
}

void TokenValue::Assign(const TokenValue& other) {
    switch (other.kind_) {
        case kTokenVar:
            SetNoValue();
            break;
        case kTokenNumVar:
            // The payload is passed by value, so assigning a value to itself survives the clearing
            // inside the setter.
            SetNumber(other.number_);
            break;
        case kTokenStrVar:
            SetString(other.text_);
            break;
        default:
            break;
    }
    name_ = other.name_;
}
