/*
 * ClientSettings owns the user's registry store and the SettingsStore built on it, and keeps the
 * values loaded from and saved through that store. ClientContext bundles the session, settings,
 * dialogs and status bar for the windows. It also creates the level book lazily, beside the chart
 * settings file, the first time any window asks for it.
 */
#include "client/ClientContext.h"

#include "client/ServerSession.h"
#include "platform/RegistryStore.h"
#include "ui/UserDialogs.h"

// The store is built from *registry_, so registry_ must stay declared before store_: members are
// initialised in declaration order, and the pointer has to be moved in before it is dereferenced.
ClientSettings::ClientSettings(std::unique_ptr<RegistryStore> registry, QString defaultPassword)
    : registry_(std::move(registry)), store_(*registry_, std::move(defaultPassword)) {}

ClientSettings::~ClientSettings() = default;

void ClientSettings::load(const SettingsFeedback& feedback) {
    store_.load(values_, feedback);
}

bool ClientSettings::saveLimits(QString* error) {
    return sayFailureOnce(store_.saveLimits(values_, error), error);
}

bool ClientSettings::saveConnection(QString* error) {
    return sayFailureOnce(store_.saveConnection(values_, error), error);
}

// Example: the first failed save returns false with its reason and sets failureSaid_. A second
// failure clears the reason, so the caller shows nothing. A successful save resets the flag, so
// the next failure is shown again.
bool ClientSettings::sayFailureOnce(bool saved, QString* error) {
    if (saved) {
        failureSaid_ = false;
        return true;
    }
    if (failureSaid_ && error)
        error->clear();
    failureSaid_ = true;
    return false;
}

ServerState ClientContext::serverState() const {
    if (session_.connected() && session_.isOpen(ServerSession::Data))
        return ServerState::Connected;
    // A failed connect clears the login, so a session that failed after an earlier success counts as
    // never connected.
    return session_.loggedIn() ? ServerState::Disconnected : ServerState::NeverConnected;
}

// The reason comes back empty when this failure was already reported, and then no dialog is shown.
void ClientContext::saveLimits(QWidget* parent) const {
    QString error;
    if (!settings_.saveLimits(&error) && !error.isEmpty())
        dialogs_.error(parent, error);
}

// The book is created on first use; the pointer is mutable so that const callers can create it.
LevelBook& ClientContext::levelBook() const {
    if (!levelBook_)
        levelBook_ = std::make_unique<LevelBook>(levelSettingsPath(chartSettingsPath_));
    return *levelBook_;
}

// Any notes the book has gathered about unreadable values are joined one per line into a single
// error report before the settings are returned.
const LevelSettings& ClientContext::levelSettings(QWidget* parent) const {
    LevelBook& book = levelBook();
    const LevelSettings& settings = book.settings();
    if (const QStringList notes = book.takeNotes(); !notes.isEmpty())
        dialogs_.error(parent, notes.join(QLatin1Char('\n')));
    return settings;
}
