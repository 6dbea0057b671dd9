// The storage-rule dialog's editing rules.
#include "datafiles/StorageRuleEdit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/AutoProjectName.h"
#include "model/ChannelRecords.h"
#include "platform/Text.h"

// Messages returned by SetSplitSizeText, SetSplitUnit and Accept; an empty string means the value
// was accepted.
const char* const STORAGE_SPLIT_TOO_BIG = "文件最大不能超过2048M!";
const char* const STORAGE_SPLIT_TOO_SMALL = "文件分割值不能小于1!";
const char* const STORAGE_PREFIX_EMPTY = "前缀不能为空。";
const char* const STORAGE_PREFIX_INVALID = "前缀不能包含/\\:*?.<>|中的任意一个。";
const char* const STORAGE_NO_TRIGGER_CHANNEL = "请选择触发通道。";

namespace {

constexpr const char* kPrefixForbidden = "/\\:*?.<>|";

// Byte length of the first count characters of a UTF-8 text.
std::size_t Utf8Prefix(const std::string& text, std::size_t count) {
    // For each character, steps over one lead byte and then its continuation bytes (10xxxxxx). For
    // example, "aé" gives 1 for count 1 and 3 for count 2. A count past the end stops at the
    // text's size.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return pos;
}

std::size_t Utf8Length(const std::string& text) {
    // Counts the bytes that are not continuation bytes, which is the number of characters.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::uint8_t& PartFlag(StorageRuleSettings& rule, StorageNamePart part) {
    switch (part) {
    case kNameDate:
        return rule.bDataStoring;
    case kNameTime:
        return rule.bTimeStoring;
    default:
        // Any part other than date or time maps to bNumStoring.
        return rule.bNumStoring;
    }
}

} // namespace

// The stored count is clamped before paths are read, and empty stored paths are dropped. An empty
// item is then appended while there is room; the edit methods below treat this trailing empty item
// as the slot for a new path.
CStorageRuleEdit::CStorageRuleEdit(const StorageRuleSettings& rule) : m_rule(rule) {
    const int count = std::clamp<int>(m_rule.nFilePathCount, 0, MAX_STORAGE_PATH_COUNT);
    for (int i = 0; i < count; ++i) {
        std::string path = StoragePath(m_rule, i);
        if (!path.empty())
            m_items.push_back(std::move(path));
    }
    AddEmptyItemIfRoom();
}

void CStorageRuleEdit::ClickNamePart(StorageNamePart part, bool checked) {
    if (!checked) {
        int on = 0;
        // Unchecking is refused when this part is the only one on, so the name always keeps at
        // least one part. For example, with only date on, unchecking date changes nothing.
        for (StorageNamePart p : {kNameDate, kNameTime, kNameNumber})
            on += IsNamePartOn(p) ? 1 : 0;
        if (on <= 1 && IsNamePartOn(part))
            return; // at least one part stays on
        PartFlag(m_rule, part) = 0;
        return;
    }
    PartFlag(m_rule, part) = 1;
    // Time and number exclude each other: turning one on turns the other off, while date can be
    // combined with either.
    if (part == kNameTime)
        m_rule.bNumStoring = 0;
    else if (part == kNameNumber)
        m_rule.bTimeStoring = 0;
}

bool CStorageRuleEdit::IsNamePartOn(StorageNamePart part) const {
    // The const_cast only serves to read the flag; nothing is written through it.
    return PartFlag(const_cast<StorageRuleSettings&>(m_rule), part) != 0;
}

std::string CStorageRuleEdit::SetPrefixText(const std::string& text) {
    // Empty text leaves the stored prefix unchanged and is returned as it was given.
    if (text.empty())
        return text;
    const std::string cut = platform::CutToGbkLength(text, STORAGE_RULE_PREFIX_LENGTH);
    CopyToField(m_rule.szProjectName, STORAGE_NAME_SIZE, cut);
    // When cutting shortened the text, the stored name is returned instead of the input.
    return cut == text ? text : StorageProjectName(m_rule);
}

void CStorageRuleEdit::SetNumberText(const std::string& text) {
    // The rule keeps only a number and a width the numbering can go on
    // with and the next start takes.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    // Text that is not a number reads as 0, and the number is clamped into range. The width is the
    // text's character count, so "0042" stores 42 with width 4.
    m_rule.iStartNum =
        static_cast<std::int32_t>(std::clamp<long long>(number, 0, STORAGE_RULE_LAST_START_NUMBER));
    m_rule.iNumDefaultLength =
        std::min(static_cast<std::int32_t>(Utf8Length(text)), STORAGE_RULE_MAX_NUMBER_WIDTH);
}

std::string CStorageRuleEdit::NumberText() const {
    // Zero-pads to the stored width; for example, width 4 and 42 give "0042".
    const int width = std::clamp<int>(m_rule.iNumDefaultLength, 0, 32);
    return platform::Format("%0*d", width, m_rule.iStartNum);
}

void CStorageRuleEdit::SetDateFormat(int index) {
    // A negative index, meaning no selection, leaves the format unchanged.
    if (index >= 0)
        m_rule.iDataIndex = index;
}

void CStorageRuleEdit::SetTimeFormat(int index) {
    if (index >= 0)
        m_rule.iTimeIndex = index;
}

std::string CStorageRuleEdit::Example(const platform::LocalDateTime& t) const {
    return StorageProjectName(m_rule) + BuildAutoNameSuffix(m_rule, t);
}

