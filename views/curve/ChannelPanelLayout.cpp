// Geometry of the channel-value painter.
#include "views/curve/ChannelPanelLayout.h"

#include "model/ChannelNaming.h"
#include "platform/Text.h"
#include "views/curve/CurveWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// The smallest share of its font's size every grid line's label is drawn
// at; below it every other line is labelled instead.
constexpr double kMinLabelScale = 0.7;
// The smallest a label is drawn when no form of it fits its margin.
constexpr double kLeastLabelScale = 0.3;
// The smallest the two end labels are drawn when not even that fits.
constexpr double kSmallestEndScale = 0.1;
// The widest label the Y scale's margin is made for: seven figures and a
// sign, as a strain gauge's or a bridge's counts give them.
constexpr const char* kWidestCommonLabel = "-8888888";

// The smallest share of its size a scale font is drawn at: a font larger
// than 11 pt never below the font of 11 pt, so that a user who chose a
// larger font never gets smaller numbers; a smaller font down to the share
// every line's label may take.
double ReadableScale(const IPanelMetrics& m, int font) {
    const double readable = m.ReadableShare(font);
    return readable < 1.0 ? readable : kMinLabelScale;
}

// The least share of the font of 11 pt (of its own font where smaller) the
// texts around a plot are drawn at, where a low history band leaves them
// little room: smaller still, they are left out.
constexpr double kLeastTextShare = 0.6;

// The share of its font's size a text of the font is drawn at to stand
// whole in a room of that extent (its height, or its length for the
// vertical unit): its own size where it fits, else smaller, but never below
// the font of 11 pt (its own size when smaller); 0 where even that does not
// fit, and the text is left out rather than cut or written over another.
double FittingScale(const IPanelMetrics& m, int font, int room, int extent) {
    extent = std::max(extent, 1);
    if (room >= extent)
        return 1.0;
    const double least = double(LeastTextHeight(m, font)) / std::max(m.TextHeight(font), 1);
    const double scale = double(room) / extent;
    return scale >= least ? scale : 0.0;
}

// The same for a text's height; a font above 11 pt never smaller than the
// font of 11 pt is drawn in the same room, so that a user who chose a larger
// font never gets smaller texts.
// A font drawn smaller comes out a whole pixel size, whose height may be a
// pixel more than its share: a pixel's share less until it stands in the
// room, or nothing.
double HeightScale(const IPanelMetrics& m, int font, int room) {
    const double own = FittingScale(m, font, room, m.TextHeight(font));
    const double share = m.ReadableShare(font);
    if (own <= 0.0 || own >= 1.0)
        return own;
    double scale =
        share >= 1.0
            ? own
            : std::max(own, share * std::min(1.0, double(room) / std::max(m.ReadableTextHeight(font), 1)));
    const double pixel = 1.0 / std::max(m.TextHeight(font), 1);
    while (scale > pixel && m.ScaledTextHeight(font, scale) > room)
        scale -= pixel;
    return m.ScaledTextHeight(font, scale) <= room ? scale : 0.0;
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

// One way of writing a Y label: fixed decimals, or the exponent form with
// that many digits after the point.
struct LabelForm {
    bool exponent;
    int digits;
};

std::string FormatLabel(LabelForm form, double value) {
    return form.exponent ? platform::Format("%.*e", form.digits, value) : Decimal(form.digits, value);
}

// The forms in the order they are preferred: the view's decimals, then
// fewer, then the exponent form with more and more digits.
std::vector<LabelForm> LabelForms(int precision) {
    std::vector<LabelForm> forms;
    for (int p = std::clamp(precision, 0, 7); p >= 0; --p)
        forms.push_back({false, p});
    for (int digits = 0; digits <= 6; ++digits)
        forms.push_back({true, digits});
    return forms;
}

// The value of grid line i from the top; within a millionth of 0 it is 0.
double YGridValue(const CGraphDisplayOptions& o, int i) {
    const double value = o.m_fYmax - i * (double(o.m_fYmax) - o.m_fYmin) / o.m_nYGridCount;
    return std::fabs(value) <= 0.000001 ? 0.0 : value;
}

// Y labels of one form with their widths at full size, every grid line's
// text kept so that the label of line i is texts[i]; only the lines of the
// stride are measured and drawn.
struct YLabels {
    std::vector<std::string> texts;
    std::vector<int> widths;
    int stride = 1;
    double scale = 1.0; // of the font's size
    int Widest() const { return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()); }
    // Whether every label drawn is no longer than the widest common label:
    // the decimals a view shows are chosen by it, not by the font's size,
    // so that the same view reads the same figures at every font.
    bool Common() const {
        for (std::size_t i = 0; i < texts.size(); i += std::size_t(stride))
            if (texts[i].size() > std::char_traits<char>::length(kWidestCommonLabel))
                return false;
        return true;
    }
};

