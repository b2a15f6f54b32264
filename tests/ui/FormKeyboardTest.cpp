// Keyboard use of the window: the tab order in each state, and what fires a button.

#include "FormFixture.h"

namespace {

// The focus path from the port selector, pressing Tab `steps` times.
std::vector<QWidget*> TabPath(int steps)
{
    std::vector<QWidget*> path{QApplication::focusWidget()};
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        path.push_back(QApplication::focusWidget());
    }
    return path;
}

TEST_F(FormTest, TabAlternatesBetweenThePortAndRateSelectorsAtStart)
{
    CreateForm();
    ShowForm();
    const std::vector<QWidget*> expected{&form_->ComComboBox1, &form_->ComboBox1,
                                         &form_->ComComboBox1};
    EXPECT_EQ(TabPath(2), expected);
}

TEST_F(FormTest, TabSkipsZapisAndTheChannelBoxWithARateChosen)
{
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    form_->ComComboBox1.setFocus(Qt::TabFocusReason);
    const std::vector<QWidget*> expected{&form_->ComComboBox1, &form_->Button1, &form_->ComboBox1,
                                         &form_->ComComboBox1};
    EXPECT_EQ(TabPath(3), expected);
}

TEST_F(FormTest, TabVisitsEveryControlInChannelRead)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    form_->ComComboBox1.setFocus(Qt::TabFocusReason);
    const std::vector<QWidget*> expected{&form_->ComComboBox1, &form_->Button1, &form_->Button2,
                                         &form_->ComboBox1,    &form_->ComboBox2,
                                         &form_->ComComboBox1};
    EXPECT_EQ(TabPath(5), expected);
}

TEST_F(FormTest, RatePickedWithTheKeyboardAloneEnablesOdczyt)
{
    CreateForm();
    ShowForm();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &form_->ComboBox1);
    QTest::keyClick(&form_->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(form_->ComboBox1.currentIndex(), 0);
    EXPECT_TRUE(form_->Button1.isEnabled());
}

struct Press {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool fires;
};

void PrintTo(const Press& press, std::ostream* os) { *os << press.name; }

class ButtonKeyTest : public FormTest, public ::testing::WithParamInterface<Press> {};

TEST_P(ButtonKeyTest, FiresOnlyOnSpaceAndUnmodifiedEnter)
{
    const Press press = GetParam();
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    form_->Button1.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&form_->Button1, press.key, press.modifiers);
    EXPECT_EQ(FramesHeard(press.fires ? 1 : 0), press.fires ? 1u : 0u);
    EXPECT_EQ(State().status, press.fires ? kReadOk : "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeyTest,
    ::testing::Values(Press{"Space", Qt::Key_Space, Qt::NoModifier, true},
                      Press{"Return", Qt::Key_Return, Qt::NoModifier, true},
                      Press{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                      Press{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, false},
                      Press{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, false},
                      Press{"AltReturn", Qt::Key_Return, Qt::AltModifier, false},
                      Press{"LetterO", Qt::Key_O, Qt::NoModifier, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, EnterOnAnotherControlFiresNoButton)
{
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    QTest::keyClick(&form_->ComboBox1, Qt::Key_Return);
    EXPECT_EQ(FramesHeard(0), 0u);
}

TEST_F(FormTest, ZapisFiresOnEnterToo)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    form_->Button2.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&form_->Button2, Qt::Key_Return);
    EXPECT_EQ(State().status, kWriteOk);
}

}  // namespace
