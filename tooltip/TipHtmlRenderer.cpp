// The tip renderer's passes: blocks, text flow and lines, tables, pictures.
#include "tooltip/TipHtmlRenderer.h"

#include "platform/MulDiv.h"
#include "tooltip/TipMarkup.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

using namespace tipmarkup;

namespace {

// Coordinates saturate well inside int.
constexpr long long kMaxCoord = 1LL << 28;
// Keeps positions and sizes within plus or minus 2^28, so sums of a few such values still fit in
// int.
int Sat(long long v) {
    return static_cast<int>(std::clamp(v, -kMaxCoord, kMaxCoord));
}

bool IsUtf8Continuation(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// Returns the index of the next UTF-8 lead byte after i, or the text's size. Forced breaks use it
// so they cut between characters.
std::size_t NextCodePoint(const std::string& text, std::size_t i) {
    ++i;
    while (i < text.size() && IsUtf8Continuation(text[i]))
        ++i;
    return i;
}

void TrimRight(std::string& s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

// find_first_not_of gives npos for an all-blank string; taking the min with size then erases the
// whole string.
void TrimLeft(std::string& s) {
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
}

// Only ASCII letters change case: a multi-byte character is never split.
void Transform(std::string& text, int mode) {
    // Mode 1 upper-cases and 2 lower-cases. Mode 3 lower-cases, then capitalises a letter at the
    // start or after a blank, so "hELLO wORLD" becomes "Hello World". Other modes leave the text
    // as it is.
    if (mode < 1 || mode > 3)
        return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char& ch = text[i];
        if (mode == 1) {
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        } else if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
        if (mode == 3 && ch >= 'a' && ch <= 'z' && (i == 0 || text[i - 1] == ' '))
            ch = static_cast<char>(ch - 'a' + 'A');
    }
}

// Value-initialised line record that the drawing pass uses when a line index has no recorded line.
const TipLineInfo kEmptyLine{};

} // namespace

CTipHtmlRenderer::CTipHtmlRenderer() {
    // Default shadow: offset 4, 4, darkness 50 per cent, gradient on, depth 7 by 7.
    SetImageShadow(4, 4, 50, true, 7, 7);
}

void CTipHtmlRenderer::EnableColors(bool enable) {
    m_vocabulary.EnableColors(enable);
    // Marks the line and table records out of date, so the next Draw measures again before
    // drawing.
    m_bStale = true;
}

void CTipHtmlRenderer::SetStyleSheet(const char* text) {
    m_sheet.SetStyleSheet(text);
    m_bStale = true;
}

void CTipHtmlRenderer::SetImageShadow(int offsetX, int offsetY, int darkness, bool gradient, int depthX,
                                      int depthY) {
    // Darkness keeps only its low byte and is capped at 100: 300 becomes 44, and -1 becomes 255
    // and then 100.
    m_shadow = {offsetX, offsetY, std::min(darkness & 0xFF, 100), gradient, depthX, depthY};
}

TipSize CTipHtmlRenderer::Measure(ITipCanvas& canvas, const std::string& markup) {
    m_pCanvas = &canvas;
    // Starts without justification, because the extents measured here must be plain widths.
    canvas.SetTextJustification(0, 0);
    m_text = m_vocabulary.PrepareText(markup, m_bLineBreakTags);
    TipSize out;
    if (!m_text.empty()) {
        // Mode 1 is the measuring pass: it rebuilds the line, table and animation records that
        // drawing reads. Layout runs m_nMaxWidth wide from x = 0. A maximum of zero or less lets
        // lines grow without wrapping, because LayOutText and PlaceInline break only for a
        // positive maximum.
        m_nMode = 1;
        m_tables.clear();
        out = RenderBlocks({0, 0, m_nMaxWidth, 0});
        // Markup that lays out to nothing is dropped, so Draw then does nothing.
        if (out.cx == 0 && out.cy == 0)
            m_text.clear();
        // The reported width is held to the maximum even when content laid out wider; then both
        // sides gain one unit.
        if (m_nMaxWidth > 0 && out.cx > m_nMaxWidth)
            out.cx = m_nMaxWidth;
        out.cx += 1;
        out.cy += 1;
    }
    // Remembers which link was hovered when the records were made, since the hover rule can change
    // fonts and so the layout. m_pCanvas goes back to null, so Units() falls back to 96 dpi
    // outside a pass.
    m_nMeasuredHover = m_nHoverLink;
    m_bStale = false;
    m_pCanvas = nullptr;
    return out;
}

void CTipHtmlRenderer::Draw(ITipCanvas& canvas, const TipRect& area) {
    if (m_text.empty())
        return;
    m_pCanvas = &canvas;
    // The drawing pass reads only records made over this document in this
    // hover state: otherwise measure again first.
    if (m_bStale || m_nMeasuredHover != m_nHoverLink) {
        m_nMode = 1;
        m_tables.clear();
        RenderBlocks({0, 0, m_nMaxWidth, 0});
        m_nMeasuredHover = m_nHoverLink;
        m_bStale = false;
    }
    // Mode 0 draws into area, reading the records in the order the measuring pass made them.
    m_nMode = 0;
    RenderBlocks(area);
    m_pCanvas = nullptr;
}

TipSize CTipHtmlRenderer::RenderBlocks(const TipRect& area) {
    m_links.clear(); // every pass rebuilds the link areas
    // Only measuring clears the line and animation records; drawing reuses them. The counters
    // below restart so both passes number lines, tables, links and animations in the same document
    // order.
    if (Measuring()) {
        m_lines.clear();
        m_anims.clear();
    }
    m_nLine = 0;
    m_nTable = -1;
    m_nTableDepth = 0;
    m_nLink = -1;
    m_nAnim = -1;
    m_styles.clear();
    // Each pass starts from the default style with the stylesheet's body rule applied. Selecting
    // the font then loads m_tm with that font's metrics.
    ResetStyle();
    ApplyClassStyle("body");
    SelectStyleFont();

    const TipSize out = RenderCellContent(m_text, 0, area);
    m_styles.clear();
    return out;
}

// ---- style state ----

void CTipHtmlRenderer::ResetStyle() {
    // Box width and height survive the reset; OpenBox clears them for cells.
    const int boxWidth = m_style.boxWidth;
    const int boxHeight = m_style.boxHeight;
    m_style = TipStyle();
    m_style.boxWidth = boxWidth;
    m_style.boxHeight = boxHeight;
}

// An opening tag saves the style in force before it, under the name the caller has just set. A
// closing tag restores it only when the top entry carries the same name, so a closing tag that
// does not match the innermost open one changes nothing. The current style's name is cleared
// either way.
void CTipHtmlRenderer::PushPopStyle(bool closing) {
    if (!closing) {
        m_styles.push_back(m_style);
    } else if (!m_styles.empty() && m_styles.back().name == m_style.name) {
        m_style = std::move(m_styles.back());
        m_styles.pop_back();
    }
    m_style.name.clear();
}

void CTipHtmlRenderer::SelectStyleFont() {
    TipFont font;
    font.height = m_style.fontSize;
    font.weight = m_style.weight;
    font.italic = m_style.italic != 0;
    font.underline = m_style.underline != 0;
    font.strikeOut = m_style.strikeOut != 0;
    font.family = m_style.family;
    m_pCanvas->SelectFont(font);
    // Line layout reads m_tm for heights and ascents, so this must follow every style change.
    m_tm = m_pCanvas->GetTextMetrics();
    m_pCanvas->SetBackMode(m_style.backMode);
    m_pCanvas->SetTextColor(m_style.textColor);
    m_pCanvas->SetBackColor(m_style.backColor);
}

TipUnits CTipHtmlRenderer::Units() const {
    TipUnits units;
    // Without a canvas, lengths resolve at 96 dpi.
    units.dpi = m_pCanvas ? m_pCanvas->GetDpiY() : 96;
    units.fontHeight = m_tm.height;
    units.canvas = m_pCanvas;
    return units;
}

int CTipHtmlRenderer::Length(const std::string& value, int old, bool sizeKeywords) const {
    return ParseLength(value, old, sizeKeywords, Units());
}

void CTipHtmlRenderer::ApplyClassStyle(const std::string& name, TipStyle* style) {
    const std::string declarations = m_sheet.FindStyleRule(name);
    // A class with no rule leaves the style unchanged.
    if (!declarations.empty())
        ApplyDeclarations(declarations, style, Units(), m_vocabulary);
}

// ---- lines ----

int CTipHtmlRenderer::BeginLine(int x) {
    // Measuring starts an empty record aligned as the current style. Drawing loads record m_nLine
    // and places the line from it.
    if (Measuring()) {
        m_line.align = m_style.hAlign;
        m_line.width = m_line.height = m_line.descent = m_line.extraPercent = m_line.breaks = 0;
        m_nLineBeginX = x;
        return x;
    }
    m_line = m_nLine >= 0 && m_nLine < static_cast<int>(m_lines.size()) ? m_lines[m_nLine] : kEmptyLine;
    const int w = m_rc.Width();
    // A percent rule was measured as one unit; here it takes its share of the drawing width. For
    // example, 11 units of text with a 50% rule in a 200-wide area become 11 + 100 = 111.
    if (m_line.extraPercent != 0)
        m_line.width = Sat(m_line.width + static_cast<long long>(w) * m_line.extraPercent / 100);
    // Justification (align 3) spreads the line's slack over its blanks only on wrapped lines, so a
    // paragraph's last line stays at the left.
    if (m_line.align == 3 && m_line.wrapped)
        m_pCanvas->SetTextJustification(w - m_line.width, m_line.breaks);
    else
        m_pCanvas->SetTextJustification(0, 0);
    // Alignment 1 centres and 2 aligns right; 0 and 3 start at the left edge.
    if (m_line.align == 1)
        x = m_rc.left + (w - m_line.width) / 2;
    else if (m_line.align == 2)
        x = m_rc.left + w - m_line.width;
    else
        x = m_rc.left;
    m_nLineBeginX = x;
    return x;
}

void CTipHtmlRenderer::NewLine(int count, int& x, int& y, int& widest) {
    if (Measuring()) {
        // An empty line still takes the font's height.
        if (m_line.height == 0)
            m_line.height = m_tm.height;
        widest = std::max(widest, x - m_rc.left);
        m_line.width = x - m_rc.left;
        // The height becomes the largest ascent plus the largest descent that AlignTextInLine
        // collected.
        m_line.height = Sat(static_cast<long long>(m_line.height) + m_line.descent);
        if (m_nLine < static_cast<int>(m_lines.size()))
            m_lines[m_nLine] = m_line;
        else
            m_lines.push_back(m_line);
    }
    // count repeats the line's height: a break with a count of 3 moves down three line heights,
    // and 0 counts as 1.
    y = Sat(y + static_cast<long long>(m_line.height) * std::max(count, 1));
    ++m_nLine;
    x = BeginLine(m_rc.left);
}

// Measuring keeps the largest ascent in height and the largest descent in descent. When drawing,
// vAlign 1 centres in the line, 2 puts the bottom on the line's bottom, 3 aligns baselines and 0
// keeps the top. Example: text 16 high with ascent 13 and text 24 high with ascent 19 give a line
// height of 19 + 5 = 24. The small text on the baseline is placed at y + 24 - 5 - 13 = y + 6, so
// its baseline falls at y + 19 like the large text's.
int CTipHtmlRenderer::AlignTextInLine(int y, int textHeight) {
    if (Measuring()) {
        m_line.descent = std::max(m_line.descent, textHeight - m_tm.ascent);
        m_line.height = std::max(m_line.height, m_tm.ascent);
        return y;
    }
    switch (m_style.vAlign) {
    case 1:
        return y + (m_line.height - m_tm.height) / 2;
    case 2:
        return y + m_line.height - m_tm.ascent;
    case 3:
        return y + m_line.height - m_line.descent - m_tm.ascent;
    default:
        return y;
    }
}

// A picture only raises the line height and adds no descent; with vAlign 3 its bottom sits on the
// baseline.
int CTipHtmlRenderer::AlignImageInLine(int y, int imageHeight) {
    if (Measuring()) {
        m_line.height = std::max(m_line.height, imageHeight);
        return y;
    }
    switch (m_style.vAlign) {
    case 1:
        return y + (m_line.height - imageHeight) / 2;
    case 2:
        return y + m_line.height - imageHeight;
    case 3:
        return y + m_line.height - m_line.descent - imageHeight;
    default:
        return y;
    }
}

// Tab stops fall at multiples of m_nTabWidth from the area's left edge, which therefore must not
// be 0. Off a stop, reaching the next stop uses up one of the count. With width 40, x 50 from the
// left and count 2, x goes to 80 and then 120; starting from 80 it ends at 160.
int CTipHtmlRenderer::AdvanceTab(int x, int count) const {
    const int t = m_nTabWidth;
    int c = std::max(count, 1);
    const int rel = x - m_rc.left;
    if (rel % t != 0) {
        x = m_rc.left + (rel >= 0 ? rel / t + 1 : rel / t) * t;
        --c;
    }
    return Sat(x + static_cast<long long>(c) * t);
}

void CTipHtmlRenderer::AddLinkArea(int left, int top, int right, int bottom) {
    // Only text and pictures inside a link record an area. m_nLink gives every piece of the same
    // link one shared index for hovering.
    if (m_style.linkKind != 0)
        m_links.push_back({{left, top, right, bottom}, m_style.linkKind, m_nLink, m_style.linkTarget});
}

// ---- text flow ----

TipSize CTipHtmlRenderer::RenderText(const std::string& run, const TipRect& area) {
    const std::string text = "<body>" + run + "</body>";
    m_rc = area;
    int y = area.top;
    // firstLine marks the start of this run's records, so its width comes from its own lines only.
    const int firstLine = m_nLine;
    int widest = 0;
    int x = BeginLine(area.left);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string tag;
        std::string chunk = NextChunk(text, &pos, &tag);
        if (!chunk.empty()) {
            Transform(chunk, m_style.textTransform);
            LayOutText(std::move(chunk), x, y, widest);
        }
        if (!tag.empty()) {
            const std::string params = SplitTagName(&tag);
            HandleTag(tag, params, x, y, widest);
        }
    }
    // A line with content but no break is closed here, unwrapped so that it is not justified.
    if (x != m_nLineBeginX) {
        m_line.wrapped = 0;
        NewLine(1, x, y, widest);
    }
    m_pCanvas->SetTextJustification(0, 0);
    TipSize size;
    size.cy = y - area.top;
    // Each line's percent rules are resolved against the run's widest line: with widest 200, a
    // line of width 1 holding a 50% rule counts as 101.
    for (int i = firstLine; i < m_nLine && i < static_cast<int>(m_lines.size()); ++i) {
        const TipLineInfo& line = m_lines[i];
        int w = line.width;
        if (line.extraPercent != 0)
            w = Sat(w +
                    static_cast<long long>(std::max(platform::MulDiv(widest, line.extraPercent, 100), 0)));
        size.cx = std::max(size.cx, w);
    }
    return size;
}

