// Reading and building the controller network-parameter blocks.
#include "acquisition/ControllerNetParams.h"

#include "model/FieldTexts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string Dotted(const std::uint8_t* b) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

// Writes a decimal text as two bytes, high byte first: "2501" gives 0x09 0xC5. Only the low 16
// bits are kept, and text with no leading digits gives 0.
void PutBigEndian16(std::uint8_t* out, const std::string& decimal) {
    const int value = std::atoi(decimal.c_str());
    out[0] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    out[1] = static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

// The reported block's layout: gateway at 0, mask at 4, MAC at 8-13, address at 14, port at 18-19,
// destination address at 34, destination port at 66-67, work mode at 82.
ControllerNetFields ReadControllerBlock(const std::uint8_t block[kControllerBlockSize]) {
    ControllerNetFields f;
    f.strGateway = Dotted(block + 0);
    f.strSubnetMask = Dotted(block + 4);
    char hex[4];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", block[8 + i]);
        f.strMac += hex;
    }
    f.strAddress = Dotted(block + 14);
    // Ports are stored high byte first: 0x09 0xC5 gives "2501".
    f.strPort = std::to_string(block[18] * 256 + block[19]);
    f.strDestAddress = Dotted(block + 34);
    f.strDestPort = std::to_string(block[66] * 256 + block[67]);
    f.nWorkMode = block[82];
    return f;
}

void ParseDottedOctets(const std::string& text, std::uint8_t out[4]) {
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
        if (start > text.size())
            continue;
        const std::size_t dot = text.find('.', start);
        const std::string part =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        out[i] = static_cast<std::uint8_t>(std::atoi(part.c_str()) & 0xFF);
        // Setting start past the end marks the text as used up, so the remaining octets stay 0.
        // For example, "10.1" gives 10, 1, 0, 0.
        start = dot == std::string::npos ? text.size() + 1 : dot + 1;
    }
}

void BuildControllerSetBlock1(const ControllerNetFields& f, std::uint8_t out[kControllerSetBlock1Size]) {
    std::memset(out, 0, kControllerSetBlock1Size);
    ParseDottedOctets(f.strGateway, out + 3);
    ParseDottedOctets(f.strSubnetMask, out + 7);
    ParseMacText(f.strMac, out + 11); // a refused text leaves the six bytes zero
    ParseDottedOctets(f.strAddress, out + 17);
}

// Port at 4-5, destination address at 6-9, destination port at 10-11, mode at 12.
void BuildControllerSetBlock2(const ControllerNetFields& f, std::uint8_t out[kControllerSetBlock2Size]) {
    std::memset(out, 0, kControllerSetBlock2Size);
    PutBigEndian16(out + 4, f.strPort);
    ParseDottedOctets(f.strDestAddress, out + 6);
    PutBigEndian16(out + 10, f.strDestPort);
    out[12] = static_cast<std::uint8_t>(f.nWorkMode & 0xFF);
}
