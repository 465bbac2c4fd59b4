// InstallComponent: the interface through which the engine drives every unit it installs or
// removes (general components of the component files, printer drivers, printers, Plug-and-Play
// devices).
//
// The engine hands each component its progress sink (SetTransfer) before anything else, sizes the
// progress range from the weights, then calls Install or Uninstall. A component's weights are the
// progress steps its Install or Uninstall advances the sink by.
//
// Ownership: a component owns its two action sets and every action in them, and (in the classes
// that hold them) its children; destroying it destroys all of them. The sink is the engine's and
// outlives every component. Runs on the thread of the engine call; nothing is locked.
#pragma once

#include <memory>

#include "actions/ActionSet.h"
#include "core/CStdStr.h"

class GuiEngineTransfer;

class InstallComponent {
  public:
    InstallComponent() = default;
    // Clears both action sets, destroying their actions.
    virtual ~InstallComponent();
    InstallComponent(const InstallComponent&) = delete;
    InstallComponent& operator=(const InstallComponent&) = delete;

    // Remembers the sink (not owned); components with children hand it on to each child.
    virtual void SetTransfer(GuiEngineTransfer* transfer) { transfer_ = transfer; }
    virtual unsigned int GetInstallWeight() = 0;
    virtual unsigned int GetUninstallWeight() = 0;
    // True on success.
    virtual bool Install() = 0;
    virtual bool Uninstall() = 0;
    virtual bool IsReady() = 0;
    // Attaches a child, which the component then owns.
    virtual void Add(std::unique_ptr<InstallComponent> child) = 0;
    // The child of that name (compared ignoring case), or null; only general components hold
    // children that can be found.
    virtual InstallComponent* FindComponent(const CStdStr& name, bool recursive) = 0;
    virtual CStdStr GetName() = 0;
    // The folder the component's files come from; empty unless the class has one.
    virtual CStdStr GetSourceLocation() { return CStdStr(); }
    // Writes the component to the debug log (a line for general components, nothing otherwise).
    virtual void LogComponent() = 0;

    GuiEngineTransfer* GetTransfer() const { return transfer_; }
    ActionSet& GetInstallSet() { return installSet_; }
    ActionSet& GetUninstallSet() { return uninstallSet_; }

  protected:
    ActionSet installSet_;
    ActionSet uninstallSet_;
    GuiEngineTransfer* transfer_ = nullptr;
};
