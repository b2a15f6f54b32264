#pragma once

#include <QPushButton>
#include <QString>

// A push button that also fires on Enter or Return while it has the focus (with no Shift, Ctrl
// or Alt held), as it does on space. Outside a dialog a QPushButton ignores Enter. Never a
// default button.
class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
