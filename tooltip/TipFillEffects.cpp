// Fill effects and border lines of the tip renderer.
#include "tooltip/TipFillEffects.h"

#include <algorithm>

namespace {

// Blends a and b channel by channel as ca * wa + cb * wb, then shifts right by shiftOrDiv or
// divides by it. Callers pass weights summing to 64 with a shift of 6, or summing to 128 with a
// divisor of 128, so each channel stays within 0..255.
TipColor MixChannels(TipColor a, int wa, TipColor b, int wb, int shiftOrDiv, bool shift) {
    auto mix = [&](int ca, int cb) {
        const int sum = ca * wa + cb * wb;
        return shift ? sum >> shiftOrDiv : sum / shiftOrDiv;
    };
    return TipRgb(mix(TipRed(a), TipRed(b)), mix(TipGreen(a), TipGreen(b)), mix(TipBlue(a), TipBlue(b)));
}

// Cubic curve scaled back to the input's range: Cube(64) = 262144 / 16384 = 16, Cube(127) = 125
// and Cube(0) = 0. Values near the centre flatten out and the ends rise steeply.
int Cube(int t) {
    return t * t * t / 128 / 128;
}

// Styles 2 to 5 pick dashed or dotted pens; 1, the double style 6 and any other value draw solid.
TipPenStyle PenStyle(int style) {
    switch (style) {
    case 2:
        return TipPenStyle::Dash;
    case 3:
        return TipPenStyle::Dot;
    case 4:
        return TipPenStyle::DashDot;
    case 5:
        return TipPenStyle::DashDotDot;
    default:
        return TipPenStyle::Solid;
    }
}

} // namespace

// Splits the length into 64 bands, band i running from start + length * i / 64 to start + length *
// (i + 1) / 64, computed in 64 bits. Under 64 units some bands round to nothing and are skipped.
// Band i mixes (64 - i)/64 of from with i/64 of to, so the last band is 63/64 of the way to `to`.
void TipFillGradient(ITipCanvas& canvas, const TipRect& r, TipColor from, TipColor to, bool horizontal) {
    const int start = horizontal ? r.left : r.top;
    const long long length = horizontal ? r.Width() : r.Height();
    for (int i = 0; i < 64; ++i) {
        const int a = start + static_cast<int>((length * i) >> 6);
        const int b = start + static_cast<int>((length * (i + 1)) >> 6);
        if (a == b)
            continue;
        const TipColor c = MixChannels(from, 64 - i, to, i, 6, true);
        // A horizontal gradient fills vertical strips moving left to right; otherwise horizontal
        // strips move top to bottom.
        canvas.FillSolid(horizontal ? TipRect{a, r.top, b, r.bottom} : TipRect{r.left, a, r.right, b}, c);
    }
}

// A negative effect leaves the area unpainted, as does an empty rectangle. Effects 1 and 2 are
// single horizontal and vertical gradients, and 3 and 4 run to the end colour at the middle and
// back again. Effects 5 and 6 pass through the middle colour, 7 to 15 are computed textures, and 0
// or values above 15 fill solid.
void TipFillEffect(ITipCanvas& canvas, int effect, const TipRect& r, TipColor background, TipColor middle,
                   TipColor end, int grain, int tint, TipRandom& random) {
    if (effect < 0 || r.Width() <= 0 || r.Height() <= 0)
        return;
    // Halves round down: a width of 5 gives midX = left + 2, so the right half gets the extra
    // column.
    const int midX = r.left + r.Width() / 2;
    const int midY = r.top + r.Height() / 2;
    switch (effect) {
    case 1:
    case 2:
        TipFillGradient(canvas, r, background, end, effect == 1);
        break;
    case 3:
        TipFillGradient(canvas, {r.left, r.top, midX, r.bottom}, background, end, true);
        TipFillGradient(canvas, {midX, r.top, r.right, r.bottom}, end, background, true);
        break;
    case 4:
        TipFillGradient(canvas, {r.left, r.top, r.right, midY}, background, end, false);
        TipFillGradient(canvas, {r.left, midY, r.right, r.bottom}, end, background, false);
        break;
    case 5:
        TipFillGradient(canvas, {r.left, r.top, midX, r.bottom}, background, middle, true);
        TipFillGradient(canvas, {midX, r.top, r.right, r.bottom}, middle, end, true);
        break;
    case 6:
        TipFillGradient(canvas, {r.left, r.top, r.right, midY}, background, middle, false);
        TipFillGradient(canvas, {r.left, midY, r.right, r.bottom}, middle, end, false);
        break;
    default:
        if (effect >= 7 && effect <= 15) {
            TipMakeEffectBitmap(r.Width(), r.Height(), effect, grain, tint, background, middle, end, random)
                .Draw(canvas, r.left, r.top);
        } else {
            canvas.FillSolid(r, background);
        }
        break;
    }
}

