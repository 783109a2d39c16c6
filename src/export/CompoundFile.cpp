/*
 * Writes a version 3 compound file around one stream in file order: header, the stream's W sectors
 * from sector 0, one directory sector at W, F allocation-table (FAT) sectors from W+1 and D DIFAT
 * sectors after them. The constructor settles F and D from the declared size, writeHeader and
 * writeTrailer bracket the caller's stream bytes, and every table entry comes from fatEntry's
 * arithmetic instead of a stored chain. Output goes through a BufferedFileWriter, which gathers
 * bytes in a 1 MiB buffer and keeps the first failure.
 */
#include "export/CompoundFile.h"

#include <cerrno>

#include "export/BiffRecords.h"

#include <algorithm>

namespace {

constexpr uint32_t sectorSize = 512;
constexpr uint32_t entriesPerSector = sectorSize / 4;
constexpr uint32_t headerDifatEntries = 109;
constexpr uint32_t freeSector = 0xFFFFFFFF;
constexpr uint32_t endOfChain = 0xFFFFFFFE;
constexpr uint32_t fatSector = 0xFFFFFFFD;
constexpr uint32_t difatSector = 0xFFFFFFFC;
constexpr uint32_t noStream = 0xFFFFFFFF;

uint32_t sectorsFor(uint64_t bytes) {
    return uint32_t((bytes + sectorSize - 1) / sectorSize);
}

// Each entry is 128 bytes: a 64-byte UTF-16 name field, its length, type, colour, two sibling
// links, child, 36 zero bytes, start sector and size, so four entries fill one sector.
void directoryEntry(ByteSink& out, const QString& name, uint8_t type, uint32_t child, uint32_t start,
                    uint32_t size) {
    const qsizetype begin = out.size();
    biff::appendCharacters(out, name, false);
    // "Root Entry" takes 20 bytes and gets 44 zeros, and its length field reads 22; a name over 32
    // characters would make this count negative.
    out.zeros(64 - (out.size() - begin));
    out.u16(name.isEmpty() ? 0 : uint16_t((name.size() + 1) * 2)); // counts the terminating zero
    out.u8(type);
    out.u8(1); // black in the red-black tree of siblings
    out.u32(noStream);
    out.u32(noStream);
    out.u32(child);
    out.zeros(16 + 4 + 8 + 8); // class id, state bits, creation and modification times
    out.u32(start);
    out.u32(size);
    out.u32(0); // upper half of the size, zero in version 3
}

} // namespace

// A write that would overflow the buffer flushes it first and is dropped if that flush fails. A
// chunk of a full buffer or more then goes straight to the file after the emptied buffer, keeping
// order, and is counted even when it fails.
void BufferedFileWriter::write(const char* data, qint64 size) {
    if (buffer_.size() + size > capacity && !flush())
        return;
    if (size >= capacity) {
        failed_ = failed_ || !put(data, size);
        written_ += size;
        return;
    }
    buffer_.append(data, size);
}

void BufferedFileWriter::writeZeros(qint64 size) {
    static const QByteArray block(4096, '\0');
    for (; size > 0; size -= block.size())
        write(block.constData(), std::min<qint64>(size, block.size()));
}

bool BufferedFileWriter::flush() {
    if (!failed_ && !buffer_.isEmpty())
        failed_ = !put(buffer_.constData(), buffer_.size());
    written_ += buffer_.size();
    buffer_.resize(0);
    return !failed_;
}

bool BufferedFileWriter::put(const char* data, qint64 size) {
    // Cleared first, so osError() stays 0 when the write fails without the system setting errno.
    errno = 0;
    if (file_.write(data, size) == size)
        return true;
    // Read at once: the reason a disk refused the bytes is gone after the next system call.
    osError_ = errno;
    return false;
}

