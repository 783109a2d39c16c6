#pragma once

#include "levels/LevelSettings.h"

#include <QDialog>
#include <QList>

class ClientContext;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTableWidget;

// A sensor type as the level dialog offers it: its number, its name and the catalogue's Limit.
struct LevelTypeChoice {
    int id = 0;
    QString name;
    double limit = 0;
};

// "경보 수준 설정": the alert and alarm levels per sensor type with per-channel overrides, and the rule
// by which an area counts as stale. It edits a copy; the caller takes settings() when it is accepted.
class LevelDialog : public QDialog {
    Q_OBJECT
public:
    LevelDialog(const LevelSettings& settings, QList<LevelTypeChoice> types, const QString& channel,
                QWidget* parent = nullptr);

    // The edited settings; fields that hold no positive number count as not set.
    LevelSettings settings() const;

    QComboBox* typeChoice() const { return typeChoice_; }
    QLineEdit* typeAlert() const { return typeAlert_; }
    QLineEdit* typeAlarm() const { return typeAlarm_; }
    QTableWidget* channelTable() const { return channelTable_; }
    QDoubleSpinBox* staleFactor() const { return staleFactor_; }
    QLineEdit* staleMinutes() const { return staleMinutes_; }

public slots:
    // Adds a row for the channel code in the code field (or selects the row it already has).
    void addChannel(const QString& code);
    void removeSelectedChannels();

private:
    void showType(int index);
    // The type fields as shown into the settings of the type they show.
    void takeTypeFields(LevelSettings& into) const;
    void buildChannelRows();

    LevelSettings settings_;
    QList<LevelTypeChoice> types_;
    int shownType_ = -1;
    QComboBox* typeChoice_ = nullptr;
    QLineEdit* typeAlert_ = nullptr;
    QLineEdit* typeAlarm_ = nullptr;
    QLineEdit* channelCode_ = nullptr;
    QTableWidget* channelTable_ = nullptr;
    QDoubleSpinBox* staleFactor_ = nullptr;
    QLineEdit* staleMinutes_ = nullptr;
    double factorShown_ = 0; // what the factor box showed when the dialog opened
};

// Runs the dialog through the modal seam with the catalogue's types (those of the status board when the
// catalogue cannot be read), and stores the settings when it is accepted; a file that cannot be written
// is reported. `channel` is offered for an override.
void editLevels(ClientContext& context, QWidget* parent, const QString& channel = {});
