// Page geometry of printed curve views.
#include "views/curve/CurvePrintLayout.h"

#include <algorithm>

namespace {

// The blank between the header's separator line (and the footer) and the picture.
constexpr double kPictureClearanceMm = 2.0;

} // namespace

CurvePrintGeometry ComputeCurvePrintGeometry(const PageSetupValues& s, const PrintRectF& page,
                                             double pxPerMmX, double pxPerMmY, double sourceWidth,
                                             double sourceHeight) {
    const auto cmX = [pxPerMmX](float cm) { return double(std::max(cm, 0.0f)) * 10.0 * pxPerMmX; };
    const auto cmY = [pxPerMmY](float cm) { return double(std::max(cm, 0.0f)) * 10.0 * pxPerMmY; };
    CurvePrintGeometry g;
    const double left = page.left + cmX(s.fLeftMargin);
    const double right = std::max(page.right - cmX(s.fRightMargin), left + 1.0);
    const double top = page.top + cmY(s.fTopMargin);
    const double bottom = std::max(page.bottom - cmY(s.fBottomMargin), top + 1.0);
    g.header = {left, top, right, std::min(top + cmY(s.fHeaderHeight), bottom)};
    g.footer = {left, std::max(bottom - cmY(s.fFooterHeight), g.header.bottom), right, bottom};
    g.separatorY = g.header.bottom;
    // The picture keeps clear of the separator and of the footer, so that a
    // text at its top edge (the first band's channel) never sits on the line.
    const double clear = std::max(kPictureClearanceMm * pxPerMmY, 1.0);
    g.body = {left, g.header.bottom + clear, right,
              std::max(g.footer.top - clear, g.header.bottom + clear + 1.0)};
    // An empty source would divide by zero: it prints at the screen's size.
    g.scaleX = sourceWidth > 0 ? g.body.Width() / sourceWidth : 1.0;
    g.scaleY = sourceHeight > 0 ? g.body.Height() / sourceHeight : 1.0;
    return g;
}
