#pragma once

#include <QComboBox>
#include <QString>

class QKeyEvent;
class QWheelEvent;

// A drop-down list from which the user can only pick (no typing), whose SelectionMoved signal
// marks each move of the selection by the user: once per move, after the selection has moved.
// Selections made by code never count, and neither does the user taking the entry that is
// already selected (a click on it in the open list, or Enter there).
//
// Qt's `activated` also fires for such a re-take. A move is told from it by the index the box
// showed when the user's input began (the list opened, a key or the wheel on the closed box):
// whatever code or an earlier pick settled it on.
//
// Every change of the shown entry, by the user or by code, is told to the accessibility bus as
// the list's text changing (DropDownListAccessible.h), so that a screen reader speaks the new
// entry while the list has the focus.
class TDropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit TDropDownList(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    void SelectionMoved(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Activated(int index);
    void TellShownEntry();

    int settled_ = -1;
    QString told_;  // the entry the accessibility bus was last told of
};
