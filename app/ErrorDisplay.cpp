#include "app/ErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>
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
    ReleaseInputCaptures();
    QMessageBox box(QMessageBox::Critical, title_, WithFullStop(QString::fromStdString(message)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // a port name or system text is never markup
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
