// Ports the tool cannot have: held by another program (flock, TIOCEXCL), a device path that is
// not a tty, a listed port that vanished before it was picked. Each gives one error box with
// the system's code and changes no control; once the cause is gone, a read works.

#include <QMessageBox>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "sim/SimulatedModule.h"
#include "tests/reliability/WindowFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ModuleAt.h"

namespace {

enum class Refusal { FlockHolder, ExclusiveHolder, NotATty, VanishedListedPort };

struct RefusalCase {
    const char* name;
    Refusal refusal;
    const char* message;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

constexpr int kSimChannelIndex = 38;  // the simulator's 433 MHz

class RefusedPort : public WindowTest, public testing::WithParamInterface<RefusalCase> {
protected:
    RefusedPort() { module_.Start(); }

    ~RefusedPort() override
    {
        form_.reset();  // its port goes before the module's line
        LetGo();
    }

    // The port the case is about, listed beside the module's own.
    std::string OtherPort() const
    {
        switch (GetParam().refusal) {
        case Refusal::NotATty: return "/dev/null";
        case Refusal::VanishedListedPort: return link_.string();
        default: return {};
        }
    }

    std::vector<std::string> Listed() const
    {
        if (OtherPort().empty())
            return {module_.DevicePath()};
        return {module_.DevicePath(), OtherPort()};
    }

    // The selector sorts its entries: pick by name.
    void PickPort(const std::string& name)
    {
        const int index = form_->ComComboBox1.findText(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        PickWithKeyboard(form_->ComComboBox1, index);
    }

    // Another program takes the line the way serial terminals do.
    void Hold(bool exclusive)
    {
        holder_ = ::open(module_.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(holder_, 0);
        if (exclusive)
            ASSERT_EQ(::ioctl(holder_, TIOCEXCL), 0);
        else
            ASSERT_EQ(::flock(holder_, LOCK_EX | LOCK_NB), 0);
    }

    void LetGo()
    {
        if (holder_ < 0)
            return;
        ::ioctl(holder_, TIOCNXCL);  // the mode belongs to the tty and would outlive the close
        ::close(holder_);
        holder_ = -1;
    }

    void Arrange()
    {
        switch (GetParam().refusal) {
        case Refusal::FlockHolder:
            Hold(false);
            break;
        case Refusal::ExclusiveHolder:
            Hold(true);
            break;
        case Refusal::NotATty:
            PickPort(OtherPort());  // the port is closed: only the name is kept
            break;
        case Refusal::VanishedListedPort:
            PickPort(module_.DevicePath());
            Click(form_->Button1);
            ASSERT_EQ(State().status, kReadOk);
            std::filesystem::remove(link_);  // unplugged while the list still shows it
            break;
        }
    }

    // The user's action that meets the refusal.
    void Meet()
    {
        if (GetParam().refusal == Refusal::VanishedListedPort)
            PickPort(OtherPort());
        else
            Click(form_->Button1);
    }

    void Cure()
    {
        switch (GetParam().refusal) {
        case Refusal::FlockHolder:
        case Refusal::ExclusiveHolder:
            LetGo();
            break;
        case Refusal::NotATty:
        case Refusal::VanishedListedPort:
            PickPort(module_.DevicePath());
            break;
        }
    }

    TSimulatedModule module_{ModuleAt(1200, 39)};
    TTemporaryFolder folder_;
    std::filesystem::path link_ = folder_.Path() / "ttyUSB-MT307c";
    int holder_ = -1;
};

TEST_P(RefusedPort, GivesOneErrorBoxChangesNoControlAndTheNextReadWorksOnceItIsFree)
{
    std::filesystem::create_symlink(module_.DevicePath(), link_);
    CreateForm(module_.DevicePath(), Listed());
    PickWithKeyboard(form_->ComboBox1, 0);  // the module's 1200 bit/s
    Arrange();
    const TWindowState before = State();

    Meet();

    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_.Boxes()[0].title, display_.Title());
    TWindowState expected = before;
    if (GetParam().refusal != Refusal::VanishedListedPort)
        expected.status = kWait;  // the read stopped at its first step; a failed pick runs no handler
    EXPECT_EQ(State(), expected);
    EXPECT_FALSE(form_->ComPort1.Connected());

    Cure();
    Click(form_->Button1);
    EXPECT_EQ(State().status, kReadOk);
    EXPECT_EQ(State().channelIndex, kSimChannelIndex);
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ports, RefusedPort,
    testing::Values(RefusalCase{"FlockHolder", Refusal::FlockHolder, "Unable to open com port (Error: 16)"},
        RefusalCase{"ExclusiveHolder", Refusal::ExclusiveHolder, "Unable to open com port (Error: 16)"},
        RefusalCase{"NotATty", Refusal::NotATty, "Unable to open com port (Error: 25)"},
        RefusalCase{"VanishedListedPort", Refusal::VanishedListedPort, "Unable to open com port (Error: 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
