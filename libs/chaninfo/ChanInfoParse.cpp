// Channel information file parser: packets in, INI sections out, and the
// lookups the main program makes on the file afterwards.
#include "libs/chaninfo/ChanInfoParse.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using platform::Format;

namespace {

// Packets are copied into a _CHANNEL_PARAM, so every byte lookup below is bounded by its size, not
// by the module's packet length alone.
constexpr int kMaxPacketLen = static_cast<int>(sizeof(_CHANNEL_PARAM));
constexpr int kItemsStart = 12;      // offset of the code-item count
// A code item whose length byte exceeds this ends the walk. Larger values would read as negative
// through the signed-byte casts used for item counts.
constexpr int kMaxItemCount = 127;   // counts are signed bytes in the item walk
constexpr int kMaxTypeSections = 99; // type indexes are written with two digits
constexpr int kSerialEntryBytes = 4;
constexpr int kPacket8839Len = 64;
constexpr int kNoMatch = INT_MIN; // a missing type id never matches a channel's

const std::uint8_t* Bytes(const _CHANNEL_PARAM& param) {
    return reinterpret_cast<const std::uint8_t*>(&param);
}

bool FileExists(const std::string& strPath) {
    return !strPath.empty() && platform::FileExists(strPath);
}

void WriteInt(const std::string& strSection, const std::string& strKey, int nValue,
              const std::string& strFile) {
    platform::WritePrivateProfileString(strSection, strKey, Format("%d", nValue), strFile);
}

void WriteFloat(const std::string& strSection, const std::string& strKey, float fValue,
                const std::string& strFile) {
    platform::WritePrivateProfileString(strSection, strKey, Format("%.6f", fValue), strFile);
}

std::string ReadText(const std::string& strSection, const std::string& strKey, std::size_t nBufferSize,
                     const std::string& strFile) {
    // A missing key reads as "1", so an absent coefficient becomes 1.0 in both TextToFloat and
    // CheckedCoief.
    return platform::GetPrivateProfileString(strSection, strKey, "1", nBufferSize, strFile);
}

// A number from a file as a float; beyond the float range it saturates
// instead of converting out of range.
float TextToFloat(const std::string& strText) {
    double d = std::atof(strText.c_str());
    // Infinity and not-a-number pass through as they are. A finite value past the float range
    // clamps, so "1e39" gives FLT_MAX instead of an out-of-range double-to-float conversion, which
    // is undefined.
    return static_cast<float>(std::isfinite(d) ? std::clamp(d, -(double)FLT_MAX, (double)FLT_MAX) : d);
}

// The coefficient lookup's rule: zero, tiny, not-a-number and the other
// system's not-a-number text all read as 1.0.
float CheckedCoief(const std::string& strText) {
    if (strText.find("-1.#QNAN0") != std::string::npos)
        return 1.0f;
    float fValue = TextToFloat(strText);
    // The negated comparison also catches not-a-number, because every comparison with it is false.
    // Magnitudes below 1e-10, including 0, read as 1.0.
    if (!(std::fabs(fValue) >= 1e-10f))
        return 1.0f;
    return fValue;
}

// Amplifier type of a packet, or -1 when the amplifier block is not valid.
int AmpTypeOf(const _CHANNEL_PARAM& param, int nLen, int* pnVersion) {
    const std::uint8_t* b = Bytes(param);
    // Byte 0 gives an offset d, and byte 1 must be non-zero with d+e below 256. The amplifier type
    // is at byte d+1 and its version at d+2. For d=20 and nLen=128, the type is b[21] and the
    // version b[22]. A type byte of 255 also counts as invalid.
    int d = b[0], e = b[1];
    if (d + e >= 256 || e == 0 || d + 1 >= nLen || b[d + 1] == 255)
        return -1;
    // A version byte that would lie past the packet's length reads as 0.
    if (pnVersion)
        *pnVersion = d + 2 < nLen ? b[d + 2] : 0;
    return b[d + 1];
}

} // namespace

CChanInfoParse::CChanInfoParse()
    : m_nSerialGroupSize(16), m_nModuleChanStride(8), m_bSerialNoMode(false), m_nModuleType(-1),
      m_strAmpTypeKey("AMPType"), m_strAcqTypeKey("ACQType") {}

CChanInfoParse::~CChanInfoParse() = default;
CChanInfoParse::CChanInfoParse(const CChanInfoParse&) = default;
CChanInfoParse& CChanInfoParse::operator=(const CChanInfoParse&) = default;

