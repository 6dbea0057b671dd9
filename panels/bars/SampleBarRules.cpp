// Lists, control states and input checks of the sampling-parameter bar.
#include "panels/bars/SampleBarRules.h"

#include <cstdlib>

#include "model/AppSettings.h"
#include "model/GbkTextCut.h"
#include "model/NumberTexts.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace {

constexpr int MODEL_FIRST_ITEM = 4;
constexpr int MODEL_NO_CONTINUOUS = 2;
constexpr int PROJECT_HOLDING_DATA = 2;
constexpr int PROJECT_CONFIRMED = 3;
constexpr int FIRST_TIME_POINTS = 64;
constexpr int LAST_TIME_POINTS = 32768;
constexpr double LINES_PER_POINT = 0.390625;

// Shows the box only when asked, so validation can run silently and the same code path reports or
// stays quiet.
void Warn(bool show, const std::string& text) {
    if (show) {
        platform::MessageBox(text, g_strAppTitle, platform::MB_ICONEXCLAMATION);
    }
}

// Prefix match: an item counts when it starts with the text, so a longer item that begins with it
// can be the first hit. Gives -1 when none matches or the list is empty.
int FirstItemBeginningWith(const std::vector<std::string>& items, const std::string& start) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].rfind(start, 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// atoi gives 0 for text with no leading digits, so callers that need a real number check the text
// first.
int ToInt(const std::string& text) {
    return std::atoi(text.c_str());
}

} // namespace

// One item per level the description file reports, in level order; each text goes through atof and
// back through FormatFrequencyText, so item texts share one format.
std::vector<std::string> BuildFrequencyItems(const CInstrumentIni& ini) {
    std::vector<std::string> items;
    const int count = ini.GetFrequencyLevelCount();
    for (int i = 0; i < count; ++i) {
        std::string text;
        ini.GetFrequencyText(i, text);
        items.push_back(FormatFrequencyText(std::atof(text.c_str())));
    }
    return items;
}

// Gives -1 on an empty list, which callers take as nothing to select.
int FixedModeFrequencyItem(const std::vector<std::string>& items, int modelType) {
    if (items.empty()) {
        return -1;
    }
    return modelType == MODEL_FIRST_ITEM ? 0 : static_cast<int>(items.size()) - 1;
}

// Falls through three choices: the stored frequency's own text, then the "10Hz" item, then the
// fixed-mode item. This gives -1 only when the list is empty.
int SelectFrequencyItem(const std::vector<std::string>& items, float frequency, int modelType) {
    int index = FirstItemBeginningWith(items, FormatFrequencyText(frequency));
    if (index < 0) {
        index = FirstItemBeginningWith(items, "10Hz");
    }
    return index >= 0 ? index : FixedModeFrequencyItem(items, modelType);
}

// The list doubles from 64: 64, 128, ... 32768, fifteen values. With data held and a block size of
// 1000 it stops at 512. With a block size under 64 it is empty.
std::vector<int> BuildTimePoints(int projectState, int sampleBlockSize) {
    const bool holdsData = projectState == PROJECT_HOLDING_DATA || projectState == PROJECT_CONFIRMED;
    std::vector<int> points;
    for (int n = FIRST_TIME_POINTS; n <= LAST_TIME_POINTS; n *= 2) {
        if (holdsData && n > sampleBlockSize) {
            break;
        }
        points.push_back(n);
    }
    return points;
}

// Truncates: 1024 points give 400 lines, 64 give 25.
int FrequencyLinesOf(int timePoints) {
    return static_cast<int>(timePoints * LINES_PER_POINT);
}

// Gives -1 only for an empty list.
int SelectTimePoints(const std::vector<int>& points, int timePoints) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] == timePoints) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(points.size()) - 1;
}

// For 1024 points at 1000 Hz: T 1.0240s, △F 0.9766Hz, △T 1.0000ms. An empty text keeps a zero
// frequency or point count from dividing.
std::string FormatAnalysisResult(int timePoints, double frequency) {
    if (frequency <= 0.0 || timePoints <= 0) {
        return "";
    }
    return platform::Format("  T :%.4fs\n△F :%.4fHz\n△T :%.4fms", timePoints / frequency,
                            frequency / timePoints, 1000.0 / frequency);
}

