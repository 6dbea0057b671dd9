// The start-up's notices, gathered into one box shown once the program is up.
#include "app/StartupBoxes.h"

#include <cstdio>
#include <utility>

// Saves the handler already in place before installing itself, so ShowNow passes boxes on to that
// one and not back to this.
CStartupBoxes::CStartupBoxes(std::function<void()> hideSplash)
    : m_hideSplash(std::move(hideSplash)), m_previous(platform::GetMessageBoxHandler()) {
    platform::SetMessageBoxHandler(this);
}

CStartupBoxes::~CStartupBoxes() {
    // Notices still kept when start-up ends early, such as after a main settings file that could
    // not be kept aside, are shown here before the earlier handler is put back.
    TellKeptNotices();
    platform::SetMessageBoxHandler(m_previous);
}

int CStartupBoxes::Show(const std::string& text, const std::string& caption, platform::UINT flags) {
    // A question needs its answer now; a notice is kept and answered IDOK at once.
    if ((flags & platform::MB_TYPEMASK) != platform::MB_OK)
        return ShowNow(text, caption, flags);
    m_notices.push_back({text, caption, flags});
    return platform::IDOK;
}

void CStartupBoxes::TellKeptNotices() {
    const std::string cut = platform::CutProfileValuesText(m_cutValues.Take());
    if (!cut.empty())
        m_notices.push_back({cut, "提示", platform::MB_OK | platform::MB_ICONEXCLAMATION});
    if (m_notices.empty())
        return;
    // One notice keeps its own caption and icon; several are one list.
    Notice told = m_notices.front();
    for (std::size_t i = 1; i < m_notices.size(); ++i) {
        told.text += "\n\n" + m_notices[i].text;
        told.caption = "提示";
        told.flags = platform::MB_OK | platform::MB_ICONEXCLAMATION;
    }
    // Cleared before showing, so the destructor's call after InitInstance's shows nothing twice.
    m_notices.clear();
    ShowNow(told.text, told.caption, told.flags);
}

int CStartupBoxes::ShowNow(const std::string& text, const std::string& caption, platform::UINT flags) {
    m_hideSplash();
    if (m_previous != nullptr)
        return m_previous->Show(text, caption, flags);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return platform::MessageBoxDefaultAnswer(flags);
}
