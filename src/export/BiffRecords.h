#pragma once

#include <cstdint>
#include <cstring>
#include <QByteArray>
#include <QString>

// Little-endian byte building for BIFF8 records and compound-file structures.
class ByteSink {
public:
    void u8(uint8_t v) { bytes_.append(char(v)); }
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void f64(double v) { put(&v, 8); }
    void zeros(qsizetype n) { bytes_.append(n, '\0'); }
    void append(const QByteArray& bytes) { bytes_.append(bytes); }
    void append(const char* data, qsizetype size) { bytes_.append(data, size); }
    void patchU32(qsizetype at, uint32_t v) { std::memcpy(bytes_.data() + at, &v, 4); }

    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    void clear() { bytes_.resize(0); } // keeps the capacity for the next round
    void reserve(qsizetype n) { bytes_.reserve(n); }

private:
    void put(const void* v, qsizetype n) {
        // The formats are little-endian, as are the machines this program runs on.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        bytes_.append(static_cast<const char*>(v), n);
    }
    QByteArray bytes_;
};

namespace biff {

// Largest record body; longer data continues in CONTINUE records.
inline constexpr int maxRecordBody = 8224;

enum RecordType : uint16_t {
    Eof = 0x000A,
    CodePage = 0x0042,
    Window1 = 0x003D,
    DateMode = 0x0022,
    Font = 0x0031,
    Format = 0x041E,
    ExtendedFormat = 0x00E0,
    Style = 0x0293,
    Palette = 0x0092,
    BoundSheet = 0x0085,
    SharedStrings = 0x00FC,
    ExtSharedStrings = 0x00FF,
    Continue = 0x003C,
    Bof = 0x0809,
    ColumnInfo = 0x007D,
    Dimensions = 0x0200,
    Row = 0x0208,
    Number = 0x0203,
    LabelSst = 0x00FD,
    Window2 = 0x023E,
};

// Starts a record whose body length is known; the body follows.
inline void header(ByteSink& out, uint16_t type, uint16_t length) {
    out.u16(type);
    out.u16(length);
}

// True when every character fits one byte, so the string may be stored "compressed" (Latin-1).
bool fitsLatin1(const QString& text);

// The character bytes of text: one byte per character when compressed, else UTF-16LE.
void appendCharacters(ByteSink& out, QStringView text, bool compressed);

// String with a one-byte length (sheet and font names) or a two-byte length (format codes, cells).
void appendShortString(ByteSink& out, const QString& text);
void appendString(ByteSink& out, const QString& text);

} // namespace biff
