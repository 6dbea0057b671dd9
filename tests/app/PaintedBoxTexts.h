// The curve window's three boxes as a user reads them: the lines the window
// has for each box and the fill each stands in, to be found in a picture of
// the window (BoxesInPicture.h).
#pragma once

#include "BoxesInPicture.h"

#include "model/ChannelNaming.h"
#include "views/curve/CurvePeaks.h"
#include "views/curve/CurveViewWidget.h"
#include "views/shared/GraphPaintTools.h"

#include <string>
#include <vector>

struct GivenBox {
    const char* name;
    QRgb fill;
    TextBoxStyle style;
    std::vector<std::string> lines;
};

// The boxes switched on: the read-out on the cursor background, the
// statistics box and the peak list on the info background.
inline std::vector<GivenBox> GivenBoxes(CCurveViewWidget& view) {
    CCurveViewModel& m = view.Model();
    const CGraphDisplayOptions& o = m.m_Options;
    std::vector<GivenBox> boxes;
    if (m.m_nCursorType > 0)
        boxes.push_back(
            {"read-out", ToQColor(o.m_clrCursorBack).rgb(), ReadoutBoxStyle(o, false),
             m.BuildCursorReadouts(m.m_fSampleInterval > 0.0f ? double(m.m_fSampleInterval) : 1.0)});
    if (m.m_STRealViewOption.nStatistics != 0)
        boxes.push_back({"statistics box", ToQColor(o.m_clrInfoBack).rgb(), ReadoutBoxStyle(o, true),
                         m.BuildStatisticsLines()});
    if (m.m_bPeakListShown) {
        const int active = std::clamp(m.m_nActiveLine, 0, int(m.m_Curves.size()) - 1);
        std::vector<std::string> lines{FormatChannelName(m.CurveChannel(active)), "Peak#\tX\tY"};
        for (const std::string& line : PeakListBoxLines(view.Peaks(), m.PointCount(), o.m_nXPrecision,
                                                        o.m_nYPrecision, m.m_bStoredData))
            lines.push_back(line);
        boxes.push_back(
            {"peak list", ToQColor(o.m_clrInfoBack).rgb(), ReadoutBoxStyle(o, true, true), lines});
    }
    return boxes;
}
