/*
 * Checks that a finished workbook file reads back before it is used. An .xlsx is walked as a zip
 * archive, and any other format is checked only for its compound file signature. findDirectory
 * locates the central directory, following a zip64 record when the ordinary one is saturated.
 * problemWithZip parses each entry into an Entry, then gives every part a fresh PartReader, which
 * unpacks it from its local header while counting size and CRC and keeping both ends for
 * isWholeXml. The first problem found becomes a user message through unreadable, and stillWanted
 * is polled between chunks.
 */
#include "export/FinishedWorkbookCheck.h"

#include <algorithm>
#include <cstring>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <zlib.h>

namespace {

// These are record signatures of the zip format, each compared against four bytes read
// little-endian.
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint32 kZip64EndOfDirectory = 0x06064b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr int kLocalHeaderSize = 30;
constexpr int kStored = 0;
constexpr int kDeflated = 8;
// How much of a part's text is kept at either end to see that its XML is whole.
constexpr int kEndsKept = 512;
constexpr qint64 kChunk = 256 * 1024;
constexpr int kEndOfDirectorySize = 22;
constexpr int kZip64LocatorSize = 20;
constexpr int kDirectoryEntrySize = 46;
// An end record's comment is at most this long, which bounds how far from the file's end the
// record can sit.
constexpr qint64 kLongestComment = 0xFFFF;

// Assembles width bytes from at as a little-endian number, starting at the far end: bytes 0x34
// 0x12 with width 2 give 0x1234. The caller must keep at + width within bytes.
quint64 little(const QByteArray& bytes, qint64 at, int width) {
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

struct Directory {
    quint64 offset = 0;
    quint64 size = 0;
    quint64 entries = 0;
};

// Every failure in this file is wrapped here into the full text shown to the user.
QString unreadable(const QString& why) {
    return QStringLiteral("완성된 파일을 엑셀 파일로 읽을 수 없습니다(%1).\n임시 폴더나 저장할 폴더의 공간이 "
                          "부족하면 이렇게 될 수 있습니다. 이전 파일은 그대로 남아 있습니다.")
        .arg(why);
}

std::optional<Directory> findDirectory(QFile& file, QString* problem) {
    const qint64 fileSize = file.size();
    // 65535 + 22 + 20 = 65577 bytes covers the longest comment, the end record and a zip64 locator
    // just before it; a smaller file is read whole.
    const qint64 tailSize = std::min(fileSize, kLongestComment + kEndOfDirectorySize + kZip64LocatorSize);
    if (!file.seek(fileSize - tailSize)) {
        *problem = unreadable(file.errorString());
        return std::nullopt;
    }
    const QByteArray tail = file.read(tailSize);
    // Scanning backwards from the last place a whole record fits makes the record nearest the end
    // win. A file under 22 bytes never enters the loop.
    for (qint64 at = tail.size() - kEndOfDirectorySize; at >= 0; --at) {
        if (little(tail, at, 4) != kEndOfDirectory)
            continue;
        // The directory's offset is at 16, its size at 12 and the archive's entry count at 10.
        Directory directory{little(tail, at + 16, 4), little(tail, at + 12, 4), little(tail, at + 10, 2)};
        const bool zip64 =
            directory.offset == 0xFFFFFFFF || directory.size == 0xFFFFFFFF || directory.entries == 0xFFFF;
        if (zip64) {
            const qint64 locator = at - kZip64LocatorSize;
            // The locator sits immediately before the end record. Any failure on the zip64 path
            // leaves the loop and reports the directory as missing instead of trying an earlier
            // match.
            if (locator < 0 || little(tail, locator, 4) != kZip64Locator)
                break;
            const quint64 recordAt = little(tail, locator + 8, 8);
            if (recordAt + 56 > quint64(fileSize) || !file.seek(qint64(recordAt)))
                break;
            const QByteArray record = file.read(56);
            if (record.size() < 56 || little(record, 0, 4) != kZip64EndOfDirectory)
                break;
            // In the 56-byte zip64 record, the directory offset is at 48, its size at 40 and the
            // entry count at 32, each eight bytes wide.
            directory = Directory{little(record, 48, 8), little(record, 40, 8), little(record, 32, 8)};
        }
        // A directory running past the end of the file is refused before problemWithZip seeks to
        // it.
        if (directory.offset + directory.size > quint64(fileSize))
            break;
        return directory;
    }
    *problem = unreadable(QStringLiteral("압축 파일의 목록이 없습니다"));
    return std::nullopt;
}

struct Entry {
    QString name;
    int method = 0;
    quint32 crc = 0;
    quint64 packed = 0;
    quint64 unpacked = 0;
    quint64 headerAt = 0;
};

// A part past 4 GiB keeps its sizes and place in a zip64 field of its directory entry.
void readZip64Sizes(const QByteArray& entries, qint64 extraAt, qint64 extraLength, Entry& entry) {
    constexpr quint64 kFar = 0xFFFFFFFF;
    // Walks the extra field as records of a two-byte id, a two-byte length and that many bytes.
    // Only the first record with id 1 is used.
    for (qint64 at = extraAt; at + 4 <= extraAt + extraLength;) {
        const quint64 id = little(entries, at, 2);
        const qint64 size = qint64(little(entries, at + 2, 2));
        if (id == 0x0001) {
            qint64 field = at + 4;
            // Eight-byte values appear only for saturated fields, in this fixed order. With only
            // packed saturated, the record's first eight bytes are packed. A value is taken only
            // if the record is long enough to hold it.
            for (quint64* value : {&entry.unpacked, &entry.packed, &entry.headerAt}) {
                if (*value == kFar && field + 8 <= at + 4 + size) {
                    *value = little(entries, field, 8);
                    field += 8;
                }
            }
            return;
        }
        at += 4 + size;
    }
}

// The first and last bytes of a part as it unpacks; fails when it does not unpack to the size and
// checksum its directory entry promises.
class PartReader {
public:
    // stillWanted is held by reference, so the function passed in must outlive the reader.
    explicit PartReader(const std::function<bool()>& stillWanted) : stillWanted_(stillWanted) {}

    bool cancelled() const { return cancelled_; }
    // The local header's own name and extra lengths, at 26 and 28, may differ from the directory
    // entry's, so they decide where the data starts. Any method other than stored or deflated
    // fails.
    bool read(QFile& file, const Entry& entry) {
        if (!file.seek(qint64(entry.headerAt)))
            return false;
        const QByteArray header = file.read(kLocalHeaderSize);
        if (header.size() < kLocalHeaderSize || little(header, 0, 4) != kLocalHeader)
            return false;
        const qint64 dataAt = qint64(entry.headerAt) + kLocalHeaderSize + qint64(little(header, 26, 2)) +
                              qint64(little(header, 28, 2));
        if (!file.seek(dataAt))
            return false;
        if (entry.method == kStored)
            return readStored(file, entry) && finished(entry);
        if (entry.method == kDeflated)
            return readDeflated(file, entry) && finished(entry);
        return false;
    }
    const QByteArray& head() const { return head_; }
    const QByteArray& tail() const { return tail_; }

private:
    // Once stillWanted says no, the reader stays cancelled, which lets problemWithZip tell a
    // cancel from a broken part.
    bool stop() {
        if (stillWanted_ && !stillWanted_())
            cancelled_ = true;
        return cancelled_;
    }
    // Every unpacked byte goes into the running CRC-32 and size count. Only the first and last 512
    // bytes are kept.
    void take(const char* data, qint64 size) {
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data), uInt(size));
        size_ += quint64(size);
        if (head_.size() < kEndsKept)
            head_.append(data, std::min<qint64>(size, kEndsKept - head_.size()));
        // At most the chunk's last 512 bytes are appended, then the front is trimmed. With 480
        // kept and a 100-byte chunk, tail_ grows to 580 and loses its first 68.
        tail_.append(data + std::max<qint64>(0, size - kEndsKept), std::min<qint64>(size, kEndsKept));
        if (tail_.size() > kEndsKept)
            tail_.remove(0, tail_.size() - kEndsKept);
    }
    bool readStored(QFile& file, const Entry& entry) {
        for (quint64 left = entry.packed; left > 0;) {
            if (stop())
                return false;
            const QByteArray chunk = file.read(qint64(std::min<quint64>(left, kChunk)));
            if (chunk.isEmpty())
                return false;
            take(chunk.constData(), chunk.size());
            left -= quint64(chunk.size());
        }
        return true;
    }
    bool readDeflated(QFile& file, const Entry& entry) {
        z_stream stream{};
        // Negative window bits select raw deflate without a zlib header, which is how zip parts
        // carry it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        QByteArray out(int(kChunk), Qt::Uninitialized);
        int status = Z_OK;
        // Feeds at most packed bytes until inflate reports the stream's end. If input runs out
        // first, the loop ends and the part fails.
        for (quint64 left = entry.packed; status != Z_STREAM_END;) {
            QByteArray chunk;
            if (stop()) {
                inflateEnd(&stream);
                return false;
            }
            if (left > 0) {
                chunk = file.read(qint64(std::min<quint64>(left, kChunk)));
                if (chunk.isEmpty())
                    break;
                left -= quint64(chunk.size());
            } else if (stream.avail_in == 0) {
                break;
            }
            stream.next_in = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_in = uInt(chunk.size());
            // One input chunk can unpack to many buffers, so output is drained until inflate
            // leaves room in the buffer.
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                status = inflate(&stream, Z_NO_FLUSH);
                // Z_BUF_ERROR only means no progress was possible with this input and output, so
                // it is not treated as a failure.
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                    inflateEnd(&stream);
                    return false;
                }
                take(out.constData(), out.size() - qint64(stream.avail_out));
            } while (stream.avail_out == 0 && status != Z_STREAM_END);
            // All input was given and consumed without reaching the stream's end, so the data is
            // cut short.
            if (left == 0 && status != Z_STREAM_END && stream.avail_in == 0)
                break;
        }
        inflateEnd(&stream);
        return status == Z_STREAM_END;
    }
    // A part that unpacks without error but is shorter or altered fails here.
    bool finished(const Entry& entry) const { return size_ == entry.unpacked && crc_ == entry.crc; }

    const std::function<bool()>& stillWanted_;
    bool cancelled_ = false;
    uLong crc_ = crc32(0, nullptr, 0);
    quint64 size_ = 0;
    QByteArray head_;
    QByteArray tail_;
};

