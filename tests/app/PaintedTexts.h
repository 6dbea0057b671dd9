// What a curve or history window paints besides its curves: the channel
// labels, units and scale labels of its last picture, read after a repaint
// as the screen would ask for it.
#pragma once

#include "views/curve/ChannelPanelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The texts of one font (kFontChannelId, kFontUnitY, kFontYScale, ...).
template <class View> std::vector<std::string> PaintedTexts(View& view, int font) {
    view.grab();
    std::vector<std::string> texts;
    for (const PanelText& text : view.PaintedTexts())
        if (text.font == font)
            texts.push_back(text.text);
    return texts;
}

// The ends of the value axis: its largest and smallest scale label.
template <class View> std::pair<double, double> ScaleEnds(View& view) {
    const std::vector<std::string> labels = PaintedTexts(view, kFontYScale);
    EXPECT_FALSE(labels.empty()) << "no scale labels painted";
    std::pair<double, double> ends{-1e30, 1e30};
    for (const std::string& label : labels) {
        const double value = std::atof(label.c_str());
        ends.first = std::max(ends.first, value);
        ends.second = std::min(ends.second, value);
    }
    return ends;
}

template <class View> double TopScaleLabel(View& view) {
    return ScaleEnds(view).first;
}

inline bool PaintsText(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
