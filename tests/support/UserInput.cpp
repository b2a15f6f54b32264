#include "tests/support/UserInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

void PickWithKeyboard(QComboBox& box, int index)
{
    box.setFocus(Qt::TabFocusReason);
    while (box.currentIndex() < index)
        QTest::keyClick(&box, Qt::Key_Down);
    while (box.currentIndex() > index)
        QTest::keyClick(&box, Qt::Key_Up);
}

void PickWithMouse(QComboBox& box, int index)
{
    QTest::mouseClick(&box, Qt::LeftButton);
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(list->isVisible());
    const QModelIndex entry = list->model()->index(index, 0);
    list->scrollTo(entry);
    const QPoint at = list->visualRect(entry).center();
    // The pointer comes over the entry (QTest::mouseMove would move the platform's cursor).
    QMouseEvent hover(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &hover);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

void Click(QWidget& widget)
{
    QTest::mouseClick(&widget, Qt::LeftButton);
}
