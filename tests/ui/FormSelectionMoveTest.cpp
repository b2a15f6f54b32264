// A selector's change handler runs once for each move of the selection by the user. Taking the
// entry that is already selected again, by a click in the open list or by opening the list from
// the keyboard and pressing Enter, is no move, whoever selected it: the user, the read, or the
// port list.

#include <QAbstractItemView>

#include "FormFixture.h"

namespace {

enum class Box { Port, Rate, Channel };
enum class Retake { ClickInList, AltDownThenEnter, F4ThenEnter };

QComboBox& BoxOf(TForm1& form, Box box)
{
    switch (box) {
    case Box::Port: return form.ComComboBox1;
    case Box::Rate: return form.ComboBox1;
    case Box::Channel: return form.ComboBox2;
    }
    return form.ComboBox1;
}

// Takes the box's selected entry once more, as the user would.
void TakeSelectedAgain(QComboBox& box, Retake how)
{
    const int selected = box.currentIndex();
    ASSERT_GE(selected, 0);
    if (how == Retake::ClickInList) {
        PickWithMouse(box, selected);
    } else {
        box.setFocus(Qt::TabFocusReason);
        if (how == Retake::AltDownThenEnter)
            QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
        else
            QTest::keyClick(&box, Qt::Key_F4);
        ASSERT_TRUE(box.view()->isVisible()) << "the key opens the list";
        ASSERT_EQ(box.view()->currentIndex().row(), selected) << "the open list starts on the selection";
        QTest::keyClick(box.view(), Qt::Key_Return);
    }
    ASSERT_FALSE(box.view()->isVisible()) << "the take closes the list";
    ASSERT_EQ(box.currentIndex(), selected);
}

struct RetakeCase {
    const char* name;
    Box box;
    Retake how;
};

void PrintTo(const RetakeCase& c, std::ostream* os) { *os << c.name; }

class SelectionRetake : public FormTest, public ::testing::WithParamInterface<RetakeCase> {};

TEST_P(SelectionRetake, RunsNoHandlerAndAMoveAfterwardsStillDoes)
{
    // Two entries naming the module, so that the port box has somewhere to move.
    CreateForm({sim_.DevicePath(), sim_.DevicePath()});
    ShowForm();
    PickWithKeyboard(form_->ComComboBox1, 0);
    ReachChannelRead();  // the rate picked by the user, the channel selected by the read
    const TWindowState channelRead{true, true, true, kSimChannelIndex, kReadOk};
    ASSERT_EQ(State(), channelRead);
    QComboBox& box = BoxOf(*form_, GetParam().box);

    TakeSelectedAgain(box, GetParam().how);

    EXPECT_EQ(State(), channelRead);
    EXPECT_EQ(form_->ComPort1.Port(), sim_.DevicePath());
    EXPECT_TRUE(form_->ComPort1.Connected());
    EXPECT_TRUE(failures_.empty());

    PickWithKeyboard(box, box.currentIndex() + 1);
    EXPECT_EQ(State().status, "") << "a move runs the handler";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SelectionRetake,
    ::testing::Values(RetakeCase{"PortByClick", Box::Port, Retake::ClickInList},
                      RetakeCase{"PortByAltDown", Box::Port, Retake::AltDownThenEnter},
                      RetakeCase{"PortByF4", Box::Port, Retake::F4ThenEnter},
                      RetakeCase{"RateByClick", Box::Rate, Retake::ClickInList},
                      RetakeCase{"RateByAltDown", Box::Rate, Retake::AltDownThenEnter},
                      RetakeCase{"RateByF4", Box::Rate, Retake::F4ThenEnter},
                      RetakeCase{"ChannelByClick", Box::Channel, Retake::ClickInList},
                      RetakeCase{"ChannelByAltDown", Box::Channel, Retake::AltDownThenEnter},
                      RetakeCase{"ChannelByF4", Box::Channel, Retake::F4ThenEnter}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's own last pick is not what counts: the channel the latest read selected is.
TEST_F(FormTest, ChannelSelectedByAReadAfterAPickIsNoMoveWhenTakenAgain)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    PickWithMouse(form_->ComboBox2, kSimChannelIndex + 1);
    ASSERT_EQ(State().status, "");
    Click(form_->Button1);  // selects the module's channel again
    ASSERT_EQ(State(), (TWindowState{true, true, true, kSimChannelIndex, kReadOk}));

    TakeSelectedAgain(form_->ComboBox2, Retake::ClickInList);

    EXPECT_EQ(State().status, kReadOk);
}

// And the other way round: after a read has moved the selection away from the user's pick,
// taking that earlier pick again is a move.
TEST_F(FormTest, EarlierPickTakenAgainAfterAReadIsAMove)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    PickWithMouse(form_->ComboBox2, kSimChannelIndex - 1);
    ASSERT_EQ(State().status, "");
    Click(form_->Button1);
    ASSERT_EQ(State().status, kReadOk);

    PickWithMouse(form_->ComboBox2, kSimChannelIndex - 1);

    EXPECT_EQ(State().status, "");
    EXPECT_EQ(form_->ComboBox2.currentIndex(), kSimChannelIndex - 1);
}

}  // namespace
