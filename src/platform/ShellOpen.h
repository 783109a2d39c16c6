#pragma once

#include <QString>

class QWidget;

// Asks the desktop to open a file with its associated program, without a system window of its own when
// that fails; false when no program took the file.
bool shellOpen(QWidget* parent, const QString& fileName);
