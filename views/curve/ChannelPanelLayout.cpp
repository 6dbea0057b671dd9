// Geometry of the channel-value painter.
#include "views/curve/ChannelPanelLayout.h"

#include "model/ChannelNaming.h"
#include "platform/Text.h"
#include "views/curve/CurveWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The smallest share of its font's size a scale label is drawn at.
constexpr double kMinLabelScale = 0.7;
// The smallest a label is drawn when no form of it fits its margin.
constexpr double kLeastLabelScale = 0.3;

// The share of its font's size a text of that height is drawn at to fit a
// margin of the room's height: whole, never larger than the font.
double HeightScale(int room, int height) {
    return std::clamp(double(room) / std::max(height, 1), kLeastLabelScale, 1.0);
}

std::string Decimal(int precision, double value) {
    return platform::Format("%.*f", std::clamp(precision, 0, 7), value);
}

std::string ChannelLabelText(const ChannelPanelFields& f, const CurveWorld& world) {
    if (f.nSignalKind == 2)
        return platform::Format("应变花组_%d", f.nLabelChannel);
    if (f.nSignalKind == 4)
        return platform::Format("残余应力组_%d", f.nLabelChannel);
    return CurveChannelLabel(f.nLabelChannel, world, false);
}

// The labels of every Y tick at one format, so that they read alike.
std::vector<std::string> YLabelTexts(const CGraphDisplayOptions& o,
                                     const std::function<std::string(double)>& format) {
    std::vector<std::string> texts;
    const int n = o.m_nYGridCount;
    for (int i = 0; i <= n; ++i) {
        double value = o.m_fYmax - i * (double(o.m_fYmax) - o.m_fYmin) / n;
        if (std::fabs(value) <= 0.000001)
            value = 0.0;
        texts.push_back(format(value));
    }
    return texts;
}

// Y labels with their widths at full size: each label is measured once.
struct YLabels {
    std::vector<std::string> texts;
    std::vector<int> widths;
    double scale = 1.0; // of the font's size
    int Widest() const { return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()); }
};

YLabels MeasuredYLabels(const CGraphDisplayOptions& o, const IPanelMetrics& m,
                        const std::function<std::string(double)>& format) {
    YLabels labels;
    labels.texts = YLabelTexts(o, format);
    for (const std::string& text : labels.texts)
        labels.widths.push_back(m.TextWidth(kFontYScale, text));
    return labels;
}

// The Y labels at the view's precision, or, when the widest of them would not
// fit between the unit column and the plot, with fewer decimals and at last in
// exponent form: a label cut at the window's edge loses its sign and leading
// digits and reads as another number.
YLabels FittedYLabels(const CGraphDisplayOptions& o, const IPanelMetrics& m, int room) {
    const int precision = std::clamp(o.m_nYPrecision, 0, 7);
    for (int p = precision; p >= 0; --p) {
        YLabels labels = MeasuredYLabels(o, m, [p](double v) { return Decimal(p, v); });
        if (labels.Widest() <= room)
            return labels;
    }
    // Whole numbers a little too wide keep all their digits in a smaller font.
    YLabels whole = MeasuredYLabels(o, m, [](double v) { return Decimal(0, v); });
    if (whole.Widest() * kMinLabelScale <= room) {
        whole.scale = double(std::max(room, 1)) / whole.Widest();
        return whole;
    }
    YLabels labels;
    for (int p = 2; p >= 0; --p) {
        labels = MeasuredYLabels(o, m, [p](double v) { return platform::Format("%.*e", p, v); });
        if (labels.Widest() <= room)
            return labels;
    }
    // A large font in a narrow margin: the shorter form, made small enough
    // to stay out of the plot.
    if (whole.Widest() < labels.Widest())
        labels = std::move(whole);
    labels.scale = std::max(double(std::max(room, 1)) / std::max(labels.Widest(), 1), kLeastLabelScale);
    return labels;
}

// The right edge of the column the vertical Y unit text takes, or the
// client's left edge when no unit is drawn.
int UnitColumnRight(const ChannelPanelFields& f, const IPanelMetrics& m) {
    if (f.bUnitYShown && !f.strUnitY.empty())
        return f.rcClient.left + 2 + m.TextHeight(kFontUnitY);
    return f.rcClient.left;
}

