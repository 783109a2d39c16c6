#pragma once

#include "data/WorkerConnections.h"

#include <QSqlDatabase>

// The bench's own connections (the catalogue and the readings of a site) as the templates of the
// workers' connections, where a window would hand over the session's.
class BenchOriginals final : public ConnectionOriginals {
public:
    BenchOriginals(QSqlDatabase catalogue, QSqlDatabase readings)
        : catalogue_(std::move(catalogue)), readings_(std::move(readings)) {}
    QSqlDatabase original(DbConnection which) const override {
        return which == DbConnection::SensorId ? catalogue_ : readings_;
    }
    quint64 epoch() const override { return 1; }

private:
    QSqlDatabase catalogue_;
    QSqlDatabase readings_;
};