void CTipHtmlRenderer::LayOutText(std::string text, int& x, int& y, int& widest) {
    while (!text.empty()) {
        // Each piece is measured without justification, so break decisions use plain widths.
        m_pCanvas->SetTextJustification(0, 0);
        const TipSize extent = m_pCanvas->GetTextExtent(text);
        const int yText = AlignTextInLine(y, extent.cy);
        int pieceWidth = m_rc.right - x;
        std::string piece;
        // Breaking needs a positive maximum width and a non-empty area. A cell measured without a
        // width therefore lays its text out without automatic wrapping.
        if (m_nMaxWidth > 0 && extent.cx > pieceWidth && m_rc.right > m_rc.left) {
            piece = BreakLine(&text, &pieceWidth, x == m_nLineBeginX);
        } else {
            piece = std::move(text);
            text.clear();
            pieceWidth = extent.cx;
        }
        if (Measuring()) {
            m_line.align = m_style.hAlign;
            // Blanks are counted so that drawing can spread justification over them.
            m_line.breaks += CountChar(piece, ' ');
        } else if (pieceWidth > 0) {
            // m_line.width holds the width still to draw on this line, so equality marks the
            // line's last piece. Its trailing blanks are trimmed and no longer count as breaks.
            if (pieceWidth == m_line.width && piece.back() == ' ') {
                TrimRight(piece);
                const int trimmed = m_pCanvas->GetTextExtent(piece).cx;
                m_line.breaks = CountChar(piece, ' ');
                m_line.width -= pieceWidth - trimmed;
                pieceWidth = trimmed;
            }
            // The slack for justification is the room left to the right minus the recorded width
            // still to draw.
            if (m_line.align == 3 && m_line.wrapped)
                m_pCanvas->SetTextJustification((m_rc.right - x) - m_line.width, m_line.breaks);
            m_line.width -= pieceWidth;
            // The piece is measured again with justification set, so the link area and the advance
            // include the spread.
            const TipSize drawn = m_pCanvas->GetTextExtent(piece);
            AddLinkArea(x, yText, x + drawn.cx, yText + drawn.cy);
            m_pCanvas->TextOut(x, yText, piece);
            m_line.breaks -= CountChar(piece, ' ');
            if (m_style.overline)
                TipDrawLine(*m_pCanvas, x, yText, x + drawn.cx, yText, m_style.textColor, 1,
                            m_style.weight >= 700 ? 2 : 1);
            pieceWidth = drawn.cx;
        }
        x = Sat(static_cast<long long>(x) + pieceWidth);
        // Text left over after a break goes on a new, wrapped line. If the break returned nothing,
        // the whole text moves to the next line and is retried there, where a forced cut is
        // allowed.
        if (!text.empty()) {
            m_line.wrapped = 1;
            NewLine(1, x, y, widest);
        }
    }
}

