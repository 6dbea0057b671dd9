// The channel-value painter's geometry with fixed text metrics: scale labels
// with their precision, zero rule and places, the distribution stride,
// the label of each channel class, and the curve envelope a repaint draws.
#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveWorld.h"
#include "views/shared/CurveEnvelope.h"

#include "model/ChannelNaming.h"

#include "model/CaseSampleBlock.h"

#include "ScaleLabelReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Every character 6 pixels wide, every line 12 high.
class FixedMetrics : public IPanelMetrics {
public:
    int TextWidth(int, const std::string& text) const override { return 6 * int(text.size()); }
    int TextHeight(int) const override { return 12; }
    int AverageCharWidth(int) const override { return 6; }
    int ReadableTextHeight(int) const override { return 12; }
};

// A font of the size in pixels: figures half as wide as the font is high,
// lines a little higher than the font.
class SizedMetrics : public IPanelMetrics {
public:
    explicit SizedMetrics(int pixels) : m_pixels(pixels) {}
    int TextWidth(int, const std::string& text) const override { return m_pixels * int(text.size()) / 2; }
    int TextHeight(int) const override { return m_pixels * 115 / 100; }
    int AverageCharWidth(int) const override { return m_pixels / 2; }
    // 11 pt at 96 dots an inch.
    int ReadableTextHeight(int) const override { return std::min(m_pixels, 14) * 115 / 100; }

private:
    int m_pixels;
};

// The same with a sign and a point half as wide as a figure, as in the
// fonts a user picks.
class ProportionalMetrics : public SizedMetrics {
public:
    using SizedMetrics::SizedMetrics;
    int TextWidth(int font, const std::string& text) const override {
        const auto narrow =
            std::count_if(text.begin(), text.end(), [](char c) { return c == '-' || c == '.'; });
        return SizedMetrics::TextWidth(font, text) -
               SizedMetrics::TextWidth(font, std::string(narrow, ' ')) / 2;
    }
};

class PanelLayoutTest : public ::testing::Test {
protected:
    PanelLayoutTest() {
        fields.rcClient = {0, 0, 500, 400};
        fields.rcPlot = {90, 30, 470, 370};
        options.m_fYmax = 1.0f;
        options.m_fYmin = -1.0f;
        options.m_nYGridCount = 4;
        options.m_nYPrecision = 1;
        world.channels[17].strDescription = "梁";
        world.virtualChannels = {{"合力", "kN"}};
        world.digitalChannels = {{"转速", "rpm"}, {"", "V"}};
    }

    std::vector<std::string> Texts(int font) const {
        std::vector<std::string> texts;
        for (const PanelText& t : LayoutChannelPanel(fields, options, FixedMetrics(), world).texts)
            if (t.font == font)
                texts.push_back(t.text);
        return texts;
    }

    ChannelPanelFields fields;
    CGraphDisplayOptions options;
    CurveWorld world;
};

TEST_F(PanelLayoutTest, YLabelsRunFromTopToBottomWithThePrecision) {
    EXPECT_EQ(Texts(kFontYScale), (std::vector<std::string>{"1.0", "0.5", "0.0", "-0.5", "-1.0"}));
    options.m_fYmax = 1.0000004f;
    options.m_fYmin = -0.9999996f;
    EXPECT_EQ(Texts(kFontYScale)[2], "0.0"); // a computed 0.0000004 shows as 0
}

TEST_F(PanelLayoutTest, GridCountsDecideGridAndLabels) {
    options.m_nYGridCount = 0;
    const ChannelPanelDrawing none = LayoutChannelPanel(fields, options, FixedMetrics(), world);
    EXPECT_TRUE(Texts(kFontYScale).empty());
    for (const PanelLine& line : none.grid)
        EXPECT_TRUE(line.vertical);
    options.m_nYGridCount = 1;
    EXPECT_EQ(Texts(kFontYScale), (std::vector<std::string>{"1.0", "-1.0"}));
    // Lines closer than the smallest readable label: every other line is
    // labelled, evenly, both ends among them.
    options.m_nYGridCount = 10;
    fields.rcPlot.bottom = 90;
    EXPECT_EQ(Texts(kFontYScale), (std::vector<std::string>{"1.0", "0.6", "0.2", "-0.2", "-0.6", "-1.0"}));
}

// Ten grid lines on a 30-pixel plot: no stride that divides ten keeps every
// other or every third line, and one that does not would end short of the
// last line. The labelled lines stay evenly spaced and both ends keep theirs.
TEST_F(PanelLayoutTest, ACrowdedAxisKeepsTheLabelsOfBothEnds) {
    options.m_nYGridCount = 10;
    options.m_nXGridCount = 10;
    options.m_fXmin = 0.0f;
    options.m_fXmax = 10.0f;
    options.m_nXShowType = 0;
    fields.rcPlot = {90, 30, 120, 60};
    EXPECT_EQ(Texts(kFontYScale), (std::vector<std::string>{"1.0", "0.0", "-1.0"}));
    EXPECT_EQ(Texts(kFontXScale), (std::vector<std::string>{"0", "5", "10"}));
}