YLabels LabelsOf(const CGraphDisplayOptions& o, const IPanelMetrics& m, LabelForm form, int stride) {
    YLabels labels;
    labels.stride = stride;
    for (int i = 0; i <= o.m_nYGridCount; ++i) {
        labels.texts.push_back(FormatLabel(form, YGridValue(o, i)));
        if (i % stride == 0)
            labels.widths.push_back(m.TextWidth(kFontYScale, labels.texts.back()));
    }
    return labels;
}

// The labels of the stride's lines in the form, or nothing when two of them
// would read the same value or one would misstate its line: a label names
// its own line, one shared by two lines names neither, and a shorter form
// ("2e+04" for 16000) must read what the plain number reads at the fewest
// decimals that tell the lines apart (the reference; below 0: none).
std::optional<YLabels> DistinctLabels(const CGraphDisplayOptions& o, const IPanelMetrics& m, LabelForm form,
                                      int stride, int reference = -1) {
    YLabels labels = LabelsOf(o, m, form, stride);
    std::vector<double> read;
    for (std::size_t i = 0; i < labels.texts.size(); i += std::size_t(stride)) {
        const double value = std::strtod(labels.texts[i].c_str(), nullptr);
        if (std::find(read.begin(), read.end(), value) != read.end())
            return std::nullopt;
        if (reference >= 0 &&
            value != std::strtod(Decimal(reference, YGridValue(o, int(i))).c_str(), nullptr))
            return std::nullopt;
        read.push_back(value);
    }
    return labels;
}

// Labels with fewer decimals than the view asks, less the last decimals
// where every label's is a 0: "3500000" wherever "3500000.0" would fit.
YLabels WithoutTrailingZeros(const CGraphDisplayOptions& o, const IPanelMetrics& m, YLabels labels,
                             LabelForm form) {
    const auto endsInZero = [&labels] {
        for (std::size_t i = 0; i < labels.texts.size(); i += std::size_t(labels.stride))
            if (labels.texts[i].find('.') == std::string::npos || labels.texts[i].back() != '0')
                return false;
        return true;
    };
    while (form.digits > 0 && endsInZero()) {
        --form.digits;
        labels = LabelsOf(o, m, form, labels.stride);
    }
    return labels;
}

// The Y labels of the stride's lines as they fit between the unit column
// and the plot: at the view's precision, or with fewer decimals, the most
// that keep every label within the widest common label's figures, at full
// size or a little smaller; else the fewest decimals that keep every label
// its own, a little smaller; else the exponent form at full size; else the
// narrowest form that keeps them apart, smaller down to the least size. A
// label cut at the window's edge loses its sign and leading digits and reads
// as another number. Nothing when no form fits: fewer lines then carry
// labels.
std::optional<YLabels> FittedYLabels(const CGraphDisplayOptions& o, const IPanelMetrics& m, int room,
                                     int stride) {
    const double least = ReadableScale(m, kFontYScale);
    std::vector<YLabels> forms, decimals;
    int reference = -1;
    const auto scaled = [room](YLabels labels) {
        labels.scale = std::min(double(std::max(room, 1)) / std::max(labels.Widest(), 1), 1.0);
        return labels;
    };
    double smallest = least; // the view's decimals a little smaller, fewer only at full size
    for (const LabelForm form : LabelForms(o.m_nYPrecision))
        if (std::optional<YLabels> labels =
                DistinctLabels(o, m, form, stride, form.exponent ? reference : -1)) {
            if (!form.exponent && labels->Common()) {
                if (form.digits < o.m_nYPrecision)
                    labels = WithoutTrailingZeros(o, m, *std::move(labels), form);
                if (labels->Widest() * smallest <= room)
                    return scaled(*std::move(labels));
                smallest = 1.0;
            }
            if (!form.exponent)
                reference = form.digits; // the fewest decimals so far that tell the lines apart
            (form.exponent ? forms : decimals).push_back(std::move(*labels));
        }
    // Whole numbers a little smaller, down to 11 pt's size, before the
    // exponent form.
    if (!decimals.empty() && decimals.back().Widest() * least <= room)
        return scaled(decimals.back());
    for (const YLabels& labels : forms)
        if (labels.Widest() <= room)
            return labels;
    forms.insert(forms.begin(), decimals.begin(), decimals.end());
    const auto narrowest =
        std::min_element(forms.begin(), forms.end(),
                         [](const YLabels& a, const YLabels& b) { return a.Widest() < b.Widest(); });
    if (narrowest == forms.end() || narrowest->Widest() * kLeastLabelScale > room)
        return std::nullopt;
    return scaled(*narrowest);
}

