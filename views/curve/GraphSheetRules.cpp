// Store steps of the graph property pages.
#include "views/curve/GraphSheetRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Converts between CGraphDisplayOptions and the flat values the graph property pages edit, in
// matching load and store pairs, and applies the range rules on the way back. The line-type array
// has a fixed order: entries 0-3 are the first four curve pens, 4 the grid, 5 the outer frame, and
// 6 and 7 the two cursors; StoreLineTypes writes back in the same order LoadLineTypes reads.
// StoreCoord and StoreRealViewOption return false before writing anything when a count is out of
// range, and replace other bad fields with defaults. The font helpers convert between a LOGFONT
// height in pixels and a size in points.
std::array<LineTypeEntry, kLineTypeEntries> LoadLineTypes(const CGraphDisplayOptions& o) {
    std::array<LineTypeEntry, kLineTypeEntries> e;
    for (int i = 0; i < 4; ++i)
        e[std::size_t(i)] = {o.m_PenStyle_Line[i], o.m_PenWidth_Line[i]};
    e[4] = {o.m_PenStyle_Grid, o.m_PenWidth_Grid};
    e[5] = {o.m_PenStyle_OutGrid, o.m_PenWidth_OutGrid};
    e[6] = {o.m_PenStyle_Cursor[0], o.m_PenWidth_Cursor[0]};
    e[7] = {o.m_PenStyle_Cursor[1], o.m_PenWidth_Cursor[1]};
    return e;
}

void StoreLineTypes(const std::array<LineTypeEntry, kLineTypeEntries>& e, CGraphDisplayOptions& o) {
    for (int i = 0; i < 4; ++i) {
        o.m_PenStyle_Line[i] = e[std::size_t(i)].style;
        o.m_PenWidth_Line[i] = e[std::size_t(i)].width;
    }
    o.m_PenStyle_Grid = e[4].style;
    o.m_PenWidth_Grid = e[4].width;
    o.m_PenStyle_OutGrid = e[5].style;
    o.m_PenWidth_OutGrid = e[5].width;
    o.m_PenStyle_Cursor[0] = e[6].style;
    o.m_PenWidth_Cursor[0] = e[6].width;
    o.m_PenStyle_Cursor[1] = e[7].style;
    o.m_PenWidth_Cursor[1] = e[7].width;
}

CoordValues LoadCoord(const CGraphDisplayOptions& o) {
    return {o.m_fYmax,       o.m_fYmin,       o.m_fXmax,      o.m_fXmin,  o.m_nXGridCount, o.m_nYGridCount,
            o.m_nXPrecision, o.m_nYPrecision, o.m_nScareType, o.m_nYType, o.m_nXShowType,  o.m_nLineType};
}

bool StoreCoord(const CoordValues& v, CGraphDisplayOptions& o) {
    // The grid counts are checked before any field is written, so a refusal leaves o untouched.
    if (v.nXGridCount < 1 || v.nXGridCount > 128 || v.nYGridCount < 1 || v.nYGridCount > 128)
        return false;
    // Limits typed the wrong way round are taken in order: the larger is
    // the maximum.
    o.m_fYmax = std::max(v.fYmax, v.fYmin);
    o.m_fYmin = std::min(v.fYmax, v.fYmin);
    o.m_fXmax = std::max(v.fXmax, v.fXmin);
    o.m_fXmin = std::min(v.fXmax, v.fXmin);
    o.m_nXGridCount = v.nXGridCount;
    o.m_nYGridCount = v.nYGridCount;
    // A precision outside 0..7 becomes 0 instead of being clamped, so 9 is stored as 0 and not 7;
    // a scale type outside 0..2 also becomes 0.
    o.m_nXPrecision = v.nXPrecision < 0 || v.nXPrecision > 7 ? 0 : v.nXPrecision;
    o.m_nYPrecision = v.nYPrecision < 0 || v.nYPrecision > 7 ? 0 : v.nYPrecision;
    o.m_nScareType = v.nScareType < 0 || v.nScareType > 2 ? 0 : v.nScareType;
    // The Y type, X show type and line type are copied without range checks.
    o.m_nYType = v.nYType;
    o.m_nXShowType = v.nXShowType;
    o.m_nLineType = v.nLineType;
    return true;
}

bool StoreRealViewOption(const RealViewOption& page, RealViewOption& target) {
    // The group count is checked before target is overwritten, so 0 or 5 leaves target unchanged.
    if (page.nAutoGroups < 1 || page.nAutoGroups > 4)
        return false;
    target = page;
    // Everything else is copied as given, and then only the peak-list count is clamped.
    target.nPeakListCount = ClampPeakListCount(page.nPeakListCount);
    return true;
}

// The slot order must match kFontSlotNames and the sheet's m_fonts; the pointers point into o and
// are valid only while o lives.
std::array<LOGFONT*, kFontSlots> FontSlots(CGraphDisplayOptions& o) {
    return {&o.m_lftXScale, &o.m_lftYScale, &o.m_lftUnitX, &o.m_lftUnitY,    &o.m_lftCursor,
            &o.m_lftStat,   &o.m_lftMark,   &o.m_lftNote,  &o.m_lftChannelID};
}

// Rounds a*b/c to the nearest integer, with halves away from zero, by way of llround on doubles,
// so the product cannot overflow int. c == 0 gives -1. Example: MulDivRound(-16, 72, 96) =
// -1152/96 = -12.
int MulDivRound(int a, int b, int c) {
    if (c == 0)
        return -1;
    return static_cast<int>(std::llround(double(a) * double(b) / double(c)));
}

std::string FontStyleText(const LOGFONT& font) {
    // A weight of 700 or more counts as bold; the returned names match the items of the style
    // combo.
    const bool bold = font.lfWeight >= 700;
    const bool italic = font.lfItalic != 0;
    if (bold && italic)
        return "Bold Italic";
    if (bold)
        return "Bold";
    if (italic)
        return "Italic";
    return "Regular";
}

int FontSizeShown(const LOGFONT& font, int pixelsPerInch) {
    // A height of 16 at 96 pixels per inch shows as 16*72/96 = 12 points.
    return MulDivRound(font.lfHeight, 72, pixelsPerInch);
}

LOGFONT RebuildFont(LOGFONT base, const std::string& face, const std::string& style, const std::string& size,
                    bool strikeOut, bool underline, int pixelsPerInch) {
    base.lfStrikeOut = strikeOut ? 1 : 0;
    base.lfUnderline = underline ? 1 : 0;
    base.SetFaceName(face);
    // The size text is read with atoi, so "12" at 96 ppi gives height 16, "10.5" is read as 10,
    // and text that is not a number gives 0.
    base.lfHeight = MulDivRound(std::atoi(size.c_str()), pixelsPerInch, 72);
    // The style is matched by substring, so "Bold Italic" sets both; the weight becomes exactly
    // 700 or 400, so any other weight the base had is dropped.
    base.lfWeight = style.find("Bold") != std::string::npos ? 700 : 400;
    base.lfItalic = style.find("Italic") != std::string::npos ? 1 : 0;
    return base;
}
