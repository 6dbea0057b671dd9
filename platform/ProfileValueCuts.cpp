// Cut settings values: gathered for the start's box or named at once.
#include "platform/ProfileValueCuts.h"

#include "platform/MessageBox.h"
#include "platform/ProfileDocument.h"
#include "platform/Text.h"

#include <mutex>
#include <set>
#include <tuple>
#include <utility>

namespace platform {

namespace {

// Shared by every gathering and every NoteCutProfileValue call: `gathering` is the innermost live
// gathering or null, and `named` holds the cuts already noted since the last gathering was
// constructed.
struct CutState {
    std::mutex mutex; // guards the members below
    CutProfileValueGathering* gathering = nullptr;
    // A cut counts as already noted only when the path, the section and key as ProfileLower gives
    // them, the value and the field size all match, so the same value cut for a field of another
    // size is noted again.
    std::set<std::tuple<std::string, std::string, std::string, std::string, std::size_t>> named;
};

// A function-local static, built on first use; C++ makes that first construction happen once even
// when several threads call at the same time.
CutState& State() {
    static CutState state;
    return state;
}

} // namespace

void NoteCutProfileValue(const CutProfileValue& cut) {
    CutState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // emplace gives false in .second when an equal tuple is already in the set; such a
        // duplicate returns without being gathered or shown.
        if (!state.named
                 .emplace(cut.path, ProfileLower(cut.section), ProfileLower(cut.key), cut.value, cut.size)
                 .second)
            return;
        // The cut goes only to the innermost gathering; friend access lets it write that object's
        // m_values directly, under the same mutex that Take uses.
        if (state.gathering != nullptr) {
            state.gathering->m_values.push_back(cut);
            return;
        }
    }
    // Reached only when no gathering is live, after the lock scope has closed, so state.mutex is
    // not held while the box is posted.
    PostMessageBox(CutProfileValuesText({cut}), "提示", MB_OK | MB_ICONEXCLAMATION);
}

// Gatherings nest like a stack: the previous innermost one is kept in m_pOuter and this object
// becomes the one that NoteCutProfileValue fills.
CutProfileValueGathering::CutProfileValueGathering() {
    CutState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    m_pOuter = state.gathering;
    state.gathering = this;
    // A new start names again what the files still hold.
    state.named.clear();
}

CutProfileValueGathering::~CutProfileValueGathering() {
    CutState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only an object that is still the innermost puts its outer one back; in any other case
    // state.gathering is left unchanged.
    if (state.gathering == this)
        state.gathering = m_pOuter;
}

std::vector<CutProfileValue> CutProfileValueGathering::Take() {
    std::lock_guard<std::mutex> lock(State().mutex);
    // std::exchange hands over the gathered values and leaves m_values empty, so a second Take
    // returns only cuts met after the first one.
    return std::exchange(m_values, {});
}

std::string CutProfileValuesText(const std::vector<CutProfileValue>& cuts) {
    if (cuts.empty())
        return {};
    std::string text = "以下设置超出其长度（一个汉字占2字节），只读取了前面的部分：";
    for (const CutProfileValue& cut : cuts) {
        text +=
            Format("\n%s中[%s]%s=%s：最多%u字节，读作“%s”", cut.path.c_str(), cut.section.c_str(),
                   cut.key.c_str(), cut.value.c_str(), static_cast<unsigned>(cut.size - 1), cut.kept.c_str());
    }
    return text;
}

} // namespace platform
