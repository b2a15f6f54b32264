#include "app/ErrorDisplay.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

#include "operations/FailureHint.h"

TErrorDisplay::TErrorDisplay(QString applicationTitle)
    : title_(std::move(applicationTitle))
{
}

namespace {

// The hint is a side note to the message: a little smaller, so that the message reads first.
constexpr double kHintScale = 0.85;

QFont Smaller(QFont font)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * kHintScale)));
    else
        font.setPointSizeF(font.pointSizeF() * kHintScale);
    return font;
}

// A pressed mouse button must not stay captured by the control that was clicked while the box
// is up, nor may an open drop-down list keep the input.
void ReleaseInputCaptures()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
}

}  // namespace

void TErrorDisplay::Show(const std::exception& failure)
{
    boxes_.Show(ErrorBoxTextOf(failure), [this] { ShowQueuedBoxes(); });
}

void TErrorDisplay::Show(const std::string& message, const std::string& hint)
{
    boxes_.Show({message, hint}, [this] { ShowQueuedBoxes(); });
}

void TErrorDisplay::ShowQueuedBoxes()
{
    // Where the user was working before the boxes; it may be gone by the time they are.
    const QPointer<QWidget> active = QApplication::activeWindow();
    ReleaseInputCaptures();
    while (const std::optional<TErrorBoxText> box = boxes_.TakeNext())
        ShowBox(*box);
    // The window system would pick any window, or none, once the last box has gone.
    if (active && active->isVisible())
        active->activateWindow();
}

void TErrorDisplay::ShowBox(const TErrorBoxText& failure) const
{
    QMessageBox box(QMessageBox::Critical, title_, QString::fromStdString(WithFullStop(failure.message)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a port name or system text is never markup
    box.setWindowModality(Qt::ApplicationModal);
    // A screen reader reads the message and the hint in a row: the message must end a sentence.
    if (auto* messageLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        messageLabel->setAccessibleName(QString::fromStdString(SpokenSentence(failure.message)));
    if (!failure.hint.empty()) {
        box.setInformativeText(QString::fromStdString(failure.hint));
        if (auto* hintLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            hintLabel->setTextFormat(Qt::PlainText);
            hintLabel->setFont(Smaller(hintLabel->font()));
        }
    }
    box.exec();
}