// The pixel of grid line i of count along a side from `from` to `to`: the
// plot's edges for the first and the last, where the frame is drawn.
int GridLinePixel(int from, int to, int i, int count) {
    return from + int(std::lround(double(i) * (to - from) / count));
}

// How the scale labels of one axis are drawn: the share of the font's size
// and the step between labelled grid lines.
struct LabelPlan {
    double scale = 1.0;
    int stride = 1;
};

// Every grid line carries its label at full size when they fit; closer
// lines take smaller labels, down to the smallest readable size; only then
// is every stride-th line labelled, the stride dividing the grid count so
// that the labelled lines stay evenly spaced and both ends keep theirs.
template <class Fits> LabelPlan PlanLabels(int count, double largest, Fits fits) {
    for (int stride = 1; stride <= count; ++stride) {
        if (count % stride != 0)
            continue;
        for (double scale = largest; scale > std::min(largest, kMinLabelScale) - 1e-9; scale -= 0.05)
            if (fits(scale, stride))
                return {scale, stride};
    }
    return {std::min(largest, kMinLabelScale), count};
}

void LayoutYScale(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                  ChannelPanelDrawing& d) {
    const int n = o.m_nYGridCount;
    if (f.rcClient.left >= f.rcPlot.left || n < 1)
        return;
    const PlotRect& p = f.rcPlot;
    const int h = m.TextHeight(kFontYScale);
    const int avg = m.AverageCharWidth(kFontYScale);
    const int leftmost = UnitColumnRight(f, m) + 2;
    const YLabels labels = FittedYLabels(o, m, p.left - avg - leftmost);
    // Each label is centred on its line, kept inside the client.
    const auto top = [&](int i, int height) {
        const int y = GridLinePixel(p.top, p.bottom, i, n) - height / 2;
        return std::clamp(y, f.rcClient.top, std::max(f.rcClient.top, f.rcClient.bottom - height));
    };
    const auto scaledHeight = [h](double scale) { return std::max(int(h * scale), 1); };
    const LabelPlan plan = PlanLabels(n, labels.scale, [&](double scale, int stride) {
        const int height = scaledHeight(scale);
        for (int i = stride; i <= n; i += stride)
            if (top(i, height) < top(i - stride, height) + height)
                return false;
        return true;
    });
    const int height = scaledHeight(plan.scale);
    for (int i = 0; i <= n; i += plan.stride) {
        const std::string& text = labels.texts[std::size_t(i)];
        const int lineY = GridLinePixel(p.top, p.bottom, i, n);
        // (length + 1) average widths left of the plot, never into it when the
        // digits are wider than the average, and never over the unit column.
        const int width = int(labels.widths[std::size_t(i)] * plan.scale);
        const int x = std::max(
            p.left - std::max(int((platform::Utf8ToGbk(text).size() + 1) * avg * plan.scale), width + avg),
            leftmost);
        d.texts.push_back({kFontYScale, o.m_clrYScale, x, top(i, height), text, plan.scale});
        d.ticks.push_back({{p.left - 3, lineY, p.left + 1, lineY + 1}, false});
    }
}

void LayoutDistributionScale(const ChannelPanelFields& f, const CGraphDisplayOptions& o,
                             const IPanelMetrics& m, ChannelPanelDrawing& d) {
    const PlotRect& p = f.rcPlot;
    const int count = int(f.distributionIds.size());
    if (count < 1)
        return;
    const double step = count > 1 ? double(p.right - p.left) / (count - 1) : 0.0;
    const bool every = count < 8;
    const int stride = every ? 1 : count / 8 + 1;
    int previousEnd = p.left - 1;
    for (int j = 0; j < count; j += stride) {
        const int id = f.distributionIds[std::size_t(j)];
        std::string text;
        if (id >= kFirstDigitalChannel)
            text = platform::Format("数字:%d", id - 4223);
        else if (id >= kFirstVirtualChannel)
            text = platform::Format(every ? "虚拟:%d" : "虚:%d", id - 4095);
        else
            text = FormatChannelName(id);
        const int w = m.TextWidth(kFontXScale, text);
        const int anchor = p.left + int(std::lround(j * step));
        const int x = j == count - 1 && count > 1 ? p.right - w : anchor;
        if (x < previousEnd)
            continue;
        d.texts.push_back({kFontXScale, o.m_clrXScale, x, p.bottom + 3, text});
        d.ticks.push_back({{anchor, p.bottom, anchor + 2, p.bottom + 2}, true});
        previousEnd = x + w;
    }
}