std::string CStorageRuleEdit::SetSplitSizeText(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The MB limit applies only when splitting by size. Non-numeric text reads as 0 and is refused
    // as too small, and values beyond the int range are refused for every unit.
    if (m_rule.StoreType == STORE_BY_SIZE_MB && value > STORAGE_RULE_MAX_SPLIT_MB)
        return STORAGE_SPLIT_TOO_BIG;
    if (value < 1)
        return STORAGE_SPLIT_TOO_SMALL;
    if (value > 0x7fffffffL)
        return STORAGE_SPLIT_TOO_BIG;
    m_rule.StoreValue = static_cast<std::int32_t>(value);
    return std::string();
}

std::string CStorageRuleEdit::SetSplitUnit(int unit) {
    // An out-of-range unit is ignored and returns no message. Switching to size is refused while
    // the current value exceeds the MB limit, so the unit stays as it was.
    if (unit < STORE_BY_SIZE_MB || unit > STORE_BY_MINUTES)
        return std::string();
    if (unit == STORE_BY_SIZE_MB && m_rule.StoreValue > STORAGE_RULE_MAX_SPLIT_MB)
        return STORAGE_SPLIT_TOO_BIG;
    m_rule.StoreType = unit;
    return std::string();
}

void CStorageRuleEdit::AddEmptyItemIfRoom() {
    if (static_cast<int>(m_items.size()) < MAX_STORAGE_PATH_COUNT)
        m_items.emplace_back();
}

void CStorageRuleEdit::SelectItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    // Selecting an item ends editing without committing the edited text.
    m_nCurrent = index;
    m_bEditing = false;
}

void CStorageRuleEdit::CommitEdit(const std::string& text) {
    m_bEditing = false;
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_items.size()))
        return;
    // The text is cut to STORAGE_RULE_ITEM_LENGTH characters, always at a character boundary.
    const std::string cut = text.substr(0, Utf8Prefix(text, STORAGE_RULE_ITEM_LENGTH));
    const bool last = m_nCurrent == static_cast<int>(m_items.size()) - 1;
    // Emptying a middle item removes it; emptying the last item only clears it, so the trailing
    // slot remains.
    if (cut.empty()) {
        if (!last)
            m_items.erase(m_items.begin() + m_nCurrent);
        else
            m_items.back().clear();
        return;
    }
    m_items[m_nCurrent] = cut;
    // Filling the trailing empty item adds a new empty one while the maximum allows.
    if (last)
        AddEmptyItemIfRoom();
}

void CStorageRuleEdit::NewItem() {
    if (m_bEditing || static_cast<int>(m_items.size()) >= MAX_STORAGE_PATH_COUNT)
        return;
    // A trailing empty item is reused rather than adding a second one, and the selection moves to
    // it.
    if (!IsLastEmpty())
        m_items.emplace_back();
    m_nCurrent = static_cast<int>(m_items.size()) - 1;
}

void CStorageRuleEdit::DeleteItem() {
    if (m_bEditing || m_items.empty() || m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_items.size()))
        return;
    // The last item is cleared instead of removed, keeping the trailing slot, and an already empty
    // last item is left alone. The selection then moves to the previous item, stopping at 0.
    if (m_nCurrent == static_cast<int>(m_items.size()) - 1) {
        if (m_items.back().empty())
            return;
        m_items.back().clear();
    } else {
        m_items.erase(m_items.begin() + m_nCurrent);
    }
    m_nCurrent = std::max(m_nCurrent - 1, 0);
}

void CStorageRuleEdit::MoveUp() {
    const int last = static_cast<int>(m_items.size()) - 1;
    // The trailing empty item cannot move up.
    if (m_bEditing || m_nCurrent <= 0 || m_nCurrent > last || (m_nCurrent == last && IsLastEmpty()))
        return;
    std::swap(m_items[m_nCurrent], m_items[m_nCurrent - 1]);
    --m_nCurrent;
}

void CStorageRuleEdit::MoveDown() {
    const int last = static_cast<int>(m_items.size()) - 1;
    // No item can move down into the trailing empty slot.
    if (m_bEditing || m_nCurrent < 0 || m_nCurrent >= last || (m_nCurrent + 1 == last && IsLastEmpty()))
        return;
    std::swap(m_items[m_nCurrent], m_items[m_nCurrent + 1]);
    ++m_nCurrent;
}

std::string CStorageRuleEdit::Accept(bool triggerOn, int triggerChannel, const std::string& thresholdText) {
    // Every check runs before anything is changed, so a refused Accept leaves the rule as it was.
    if (m_rule.bAutoName) {
        const std::string prefix = StorageProjectName(m_rule);
        if (prefix.empty())
            return STORAGE_PREFIX_EMPTY;
        if (prefix.find_first_of(kPrefixForbidden) != std::string::npos)
            return STORAGE_PREFIX_INVALID;
    }
    if (triggerOn && triggerChannel < 0)
        return STORAGE_NO_TRIGGER_CHANNEL;
    if (m_rule.bAutoName) {
        // The trailing empty item is not saved. szSavePath is zeroed first, so slots beyond the
        // count keep no old paths.
        const int count = static_cast<int>(m_items.size()) - (IsLastEmpty() ? 1 : 0);
        m_rule.nFilePathCount = count;
        std::memset(m_rule.szSavePath, 0, sizeof(m_rule.szSavePath));
        for (int i = 0; i < count; ++i)
            CopyToField(m_rule.szSavePath[i], STORAGE_PATH_SIZE, m_items[i]);
    }
    m_rule.bTrigSave = triggerOn ? 1 : 0;
    // A negative channel keeps the earlier nTrigChan.
    if (triggerChannel >= 0)
        m_rule.nTrigChan = triggerChannel;
    // Threshold text that is not a number reads as 0.
    m_rule.fTrigValue = static_cast<float>(std::atof(thresholdText.c_str()));
    return std::string();
}
