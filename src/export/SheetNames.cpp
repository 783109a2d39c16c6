#include "export/SheetNames.h"

namespace {

constexpr int maxSheetNameLength = 31;

QString withoutForbiddenCharacters(const QString& name) {
    QString clean = name;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    }
    return clean;
}

// Cuts to at most `length` UTF-16 units without splitting a surrogate pair.
QString cut(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString candidate(const QString& base, int ordinal) {
    const QString suffix = ordinal > 1 ? QStringLiteral(" (%1)").arg(ordinal) : QString();
    QString name = cut(base, maxSheetNameLength - int(suffix.size())) + suffix;
    // An apostrophe may sit inside a name but not at either end.
    if (name.startsWith(u'\''))
        name[0] = u'_';
    if (name.endsWith(u'\''))
        name[name.size() - 1] = u'_';
    return name;
}

bool isTaken(const QString& name, const QStringList& taken) {
    // Excel keeps "History" for its own change log.
    return name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0 ||
           taken.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString nextSheetName(const QString& baseName, const QStringList& taken) {
    QString base = withoutForbiddenCharacters(baseName);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Sheet");
    for (int ordinal = 1;; ++ordinal) {
        const QString name = candidate(base, ordinal);
        if (!isTaken(name, taken))
            return name;
    }
}
