// The window's port selector as a user with two adapters meets it: the open list names each
// port's device, the pick is the port's name and runs the window's handler.

#include <QAbstractItemView>
#include <QAccessible>

#include "FormFixture.h"
#include "tests/support/FakePortDescriber.h"

namespace {

QString AccessibleName(QAbstractItemView* list, int row)
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row, 0) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QString();
}

TEST_F(FormTest, OpenPortListNamesEachAdapterBesideItsPort)
{
    TFakePortDescriber describer({{"ttyUSB0", "FT232R USB UART (FTDI)"},
                                  {"ttyUSB1", "CP2102 USB to UART Bridge Controller (Silicon Labs)"}});
    CreateForm({"ttyUSB1", "ttyUSB0"});
    form_->ComComboBox1.SetPortDescriber(&describer);
    ShowForm();
    // What a read leaves, without opening anything: the pick then only names the port.
    form_->SetChannelIndex(kSimChannelIndex);
    form_->SetChannelSelectorEnabled(true);
    form_->SetWriteButtonEnabled(true);
    form_->SetStatusText("Odczyt udany.");

    TComComboBox& selector = form_->ComComboBox1;
    selector.showPopup();
    QAbstractItemView* list = selector.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_EQ(AccessibleName(list, 0), QStringLiteral("ttyUSB0 \u2014 FT232R USB UART (FTDI)"));
    EXPECT_EQ(AccessibleName(list, 1),
              QStringLiteral("ttyUSB1 \u2014 CP2102 USB to UART Bridge Controller (Silicon Labs)"));
    const QFontMetrics metrics(list->font());
    EXPECT_GE(list->viewport()->width(), metrics.horizontalAdvance(AccessibleName(list, 1)))
        << "the window's list is widened to its longest line";
    EXPECT_EQ(selector.geometry(), QRect(152, 72, 145, 21));

    const QRect item = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(form_->ComPort1.Port(), "ttyUSB1");
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(selector.currentText(), QStringLiteral("ttyUSB1"));
    EXPECT_EQ(State().status, "") << "ComComboBox1Change ran";
    EXPECT_FALSE(State().writeEnabled);
    EXPECT_TRUE(failures_.empty());
}

}  // namespace