// A zero side makes Create fail, and the image is returned without pixels or palette being set.
CDibImage TipMakeEffectBitmap(int width, int height, int effect, int grain, int tint, TipColor background,
                              TipColor middle, TipColor end, TipRandom& random) {
    CDibImage img;
    const int w = std::clamp(width, 0, kTipMaxTextureSide);
    const int h = std::clamp(height, 0, kTipMaxTextureSide);
    if (img.Create(w, h, 8) == nullptr)
        return img;
    const auto setColour = [&img](int index, TipColor c) {
        img.SetPaletteColor(index, std::uint8_t(TipRed(c)), std::uint8_t(TipGreen(c)),
                            std::uint8_t(TipBlue(c)));
    };
    // Palette index 0 is the end colour, 128 the middle colour and 255 the background, with 128
    // linear steps between each. The second loop starts again at index 128, so that entry ends as
    // 127/128 middle and 1/128 background.
    for (int i = 0; i <= 128; ++i)
        setColour(i, MixChannels(end, 128 - i, middle, i, 128, false));
    for (int j = 1; j <= 128; ++j)
        setColour(127 + j, MixChannels(middle, 128 - j, background, j, 128, false));
    if (tint > 0)
        img.TintPalette(background, tint);
    std::uint8_t* const bits = img.GetBits();
    const std::size_t stride = std::size_t(img.GetBytesPerLine());

    // Grain sets both the noise amplitude and the margin kept from the palette's ends. With the
    // grain of 5 that the table fills pass, d = 32767 / 10 = 3276 and noise() yields -5..5. With 0
    // it yields 0, or 1 for the single value 32767.
    const int g = grain & 0xFF;
    const int lo = g;
    const int hi = 255 - g;
    const int d = 32767 / std::max(2 * g, 1);
    auto noise = [&] { return random.Next() / d - g; };
    // y counts rows from the bottom edge, as the rows are stored.
    auto at = [&](int x, int y) -> std::uint8_t& { return bits[static_cast<std::size_t>(y) * stride + x]; };
    // Indices are stored as bytes, so a value outside 0..255 wraps; for example -1 becomes 255.
    auto put = [&](int x, int y, int index) { at(x, y) = static_cast<std::uint8_t>(index); };

    switch (effect) {
    case 7:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, 128 + noise());
        break;
    // Half of effect 9 plus half of effect 10: background at the top-left corner, end colour at
    // the bottom-right.
    case 8:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, y * ((hi - lo) / 2) / h + (w - x) * ((hi - lo) / 2) / w + g + noise());
        break;
    // Row 0 is the bottom. With g = 5 and h = 100, the bottom row gets index 5, near the end
    // colour, and the top row gets 99 * 245 / 100 + 5 = 247, near the background.
    case 9:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, y * (hi - lo) / h + g + noise());
        break;
    // x = 0 gives hi, the background side, shading to about g at the right edge.
    case 10:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, (w - x) * (hi - lo) / w + g + noise());
        break;
    // Cube bends the vertical ramp. With g = 5 and h = 100, the bottom row gets 128 - 125 * 123 /
    // 128 = 8, row 50 gets 128 (the middle colour) and the top row 242. A wide band of middle
    // colour therefore runs across the centre.
    case 11:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, 128 + Cube(y * 255 / h - 127) * (128 - g) / 128 + noise());
        break;
    // The same S-curve runs across instead. x = 0 gives Cube(128) = 128, which is index 251 for g
    // = 5, so the left side is background and the right side end colour.
    case 12:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, 128 + Cube((w - x) * 255 / w - 127) * (128 - g) / 128 + noise());
        break;
    // Both curves are added and held within lo..hi before the grain is added, so the corners
    // saturate to the end and background colours.
    case 13:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v =
                    128 + (Cube(y * 255 / h - 127) + Cube((w - x) * 255 / w - 127)) * (128 - g) / 128;
                put(x, y, std::clamp(v, lo, hi) + noise());
            }
        break;
    // First pass: the vertical S-curve of effect 11, with its amplitude reduced from 128 - g to
    // 128 - 2g.
    case 14: {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, 128 + Cube(y * 255 / h - 127) * (64 - g) * 2 / 128 + noise());
        // The bevel divides by h * h / 4 and by w / 6: a smaller tip keeps the first pass.
        const int k = std::min(16, w / 6);
        if (h < 2 || k < 1)
            break;
        const long long quarter = static_cast<long long>(h) * h / 4;
        // Row j's boundary b follows a parabola, k * (j - h/2)^2 / (h*h/4) - k + w/2, which is w/2
        // at the edges and w/2 - k at mid height. With w = 120, h = 60 and k = 16, row 30 gets b =
        // 44. Columns 105..119 there (b < x - 60) take the shaded right edge, and columns 0..15 (b
        // + x - 60 < 0) take the light left edge. Row 0 gets neither.
        for (int j = 0; j < h; ++j) {
            const long long b =
                (static_cast<long long>(j * k - (h / 2) * k) * (j - h / 2)) / quarter - k + w / 2;
            for (int x = 0; x < w; ++x) {
                const int dx = x - w / 2;
                int v = at(x, j);
                // Right band: 128 * (w - x) / k + g falls from 128 + g on its inner side to about
                // g at the edge. Left band: hi - 128 * x / k falls from hi at x = 0. Every pixel,
                // bevelled or not, receives a second noise term in this loop.
                if (b < dx)
                    v = (w * 128 - 128 * x) / k + g;
                if (b + dx < 0)
                    v = hi - (128 * x) / k;
                put(x, j, v + noise());
            }
        }
        break;
    }
    case 15: {
        // strokeDiv keeps a stroke no longer than about the shorter side: for 200 x 100 it is 327,
        // so len reaches 100. v = Next() / 819 is 0..40. Create succeeded, so w and h are at least
        // 1 and the % is defined.
        const int strokeDiv = std::max(32767 / std::max(std::min(w, h), 1), 1);
        for (int s = 0; s < 200; ++s) {
            const int x0 = random.Next() % w;
            const int y0 = random.Next() % h;
            const int len = random.Next() / strokeDiv;
            const int v = random.Next() / 819;
            // Stroke pixels address rows from the top; points outside are ignored.
            auto set = [&](int x, int yTop, int value) {
                if (x >= 0 && x < w && yTop >= 0 && yTop < h)
                    put(x, h - 1 - yTop, value);
            };
            // Each stroke is two diagonal runs of len / 2 pixels. One runs from (x0, y0) down and
            // to the left; the other, mirrored to column w - x0, runs up and to the right.
            for (int k = 0; k < len / 2; ++k) {
                if (x0 - k >= 1 && y0 + k < h)
                    set(x0 - k, y0 + k, v);
                if (x0 + k < w && y0 - k > 0)
                    set(w - x0 + k, y0 - k, v);
            }
        }
        // The ramp adds up to about 2 * kk, brightest at the top-left. With g = 5, kk = 102, so a
        // stroke value of 40 plus 204 plus noise of 0..10 stays within 255. This noise, Next() /
        // d, is not centred: it only adds.
        const int kk = (215 - 2 * g) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(x, y, at(x, y) + (((kk * (w - x)) / w + (kk * y) / h) & 255) + random.Next() / d);
        break;
    }
    default:
        break;
    }
    return img;
}

