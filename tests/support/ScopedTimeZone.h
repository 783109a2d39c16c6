#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <time.h>

// Sets the process's local time zone (TZ) for a scope and puts back what was there, set or not.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : previous_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
        const QByteArray runtimeForm = runtimeZone(zone);
        if (runtimeForm.isEmpty())
            qFatal("ScopedTimeZone: %s cannot be set here (ask canSet first)", zone);
        qputenv("TZ", runtimeForm);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadZone_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Whether this process can be put in the zone: Windows' C runtime takes only a few (see below). A
    // test of a zone it cannot take skips with skipReason.
    static bool canSet(const char* zone) { return !runtimeZone(zone).isEmpty(); }
    static constexpr const char* skipReason =
        "Windows' C runtime knows only the United States' daylight-saving dates: this zone cannot be set";
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    // Qt asks the C runtime for local time. Windows' runtime knows no zone names, only the form "standard
    // name, hours west of UTC, daylight name", with the United States' daylight saving dates.
    static QByteArray runtimeZone(const char* zone) {
#ifdef Q_OS_WIN
        static const struct {
            const char* name;
            const char* windowsForm;
        } zones[] = {{"America/New_York", "EST5EDT"}, {"Asia/Seoul", "KST-9"}, {"UTC", "UTC0"}};
        for (const auto& z : zones)
            if (qstrcmp(zone, z.name) == 0)
                return z.windowsForm;
        return QByteArray();
#else
        return zone;
#endif
    }

    QByteArray previous_;
    bool hadZone_;
};
