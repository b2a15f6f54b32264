#include "app/ErrorDisplay.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "operations/FailureHint.h"
#include "serial/EComPort.h"

QString WithFullStop(const QString& message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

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
    const auto* portFailure = dynamic_cast<const EComPort*>(&failure);
    Show(failure.what(), portFailure ? FailureHint(*portFailure) : std::string());
}

void TErrorDisplay::Show(const std::string& message, const std::string& hint)
{
    queued_.push_back(TBox{message, hint});
    if (showing_)
        return;  // the box that is up shows this one once it has been dismissed
    struct TShowing {
        bool& flag;
        explicit TShowing(bool& f) : flag(f) { flag = true; }
        ~TShowing() { flag = false; }
    } showing(showing_);
    ShowQueuedBoxes();
}

void TErrorDisplay::ShowQueuedBoxes()
{
    // Where the user was working before the boxes; it may be gone by the time they are.
    const QPointer<QWidget> active = QApplication::activeWindow();
    ReleaseInputCaptures();
    while (!queued_.empty()) {
        const TBox box = std::move(queued_.front());
        queued_.pop_front();
        ShowBox(box);
    }
    // The window system would pick any window, or none, once the last box has gone.
    if (active && active->isVisible())
        active->activateWindow();
}

void TErrorDisplay::ShowBox(const TBox& failure) const
{
    QMessageBox box(QMessageBox::Critical, title_, WithFullStop(QString::fromStdString(failure.message)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a port name or system text is never markup
    box.setWindowModality(Qt::ApplicationModal);
    if (!failure.hint.empty()) {
        box.setInformativeText(QString::fromStdString(failure.hint));
        if (auto* hintLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            hintLabel->setTextFormat(Qt::PlainText);
            hintLabel->setFont(Smaller(hintLabel->font()));
        }
    }
    box.exec();
}