// Takes the longest prefix that ends before a break character and fits in *avail. For "one two
// three" with room for "one two", the piece is "one two", the blank is dropped and "three" is
// left. A hyphen or punctuation mark stays at the end of the piece, and *avail returns the piece's
// measured width.
std::string CTipHtmlRenderer::BreakLine(std::string* text, int* avail, bool lineEmpty) {
    static const char kBreaks[] = " -.,!:;)}]?";
    std::size_t keep = 0;
    for (std::size_t i = 1; i < text->size(); ++i) {
        // strchr also matches the string's terminating zero, so zero bytes are excluded here.
        if (std::strchr(kBreaks, (*text)[i]) == nullptr || (*text)[i] == '\0')
            continue;
        if (m_pCanvas->GetTextExtent(std::string_view(*text).substr(0, i)).cx > *avail)
            break; // longer prefixes fit no better
        keep = i;
    }
    std::string piece;
    if (keep > 0) {
        piece = text->substr(0, keep + 1);
        TrimRight(piece);
        *text = text->substr(keep + 1);
        TrimLeft(*text);
        *avail = m_pCanvas->GetTextExtent(piece).cx;
        return piece;
    }
    // No break point fits but the line is empty: the text is cut between code points, at least
    // one, so a word wider than the line still advances.
    if (lineEmpty) {
        std::size_t end = NextCodePoint(*text, 0);
        while (end < text->size()) {
            const std::size_t next = NextCodePoint(*text, end);
            if (m_pCanvas->GetTextExtent(std::string_view(*text).substr(0, next)).cx > *avail)
                break;
            end = next;
        }
        piece = text->substr(0, end);
        *text = text->substr(end);
        *avail = m_pCanvas->GetTextExtent(piece).cx;
        return piece;
    }
    *avail = 0;
    return piece;
}

void CTipHtmlRenderer::HandleTag(const std::string& name, const std::string& params, int& x, int& y,
                                 int& widest) {
    std::string styleName;
    bool closing = false;
    // Unknown tags (kind 0) are ignored. Kinds 6 to 8 and 17 to 20 draw or move without touching
    // the style; every other kind pushes or pops a style level under styleName.
    const int kind = m_vocabulary.LookupTag(name, &styleName, &closing);
    if (kind == 0)
        return;
    switch (kind) {
    case 6:
        if (!closing)
            RenderRule(params, x, y);
        return;
    case 7:
    case 8: {
        if (closing)
            return;
        // The tag's parameter text after its first character is read as a count. It defaults to 1
        // and is clamped to 0..kMaxRepeat; NewLine and AdvanceTab treat 0 as 1.
        const int count =
            std::clamp(Length(params.empty() ? std::string() : params.substr(1), 1), 0, kMaxRepeat);
        if (kind == 7) {
            // A break tag ends the line unwrapped, so the line is not justified.
            m_line.wrapped = 0;
            NewLine(count, x, y, widest);
        } else {
            x = AdvanceTab(x, count);
        }
        return;
    }
    case 17:
    case 18:
    case 19:
    case 20:
        if (!closing)
            RenderPicture(kind, params, x, y, widest);
        return;
    default:
        break;
    }
    m_style.name = styleName;
    PushPopStyle(closing);
    if (!closing)
        ApplyTagEffect(kind, closing ? name.substr(1) : name, params);
    // Font, colours and metrics follow the new style for opening and closing tags alike.
    SelectStyleFont();
}

void CTipHtmlRenderer::ApplyTagEffect(int kind, const std::string& name, const std::string& params) {
    TipStyle& s = m_style;
    switch (kind) {
    case 1:
        // Bold doubles the weight up to 900: 400 becomes 800, and 800 becomes 900.
        s.weight = std::min(s.weight * 2, 900);
        break;
    case 2:
        // Italic, underline and strike-out toggle, so the same tag nested twice switches the
        // attribute back off.
        s.italic = !s.italic;
        break;
    case 3:
        s.underline = !s.underline;
        break;
    case 4:
        s.strikeOut = !s.strikeOut;
        break;
    case 5:
        ForEachAttribute(params, [&](const std::string& attr, const std::string& value) {
            if (attr == "face") {
                if (!value.empty())
                    s.family = value;
            } else if (attr == "size") {
                s.fontSize = Length(value, s.fontSize, true);
            } else if (attr == "color") {
                s.textColor = m_vocabulary.ColorValue(value, s.textColor);
            } else if (attr == "style") {
                ApplyFontStyleLetters(value, &s);
            } else if (attr == "weight") {
                s.weight = ParseFontWeight(value, s.weight);
            } else if (attr == "bkgnd") {
                // A background colour needs colours enabled. An empty value or "transparent"
                // selects back mode 1; a colour selects mode 2.
                if (value.empty() || value == "transparent" || !m_vocabulary.ColorsEnabled()) {
                    s.backMode = 1;
                } else {
                    s.backMode = 2;
                    s.backColor = ParseColor(value, s.backColor, m_vocabulary);
                }
            }
        });
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        // Kinds 9 to 12 set alignment 0 to 3, which BeginLine reads as left, centre, right and
        // justified.
        s.hAlign = kind - 9;
        break;
    case 13:
        s.vAlign = 3;
        break;
    case 14:
        s.vAlign = 0;
        break;
    case 15:
        s.vAlign = 1;
        break;
    case 16:
        s.vAlign = 2;
        break;
    case 21:
        ApplyClassStyle(name);
        break;
    case 22:
        ForEachAttribute(params, [&](const std::string& attr, const std::string& value) {
            // A class attribute with value x applies the stylesheet rule for ".x".
            if (attr == "class")
                ApplyClassStyle("." + value);
        });
        break;
    case 23:
        // A link without href or msg is a message link with an empty target. Its areas are
        // recorded, but OnSetCursor returns false for it and a click does nothing.
        s.linkKind = 2;
        s.linkTarget.clear();
        ForEachAttribute(params, [&](const std::string& attr, const std::string& value) {
            if (attr == "href") {
                s.linkKind = 1;
                s.linkTarget = value;
            } else if (attr == "msg") {
                s.linkKind = 2;
                s.linkTarget = value;
            }
        });
        // Links are numbered in document order in every pass. The hovered link takes the a:hover
        // rule, which can change its size, so Draw measures again when the hover changes.
        ++m_nLink;
        ApplyClassStyle(m_nLink == m_nHoverLink ? "a:hover" : "a:link");
        break;
    default:
        break;
    }
}