// A part that a writer lost the end of stops in the middle: its text must end with the end tag of the
// element it begins with (or that element closes itself).
bool isWholeXml(const QByteArray& head, const QByteArray& tail) {
    // The first tag not starting with "<?" or "<!" is taken as the root element.
    qsizetype at = head.indexOf('<');
    while (at >= 0 && at + 1 < head.size() && (head.at(at + 1) == '?' || head.at(at + 1) == '!'))
        at = head.indexOf('<', at + 1);
    if (at < 0)
        return false;
    qsizetype end = at + 1;
    // The name ends at whitespace, a slash or '>'. The length of six keeps the string's
    // terminating zero out of the search.
    while (end < head.size() && !std::memchr(" \t\r\n/>", head.at(end), 6))
        ++end;
    const QByteArray root = head.mid(at + 1, end - at - 1);
    const QByteArray last = tail.trimmed();
    if (root.isEmpty())
        return false;
    const qsizetype rootEnd = head.indexOf('>', end);
    const bool closesItself = rootEnd > 0 && head.at(rootEnd - 1) == '/';
    // With head "<?xml version="1.0"?><worksheet ...>", the root is "worksheet" and the trimmed
    // tail must end in "</worksheet>". A root tag longer than the kept head gives rootEnd -1 and
    // never counts as closing itself.
    return last.endsWith("</" + root + ">") || (closesItself && last.endsWith("/>"));
}