CompoundFileWriter::CompoundFileWriter(BufferedFileWriter& out, const QString& streamName,
                                       uint32_t streamSize)
    : out_(out), streamName_(streamName), streamSize_(streamSize),
      storedSize_(std::max(streamSize, minimumStreamSize)), streamSectors_(sectorsFor(storedSize_)) {
    // The tables must also map their own sectors: grow until the count settles.
    for (;;) {
        // Example: a 4096-byte stream takes 8 sectors; with F=0 the file needs 9 sectors and none
        // are mapped, with F=1 it needs 10 and one FAT sector maps 128, so F settles at 1 and D at
        // 0. FAT sectors past the 109 the header lists go into DIFAT sectors of 127 entries: F=110
        // gives D=1.
        const uint32_t difat =
            fatSectors_ > headerDifatEntries
                ? (fatSectors_ - headerDifatEntries + entriesPerSector - 2) / (entriesPerSector - 1)
                : 0;
        const uint64_t sectors = uint64_t(streamSectors_) + 1 + fatSectors_ + difat;
        if (uint64_t(fatSectors_) * entriesPerSector >= sectors) {
            difatSectors_ = difat;
            break;
        }
        ++fatSectors_;
    }
}

void CompoundFileWriter::writeHeader() {
    const uint32_t directory = streamSectors_;
    const uint32_t firstFat = directory + 1;
    const uint32_t firstDifat = firstFat + fatSectors_;
    ByteSink header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.zeros(16);   // class id
    header.u16(0x003E); // minor version
    header.u16(0x0003); // major version 3: 512-byte sectors
    header.u16(0xFFFE); // little-endian
    header.u16(9);      // sector size 2^9
    header.u16(6);      // mini sector size 2^6
    header.zeros(6);
    header.u32(0); // directory sector count, unused in version 3
    header.u32(fatSectors_);
    header.u32(directory);
    header.u32(0); // transactions unsupported
    header.u32(minimumStreamSize);
    header.u32(endOfChain); // no mini allocation table
    header.u32(0);
    header.u32(difatSectors_ > 0 ? firstDifat : endOfChain);
    header.u32(difatSectors_);
    for (uint32_t i = 0; i < headerDifatEntries; ++i)
        header.u32(i < fatSectors_ ? firstFat + i : freeSector);
    out_.write(header.bytes());
}

void CompoundFileWriter::writeTrailer() {
    // Pads the stream to whole sectors: a 100-byte stream is declared as 4096 bytes in 8 sectors,
    // so 3996 zeros follow it.
    out_.writeZeros(qint64(streamSectors_) * sectorSize - streamSize_);
    writeDirectory();
    writeFat();
    writeDifat();
}

void CompoundFileWriter::writeDirectory() {
    ByteSink sector;
    directoryEntry(sector, QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    directoryEntry(sector, streamName_, 2, noStream, 0, storedSize_);
    directoryEntry(sector, QString(), 0, noStream, 0, 0);
    directoryEntry(sector, QString(), 0, noStream, 0, 0);
    out_.write(sector.bytes());
}

// Each stream sector links to the next, and the last one and the directory end their chains: with
// W=8, sectors 7 and 8 return endOfChain and 9 returns fatSector.
uint32_t CompoundFileWriter::fatEntry(uint32_t sector) const {
    const uint32_t directory = streamSectors_;
    if (sector < directory)
        return sector + 1 < directory ? sector + 1 : endOfChain;
    if (sector == directory)
        return endOfChain;
    if (sector <= directory + fatSectors_)
        return fatSector;
    if (sector <= directory + fatSectors_ + difatSectors_)
        return difatSector;
    return freeSector;
}

void CompoundFileWriter::writeFat() {
    ByteSink sector;
    for (uint32_t s = 0; s < fatSectors_; ++s) {
        sector.clear();
        for (uint32_t i = 0; i < entriesPerSector; ++i)
            sector.u32(fatEntry(s * entriesPerSector + i));
        out_.write(sector.bytes());
    }
}

void CompoundFileWriter::writeDifat() {
    const uint32_t firstFat = streamSectors_ + 1;
    const uint32_t firstDifat = firstFat + fatSectors_;
    uint32_t nextFat = headerDifatEntries;
    ByteSink sector;
    for (uint32_t d = 0; d < difatSectors_; ++d) {
        sector.clear();
        for (uint32_t i = 0; i < entriesPerSector - 1; ++i, ++nextFat)
            sector.u32(nextFat < fatSectors_ ? firstFat + nextFat : freeSector);
        sector.u32(d + 1 < difatSectors_ ? firstDifat + d + 1 : endOfChain);
        out_.write(sector.bytes());
    }
}
