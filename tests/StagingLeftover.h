// What a program killed while a split placed its new project leaves behind:
// the staging folder as the program itself made it, part written.
#pragma once

#include "platform/Files.h"
#include "project/ProjectFolderPlacement.h"

#include <fstream>
#include <string>

// Leaves the staging folder of the project folder `folder`, with one file
// of the project written, as a kill in the middle of writing would.
inline void LeaveStagingFolder(const std::string& folder) {
    struct KilledWhileWriting {};
    try {
        PlaceProjectFolder(folder, [&](const std::string& staging) {
            std::ofstream(platform::JoinPath(staging, platform::FileNameOf(folder) + ".chn.tmp")) << "x";
            throw KilledWhileWriting{};
        });
    } catch (const KilledWhileWriting&) {
    }
}
