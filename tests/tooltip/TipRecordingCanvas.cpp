// The fixed-metrics recording canvas.
#include "TipRecordingCanvas.h"

#include <algorithm>

void CTipRecordingCanvas::SelectFont(const TipFont& f) {
    font = f;
}

// A height that is not positive falls back to 16, and large heights are capped at 100000.
static int CellHeight(const TipFont& font) {
    return font.height > 0 ? std::min(font.height, 100000) : 16;
}

TipTextMetrics CTipRecordingCanvas::GetTextMetrics() {
    const int h = CellHeight(font);
    // The cell height is split into h - h / 4 and h / 4, which always add back up to h. For h = 16
    // this gives 16, 12 and 4.
    return {h, h - h / 4, h / 4};
}

int CTipRecordingCanvas::CharWidth() const {
    // The width is half the cell height and never below 1; a height of 1 still advances one pixel.
    return std::max(CellHeight(font) / 2, 1);
}

TipSize CTipRecordingCanvas::GetTextExtent(std::string_view text) {
    long long width = 0;
    int blanks = 0;
    for (const char ch : text) {
        // UTF-8 continuation bytes are skipped, so a multi-byte character advances once.
        if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80)
            continue; // one advance per character
        width += CharWidth();
        if (ch == ' ' && m_nBreaks > 0) {
            // Extra pixels are spread over the blanks, and the first extra % breaks blanks get one
            // more. For example, extra 7 over 3 breaks gives 3, 2 and 2.
            width += m_nExtra / m_nBreaks + (blanks < m_nExtra % m_nBreaks ? 1 : 0);
            ++blanks;
        }
    }
    // The width is summed in 64 bits and capped at 2^30 so it fits in an int.
    return {static_cast<int>(std::min<long long>(width, 1 << 30)), GetTextMetrics().height};
}

void CTipRecordingCanvas::SetTextJustification(int extra, int breaks) {
    // Extra space without breaks is dropped, and negative values become 0.
    m_nExtra = breaks > 0 ? std::max(extra, 0) : 0;
    m_nBreaks = std::max(breaks, 0);
}

void CTipRecordingCanvas::Record(Op op) {
    // Once maxOps operations are recorded, later ones are silently dropped.
    if (static_cast<int>(ops.size()) < maxOps)
        ops.push_back(std::move(op));
}

void CTipRecordingCanvas::TextOut(int x, int y, std::string_view text) {
    const TipSize s = GetTextExtent(text);
    Op op;
    op.kind = "text";
    // The text rectangle uses the measured extent, including any justification currently set.
    op.rect = {x, y, x + s.cx, y + s.cy};
    op.text = std::string(text);
    op.color = m_textColor;
    op.font = font;
    Record(std::move(op));
}

void CTipRecordingCanvas::Polyline(const std::vector<TipPoint>& points, TipColor color, TipPenStyle style,
                                   int width) {
    Op op;
    op.kind = "line";
    op.points = points;
    op.color = color;
    op.style = static_cast<int>(style);
    op.width = width;
    Record(std::move(op));
}

void CTipRecordingCanvas::FillSolid(const TipRect& rect, TipColor color) {
    Op op;
    op.kind = "fill";
    op.rect = rect;
    op.color = color;
    Record(std::move(op));
}

void CTipRecordingCanvas::DrawDib(int x, int y, const CDibImage& image) {
    Op op;
    op.kind = "texture";
    // Only the image's size and position are recorded; no picture id is stored.
    op.rect = {x, y, x + image.GetWidth(), y + image.GetHeight()};
    Record(std::move(op));
}

TipPicture CTipRecordingCanvas::Open(bool found, TipSize size) {
    // A missing picture returns an empty picture without counting. A found one has id 1, is owned,
    // and raises opened, which ReleasePicture lowers again.
    if (!found)
        return {};
    ++opened;
    return {1, size, true};
}

TipPicture CTipRecordingCanvas::LoadBitmapResource(int id) {
    const auto it = bitmaps.find(id);
    return Open(it != bitmaps.end(), it != bitmaps.end() ? it->second : TipSize());
}

TipPicture CTipRecordingCanvas::LoadBitmapFile(const std::string& path) {
    const auto it = files.find(path);
    return Open(it != files.end(), it != files.end() ? it->second : TipSize());
}

TipPicture CTipRecordingCanvas::LoadIconResource(int id, int cx, int cy) {
    // Icons take the requested size, not a size from a table.
    return Open(icons.count(id) != 0, {cx, cy});
}

TipPicture CTipRecordingCanvas::LoadIconFile(const std::string& path, int cx, int cy) {
    return Open(files.count(path) != 0, {cx, cy});
}

TipPicture CTipRecordingCanvas::LoadBitmapModule(int id, const std::string& module) {
    // modulesOpened counts every module lookup, found or not.
    ++modulesOpened;
    const auto it = modulePictures.find({module, id});
    return Open(it != modulePictures.end(), it != modulePictures.end() ? it->second : TipSize());
}

TipPicture CTipRecordingCanvas::LoadIconModule(int id, int cx, int cy, const std::string& module) {
    ++modulesOpened;
    return Open(modulePictures.count({module, id}) != 0, {cx, cy});
}

TipPicture CTipRecordingCanvas::FindRegisteredPicture(int handle) {
    const auto it = registered.find(handle);
    if (it == registered.end())
        return {};
    // Registered pictures are returned as not owned, so releasing them leaves opened unchanged.
    return {handle, it->second, false};
}

void CTipRecordingCanvas::ReleasePicture(const TipPicture& picture) {
    if (picture.owned && picture.id != 0)
        --opened;
}

std::string CTipRecordingCanvas::LoadResourceString(int id) {
    const auto it = strings.find(id);
    return it == strings.end() ? std::string() : it->second;
}

void CTipRecordingCanvas::RecordPicture(const char* kind, int x, int y, int cx, int cy, int picture,
                                        int style) {
    Op op;
    op.kind = kind;
    op.rect = {x, y, x + cx, y + cy};
    op.style = style;
    op.picture = picture;
    Record(std::move(op));
}

void CTipRecordingCanvas::DrawBitmap(int x, int y, int cx, int cy, const TipPicture& picture,
                                     const TipPaintOptions& options) {
    RecordPicture("bitmap", x, y, cx, cy, picture.id, options.effects);
}

void CTipRecordingCanvas::DrawIcon(int x, int y, int cx, int cy, const TipPicture& picture,
                                   const TipPaintOptions& options) {
    RecordPicture("icon", x, y, cx, cy, picture.id, options.effects);
}

void CTipRecordingCanvas::DrawStripFrame(int x, int y, int cx, int cy, const TipPicture& strip, int index,
                                         int, int, const TipPaintOptions&) {
    // A strip frame stores its index in the style field.
    RecordPicture("frame", x, y, cx, cy, strip.id, index);
}

void CTipRecordingCanvas::TilePicture(const TipRect& rect, const TipPicture& picture) {
    Op op;
    op.kind = "tile";
    op.rect = rect;
    op.picture = picture.id;
    Record(std::move(op));
}

// Matching operations are copied out in the order they were recorded.
std::vector<CTipRecordingCanvas::Op> CTipRecordingCanvas::Ops(const std::string& kind) const {
    std::vector<Op> out;
    for (const Op& op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}