// When no stride lets a form fit: the two ends in the narrowest form that
// tells them apart (the longest exponent form when none does), at the least
// size or smaller, so that they stay out of the plot.
YLabels EndLabels(const CGraphDisplayOptions& o, const IPanelMetrics& m, int room) {
    const int n = o.m_nYGridCount;
    std::optional<YLabels> best;
    int reference = -1;
    for (const LabelForm form : LabelForms(o.m_nYPrecision))
        if (std::optional<YLabels> labels = DistinctLabels(o, m, form, n, form.exponent ? reference : -1)) {
            if (!form.exponent)
                reference = form.digits;
            if (!best || labels->Widest() < best->Widest())
                best = std::move(labels);
        }
    YLabels ends = best ? std::move(*best) : LabelsOf(o, m, {true, 6}, n);
    // Smaller than the least size where even that would reach into the plot.
    ends.scale = std::clamp(double(std::max(room, 1)) / std::max(ends.Widest(), 1), kSmallestEndScale,
                            kLeastLabelScale);
    return ends;
}

// The largest share of its size the vertical Y unit may take: whole, but
// no longer than the client's height beside the plot's middle, where it
// stands, or it runs into the unit of the band above or below. 0: not drawn.
double YUnitScale(const ChannelPanelFields& f, const IPanelMetrics& m) {
    if (!f.bUnitYShown || f.strUnitY.empty())
        return 0.0;
    const int middle = (f.rcPlot.top + f.rcPlot.bottom) / 2;
    const int room = 2 * std::min(middle - f.rcClient.top, f.rcClient.bottom - middle) - 2;
    return FittingScale(m, kFontUnitY, room, m.TextWidth(kFontUnitY, f.strUnitY));
}

// The share of its size that draws the Y unit as large as the Y labels
// drawn, the unit being read with them; the given share where none is drawn.
double YUnitShareOfLabels(const IPanelMetrics& m, const std::vector<PanelText>& texts, double share) {
    const auto label =
        std::find_if(texts.begin(), texts.end(), [](const PanelText& t) { return t.font == kFontYScale; });
    if (label == texts.end())
        return share;
    return label->scale * m.TextHeight(kFontYScale) / std::max(m.TextHeight(kFontUnitY), 1);
}

// The right edge of the column a vertical Y unit of the share takes, or the
// client's left edge when no unit is drawn.
int UnitColumnRight(const ChannelPanelFields& f, const IPanelMetrics& m, double unitShare) {
    return unitShare > 0.0 ? f.rcClient.left + 2 + m.ScaledTextHeight(kFontUnitY, unitShare)
                           : f.rcClient.left;
}

// The pixel of grid line i of count along a side from `from` to `to`: the
// plot's edges for the first and the last, where the frame is drawn.
int GridLinePixel(int from, int to, int i, int count) {
    return from + int(std::lround(double(i) * (to - from) / count));
}

