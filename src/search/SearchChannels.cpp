/*
 * Decides which columns of an area's reading table a search shows and what each is titled.
 * chooseChannels sorts the field names case-insensitively, skips 날짜 and, for one type, fields of
 * other types, then names each field from the code-sorted catalogue and adjusts inclinometer
 * titles by the channel digit. The first unreadable type or channel digit ends the choice with an
 * error and the channels found so far.
 */
#include "search/SearchChannels.h"

#include "data/SensorCode.h"

#include <algorithm>

namespace {

const QString kDateField = QStringLiteral("날짜");

std::optional<int> digitAt(const QString& text, int at) {
    // isDigit also accepts digits of other scripts; the check against '9' keeps the result within
    // 0 to 9.
    if (text.size() <= at || !text.at(at).isDigit() || text.at(at).unicode() > '9')
        return std::nullopt;
    return text.at(at).unicode() - '0';
}

} // namespace

std::optional<QString> catalogueName(const QList<CatalogueChannel>& sortedCatalogue, const QString& column) {
    // Codes that begin with the column name sort at or right after it, so the first candidate is found
    // by a binary search.
    const auto it =
        std::lower_bound(sortedCatalogue.begin(), sortedCatalogue.end(), column,
                         [](const CatalogueChannel& row, const QString& key) { return row.code < key; });
    // A column name that is only the start of a longer code still matches, e.g. column AB against
    // catalogue code ABC.
    if (it == sortedCatalogue.end() || !it->code.startsWith(column))
        return std::nullopt;
    return it->name;
}

std::optional<QString> searchTitle(const QString& catalogueName, const QString& code,
                                   const TypeChoice& choice) {
    // Titles change only in a search for inclinometers alone; with All, inclinometer titles stay
    // as catalogued.
    if (choice.allTypes || choice.type != SensorType::Inclinometer)
        return catalogueName;
    // The channel digit is the code's eighth character (index 7); channel 2 turns every capital X
    // of the name into Y, and other channels keep the name.
    const auto channel = digitAt(code, 7);
    if (!channel)
        return std::nullopt;
    QString title = catalogueName;
    if (*channel == 2)
        title.replace(QLatin1Char('X'), QLatin1Char('Y'), Qt::CaseSensitive);
    return title;
}

ChannelSelection chooseChannels(const QStringList& fieldNames, const QList<CatalogueChannel>& sortedCatalogue,
                                const TypeChoice& choice) {
    QStringList fields = fieldNames;
    // A stable sort keeps field names that differ only in case in the order the table gave them.
    std::stable_sort(fields.begin(), fields.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    ChannelSelection selection;
    for (const QString& field : fields) {
        if (field == kDateField)
            continue;
        if (!choice.allTypes) {
            const auto type = sensorTypeOf(field);
            if (!type) {
                selection.error = QStringLiteral("센서 코드의 타입 번호가 숫자가 아닙니다: %1").arg(field);
                return selection;
            }
            if (*type != choice.type)
                continue;
        }
        // A field missing from the catalogue is titled with its own code.
        const QString name = catalogueName(sortedCatalogue, field).value_or(field);
        const auto title = searchTitle(name, field, choice);
        if (!title) {
            selection.error = QStringLiteral("센서 코드의 채널 번호가 숫자가 아닙니다: %1").arg(field);
            return selection;
        }
        selection.channels.append({field, *title});
    }
    return selection;
}
