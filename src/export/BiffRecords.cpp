/*
 * Encodes BIFF8 strings: fitsLatin1 decides whether every character fits one byte, then the
 * writers emit a length, an option byte (0 for one byte per character, 1 for UTF-16LE) and the
 * characters through appendCharacters.
 */
#include "export/BiffRecords.h"

namespace biff {

bool fitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

void appendCharacters(ByteSink& out, QStringView text, bool compressed) {
    for (const QChar c : text) {
        if (compressed)
            out.u8(uint8_t(c.unicode()));
        else
            out.u16(c.unicode());
    }
}

void appendShortString(ByteSink& out, const QString& text) {
    const bool compressed = fitsLatin1(text);
    // The length counts UTF-16 units, not bytes.
    out.u8(uint8_t(text.size()));
    out.u8(compressed ? 0 : 1);
    appendCharacters(out, text, compressed);
}

void appendString(ByteSink& out, const QString& text) {
    const bool compressed = fitsLatin1(text);
    out.u16(uint16_t(text.size()));
    out.u8(compressed ? 0 : 1);
    appendCharacters(out, text, compressed);
}

} // namespace biff
