#include "plot/LineStamps.h"

#include "plot/PixelCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <unordered_map>

namespace {

// Pixels around the line in the image it is rasterised in: far more than a pen of the widths a series
// uses reaches, so no edge of the image cuts the line.
constexpr int kPad = 16;
// A thread keeps at most this many masks; past it the cache starts again (a view with that many
// different joins is rare, and a mask costs a few microseconds to make).
constexpr std::size_t kMostKept = 4096;
// Pixels between a stamped line and any clip edge: the painter's clipping rounds coverage apart near one.
constexpr int kClipMargin = 4;

std::uint64_t keyOf(int penWidth, int dx, int dy) {
    return (std::uint64_t(std::uint32_t(penWidth)) << 32) | (std::uint64_t(std::uint16_t(dx)) << 16) |
           std::uint64_t(std::uint16_t(dy));
}

} // namespace

LineStamps::Mask LineStamps::rasterise(int penWidth, int dx, int dy) {
    const int pad = kPad + penWidth;
    QImage image(std::abs(dx) + 2 * pad, std::abs(dy) + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPoint start(pad + std::max(0, -dx), pad + std::max(0, -dy));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // An opaque pen on a transparent image leaves each pixel's coverage as its alpha.
        painter.setPen(QPen(Qt::white, penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const QLine line(start, start + QPoint(dx, dy));
        painter.drawLines(&line, 1);
    }
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Mask mask;
    if (right < 0)
        return mask;
    mask.x = left - start.x();
    mask.y = top - start.y();
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    mask.coverage.reserve(std::size_t(mask.width * mask.height));
    for (int y = top; y <= bottom; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = left; x <= right; ++x)
            mask.coverage.push_back(std::uint8_t(qAlpha(row[x])));
    }
    return mask;
}

const LineStamps::Mask* LineStamps::find(int penWidth, int dx, int dy) {
    if ((dx == 0 && dy == 0) || std::abs(dx) > kLongest || std::abs(dy) > kLongest || penWidth < 2 ||
        penWidth > kPad)
        return nullptr;
    thread_local std::unordered_map<std::uint64_t, Mask> kept;
    const std::uint64_t key = keyOf(penWidth, dx, dy);
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= kMostKept)
            kept.clear();
        it = kept.emplace(key, rasterise(penWidth, dx, dy)).first;
    }
    return &it->second;
}

void LineStamps::drawLines(QPainter& painter, PixelCanvas& canvas, const std::vector<QLine>& lines,
                           int penWidth, std::uint32_t premultiplied) {
    std::size_t done = 0; // lines before this one are drawn or stamped
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const QLine& line = lines[k];
        const Mask* mask = find(penWidth, line.dx(), line.dy());
        if (!mask || mask->coverage.empty())
            continue;
        const int x = line.x1() + mask->x, y = line.y1() + mask->y;
        if (!canvas.holds(x - kClipMargin, y - kClipMargin, x + mask->width + kClipMargin,
                          y + mask->height + kClipMargin))
            continue;
        // Lines blend one after the other: those left to the painter go before this one.
        if (k > done)
            painter.drawLines(lines.data() + done, int(k - done));
        canvas.stampCoverage(mask->coverage.data(), mask->width, mask->height, x, y, premultiplied);
        done = k + 1;
    }
    if (lines.size() > done)
        painter.drawLines(lines.data() + done, int(lines.size() - done));
}
