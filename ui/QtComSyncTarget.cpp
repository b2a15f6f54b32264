#include "ui/QtComSyncTarget.h"

#include <QMetaObject>

#include <utility>

TQtComSyncTarget::TQtComSyncTarget(TFailureDisplay display)
    : display_(std::move(display))
{
}

void TQtComSyncTarget::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        &context_, [this, call = std::move(call)] { RunGuarded(display_, call); },
        Qt::QueuedConnection);
}
