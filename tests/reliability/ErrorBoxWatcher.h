#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <vector>

// Plays the user in front of the error box: as soon as a message box is up it notes what the
// box says and presses its OK button. Watches from construction to destruction.
class TErrorBoxWatcher {
public:
    struct TBox {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    TErrorBoxWatcher();
    TErrorBoxWatcher(const TErrorBoxWatcher&) = delete;
    TErrorBoxWatcher& operator=(const TErrorBoxWatcher&) = delete;

    const std::vector<TBox>& Boxes() const { return boxes_; }

private:
    void DismissTheBoxIfUp();

    QTimer poll_;
    std::vector<TBox> boxes_;
};