// Every grid line carries its label, drawn at its line: a Y label centred
// on it, an X label centred under it (the first starting at the plot's left
// edge, the last ending at its right edge), whole and clear of its
// neighbours, at the window sizes a user works with.
TEST_F(PanelLayoutTest, EveryGridLineCarriesItsLabelAtItsLine) {
    struct Case {
        const char* what;
        PlotRect plot;
        float yMax, yMin;
        int yPrecision;
        float xMin, xMax;
        std::vector<std::string> y, x;
    } cases[] = {
        {"fixed scale at 1024x768",
         {90, 30, 660, 273},
         50000.0f,
         -50000.0f,
         1,
         4173.0f,
         6213.0f,
         {"50000.0", "40000.0", "30000.0", "20000.0", "10000.0", "0.0", "-10000.0", "-20000.0", "-30000.0",
          "-40000.0", "-50000.0"},
         {"4173", "4377", "4581", "4785", "4989", "5193", "5397", "5601", "5805", "6009", "6213"}},
        {"automatic scale at 1024x768",
         {90, 30, 660, 273},
         5227.78f,
         -5227.78f,
         2,
         0.0f,
         255.0f,
         {"5227.78", "4182.22", "3136.67", "2091.11", "1045.56", "0.00", "-1045.56", "-2091.11", "-3136.67",
          "-4182.22", "-5227.78"},
         {"0", "26", "51", "76", "102", "128", "153", "178", "204", "230", "255"}},
        {"a low window",
         {90, 30, 660, 150},
         50000.0f,
         -50000.0f,
         1,
         99744.0f,
         101784.0f,
         {"50000.0", "40000.0", "30000.0", "20000.0", "10000.0", "0.0", "-10000.0", "-20000.0", "-30000.0",
          "-40000.0", "-50000.0"},
         {"99744", "99948", "100152", "100356", "100560", "100764", "100968", "101172", "101376", "101580",
          "101784"}},
    };
    for (const Case& c : cases) {
        fields.rcClient = {0, 0, c.plot.right + 30, c.plot.bottom + 30};
        fields.rcPlot = c.plot;
        options.m_fYmax = c.yMax;
        options.m_fYmin = c.yMin;
        options.m_nYPrecision = c.yPrecision;
        options.m_nYGridCount = 10;
        options.m_fXmin = c.xMin;
        options.m_fXmax = c.xMax;
        options.m_nXGridCount = 10;
        options.m_nXShowType = 0;
        std::vector<PanelText> ys, xs;
        for (const PanelText& t : LayoutChannelPanel(fields, options, FixedMetrics(), world).texts) {
            if (t.font == kFontYScale)
                ys.push_back(t);
            else if (t.font == kFontXScale)
                xs.push_back(t);
        }
        const auto width = [](const PanelText& t) { return int(6 * int(t.text.size()) * t.scale); };
        const auto height = [](const PanelText& t) { return int(12 * t.scale); };
        ASSERT_EQ(ys.size(), c.y.size()) << c.what;
        for (std::size_t i = 0; i < ys.size(); ++i) {
            const PanelText& t = ys[i];
            EXPECT_EQ(t.text, c.y[i]) << c.what;
            const int line = c.plot.top + int(std::lround(i * (c.plot.bottom - c.plot.top) / 10.0));
            EXPECT_NEAR(t.y + height(t) / 2.0, line, 1.0) << c.what << ": " << t.text;
            EXPECT_LE(t.x + width(t), c.plot.left) << c.what << ": " << t.text;
            EXPECT_GE(t.x, 0) << c.what << ": " << t.text;
            if (i > 0) {
                EXPECT_GE(t.y, ys[i - 1].y + height(ys[i - 1])) << c.what << ": " << t.text;
            }
        }
        ASSERT_EQ(xs.size(), c.x.size()) << c.what;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const PanelText& t = xs[i];
            EXPECT_EQ(t.text, c.x[i]) << c.what;
            const int line = c.plot.left + int(std::lround(i * (c.plot.right - c.plot.left) / 10.0));
            if (i == 0)
                EXPECT_EQ(t.x, line + 1) << c.what;
            else if (i == xs.size() - 1)
                EXPECT_EQ(t.x + width(t), line - 1) << c.what;
            else
                EXPECT_NEAR(t.x + width(t) / 2.0, line, 1.0) << c.what << ": " << t.text;
            if (i > 0) {
                EXPECT_GE(t.x, xs[i - 1].x + width(xs[i - 1]) + 4) << c.what << ": " << t.text;
            }
        }
    }
}

