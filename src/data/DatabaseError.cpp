#include "data/DatabaseError.h"

namespace {

QString withDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + QStringLiteral("\n\n") + detail;
}

QString technicalText(const QString& context, const QSqlError& error) {
    const QString driver = error.text().trimmed();
    return driver.isEmpty() ? context : context + QStringLiteral("\n") + driver;
}

// What failed, in Korean with what to do, from the driver's words: the same first line whichever back end
// said it. Empty when the words say nothing the user can act on.
QString statementFailure(const QString& words) {
    const auto says = [&](const char* text) {
        return words.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    if (says("Invalid object name") || says("no such table"))
        return QStringLiteral(
            "읽을 표가 데이터 베이스에 없습니다. 사이트의 데이터 베이스 구성을 확인해 주십시오.");
    if (says("database is locked") || says("database table is locked"))
        return QStringLiteral("다른 프로그램이 데이터 파일을 쓰고 있어 읽지 못했습니다. 잠시 후 다시 시도해 "
                              "주십시오.");
    if (says("file is not a database") || says("malformed"))
        return QStringLiteral(
            "데이터 파일이 손상되었거나 데이터 베이스 파일이 아닙니다. 사이트 폴더의 파일을 "
            "확인해 주십시오.");
    if (says("unable to open database file"))
        return QStringLiteral("데이터 파일을 열 수 없습니다. 사이트 폴더와 접근 권한을 확인해 주십시오.");
    return {};
}

// What failed, in Korean, with what to do; the statement and the driver's words below it. A lost link
// is said where the link is made again, so it keeps the technical words alone here.
QString userText(const QString& context, const QSqlError& error, DatabaseError::Cause cause) {
    const QString technical = technicalText(context, error);
    if (cause == DatabaseError::Cause::Timeout)
        return withDetail(QStringLiteral("서버가 제한 시간 안에 응답하지 않아 조회를 멈췄습니다. 잠시 후 "
                                         "다시 시도해 주십시오."),
                          technical);
    if (cause != DatabaseError::Cause::Statement || !error.isValid())
        return technical;
    const QString known = statementFailure(error.text());
    return withDetail(known.isEmpty()
                          ? QStringLiteral("데이터 베이스에서 자료를 읽지 못했습니다. 서버 연결과 "
                                           "데이터 베이스 구성을 확인한 뒤 다시 시도해 주십시오.")
                          : known,
                      technical);
}

} // namespace

// The text is whole before the base class takes it: what() is what a task's failure reports.
DatabaseError::DatabaseError(const QString& context, const QSqlError& error)
    : DatabaseError(userText(context, error, causeOf(error)), causeOf(error)) {}

DatabaseError::Cause DatabaseError::causeOf(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    const QString words = error.text();
    // SQLSTATE HYT00 / HYT01, or FreeTDS's own words for an expired query timeout.
    if (code.contains(QStringLiteral("HYT0")) || words.contains(QStringLiteral("Timeout expired")))
        return Cause::Timeout;
    // SQLSTATE class 08 (connection exceptions) and the DB-Library numbers FreeTDS gives a broken socket.
    static const char* const kLostLinkCodes[] = {"08S01", "08001", "08003", "08007",
                                                 "20004", "20006", "20017"};
    for (const char* lost : kLostLinkCodes)
        if (code.contains(QLatin1String(lost)))
            return Cause::LostLink;
    if (words.contains(QStringLiteral("Communication link failure")) ||
        words.contains(QStringLiteral("Unexpected EOF from the server")) ||
        words.contains(QStringLiteral("Write to the server failed")) ||
        words.contains(QStringLiteral("Read from the server failed")))
        return Cause::LostLink;
    return Cause::Statement;
}

DatabaseError DatabaseError::ofSqlite(const QString& context, const QString& message) {
    return DatabaseError(context, QSqlError(QString(), message, QSqlError::StatementError));
}

DatabaseError DatabaseError::connectFailed(const QString& detail) {
    // A data file that cannot be opened is told as the same file read by a statement would be; a server
    // that cannot be reached as a link that broke, since to the user the session was connected.
    const QString known = statementFailure(detail);
    return DatabaseError(known.isEmpty() ? lostLinkMessage(detail) : withDetail(known, detail),
                         Cause::LostLink);
}

QString lostLinkMessage(const QString& detail) {
    return withDetail(QStringLiteral("서버와의 연결이 끊어져 다시 연결하지 못했습니다. 네트워크와 서버를 "
                                     "확인한 뒤 \"연결 하기\"로 다시 연결해 주십시오."),
                      detail);
}
