/*
 * Patches a copy of TrueType data: withoutControlCodeGlyphs finds the cmap table in the font's
 * table directory, walks its encoding records and wraps each subtable in a SegmentMap over one
 * shared FontBytes view of the copy. SegmentMap reads a format 4 map's parallel arrays (segment
 * ends, starts, deltas, range offsets) and rewrites in place how codes below the blank are mapped.
 * The ideographic space's glyph is looked up through the same map before the clearing starts, and
 * is then given to tab. Subtables of other formats are left as they are.
 */
#include "platform/FontControlCodes.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kFirstPrintable = 0x20;
constexpr std::uint32_t kTab = 0x09;
constexpr std::uint32_t kIdeographicSpace = 0x3000;

// Big-endian numbers inside font data; every read and write is checked against the data's end first.
class FontBytes {
public:
    explicit FontBytes(QByteArray& data) : data_(data) {}
    // The range [at, at + size) must lie within the data; a negative position or size is refused.
    bool holds(qint64 at, qint64 size) const { return at >= 0 && size >= 0 && at + size <= data_.size(); }
    std::uint16_t u16(qint64 at) const {
        const auto* p = reinterpret_cast<const unsigned char*>(data_.constData()) + at;
        // The bytes are read as unsigned so values of 0x80 and above do not sign-extend; bytes
        // 0x01 0x02 give 258. u16 checks nothing itself, so callers test holds first.
        return std::uint16_t((p[0] << 8) | p[1]);
    }
    std::uint32_t u32(qint64 at) const { return (std::uint32_t(u16(at)) << 16) | u16(at + 2); }
    void setU16(qint64 at, std::uint16_t value) {
        data_[qsizetype(at)] = char(value >> 8);
        data_[qsizetype(at + 1)] = char(value & 0xFF);
    }

private:
    QByteArray& data_;
};

// A format 4 character map (segments of 16-bit codes) at `at`; valid once it is one and its arrays lie
// inside both the subtable and the data.
class SegmentMap {
public:
    SegmentMap(FontBytes& bytes, qint64 at) : bytes_(bytes), at_(at) {
        if (!bytes_.holds(at_, 14) || bytes_.u16(at_) != 4)
            return;
        length_ = bytes_.u16(at_ + 2);
        // The header stores twice the segment count at offset 6; a stored 16 gives 8 segments.
        segments_ = bytes_.u16(at_ + 6) / 2;
        // The fixed part is 16 bytes (14 of header fields plus the pad after the ends array), then
        // four arrays of 2 bytes per segment: 8 segments need at least 16 + 64 = 80 bytes.
        valid_ = length_ >= 16 + 8 * qint64(segments_) && bytes_.holds(at_, length_);
    }

    bool valid() const { return valid_; }

    // Segments are sorted by end code, so the first whose end reaches the code decides; a code
    // before that segment's start has no glyph. Arithmetic wraps at 65536: code 0x41 with delta
    // 0xFFE3 gives glyph 0x24.
    std::uint16_t glyphOf(std::uint32_t code) const {
        for (int k = 0; k < segments_; ++k) {
            if (code > end(k))
                continue;
            if (code < start(k))
                return 0;
            if (rangeOffset(k) == 0)
                return std::uint16_t(code + delta(k));
            const qint64 entry = entryAt(k, code);
            if (entry < 0 || bytes_.u16(entry) == 0)
                return 0;
            return std::uint16_t(bytes_.u16(entry) + delta(k));
        }
        return 0;
    }

    // Control codes lose their glyphs, tab gets `tabGlyph` (0: none).
    void clearControlCodes(std::uint16_t tabGlyph) {
        for (int k = 0; k < segments_; ++k) {
            // Segments ascend, so once one starts at or above the blank, no later one holds a
            // control code.
            if (start(k) >= kFirstPrintable)
                break;
            if (rangeOffset(k) != 0) {
                for (std::uint32_t code = start(k); code <= std::min(end(k), kFirstPrintable - 1); ++code) {
                    const qint64 entry = entryAt(k, code);
                    if (entry < 0)
                        continue;
                    const bool tab = code == kTab && tabGlyph != 0;
                    // A looked-up entry has the delta added to it, so tab stores tabGlyph minus
                    // delta to come out as tabGlyph; every other control code stores 0, which
                    // glyphOf reports as no glyph.
                    bytes_.setU16(entry, tab ? std::uint16_t(tabGlyph - delta(k)) : 0);
                }
            } else if (end(k) >= kFirstPrintable) {
                // Codes mapped by a plain offset: the segment starts at the blank instead.
                bytes_.setU16(startsAt() + 2 * k, std::uint16_t(kFirstPrintable));
            }
        }
    }

private:
    qint64 endsAt() const { return at_ + 14; }
    qint64 startsAt() const { return at_ + 16 + 2 * qint64(segments_); }
    qint64 deltasAt() const { return at_ + 16 + 4 * qint64(segments_); }
    qint64 rangeOffsetsAt() const { return at_ + 16 + 6 * qint64(segments_); }
    std::uint32_t end(int k) const { return bytes_.u16(endsAt() + 2 * k); }
    std::uint32_t start(int k) const { return bytes_.u16(startsAt() + 2 * k); }
    std::uint16_t delta(int k) const { return bytes_.u16(deltasAt() + 2 * k); }
    std::uint16_t rangeOffset(int k) const { return bytes_.u16(rangeOffsetsAt() + 2 * k); }
    // Where the glyph array holds the code's entry (the offset counts from the segment's own offset
    // field); -1 outside the subtable.
    qint64 entryAt(int k, std::uint32_t code) const {
        // The offset counts in bytes from the segment's own slot in the range-offset array: a slot
        // at 100 with offset 6, for a code two past the start, gives 100 + 6 + 4 = 110.
        const qint64 entry = rangeOffsetsAt() + 2 * k + rangeOffset(k) + 2 * qint64(code - start(k));
        // Because valid() placed the whole subtable inside the data, keeping the entry inside the
        // subtable also keeps the read inside the data.
        return entry + 2 <= at_ + length_ ? entry : -1;
    }

    FontBytes& bytes_;
    qint64 at_;
    qint64 length_ = 0;
    int segments_ = 0;
    bool valid_ = false;
};

} // namespace

QByteArray withoutControlCodeGlyphs(const QByteArray& font) {
    QByteArray patched = font;
    FontBytes bytes(patched);
    // Shorter than the 12-byte offset table header, so there is nothing to patch.
    if (!bytes.holds(0, 12))
        return font;
    // The table count sits at offset 4; each 16-byte table record follows the header, with its tag
    // first and the table's offset at +8.
    const int tableCount = bytes.u16(4);
    qint64 cmap = -1;
    for (int t = 0; t < tableCount && bytes.holds(12 + 16 * t, 16); ++t) {
        if (bytes.u32(12 + 16 * t) == 0x636D6170) { // "cmap"
            cmap = bytes.u32(12 + 16 * t + 8);
            break;
        }
    }
    if (cmap < 0 || !bytes.holds(cmap, 4))
        return font;
    const int subtables = bytes.u16(cmap + 2);
    for (int s = 0; s < subtables && bytes.holds(cmap + 4 + 8 * s, 8); ++s) {
        // Each 8-byte encoding record holds the subtable's offset from the cmap start at +4;
        // platform and encoding are not checked, so every format 4 subtable is patched.
        SegmentMap map(bytes, cmap + bytes.u32(cmap + 4 + 8 * s + 4));
        if (map.valid())
            map.clearControlCodes(map.glyphOf(kIdeographicSpace));
    }
    return patched;
}
