#include "export/SharedStringTable.h"

#include <algorithm>
#include <vector>

namespace {

// Collects a record that spills into CONTINUE records when its body is full.
class ContinuedRecord {
public:
    ContinuedRecord(ByteSink& out, uint32_t streamOffset, uint16_t type)
        : out_(out), streamOffset_(streamOffset), type_(type) {}

    int room() const { return biff::maxRecordBody - int(body_.size()); }
    ByteSink& body() { return body_; }
    // Stream position and in-record offset (counting the record header) of the next body byte.
    uint32_t nextStreamPosition() const { return streamOffset_ + uint32_t(out_.size() + 4 + body_.size()); }
    uint16_t nextRecordOffset() const { return uint16_t(4 + body_.size()); }

    void startContinue() {
        flush();
        type_ = biff::Continue;
    }
    void flush() {
        biff::header(out_, type_, uint16_t(body_.size()));
        out_.append(body_.bytes());
        body_.clear();
    }

private:
    ByteSink& out_;
    uint32_t streamOffset_;
    uint16_t type_;
    ByteSink body_;
};

struct BucketStart {
    uint32_t streamPosition;
    uint16_t recordOffset;
};

} // namespace

uint32_t SharedStringTable::add(const QString& text) {
    ++references_;
    const auto found = indexes_.constFind(text);
    if (found != indexes_.constEnd())
        return found.value();
    const auto index = uint32_t(strings_.size());
    indexes_.insert(text, index);
    strings_.append(text);
    return index;
}

void SharedStringTable::encode(ByteSink& out, uint32_t streamOffset) const {
    // Excel's own bucket size for the EXTSST index: at most 128 buckets, at least 8 strings each.
    const auto unique = uint32_t(strings_.size());
    const uint32_t perBucket = std::max<uint32_t>(8, (unique + 127) / 128);
    std::vector<BucketStart> buckets;

    const qsizetype sstStart = out.size();
    ContinuedRecord record(out, uint32_t(streamOffset - sstStart), biff::SharedStrings);
    record.body().u32(references_);
    record.body().u32(unique);
    for (uint32_t i = 0; i < unique; ++i) {
        const QString& text = strings_.at(i);
        const bool compressed = biff::fitsLatin1(text);
        const int charBytes = compressed ? 1 : 2;
        // A string's header (length, flags) and its first character never part.
        if (record.room() < 3 + charBytes)
            record.startContinue();
        if (i % perBucket == 0)
            buckets.push_back({record.nextStreamPosition(), record.nextRecordOffset()});
        record.body().u16(uint16_t(text.size()));
        record.body().u8(compressed ? 0 : 1);
        QStringView rest(text);
        while (!rest.isEmpty()) {
            qsizetype fits = record.room() / charBytes;
            if (fits == 0) {
                // Characters carried into a CONTINUE record repeat the flags byte first.
                record.startContinue();
                record.body().u8(compressed ? 0 : 1);
                fits = record.room() / charBytes;
            }
            const qsizetype n = std::min(fits, rest.size());
            biff::appendCharacters(record.body(), rest.first(n), compressed);
            rest = rest.mid(n);
        }
    }
    record.flush();

    biff::header(out, biff::ExtSharedStrings, uint16_t(2 + 8 * buckets.size()));
    out.u16(uint16_t(perBucket));
    for (const BucketStart& bucket : buckets) {
        out.u32(bucket.streamPosition);
        out.u16(bucket.recordOffset);
        out.u16(0);
    }
}