// The top of a Y label of the height centred on grid line i of count, kept
// inside the client.
int YLabelTop(const ChannelPanelFields& f, int i, int count, int height) {
    const int y = GridLinePixel(f.rcPlot.top, f.rcPlot.bottom, i, count) - height / 2;
    return std::clamp(y, f.rcClient.top, std::max(f.rcClient.top, f.rcClient.bottom - height));
}

// The tops of the two end labels of the height, each centred on its line
// where they keep a pixel apart, else moved apart alike, kept inside the
// client.
std::pair<int, int> EndLabelTops(const ChannelPanelFields& f, int count, int height) {
    int upper = YLabelTop(f, 0, count, height), lower = YLabelTop(f, count, count, height);
    const int overlap = upper + height + 1 - lower;
    if (overlap > 0) {
        upper -= (overlap + 1) / 2;
        lower += overlap / 2;
    }
    upper = std::max(upper, f.rcClient.top);
    lower = std::min(std::max(lower, upper + height + 1), f.rcClient.bottom - height);
    return {std::min(upper, lower - height - 1), lower};
}

// Whether labels of the height on every stride-th of count grid lines keep
// clear of each other, each nearer its own line than the next one, also
// where the client's edge moved it off its line.
bool YLabelsClear(const ChannelPanelFields& f, int count, int stride, int height) {
    const double spacing = double(f.rcPlot.bottom - f.rcPlot.top) / count;
    for (int i = 0; i <= count; i += stride) {
        const int top = YLabelTop(f, i, count, height);
        const int line = GridLinePixel(f.rcPlot.top, f.rcPlot.bottom, i, count);
        if (std::fabs(top + height / 2.0 - line) * 2.0 >= spacing)
            return false;
        if (i > 0 && top < YLabelTop(f, i - stride, count, height) + height)
            return false;
    }
    return true;
}

// The horizontal grid lines a plot shows: the view's count, or where the
// plot is too low for a label of the readable size on every second line
// (a history band in a small window or with a large font), every k-th of
// them (k dividing the count, so that each line shown stands where the
// view's grid puts it and names the same value), as many as keep a label
// on at least every second line; else the two ends and the middle. An odd
// count has no middle line: there lines the user asked for still show, the
// most lines of that kind that stand at least half a label apart, else
// every line where they stand apart at all, labelled at the ends; only a
// plot too low even for that shows its frame alone.
int ShownYGridCount(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m) {
    const int n = o.m_nYGridCount;
    if (n <= 2 || f.rcClient.left >= f.rcPlot.left)
        return n;
    const int height = std::max(m.ReadableTextHeight(kFontYScale), 1);
    for (int count = n; count > 2; --count)
        if (n % count == 0 &&
            (YLabelsClear(f, count, 1, height) || (count % 2 == 0 && YLabelsClear(f, count, 2, height))))
            return count;
    if (n % 2 == 0)
        return 2;
    const double plotHeight = f.rcPlot.bottom - f.rcPlot.top;
    for (int count = n; count > 1; --count)
        if (n % count == 0 && plotHeight / count * 2.0 >= height)
            return count;
    constexpr double kLeastLineSpacing = 3.0;
    return plotHeight / n >= kLeastLineSpacing ? n : 1;
}

// The lines of a count the plot's height allows (above) that keep a Y
// label on at least every other line drawn, its two edges among them: a
// large font in a narrow margin writes whole labels on fewer lines only, so
// fewer lines are drawn, every k-th of the view's (k dividing its count),
// down to the frame alone where not even the two ends and the middle are
// labelled so.
int LabelledYGridCount(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                       double unitShare, int count);

// How the scale labels of one axis are drawn: the share of the font's size
// and the step between labelled grid lines.
struct LabelPlan {
    double scale = 1.0;
    int stride = 1;
};