void CChanInfoParse::SetParamFileName(const std::string& strFileName, int nModuleType, int nModuleChanStride,
                                      bool bSerialNoMode) {
    // The serial-number file is always the info file's name plus ".Cfg". GetInfoFileName chooses
    // between the two by m_bSerialNoMode.
    m_strInfoFile = strFileName;
    m_strSerialNoFile = strFileName + ".Cfg";
    m_nModuleType = nModuleType;
    m_nModuleChanStride = nModuleChanStride;
    m_bSerialNoMode = bSerialNoMode;
    if (!FileExists(m_strInfoFile))
        return;
    // An existing info file becomes the ".bak" copy and is deleted. Read-only flags are cleared
    // first so the copy can overwrite the old backup. Later writes then start a new info file.
    ClearReadOnly(m_strInfoFile);
    ClearReadOnly(m_strInfoFile + ".bak");
    platform::CopyFile(m_strInfoFile, m_strInfoFile + ".bak");
    platform::DeleteFile(m_strInfoFile);
}

// ---- packets -------------------------------------------------------------

int CChanInfoParse::GetChanInfoPacketLenth(int nModuleType) {
    // This length is the stride between packets in a batch buffer and the bound of every byte
    // walk. For example, module type 13 uses 64 bytes, and any unlisted type uses 256.
    switch (nModuleType) {
    case 9:
    case 12:
    case 19:
        return 128;
    case 13:
        return 64;
    case 15:
        return 32;
    default:
        return 256;
    }
}

bool CChanInfoParse::PacketsFit(int nCount, int nLen, std::size_t nBytes) const {
    // A count of zero or less passes and the caller's loop writes nothing. Otherwise count ×
    // length must fit, computed in size_t: 16 packets of 256 bytes need 4096 bytes.
    return nCount <= 0 || static_cast<std::size_t>(nCount) * static_cast<std::size_t>(nLen) <= nBytes;
}

void CChanInfoParse::LoadPacket(const std::uint8_t* pPackets, int nIndex, int nLen,
                                _CHANNEL_PARAM& param) const {
    // Zeroing first makes the bytes past a short packet read as 0. A packet longer than the struct
    // is cut to its size.
    std::memset(&param, 0, sizeof(param));
    std::memcpy(&param, pPackets + static_cast<std::size_t>(nIndex) * nLen, std::min(nLen, kMaxPacketLen));
}

int CChanInfoParse::GetParamItemCount(const _CHANNEL_PARAM& param, int nPos) const {
    // An item at nPos is a kind byte, then a count byte, then its entries. Positions that would
    // leave the packet give a count of 0.
    return nPos >= 0 && nPos + 1 < kMaxPacketLen ? Bytes(param)[nPos + 1] : 0;
}

int CChanInfoParse::GetParamItemCode(const _CHANNEL_PARAM& param, int nPos, int nIndex) const {
    // Codes are one byte each, starting two bytes after the item's kind byte.
    int nAt = nPos + 2 + nIndex;
    return nPos >= 0 && nIndex >= 0 && nAt < kMaxPacketLen ? Bytes(param)[nAt] : 0;
}

float CChanInfoParse::GetParamItemCoief(const _CHANNEL_PARAM& param, int nPos, int nIndex) const {
    return ReadCoief(param, nPos, nIndex, false);
}

float CChanInfoParse::ReadCoief(const _CHANNEL_PARAM& param, int nPos, int nIndex, bool bReverseBytes) const {
    // Coefficients are four bytes each, starting at nPos+2. Entry 3 of an item at 40 spans bytes
    // 54 to 57, and an entry crossing the packet end reads as 0.0.
    int nAt = nPos + 2 + 4 * nIndex;
    if (nPos < 0 || nIndex < 0 || nAt + 4 > kMaxPacketLen)
        return 0.0f;
    std::uint8_t raw[4];
    std::memcpy(raw, Bytes(param) + nAt, 4);
    if (bReverseBytes)
        std::reverse(raw, raw + 4);
    float fValue;
    // Copying the bytes reads the float without an unaligned or type-punned load.
    std::memcpy(&fValue, raw, 4);
    return fValue;
}

bool CChanInfoParse::GetParamItemFrefix(int nKind, std::string& strPrefix) const {
    // The same kind numbers select items in packets and key prefixes in the INI file. An unlisted
    // kind gives an empty prefix, and the result is true in every case.
    switch (nKind) {
    case 0:
        strPrefix = "FullVltParaCode";
        break;
    case 1:
        strPrefix = "IntegrateParaCode";
        break;
    case 2:
        strPrefix = "InputModeParaCode";
        break;
    case 3:
        strPrefix = "FilterParaCode";
        break;
    case 5:
        strPrefix = "BrdgeVltParaCode";
        break;
    case 6:
        strPrefix = "ChargePulsParmCode";
        break;
    case 8:
        strPrefix = "VltPulsParmCode";
        break;
    case 9:
        strPrefix = "SensorCoief";
        break;
    case 11:
        strPrefix = "ZeroParaCode";
        break;
    case 17:
        strPrefix = "CurrentParmCode";
        break;
    default:
        strPrefix.clear();
        break;
    }
    return true;
}

