// The window's stored layout: frame, place, fonts, every control's geometry and texts, and the
// status label's sizing for each of its texts.

#include <algorithm>

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QScrollBar>

#include "FormFixture.h"
#include "protocol/RateTable.h"

namespace {

TEST_F(FormTest, WindowIsAFixedToolFrameWithOnlyTheCloseBox)
{
    CreateForm();
    EXPECT_EQ(form_->windowTitle(), "Program konfiguracyjny Kovrel MT-307c");
    EXPECT_EQ(form_->windowType(), Qt::Window) << "a normal task-bar entry, not a tool window";
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    ShowForm();
    EXPECT_EQ(form_->size(), QSize(338, 219));
    EXPECT_EQ(form_->minimumSize(), QSize(338, 219));
    EXPECT_EQ(form_->maximumSize(), QSize(338, 219));
    EXPECT_EQ(form_->frameGeometry().topLeft(), QPoint(482, 265));
    EXPECT_FALSE(form_->isMaximized() || form_->isMinimized());
}

TEST_F(FormTest, FontsHaveTheStoredPixelHeights)
{
    CreateForm();
    EXPECT_EQ(form_->font().pixelSize(), 11);
    EXPECT_EQ(form_->Label1.font().pixelSize(), 11);
    EXPECT_EQ(form_->ComboBox1.font().pixelSize(), 11);
    EXPECT_EQ(form_->Label4.font().pixelSize(), 32);
    if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))) {
        EXPECT_EQ(QFontInfo(form_->font()).family(), "Liberation Sans") << "the first choice where installed";
    }
    for (const QFont& font : {form_->font(), form_->Label4.font()}) {
        EXPECT_FALSE(font.bold() || font.italic() || font.underline());
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(QStringList({"MS Sans Serif", "Liberation Sans", "DejaVu Sans", "Arial",
                                 "Helvetica"})
                        .contains(family))
            << family.toStdString();
    }
}

TEST_F(FormTest, ControlsSitWhereTheFormStoresThem)
{
    CreateForm();
    ShowForm();
    struct Placed {
        const char* name;
        const QWidget* widget;
        QRect geometry;
    };
    const Placed table[] = {
        {"ComComboBox1", &form_->ComComboBox1, {152, 72, 145, 21}},
        {"Button1", &form_->Button1, {88, 176, 75, 25}},
        {"Button2", &form_->Button2, {176, 176, 75, 25}},
        {"ComboBox1", &form_->ComboBox1, {152, 104, 145, 21}},
        {"ComboBox2", &form_->ComboBox2, {152, 136, 145, 21}},
    };
    for (const Placed& p : table) {
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.name;
        EXPECT_TRUE(p.widget->isVisible()) << p.name;
    }
}

TEST_F(FormTest, CaptionLabelsStartAtTheirCornersAndFitTheirTexts)
{
    constexpr int kCaptionGap = 8;
    CreateForm();
    ShowForm();
    struct Caption {
        const TLabel* label;
        QPoint corner;
        QString text;
    };
    const Caption table[] = {
        {&form_->Label1, {40, 80}, "Port szeregowy:"},
        {&form_->Label2, {40, 112}, "Szybkość transmisji:"},
        {&form_->Label3, {40, 144}, "Kanał radiowy:"},
    };
    for (const Caption& c : table) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.label->Caption(), c.text);
        EXPECT_EQ(c.label->pos(), c.corner);
        const QFontMetrics metrics(c.label->font());
        EXPECT_EQ(c.label->size(), QSize(metrics.horizontalAdvance(c.text), metrics.height()));
        // The stored layout leaves 18 px between the longest caption and its box; a face much
        // wider than the one it was made for eats that up and the caption reads as cramped.
        EXPECT_LE(c.label->geometry().right() + 1, 152 - kCaptionGap) << "runs into its selector";
        EXPECT_TRUE(c.label->isVisible());
    }
}

