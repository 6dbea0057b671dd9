// Handling the curve window's three boxes in a frame test: reading each box
// whole off the window's picture, dragging one with the mouse to a free
// place in the plot, the peak markers' points, and the print preview's page
// as a picture.
#pragma once

#include "PaintedBoxTexts.h"

#include "views/curve/CurveViewWidget.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr QRgb kCursorFill = qRgb(0xC0, 0xFF, 0xC0), kInfoFill = qRgb(0xFF, 0xC0, 0xFF);

// The frames of the boxes by name, each read whole (every line it is given)
// and uncovered off the window's picture.
inline std::map<std::string, QRect> ReadEveryBox(CCurveViewWidget& view, const std::string& what) {
    const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<std::string, QRect> frames;
    for (const GivenBox& given : GivenBoxes(view)) {
        for (const QRect& frame : BoxesOfFill(picture, given.fill)) {
            const std::optional<BoxReading> reading = ReadBox(picture, frame, given.style, {given.lines});
            if (reading)
                frames[given.name] = frame;
        }
        EXPECT_EQ(frames.count(given.name), 1u) << what << ": the " << given.name << " whole in the picture";
    }
    return frames;
}

inline void SendMouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// A drag with the left button from one point to another, in steps.
inline void Drag(QWidget& view, QPoint from, QPoint to) {
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        SendMouse(view, QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

// Where the box can be dropped: inside the plot, two pixels clear of the
// other boxes, over a peak marker when one is free to cover.
inline std::optional<QRect> DropPlace(const QRect& frame, const QRect& plot, const std::vector<QRect>& others,
                                      const std::vector<QPoint>& markers) {
    const QRect inside = plot.adjusted(2, 2, -2, -2);
    std::vector<QRect> places;
    for (const QPoint& marker : markers) {
        QRect place(marker - QPoint(frame.width() / 3, frame.height() / 2), frame.size());
        place.moveLeft(std::clamp(place.left(), inside.left(), inside.right() + 1 - place.width()));
        place.moveTop(std::clamp(place.top(), inside.top(), inside.bottom() + 1 - place.height()));
        places.push_back(place);
    }
    for (int dy = -plot.height() / 8 * 8; dy <= plot.height(); dy += 8)
        for (int dx = -plot.width() / 8 * 8; dx <= plot.width(); dx += 8)
            places.push_back(frame.translated(dx, dy));
    for (const QRect& place : places) {
        const bool free = std::none_of(others.begin(), others.end(), [&](const QRect& other) {
            return other.adjusted(-2, -2, 2, 2).intersects(place);
        });
        if (free && inside.contains(place) && (place.topLeft() - frame.topLeft()).manhattanLength() >= 16)
            return place;
    }
    return std::nullopt;
}

// The peak markers' points in the window.
inline std::vector<QPoint> PeakMarkers(CCurveViewWidget& view) {
    const CCurveViewModel& m = view.Model();
    const CCurveSeries& curve =
        m.m_Curves[std::size_t(std::clamp(m.m_nActiveLine, 0, int(m.m_Curves.size()) - 1))];
    std::vector<QPoint> markers;
    for (int i = 0; i < view.Peaks().found; ++i) {
        const PeakRecord& peak = view.Peaks().entries[std::size_t(i)];
        if (peak.nIndex >= 0 && peak.nIndex < m.PointCount())
            markers.push_back({curve.IndexToX(peak.nIndex), curve.YValueToPixel(peak.fValue)});
    }
    return markers;
}

// The print preview's page as a picture, about `width` pixels wide.
inline QImage PreviewPage(QPrintPreviewDialog& dialog, int width) {
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    auto* graphics = preview != nullptr ? preview->findChild<QGraphicsView*>() : nullptr;
    if (graphics == nullptr || graphics->scene() == nullptr)
        return {};
    QRectF page;
    for (QGraphicsItem* item : graphics->scene()->items())
        if (item->parentItem() == nullptr && item->sceneBoundingRect().width() > page.width())
            page = item->sceneBoundingRect();
    const double scale = width / page.width();
    QImage picture(QSize(width, int(page.height() * scale)), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    graphics->scene()->render(&painter, QRectF(picture.rect()), page);
    return picture;
}
