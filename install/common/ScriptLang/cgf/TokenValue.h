// TokenValue: a CGF value. An entry of the driver's symbol table (a variable, a constant or a
// script function) and also the result of evaluating an expression.
//
// The kind is a token number (CGFToken): 0 none yet, kTokenFnct a script function, kTokenVar a
// variable without value, kTokenNumVar a 32-bit integer, kTokenStrVar a text. A value never owns
// its text: a string value points into the driver's string pool (CGFControl::PoolString), which
// keeps the text unchanged until the driver is destroyed, and copies share the pointer. Only the
// member of the current kind is meaningful; the others are cleared when the kind changes.
#pragma once

#include "cgf/CGFToken.h"
#include "cgf/ScriptFunction.h"
#include "core/CStdStr.h"

class TokenValue {
  public:
    // Kind 0, no value, empty name, output-argument flag 0.
    TokenValue() = default;
    explicit TokenValue(const CStdStr& name) : name_(name) {}
    virtual ~TokenValue() = default;
    TokenValue(const TokenValue&) = default;
    TokenValue& operator=(const TokenValue&) = default;

    int GetKind() const { return kind_; }
    // The name as spelled when the symbol was entered; empty for values that are no symbols.
    const CStdStr& GetName() const { return name_; }

    // kTokenNumVar with the integer.
    void SetNumber(int number);
    // kTokenStrVar with the pooled text. NOTE: the pointer must come from the driver's pool (or
    // otherwise outlive every copy of this value).
    void SetString(const CStdStr* pooled);
    // kTokenFnct with the handler.
    void SetFunction(ScriptFunction handler);
    // kTokenVar: a variable without value.
    void SetNoValue();

    // The integer of a kTokenNumVar; 0 for any other kind.
    int GetNumber() const { return number_; }
    // The pooled text of a kTokenStrVar; null for any other kind.
    const CStdStr* GetString() const { return text_; }
    // The handler of a kTokenFnct; null for any other kind.
    ScriptFunction GetFunction() const { return function_; }

    // 1 when the value was produced for a `ref` argument, else 0.
    int GetOutputArg() const { return outputArg_; }
    void SetOutputArg(int flag) { outputArg_ = flag; }

    // Takes the other's name and, by its kind: kTokenVar makes this kTokenVar, kTokenNumVar and
    // kTokenStrVar take its value; any other kind leaves kind and value unchanged. The
    // output-argument flag stays.
    void Assign(const TokenValue& other);

  private:
    void clearValue();

    int kind_ = 0;
    int number_ = 0;
    const CStdStr* text_ = nullptr;
    ScriptFunction function_ = nullptr;
    CStdStr name_;
    int outputArg_ = 0;
};