// Items whose count or bytes run past the packet end the walk: a module
// never sends them, and reading on would leave the packet.
void CChanInfoParse::GetCoiefInfoSavePos(const _CHANNEL_PARAM& param, int nLen, int nKind, int& nCodePos,
                                         int& nCoiefPos) const {
    const std::uint8_t* b = Bytes(param);
    // Byte 12 holds the count of code items, each a kind, a count and that many code bytes. Next
    // comes the count of coefficient items, each a kind, a count and four bytes per entry. The
    // outputs are written only on a match, so callers start them at 0.
    int nEnd = std::clamp(nLen, 0, kMaxPacketLen);
    int nPos = kItemsStart;
    if (nPos >= nEnd)
        return;
    // A count byte of 128 or more reads as negative, so the code loop is skipped and the next byte
    // is taken as the coefficient count.
    int nCodeItems = static_cast<std::int8_t>(b[nPos++]);
    for (int i = 0; i < nCodeItems; ++i) {
        // An item at 13 with a count of 5 needs the packet to reach byte 20, since it spans 2 + 5
        // bytes.
        if (nPos + 2 > nEnd || b[nPos + 1] > kMaxItemCount || nPos + 2 + b[nPos + 1] > nEnd)
            return;
        // Every matching code item overwrites nCodePos, so the last match wins. For coefficients
        // the first match returns at once.
        if (static_cast<std::int8_t>(b[nPos]) == nKind)
            nCodePos = nPos;
        nPos += 2 + b[nPos + 1];
    }
    if (nPos >= nEnd)
        return;
    int nCoiefItems = static_cast<std::int8_t>(b[nPos++]);
    for (int i = 0; i < nCoiefItems; ++i) {
        // Coefficient entries take four bytes: an item at 30 with a count of 3 needs the packet to
        // reach byte 44.
        if (nPos + 2 > nEnd || nPos + 2 + 4 * b[nPos + 1] > nEnd)
            return;
        if (static_cast<std::int8_t>(b[nPos]) == nKind) {
            nCoiefPos = nPos;
            return;
        }
        nPos += 2 + 4 * b[nPos + 1];
    }
}

// Code i pairs with coefficient i; codes beyond the coefficient item have no
// coefficient and are skipped rather than read from whatever follows.
void CChanInfoParse::WriteCoiefItems(const std::string& strFile, const std::string& strSection,
                                     const _CHANNEL_PARAM& param, int nCodePos, int nCoiefPos, int nKind,
                                     bool bReverseBytes) {
    std::string strPrefix;
    GetParamItemFrefix(nKind, strPrefix);
    // Only as many keys as the shorter item has entries are written: four codes and three
    // coefficients give three keys.
    int nPairs = std::min(GetParamItemCount(param, nCodePos), GetParamItemCount(param, nCoiefPos));
    for (int i = 0; i < nPairs; ++i) {
        // With prefix "FilterParaCode" and code 7, the key is "FilterParaCode7", and its value is
        // the coefficient at the same position.
        std::string strKey = Format("%s%d", strPrefix.c_str(), GetParamItemCode(param, nCodePos, i));
        WriteFloat(strSection, strKey, ReadCoief(param, nCoiefPos, i, bReverseBytes), strFile);
    }
}

int CChanInfoParse::ParseChanCoief(int nChannel, const _CHANNEL_PARAM& param, int nLen, int nKind) {
    std::string strFile = GetInfoFileName();
    std::string strSection = GetAcqInfoSectionName(nChannel);
    // The sub-version is written before the search, so it is stored even when the packet holds no
    // item of this kind.
    WriteInt(strSection, "ACQSubVersion", param.byAcqSubVer, strFile);

    int nCodePos = 0, nCoiefPos = 0;
    GetCoiefInfoSavePos(param, nLen, nKind, nCodePos, nCoiefPos);
    // Coefficient bytes are reversed only for module type -1. That is the constructor's value, and
    // it stays until SetParamFileName stores another.
    bool bReverse = m_nModuleType == -1;
    // Position 0 means not found, because the walk starts at byte 12 and a found item never sits
    // at 0.
    if (nCodePos && nCoiefPos) {
        WriteCoiefItems(strFile, strSection, param, nCodePos, nCoiefPos, nKind, bReverse);
        return 1;
    }
    // Kind 17 also accepts a coefficient item with no code item. The result is 1 even when that
    // item's count is 0 and nothing is written.
    if (nCoiefPos && nKind == 17) {
        // Every coefficient lands under the same key, so the last one stays.
        int nCount = GetParamItemCount(param, nCoiefPos);
        if (nCount > 0) {
            std::string strPrefix;
            GetParamItemFrefix(nKind, strPrefix);
            WriteFloat(strSection, strPrefix + "1", ReadCoief(param, nCoiefPos, nCount - 1, bReverse),
                       strFile);
        }
        return 1;
    }
    return 0;
}