// Every grid line carries its label at full size when they fit; closer
// lines take smaller labels, down to a share of the font that still reads
// as that font; only then is every stride-th line labelled, its labels
// smaller down to the readable share (least), the stride dividing the grid
// count so that the labelled lines stay evenly spaced and both ends keep
// theirs. largestAt(stride) is the largest share of the font's size the
// labels of that stride may take, below 0 where they cannot be written.
template <class Largest, class Fits>
LabelPlan PlanLabels(int count, double least, Largest largestAt, Fits fits) {
    for (int stride = 1; stride <= count; ++stride) {
        const double largest = count % stride == 0 ? largestAt(stride) : -1.0;
        if (largest <= 0.0)
            continue;
        const double lowest = std::min(largest, stride == 1 ? std::max(least, kMinLabelScale) : least);
        for (double scale = largest; scale > lowest; scale -= 0.05)
            if (fits(scale, stride))
                return {scale, stride};
        if (fits(lowest, stride))
            return {lowest, stride};
    }
    const double ends = largestAt(count);
    return {ends > 0.0 ? std::min(ends, least) : least, count};
}

// The Y labels and their ticks between the plot and the column of a Y unit
// drawn at the share of its size.
void LayoutYScale(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                  double unitShare, ChannelPanelDrawing& d) {
    const int n = o.m_nYGridCount;
    if (f.rcClient.left >= f.rcPlot.left || n < 1)
        return;
    const PlotRect& p = f.rcPlot;
    const int avg = m.AverageCharWidth(kFontYScale);
    const int leftmost = UnitColumnRight(f, m, unitShare) + 2;
    // The labels each stride would draw: fewer labelled lines need fewer
    // digits to tell them apart.
    std::map<int, YLabels> byStride;
    const auto largestAt = [&](int stride) {
        std::optional<YLabels> labels = FittedYLabels(o, m, p.left - avg - leftmost, stride);
        if (!labels)
            return -1.0;
        return byStride.insert_or_assign(stride, std::move(*labels)).first->second.scale;
    };
    // Each label is centred on its line, kept inside the client.
    const auto top = [&](int i, int height) { return YLabelTop(f, i, n, height); };
    const auto scaledHeight = [&m](double scale) { return m.ScaledTextHeight(kFontYScale, scale); };
    const LabelPlan plan =
        PlanLabels(n, ReadableScale(m, kFontYScale), largestAt,
                   [&](double scale, int stride) { return YLabelsClear(f, n, stride, scaledHeight(scale)); });
    const auto chosen = byStride.find(plan.stride);
    const YLabels labels =
        chosen != byStride.end() ? chosen->second : EndLabels(o, m, p.left - avg - leftmost);
    double scale = std::min(plan.scale, labels.scale);
    int height = scaledHeight(scale);
    // A band too low for even its two ends at the readable size: smaller
    // labels, clear of each other; else the two ends alone, apart.
    while (!YLabelsClear(f, n, labels.stride, height) && scale > kLeastLabelScale)
        height = scaledHeight(scale -= 0.05);
    const auto place = [&](int i, int y) {
        const std::string& text = labels.texts[std::size_t(i)];
        const int lineY = GridLinePixel(p.top, p.bottom, i, n);
        // (length + 1) average widths left of the plot, never into it when the
        // digits are wider than the average, and never over the unit column.
        const int width = int(labels.widths[std::size_t(i / labels.stride)] * scale);
        const int x = std::max(
            p.left - std::max(int((platform::Utf8ToGbk(text).size() + 1) * avg * scale), width + avg),
            leftmost);
        d.texts.push_back({kFontYScale, o.m_clrYScale, x, y, text, scale});
        d.ticks.push_back({{p.left - 3, lineY, p.left + 1, lineY + 1}, false});
    };
    if (YLabelsClear(f, n, labels.stride, height)) {
        for (int i = 0; i <= n; i += labels.stride)
            place(i, top(i, height));
        return;
    }
    // Both ends are always named, or the range cannot be read: labels small
    // enough for two to stand in the client, moved apart from their lines
    // towards the client's edges where the plot is lower than two of them.
    const int client = f.rcClient.bottom - f.rcClient.top;
    while (2 * height + 1 > client && scale > kSmallestEndScale)
        height = scaledHeight(scale -= 0.05);
    const auto [upper, lower] = EndLabelTops(f, n, height);
    place(0, upper);
    place(n, lower);
}

