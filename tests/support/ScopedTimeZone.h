#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <time.h>

// Sets the process's local time zone (TZ) for a scope and puts back what was there, set or not.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : previous_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", runtimeZone(zone));
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadZone_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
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
        } zones[] = {{"America/New_York", "EST5EDT"}, {"UTC", "UTC0"}};
        for (const auto& z : zones)
            if (qstrcmp(zone, z.name) == 0)
                return z.windowsForm;
        qFatal("ScopedTimeZone: no Windows form for %s", zone);
#endif
        return zone;
    }

    QByteArray previous_;
    bool hadZone_;
};