void CTipHtmlRenderer::RenderRule(const std::string& params, int& x, int y) {
    // The rule's colour and thickness come from a copy with the hr rule applied, so the
    // surrounding style is untouched. Width defaults to 100%. A value ending in % is a percentage
    // clamped to 0..10000; otherwise it is units up to kTipMaxLength.
    TipStyle rule = m_style;
    ApplyClassStyle("hr", &rule);
    bool percent = true;
    int width = 100;
    int thickness = rule.borderWidth;
    ForEachAttribute(params, [&](const std::string& attr, const std::string& value) {
        if (attr == "width") {
            percent = EndsWithPercent(value);
            width = Length(value, percent ? 100 : 0);
        } else if (attr == "size") {
            thickness = Length(value, thickness);
        } else if (attr == "color") {
            rule.textColor = m_vocabulary.ColorValue(value, rule.textColor);
        }
    });
    width = std::clamp(width, 0, percent ? 10000 : kTipMaxLength);
    thickness = std::clamp(thickness, 0, kMaxPicture);
    // Measuring cannot know the final width. A percent rule advances x by one unit and adds its
    // percentage to the line's extraPercent, which BeginLine and RenderText resolve later. The
    // line is at least thickness + 8 high.
    if (Measuring()) {
        if (percent)
            m_line.extraPercent = std::min(m_line.extraPercent + width, 1000000);
        x = Sat(static_cast<long long>(x) + (percent ? 1 : width));
        m_line.height = std::max(m_line.height, thickness + 8);
        m_line.align = m_style.hAlign;
        return;
    }
    // The rule is drawn across the middle of the line; a thickness of 0 draws nothing but still
    // advances x.
    const int length = percent ? std::max(platform::MulDiv(m_rc.Width(), width, 100), 0) : width;
    const int ly = y + m_line.height / 2;
    if (thickness >= 1)
        TipDrawLine(*m_pCanvas, x, ly, x + length, ly, rule.textColor, 1, thickness);
    x = Sat(static_cast<long long>(x) + length);
}

// ---- pictures and resource strings ----

TipImageAttrs CTipHtmlRenderer::ParseImageAttributes(const std::string& params) {
    // Attributes later in the list override earlier ones. "style" sets both the normal and the hot
    // style, so a "hotstyle" takes effect only when it comes after it.
    TipImageAttrs a;
    ForEachAttribute(params, [&](const std::string& attr, const std::string& value) {
        if (attr == "index")
            a.index = Length(value, a.index);
        else if (attr == "idres")
            a.idRes = Length(value, a.idRes);
        else if (attr == "iddll")
            a.idDll = Length(value, a.idDll);
        else if (attr == "handle")
            a.handle = Length(value, a.handle);
        else if (attr == "cx")
            a.cx = Length(value, a.cx);
        else if (attr == "cy")
            a.cy = Length(value, a.cy);
        else if (attr == "width") {
            a.width = Length(value, a.width);
            a.widthPercent = EndsWithPercent(value);
        } else if (attr == "height") {
            a.height = Length(value, a.height);
            a.heightPercent = EndsWithPercent(value);
        } else if (attr == "speed")
            a.speed = Length(value, a.speed);
        else if (attr == "style")
            a.style = a.hotStyle = ParseImageStyle(value);
        else if (attr == "hotstyle")
            a.hotStyle = ParseImageStyle(value);
        else if (attr == "mask") {
            a.maskGiven = 1;
            a.mask = ParseColor(value, a.mask, m_vocabulary);
        } else if (attr == "file") {
            if (!value.empty())
                a.file = value;
        } else if (attr == "srcdll") {
            if (!value.empty())
                a.srcDll = value;
        }
    });
    return a;
}

// Letters g, d and l set bits 0x1, 0x2 and 0x4. The letter s asks for a shadow only when the
// shadow offset is non-zero: 0x200 with a gradient, 0x100 without. Other letters are ignored.
std::uint16_t CTipHtmlRenderer::ParseImageStyle(const std::string& letters) const {
    std::uint16_t style = 0;
    for (const char ch : letters) {
        if (ch == 'g')
            style |= 0x0001;
        else if (ch == 'd')
            style |= 0x0002;
        else if (ch == 'l')
            style |= 0x0004;
        else if (ch == 's' && (m_shadow.dx != 0 || m_shadow.dy != 0))
            style |= m_shadow.gradient ? 0x0200 : 0x0100;
    }
    return style;
}

bool CTipHtmlRenderer::ImageHasShadow(const TipImageAttrs& attrs) {
    // A shadow in either the normal or the hot style reserves its space, so the layout stays the
    // same when the link is hovered.
    return ((attrs.style | attrs.hotStyle) & 0x0300) != 0;
}

// The load helpers return an empty picture for id 0, or for an empty path or module name, without
// asking the canvas.
TipPicture CTipHtmlRenderer::LoadIconFromResource(unsigned id, int cx, int cy) {
    return id == 0 ? TipPicture() : m_pCanvas->LoadIconResource(int(id), cx, cy);
}

TipPicture CTipHtmlRenderer::LoadIconFromFile(const char* path, int cx, int cy) {
    return path == nullptr || *path == 0 ? TipPicture() : m_pCanvas->LoadIconFile(path, cx, cy);
}

TipPicture CTipHtmlRenderer::LoadIconFromModule(unsigned id, int cx, int cy, const char* module) {
    if (id == 0 || module == nullptr || *module == 0)
        return {};
    return m_pCanvas->LoadIconModule(int(id), cx, cy, module);
}

TipPicture CTipHtmlRenderer::LoadBitmapFromResource(unsigned id) {
    return id == 0 ? TipPicture() : m_pCanvas->LoadBitmapResource(int(id));
}

TipPicture CTipHtmlRenderer::LoadBitmapFromFile(const char* path) {
    return path == nullptr || *path == 0 ? TipPicture() : m_pCanvas->LoadBitmapFile(path);
}

TipPicture CTipHtmlRenderer::LoadBitmapFromModule(unsigned id, const char* module) {
    if (id == 0 || module == nullptr || *module == 0)
        return {};
    return m_pCanvas->LoadBitmapModule(int(id), module);
}

// Sources in their order: the program's resources, a file, a module's
// resources, and a handle, an id in the canvas's picture registry.
TipPicture CTipHtmlRenderer::OpenPicture(const TipImageAttrs& a, bool icon, TipSize request) {
    TipPicture pic;
    if (a.idRes != 0)
        pic = icon ? LoadIconFromResource(unsigned(a.idRes), request.cx, request.cy)
                   : LoadBitmapFromResource(unsigned(a.idRes));
    // A later source is consulted only while the earlier ones have yielded nothing (id 0).
    if (pic.id == 0 && !a.file.empty())
        pic = icon ? LoadIconFromFile(a.file.c_str(), request.cx, request.cy)
                   : LoadBitmapFromFile(a.file.c_str());
    if (pic.id == 0 && a.idDll != 0)
        pic = icon ? LoadIconFromModule(unsigned(a.idDll), request.cx, request.cy, a.srcDll.c_str())
                   : LoadBitmapFromModule(unsigned(a.idDll), a.srcDll.c_str());
    if (pic.id == 0 && a.handle != 0)
        pic = m_pCanvas->FindRegisteredPicture(a.handle);
    return pic;
}

