// The channel-value painter: paints the background, plot frame, grid, scale
// labels, channel label and unit texts of a curve graph with QPainter, at
// the places its plain layout gives.
#pragma once

#include "views/curve/ChannelPanelLayout.h"

#include <QFont>
#include <QPen>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

class CChannelPanelPainter {
public:
    CChannelPanelPainter();
    virtual ~CChannelPanelPainter() = default;

    // Fonts and pens from the options (the owner calls it after every change).
    void TakeOptions(const CGraphDisplayOptions& options);
    void Draw(QPainter& painter, const CGraphDisplayOptions& options, const CurveWorld& world) const;
    // The left margin the Y scale needs in the fonts taken.
    int YScaleMargin(bool unitShown) const;
    // The left margin the Y scale takes beside the plot of the fields as its
    // labels are drawn there.
    int DrawnYScaleMargin(const CGraphDisplayOptions& options) const;
    // The height of a font's texts: at its size, or at the least size they
    // are drawn at in a low band.
    int TextHeight(PanelFont font, bool least = false) const;
    // The height of a font's texts at the size of 11 pt (its own when smaller).
    int ReadableTextHeight(PanelFont font) const;
    // The texts Draw painted since the owner began its picture (a picture
    // may hold several panels): labels, units and scale labels as shown.
    void BeginPicture() const { m_Painted.clear(); }
    const std::vector<PanelText>& PaintedTexts() const { return m_Painted; }

    ChannelPanelFields m_Fields;

    // Each font's measured texts and their widths.
    using TextWidths = std::array<std::unordered_map<std::string, int>, kPanelFontCount>;

private:
    std::array<QFont, kPanelFontCount> m_Fonts;
    mutable TextWidths m_TextWidths;
    mutable std::vector<PanelText> m_Painted;
    QPen m_GridPenV, m_GridPenH, m_XScalePen, m_YScalePen;
};