int CChanInfoParse::ParseCoiefPackets(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                      std::size_t nBytes, int nKind, bool bAlwaysOne) {
    // In the batch buffer, packet i starts at i × nLen.
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(nCount, nLen, nBytes))
        return 0;
    int nResult = 1;
    _CHANNEL_PARAM param;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        LoadPacket(pPackets, i, nLen, param);
        // Each packet overwrites the result, so without bAlwaysOne the call reports only whether
        // the last packet held the item.
        nResult = ParseChanCoief(nFirstChan + i, param, nLen, nKind);
    }
    return bAlwaysOne ? 1 : nResult;
}

int CChanInfoParse::GetFullVoltageCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                            std::size_t nBytes) {
    // Full-voltage, charge-pulse and voltage-pulse batches report 1 whatever the packets hold. The
    // other kinds report the last packet's result.
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 0, true);
}

int CChanInfoParse::GetChannelIntegrateCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                                 std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 1, false);
}

int CChanInfoParse::GetChannelInputModeCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                                 std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 2, false);
}

int CChanInfoParse::GetChannelFilterCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                              std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 3, false);
}

int CChanInfoParse::GetChannelBridgeVltCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                                 std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 5, false);
}

int CChanInfoParse::GetChannelChargePulsCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                                  std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 6, true);
}

int CChanInfoParse::GetChannelVltPulsCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                               std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 8, true);
}

int CChanInfoParse::GetChannelSensorCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                              std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 9, false);
}

int CChanInfoParse::GetChannelCurrentPulsCoiefInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                                   std::size_t nBytes) {
    return ParseCoiefPackets(nFirstChan, nCount, pPackets, nBytes, 17, false);
}

int CChanInfoParse::GetAcqAndAmpTypeInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                         std::size_t nBytes) {
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(nCount, nLen, nBytes))
        return 0;
    std::string strFile = GetInfoFileName();
    _CHANNEL_PARAM param;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        LoadPacket(pPackets, i, nLen, param);
        // A type byte of 255 is written as type 1 with sub-version 0. These are the same values
        // the lookups return for a missing key.
        bool bNoInfo = param.byAcqType == 255;
        // In serial-number mode the section name comes from the stored serial number, so
        // GetChannelSerialNumber must have run first. Otherwise every channel shares section
        // ACQSerialNO0.
        std::string strAcq = GetAcqInfoSectionName(nFirstChan + i);
        WriteInt(strAcq, m_strAcqTypeKey, bNoInfo ? 1 : param.byAcqType, strFile);
        WriteInt(strAcq, "ACQSubVersion", bNoInfo ? 0 : param.byAcqSubVer, strFile);
        // An invalid amplifier block is written as type 0, which is GetAmpChannelTypeID's default.
        int nAmpType = AmpTypeOf(param, nLen, nullptr);
        WriteInt(GetAmpInfoSectionName(nFirstChan + i), m_strAmpTypeKey, nAmpType < 0 ? 0 : nAmpType,
                 strFile);
    }
    return 1;
}

// ---- module-specific packet forms ----------------------------------------

int CChanInfoParse::Get8807AcqAndAmpTypeInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                             std::size_t nBytes) {
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(nCount, nLen, nBytes))
        return 0;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        // These packets are read raw, without the struct copy: byte 2 is the acquisition type and
        // byte 3 the amplifier type, with 255 replaced by 1 and 0. The info file is used whatever
        // the mode.
        const std::uint8_t* b = pPackets + static_cast<std::size_t>(i) * nLen;
        int nChannel = nFirstChan + i;
        WriteInt(Format("ChannelID%d", nChannel), m_strAcqTypeKey, b[2] == 255 ? 1 : b[2], m_strInfoFile);
        WriteInt(Format("AmpliferID%d", nChannel), m_strAmpTypeKey, b[3] == 255 ? 0 : b[3], m_strInfoFile);
    }
    return 1;
}

int CChanInfoParse::Get8807AcqAndAmpTypeInfo_8808(int nModule, int nCount, const std::uint8_t* pPacket,
                                                  std::size_t nBytes) {
    // One packet describes the whole module. With a stride of 8, module 2 fills channels 16
    // upward, and byte 3 is stored both as sub-version and as amplifier type.
    if (!PacketsFit(1, GetChanInfoPacketLenth(m_nModuleType), nBytes))
        return 0;
    int nAcqType = pPacket[2] == 255 ? 1 : pPacket[2];
    int nSubVersion = pPacket[3] == 255 ? 0 : pPacket[3];
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        int nChannel = nModule * m_nModuleChanStride + i;
        std::string strAcq = Format("ChannelID%d", nChannel);
        WriteInt(strAcq, m_strAcqTypeKey, nAcqType, m_strInfoFile);
        WriteInt(strAcq, "ACQSubVersion", nSubVersion, m_strInfoFile);
        WriteInt(Format("AmpliferID%d", nChannel), m_strAmpTypeKey, nSubVersion, m_strInfoFile);
    }
    return 1;
}

