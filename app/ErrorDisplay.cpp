#include "app/ErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <utility>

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

void TErrorDisplay::Show(const std::string& message) const
{
    // Where the user was working before the box; it may be gone by the time the box is.
    const QPointer<QWidget> active = QApplication::activeWindow();
    ReleaseInputCaptures();
    QMessageBox box(QMessageBox::Critical, title_, WithFullStop(QString::fromStdString(message)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a port name or system text is never markup
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The window system would pick any window, or none, once the box has gone.
    if (active && active->isVisible())
        active->activateWindow();
}