// Each pen is centred on a line inset by width / 2, so a border of that width stays within r. The
// top-left colour draws the left and top edges starting from the bottom-left corner, and the
// bottom-right colour draws the right and bottom edges. Style 6 adds a second frame 2 * width
// further in: for width 1 the lines lie at left and at left + 2.
void TipDrawRectBorder(ITipCanvas& canvas, const TipRect& r, TipColor topLeft, TipColor bottomRight,
                       int style, int width) {
    if (style == 0 || width < 1)
        return;
    const TipPenStyle pen = PenStyle(style);
    auto frame = [&](int inset) {
        const int x1 = r.left + width / 2 + inset;
        const int y1 = r.top + width / 2 + inset;
        const int x2 = r.right - width / 2 - inset;
        const int y2 = r.bottom - width / 2 - inset;
        canvas.Polyline({{x1, y2}, {x1, y1}, {x2, y1}}, topLeft, pen, width);
        canvas.Polyline({{x2, y1}, {x2, y2}, {x1, y2}}, bottomRight, pen, width);
    };
    frame(0);
    if (style == 6)
        frame(2 * width);
}

// Style 0 or a width below 1 draws nothing. For style 6 the copy is offset by 2 * width: a
// horizontal line moves down, a vertical one moves right, and a slanted one moves both ways.
void TipDrawLine(ITipCanvas& canvas, int x1, int y1, int x2, int y2, TipColor color, int style, int width) {
    if (style == 0 || width < 1)
        return;
    const TipPenStyle pen = PenStyle(style);
    canvas.Polyline({{x1, y1}, {x2, y2}}, color, pen, width);
    if (style == 6) {
        const int dy = x1 != x2 ? 2 * width : 0;
        const int dx = y1 != y2 ? 2 * width : 0;
        canvas.Polyline({{x1 + dx, y1 + dy}, {x2 + dx, y2 + dy}}, color, pen, width);
    }
}
