// PrivateAccess: the access list of an object that only the current user and the Administrators
// may use, each with every right (GENERIC_ALL): the progress channel's kernel objects, the
// uninstall script that the uninstaller hands to Engine.
//
// Generic rights are mapped to each kind of object's own rights where the list is checked, so the
// one list serves files and kernel objects alike.
//
// Any thread.
#pragma once

#include "platform/Security.h"

struct PrivateAccess {
    platform::Acl acl;
    platform::SecurityDescriptor descriptor;
    platform::SecurityAttributes attributes;

    // Builds the list for the calling thread's user, a descriptor holding it and attributes that
    // point at that descriptor. Not copied or moved: the attributes point into the object.
    PrivateAccess();
    PrivateAccess(const PrivateAccess&) = delete;
    PrivateAccess& operator=(const PrivateAccess&) = delete;
};
