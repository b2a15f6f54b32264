#include "serial/widgets/TComComboBox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>

#include <cstdlib>
#include <deque>
#include <map>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakePortSource.h"
#include "serial/EComPort.h"
#include "serial/posix/SysfsPortSource.h"
#include "serial/TComPort.h"
#include "serial/posix/SysfsPortDescriber.h"
#include "tests/support/FakePortDescriber.h"
#include "tests/support/FakeSysfsTree.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/PtyPair.h"

namespace {

// A port name that maps to a device that does not exist.
const char kMissingPort[] = "ttyMT307cGone0";

// Records what the window's handlers would see.
struct Handlers {
    int changes = 0;
    std::vector<std::string> portAtChange;
    std::vector<bool> connectedAtChange;
    std::optional<TComErrorNumber> failure;
    int failures = 0;

    void Attach(TComComboBox& selector) {
        selector.OnChange = [this](TComComboBox* sender) {
            ++changes;
            portAtChange.push_back(sender->ComPort()->Port());
            connectedAtChange.push_back(sender->ComPort()->Connected());
        };
        selector.OnFailure = [this](const std::exception& e) {
            ++failures;
            if (const auto* com = dynamic_cast<const EComPort*>(&e))
                failure = com->ErrorNumber();
        };
    }
};

// The window's start-up steps, in the window's order.
void StartUp(TComComboBox& selector, TComPort& port) {
    selector.SetComProperty(TComComboBox::cpPort);
    selector.SetAutoApply(true);
    selector.SetText("COM1");
    selector.SetItemIndex(0);
    selector.SetComPort(&port);
}

std::vector<std::string> Entries(const TComComboBox& selector) {
    std::vector<std::string> entries;
    for (int i = 0; i < selector.count(); ++i)
        entries.push_back(selector.itemText(i).toStdString());
    return entries;
}

void ShowWithFocus(TComComboBox& selector) {
    selector.show();
    selector.activateWindow();
    selector.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
}

// A pick as the user makes it: a key press on the closed selector, or a click in its list.
enum class Input { DownKey, MouseInList };

const char* InputName(Input input) {
    return input == Input::DownKey ? "DownKey" : "MouseInList";
}
void PrintTo(Input input, std::ostream* os) {
    *os << InputName(input);
}

void Pick(TComComboBox& selector, Input input, int index) {
    if (input == Input::DownKey) {
        ASSERT_EQ(selector.currentIndex() + 1, index) << "the down key moves one entry";
        QTest::keyClick(&selector, Qt::Key_Down);
        return;
    }
    selector.showPopup();
    QAbstractItemView* list = selector.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // The item's row, in the middle of the list's width (an item may be laid out wider).
    const QRect item = list->visualRect(list->model()->index(index, 0));
    const QPoint inItem(list->viewport()->width() / 2, item.center().y());
    ASSERT_TRUE(item.contains(inItem) && list->viewport()->rect().contains(inItem));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inItem);
}

// The selector as the window makes it: over a fake port source, bound to the port object by the
// window's start-up steps, with handlers recording what the window would see.
class SelectorTest : public ::testing::Test {
protected:
    // The selector over `ports`, its handlers attached, before any start-up step.
    TComComboBox& MakeOver(const std::vector<std::string>& ports) {
        source_.SetPorts(ports);
        selector_.emplace(nullptr, &source_);
        handlers_.Attach(*selector_);
        return *selector_;
    }

    // The same after the start-up steps, with the port object as the test has set it.
    TComComboBox& StartUpOver(const std::vector<std::string>& ports) {
        MakeOver(ports);
        StartUp(*selector_, port_);
        return *selector_;
    }

    // A pseudo-terminal for the port object to open; it outlives the port object.
    TPtyPair& NewLine() { return lines_.emplace_back(); }

    std::deque<TPtyPair> lines_;
    FakePortSource source_;
    TComPort port_;
    std::optional<TComComboBox> selector_;
    Handlers handlers_;
};

