#pragma once

#include <QString>

class QWidget;

// Asks the desktop to open a file with its associated program; the outcome is not reported.
void shellOpen(QWidget* parent, const QString& bareFileName);
