#include "ui/TForm1.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QString>

#include <utility>

#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "operations/StatusTexts.h"
#include "ui/FormLayout.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowFonts.h"

namespace {

constexpr int kVisibleEntries = 8;

QRect Rect(const TLayoutBox& box)
{
    return {box.left, box.top, box.width, box.height};
}

QPoint Corner(const TLayoutCorner& corner)
{
    return {corner.x, corner.y};
}

}  // namespace

TForm1::TForm1(TFailureDisplay showFailure, TPortSource* portSource)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      showFailure_(std::move(showFailure)),
      syncTarget_(showFailure_),
      ComComboBox1(this, portSource),
      Button1(QStringLiteral("Odczyt"), this),
      Label1(this),
      Button2(QStringLiteral("Zapis"), this),
      ComboBox1(this),
      ComboBox2(this),
      Label2(this),
      Label3(this),
      Label4(this)
{
    setWindowTitle(QStringLiteral("Program konfiguracyjny Kovrel MT-307c"));
    setFont(WindowFont(kWindowFontPixels));
    setFixedSize(kFormLayout.clientWidth, kFormLayout.clientHeight);
    PlaceOnScreen();

    // The stored form's speed; the class default would be 9600.
    ComPort1.SetBaudRate(br1200);
    ComPort1.SetSyncTarget(&syncTarget_);

    PlaceControls();
    BuildPortSelector();
    BindEvents();

    setTabOrder(&ComComboBox1, &Button1);
    setTabOrder(&Button1, &Button2);
    setTabOrder(&Button2, &ComboBox1);
    setTabOrder(&ComboBox1, &ComboBox2);
    ComComboBox1.setFocus();
}

// A screen whose available area cannot hold the frame at its stored place moves it just enough
// to be seen whole, or to the area's corner when it cannot be.
void TForm1::PlaceOnScreen()
{
    const QPoint stored = Corner(kFormLayout.frame);
    const QScreen* screen = QGuiApplication::screenAt(stored);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        move(stored);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    const TLayoutCorner corner = CornerOnScreen(kFormLayout.frame, frame.width(), frame.height(),
                                                {area.x(), area.y(), area.width(), area.height()});
    move(corner.x, corner.y);
}

TForm1::~TForm1()
{
    // The selector keeps a reference to the port object, which goes before it.
    ComComboBox1.SetComPort(nullptr);
}

void TForm1::PlaceControls()
{
    Label1.move(Corner(kFormLayout.portCaption));
    Label1.SetCaption(QStringLiteral("Port szeregowy:"));
    Label2.move(Corner(kFormLayout.rateCaption));
    Label2.SetCaption(QStringLiteral("Szybkość transmisji:"));
    Label3.move(Corner(kFormLayout.channelCaption));
    Label3.SetCaption(QStringLiteral("Kanał radiowy:"));
    // Each caption is its list's buddy: the accessibility bus then carries the label relation,
    // which a screen reader reads as the list's label (Qt names a combo box by its current
    // text). No caption has an accelerator, so the buddies change nothing on the screen.
    Label1.setBuddy(&ComComboBox1);
    Label2.setBuddy(&ComboBox1);
    Label3.setBuddy(&ComboBox2);

    Label4.setFont(WindowFont(kStatusFontPixels));
    Label4.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4.move(Corner(kFormLayout.status));

    ComComboBox1.setGeometry(Rect(kFormLayout.portBox));
    Button1.setGeometry(Rect(kFormLayout.readButton));
    Button2.setGeometry(Rect(kFormLayout.writeButton));
    ComboBox1.setGeometry(Rect(kFormLayout.rateBox));
    ComboBox2.setGeometry(Rect(kFormLayout.channelBox));

    for (const TRateRow& row : kRateRows)
        ComboBox1.addItem(QString::number(row.serialRate));
    for (int channel = 1; channel <= kChannelCount; ++channel)
        ComboBox2.addItem(QString::number(channel));
    for (TDropDownList* box : {static_cast<TDropDownList*>(&ComComboBox1), &ComboBox1, &ComboBox2}) {
        // A scrolling list of at most 8 entries, not the style's menu that covers the screen.
        box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        box->setMaxVisibleItems(kVisibleEntries);
        box->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // Adding to an empty box selects the first entry; the stored boxes start with none.
    ComboBox1.setCurrentIndex(-1);
    ComboBox2.setCurrentIndex(-1);

    Button1.setEnabled(false);
    Button2.setEnabled(false);
    ComboBox2.setEnabled(false);
}

// The selector's start-up steps in their stored order; none of them runs OnChange.
void TForm1::BuildPortSelector()
{
    ComComboBox1.SetComProperty(TComComboBox::cpPort);
    ComComboBox1.SetAutoApply(true);
    ComComboBox1.SetText(QStringLiteral("COM1"));
    ComComboBox1.SetItemIndex(0);
    // Last, once the port object has its stored settings: selects the entry of its name.
    ComComboBox1.SetComPort(&ComPort1);
}

void TForm1::BindEvents()
{
    // Only a user's move of a selection runs a change handler; code and re-takes of the
    // selected entry do not.
    ComComboBox1.OnChange = [this](TComComboBox* sender) {
        Guarded([this, sender] { ComComboBox1Change(sender); });
    };
    ComComboBox1.OnFailure = [this](const std::exception& failure) {
        ShowFailure(showFailure_, failure);
    };
    connect(&ComboBox1, &TDropDownList::SelectionMoved, this,
            [this] { Guarded([this] { ComboBox1Change(&ComboBox1); }); });
    connect(&ComboBox2, &TDropDownList::SelectionMoved, this,
            [this] { Guarded([this] { ComboBox2Change(&ComboBox2); }); });
    connect(&Button1, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button1Click(&Button1); }); });
    connect(&Button2, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button2Click(&Button2); }); });
}

void TForm1::Guarded(const std::function<void()>& handler) const
{
    RunGuarded(showFailure_, handler);
}

void TForm1::Button1Click(QObject*)
{
    handlers_.Button1Click();
}

void TForm1::ComComboBox1Change(QObject*)
{
    handlers_.ComComboBox1Change();
}

void TForm1::Button2Click(QObject*)
{
    handlers_.Button2Click();
}

void TForm1::ComboBox2Change(QObject*)
{
    handlers_.ComboBox2Change();
}

void TForm1::ComboBox1Change(QObject*)
{
    handlers_.ComboBox1Change();
}

void TForm1::SetReadButtonEnabled(bool enabled)
{
    Button1.setEnabled(enabled);
}

// After a good read the channel is told with the status, so that a screen reader says it
// without the focus leaving "Odczyt" (the channel list has been set by then).
void TForm1::SetStatusText(const std::string& text)
{
    const bool channelRead = text == kStatusReadOk;
    Label4.SetCaption(QString::fromStdString(text),
                      channelRead ? Label3.Caption() + QLatin1Char(' ') + ComboBox2.currentText() : QString());
}

void TForm1::RepaintNow()
{
    // Synchronous: the whole surface, labels included, is painted and flushed before the
    // handler goes on to block the thread.
    repaint();
}

int TForm1::RateIndex() const
{
    return ComboBox1.currentIndex();
}

int TForm1::ChannelIndex() const
{
    return ComboBox2.currentIndex();
}

void TForm1::SetChannelIndex(int index)
{
    ComboBox2.setCurrentIndex(index);
}

void TForm1::SetChannelSelectorEnabled(bool enabled)
{
    ComboBox2.setEnabled(enabled);
}

void TForm1::SetWriteButtonEnabled(bool enabled)
{
    Button2.setEnabled(enabled);
}
