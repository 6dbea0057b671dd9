// A setting put back to its shipped value in the file.
#include "project/ShippedValueRestore.h"

#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "platform/Text.h"

// The whole shipped text is parsed anew on each call, and only the one section/key pair is looked
// up and written through the profile calls.
void RestoreShippedValue(const std::string& path, const std::string& shipped, const std::string& section,
                         const std::string& key) {
    // The document is read from UTF-8 text, so the shipped GBK bytes are converted first.
    const platform::ProfileDocument defaults =
        platform::ProfileDocument::FromText(platform::GbkToUtf8(shipped));
    // A key missing from the shipped text is deleted from the file rather than left with its
    // unusable value.
    if (const std::string* value = defaults.FindValue(section, key))
        platform::WritePrivateProfileString(section, key, *value, path);
    else
        platform::DeletePrivateProfileKey(section, key, path);
}
