// Where a printed page of curve views puts its header band, footer band,
// separator line and picture, and the factors that carry the screen
// picture onto the paper.
#pragma once

#include "views/shared/PageSetupValues.h"
#include "views/shared/TablePrintLayout.h"

#include <QPointF>
#include <QSize>

#include <vector>

struct CurvePrintGeometry {
    PrintRectF header;
    PrintRectF footer;
    PrintRectF body;
    double separatorY = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

// page: the printable area in device pixels; source: the screen area printed
// (one view's client area, or the union of the windows printed together).
CurvePrintGeometry ComputeCurvePrintGeometry(const PageSetupValues& setup, const PrintRectF& page,
                                             double pixelsPerMmX, double pixelsPerMmY, double sourceWidth,
                                             double sourceHeight);

// Where each printed window stands on the page (its top-left corner in
// device pixels) and the size it is laid out for, in its own units: the page
// carries it at one scale for x and y.
struct PrintedPlace {
    QPointF origin;
    QSize size;
};
struct CurvePrintLayout {
    CurvePrintGeometry page;
    double scale = 1.0;
    std::vector<PrintedPlace> places;
};
