// WindowScripts: the behaviour scripts as the windows and controls reach them.
//
// The scripts sit above the windows: they make windows and act on controls, and the windows run
// their sections when events come. The windows and controls reach them through this interface,
// which the script control (ScriptControl) sets once it is initialised; each operation is the
// script control's operation of the same name. Until then, and after a reset, the windows meet
// scripts that hold nothing: version 0 (the line-based form), no resolution of script strings,
// no section to run (every runner gives false) and no collected lines (RunScript gives true).
//
// The scripts set belong to whoever sets them and must outlive their use. GUI thread only.
#pragma once

#include "core/CStdStr.h"

class wxWindow;

class WindowScripts {
  public:
    virtual ~WindowScripts() = default;

    // The integer part of the script's ScriptVersion: 0 or less line-based, 1 or more CGF.
    virtual int GetScriptVersion() const = 0;
    // The application's resolution of a script argument; false, the output untouched, when it
    // has none.
    virtual bool ResolveScriptString(const CStdStr& input, CStdStr& output) = 0;

    // The sections of a window's events: "<window>.<control>.<event>", "<window>.Init",
    // "<window>.Load", "<window>.Close" (else "Main.Close"), "<window>.EnableControls"; each gives
    // whether a section ran.
    virtual bool RunControlEvent(const CStdStr& window, const CStdStr& control,
                                 const CStdStr& event) = 0;
    virtual bool RunInit(const CStdStr& window) = 0;
    virtual bool RunLoad(const CStdStr& window) = 0;
    virtual bool RunClose(const CStdStr& window) = 0;
    virtual bool RunEnableControls(const CStdStr& window) = 0;
    // Runs and consumes the lines that the sections collected, for the window (may be null): false
    // when the script stopped the run.
    virtual bool RunScript(wxWindow* window) = 0;

    // The scripts in use: those set, else scripts that hold nothing. Setting null restores these.
    static void Set(WindowScripts* scripts);
    static WindowScripts& Get();
};
