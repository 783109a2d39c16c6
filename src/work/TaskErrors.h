#pragma once

#include "core/Cancellation.h"

#include <QString>
#include <stdexcept>

// A failure a task reports with its own text (any other exception reports what() as UTF-8 text).
class TaskFailure : public std::runtime_error {
public:
    explicit TaskFailure(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// A failed task as the window thread receives it: the failure's text and where it happened (the
// runner's name and the phase the task had reached).
struct TaskError {
    QString text;
    QString context;
};
