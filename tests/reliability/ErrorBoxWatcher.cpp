#include "tests/reliability/ErrorBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

TErrorBoxWatcher::TErrorBoxWatcher()
{
    // The timer fires in the box's own modal loop as well as in the test's waits.
    QObject::connect(&poll_, &QTimer::timeout, [this] { DismissTheBoxIfUp(); });
    poll_.start(10);
}

void TErrorBoxWatcher::DismissTheBoxIfUp()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->reject();
}