int CChanInfoParse::Get8810AmpTypeInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                       std::size_t nBytes) {
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(nCount, nLen, nBytes))
        return 0;
    _CHANNEL_PARAM param;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        LoadPacket(pPackets, i, nLen, param);
        int nVersion = 0;
        int nAmpType = AmpTypeOf(param, nLen, &nVersion);
        // An invalid amplifier block stores type 0 with version 0, not a stale version.
        if (nAmpType < 0)
            nAmpType = nVersion = 0;
        std::string strAmp = Format("AmpliferID%d", nFirstChan + i);
        WriteInt(strAmp, m_strAmpTypeKey, nAmpType, m_strInfoFile);
        WriteInt(strAmp, "AmpVersion", nVersion, m_strInfoFile);
    }
    return 1;
}

int CChanInfoParse::Get8839AcqAndAmpTypeInfo(int nModule, int nCount, const std::uint8_t* pPackets,
                                             std::size_t nBytes) {
    // These packets are always 64 bytes whatever the module type. Channels are numbered module ×
    // nCount + i, not by the module stride.
    if (!PacketsFit(nCount, kPacket8839Len, nBytes))
        return 0;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t* b = pPackets + static_cast<std::size_t>(i) * kPacket8839Len;
        int nChannel = nModule * nCount + i;
        RegisteAcqTypeInfo(nChannel, 1);
        // A packet counts only when its first byte, read signed, equals its position in the batch;
        // otherwise amplifier type -1 is stored. Byte 3 is also read signed, so 200 is stored as
        // -56, and the acquisition type is always 1.
        bool bOwnPacket = static_cast<std::int8_t>(b[0]) == i;
        RegisteAmpTypeInfo(nChannel, bOwnPacket ? static_cast<std::int8_t>(b[3]) : -1);
    }
    return 1;
}

int CChanInfoParse::GetFullVoltageCoiefInfo_8808F(int nModule, int nCount, const std::uint8_t* pPacket,
                                                  std::size_t nBytes) {
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(1, nLen, nBytes))
        return 0;
    _CHANNEL_PARAM param;
    // Here a single packet's pairs spread over the module's channels: pair i goes to channel
    // module × stride + i, always under key "FullVltParaCode<code>", with no byte reversal.
    LoadPacket(pPacket, 0, nLen, param);
    int nCodePos = 0, nCoiefPos = 0;
    GetCoiefInfoSavePos(param, nLen, 0, nCodePos, nCoiefPos);
    // A packet without both items still reports 1, with nothing written.
    if (!nCodePos || !nCoiefPos)
        return 1;
    int nPairs = std::min(GetParamItemCount(param, nCodePos), GetParamItemCount(param, nCoiefPos));
    for (int i = 0; i < nPairs; ++i) {
        std::string strSection = Format("ChannelID%d", nModule * m_nModuleChanStride + i);
        std::string strKey = Format("FullVltParaCode%d", GetParamItemCode(param, nCodePos, i));
        WriteFloat(strSection, strKey, GetParamItemCoief(param, nCoiefPos, i), m_strInfoFile);
    }
    return 1;
}

int CChanInfoParse::GetGainZeroInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                    std::size_t nBytes) {
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(nCount, nLen, nBytes))
        return 0;
    std::string strFile = GetInfoFileName();
    _CHANNEL_PARAM param;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        LoadPacket(pPackets, i, nLen, param);
        std::string strSection = GetAcqInfoSectionName(nFirstChan + i);
        // The sub-version is written for each packet. Gain/zero coefficients are then read in
        // packet byte order, unlike ParseChanCoief, which reverses them for module type -1.
        WriteInt(strSection, "ACQSubVersion", param.byAcqSubVer, strFile);
        int nCodePos = 0, nCoiefPos = 0;
        GetCoiefInfoSavePos(param, nLen, 11, nCodePos, nCoiefPos);
        if (nCodePos && nCoiefPos)
            WriteCoiefItems(strFile, strSection, param, nCodePos, nCoiefPos, 11, false);
    }
    return 1;
}

// ---- single writes -------------------------------------------------------

void CChanInfoParse::SaveAcqAndAmpTypeInfo_MGTD(int nChannel, int nAcqType, int nAmpType) {
    RegisteAcqTypeInfo(nChannel, nAcqType);
    RegisteAmpTypeInfo(nChannel, nAmpType);
}