// The right edge of the vertical unit's column drawn, as high as its font
// at the share drawn.
int UnitRight(const ChannelPanelDrawing& d, const PlotRect& client) {
    for (const PanelText& t : d.texts)
        if (t.font == kFontUnitY)
            return client.left + 2 + int(std::ceil(12 * t.scale));
    return client.left;
}

// Wide values: every Y label stands between the unit column and the plot,
// whole (sign and leading digits kept), reading its tick's value.
TEST_F(PanelLayoutTest, YLabelsFitBetweenTheUnitAndThePlot) {
    fields.bUnitYShown = true;
    fields.strUnitY = "με";
    struct Case {
        float top, bottom;
        int precision;
    } cases[] = {{-10213090.0f, -12614920.0f, 3},
                 {-1021809.0f, -1261492.0f, 3},
                 {2.5e12f, -2.5e12f, 2},
                 {1.0f, -1.0f, 1}};
    for (const Case& c : cases) {
        options.m_fYmax = c.top;
        options.m_fYmin = c.bottom;
        options.m_nYPrecision = c.precision;
        const ChannelPanelDrawing d = LayoutChannelPanel(fields, options, FixedMetrics(), world);
        const int unitRight = UnitRight(d, fields.rcClient);
        int labels = 0;
        for (const PanelText& t : d.texts) {
            if (t.font != kFontYScale)
                continue;
            ++labels;
            EXPECT_GT(t.x, unitRight) << t.text;
            EXPECT_LE(t.x + int(6 * int(t.text.size()) * t.scale), fields.rcPlot.left) << t.text;
            EXPECT_GE(t.scale, 0.7) << t.text;
            if (labels == 1) {
                EXPECT_NEAR(std::stod(t.text), c.top, std::fabs(c.top) * 0.01) << t.text;
            }
        }
        EXPECT_GE(labels, 2) << c.top;
    }
    // A margin too narrow for any form at the font's least size: the
    // shorter form, whole numbers here, drawn smaller, still out of the plot.
    fields.rcPlot.left = 36;
    options.m_fYmax = 484.88f;
    options.m_fYmin = -484.88f;
    options.m_nYPrecision = 2;
    const ChannelPanelDrawing narrow = LayoutChannelPanel(fields, options, FixedMetrics(), world);
    const int unitRight = UnitRight(narrow, fields.rcClient);
    std::vector<std::string> narrowLabels;
    for (const PanelText& t : narrow.texts) {
        if (t.font != kFontYScale)
            continue;
        narrowLabels.push_back(t.text);
        EXPECT_GT(t.x, unitRight) << t.text;
        EXPECT_LE(t.x + int(6 * int(t.text.size()) * t.scale), fields.rcPlot.left) << t.text;
    }
    EXPECT_EQ(narrowLabels, (std::vector<std::string>{"485", "242", "0", "-242", "-485"}));
    fields.rcPlot.left = 90;

    // Values that fit keep the view's precision.
    options.m_fYmax = 1.0f;
    options.m_fYmin = -1.0f;
    options.m_nYPrecision = 1;
    EXPECT_EQ(Texts(kFontYScale), (std::vector<std::string>{"1.0", "0.5", "0.0", "-0.5", "-1.0"}));
}

// The X unit stands on the label line right after the last label: in the
// right margin where it holds the unit, else at the client's edge with the
// last label moved left before it.
TEST_F(PanelLayoutTest, XUnitStandsClearOfTheLabels) {
    options.m_fXmin = 0.0f;
    options.m_fXmax = 256.0f;
    options.m_nXGridCount = 2;
    options.m_nXShowType = 0;
    fields.bUnitXShown = true;
    fields.strUnitX = "次";
    struct Case {
        const char* what;
        int clientBottom, clientRight;
        bool beside;
    } cases[] = {
        {"room below", 400, 500, true}, {"room at the right", 390, 500, true}, {"no room", 390, 472, false}};
    for (const Case& c : cases) {
        fields.rcClient.bottom = c.clientBottom;
        fields.rcClient.right = c.clientRight;
        const ChannelPanelDrawing d = LayoutChannelPanel(fields, options, FixedMetrics(), world);
        const auto unit = std::find_if(d.texts.begin(), d.texts.end(),
                                       [](const PanelText& t) { return t.font == kFontUnitX; });
        ASSERT_NE(unit, d.texts.end()) << c.what;
        const int unitWidth = 6 * int(unit->text.size());
        EXPECT_LE(unit->y + 12, fields.rcClient.bottom) << c.what;
        EXPECT_LE(unit->x + unitWidth, fields.rcClient.right) << c.what;
        EXPECT_EQ(unit->x >= fields.rcPlot.right, c.beside) << c.what;
        std::vector<std::string> labels;
        for (const PanelText& t : d.texts) {
            if (t.font != kFontXScale)
                continue;
            labels.push_back(t.text);
            EXPECT_EQ(unit->y, t.y) << c.what << ": the line of " << t.text;
            EXPECT_LT(t.x + 6 * int(t.text.size()), unit->x) << c.what << ": " << t.text;
        }
        EXPECT_EQ(labels.front(), "0") << c.what;
        EXPECT_EQ(labels.back(), "256") << c.what;
    }
}

