// Print parameters in the layout file, and the paging flags.
#include "app/PrintParameters.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <cstdlib>

namespace {

constexpr const char* kSection = "PrintParameters";

// Each row pairs a profile key with a float member, so saving and loading walk one table and
// cannot drift apart; a new float setting needs one new row.
struct FloatKey {
    const char* key;
    float PrintParameters::*field;
};
const FloatKey kFloatKeys[] = {
    {"fltFootHeight", &PrintParameters::fltFootHeight},
    {"fltHeaderHeight", &PrintParameters::fltHeaderHeight},
    {"fltMarginDown", &PrintParameters::fltMarginDown},
    {"fltMarginLeft", &PrintParameters::fltMarginLeft},
    {"fltMarginRight", &PrintParameters::fltMarginRight},
    {"fltMarginTop", &PrintParameters::fltMarginTop},
};

} // namespace

std::string PrintParameterFile(const std::string& projectPath) {
    return platform::ReplaceExtension(projectPath, ".LYT");
}

void SavePrintParam(const std::string& projectPath, const PrintParameters& params) {
    const std::string file = PrintParameterFile(projectPath);
    for (const FloatKey& k : kFloatKeys)
        platform::WritePrivateProfileString(kSection, k.key, platform::Format("%f", params.*k.field), file);
    platform::WritePrivateProfileString(kSection, "strFootContent", params.strFootContent, file);
    platform::WritePrivateProfileString(kSection, "strHeaderContent", params.strHeaderContent, file);
}

void LoadPrintParam(const std::string& projectPath, PrintParameters& params) {
    const std::string file = PrintParameterFile(projectPath);
    for (const FloatKey& k : kFloatKeys) {
        // A missing key gives "0.0", and atof returns 0 for unparseable text too, so a damaged or
        // absent value loads as a zero length without any error.
        const std::string text = platform::GetPrivateProfileString(kSection, k.key, "0.0", file);
        params.*k.field = static_cast<float>(std::atof(text.c_str()));
    }
    // The texts default to empty when the file or key is missing.
    params.strFootContent = platform::GetPrivateProfileString(kSection, "strFootContent", "", file);
    params.strHeaderContent = platform::GetPrivateProfileString(kSection, "strHeaderContent", "", file);
}

namespace {

// The page-setup values and the print parameters they are kept as.
struct LengthField {
    float PrintParameters::*param;
    float PageSetupValues::*value;
};
// Maps fields whose names differ between the two structs, such as fltFootHeight to fFooterHeight
// and fltMarginDown to fBottomMargin. Both conversions use this one table, so a round trip keeps
// all six lengths and both texts.
const LengthField kLengthFields[] = {
    {&PrintParameters::fltHeaderHeight, &PageSetupValues::fHeaderHeight},
    {&PrintParameters::fltFootHeight, &PageSetupValues::fFooterHeight},
    {&PrintParameters::fltMarginTop, &PageSetupValues::fTopMargin},
    {&PrintParameters::fltMarginDown, &PageSetupValues::fBottomMargin},
    {&PrintParameters::fltMarginLeft, &PageSetupValues::fLeftMargin},
    {&PrintParameters::fltMarginRight, &PageSetupValues::fRightMargin},
};

} // namespace

// Any PageSetupValues member outside the table and the two texts keeps its default value.
PageSetupValues ToPageSetupValues(const PrintParameters& params) {
    PageSetupValues setup;
    setup.strHeader = params.strHeaderContent;
    setup.strFooter = params.strFootContent;
    for (const LengthField& f : kLengthFields)
        setup.*f.value = params.*f.param;
    return setup;
}

PrintParameters FromPageSetupValues(const PageSetupValues& values) {
    PrintParameters params;
    params.strHeaderContent = values.strHeader;
    params.strFootContent = values.strFooter;
    for (const LengthField& f : kLengthFields)
        params.*f.param = values.*f.value;
    return params;
}

// With no online case the flag is forced off whatever its state, and the IP flag is left alone.
// Otherwise the flag flips and the IP flag is cleared: {0,1} with 3 cases becomes {1,0}, and {1,0}
// becomes {0,0}.
void TogglePagingByCase(PagingFlags& flags, int onlineCaseCount) {
    if (onlineCaseCount <= 0) {
        flags.bByCase = 0;
        return;
    }
    flags.bByCase = flags.bByCase ? 0 : 1;
    flags.bByIp = 0;
}

// This mirrors TogglePagingByCase with the roles of the two flags swapped.
void TogglePagingByIp(PagingFlags& flags, int controllerCount) {
    if (controllerCount <= 0) {
        flags.bByIp = 0;
        return;
    }
    flags.bByIp = flags.bByIp ? 0 : 1;
    flags.bByCase = 0;
}