void CChanInfoParse::RegisteAcqTypeInfo(int nChannel, int nType) {
    WriteInt(Format("ChannelID%d", nChannel), m_strAcqTypeKey, nType, m_strInfoFile);
}

void CChanInfoParse::RegisteAmpTypeInfo(int nChannel, int nType) {
    WriteInt(Format("AmpliferID%d", nChannel), m_strAmpTypeKey, nType, m_strInfoFile);
}

int CChanInfoParse::SaveFullVoltageCoiefInfo_1307(int nChannel, float fValue) {
    // Always writes to the ChannelID section of the info file, even in serial-number mode.
    WriteFloat(Format("ChannelID%d", nChannel), "FullVltParaCode1", fValue, m_strInfoFile);
    return 1;
}

// ---- serial numbers and verification -------------------------------------

int CChanInfoParse::GetChannelSerialNumber(int nModule, const std::uint8_t* pPacket, std::size_t nBytes) {
    // The buffer holds one 4-byte entry per channel of the group. With the constructor's group
    // size of 16, module 1 fills CombinedChannel16 to CombinedChannel31.
    if (!PacketsFit(m_nSerialGroupSize, kSerialEntryBytes, nBytes))
        return 0;
    for (int j = 0; j < m_nSerialGroupSize; ++j) {
        const std::uint8_t* e = pPacket + j * kSerialEntryBytes;
        std::string strSection = Format("CombinedChannel%d", nModule * m_nSerialGroupSize + j);
        // Bytes 0 and 1 form the serial number high byte first: 0x01 and 0x2C give 300. An
        // amplifier byte of 255 is stored as 0.
        WriteInt(strSection, "ACQSerialNo", e[0] * 256 + e[1], m_strSerialNoFile);
        WriteInt(strSection, "ACQSubVersion", e[2], m_strSerialNoFile);
        WriteInt(strSection, m_strAmpTypeKey, e[3] == 255 ? 0 : e[3], m_strSerialNoFile);
    }
    return 1;
}

int CChanInfoParse::GetChannelSerianNo(int nChannel) const {
    return platform::GetPrivateProfileInt(Format("CombinedChannel%d", nChannel), "ACQSerialNo", 0,
                                          m_strSerialNoFile);
}

int CChanInfoParse::GetChannelOnlineFlag(int nChannel) {
    if (!m_bSerialNoMode)
        return 0;
    int nSerialNo = GetChannelSerianNo(nChannel);
    // Outside serial-number mode every channel reads as 0. Inside it, a missing serial (0) and
    // 65535 count as offline.
    return nSerialNo > 0 && nSerialNo < 65535 ? 1 : 0;
}

int CChanInfoParse::CheckChannelInfoPerfect(int nChannel) {
    // The per-serial section is verified only when its VerifyFlag is positive and its stored
    // sub-version equals the channel's current one.
    std::string strSection = Format("ACQSerialNO%d", GetChannelSerianNo(nChannel));
    int nVerify = platform::GetPrivateProfileInt(strSection, "VerifyFlag", 0, m_strSerialNoFile);
    int nSubVersion = platform::GetPrivateProfileInt(strSection, "ACQSubVersion", 0, m_strSerialNoFile);
    return nVerify > 0 && nSubVersion == GetChannelSubVersion(nChannel) ? 1 : 0;
}

// Once one packet of the call qualifies, every later channel of the call is
// marked verified as well.
int CChanInfoParse::VerifyChannelInfo(int nFirstChan, int nCount, const std::uint8_t* pPackets,
                                      std::size_t nBytes) {
    int nLen = GetChanInfoPacketLenth(m_nModuleType);
    if (!PacketsFit(nCount, nLen, nBytes))
        return 0;
    std::string strFile = GetInfoFileName();
    bool bVerified = false;
    // One rewrite of each file for the whole batch of packets, not one a key.
    platform::ProfileWriteDeferral deferral;
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t* b = pPackets + static_cast<std::size_t>(i) * nLen;
        // The two bytes checked sit at b[0]+b[1] and the byte before it. With 20 and 5, bytes 24
        // and 25 must both differ from 255.
        int p = b[0] + b[1];
        if (p >= 1 && p < nLen && b[p] != 255 && b[p - 1] != 255)
            bVerified = true;
        // The flag is written for every channel, so channels before the first qualifying packet
        // get 0 and all later ones get 1.
        WriteInt(GetAcqInfoSectionName(nFirstChan + i), "VerifyFlag", bVerified ? 1 : 0, strFile);
    }
    return 1;
}

int CChanInfoParse::GetChannelVerifyInfo(int nChannel) {
    return platform::GetPrivateProfileInt(GetAcqInfoSectionName(nChannel), "VerifyFlag", 0,
                                          GetInfoFileName()) > 0
               ? 1
               : 0;
}

