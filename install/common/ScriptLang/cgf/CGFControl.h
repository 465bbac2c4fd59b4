// CGFControl: the CGF driver. It holds what a CGF script keeps between sections: the symbol table
// of variables, constants and script functions, the keyword table, the names of the GUI template
// elements, the string pool, and the scanner over the text of the section being read.
//
// Symbols: the table key is the name with the ASCII letters a to z upper-cased (other bytes stay),
// so names differing only in the case of ASCII letters are one symbol; the entry keeps the name as
// it was passed. Variables are global to all sections. Entering a name that exists replaces the
// table's entry; an entry taken out of the table (replaced, or dropped by ClearVariables) stays
// alive, unreachable by name, until the driver is destroyed, so that a tree or a value pointing
// at it never dangles. The driver owns every entry.
//
// String pool: texts that must outlive the operation that made them (string values of variables,
// literals and identifiers read by the scanner, values produced while evaluating). One copy of
// each distinct text is kept, unchanged, until the driver is destroyed; the pointers handed out
// stay valid that long. A text pooled as secret (a password, say) is a separate copy that the
// variables dump shows as "********"; a text that the secret test names shows as "****".
//
// Scanner: scan_begin joins the lines of a section without separator (the lines come trimmed, so
// the last word of a line and the first word of the next run together unless punctuation
// separates them); Scan/NextToken read one token each, tracing it in category 128 of the script
// log (DebugLogger). Blanks (code 32) separate tokens and "/* */" comments are skipped. A keyword
// or operator is recognised ignoring the case of ASCII letters, only when a character other than
// a letter or digit follows it (so `x==1` is '=' '=' and a keyword ending the text is a word).
// Numbers are decimal or hexadecimal (0x), never signed, clamped to 2147483647. A string literal
// is written in double quotes; a backslash drops itself and keeps the character after it (\" is a
// quote, \\ a backslash, \n the letter n); a backslash ending the body is dropped. A word is a
// letter followed by letters, digits and "_": a template element's name is an IDENTIFIER, any other
// word a symbol, entered as a variable without value when new. Every other byte is a token of its
// own, its code read unsigned (a byte above 127 is 128 to 255, which the parser rejects as
// unknown). An unclosed comment or literal logs an error and ends the section's input.
//
// Parse: scans, parses and runs one section with a new yy::CGFParser. The section's statements run
// once the whole section has been read; a syntax error logs one message and runs nothing. Every
// tree node made during a parse is registered here (AddExpression, AddStatement) and freed when
// that parse returns, whatever keep says, so a section parsed from inside a running one (a script
// function that runs a section) frees only its own nodes; the running section's scan text and
// position are restored afterwards. A tree nested deeper than kMaxNesting levels is not run.
// A parse started while kMaxSectionRuns parses run (a section that runs itself, directly or
// through others) is refused with one category-0 line, and every running section of its chain
// (StartChain) then ends at its next statement or loop turn, the chain's first one too; until
// that one has ended, a parse starts nothing. So a section that runs itself twice runs 200 times
// in all, not 2^200, and the sections around the chain go on.
//
// References: a text beginning with "#" (a control's value, a cell of a list) is resolved by the
// reference resolver that the window layer sets; without one it resolves to the empty text.
//
// Used by the GUI thread only. Parse may be re-entered from a script function that runs a section;
// the symbol table is shared with the running section.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cgf/CGFToken.h"
#include "cgf/ExprTree.h"
#include "cgf/ScriptDriver.h"
#include "cgf/ScriptFunction.h"
#include "cgf/StmtTree.h"
#include "cgf/TokenValue.h"
#include "core/CStdStr.h"

// The semantic value of a token: by token, the integer of kTokenNumber, the pooled text of
// kTokenIdentifier and kTokenStringLiteral, the symbol-table entry of kTokenFnct, kTokenVar,
// kTokenNumVar and kTokenStrVar; unset for keywords and single characters.
struct ScanValue {
    int number = 0;
    const CStdStr* text = nullptr;
    TokenValue* symbol = nullptr;
};

