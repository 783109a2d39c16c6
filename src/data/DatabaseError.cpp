#include "data/DatabaseError.h"

namespace {

QString withDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + QStringLiteral("\n\n") + detail;
}

QString technicalText(const QString& context, const QSqlError& error) {
    const QString driver = error.text().trimmed();
    return driver.isEmpty() ? context : context + QStringLiteral("\n") + driver;
}

} // namespace

DatabaseError::DatabaseError(const QString& context, const QSqlError& error)
    : DatabaseError(technicalText(context, error), causeOf(error)) {
    // What failed, in Korean, with what to do; the statement and the driver's words below it.
    if (cause == Cause::Timeout)
        text = withDetail(QStringLiteral("서버가 제한 시간 안에 응답하지 않아 조회를 멈췄습니다. 잠시 후 "
                                         "다시 시도해 주십시오."),
                          text);
    else if (cause == Cause::Statement && error.isValid())
        text =
            withDetail(QStringLiteral("데이터 베이스에서 자료를 읽지 못했습니다. 서버 연결과 데이터 베이스 "
                                      "구성을 확인한 뒤 다시 시도해 주십시오."),
                       text);
}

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

QString lostLinkMessage(const QString& detail) {
    return withDetail(QStringLiteral("서버와의 연결이 끊어져 다시 연결하지 못했습니다. 네트워크와 서버를 "
                                     "확인한 뒤 \"연결 하기\"로 다시 연결해 주십시오."),
                      detail);
}