using SelectorStartUpSteps = SelectorTest;
using SelectorListing = SelectorTest;
using SelectorOpenPort = SelectorTest;
using SelectorBinding = SelectorTest;

struct StartUpCase {
    const char* title;
    std::vector<std::string> ports;
    std::vector<std::string> entries;
    int index;
};

void PrintTo(const StartUpCase& c, std::ostream* os) {
    *os << c.title;
}

class SelectorStartUp : public SelectorTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(SelectorStartUp, ShowsTheEntryOfThePortNameOrNothing) {
    TComComboBox& selector = StartUpOver(GetParam().ports);

    EXPECT_EQ(Entries(selector), GetParam().entries);
    EXPECT_EQ(selector.ItemIndex(), GetParam().index);
    EXPECT_EQ(selector.Text().toStdString(),
              GetParam().index < 0 ? "" : GetParam().entries[GetParam().index]);
    EXPECT_EQ(port_.Port(), "COM1") << "binding does not change the port object";
    EXPECT_FALSE(port_.Connected());
    EXPECT_EQ(handlers_.changes, 0);
    EXPECT_EQ(handlers_.failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    PortSources, SelectorStartUp,
    ::testing::Values(
        StartUpCase{"Com1Present", {"COM1", "COM2", "COM10"}, {"COM1", "COM10", "COM2"}, 0},
        StartUpCase{"Com1AbsentOthersListed", {"COM3", "COM4"}, {"COM3", "COM4"}, -1},
        StartUpCase{"LowerCaseCom1", {"ttyS1", "com1"}, {"com1", "ttyS1"}, 0},
        StartUpCase{"Com1NotFirst", {"ttyS0", "COM1", "COM0"}, {"COM0", "COM1", "ttyS0"}, 1},
        StartUpCase{"DuplicateCom1FirstMatch", {"COM1", "com1"}, {"COM1", "com1"}, 0},
        StartUpCase{"KernelNameOfCom1", {"ttyS1", "ttyS0", "ttyUSB0"}, {"ttyS0", "ttyS1", "ttyUSB0"}, 0},
        StartUpCase{"DevicePathOfCom1", {"/dev/ttyS1", "/dev/ttyS0"}, {"/dev/ttyS0", "/dev/ttyS1"}, 0},
        StartUpCase{"OtherLetterCaseIsAnotherDevice", {"TTYS0"}, {"TTYS0"}, -1},
        StartUpCase{"NoPorts", {}, {}, -1}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(SelectorStartUpSteps, EachStepSelectsAsTheWindowExpects) {
    TComComboBox& selector = MakeOver({"COM3", "com2", "COM4"});

    EXPECT_EQ(selector.count(), 0);
    selector.SetComProperty(TComComboBox::cpPort);
    EXPECT_EQ(selector.Text(), "com2") << "no port bound: the first entry";
    selector.SetText("cOm4");
    EXPECT_EQ(selector.Text(), "COM4");
    selector.SetText("COM1");
    EXPECT_EQ(selector.Text(), "COM4") << "no such entry: unchanged";
    selector.SetItemIndex(0);
    EXPECT_EQ(selector.Text(), "com2");
    port_.SetPort("Com3");
    selector.SetComPort(&port_);
    EXPECT_EQ(selector.Text(), "COM3") << "Com3 and COM3 name the same device";
    EXPECT_EQ(port_.Port(), "Com3");
    EXPECT_EQ(handlers_.changes, 0);
}

TEST_F(SelectorListing, IsReadAgainOnlyWhenTheListOpens) {
    TComComboBox& selector = StartUpOver({"COM1", "COM2"});
    ShowWithFocus(selector);
    Pick(selector, Input::DownKey, 1);
    selector.SetComProperty(TComComboBox::cpPort);
    QTest::qWait(50);
    EXPECT_EQ(source_.openCalls, 1) << "neither a pick, nor the same property again, nor time";

    selector.showPopup();
    EXPECT_EQ(source_.openCalls, 2);
    EXPECT_EQ(selector.count(), 2);
    EXPECT_EQ(selector.Text(), "COM2");
}

// Ways of opening the list; each goes through showPopup.
enum class Opening { Click, AltDown, F4 };

void PrintTo(Opening opening, std::ostream* os) {
    *os << (opening == Opening::Click ? "Click" : opening == Opening::AltDown ? "AltDown" : "F4");
}

void OpenList(TComComboBox& selector, Opening opening) {
    switch (opening) {
    case Opening::Click: QTest::mouseClick(&selector, Qt::LeftButton); break;
    case Opening::AltDown: QTest::keyClick(&selector, Qt::Key_Down, Qt::AltModifier); break;
    case Opening::F4: QTest::keyClick(&selector, Qt::Key_F4); break;
    }
    // Qt opens no list over no entries.
    ASSERT_EQ(selector.view()->isVisible(), selector.count() > 0);
}

void CloseList(TComComboBox& selector) {
    if (selector.view()->isVisible())
        QTest::keyClick(selector.view(), Qt::Key_Escape);
    ASSERT_FALSE(selector.view()->isVisible());
}

struct RefreshCase {
    const char* title;
    std::vector<std::string> atStart;
    int picked;  // the entry the user picks first, or -1
    std::vector<std::string> atOpening;
    std::vector<std::string> entries;
    int selected;
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.title;
}

// `readAgain` (the list opening, the focus coming) over the case's ports at that moment: the list
// as the case expects it, read once, and the port object and the handlers as they were.
void ExpectReadAgain(TComComboBox& selector, const RefreshCase& c, FakePortSource& source, const TComPort& port,
                     const Handlers& handlers, const std::function<void()>& readAgain) {
    const std::string portName = port.Port();
    const int changes = handlers.changes;
    const int listings = source.openCalls;

    source.SetPorts(c.atOpening);
    readAgain();

    EXPECT_EQ(Entries(selector), c.entries);
    EXPECT_EQ(selector.ItemIndex(), c.selected);
    EXPECT_EQ(port.Port(), portName);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(handlers.changes, changes);
    EXPECT_EQ(source.openCalls, listings + 1);
}

class SelectorRefresh : public SelectorTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(SelectorRefresh, OpeningTheListReadsItAgainAndKeepsThePortObjectAsItIs) {
    const RefreshCase& c = GetParam();
    TComComboBox& selector = StartUpOver(c.atStart);
    ShowWithFocus(selector);
    if (c.picked >= 0)
        Pick(selector, Input::MouseInList, c.picked);
    ExpectReadAgain(selector, c, source_, port_, handlers_, [&selector] { OpenList(selector, Opening::Click); });
}

// The same rules whether the list is read as it opens or as the selector gets the focus.
const RefreshCase kRefreshCases[] = {
    RefreshCase{"NothingAtStartThenPluggedIn", {}, -1, {"ttyUSB0"}, {"ttyUSB0"}, -1},
    RefreshCase{"PluggedInIsListed", {"ttyS1"}, -1, {"ttyUSB0", "ttyS1"}, {"ttyS1", "ttyUSB0"}, -1},
    RefreshCase{"SelectedStaysSelectedWhereverItMoves", {"ttyS1", "ttyUSB0"}, 1,
                {"ttyS1", "ttyUSB0", "ttyACM0"}, {"ttyACM0", "ttyS1", "ttyUSB0"}, 2},
    RefreshCase{"SelectedPulledOutSelectsNothing", {"ttyS1", "ttyUSB0"}, 1, {"ttyS1"}, {"ttyS1"}, -1},
    RefreshCase{"StoredPortsDeviceAppearsSelected", {"ttyUSB0"}, -1, {"ttyUSB0", "ttyS0"},
                {"ttyS0", "ttyUSB0"}, 0},
    RefreshCase{"SameListKeepsThePick", {"COM1", "COM2"}, 1, {"COM1", "COM2"}, {"COM1", "COM2"}, 1},
    RefreshCase{"SecondOfTwoEqualNamesStaysSecond", {"COM2", "COM2"}, 1, {"COM2", "COM3", "COM2"},
                {"COM2", "COM2", "COM3"}, 1},
    RefreshCase{"AllPulledOut", {"ttyS0", "ttyUSB0"}, 1, {}, {}, -1},
};

INSTANTIATE_TEST_SUITE_P(
    Listings, SelectorRefresh, ::testing::ValuesIn(kRefreshCases),
    [](const auto& info) { return std::string(info.param.title); });

// The selector in a window after a button, as in the form, so that the focus can come to it.
class SelectorInWindow : public SelectorTest {
protected:
    ~SelectorInWindow() override {
        if (selector_)
            selector_->setParent(nullptr);  // the fixture's to delete, not the window's
    }

    // Shown and active with the focus on the button.
    void Place(TComComboBox& selector) {
        button_ = new QPushButton(QStringLiteral("Odczyt"), &window_);
        selector.setParent(&window_);
        selector.move(0, 40);
        QWidget::setTabOrder(button_, &selector);
        window_.resize(300, 120);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        button_->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(button_->hasFocus());
    }

    QWidget window_;
    QPushButton* button_ = nullptr;
};

class SelectorFocusRefresh : public SelectorInWindow, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(SelectorFocusRefresh, TabToTheSelectorReadsTheListAgainAndKeepsThePortObjectAsItIs) {
    const RefreshCase& c = GetParam();
    TComComboBox& selector = StartUpOver(c.atStart);
    Place(selector);
    if (c.picked >= 0) {
        selector.setFocus(Qt::OtherFocusReason);
        Pick(selector, Input::MouseInList, c.picked);
        button_->setFocus(Qt::OtherFocusReason);
    }
    ExpectReadAgain(selector, c, source_, port_, handlers_, [this, &selector] {
        QTest::keyClick(button_, Qt::Key_Tab);
        ASSERT_TRUE(selector.hasFocus());
    });
}

INSTANTIATE_TEST_SUITE_P(
    Listings, SelectorFocusRefresh, ::testing::ValuesIn(kRefreshCases),
    [](const auto& info) { return std::string(info.param.title); });

// What the arrow keys pick from, after the focus came: the list as it is now.
TEST_F(SelectorInWindow, TheDownKeyAfterTabPicksFromTheListReadThen) {
    TComComboBox& selector = StartUpOver({"ttyS1"});
    Place(selector);
    selector.SetItemIndex(0);
    source_.SetPorts({"ttyS1", "ttyUSB0"});
    QTest::keyClick(button_, Qt::Key_Tab);
    QTest::keyClick(&selector, Qt::Key_Down);
    EXPECT_EQ(selector.Text(), "ttyUSB0");
    EXPECT_EQ(port_.Port(), "ttyUSB0");
    EXPECT_EQ(handlers_.changes, 1);
}

// Neither the window's activation, which gives the selector back the focus it had, nor its own
// list closing is a move to the selector: the list is not read for them.
TEST_F(SelectorInWindow, NotReadWhenTheFocusComesBackWithTheWindowOrTheClosingList) {
    TComComboBox& selector = StartUpOver({"ttyS1"});
    Place(selector);
    selector.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(selector.hasFocus());
    const int listings = source_.openCalls;
    source_.SetPorts({"ttyS1", "ttyUSB0"});

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    ASSERT_TRUE(selector.hasFocus());
    EXPECT_EQ(source_.openCalls, listings) << "the activation";
    EXPECT_EQ(Entries(selector), std::vector<std::string>{"ttyS1"});

    OpenList(selector, Opening::AltDown);
    CloseList(selector);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    ASSERT_TRUE(QTest::qWaitFor([&selector] { return selector.hasFocus(); }));
    EXPECT_EQ(source_.openCalls, listings + 1) << "the opening only";
}

class SelectorOpening : public SelectorTest, public ::testing::WithParamInterface<Opening> {};

// The port comes back after it was pulled out: the entry it had is selected again, since the
// port object still names it.
TEST_P(SelectorOpening, EachWayOfOpeningReadsTheList) {
    TComComboBox& selector = StartUpOver({"ttyUSB0"});
    ShowWithFocus(selector);
    Pick(selector, Input::MouseInList, 0);
    ASSERT_EQ(port_.Port(), "ttyUSB0");

    const int listings = source_.openCalls;

    source_.SetPorts({"ttyS1"});
    OpenList(selector, GetParam());
    EXPECT_EQ(Entries(selector), std::vector<std::string>{"ttyS1"});
    EXPECT_EQ(selector.ItemIndex(), -1);
    CloseList(selector);

    source_.SetPorts({"ttyS1", "ttyUSB0"});
    OpenList(selector, GetParam());
    EXPECT_EQ(selector.Text(), "ttyUSB0");
    CloseList(selector);

    EXPECT_EQ(source_.openCalls, listings + 2);
    EXPECT_EQ(handlers_.changes, 1) << "the pick only";
    EXPECT_EQ(port_.Port(), "ttyUSB0");
}

INSTANTIATE_TEST_SUITE_P(Openings, SelectorOpening,
                         ::testing::Values(Opening::Click, Opening::AltDown, Opening::F4));

class SelectorPick : public SelectorTest, public ::testing::WithParamInterface<Input> {};

TEST_P(SelectorPick, WritesThePortBeforeOnChangeRuns) {
    TComComboBox& selector = StartUpOver({"COM1", "COM2", "COM10"});
    ShowWithFocus(selector);

    Pick(selector, GetParam(), 1);

    ASSERT_EQ(handlers_.changes, 1);
    EXPECT_EQ(handlers_.portAtChange[0], "COM10");
    EXPECT_EQ(selector.Text(), "COM10");
    EXPECT_FALSE(port_.Connected()) << "a pick on a closed port only names the port";
    EXPECT_EQ(handlers_.failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SelectorPick, ::testing::Values(Input::DownKey, Input::MouseInList),
                         [](const auto& info) { return std::string(InputName(info.param)); });

TEST_F(SelectorOpenPort, PickOfAnotherPortReopensBeforeOnChange) {
    const TPtyPair& first = NewLine();
    const TPtyPair& second = NewLine();
    port_.SetPort(first.SlavePath());
    port_.Open();
    TComComboBox& selector = StartUpOver({first.SlavePath(), second.SlavePath()});
    ShowWithFocus(selector);
    const int target = selector.findText(QString::fromStdString(second.SlavePath()));

    Pick(selector, Input::MouseInList, target);

    ASSERT_EQ(handlers_.changes, 1);
    EXPECT_EQ(handlers_.portAtChange[0], second.SlavePath());
    EXPECT_TRUE(handlers_.connectedAtChange[0]);
}

TEST_F(SelectorOpenPort, PickThatCannotBeOpenedGoesToOnFailureNotOnChange) {
    ASSERT_FALSE(std::filesystem::exists(std::string("/dev/") + kMissingPort));
    TPtyPair& pty = NewLine();
    port_.SetPort(pty.SlavePath());
    port_.Open();
    TComComboBox& selector = StartUpOver({kMissingPort, pty.SlavePath()});
    ShowWithFocus(selector);
    ASSERT_EQ(selector.Text().toStdString(), pty.SlavePath());

    Pick(selector, Input::DownKey, 1);

    EXPECT_EQ(handlers_.failures, 1);
    EXPECT_EQ(handlers_.failure, CE_OpenFailed);
    EXPECT_EQ(handlers_.changes, 0);
    EXPECT_FALSE(port_.Connected());
    EXPECT_EQ(port_.Port(), kMissingPort) << "the new name is kept for the next read";
    EXPECT_EQ(selector.Text(), kMissingPort);
}

TEST_F(SelectorOpenPort, PickOfADuplicateLeavesThePortAloneAndRunsOnChange) {
    TPtyPair& pty = NewLine();
    port_.SetPort(pty.SlavePath());
    port_.Open();
    TComComboBox& selector = StartUpOver({pty.SlavePath(), pty.SlavePath()});
    ShowWithFocus(selector);
    ASSERT_EQ(selector.ItemIndex(), 0);
    // Input waiting in the port survives only if the port is not closed and opened again.
    pty.Send({'a', 'b', 'c'});
    ASSERT_TRUE(WaitUntil([&] { return pty.WaitingForTool() == 3; }));

    Pick(selector, Input::DownKey, 1);

    EXPECT_EQ(handlers_.changes, 1);
    EXPECT_EQ(selector.ItemIndex(), 1);
    EXPECT_TRUE(port_.Connected());
    EXPECT_EQ(pty.WaitingForTool(), 3u);
}

TEST_F(SelectorBinding, CodeSelectionsRunNoHandlerAndUnbindingKeepsTheSelection) {
    TComComboBox& selector = StartUpOver({"COM1", "COM2"});
    selector.SetItemIndex(1);
    selector.SetText("com1");
    selector.SetComPort(nullptr);
    EXPECT_EQ(selector.Text(), "COM1");
    selector.SetItemIndex(5);
    EXPECT_EQ(selector.ItemIndex(), -1);
    EXPECT_EQ(handlers_.changes, 0);
    EXPECT_EQ(port_.Port(), "COM1");
}

// What the open list shows of its entries: each line's accessible name, and whether anything is
// drawn where a description would go (right of the name and the dash).
class SelectorDescriptions : public ::testing::Test {
protected:
    void Open() {
        selector_.showPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(selector_.view()->window()));
    }

    QString AccessibleName(int row) const {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(selector_.view());
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        QAccessibleInterface* cell = table ? table->cellAt(row, 0) : nullptr;
        return cell ? cell->text(QAccessible::Name) : QString();
    }

    // Pixels unlike the row's own background, right of where "name — " ends.
    int InkBesideName(int row) const {
        QAbstractItemView* list = selector_.view();
        const QImage image = list->viewport()->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        const QRect item = list->visualRect(list->model()->index(row, 0));
        const QFontMetrics metrics(list->font());
        const int besideName = item.left() + metrics.horizontalAdvance(selector_.itemText(row) + QStringLiteral(" \u2014 ")) + 4;
        // Against each scan line's own background (a style may shade the highlight), well
        // beyond antialiasing.
        const auto unlike = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
        };
        int ink = 0;
        for (int y = item.top() + 2; y <= item.bottom() - 2; ++y) {
            const QRgb background = image.pixel(int((item.right() - 3) * scale), int(y * scale));
            for (int x = besideName; x < item.right() - 3; ++x)
                ink += unlike(image.pixel(int(x * scale), int(y * scale)), background);
        }
        return ink;
    }

    // Whether the viewport is wide enough for the row's whole line.
    bool LineFits(int row) const {
        QAbstractItemView* list = selector_.view();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        const QSize needed = list->itemDelegate()->sizeHint(option, list->model()->index(row, 0));
        return list->viewport()->width() >= needed.width();
    }

    FakePortSource source_ = FakePortSource::WithPorts({"ttyUSB1", "ttyS0", "ttyUSB0"});
    TFakePortDescriber describer_{{{"ttyUSB0", "FT232R USB UART (FTDI)"},
                                   {"ttyUSB1", "CP2102 USB to UART Bridge Controller (Silicon Labs)"}}};
    TComPort port_;
    TComComboBox selector_{nullptr, &source_};
    Handlers handlers_;
};

TEST_F(SelectorDescriptions, OpenListDrawsThemWhileTheEntriesAndThePickAreTheNames) {
    selector_.SetPortDescriber(&describer_);
    handlers_.Attach(selector_);
    StartUp(selector_, port_);
    selector_.resize(145, 21);
    ShowWithFocus(selector_);
    ASSERT_EQ(Entries(selector_), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1"}));

    Open();
    EXPECT_EQ(AccessibleName(0), QStringLiteral("ttyS0"));
    EXPECT_EQ(AccessibleName(1), QStringLiteral("ttyUSB0 \u2014 FT232R USB UART (FTDI)"));
    EXPECT_EQ(AccessibleName(2), QStringLiteral("ttyUSB1 \u2014 CP2102 USB to UART Bridge Controller (Silicon Labs)"));
    EXPECT_EQ(InkBesideName(0), 0) << "a port without a description shows its name alone";
    EXPECT_GT(InkBesideName(1), 20);
    EXPECT_GT(InkBesideName(2), 20);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(LineFits(row)) << "row " << row << " in a list " << selector_.view()->viewport()->width();
    EXPECT_GT(selector_.view()->window()->width(), 145) << "widened to its longest line";
    EXPECT_EQ(selector_.size(), QSize(145, 21)) << "the closed field keeps its size";

    // The pick, the field and the port object get the name alone.
    const QRect item = selector_.view()->visualRect(selector_.view()->model()->index(2, 0));
    QTest::mouseClick(selector_.view()->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_EQ(handlers_.changes, 1);
    EXPECT_EQ(handlers_.portAtChange[0], "ttyUSB1");
    EXPECT_EQ(port_.Port(), "ttyUSB1");
    EXPECT_EQ(selector_.Text(), QStringLiteral("ttyUSB1"));
    EXPECT_EQ(selector_.itemText(2), QStringLiteral("ttyUSB1"));
    EXPECT_EQ(describer_.askedFor, Entries(selector_));
}

// An adapter swapped for another under the same name is told apart at the next opening; a
// device's controls never reach the drawn line.
TEST_F(SelectorDescriptions, AreReadAgainEachTimeTheListOpens) {
    selector_.SetPortDescriber(&describer_);
    StartUp(selector_, port_);
    ShowWithFocus(selector_);
    const int atStart = describer_.calls;
    EXPECT_GE(atStart, 1);

    describer_.SetDescriptions({{"ttyUSB0", "\u202eUno\u202c (Arduino\x1b[2J)"}});
    EXPECT_EQ(AccessibleName(1), QStringLiteral("ttyUSB0 \u2014 FT232R USB UART (FTDI)")) << "not before it opens";
    Open();
    EXPECT_EQ(describer_.calls, atStart + 1);
    EXPECT_EQ(AccessibleName(1), QStringLiteral("ttyUSB0 \u2014 Uno (Arduino[2J)"));
    EXPECT_EQ(AccessibleName(2), QStringLiteral("ttyUSB1"));
    EXPECT_EQ(InkBesideName(2), 0);
}

// As a user with two adapters sees it: the machine's listing and describer over a private
// sysfs tree.
TEST(SelectorDescriptionsFromSysfs, TwoAdaptersShowTheirProductsBesideThePorts) {
    TFakeSysfsTree tree;
    tree.AddUsbAdapter("ttyUSB0", "1-1", "FTDI", "FT232R USB UART");
    tree.AddUsbAdapter("ttyUSB1", "1-2", "Silicon Labs", "CP2102 USB to UART Bridge Controller");
    TSysfsPortSource source(tree.TtyRoot());
    TSysfsPortDescriber describer(tree.TtyRoot(), tree.ById());
    TComPort port;
    TComComboBox selector(nullptr, &source);
    selector.SetPortDescriber(&describer);
    StartUp(selector, port);

    ASSERT_EQ(Entries(selector), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(selector.itemData(0, Qt::AccessibleTextRole).toString(),
              QStringLiteral("ttyUSB0 \u2014 FT232R USB UART (FTDI)"));
    EXPECT_EQ(selector.itemData(1, Qt::AccessibleTextRole).toString(),
              QStringLiteral("ttyUSB1 \u2014 CP2102 USB to UART Bridge Controller (Silicon Labs)"));
    EXPECT_EQ(selector.Text(), QString()) << "COM1 is not among them";
}

}  // namespace