// ---- lookups -------------------------------------------------------------

float CChanInfoParse::PickupChanCoief(int nChannel, int nKind, int nCode) {
    std::string strPrefix;
    GetParamItemFrefix(nKind, strPrefix);
    std::string strKey = Format("%s%d", strPrefix.c_str(), nCode);
    // Kind 3 with code 7 reads "FilterParaCode7". A missing key gives "1", and a stored "0" also
    // reads as 1.0.
    return CheckedCoief(ReadText(GetAcqInfoSectionName(nChannel), strKey, 128, GetInfoFileName()));
}

float CChanInfoParse::GetChannelFullCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 0, nCode);
}
float CChanInfoParse::GetChannelIntegrateCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 1, nCode);
}
float CChanInfoParse::GetChannelInputModePolarityCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 2, nCode);
}
float CChanInfoParse::GetChannelFilterCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 3, nCode);
}
float CChanInfoParse::GetChannelBrdgeVltCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 5, nCode);
}
float CChanInfoParse::GetChannelGainZeroCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 11, nCode);
}
float CChanInfoParse::GetChannelCurrentPulsCoief(int nChannel, int nCode) {
    return PickupChanCoief(nChannel, 17, nCode);
}

int CChanInfoParse::GetAcqChannelTypeID(int nChannel) {
    // The defaults 1 and 0 match what the batch parsers write when a packet carries no type.
    return platform::GetPrivateProfileInt(GetAcqInfoSectionName(nChannel), m_strAcqTypeKey, 1,
                                          GetInfoFileName());
}

int CChanInfoParse::GetAmpChannelTypeID(int nChannel) {
    return platform::GetPrivateProfileInt(GetAmpInfoSectionName(nChannel), m_strAmpTypeKey, 0,
                                          GetInfoFileName());
}

int CChanInfoParse::GetChannelSubVersion(int nChannel) {
    // The sub-version comes from the serial-number file's CombinedChannel section in serial mode,
    // otherwise from the info file's ChannelID section.
    if (m_bSerialNoMode)
        return platform::GetPrivateProfileInt(Format("CombinedChannel%d", nChannel), "ACQSubVersion", 0,
                                              m_strSerialNoFile);
    return platform::GetPrivateProfileInt(Format("ChannelID%d", nChannel), "ACQSubVersion", 0, m_strInfoFile);
}

int CChanInfoParse::GetChannelAmpPulsType(int nChannel) {
    return platform::GetPrivateProfileInt(Format("ChannelID%d", nChannel), "AmpPulsType", 0, m_strInfoFile);
}

float CChanInfoParse::GetChannelPulsCoief(int nChannel, int nPulsType, int nCode) {
    std::string strFile = GetInfoFileName();
    // Without the file the result is 1.0. A pulse type other than 1 or 2 reads the key
    // "UnknownType". The text skips CheckedCoief, so a stored "0" stays 0.0, while a missing key
    // still reads as 1.0.
    if (!FileExists(strFile))
        return 1.0f;
    std::string strKey = nPulsType == 1   ? Format("VltPulsParmCode%d", nCode)
                         : nPulsType == 2 ? Format("ChargePulsParmCode%d", nCode)
                                          : std::string("UnknownType");
    std::string strText =
        ReadText(GetAcqInfoSectionName(nChannel), strKey, m_bSerialNoMode ? 128 : 255, strFile);
    return TextToFloat(strText);
}

float CChanInfoParse::GetChannelSensorCoief(int nChannel, int nCode) {
    // These reads always use the info file's ChannelID sections, whatever the serial-number mode.
    if (!FileExists(m_strInfoFile))
        return 1.0f;
    return CheckedCoief(
        ReadText(Format("ChannelID%d", nChannel), Format("SensorCoief%d", nCode), 128, m_strInfoFile));
}

float CChanInfoParse::GetChannelSensorCoief(int nChannel) {
    if (!FileExists(m_strInfoFile))
        return 1.0f;
    // The same rule as the coded lookup, for the single key without a code.
    return CheckedCoief(ReadText(Format("ChannelID%d", nChannel), "SensorCoief", 128, m_strInfoFile));
}

// ---- names ---------------------------------------------------------------

std::string CChanInfoParse::GetAcqInfoSectionName(int nChannel) const {
    // In serial-number mode, channels with the same serial number share one section. Channels
    // without a stored serial all share ACQSerialNO0.
    if (m_bSerialNoMode)
        return Format("ACQSerialNO%d", GetChannelSerianNo(nChannel));
    return Format("ChannelID%d", nChannel);
}

std::string CChanInfoParse::GetAmpInfoSectionName(int nChannel) const {
    // In serial-number mode this is the section GetChannelSerialNumber writes the amplifier type
    // into.
    return Format(m_bSerialNoMode ? "CombinedChannel%d" : "AmpliferID%d", nChannel);
}

