#pragma once

#include "export/BiffRecords.h"

#include <cstdint>
#include <QHash>
#include <QStringList>

// The workbook's shared string table (SST): each distinct text once, cells refer to it by index.
// Memory grows with the distinct texts (headings, text columns), not with the rows of readings.
class SharedStringTable {
public:
    // The index of text, adding it when new; counts one more cell referring to it.
    uint32_t add(const QString& text);

    // SST, its CONTINUE records and the EXTSST index, as they sit at streamOffset of the workbook
    // stream (the index records absolute positions).
    void encode(ByteSink& out, uint32_t streamOffset) const;

private:
    QHash<QString, uint32_t> indexes_;
    QStringList strings_;
    uint32_t references_ = 0;
};