TEST_F(PanelLayoutTest, XLabelsCountSamplesOrSeconds) {
    options.m_fXmin = 0.0f;
    options.m_fXmax = 100.0f;
    options.m_nXGridCount = 4;
    options.m_nXPrecision = 2;
    options.m_nXShowType = 0;
    EXPECT_EQ(Texts(kFontXScale), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
    options.m_nXShowType = 1;
    fields.fXStep = 0.01f;
    EXPECT_EQ(Texts(kFontXScale), (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
}

// The fixed metrics of a font larger than 11 pt, whose 11-pt size is 6
// pixels high.
class LargeFontMetrics : public FixedMetrics {
public:
    int ReadableTextHeight(int) const override { return 6; }
};

// Margins above and below the plot lower than the fonts (a large font in a
// history band), and a band lower than the vertical unit is long: each text
// is drawn smaller, whole inside the window, down to a share of the size of
// 11 pt, and left out where even that does not fit; never cut.
TEST_F(PanelLayoutTest, TextsTallerThanTheirMarginAreDrawnSmallerOrLeftOut) {
    fields.nLabelChannel = 17;
    fields.bLabelShown = true;
    fields.bUnitYShown = fields.bUnitXShown = true;
    fields.strUnitY = "microstrain per volt"; // 120 pixels long
    fields.strUnitX = "s";
    fields.rcPlot = {120, 30, 470, 370};
    struct Case {
        int margin; // above and below the plot
        int bandHeight;
        bool large;
        int channel;
        bool xLabels;
        int unitY;
    };
    const Case cases[] = {
        {10, 400, true, 1, true, 1},  // smaller, whole
        {6, 400, false, 0, false, 1}, // no room for the least size: left out
        {15, 400, false, 1, true, 1}, // room for the font's own
        {10, 40, true, 1, true, 0},   // the unit longer than the band: left out
    };
    for (const Case& c : cases) {
        fields.rcClient = {0, 30 - c.margin, 500, 30 - c.margin + c.bandHeight};
        fields.rcPlot.bottom = fields.rcClient.bottom - c.margin;
        const LargeFontMetrics large;
        const FixedMetrics fixed;
        const IPanelMetrics& metrics = c.large ? static_cast<const IPanelMetrics&>(large) : fixed;
        std::map<int, int> drawn;
        for (const PanelText& t : LayoutChannelPanel(fields, options, metrics, world).texts) {
            ++drawn[t.font];
            const std::string what = std::to_string(c.margin) + " above and below, \"" + t.text + "\"";
            if (t.font != kFontYScale) {
                EXPECT_GE(12 * t.scale, LeastTextHeight(metrics, t.font) - 1e-9) << what;
            }
            if (t.font == kFontUnitY) {
                EXPECT_LE(6 * int(t.text.size()) * t.scale, c.bandHeight) << what;
                continue;
            }
            EXPECT_GE(t.y, fields.rcClient.top) << what;
            EXPECT_LE(t.y + 12 * t.scale, fields.rcClient.bottom) << what;
            if (t.font == kFontChannelId) {
                EXPECT_LE(t.y + 12 * t.scale, fields.rcPlot.top) << what;
            }
        }
        const std::string what = std::to_string(c.margin) + " above and below, a band " +
                                 std::to_string(c.bandHeight) + " high" + (c.large ? ", a large font" : "");
        EXPECT_EQ(drawn[kFontChannelId], c.channel) << what;
        EXPECT_EQ(drawn[kFontXScale] >= 2, c.xLabels) << what;
        EXPECT_EQ(drawn[kFontUnitY], c.unitY) << what;
    }
}

TEST_F(PanelLayoutTest, CrowdedXLabelsKeepABlankBetweenThem) {
    options.m_fXmin = 0.0f;
    options.m_fXmax = 25.5f;
    options.m_nXPrecision = 2;
    options.m_nXShowType = 0;
    fields.nGraphKind = 0;
    for (int grid = 2; grid <= 40; ++grid) {
        options.m_nXGridCount = grid;
        std::vector<const PanelText*> labels;
        const ChannelPanelDrawing d = LayoutChannelPanel(fields, options, FixedMetrics(), world);
        for (const PanelText& t : d.texts)
            if (t.font == kFontXScale)
                labels.push_back(&t);
        ASSERT_GE(labels.size(), 2u) << grid << " grid lines";
        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_GE(labels[i]->x -
                          (labels[i - 1]->x + int(6 * int(labels[i - 1]->text.size()) * labels[i]->scale)),
                      int(6 * labels[i]->scale))
                << grid << " grid lines: " << labels[i - 1]->text << " and " << labels[i]->text;
    }
}

TEST_F(PanelLayoutTest, DistributionLabelsTakeAStrideAndShortVirtualNames) {
    fields.nGraphKind = 2;
    for (int j = 0; j < 20; ++j)
        fields.distributionIds.push_back(j < 19 ? j : 4096);
    fields.rcPlot.right = 2000; // room for every label
    fields.rcClient.right = 2100;
    const std::vector<std::string> texts = Texts(kFontXScale);
    ASSERT_EQ(texts.size(), 7u); // points 0, 3, 6, 9, 12, 15, 18
    EXPECT_EQ(texts[1], FormatChannelName(3));
    fields.distributionIds = {0, 4096, 4224};
    EXPECT_EQ(Texts(kFontXScale), (std::vector<std::string>{FormatChannelName(0), "虚拟:1", "数字:1"}));
    fields.distributionIds = {4096, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(Texts(kFontXScale).front(), "虚:1");
}

// 分布方式 over 96 channels, names of a font taller than the margin below
// the plot and a window whose edge the stride's last name would reach: each
// name drawn is smaller, whole inside the window and a blank clear of the
// one before; a margin without room for 11 pt's size draws none.
TEST_F(PanelLayoutTest, DistributionNamesStandWholeAndApart) {
    fields.nGraphKind = 2;
    for (int j = 0; j < 96; ++j)
        fields.distributionIds.push_back(j);
    fields.rcClient = {0, 0, 500, 380};
    fields.rcPlot = {90, 30, 490, 370};
    for (const bool large : {true, false}) {
        const LargeFontMetrics largeFont;
        const FixedMetrics fixed;
        const IPanelMetrics& metrics = large ? static_cast<const IPanelMetrics&>(largeFont) : fixed;
        int previousEnd = -1, names = 0;
        for (const PanelText& t : LayoutChannelPanel(fields, options, metrics, world).texts) {
            if (t.font != kFontXScale)
                continue;
            ++names;
            const int width = int(std::ceil(6 * int(t.text.size()) * t.scale));
            EXPECT_LE(t.y + 12 * t.scale, fields.rcClient.bottom) << t.text;
            EXPECT_LE(t.x + width, fields.rcClient.right) << t.text;
            EXPECT_GT(t.x, previousEnd) << t.text;
            previousEnd = t.x + width;
        }
        EXPECT_EQ(names > 0, large) << (large ? "a large font" : "the font's own size finds no room");
    }
}

TEST_F(PanelLayoutTest, ChannelLabelNamesEachClassInItsColour) {
    options.m_clrChannelID = 0x123456;
    struct Case {
        int id, kind, active;
        std::string text;
        COLORREF colour;
    } cases[] = {
        {17, 1, 2, FormatChannelName(17) + "[梁]", options.m_Line[2]},
        {4096, 1, 9, "虚拟:1[合力]", 0x123456},
        {4224, 1, 0, "数字:1[转速]", options.m_Line[0]},
        {4225, 1, 0, "数字:2", options.m_Line[0]},
        {3, 2, 0, "应变花组_3", options.m_Line[0]},
        {2, 4, 0, "残余应力组_2", options.m_Line[0]},
    };
    for (const Case& c : cases) {
        fields.nLabelChannel = c.id;
        fields.nSignalKind = c.kind;
        fields.nActiveIndex = c.active;
        const ChannelPanelDrawing d = LayoutChannelPanel(fields, options, FixedMetrics(), world);
        const auto it = std::find_if(d.texts.begin(), d.texts.end(),
                                     [](const PanelText& t) { return t.font == kFontChannelId; });
        ASSERT_NE(it, d.texts.end());
        EXPECT_EQ(it->text, c.text);
        EXPECT_EQ(it->colour, c.colour) << c.text;
        EXPECT_EQ(it->y + 12, fields.rcPlot.top);
    }
    // XY: the X channel in the X scale's colour, the Y channel after it in the curve's.
    fields.nGraphKind = 3;
    fields.nLabelChannel = 17;
    fields.nSecondChannel = 4096;
    fields.nSignalKind = 1;
    fields.nActiveIndex = 0;
    options.m_clrXScale = 0x654321;
    std::vector<PanelText> names;
    for (const PanelText& t : LayoutChannelPanel(fields, options, FixedMetrics(), world).texts)
        if (t.font == kFontChannelId)
            names.push_back(t);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].text + names[1].text, FormatChannelName(17) + "[梁]  虚拟:1");
    EXPECT_EQ(names[0].colour, 0x654321u);
    EXPECT_EQ(names[1].colour, options.m_Line[0]);
    EXPECT_EQ(names[1].x, names[0].x + 6 * int(names[0].text.size()));
    EXPECT_EQ(CurveChannelUnit(4096, world), "kN");
    EXPECT_EQ(CurveChannelUnit(4225, world), "V");
    EXPECT_EQ(CurveChannelUnit(4300, world), "");
}

CCurveSeries MakeCurve(int count) {
    CCurveSeries curve;
    curve.m_nCount = count;
    curve.AllocBuffers();
    curve.m_rcPlot = {10, 0, 110, 100};
    for (int i = 0; i < count; ++i)
        curve.m_Values[std::size_t(i)] = float(i % 10);
    return curve;
}

TEST(CurveEnvelope, ADenseCurveTakesOneSpanAPixelColumn) {
    const CCurveSeries curve = MakeCurve(1000);
    CCurveEnvelope envelope;
    envelope.Build(curve, 1000);
    int spans = 0;
    envelope.Walk(
        [&](int x, const CCurveEnvelope::Column& column) {
            ++spans;
            EXPECT_GE(x, 10);
            EXPECT_LE(x, 110);
            EXPECT_LE(column.fMin, column.fMax);
        },
        [](int, float, int, float) {}, 10, 110);
    EXPECT_EQ(spans, 101);
    EXPECT_FLOAT_EQ(envelope.Columns().front().fMin, 0.0f);
    EXPECT_FLOAT_EQ(envelope.Columns().front().fMax, 4.0f); // points 0..4 round into column 0

    // Added one by one (live) the columns come out the same.
    CCurveEnvelope grown;
    for (int i = 0; i < 1000; ++i)
        grown.Add(curve, i);
    ASSERT_EQ(grown.Columns().size(), envelope.Columns().size());
    for (std::size_t c = 0; c < grown.Columns().size(); ++c)
        EXPECT_EQ(grown.Columns()[c].fMax, envelope.Columns()[c].fMax);
}

TEST(CurveEnvelope, AMarkerBreaksTheLine) {
    CCurveSeries curve = MakeCurve(50);
    curve.m_Values[25] = kNoValue;
    CCurveEnvelope envelope;
    envelope.Build(curve, 50);
    const auto column = [&](int index) {
        return envelope.Columns()[std::size_t(curve.IndexToX(index) - curve.m_rcPlot.left)];
    };
    EXPECT_TRUE(column(24).bJoinPrevious);
    EXPECT_FALSE(column(25).bUsed);
    EXPECT_FALSE(column(26).bJoinPrevious);
    EXPECT_TRUE(column(27).bJoinPrevious);
    EXPECT_FALSE(column(0).bJoinPrevious);
}

// A stretch drawn again (a live segment) gets every span in it and every
// join that reaches into it, across gaps and beyond both ends, nothing else.
TEST(CurveEnvelope, AWalkOverAStretchGivesTheSegmentsTouchingIt) {
    CCurveSeries curve = MakeCurve(30);
    for (const int gap : {8, 9, 20})
        curve.m_Values[std::size_t(gap)] = kNoValue;
    CCurveEnvelope envelope;
    envelope.Build(curve, 30);
    using Segment = std::array<int, 2>; // x1, x2 (a span has x1 == x2)
    const auto walk = [&](int from, int to) {
        std::vector<Segment> segments;
        envelope.Walk(
            [&](int x, const CCurveEnvelope::Column&) {
                segments.push_back({x, x});
            },
            [&](int x1, float, int x2, float) {
                segments.push_back({x1, x2});
            },
            from, to);
        std::sort(segments.begin(), segments.end());
        return segments;
    };
    const std::vector<Segment> all = walk(10, 110);
    for (const auto& [from, to] : {std::array<int, 2>{10, 110},
                                   {11, 13},
                                   {40, 47},
                                   {0, 10},
                                   {60, 60},
                                   {77, 83},
                                   {105, 200},
                                   {50, 40}}) {
        std::vector<Segment> expected;
        for (const Segment& s : all)
            if (s[1] >= from && s[0] <= to)
                expected.push_back(s);
        EXPECT_EQ(walk(from, to), expected) << from << ".." << to;
    }
}

} // namespace

namespace {

// Fonts of 9 to 24 pt (at 96 dots per inch) on the scales of a curve window
// in frames of 1024x768, 1280x800 and 800x600 and of history bands of four
// and eight to a window, over the ranges users meet (also ranges that do
// not reach 0 on either side): every drawn Y label
// names its own grid line within its own precision, no two read the same
// value, each stands whole between the unit column and the plot, and the
// ends of the axis keep theirs. The X unit is drawn whole at the axis's end
// or under it, never on the label line in mid-axis.
TEST_F(PanelLayoutTest, ScaleLabelsNameTheirOwnLinesInEveryFontAndWindow) {
    struct Window {
        const char* what;
        PlotRect client, plot;
    } windows[] = {
        {"curve window at 1024x768", {0, 0, 1000, 560}, {90, 30, 970, 530}},
        {"curve window at 1280x800", {0, 0, 1256, 590}, {90, 30, 1226, 560}},
        {"curve window at 800x600", {0, 0, 620, 330}, {90, 30, 590, 300}},
        {"history band of four at 1024x768", {0, 0, 780, 150}, {80, 15, 755, 120}},
        {"history band of eight at 1280x800", {0, 0, 1000, 80}, {80, 15, 975, 50}},
    };
    struct Range {
        float top, bottom;
        int precision;
    } ranges[] = {{20000.0f, -20000.0f, 2},
                  {25000.0f, -25000.0f, 2},
                  {3500000.0f, -3500000.0f, 2},
                  {3333334.0f, -3333334.0f, 0},
                  {1.0f, 0.0f, 2},
                  {1.0f, 0.0f, 0},
                  {0.001f, -0.001f, 1},
                  // Compressive strain: wholly below 0, and ranges off 0 above it.
                  {-1000.0f, -1001.0f, 2},
                  {-1000.0f, -1001.0f, 0},
                  {-20000.0f, -20001.0f, 2},
                  {-20000.0f, -20001.0f, 0},
                  {-0.001f, -0.002f, 2},
                  {-0.001f, -0.002f, 5},
                  {20001.0f, 20000.0f, 2},
                  {1001.0f, 1000.0f, 0},
                  {0.002f, 0.001f, 5}};
    fields.bUnitYShown = fields.bUnitXShown = true;
    fields.strUnitY = "με";
    fields.strUnitX = "次";
    options.m_nYGridCount = options.m_nXGridCount = 10;
    options.m_fXmin = 0.0f;
    options.m_fXmax = 256.0f;
    options.m_nXShowType = 0;
    for (const Window& w : windows)
        for (const int points : {9, 10, 11, 12, 14, 16, 18, 20, 22, 24})
            for (const Range& r : ranges) {
                const int pixels = points * 96 / 72;
                const SizedMetrics metrics(pixels);
                fields.rcClient = w.client;
                fields.rcPlot = w.plot;
                options.m_fYmax = r.top;
                options.m_fYmin = r.bottom;
                options.m_nYPrecision = r.precision;
                const std::string what = std::string(w.what) + ", " + std::to_string(points) + " pt, " +
                                         std::to_string(r.top) + " to " + std::to_string(r.bottom);
                const ChannelPanelDrawing d = LayoutChannelPanel(fields, options, metrics, world);
                const int height = w.plot.bottom - w.plot.top;
                // The unit column as drawn: a narrow margin draws the unit smaller.
                const auto unit = std::find_if(d.texts.begin(), d.texts.end(),
                                               [](const PanelText& t) { return t.font == kFontUnitY; });
                ASSERT_NE(unit, d.texts.end()) << what;
                const int unitRight = w.client.left + 2 + int(metrics.TextHeight(kFontUnitY) * unit->scale);
                std::vector<std::pair<std::string, double>> labels;
                for (const PanelText& t : d.texts) {
                    if (t.font == kFontUnitX) {
                        EXPECT_LE(t.y + int(metrics.TextHeight(kFontUnitX) * t.scale), w.client.bottom)
                            << what;
                        EXPECT_LE(t.x + int(metrics.TextWidth(kFontUnitX, t.text) * t.scale), w.client.right)
                            << what;
                        const bool onLabelLine = t.y < w.plot.bottom + metrics.TextHeight(kFontXScale);
                        EXPECT_TRUE(!onLabelLine || t.x >= w.plot.right) << what << ": the unit in mid-axis";
                    }
                    if (t.font != kFontYScale)
                        continue;
                    // The line whose pixel is nearest the label's middle.
                    const double middle = t.y + metrics.TextHeight(kFontYScale) * t.scale / 2.0;
                    const int line =
                        std::clamp(int(std::lround((middle - w.plot.top) * 10.0 / height)), 0, 10);
                    labels.push_back({t.text, r.top - line * (double(r.top) - r.bottom) / 10.0});
                    EXPECT_GT(t.x, unitRight) << what << ": " << t.text;
                    EXPECT_LE(t.x + int(metrics.TextWidth(kFontYScale, t.text) * t.scale), w.plot.left)
                        << what << ": " << t.text;
                }
                ASSERT_GE(labels.size(), 2u) << what;
                EXPECT_EQ(LabelFaults(labels), std::vector<std::string>{}) << what;
                EXPECT_NEAR(labels.front().second, r.top, 1e-3) << what << ": the top keeps its label";
                EXPECT_NEAR(labels.back().second, r.bottom, 1e-3) << what << ": the bottom keeps its label";
            }
}

// Fonts from 11 pt to the largest a user picks, in a curve window and in
// history bands down to the lowest a small window gives them: with the left
// margin the Y scale asks for, the 7-figure labels stand whole on at least
// every other grid line drawn, each nearer its own line than any other, none
// drawn smaller than the font of 11 pt (14 pixels) or than 11 pt's labels
// of the same plot; a plot too low for that draws fewer of the grid's
// lines, each where the whole grid has it.
TEST_F(PanelLayoutTest, GrownFontsKeepReadableLabelsOnEveryOtherLine) {
    fields.bUnitYShown = true;
    fields.strUnitY = "με";
    options.m_nYGridCount = 10;
    options.m_fYmax = 3500000.0f;
    options.m_fYmin = -3500000.0f;
    options.m_nYPrecision = 2;
    // A window as wide as the margin asks, and one that keeps two thirds
    // for the plot.
    for (const int width : {1000, 450})
        for (const int height : {250, 105, 57, 25}) {
            double leastAt11 = 14.0;
            for (const int points : {11, 18, 24, 36, 48}) {
                const int pixels = points * 96 / 72;
                const SizedMetrics metrics(pixels);
                const int margin = PlotLeftMargin(0, YScaleMargin(metrics, true), width);
                fields.rcClient = {0, 0, width, height + 45};
                fields.rcPlot = {margin, 15, width - 25, 15 + height};
                const std::string what = std::to_string(points) + " pt, a plot " + std::to_string(height) +
                                         " high in " + std::to_string(width);
                const ChannelPanelDrawing drawing = LayoutChannelPanel(fields, options, metrics, world);
                // The lines drawn, by their place among the whole grid's 11.
                std::map<int, int> lines = {{15, 0}, {15 + height, 10}};
                for (const PanelLine& l : drawing.grid) {
                    if (l.vertical)
                        continue;
                    const int line = int(std::lround((l.y1 - 15) * 10.0 / height));
                    EXPECT_EQ(l.y1, 15 + int(std::lround(line * height / 10.0)))
                        << what << ": a line off the grid";
                    lines[l.y1] = line;
                }
                std::vector<std::pair<std::string, double>> labels;
                double least = 1e9;
                for (const PanelText& t : drawing.texts) {
                    if (t.font != kFontYScale)
                        continue;
                    const double middle = t.y + metrics.TextHeight(kFontYScale) * t.scale / 2.0;
                    const auto nearest =
                        std::min_element(lines.begin(), lines.end(), [middle](auto a, auto b) {
                            return std::fabs(a.first - middle) < std::fabs(b.first - middle);
                        });
                    labels.push_back({t.text, 3500000.0 - nearest->second * 700000.0});
                    least = std::min(least, pixels * t.scale);
                    EXPECT_LE(t.x + int(metrics.TextWidth(kFontYScale, t.text) * t.scale), margin)
                        << what << ": " << t.text;
                }
                if (points == 11)
                    leastAt11 = least;
                EXPECT_GE(least, std::min(14.0, leastAt11) - 0.5) << what << ": the smallest label";
                EXPECT_GE(labels.size(), (lines.size() + 1) / 2)
                    << what << ": labels on " << lines.size() << " lines";
                EXPECT_GE(lines.size(), width < 1000 ? 2u : height >= 105 ? 11u : 3u) << what;
                EXPECT_EQ(LabelFaults(labels), std::vector<std::string>{}) << what;
            }
        }
}

} // namespace

// A curve window of 600 to 1400 pixels at every font from 11 pt up, over
// 7-figure ranges, the autoscaled 3330330 among them, its margin no wider
// than a third of the window: whole numbers on at least every other line,
// no smaller than the font of 11 pt (14 pixels), never the exponent form and
// never a decimal of zeros the view's precision did not ask for; the same
// figures at every font, also where a large font's margin would hold more.
TEST_F(PanelLayoutTest, SevenFigureLabelsStayWholeNumbersAtEveryFont) {
    fields.bUnitYShown = true;
    fields.strUnitY = "με";
    options.m_nYGridCount = 10;
    options.m_nYPrecision = 2;
    for (const float top : {3330330.0f, 3500000.0f, 3330330.25f})
        for (const int width : {600, 780, 1000, 1030, 1400})
            for (const int points : {11, 18, 24, 36, 48}) {
                const int pixels = points * 96 / 72;
                const ProportionalMetrics metrics(pixels);
                options.m_fYmax = top;
                options.m_fYmin = -top;
                fields.rcClient = {0, 0, width, 400};
                fields.rcPlot = {PlotLeftMargin(90, YScaleMargin(metrics, true), width), 30, width - 30, 370};
                const std::string what = std::to_string(points) + " pt, " + std::to_string(width) +
                                         " wide, " + std::to_string(int(top));
                int labels = 0;
                for (const PanelText& t : LayoutChannelPanel(fields, options, metrics, world).texts) {
                    if (t.font != kFontYScale)
                        continue;
                    ++labels;
                    EXPECT_EQ(t.text.find_first_of(".e"), std::string::npos) << what << ": " << t.text;
                    EXPECT_GE(pixels * t.scale, 14.0 - 0.5) << what << ": " << t.text;
                }
                EXPECT_GE(labels, 6) << what;
            }
}