std::optional<QString> problemWithZip(QFile& file, const std::function<bool()>& stillWanted,
                                      bool* cancelled) {
    QString problem;
    const std::optional<Directory> directory = findDirectory(file, &problem);
    if (!directory)
        return problem;
    if (!file.seek(qint64(directory->offset)))
        return unreadable(file.errorString());
    // A short read of the directory is caught by the bounds checks made on each entry.
    const QByteArray entries = file.read(qint64(directory->size));
    QList<Entry> parts;
    qint64 at = 0;
    for (quint64 n = 0; n < directory->entries; ++n) {
        if (at + kDirectoryEntrySize > entries.size() || little(entries, at, 4) != kDirectoryEntry)
            return unreadable(QStringLiteral("압축 파일의 목록이 손상되었습니다"));
        const qint64 nameLength = qint64(little(entries, at + 28, 2));
        // Each entry has a 46-byte fixed part, then name, extra field and comment, whose lengths
        // are at 28, 30 and 32.
        const qint64 next = at + kDirectoryEntrySize + nameLength + qint64(little(entries, at + 30, 2)) +
                            qint64(little(entries, at + 32, 2));
        if (next > entries.size())
            return unreadable(QStringLiteral("압축 파일의 목록이 손상되었습니다"));
        Entry entry;
        entry.name = QString::fromUtf8(entries.mid(at + kDirectoryEntrySize, nameLength));
        entry.method = int(little(entries, at + 10, 2));
        entry.crc = quint32(little(entries, at + 16, 4));
        entry.packed = little(entries, at + 20, 4);
        entry.unpacked = little(entries, at + 24, 4);
        entry.headerAt = little(entries, at + 42, 4);
        readZip64Sizes(entries, at + kDirectoryEntrySize + nameLength, qint64(little(entries, at + 30, 2)),
                       entry);
        at = next;
        // Names ending in '/' are folders, which hold no data to check.
        if (entry.name.endsWith(QLatin1Char('/')))
            continue;
        // Any empty file part fails the whole check before any part is unpacked.
        if (entry.unpacked == 0)
            return unreadable(QStringLiteral("%1 부분이 비어 있습니다").arg(entry.name));
        parts.append(entry);
    }
    const auto contentTypes = std::find_if(parts.cbegin(), parts.cend(), [](const Entry& entry) {
        return entry.name == QLatin1String("[Content_Types].xml");
    });
    if (contentTypes == parts.cend())
        return unreadable(QStringLiteral("[Content_Types].xml이 없습니다"));
    // Parts are unpacked in directory order, and the first failure decides the message. Each part
    // gets a new reader, so counts and ends never carry over.
    for (const Entry& entry : parts) {
        PartReader part(stillWanted);
        const bool read = part.read(file, entry);
        // A cancel returns nothing, just as a sound file does, so only *cancelled tells them
        // apart.
        if (part.cancelled()) {
            if (cancelled)
                *cancelled = true;
            return std::nullopt;
        }
        if (!read)
            return unreadable(QStringLiteral("%1 부분을 풀 수 없습니다").arg(entry.name));
        // Only .xml and .rels parts get the end tag check. Other parts need only a matching size
        // and checksum.
        const bool xml =
            entry.name.endsWith(QLatin1String(".xml")) || entry.name.endsWith(QLatin1String(".rels"));
        if (xml && !isWholeXml(part.head(), part.tail()))
            return unreadable(QStringLiteral("%1 부분이 중간에 끊겼습니다").arg(entry.name));
    }
    return std::nullopt;
}

std::optional<QString> problemWithCompoundFile(QFile& file) {
    // The file was just opened, so this read compares its first eight bytes.
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (file.read(signature.size()) != signature)
        return unreadable(QStringLiteral("파일의 머리가 없습니다"));
    return std::nullopt;
}

} // namespace

std::optional<QString> problemWithFinishedWorkbook(const QString& path, WorkbookFormat format,
                                                   const std::function<bool()>& stillWanted,
                                                   bool* cancelled) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    if (file.size() == 0)
        return unreadable(QStringLiteral("빈 파일입니다"));
    // Every format other than Xlsx is checked as a compound file.
    return format == WorkbookFormat::Xlsx ? problemWithZip(file, stillWanted, cancelled)
                                          : problemWithCompoundFile(file);
}