void LayoutXScale(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                  ChannelPanelDrawing& d) {
    if (f.nGraphKind == 2) {
        LayoutDistributionScale(f, o, m, d);
        return;
    }
    const int n = o.m_nXGridCount;
    if (n < 1)
        return;
    const PlotRect& p = f.rcPlot;
    const bool seconds = o.m_nXShowType == 1;
    const int precision = f.nGraphKind == 1 && !seconds ? 0 : o.m_nXPrecision;
    std::vector<std::string> texts;
    std::vector<int> widths;
    for (int i = 0; i <= n; ++i) {
        double value = o.m_fXmin + i * (double(o.m_fXmax) - o.m_fXmin) / n;
        if (seconds)
            value *= f.fXStep;
        texts.push_back(Decimal(precision, value));
        widths.push_back(m.TextWidth(kFontXScale, texts.back()));
    }
    // The first label starts at its line, the last ends at it, the others
    // are centred on theirs; neighbours keep a blank between them, or they
    // read as one number.
    const int blank = std::max(m.TextWidth(kFontXScale, " "), 1);
    const auto left = [&](int i, double scale) {
        const int anchor = GridLinePixel(p.left, p.right, i, n);
        const int w = int(widths[std::size_t(i)] * scale);
        return i == 0 ? anchor + 1 : i == n ? anchor - 1 - w : anchor - w / 2;
    };
    // A font taller than the margin below the plot is drawn smaller, whole.
    const double tallest = HeightScale(f.rcClient.bottom - (p.bottom + 3), m.TextHeight(kFontXScale));
    const LabelPlan plan = PlanLabels(n, tallest, [&](double scale, int stride) {
        const int gap = std::max(int(blank * scale), 1);
        for (int i = stride; i <= n; i += stride)
            if (left(i, scale) < left(i - stride, scale) + int(widths[std::size_t(i - stride)] * scale) + gap)
                return false;
        return true;
    });
    for (int i = 0; i <= n; i += plan.stride) {
        const int anchor = GridLinePixel(p.left, p.right, i, n);
        d.texts.push_back({kFontXScale, o.m_clrXScale, left(i, plan.scale), p.bottom + 3,
                           texts[std::size_t(i)], plan.scale});
        d.ticks.push_back({{anchor, p.bottom, anchor + 2, p.bottom + 3}, true});
    }
}

// The X unit goes centred under the X labels when the margin below the plot
// holds both lines; otherwise beside the last label in the right margin; and
// when that is too narrow, centred on the label line in place of the labels it
// would cover. It is never written over a label.
void PlaceXUnit(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                std::size_t firstLabel, ChannelPanelDrawing& d) {
    const PlotRect& p = f.rcPlot;
    const int w = m.TextWidth(kFontUnitX, f.strUnitX);
    const int labelTop = p.bottom + 3;
    const int below = labelTop + m.TextHeight(kFontXScale) + 1;
    if (below + m.TextHeight(kFontUnitX) <= f.rcClient.bottom) {
        d.texts.push_back({kFontUnitX, o.m_clrXScale, (p.left + p.right - w) / 2, below, f.strUnitX});
        return;
    }
    if (p.right + 2 + w <= f.rcClient.right) {
        d.texts.push_back({kFontUnitX, o.m_clrXScale, p.right + 2, labelTop, f.strUnitX});
        return;
    }
    const int x = (p.left + p.right - w) / 2;
    const int gap = m.AverageCharWidth(kFontXScale);
    std::vector<std::size_t> covered;
    for (std::size_t i = firstLabel; i < d.texts.size(); ++i) {
        const PanelText& label = d.texts[i];
        const int right = label.x + int(m.TextWidth(label.font, label.text) * label.scale);
        if (right + gap > x && label.x < x + w + gap)
            covered.push_back(i);
    }
    for (auto it = covered.rbegin(); it != covered.rend(); ++it)
        d.texts.erase(d.texts.begin() + std::ptrdiff_t(*it));
    d.texts.push_back({kFontUnitX, o.m_clrXScale, x, labelTop, f.strUnitX});
}

} // namespace

