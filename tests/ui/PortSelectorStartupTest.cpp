// What the port selector shows when the window has been built, for fixed lists of the
// machine's ports: the entry that names the device of the stored "COM1" (ttyS0 on Linux), or
// nothing. The port object always keeps its stored name until the user picks.

#include "FormFixture.h"

namespace {

struct Listing {
    const char* name;
    std::vector<std::string> ports;
    QStringList entries;
    QString shown;
};

void PrintTo(const Listing& listing, std::ostream* os) { *os << listing.name; }

class PortSelectorStartupTest : public FormTest, public ::testing::WithParamInterface<Listing> {};

TEST_P(PortSelectorStartupTest, ShowsTheEntryOfTheStoredPortName)
{
    const Listing& listing = GetParam();
    source_ = std::make_unique<TFixedPortSource>(listing.ports);
    TForm1 form([this](const std::exception& failure) { failures_.push_back(failure.what()); },
                source_.get());

    QStringList entries;
    for (int i = 0; i < form.ComComboBox1.count(); ++i)
        entries << form.ComComboBox1.itemText(i);
    EXPECT_EQ(entries, listing.entries);
    EXPECT_EQ(form.ComComboBox1.currentText(), listing.shown);
    EXPECT_EQ(form.ComPort1.Port(), "COM1");
    EXPECT_FALSE(form.ComPort1.Connected()) << "start-up touches no port";
    EXPECT_EQ(form.Label4.Caption(), "") << "no change handler ran";
    EXPECT_TRUE(failures_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Listings, PortSelectorStartupTest,
    ::testing::Values(
        Listing{"SortedAsTextComOneShown", {"COM2", "COM10", "COM1"}, {"COM1", "COM10", "COM2"},
                "COM1"},
        Listing{"NoComOneShowsNothing", {"COM4", "COM3"}, {"COM3", "COM4"}, ""},
        Listing{"LowerCaseMatches", {"com1"}, {"com1"}, "com1"},
        Listing{"OtherKernelNamesShowNothing", {"ttyUSB0", "ttyS1"}, {"ttyS1", "ttyUSB0"}, ""},
        Listing{"KernelNameOfComOneShown", {"ttyUSB0", "ttyS0", "ttyS1"}, {"ttyS0", "ttyS1", "ttyUSB0"},
                "ttyS0"},
        Listing{"DuplicatesListedTwice", {"COM1", "COM1"}, {"COM1", "COM1"}, "COM1"},
        Listing{"NoPorts", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, PortSelectorHasTheFocusAndTakesNoTypedText)
{
    CreateForm({"COM1", "COM2"});
    ShowForm();
    EXPECT_EQ(QApplication::focusWidget(), &form_->ComComboBox1);
    EXPECT_FALSE(form_->ComComboBox1.isEditable());
    QTest::keyClicks(&form_->ComComboBox1, "x");
    EXPECT_EQ(form_->ComComboBox1.currentText(), "COM1");
}

// An adapter plugged in after start is there the next time the list opens, and a read reaches
// it; the list was read without opening anything.
TEST_F(FormTest, AdapterPluggedInAfterStartCanBePickedAndRead)
{
    CreateForm({"ttyS1"});
    form_->ComPort1.SetPort(kMissingPort);
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    ASSERT_EQ(form_->ComComboBox1.currentIndex(), -1);

    source_->SetNames({"ttyS1", sim_.DevicePath()});
    PickWithMouse(form_->ComComboBox1, 0);  // "/dev/pts/N" sorts before "ttyS1"

    EXPECT_EQ(form_->ComComboBox1.currentText().toStdString(), sim_.DevicePath());
    EXPECT_EQ(form_->ComPort1.Port(), sim_.DevicePath());
    EXPECT_FALSE(form_->ComPort1.Connected()) << "listing and picking open nothing";
    Click(form_->Button1);
    EXPECT_EQ(State(), (TWindowState{true, true, true, kSimChannelIndex, kReadOk}));
    EXPECT_TRUE(failures_.empty());
}

}  // namespace
