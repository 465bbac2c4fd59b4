/*
 * Derives the Config folder from SystemPath's working folder at each call.
 */
#include "core/ConfigFolder.h"

#include "core/SystemPath.h"

PathObject GetConfigFolder() {
    PathObject folder = PathObject::FolderOf(SystemPath(SystemPath::kWorkingFolder).GetDir());
    folder.AppendDir("Config");
    return folder;
}