std::string CurveChannelLabel(int id, const CurveWorld& world, bool shortForm) {
    if (id >= 0 && id < kFirstVirtualChannel)
        return FormatChannelName(id) + "[" + world.channels[std::size_t(id)].strDescription + "]";
    if (IsVirtualChannel(id)) {
        const int n = id - 4095;
        std::string text = platform::Format("虚拟:%d", n);
        if (!shortForm)
            text +=
                "[" +
                (n <= int(world.virtualChannels.size()) ? world.virtualChannels[std::size_t(n - 1)].strName
                                                        : "") +
                "]";
        return text;
    }
    if (IsDigitalChannel(id)) {
        const int n = id - 4223;
        std::string text = platform::Format("数字:%d", n);
        const std::string name =
            n <= int(world.digitalChannels.size()) ? world.digitalChannels[std::size_t(n - 1)].strName : "";
        if (!shortForm && !name.empty())
            text += "[" + name + "]";
        return text;
    }
    return std::string();
}

std::string CurveChannelUnit(int id, const CurveWorld& world) {
    if (id >= 0 && id < kFirstVirtualChannel)
        return world.channels[std::size_t(id)].strUnit;
    if (IsVirtualChannel(id) && id - 4096 < int(world.virtualChannels.size()))
        return world.virtualChannels[std::size_t(id - 4096)].strUnit;
    if (IsDigitalChannel(id) && id - 4224 < int(world.digitalChannels.size()))
        return world.digitalChannels[std::size_t(id - 4224)].strUnit;
    return std::string();
}

ChannelPanelDrawing LayoutChannelPanel(const ChannelPanelFields& f, const CGraphDisplayOptions& o,
                                       const IPanelMetrics& m, const CurveWorld& world) {
    ChannelPanelDrawing d;
    if (f.nLabelChannel == -1 && f.nGraphKind == 3)
        return d;
    const PlotRect& p = f.rcPlot;
    if (f.bGridShown && o.m_nXGridCount > 0) {
        for (int i = 1; i < o.m_nXGridCount; ++i) {
            const int x = GridLinePixel(p.left, p.right, i, o.m_nXGridCount);
            d.grid.push_back({x, p.top, x, p.bottom, true});
        }
    }
    if (f.bGridShown && o.m_nYGridCount > 0) {
        for (int i = 1; i < o.m_nYGridCount; ++i) {
            const int y = GridLinePixel(p.top, p.bottom, i, o.m_nYGridCount);
            d.grid.push_back({p.left, y, p.right, y, false});
        }
    }
    if (f.bLabelShown && f.rcClient.top < p.top) {
        const COLORREF colour =
            f.nActiveIndex >= 0 && f.nActiveIndex < 8 ? o.m_Line[f.nActiveIndex] : o.m_clrChannelID;
        // A font taller than the margin above the plot is drawn smaller, whole.
        const double scale = HeightScale(p.top - f.rcClient.top, m.TextHeight(kFontChannelId));
        const int y = p.top - int(m.TextHeight(kFontChannelId) * scale);
        const std::string text = ChannelLabelText(f, world);
        if (f.nGraphKind == 3 && f.nSignalKind == 1) {
            // The X channel in the colour of the X scale, the Y channel in the
            // curve's: two names in one colour do not say which axis is which.
            d.texts.push_back({kFontChannelId, o.m_clrXScale, p.left, y, text, scale});
            d.texts.push_back(
                {kFontChannelId, colour, p.left + int(m.TextWidth(kFontChannelId, text) * scale), y,
                 "  " + CurveChannelLabel(f.nSecondChannel, world, f.nSecondChannel >= kFirstVirtualChannel),
                 scale});
        } else {
            d.texts.push_back({kFontChannelId, colour, p.left, y, text, scale});
        }
    }
    LayoutYScale(f, o, m, d);
    if (p.bottom < f.rcClient.bottom) {
        const std::size_t firstXLabel = d.texts.size();
        LayoutXScale(f, o, m, d);
        if (f.bUnitXShown && !f.strUnitX.empty())
            PlaceXUnit(f, o, m, firstXLabel, d);
    }
    if (f.bUnitYShown && !f.strUnitY.empty() && f.rcClient.left < p.left) {
        // Vertical text: x is the left edge of its column, y the middle of the plot.
        d.texts.push_back(
            {kFontUnitY, o.m_clrYScale, f.rcClient.left + 2, (p.top + p.bottom) / 2, f.strUnitY});
    }
    return d;
}
