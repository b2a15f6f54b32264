#pragma once

#include <QLabel>
#include <QString>

// A caption that sizes itself to its text on one line, keeping its top-left corner where it is.
// An empty caption is as wide as one blank. The label is opaque in the window's colour, so a
// shorter caption leaves no trace of a longer one.
class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return text(); }
    // The same text again does nothing.
    void SetCaption(const QString& caption);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SizeToText();
};
