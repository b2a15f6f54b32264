// What the port selector shows when the window has been built, for fixed lists of the
// machine's ports; the port object always keeps its stored name until the user picks.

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
        Listing{"KernelNamesShowNothing", {"ttyUSB0", "ttyS1"}, {"ttyS1", "ttyUSB0"}, ""},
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

}  // namespace
