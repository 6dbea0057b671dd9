// Output names of the exports.
#include "datafiles/ExportPaths.h"

#include "model/ChannelNaming.h"
#include "platform/Files.h"

// With bMakeFolder off, folder stays as it is and the result is 1. An existing folder or file of
// that name is refused, so an export never writes into something already there. folder changes
// only after the folder has been created.
int PrepareExportFolder(const SaveDataOptions& options, std::string& folder, const std::string& title) {
    if (!options.bMakeFolder)
        return 1;
    const std::string made = platform::JoinPath(folder, SafeFileNamePart(title));
    if (platform::FolderExists(made) || platform::FileExists(made) || !platform::CreateFolder(made))
        return 0;
    folder = made;
    return 1;
}

std::string CleanPerChannelTitle(const std::string& title) {
    // Each of the 4096 channel suffixes is tried, and the first that ends the title is cut off.
    // The size check means a title that is only a suffix is kept whole.
    for (int channel = 0; channel < 4096; ++channel) {
        const std::string suffix = std::string(1, '_').append(FormatChannelName(channel));
        if (title.size() > suffix.size() &&
            title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
            return title.substr(0, title.size() - suffix.size());
    }
    return title;
}

std::string SafeFileNamePart(const std::string& text) {
    std::string safe = text;
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    // "." and ".." become "_" and "__", so the part cannot name the current or the parent folder.
    if (safe == "." || safe == "..")
        safe.assign(safe.size(), '_');
    return safe;
}

std::string PerChannelFilesName(const std::string& folder, const std::string& title,
                                const std::string& extension) {
    return folder + "/" + title + "_*." + extension;
}

void PrepareOutputFile(const std::string& path) {
    // A read-only file that exists is made writable again before it is replaced.
    if (platform::FileExists(path) && platform::IsReadOnly(path))
        platform::SetReadOnly(path, false);
}
