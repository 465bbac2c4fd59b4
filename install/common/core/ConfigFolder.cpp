#include "core/ConfigFolder.h"

#include "core/SystemPath.h"

PathObject GetConfigFolder() {
    PathObject folder = PathObject::FolderOf(SystemPath(10).GetDir());
    folder.AppendDir("Config");
    return folder;
}
