// Fuzz target: any bytes as a settings file, in whatever encoding they tell.
// The parse, every lookup and an edit must stay within the text, and a value
// written is the value read back after the document is written in its
// encoding and read again.
#include "platform/ProfileDocument.h"
#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ProfileDocument document = platform::ProfileDocument::FromFileBytes(
        std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& section : document.SectionNames()) {
        for (const std::string& key : document.KeyNames(section))
            document.FindValue(section, key);
        document.SectionLines(section);
    }
    const std::string section = "FuzzSection";
    document.SetValue(section, "FuzzKey", "12abc");
    // Written in the encoding it came in, the file reads back the value.
    const platform::ProfileDocument again = platform::ProfileDocument::FromFileBytes(document.ToFileBytes());
    const std::string* value = again.FindValue(section, "FuzzKey");
    if (value == nullptr || *value != "12abc")
        std::abort();
    document.DeleteKey(section, "FuzzKey");
    document.DeleteSection(section);
    platform::Utf8ToGbk(document.ToText());
    return 0;
}