int CTipHtmlRenderer::PlaceInline(int& x, int& y, int& widest, int w, int h, bool picture) {
    // A picture that does not fit ends the line, unless it starts the line.
    if (picture && m_nMaxWidth > 0 && m_rc.right > m_rc.left && m_rc.right - x < w && x != m_nLineBeginX) {
        m_line.wrapped = 1;
        NewLine(1, x, y, widest);
    }
    // Records the alignment of the style in force at the picture or text.
    if (Measuring())
        m_line.align = m_style.hAlign;
    // Only pictures wrap; a resource string is placed on the current line whatever its width.
    return picture ? AlignImageInLine(y, h) : AlignTextInLine(y, h);
}

void CTipHtmlRenderer::RenderPicture(int kind, const std::string& params, int& x, int& y, int& widest) {
    TipImageAttrs a = ParseImageAttributes(params);
    // Gives a percentage of the natural size, or an absolute size, held to 0..kMaxPicture. A
    // natural width of 32 with a width of 50 given as a percent gives 16.
    auto scaled = [](int natural, int value, bool percent) {
        return std::clamp(percent ? platform::MulDiv(natural, value, 100) : value, 0, kMaxPicture);
    };
    // Kind 20 draws a resource string, chosen by idres or else iddll, in the current font; an
    // empty string takes no space.
    if (kind == 20) {
        const std::string text = m_pCanvas->LoadResourceString(a.idRes != 0 ? a.idRes : a.idDll);
        if (text.empty())
            return;
        const TipSize s = m_pCanvas->GetTextExtent(text);
        const int yy = PlaceInline(x, y, widest, s.cx, s.cy, false);
        if (!Measuring()) {
            AddLinkArea(x, yy, x + s.cx, yy + s.cy);
            m_pCanvas->TextOut(x, yy, text);
        }
        x = Sat(static_cast<long long>(x) + s.cx);
        return;
    }
    const bool icon = kind == 18;
    TipSize request;
    // Icons are requested at the system icon size scaled by width and height, then laid out at the
    // size the canvas reports for the loaded picture.
    if (icon) {
        const TipSize sys = m_pCanvas->GetSystemIconSize();
        request = {scaled(sys.cx, a.width, a.widthPercent), scaled(sys.cy, a.height, a.heightPercent)};
    }
    if (kind == 19 && a.idRes == 0 && a.file.empty() && a.idDll == 0 && a.handle == 0)
        return; // no image list in this program
    const TipPicture pic = OpenPicture(a, icon, request);
    if (pic.id == 0)
        return;
    int w = 0;
    int h = 0;
    int frameW = 0;
    int frameH = 0;
    int across = 0;
    int down = 0;
    // For strip frames, a missing cx or cy copies the other, and with both missing the frame is a
    // square of the strip's shorter side. A 160 x 32 strip with neither has 32 x 32 frames, 5
    // across and 1 down.
    if (kind == 19) {
        frameW = std::clamp(a.cx, 0, kMaxPicture);
        frameH = std::clamp(a.cy, 0, kMaxPicture);
        if (frameW == 0 && frameH == 0)
            frameW = frameH = std::min(pic.size.cx, pic.size.cy);
        else if (frameH == 0)
            frameH = frameW;
        else if (frameW == 0)
            frameW = frameH;
        w = scaled(frameW, a.width, a.widthPercent);
        h = scaled(frameH, a.height, a.heightPercent);
        across = frameW > 0 ? pic.size.cx / frameW : 0;
        down = frameH > 0 ? pic.size.cy / frameH : 0;
    } else if (icon) {
        w = std::clamp(pic.size.cx, 0, kMaxPicture);
        h = std::clamp(pic.size.cy, 0, kMaxPicture);
    } else {
        w = scaled(pic.size.cx, a.width, a.widthPercent);
        h = scaled(pic.size.cy, a.height, a.heightPercent);
    }
    const int imageW = w;
    const int imageH = h;
    const bool shadow = ImageHasShadow(a);
    // The shadow offset enlarges the laid-out box; the picture itself still draws at imageW x
    // imageH.
    if (shadow) {
        w = std::clamp(w + m_shadow.dx, 0, 2 * kMaxPicture);
        h = std::clamp(h + m_shadow.dy, 0, 2 * kMaxPicture);
    }
    const long long frameCount = static_cast<long long>(across) * down;
    int frame = a.index;
    // For animated strips, measuring records an animation entry from the start index, frame count
    // and speed. Drawing takes the current frame of the entry at the same position in document
    // order.
    if (kind == 19 && a.speed != 0) {
        if (Measuring()) {
            m_anims.push_back(
                {a.index, static_cast<int>(std::min<long long>(frameCount, INT_MAX)), 0, a.speed});
        } else {
            ++m_nAnim;
            if (m_nAnim < static_cast<int>(m_anims.size()))
                frame = m_anims[m_nAnim].frame;
        }
    }
    const int yy = PlaceInline(x, y, widest, w, h, true);
    // A picture of zero width or height takes no link area and draws nothing.
    if (!Measuring() && w != 0 && h != 0) {
        AddLinkArea(x, yy, x + w, yy + h);
        const bool hot = m_style.linkKind != 0 && m_nLink == m_nHoverLink;
        TipPaintOptions o;
        o.effects = hot ? a.hotStyle : a.style;
        // With colours disabled, the low effect bits become 0x0008 while the shadow bits in the
        // high byte stay.
        if (!m_vocabulary.ColorsEnabled())
            o.effects = static_cast<std::uint16_t>((o.effects & 0xFF00) | 0x0008);
        o.useMask = a.maskGiven != 0;
        o.mask = a.mask;
        o.shadow = shadow;
        o.dx = m_shadow.dx;
        o.dy = m_shadow.dy;
        o.depthX = m_shadow.depthX;
        o.depthY = m_shadow.depthY;
        // The shadow grey is 255 scaled by the remaining brightness: darkness 50 gives about 128,
        // and darkness 100 gives black.
        const int grey = platform::MulDiv(255, 100 - m_shadow.darkness, 100);
        o.shadowColor = TipRgb(grey, grey, grey);
        // Bitmaps, icons and strip frames are drawn at imageW x imageH; a strip frame outside
        // 0..frameCount - 1 draws nothing.
        if (kind == 17)
            m_pCanvas->DrawBitmap(x, yy, imageW, imageH, pic, o);
        else if (kind == 18)
            m_pCanvas->DrawIcon(x, yy, imageW, imageH, pic, o);
        else if (frame >= 0 && frame < frameCount && across != 0 && down != 0)
            m_pCanvas->DrawStripFrame(x, yy, imageW, imageH, pic, frame, frameW, frameH, o);
    }
    x = Sat(static_cast<long long>(x) + w);
    // Pictures the canvas opened for this call are released after each pass; registered pictures
    // are not.
    if (pic.owned)
        m_pCanvas->ReleasePicture(pic);
}

// Each call counts one tick for every entry with frames. An entry's frame advances when its tick
// count reaches ticksPerFrame, wrapping at frameCount. Returns true when any frame changed.
bool CTipHtmlRenderer::AdvanceAnimations() {
    bool changed = false;
    for (TipAnimState& a : m_anims) {
        if (a.frameCount <= 0)
            continue;
        if (++a.tick >= a.ticksPerFrame) {
            a.tick = 0;
            a.frame = (a.frame + 1) % a.frameCount;
            changed = true;
        }
    }
    return changed;
}