class CGFControl : public ScriptDriver {
  private:
    // Hashes any text like its characters, so that the pool is searched without a copy.
    struct PoolHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>()(text);
        }
    };
    using Pool = std::unordered_set<CStdStr, PoolHash, std::equal_to<>>;

  public:
    using SymbolTable = std::map<CStdStr, std::unique_ptr<TokenValue>>;

    // An empty driver. Initialize calls the registrars, in the given order, to learn the script
    // functions; a name that several give keeps the handler of the first.
    explicit CGFControl(std::vector<ScriptRegistrar> registrars = {});
    ~CGFControl() override;
    CGFControl(const CGFControl&) = delete;
    CGFControl& operator=(const CGFControl&) = delete;

    // ---- ScriptDriver ----

    // Appends the names when the driver holds none yet; otherwise changes nothing. True.
    bool SetControlNames(const std::vector<CStdStr>& names) override;
    // Drops every variable and constant (functions stay), enters each (name, value) as a string
    // variable in map order, then the constants (TRUE, FALSE, EMPTY, NULL, SUCCESS, FAILURE,
    // ID_YES, ID_NO, ID_CANCEL, ID_OK, IMAGE_STATE_*; a variable of the same name is replaced).
    // On the first call it then enters the registrars' functions in name order (a function
    // replaces a variable of its name); later calls keep the functions, and a variable named like
    // a function is not entered. Fills the keyword table when it is empty. True.
    bool Initialize(const std::map<CStdStr, CStdStr>& variables) override;
    // Parses and runs the section (see the top of this file). keep changes nothing: every parse
    // frees exactly the nodes it made. The fault is the first message of the scanner (at the
    // unclosed literal or comment) or of the parser (at the token read last); nothing for a run
    // refused for its nesting.
    std::optional<ParseFault> Parse(const std::vector<CStdStr>& lines, bool keep) override;
    void StartChain() override { startsChain_ = true; }
    void SetReferenceResolver(ReferenceResolver resolver) override {
        resolver_ = std::move(resolver);
    }
    // Set by the script control once Initialize has run; nothing here reads it.
    void SetInitialized(bool initialized) override { initialized_ = initialized; }

    // ---- Symbol table ----

    // A new kTokenStrVar entry whose value is a pooled copy of the text.
    TokenValue* AddStringVar(const CStdStr& name, const CStdStr& value);
    // A new kTokenNumVar entry.
    TokenValue* AddConstant(const CStdStr& name, int value);
    // A new kTokenFnct entry.
    TokenValue* AddFunction(const CStdStr& name, ScriptFunction handler);
    // A new kTokenVar entry without value.
    TokenValue* AddVariable(const CStdStr& name);
    // The entry of the name (any case of ASCII letters); null when there is none.
    TokenValue* FindSymbol(const CStdStr& name) const;
    // Takes every kTokenVar, kTokenNumVar and kTokenStrVar entry out of the table; functions stay.
    void ClearVariables();
    // The table, by upper-cased name.
    const SymbolTable& GetSymbols() const { return symbols_; }

    // The key of a name in the symbol table: ASCII a to z upper-cased, other bytes unchanged.
    static CStdStr SymbolKey(std::string_view name);

    // ---- String pool ----

    // The pooled copy of the text: the one already there, or a new one.
    const CStdStr* PoolString(std::string_view text);
    // The same for a secret text, kept apart from the plain texts.
    const CStdStr* PoolSecretString(std::string_view text);
    // Whether the pointer is a secret text of this pool.
    bool IsSecret(const CStdStr* pooled) const;
    // The number of texts pooled (plain and secret).
    size_t GetPoolSize() const { return pool_.size() + secretPool_.size(); }

    // ---- Scanner ----

    // Starts a section: the scan text becomes the lines joined without separator, the position
    // 0; dumps the variables and traces the text and its size (category 128).
    void scan_begin(const std::vector<CStdStr>& lines);
    // The parser's token operation: 0 at or beyond the end of the scan text, else Scan.
    int NextToken(ScanValue& value);
    // Reads one token from the scan position and moves past it; 0 at the end of the input.
    int Scan(ScanValue& value);
    const CStdStr& GetScanText() const { return scanText_; }
    size_t GetScanPosition() const { return scanPos_; }

    // ---- Tree nodes ----

    // Registers a node made by the parser; the driver owns it until the parse that made it ends.
    // Returns the node; null is ignored.
    ExprTree* AddExpression(std::unique_ptr<ExprTree> node);
    StmtTree* AddStatement(std::unique_ptr<StmtTree> node);
    // A registered string-literal node of a pooled copy of the text.
    ExprTree* MakeStringLiteral(std::string_view text);
    // Frees every registered node. NOTE: never while a section runs; Parse frees its own.
    void scan_end();
    // The number of registered nodes, both kinds.
    size_t GetNodeCount() const { return expressions_.size() + statements_.size(); }

    // ---- References ----

    const ReferenceResolver& GetReferenceResolver() const { return resolver_; }

    // ---- Secret arguments ----

    // What the script log shows for a secret text of the pool, and for a text that the secret
    // test names.
    static constexpr char kSecretShown[] = "********";
    static constexpr char kSecretArgumentShown[] = "****";

    // Tells whether a text is a secret that the script log must not show (a text that was the
    // value of a password box, say): the call trace and the variables dump write "****" in its
    // place. The handler of a call still gets the argument. The window layer sets it; without
    // one, no text is secret.
    using SecretTest = std::function<bool(const CStdStr& argument)>;
    void SetSecretTest(SecretTest test) { secretTest_ = std::move(test); }
    bool IsSecretArgument(const CStdStr& argument) const {
        return secretTest_ && secretTest_(argument);
    }
    // The text as the script log shows it: kSecretArgumentShown for a secret, else the text.
    const char* LogText(const CStdStr& text) const {
        return IsSecretArgument(text) ? kSecretArgumentShown : text.c_str();
    }

    // ---- Diagnostics ----

    // Logs kNestingTooDeep as Error does.
    void ReportNestingTooDeep();

    // Logs a scanner or parser message unchanged in category 0, from "CGFControl::Error"; the
    // first one of a parse is its fault, at the token read last.
    void Error(const CStdStr& message);
    // Writes the variables dump in category 128: every symbol but the functions, in the order of
    // the upper-cased names (selector: 0, the only dump there is).
    void showTokenValues(int selector);

    // ---- Other state ----

    const std::vector<CStdStr>& GetControlNames() const { return controlNames_; }
    // Keyword or operator text (lower case) to token number.
    const std::map<CStdStr, int>& GetKeywords() const { return keywords_; }
    bool IsInitialized() const { return initialized_; }
    // The parser's trace level: 0 (off) unless set.
    int GetDebugLevel() const { return debugLevel_; }
    void SetDebugLevel(int level) { debugLevel_ = level; }
    // Limits the turns of all `while` loops of a section, with the sections it runs, to the
    // number (0, the default: no limit); a loop whose turn exceeds it ends. For tests and fuzzing,
    // where a loop that never ends must not stop the run.
    void SetLoopTurnLimit(int turns) { loopTurnLimit_ = turns; }
    // Counts one turn of a loop; false when the limit is reached, or the running sections end,
    // and the loop must end.
    bool TakeLoopTurn();
    // Whether a refused section run ends the running sections of its chain (see the top of this
    // file): their statement lists stop.
    bool IsEndingSections() const { return endingSections_; }
    // Where the parser's trace goes: standard error unless set. The stream must outlive its use.
    void SetDebugStream(std::ostream* stream);

  private:
    // Puts the entry into the table under its name's key; an entry it replaces is retired.
    TokenValue* enter(std::unique_ptr<TokenValue> entry);
    void enterConstants();
    void enterFunctions();
    void fillKeywords();
    bool isControlName(std::string_view word) const;

    // The scanner's steps; each reads at scanPos_ and returns the token, or -1 when the
    // character at scanPos_ does not start its kind of token.
    int scanKeyword();
    int scanNumber(ScanValue& value);
    int scanStringLiteral(ScanValue& value);
    int scanWord(ScanValue& value);
    // Ends the input after a scanner error: logs it from "CGFControl::Scan", returns 0.
    int endInput(int line, const char* message);
    // Keeps the first fault of the running parse: where in the scan text, and its message.
    void recordFault(size_t position, const CStdStr& message);

    bool initialized_ = false;
    SymbolTable symbols_;
    // Entries taken out of the table; alive until the destructor.
    std::vector<std::unique_ptr<TokenValue>> retired_;
    std::map<CStdStr, int> keywords_;
    std::vector<CStdStr> controlNames_;
    std::set<CStdStr> controlKeys_;  // controlNames_ upper-cased, for the scanner
    Pool pool_;
    Pool secretPool_;
    CStdStr scanText_;
    size_t scanPos_ = 0;
    int debugLevel_ = 0;
    std::ostream* debugStream_;
    std::vector<std::unique_ptr<ExprTree>> expressions_;
    std::vector<std::unique_ptr<StmtTree>> statements_;
    ReferenceResolver resolver_;
    SecretTest secretTest_;
    int loopTurnLimit_ = 0;
    int loopTurns_ = 0;  // turns taken in the running section, since the outermost parse began
    int parseDepth_ = 0;
    bool endingSections_ = false;
    // Whether the next parse starts a chain, and the parse depth that the running chain's first
    // parse started at (0: the outermost parse's chain).
    bool startsChain_ = false;
    int chainStart_ = 0;
    // The first fault of the running parse: its position in the scan text, and its message.
    struct Fault {
        size_t position;
        CStdStr message;
    };
    std::optional<Fault> fault_;
    std::vector<ScriptRegistrar> registrars_;
    bool functionsEntered_ = false;
};
