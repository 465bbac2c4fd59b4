// CifDefine: the define set of one component file.
//
// Every value of a component file may name defines as $name$. The defines are the entries of the
// file's "Defines" section, the standard defines taken from the running system and product.ini
// (WINDOWS_DIR, SYSTEM_DIR, LANGUAGE, OEM, PRODUCT_KEY, OS_ARCH, ...), and the component defines
// CURRENT_COMP (the component's name) and INSTALL_DIR (the component's install folder, unless the
// "Defines" section gives one that does not depend on the component).
//
// A raw "Defines" value has one of three forms (getDefine):
// - "%Section.Key%" as a whole: the message text of the current language, commas escaped "\,";
// - "<Function,arg,...>": a define function (ReadReg, ReadIni, ReadIsf, ReadFileVer, ReadEnv,
//   ExistFile, GetPrinterInfo, ExistReg, SetLabel, GetToken, ShortName, VerifyHostName,
//   GetLanguageDir), whose arguments have their references resolved first;
// - any other text: a string define, whose $name$ references are replaced left to right and then
//   its %Section.Key% message references (resolveStrDefine).
//
// The set evaluates the entries once, when it is made, and keeps every value that does not depend
// on the component. A define that meets a component define while no component is known evaluates
// to the marker "MUTABLE_DEF"; it is not kept, and every lookup evaluates it again for the
// component asked about. A define that cannot be evaluated stays unset (logged); the other entries
// and the standard defines are kept. A reference that cannot be resolved never becomes an empty
// text: in a section value it stays as written, in a string define it makes that define fail.
// A value put into a text is not scanned again, a define that refers to itself (directly or
// through others) fails, and nesting is bounded by kMaxDepth.
//
// A component text names the component as the component factory does: "<path>#<name>", or a
// dotted path whose last part is the name ("Tools.Utility").
//
// Owned by its CifFile, which hands a pointer to each section. Used on the caller's thread only.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/CStdStr.h"
#include "core/IniSection.h"

class IniFile;

class CifDefine {
  public:
    // The value of a define that depends on the component, evaluated without one.
    static constexpr char kMutableMarker[] = "MUTABLE_DEF";
    // How deep define evaluations may nest.
    static constexpr int kMaxDepth = 32;

    // Copies the raw entries (name to raw value), keeps the install script (not owned; may be
    // null) and evaluates the entries (evaluateDefines).
    CifDefine(const NameValueMap& rawEntries, const IniFile* script);
    ~CifDefine();
    CifDefine(const CifDefine&) = delete;
    CifDefine& operator=(const CifDefine&) = delete;

    // The value of a reference ("$NAME$") for a component: a stored define, else GetMutableDefine.
    bool Lookup(const CStdStr& component, const CStdStr& reference, CStdStr& value);
    // The value of a name the stored defines lack (dollar signs and blanks at its ends are
    // trimmed) for a component: a "Defines" entry evaluated for the component's name;
    // CURRENT_COMP; INSTALL_DIR searched in the install script; or the value of that name in the
    // install script's section of the component. False when none of these knows the name.
    bool GetMutableDefine(const CStdStr& component, const CStdStr& name, CStdStr& value);
    // The value of a built-in name: a system variable, OEM, PRODUCT_KEY or, outside component
    // mode, INSTALL_DIR (evaluated for the component given). False for any other name.
    bool resolveName(const CStdStr& name, CStdStr& value, const CStdStr& component = {});
    // Replaces the $name$ and then the %Section.Key% references of a string define or of one
    // define-function argument, for the component (empty: none known). The text becomes the
    // marker when a reference depends on the component and none is known. False (logged) when a
    // reference cannot be resolved.
    bool resolveStrDefine(CStdStr& text, const CStdStr& component);
    // True for CURRENT_COMP and, in component mode, INSTALL_DIR (dollar signs and blanks at the
    // ends of the name ignored, case ignored).
    bool isComponentDefine(const CStdStr& name) const;
    // Evaluates a raw "Defines" value (see above) for the component; on success the value holds
    // the result, which is the marker when it depends on a component and none was given. False
    // (logged) when it cannot be evaluated; the value is then to be discarded.
    bool getDefine(CStdStr& value, const CStdStr& component);
    // Runs the define function of the name (ignoring case) with the fields as they are given,
    // each one a field whole (a comma in a field does not split it), for the component (empty:
    // none known). The fields are resolved as the fields of a "<Function,...>" value are. The
    // value is the function's result; empty when the function fails before it gives one. False
    // when it fails (logged by the function) and for a name that is no define function
    // ("CifDefine::CallFunction: no define function <name>.").
    bool CallFunction(const CStdStr& name, std::vector<CStdStr> fields, CStdStr& value,
                      const CStdStr& component = {});