SampleControlStates ComputeSampleControlStates(int mode, int interfaceMode, int modelType, int projectState,
                                               bool timedCountSet) {
    SampleControlStates s;
    // Only the data-holding state locks the bar; a confirmed project stays editable.
    const bool editable = projectState != PROJECT_HOLDING_DATA;
    bool continuousByInterface = true;
    // A serial interface never allows continuous sampling; a network interface allows it only for
    // models 3 to 5; any other interface allows it.
    if (interfaceMode == INTERFACE_SERIAL) {
        continuousByInterface = false;
    } else if (interfaceMode == INTERFACE_NETWORK) {
        continuousByInterface = modelType >= 3 && modelType <= 5;
    }
    s.continuousUnchecked = !continuousByInterface;
    s.timedEnabled = s.singleEnabled = s.eventEnabled = editable;
    s.continuousEnabled = editable && continuousByInterface && modelType != MODEL_NO_CONTINUOUS;
    // While locked, the per-mode controls keep their false defaults, so everything except the mode
    // buttons' own flags is off.
    if (!editable) {
        return s;
    }
    s.singleCountEnabled = mode == SAMPLE_MODE_SINGLE;
    s.intervalEnabled = mode == SAMPLE_MODE_TIMED;
    s.timedCountEnabled = mode == SAMPLE_MODE_TIMED && timedCountSet;
    s.frequencyEnabled = mode == SAMPLE_MODE_CONTINUOUS || mode == SAMPLE_MODE_EVENT;
    s.analysisEnabled = mode == SAMPLE_MODE_CONTINUOUS;
    return s;
}

int ValidateSampleInputs(SampleInputs& in, SampleSettings& settings, bool showMessages) {
    // Any mode outside the range, such as -1 when no button is checked, becomes single sampling
    // before anything is stored.
    if (in.mode < SAMPLE_MODE_TIMED || in.mode > SAMPLE_MODE_EVENT) {
        in.mode = SAMPLE_MODE_SINGLE;
    }
    settings.nSampleMode = in.mode;
    // Only a timed run checks the interval and count. On a failure, settings already hold the
    // mode, and nothing after the failed check is written.
    if (in.mode == SAMPLE_MODE_TIMED) {
        if (!IsValidNumberText(2, in.intervalText)) {
            Warn(showMessages, MSG_INTERVAL_INVALID);
            return 0;
        }
        const int interval = ToInt(in.intervalText);
        if (interval < MIN_SAMPLE_INTERVAL) {
            Warn(showMessages, platform::Format(MSG_INTERVAL_TOO_SMALL, MIN_SAMPLE_INTERVAL));
            return 0;
        }
        if (!IsValidNumberText(2, in.countText)) {
            Warn(showMessages, MSG_COUNT_INVALID);
            return 0;
        }
        settings.nSampleInterval = interval;
        settings.nTimerCount = ToInt(in.countText);
        settings.bSetTimerCount = in.bSetCount ? 1 : 0;
    }
    // The cut label is stored and then read back from the record, so inputs.label shows exactly
    // what the record keeps. The call still fails so the user confirms the shorter text.
    if (CutOverlongLabel(in.label, showMessages)) {
        SetSampleStatusText(settings, in.label);
        in.label = SampleStatusText(settings);
        return 0;
    }
    SetSampleStatusText(settings, in.label);
    settings.bSingleCount = in.bNumbering ? 1 : 0;
    // These three texts are not checked here; non-numeric text stores 0.
    settings.nCountStart = ToInt(in.countStartText);
    settings.nAveragePointCount = ToInt(in.averageText);
    settings.bEliminateMaxMin = in.bEliminate ? 1 : 0;
    return 1;
}

bool CutOverlongLabel(std::string& label, bool showMessage) {
    if (platform::GbkLength(label) <= static_cast<std::size_t>(SAMPLE_LABEL_MAX_BYTES))
        return false;
    label = CutToGbkLength(label, SAMPLE_LABEL_MAX_BYTES);
    Warn(showMessage, MSG_LABEL_TOO_LONG);
    return true;
}

int CheckAverageCount(const std::string& text, bool showMessage) {
    const int count = ToInt(text);
    // Empty text, text that fails the number check, and values outside 1 to MAX_AVERAGE_POINTS all
    // fall back to 1; "300" gives 1.
    if (!text.empty() && IsValidNumberText(2, text) && count >= 1 && count <= MAX_AVERAGE_POINTS) {
        return count;
    }
    Warn(showMessage, MSG_AVERAGE_COUNT);
    return 1;
}