// ---- links ----

int CTipHtmlRenderer::FindLinkAt(TipPoint p) const {
    // Edges count as inside, and where areas overlap the first recorded area wins.
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        const TipRect& r = m_links[i].rect;
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// A hover index of -2 means no link, and the notifier fires only when the hovered link changes.
// Returns true only over a link with a target.
bool CTipHtmlRenderer::OnSetCursor(TipPoint point) {
    const int i = FindLinkAt(point);
    if (i < 0) {
        if (m_nHoverLink != -2) {
            m_nHoverLink = -2;
            if (m_hoverNotify)
                m_hoverNotify(-2);
        }
        return false;
    }
    const TipLinkArea area = m_links[i];
    if (area.index != m_nHoverLink) {
        m_nHoverLink = area.index;
        if (m_hoverNotify)
            m_hoverNotify(area.index);
    }
    return !area.target.empty();
}

void CTipHtmlRenderer::OnLButtonDown(TipPoint point) {
    const int i = FindLinkAt(point);
    // Only href links (kind 1) open, and only through the opener when one is set.
    if (i < 0 || m_links[i].target.empty())
        return;
    // Message links have no receiver in this program.
    if (m_links[i].kind == 1 && m_linkOpener)
        m_linkOpener(m_links[i].target);
}

// ---- tables ----

std::pair<int, int> CTipHtmlRenderer::ParseBoxAttributes(const std::string& params, Box box) {
    // Tag attributes are applied on top of the class rule. cellpadding goes to margin, which
    // RenderTableCell uses as the inset between a cell's border and its content. cellspacing goes
    // to padding, the gap RenderTable leaves between cells.
    int colSpan = 1;
    int rowSpan = 1;
    TipStyle& s = m_style;
    const bool colors = m_vocabulary.ColorsEnabled();
    ForEachAttribute(params, [&](const std::string& attr, const std::string& value) {
        if (box == Box::Table && attr == "cellpadding")
            s.margin = Length(value, s.margin);
        else if (box == Box::Table && attr == "cellspacing")
            s.padding = Length(value, s.padding);
        else if (box == Box::Table && attr == "background")
            s.backPicture = value;
        else if (attr == "rowspan")
            rowSpan = Length(value, rowSpan);
        else if (attr == "colspan")
            colSpan = Length(value, colSpan);
        else if (attr == "border") {
            // A border width of 0 turns the border off; a positive width with no style gives the
            // solid style 1.
            s.borderWidth = Length(value, s.borderWidth);
            if (s.borderWidth == 0)
                s.borderStyle = 0;
            else if (s.borderStyle == 0)
                s.borderStyle = 1;
        } else if (attr == "borderstyle") {
            s.borderStyle = ParseBorderStyle(value, s.borderStyle);
            if (s.borderStyle != 0 && s.borderWidth == 0)
                s.borderWidth = 1;
        } else if (attr == "bordercolor") {
            s.borderLight = s.borderDark = m_vocabulary.ColorValue(value, s.borderLight);
        } else if (attr == "bordercolorlight") {
            s.borderLight = m_vocabulary.ColorValue(value, s.borderLight);
        } else if (attr == "bordercolordark") {
            s.borderDark = m_vocabulary.ColorValue(value, s.borderDark);
        } else if (colors && attr == "bgcolor") {
            s.backColor = ParseColor(value, s.backColor, m_vocabulary);
            if (s.fillEffect < 0)
                s.fillEffect = 0;
        } else if (colors && attr == "bgmidcolor") {
            s.backMiddle = ParseColor(value, s.backMiddle, m_vocabulary);
        } else if (colors && attr == "bgendcolor") {
            s.backEnd = ParseColor(value, s.backEnd, m_vocabulary);
        } else if (colors && attr == "bgeffect") {
            s.fillEffect = std::clamp(ParseFillEffect(value, s.fillEffect, Units()), -1, 15);
        } else if (attr == "align") {
            // Boxes accept left, center and right but not justified alignment.
            if (value == "left" || value == "center" || value == "right")
                s.hAlign = ParseTextAlign(value, s.hAlign);
        } else if (attr == "valign") {
            s.vAlign = ParseVerticalAlign(value, s.vAlign);
        } else if (attr == "width") {
            s.boxWidth = std::clamp(Length(value, s.boxWidth), 0, kTipMaxLength);
        } else if (attr == "height") {
            s.boxHeight = std::clamp(Length(value, s.boxHeight), 0, kTipMaxLength);
        }
    });
    s.borderWidth = std::clamp(s.borderWidth, 0, kMaxPicture);
    // A border needs both a style and a width. Styles other than solid (1) draw 1 unit wide, and
    // rows and cells draw only 1-unit borders.
    if (s.borderStyle == 0 || s.borderWidth == 0)
        s.borderStyle = s.borderWidth = 0;
    else if (s.borderStyle != 1)
        s.borderWidth = 1;
    if (box != Box::Table && s.borderWidth != 0)
        s.borderWidth = 1;
    // Spans are returned unclamped; RenderTableCell fits them to the grid.
    return {colSpan, rowSpan};
}

// A table, row or cell level: its style pushed under its name, its rule and
// its tag's attributes applied; *behind is the index after the tag.
std::pair<int, int> CTipHtmlRenderer::OpenBox(const std::string& text, const char* name, Box box,
                                              std::size_t* behind) {
    m_style.name = name;
    PushPopStyle(false);
    ApplyClassStyle(name);
    // A cell inherits no width or height from its table or row; only its own rule and attributes
    // set them.
    if (box == Box::Cell)
        m_style.boxWidth = m_style.boxHeight = 0;
    // The tag's attributes are applied after the class rule, so they override it.
    const std::pair<int, int> spans = ParseBoxAttributes(TagParams(text, 0, behind), box);
    SelectStyleFont();
    return spans;
}

void CTipHtmlRenderer::CloseBox(const char* name) {
    m_style.name = name;
    PushPopStyle(true);
    SelectStyleFont();
}

std::pair<int, int> CTipHtmlRenderer::CountTableGrid(const std::string& tableText) {
    // Columns are the largest sum of colspans in any row, held to kMaxColumns, and rows stop at
    // kMaxRows. Rowspans are not counted, so a cell pushed past the last column by a span from
    // above is not placed. For example, a row holding a colspan=2 cell and a plain cell counts 3
    // columns.
    int rows = 0;
    int columns = 0;
    std::size_t pos = 0;
    TipStyle saved = m_style;
    while (rows < kMaxRows) {
        std::size_t rowStart = pos;
        if (!FindTag(tableText, &rowStart, "tr"))
            break;
        const std::size_t rowEnd = FindRowEnd(tableText, rowStart + 1);
        const std::string row = tableText.substr(rowStart, rowEnd - rowStart);
        int sum = 0;
        std::size_t p = 0;
        while (true) {
            std::size_t cell = p;
            if (!FindTag(row, &cell, "td"))
                break;
            std::size_t behind = 0;
            const std::string params = TagParams(row, cell, &behind);
            std::size_t ap = 0;
            int span = 1;
            while (ap < params.size()) {
                std::string attr;
                const std::string value = NextAttribute(params, &ap, &attr);
                if (attr.empty())
                    break;
                if (attr == "colspan")
                    span = Length(value, span);
            }
            sum = std::min(sum + std::max(span, 1), kMaxColumns);
            const std::size_t cellEnd = FindCellEnd(row, cell + 1);
            p = cellEnd >= row.size() ? row.size() : cellEnd + 1;
        }
        columns = std::max(columns, sum);
        ++rows;
        pos = rowEnd >= tableText.size() ? tableText.size() : rowEnd + 1;
    }
    m_style = std::move(saved);
    return {columns, rows};
}

void CTipHtmlRenderer::DrawBackgroundPicture(const std::string& ref, const TipRect& box) {
    // A reference has the form kind:value, with kind idres, iddll or file. It is ignored when
    // colours are disabled or when it is 5 characters or fewer.
    if (!m_vocabulary.ColorsEnabled() || ref.size() <= 5)
        return;
    const std::size_t colon = ref.find(':');
    if (colon == std::string::npos)
        return;
    const std::string kind = ref.substr(0, colon);
    const std::string value = ref.substr(colon + 1);
    TipPicture pic;
    if (kind == "idres")
        pic = LoadBitmapFromResource(unsigned(std::max(std::atoi(value.c_str()), 0)));
    else if (kind == "iddll")
        pic = LoadBitmapFromModule(unsigned(std::max(std::atoi(value.c_str()), 0)), nullptr);
    else if (kind == "file")
        pic = LoadBitmapFromFile(value.c_str());
    if (pic.id == 0)
        return;
    // The picture is repeated from the box's top-left corner.
    m_pCanvas->TilePicture(box, pic);
    if (pic.owned)
        m_pCanvas->ReleasePicture(pic);
}

// Cells of one column (row) first, then each wider span shares its surplus
// over the columns (rows) it spans, the remainder to the last.
static void ShareSpans(TipTableLayout& layout, bool columns) {
    // std::map orders the spans ascending, so single-column cells set the sizes before any
    // spanning cell is considered; covered positions (-1) are skipped. A span's shortfall is split
    // evenly, with the remainder going to its last column. Columns of 30 and 40 under a two-column
    // cell needing 91 gain 21: 10 each plus 1, giving 40 and 51. A fixed-width cell fixes every
    // column it spans.
    std::map<int, std::vector<std::pair<int, int>>> bySpan;
    for (int r = 0; r < layout.rows; ++r)
        for (int c = 0; c < layout.columns; ++c) {
            const TipCellInfo& cell = layout.Cell(r, c);
            const int span = columns ? cell.colSpan : cell.rowSpan;
            if (span >= 1)
                bySpan[span].push_back({r, c});
        }
    std::vector<int>& sizes = columns ? layout.columnWidths : layout.rowHeights;
    const int limit = columns ? layout.columns : layout.rows;
    for (const auto& [span, cells] : bySpan)
        for (const auto& [r, c] : cells) {
            const TipCellInfo& cell = layout.Cell(r, c);
            const int first = columns ? c : r;
            const int s = std::min(span, limit - first);
            const int need = columns ? cell.cellWidth : cell.cellHeight;
            long long sum = 0;
            for (int j = first; j < first + s; ++j) {
                sum += sizes[j];
                if (columns && cell.fixedWidth)
                    layout.columnFixed[j] = 1;
            }
            if (sum < need) {
                const int d = static_cast<int>(need - sum);
                for (int j = first; j < first + s; ++j)
                    sizes[j] += d / s;
                sizes[first + s - 1] += d % s;
            }
        }
}

TipSize CTipHtmlRenderer::RenderTable(const std::string& text, const TipRect& area) {
    // Nesting beyond kMaxTableDepth draws nothing and takes no space.
    if (m_nTableDepth >= kMaxTableDepth)
        return {};
    ++m_nTableDepth;
    // Tables are numbered in document order in both passes. The drawing pass finds its layout by
    // this number; if there is none, it uses an empty 0 x 0 layout.
    const int number = ++m_nTable;
    TipTableLayout missing;
    TipTableLayout* layout = &missing;
    if (Measuring()) {
        const auto [columns, rows] = CountTableGrid(text);
        while (static_cast<int>(m_tables.size()) <= number)
            m_tables.emplace_back();
        layout = &m_tables[number];
        *layout = TipTableLayout();
        layout->columns = columns;
        layout->rows = rows;
        layout->grid.assign(static_cast<std::size_t>(columns) * rows, TipCellInfo());
        layout->columnWidths.assign(columns, 0);
        layout->rowHeights.assign(rows, 0);
        layout->columnFixed.assign(columns, 0);
    } else if (number < static_cast<int>(m_tables.size())) {
        layout = &m_tables[number];
    }
    const int columns = layout->columns;
    const int rows = layout->rows;

    std::size_t behind = 0;
    OpenBox(text, "table", Box::Table, &behind);

    const int cs = m_style.padding;
    const int bw = m_style.borderWidth;
    const bool dbl = m_style.borderStyle == 6;
    std::vector<int> widths = layout->columnWidths;
    std::vector<int> heights = layout->rowHeights;
    TipRect inner = area;
    TipSize result;
    // The outer size is the sizes plus count + 1 gaps of cs, count - 1 one-unit separators and the
    // border. Two columns of 40 and 50 with cs 2 and a 1-unit border give 90 + 6 + 1 + 2 = 99.
    auto outer = [&](const std::vector<int>& sizes, int count, int border) {
        long long sum = 0;
        for (const int v : sizes)
            sum += v;
        return Sat(std::max(sum + static_cast<long long>(count + 1) * cs + (count - 1) + border, 0LL));
    };
    if (!Measuring()) {
        // Border space is 6 for the double style and twice the width otherwise. Measuring uses 2 *
        // bw * 3, which is the same because double borders are 1 unit wide.
        const int b = dbl ? 6 : 2 * bw;
        int W = outer(widths, columns, b);
        const int H = outer(heights, rows, b);
        // Spare width goes to the columns without a fixed width, shared so the later ones take the
        // remainder: 10 over 3 columns gives 3, 3 and 4.
        if (W < area.Width()) {
            int diff = area.Width() - W;
            int loose =
                static_cast<int>(std::count(layout->columnFixed.begin(), layout->columnFixed.end(), 0));
            for (int c = 0; c < columns && loose > 0; ++c) {
                if (layout->columnFixed[c] != 0)
                    continue;
                const int add = diff / loose;
                widths[c] += add;
                W += add;
                diff -= add;
                --loose;
            }
        }
        int left = area.left;
        // Only a table still narrower than the area, as when every column is fixed, is centred or
        // right-aligned.
        if (W < area.Width()) {
            if (m_style.hAlign == 1)
                left = area.left + (area.Width() - W) / 2;
            else if (m_style.hAlign == 2)
                left = area.right - W;
        }
        const TipRect box{left, area.top, Sat(static_cast<long long>(left) + W),
                          Sat(static_cast<long long>(area.top) + H)};
        // Without a fill effect, the background picture is drawn if there is one; a fill uses
        // grain 5 and no tint.
        if (m_style.fillEffect < 0) {
            if (!m_style.backPicture.empty())
                DrawBackgroundPicture(m_style.backPicture, box);
        } else {
            TipFillEffect(*m_pCanvas, m_style.fillEffect, box, m_style.backColor, m_style.backMiddle,
                          m_style.backEnd, 5, 0, m_random);
        }
        if (bw > 0) {
            const bool colors = m_vocabulary.ColorsEnabled();
            const TipColor def = m_vocabulary.GetDisabledColor();
            // The table's light colour goes on the top-left and its dark colour on the
            // bottom-right; cells swap them. With colours disabled, both edges use the disabled
            // colour.
            TipDrawRectBorder(*m_pCanvas, box, colors ? m_style.borderLight : def,
                              colors ? m_style.borderDark : def, m_style.borderStyle, bw);
        }
        // Rows lie inside the border: 3 units in for a double border, otherwise the border's
        // width.
        const int shrink = dbl ? 3 : bw;
        inner = {box.left + shrink, box.top + shrink, box.right - shrink, box.bottom - shrink};
        result = {W, H};
    }

    // Rows are rendered in both passes: measuring fills the layout's cells and drawing places
    // them.
    if (columns > 0 && rows > 0) {
        std::size_t pos = behind;
        for (int r = 0; r < rows; ++r) {
            std::size_t rowStart = pos;
            if (!FindTag(text, &rowStart, "tr"))
                break;
            const std::size_t rowEnd = FindRowEnd(text, rowStart + 1);
            RenderTableRow(text.substr(rowStart, rowEnd - rowStart), inner, r, cs, *layout, widths, heights);
            pos = rowEnd >= text.size() ? text.size() : rowEnd + 1;
        }
    }

    if (Measuring()) {
        // Column widths come first, then row heights, both from the cells' measured sizes.
        ShareSpans(*layout, true);
        ShareSpans(*layout, false);
        const int b = 2 * bw * (dbl ? 3 : 1);
        result = {outer(layout->columnWidths, columns, b), outer(layout->rowHeights, rows, b)};
    }

    CloseBox("table");
    --m_nTableDepth;
    return result;
}

void CTipHtmlRenderer::RenderTableRow(const std::string& rowText, const TipRect& inner, int row, int cs,
                                      TipTableLayout& layout, const std::vector<int>& widths,
                                      const std::vector<int>& heights) {
    std::size_t pos = 0;
    OpenBox(rowText, "tr", Box::Row, &pos);

    const int columns = layout.columns;
    const int rows = layout.rows;
    int c = 0;
    while (true) {
        std::size_t cellStart = pos;
        if (!FindTag(rowText, &cellStart, "td"))
            break;
        const std::size_t cellEnd = FindCellEnd(rowText, cellStart + 1);
        pos = cellEnd >= rowText.size() ? rowText.size() : cellEnd + 1;
        // Positions covered by a span from the left or from a row above are skipped. Rows are
        // processed top to bottom, so those marks are already set.
        while (c < columns && layout.Cell(row, c).colSpan < 0)
            ++c;
        if (c >= columns)
            break; // beyond the counted grid: not placed
        TipCellInfo& cell = layout.Cell(row, c);
        TipRect rect;
        if (!Measuring()) {
            const int colSpan = std::clamp(cell.colSpan, 1, columns - c);
            const int rowSpan = std::clamp(cell.rowSpan, 1, rows - row);
            // left adds, for each earlier column, its width, a 1-unit separator and the spacing; a
            // span also covers its inner separators and gaps. With cs 2 and widths 40 and 50, the
            // second cell runs from inner.left + 45 to inner.left + 95.
            long long left = static_cast<long long>(inner.left) + cs;
            for (int j = 0; j < c; ++j)
                left += widths[j] + 1 + cs;
            long long right = left + static_cast<long long>(colSpan - 1) * (cs + 1);
            for (int j = c; j < c + colSpan; ++j)
                right += widths[j];
            long long top = static_cast<long long>(inner.top) + cs;
            for (int i = 0; i < row; ++i)
                top += heights[i] + 1 + cs;
            long long bottom = top + static_cast<long long>(rowSpan - 1) * (cs + 1);
            for (int i = row; i < row + rowSpan; ++i)
                bottom += heights[i];
            rect = {Sat(left), Sat(top), Sat(right), Sat(bottom)};
        }
        RenderTableCell(rowText.substr(cellStart, cellEnd - cellStart), rect, cell, columns - c, rows - row);
        const int span = std::max(cell.colSpan, 1);
        // Once the cell has reported its spans, the positions it covers are marked -1.
        if (Measuring()) {
            for (int j = c + 1; j < c + cell.colSpan; ++j)
                layout.Cell(row, j).colSpan = layout.Cell(row, j).rowSpan = -1;
            for (int i = row + 1; i < row + cell.rowSpan; ++i)
                layout.Cell(i, c).colSpan = layout.Cell(i, c).rowSpan = -1;
        }
        c += span;
    }

    CloseBox("tr");
}

void CTipHtmlRenderer::RenderTableCell(const std::string& cellText, const TipRect& cellRect,
                                       TipCellInfo& cell, int maxColSpan, int maxRowSpan) {
    if (Measuring())
        cell.contentWidth = cell.contentHeight = 0;
    std::size_t behind = 0;
    const auto [colSpan, rowSpan] = OpenBox(cellText, "td", Box::Cell, &behind);
    const int edge = m_style.borderWidth + m_style.margin;

    TipRect content;
    // Measuring clamps the spans to the grid right of and below this cell and marks a cell that
    // has a width as fixed. It then lays the content out in that width, which without a width
    // means no automatic wrapping.
    if (Measuring()) {
        cell.colSpan = std::clamp(colSpan, 1, std::max(maxColSpan, 1));
        cell.rowSpan = std::clamp(rowSpan, 1, std::max(maxRowSpan, 1));
        cell.contentWidth = m_style.boxWidth;
        cell.fixedWidth = m_style.boxWidth > 0;
        content = {0, 0, m_style.boxWidth, 0};
    } else {
        // Drawing fills the cell and draws a 1-unit sunken border. The content is inset by border
        // plus margin and moved down by the measured content height for vAlign 1 (middle) or 2
        // (bottom).
        if (m_style.fillEffect >= 0)
            TipFillEffect(*m_pCanvas, m_style.fillEffect, cellRect, m_style.backColor, m_style.backMiddle,
                          m_style.backEnd, 5, 0, m_random);
        const bool colors = m_vocabulary.ColorsEnabled();
        const TipColor def = m_vocabulary.GetDisabledColor();
        TipDrawRectBorder(*m_pCanvas, cellRect, colors ? m_style.borderDark : def,
                          colors ? m_style.borderLight : def, m_style.borderStyle, 1);
        content = {cellRect.left + edge, cellRect.top + edge, cellRect.right - edge, cellRect.bottom - edge};
        if (m_style.vAlign == 1)
            content.top += (content.Height() - cell.contentHeight) / 2;
        else if (m_style.vAlign == 2)
            content.top = content.bottom - cell.contentHeight;
    }

    const TipSize size = RenderCellContent(cellText, behind, content);
    if (Measuring()) {
        cell.contentWidth = std::max(cell.contentWidth, size.cx);
        cell.contentHeight = size.cy;
        // The cell size is the larger of content and box size, plus the edge on both sides.
        cell.cellWidth = Sat(std::max(cell.contentWidth, m_style.boxWidth) + 2LL * edge);
        cell.cellHeight = Sat(std::max(cell.contentHeight, m_style.boxHeight) + 2LL * edge);
    }

    CloseBox("td");
}

// A document or a cell's content: text runs and tables, each below the one
// before.
TipSize CTipHtmlRenderer::RenderCellContent(const std::string& text, std::size_t from, const TipRect& area) {
    // Each table starts below the text before it, and the returned width is that of the widest
    // part.
    TipSize out;
    int y = area.top;
    std::size_t pos = from;
    while (pos < text.size()) {
        std::size_t tablePos = pos;
        const bool table = FindTag(text, &tablePos, "table");
        const std::size_t textEnd = table ? tablePos : text.size();
        if (textEnd > pos) {
            const TipSize s =
                RenderText(text.substr(pos, textEnd - pos), {area.left, y, area.right, area.bottom});
            out.cx = std::max(out.cx, s.cx);
            out.cy = Sat(static_cast<long long>(out.cy) + s.cy);
            y = Sat(static_cast<long long>(y) + s.cy);
        }
        if (!table)
            break;
        const std::size_t end = FindTableEnd(text, tablePos + 1);
        const TipSize s =
            RenderTable(text.substr(tablePos, end - tablePos), {area.left, y, area.right, area.bottom});
        out.cx = std::max(out.cx, s.cx);
        out.cy = Sat(static_cast<long long>(out.cy) + s.cy);
        y = Sat(static_cast<long long>(y) + s.cy);
        // Scanning resumes after the '>' that follows the table's end; if none is left, the
        // content ends.
        const std::size_t close = text.find('>', end);
        pos = close == std::string::npos ? text.size() : close + 1;
    }
    return out;
}