    // Evaluates every entry and stores the values that do not depend on the component, then the
    // standard defines. False when an entry failed (the others are stored all the same).
    bool evaluateDefines();
    // Sets "$NAME$" of each standard define to its value (resolveName), replacing an entry of the
    // same name.
    void loadStandardDefines(NameValueMap& fixed);

    // True for the marker, ignoring case.
    static bool IsMarker(const CStdStr& value);
    // The path (before the last "#") and the name (after the last "#", else the last dotted part
    // of the path) of a component text.
    static void SplitComponent(const CStdStr& component, CStdStr& path, CStdStr& name);

    // True when no install script was given; INSTALL_DIR is then the default folder.
    bool HasNoScript() const { return noScript_; }
    // True while INSTALL_DIR is a component define.
    bool IsComponentMode() const { return componentMode_; }

  private:
    using Arguments = std::vector<CStdStr>;
    using Function = bool (CifDefine::*)(Arguments& args, CStdStr& value, const CStdStr& component);
    struct FunctionEntry {
        const char* name;
        Function function;
    };
    static const FunctionEntry kFunctions[];
    // The define function of the name (ignoring case); null when there is none.
    static const FunctionEntry* findFunction(const CStdStr& name);

    // getDefine of the raw value of the named entry, refused when that entry is being evaluated
    // already (a define that refers to itself).
    bool evaluateEntry(const CStdStr& name, CStdStr& value, const CStdStr& component);
    // INSTALL_DIR for a component path: InstallDir of the install script's sections named by the
    // path's dotted parts (last first), then of "Install", then program files with the product key.
    CStdStr searchInstallDir(const CStdStr& path) const;

    // Define functions: args are the arguments without the function name; value holds the call
    // text on entry.
    bool readReg(Arguments& args, CStdStr& value, const CStdStr& component);
    bool readIni(Arguments& args, CStdStr& value, const CStdStr& component);
    bool readIsf(Arguments& args, CStdStr& value, const CStdStr& component);
    bool readFileVer(Arguments& args, CStdStr& value, const CStdStr& component);
    bool readEnv(Arguments& args, CStdStr& value, const CStdStr& component);
    bool existFile(Arguments& args, CStdStr& value, const CStdStr& component);
    bool getPrinterInfo(Arguments& args, CStdStr& value, const CStdStr& component);
    bool existReg(Arguments& args, CStdStr& value, const CStdStr& component);
    bool setLabel(Arguments& args, CStdStr& value, const CStdStr& component);
    bool getToken(Arguments& args, CStdStr& value, const CStdStr& component);
    bool shortName(Arguments& args, CStdStr& value, const CStdStr& component);
    bool verifyHostName(Arguments& args, CStdStr& value, const CStdStr& component);
    bool getLanguageDir(Arguments& args, CStdStr& value, const CStdStr& component);

    // resolveStrDefine of the arguments at the indices, in order; false at the first failure.
    bool resolveArguments(Arguments& args, std::initializer_list<size_t> indices,
                          const CStdStr& component);

    NameValueMap fixed_;
    NameValueMap raw_;
    const IniFile* script_;
    bool noScript_;
    bool componentMode_ = true;
    // The entries being evaluated, innermost last.
    std::vector<CStdStr> evaluating_;
    int depth_ = 0;
};