std::string CChanInfoParse::GetInfoFileName() const {
    return m_bSerialNoMode ? m_strSerialNoFile : m_strInfoFile;
}

std::string CChanInfoParse::GetTypeDefFileName() const {
    // The type-definition file always follows the info file's name, never the serial-number
    // file's.
    return m_strInfoFile + ".INI";
}

void CChanInfoParse::ClearReadOnly(const std::string& strPath) {
    if (FileExists(strPath) && platform::IsReadOnly(strPath))
        platform::SetReadOnly(strPath, false);
}

// ---- type-definition file ------------------------------------------------

void CChanInfoParse::SetChannelDefaultType(int nChannel, int nTypeCode) {
    std::string strTypeFile = GetTypeDefFileName();
    if (!FileExists(strTypeFile))
        return;
    ClearReadOnly(strTypeFile);
    // The code is split into two two-digit halves: 305 is written as "0305" and 1203 as "1203".
    platform::WritePrivateProfileString("Channel", Format("ChannelType%d", nChannel),
                                        Format("%02d%02d", nTypeCode / 100, nTypeCode % 100), strTypeFile);
}

// The counts come from a file: they are capped at the two-digit indexes the
// combined type can hold, so a damaged count cannot run the search for ever.
int CChanInfoParse::FindTypeIndex(const std::string& strTypeFile, const char* pszCountKey,
                                  const char* pszSection, int nType, int nAmpVersion, bool bAmp) const {
    int nCount =
        std::min(platform::GetPrivateProfileInt("Channel", pszCountKey, 0, strTypeFile), kMaxTypeSections);
    for (int i = 1; i <= nCount; ++i) {
        std::string strSection = Format("%s%d", pszSection, i);
        // Sections are numbered from 1. A missing type id reads as kNoMatch, so it never matches a
        // channel's type.
        int nId = platform::GetPrivateProfileInt(strSection, bAmp ? "AmpTypeID" : "AcqTypeID", kNoMatch,
                                                 strTypeFile);
        if (nId != nType)
            continue;
        // Amplifier types of 144 and above must also match the stored AmpVersion. A missing
        // version reads as kNoMatch and never matches.
        if (bAmp && nType >= 144 &&
            platform::GetPrivateProfileInt(strSection, "AmpVersion", kNoMatch, strTypeFile) != nAmpVersion)
            continue;
        return i;
    }
    // With no match, the amplifier index is 0 and the acquisition index falls back to 1.
    return bAmp ? 0 : 1;
}

void CChanInfoParse::SetChannelCombinedType(int nChannel) {
    std::string strTypeFile = GetTypeDefFileName();
    std::string strFile = GetInfoFileName();
    // Both the type-definition file and the file holding the channel's types must exist, or
    // nothing is written.
    if (!FileExists(strTypeFile) || !FileExists(strFile))
        return;
    ClearReadOnly(strTypeFile);
    std::string strAmp = GetAmpInfoSectionName(nChannel);
    int nAcqType =
        platform::GetPrivateProfileInt(GetAcqInfoSectionName(nChannel), m_strAcqTypeKey, 1, strFile);
    int nAmpType = platform::GetPrivateProfileInt(strAmp, m_strAmpTypeKey, 0, strFile);
    int nAmpVersion = platform::GetPrivateProfileInt(strAmp, "AmpVersion", 0, strFile);

    // For module types 8 and 12, acquisition types 1 to 3 are searched as type 1.
    if ((m_nModuleType == 8 || m_nModuleType == 12) && nAcqType >= 1 && nAcqType <= 3)
        nAcqType = 1;
    int nAcqIndex =
        FindTypeIndex(strTypeFile, "ACQChannelTypeCount", "AcquisitionChannelType", nAcqType, 0, false);
    int nAmpIndex = FindTypeIndex(strTypeFile, "AMPChannelTypeCount", "AmplifierChannelType", nAmpType,
                                  nAmpVersion, true);
    // Module type 14 always uses amplifier index 1, and acquisition index 1 when the type is 0.
    // Types 21 and 25 with acquisition type 0 use index 1 for both.
    if (m_nModuleType == 14) {
        if (nAcqType == 0)
            nAcqIndex = 1;
        nAmpIndex = 1;
    } else if ((m_nModuleType == 21 || m_nModuleType == 25) && nAcqType == 0) {
        nAcqIndex = nAmpIndex = 1;
    }
    // Written as acquisition index then amplifier index: 3 and 12 give "0312". The cap of 99 keeps
    // each index to two digits.
    platform::WritePrivateProfileString("Channel", Format("ChannelType%d", nChannel),
                                        Format("%02d%02d", nAcqIndex, nAmpIndex), strTypeFile);
}