TEST_F(FormTest, SelectorsHoldTheStoredEntries)
{
    CreateForm();
    // The rate list is the rate table's, in its order.
    ASSERT_EQ(form_->ComboBox1.count(), kRateCount);
    for (int i = 0; i < kRateCount; ++i)
        EXPECT_EQ(form_->ComboBox1.itemText(i), QString::number(RateTableRow(i)->serialRate)) << i;
    ASSERT_EQ(form_->ComboBox2.count(), 81);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(form_->ComboBox2.itemText(i), QString::number(i + 1));
    for (const QComboBox* box : {static_cast<const QComboBox*>(&form_->ComComboBox1),
                                 static_cast<const QComboBox*>(&form_->ComboBox1),
                                 static_cast<const QComboBox*>(&form_->ComboBox2)}) {
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->maxVisibleItems(), 8);
    }
    EXPECT_EQ(form_->Button1.text(), "Odczyt");
    EXPECT_EQ(form_->Button2.text(), "Zapis");
    EXPECT_FALSE(form_->Button1.isDefault() || form_->Button1.autoDefault());
    EXPECT_FALSE(form_->Button2.isDefault() || form_->Button2.autoDefault());
}

TEST_F(FormTest, OpenListShowsAtMostEightEntriesAndScrollsTheRest)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    struct Open {
        QComboBox* box;
        int rowsShown;
        bool scrolls;
    };
    // A list shows at most eight entries and scrolls the rest.
    constexpr int kRowsAtMost = 8;
    for (const Open& open : {Open{&form_->ComboBox1, std::min(kRateCount, kRowsAtMost), kRateCount > kRowsAtMost},
                             Open{&form_->ComboBox2, kRowsAtMost, true}}) {
        open.box->showPopup();
        QAbstractItemView* list = open.box->view();
        ASSERT_TRUE(list->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(list->viewport()->height() / list->sizeHintForRow(0), open.rowsShown);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), open.scrolls);
        open.box->hidePopup();
    }
}

// Every status text, set after the longest one, as the screen shows it.
class StatusLabelTest : public FormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StatusLabelTest, SizesToItsTextFromTheSameCornerAndLeavesNoTrace)
{
    CreateForm();
    ShowForm();
    const QString text = QString::fromUtf8(GetParam());
    form_->SetStatusText("Proszę czekać... Odczyt nieudany!");
    form_->RepaintNow();
    form_->SetStatusText(GetParam());
    form_->RepaintNow();

    const TLabel& label = form_->Label4;
    const QFontMetrics metrics(label.font());
    const int width = metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text);
    EXPECT_EQ(label.Caption(), text);
    EXPECT_EQ(label.geometry(), QRect(40, 16, width, metrics.height()));

    // What is on the screen (the window's backing store), not a fresh rendering.
    const QImage screen = form_->screen()->grabWindow(form_->winId()).toImage();
    const QColor background = form_->palette().color(QPalette::Window);
    const int scale = screen.width() / form_->width();
    int stray = 0;
    for (int y = 16; y < 16 + metrics.height(); ++y)
        for (int x = label.geometry().right() + 1; x < form_->width(); ++x)
            if (screen.pixelColor(x * scale, y * scale) != background)
                ++stray;
    EXPECT_EQ(stray, 0) << "pixels of the longer text remain right of the label";
    if (!text.isEmpty()) {
        int inked = 0;
        for (int y = 16; y < 16 + metrics.height(); ++y)
            for (int x = 40; x <= label.geometry().right(); ++x)
                if (screen.pixelColor(x * scale, y * scale) != background)
                    ++inked;
        EXPECT_GT(inked, 0) << "the text itself is not on the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStatusText, StatusLabelTest,
                         ::testing::Values("", "Proszę czekać...", "Odczyt udany.",
                                           "Odczyt nieudany!", "Zapis udany.",
                                           "Zapis nieudany!"));

TEST_F(FormTest, EmptyStatusLeavesTheTopOfTheWindowBlank)
{
    CreateForm();
    ShowForm();
    form_->SetStatusText("Odczyt udany.");
    form_->RepaintNow();
    form_->SetStatusText("");
    form_->RepaintNow();
    const QImage screen = form_->screen()->grabWindow(form_->winId()).toImage();
    const QColor background = form_->palette().color(QPalette::Window);
    const int scale = screen.width() / form_->width();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < form_->width(); ++x)
            ASSERT_EQ(screen.pixelColor(x * scale, y * scale), background) << x << "," << y;
}

}  // namespace
