// The boxes of the program's start-up. What the start-up finds (a damaged
// or refused settings file) is told in one box once the program is up and
// its servers listen: a PC started for remote use, with nobody at its
// screen, would otherwise hold its start on a box nobody answers.
#pragma once

#include "platform/MessageBox.h"
#include "platform/ProfileValueCuts.h"

#include <functional>
#include <string>
#include <vector>

class CStartupBoxes : public platform::MessageBoxHandler {
public:
    // Installed for its life; hideSplash clears the splash before any box,
    // which would otherwise open under it.
    explicit CStartupBoxes(std::function<void()> hideSplash);
    ~CStartupBoxes() override;
    CStartupBoxes(const CStartupBoxes&) = delete;
    CStartupBoxes& operator=(const CStartupBoxes&) = delete;

    // A notice (an OK box) is kept for the one box; a question is asked at once.
    int Show(const std::string& text, const std::string& caption, platform::UINT flags) override;
    // Shows the notices kept so far in one box, through the handler that
    // was in place before, with the settings values the start had to cut.
    void TellKeptNotices();

private:
    struct Notice {
        std::string text;
        std::string caption;
        platform::UINT flags;
    };
    int ShowNow(const std::string& text, const std::string& caption, platform::UINT flags);

    std::function<void()> m_hideSplash;
    platform::MessageBoxHandler* m_previous;
    std::vector<Notice> m_notices;
    platform::CutProfileValueGathering m_cutValues;
};