int LabelledYGridCount(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                       double unitShare, int count) {
    const int n = o.m_nYGridCount;
    // A typed odd count keeps the lines the plot's height allows.
    if (f.rcClient.left >= f.rcPlot.left || n % 2 != 0)
        return count;
    CGraphDisplayOptions fewer = o;
    for (; count > 1; --count) {
        if (n % count != 0)
            continue;
        fewer.m_nYGridCount = count;
        ChannelPanelDrawing labels;
        LayoutYScale(f, fewer, m, unitShare, labels);
        if (int(labels.texts.size()) >= (count + 2) / 2)
            break;
    }
    return count;
}

// The Y scale of a plot: the grid lines it shows, its labels with their
// ticks, and the share of its size the vertical unit beside them is drawn
// at.
struct YScaleLayout {
    CGraphDisplayOptions options; // the grid count shown
    ChannelPanelDrawing drawing;
    double unitShare = 0.0;
};

// The unit is drawn as large as the labels, never larger: its column is
// taken from the labels' size, and labels drawn smaller give it a narrower
// column and themselves more room, until the two agree. The last layout
// whose labels are no smaller than its unit is kept.
YScaleLayout LayoutYAxis(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m) {
    constexpr int kPasses = 6;
    constexpr double kAgreed = 0.01;
    const double whole = YUnitScale(f, m);
    std::optional<YScaleLayout> kept;
    YScaleLayout y{o, {}, whole};
    for (int pass = 0; pass < kPasses; ++pass) {
        y.options.m_nYGridCount = LabelledYGridCount(f, o, m, y.unitShare, ShownYGridCount(f, o, m));
        y.drawing = {};
        LayoutYScale(f, y.options, m, y.unitShare, y.drawing);
        const double labels = std::min(whole, YUnitShareOfLabels(m, y.drawing.texts, whole));
        if (labels >= y.unitShare - 1e-6) {
            kept = y;
            if (labels - y.unitShare < kAgreed)
                break;
        }
        y.unitShare = labels;
    }
    if (kept)
        return *std::move(kept);
    // Labels smaller than every unit tried: the unit at theirs, in a column
    // wider than it needs.
    y.unitShare = std::min(y.unitShare, YUnitShareOfLabels(m, y.drawing.texts, y.unitShare));
    return y;
}

