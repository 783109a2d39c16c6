#include "ui/SharedProgressBar.h"

#include <algorithm>
#include <QProgressBar>

namespace {
// QProgressBar counts in int; any amount of work is shown in thousandths.
constexpr int kProgressSteps = 1000;
} // namespace

SharedProgressBar* SharedProgressBar::of(QProgressBar* bar) {
    if (!bar)
        return nullptr;
    if (auto* owner = bar->findChild<SharedProgressBar*>(QString(), Qt::FindDirectChildrenOnly))
        return owner;
    return new SharedProgressBar(bar);
}

SharedProgressBar::SharedProgressBar(QProgressBar* bar) : QObject(bar), bar_(bar) {}

SharedProgressBar::Look SharedProgressBar::current() const {
    return Look{bar_->minimum(), bar_->maximum(), bar_->value(), bar_->isHidden()};
}

void SharedProgressBar::show(const Look& look) {
    // A progress bar repaints at once on a new range or value, and a repaint at once paints every pending
    // region of its window there and then: a window that opens and starts its first read was drawn
    // whole inside the click that opened it, and every progress step drew what else had changed. With
    // updates held, the new look is drawn on the next turn of the event loop with the rest.
    const bool updatesWereEnabled = bar_->updatesEnabled();
    bar_->setUpdatesEnabled(false);
    bar_->setRange(look.minimum, look.maximum);
    if (look.value < look.minimum)
        bar_->reset();
    else
        bar_->setValue(look.value);
    bar_->setHidden(look.hidden);
    bar_->setUpdatesEnabled(updatesWereEnabled);
}

quint64 SharedProgressBar::acquire() {
    if (leases_.empty())
        before_ = current();
    const quint64 lease = nextLease_++;
    const Look moving{0, 0, 0, false};
    leases_.emplace_back(lease, moving);
    show(moving);
    return lease;
}

void SharedProgressBar::release(quint64 lease) {
    const auto held = std::find_if(leases_.begin(), leases_.end(),
                                   [lease](const auto& entry) { return entry.first == lease; });
    if (held == leases_.end())
        return;
    const bool wasShown = std::next(held) == leases_.end();
    leases_.erase(held);
    if (leases_.empty())
        show(before_);
    else if (wasShown)
        show(leases_.back().second);
}

void SharedProgressBar::update(quint64 lease, const Look& look) {
    for (auto& [id, held] : leases_) {
        if (id == lease)
            held = look;
    }
    if (!leases_.empty() && leases_.back().first == lease)
        show(look);
}

ProgressBarLease::ProgressBarLease(QProgressBar* bar) : owner_(SharedProgressBar::of(bar)) {
    if (owner_)
        lease_ = owner_->acquire();
}

ProgressBarLease::~ProgressBarLease() {
    if (owner_)
        owner_->release(lease_);
}

void ProgressBarLease::showProgress(qint64 done, qint64 total) {
    if (!owner_)
        return;
    if (total <= 0) {
        owner_->update(lease_, {0, 0, 0, false});
        return;
    }
    const auto value = static_cast<int>(std::clamp<qint64>(done * kProgressSteps / total, 0, kProgressSteps));
    owner_->update(lease_, {0, kProgressSteps, value, false});
}