void LayoutDistributionScale(const ChannelPanelFields& f, const CGraphDisplayOptions& o,
                             const IPanelMetrics& m, ChannelPanelDrawing& d) {
    const PlotRect& p = f.rcPlot;
    const int count = int(f.distributionIds.size());
    // Names taller than the margin below the plot are drawn smaller, whole,
    // or not at all.
    const double scale = HeightScale(m, kFontXScale, f.rcClient.bottom - (p.bottom + 3));
    if (count < 1 || scale <= 0.0)
        return;
    const double step = count > 1 ? double(p.right - p.left) / (count - 1) : 0.0;
    const bool every = count < 8;
    const int stride = every ? 1 : count / 8 + 1;
    const int blank = std::max(int(m.TextWidth(kFontXScale, " ") * scale), 1);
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
        const int w = int(std::ceil(m.TextWidth(kFontXScale, text) * scale));
        const int anchor = p.left + int(std::lround(j * step));
        const int x = j == count - 1 && count > 1 ? p.right - w : anchor;
        // A name is left out where it would come within a blank of the one
        // before it, where the two read as one, or past the window's edge,
        // where it would be cut.
        if (x < previousEnd || x + w > f.rcClient.right)
            continue;
        d.texts.push_back({kFontXScale, o.m_clrXScale, x, p.bottom + 3, text, scale});
        d.ticks.push_back({{anchor, p.bottom, anchor + 2, p.bottom + 2}, true});
        previousEnd = x + w + blank;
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
    // A font taller than the margin below the plot is drawn smaller, whole,
    // or not at all.
    const double tallest = HeightScale(m, kFontXScale, f.rcClient.bottom - (p.bottom + 3));
    if (tallest <= 0.0)
        return;
    const LabelPlan plan = PlanLabels(
        n, ReadableScale(m, kFontXScale), [tallest](int) { return tallest; },
        [&](double scale, int stride) {
            const int gap = std::max(int(blank * scale), 1);
            for (int i = stride; i <= n; i += stride)
                if (left(i, scale) <
                    left(i - stride, scale) + int(widths[std::size_t(i - stride)] * scale) + gap)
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

// The X unit goes on the label line right after the last X label, the
// axis's end, at the size that line holds, smaller where the right margin
// needs it, down to 11 pt's; where even that does not fit there, it ends at the
// window's edge and the last label moves left before it, any label that one
// then comes upon giving way. It is never written over a label nor cut at
// the window's edge.
void PlaceXUnit(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                std::size_t firstLabel, ChannelPanelDrawing& d) {
    const PlotRect& p = f.rcPlot;
    const int labelTop = p.bottom + 3;
    const double tallest = HeightScale(m, kFontUnitX, f.rcClient.bottom - labelTop);
    if (tallest <= 0.0)
        return;
    const auto rightOf = [&m](const PanelText& t) {
        return t.x + int(std::ceil(m.TextWidth(t.font, t.text) * t.scale));
    };
    std::size_t last = d.texts.size();
    for (std::size_t i = firstLabel; i < d.texts.size(); ++i)
        if (last == d.texts.size() || rightOf(d.texts[i]) > rightOf(d.texts[last]))
            last = i;
    const bool labelled = last < d.texts.size();
    const double labelScale = labelled ? d.texts[last].scale : 1.0;
    const int blank = std::max(int(m.TextWidth(kFontXScale, " ") * labelScale), 2);
    const int start = (labelled ? rightOf(d.texts[last]) : p.right) + blank;
    // Smaller down to the size of 11 pt (its own where smaller), not below.
    const int w = std::max(m.TextWidth(kFontUnitX, f.strUnitX), 1);
    const double least = std::min(tallest, m.ReadableShare(kFontUnitX));
    // A pixel to spare: the smaller font comes out a whole pixel size.
    const double beside = std::min(tallest, double(f.rcClient.right - start - 1) / w);
    if (beside >= least) {
        d.texts.push_back({kFontUnitX, o.m_clrXScale, start, labelTop, f.strUnitX, beside});
        return;
    }
    const int x = f.rcClient.right - int(std::ceil(w * least));
    if (labelled) {
        PanelText& moved = d.texts[last];
        moved.x -= start - x;
        const int left = moved.x;
        for (std::size_t i = d.texts.size(); i-- > firstLabel;)
            if (i != last && rightOf(d.texts[i]) + blank > left)
                d.texts.erase(d.texts.begin() + std::ptrdiff_t(i));
    }
    d.texts.push_back({kFontUnitX, o.m_clrXScale, x, labelTop, f.strUnitX, least});
}

// The channel label, its bottom on the plot's top: a font taller than the
// margin above the plot, or a label longer than the plot's width, is drawn
// smaller, whole, or not at all.
void LayoutChannelLabel(const ChannelPanelFields& f, const CGraphDisplayOptions& o, const IPanelMetrics& m,
                        const CurveWorld& world, ChannelPanelDrawing& d) {
    const PlotRect& p = f.rcPlot;
    const COLORREF colour =
        f.nActiveIndex >= 0 && f.nActiveIndex < 8 ? o.m_Line[f.nActiveIndex] : o.m_clrChannelID;
    const std::string text = ChannelLabelText(f, world);
    // The X channel in the colour of the X scale, the Y channel in the
    // curve's: two names in one colour do not say which axis is which.
    const bool xy = f.nGraphKind == 3 && f.nSignalKind == 1;
    const std::string second =
        xy ? "  " + CurveChannelLabel(f.nSecondChannel, world, f.nSecondChannel >= kFirstVirtualChannel) : "";
    const int width = m.TextWidth(kFontChannelId, text) + (xy ? m.TextWidth(kFontChannelId, second) : 0);
    const double scale = std::min(HeightScale(m, kFontChannelId, p.top - f.rcClient.top),
                                  FittingScale(m, kFontChannelId, f.rcClient.right - p.left, width));
    if (scale <= 0.0)
        return;
    const int y = p.top - m.ScaledTextHeight(kFontChannelId, scale);
    d.texts.push_back({kFontChannelId, xy ? o.m_clrXScale : colour, p.left, y, text, scale});
    if (xy)
        d.texts.push_back({kFontChannelId, colour, p.left + int(m.TextWidth(kFontChannelId, text) * scale), y,
                           second, scale});
}

} // namespace

int LeastTextHeight(const IPanelMetrics& m, int font) {
    return int(std::ceil(kLeastTextShare * std::min(m.ReadableTextHeight(font), m.TextHeight(font))));
}

int YScaleMargin(const IPanelMetrics& m, bool unitShown) {
    const int unitColumn = unitShown ? 2 + m.TextHeight(kFontUnitY) : 0;
    // As LayoutYScale leaves room: the unit column, a gap, the label and an
    // average character's width before the tick.
    return unitColumn + 2 + m.TextWidth(kFontYScale, kWidestCommonLabel) + m.AverageCharWidth(kFontYScale);
}

int DrawnYScaleMargin(const ChannelPanelFields& fields, const CGraphDisplayOptions& options,
                      const IPanelMetrics& m) {
    const bool unitShown = fields.bUnitYShown && !fields.strUnitY.empty();
    const int whole = YScaleMargin(m, unitShown);
    // The scale laid out beside the plot at the whole margin, over a range
    // whose labels are as wide as the widest common one.
    ChannelPanelFields f = fields;
    f.rcPlot.left = f.rcClient.left + whole;
    CGraphDisplayOptions o = options;
    o.m_fYmax = 8888888.0f;
    o.m_fYmin = -8888888.0f;
    o.m_nYPrecision = 0;
    const YScaleLayout y = LayoutYAxis(f, o, m);
    const auto label = std::find_if(y.drawing.texts.begin(), y.drawing.texts.end(),
                                    [](const PanelText& t) { return t.font == kFontYScale; });
    const double scale = label != y.drawing.texts.end() ? label->scale : 1.0;
    // As LayoutYScale places the widest label: (length + 1) average widths,
    // or its own width and an average one, left of the plot.
    const int avg = m.AverageCharWidth(kFontYScale);
    const int length = int(std::char_traits<char>::length(kWidestCommonLabel));
    const int labelWidth =
        std::max(int(std::ceil((length + 1) * avg * scale)),
                 int(std::ceil(m.TextWidth(kFontYScale, kWidestCommonLabel) * scale)) + avg);
    return std::min(UnitColumnRight(f, m, y.unitShare) - f.rcClient.left + 2 + labelWidth, whole);
}

int PlotLeftMargin(int ownMargin, int scaleMargin, int clientWidth) {
    return std::max(ownMargin, std::min(scaleMargin, clientWidth / 3));
}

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
    // The Y grid and its labels on the lines the plot's height and the
    // labels' widths show.
    const YScaleLayout yScale = LayoutYAxis(f, o, m);
    const int yCount = yScale.options.m_nYGridCount;
    if (f.bGridShown && yCount > 0) {
        for (int i = 1; i < yCount; ++i) {
            const int y = GridLinePixel(p.top, p.bottom, i, yCount);
            d.grid.push_back({p.left, y, p.right, y, false});
        }
    }
    if (f.bLabelShown && f.rcClient.top < p.top)
        LayoutChannelLabel(f, o, m, world, d);
    d.texts.insert(d.texts.end(), yScale.drawing.texts.begin(), yScale.drawing.texts.end());
    d.ticks.insert(d.ticks.end(), yScale.drawing.ticks.begin(), yScale.drawing.ticks.end());
    if (p.bottom < f.rcClient.bottom) {
        const std::size_t firstXLabel = d.texts.size();
        LayoutXScale(f, o, m, d);
        if (f.bUnitXShown && !f.strUnitX.empty())
            PlaceXUnit(f, o, m, firstXLabel, d);
    }
    const double unitScale = yScale.unitShare;
    if (unitScale > 0.0 && f.rcClient.left < p.left) {
        // Vertical text: x is the left edge of its column, y the middle of the plot.
        d.texts.push_back(
            {kFontUnitY, o.m_clrYScale, f.rcClient.left + 2, (p.top + p.bottom) / 2, f.strUnitY, unitScale});
    }
    return d;
}
