// The start-up benchmark's anchor on Linux: a Qt window with the tool's widgets (the same frame,
// caption, font, places, texts, list entries, style sheet and enabled states) and no logic: no
// port object, no port listing, no handlers, no icon. What Qt itself costs for this window.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "ui/WindowFonts.h"

namespace {

QLabel* Caption(QWidget* window, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, window);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QComboBox* List(QWidget* window, const QStringList& entries, int top)
{
    auto* list = new QComboBox(window);
    list->setGeometry(152, top, 145, 21);
    list->addItems(entries);
    list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    list->setMaxVisibleItems(8);
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The layout and the entries are typed out, not taken from ui/ or protocol/: the anchor
    // stands for another program, one without our layers.
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Program konfiguracyjny Kovrel MT-307c"));
    window.setFont(WindowFont(kWindowFontPixels));
    window.setFixedSize(338, 219);
    window.move(482, 265);

    Caption(&window, QStringLiteral("Port szeregowy:"), 40, 80);
    Caption(&window, QStringLiteral("Szybkość transmisji:"), 40, 112);
    Caption(&window, QStringLiteral("Kanał radiowy:"), 40, 144);
    QLabel* status = Caption(&window, QStringLiteral(" "), 40, 16);
    status->setFont(WindowFont(kStatusFontPixels));
    status->adjustSize();

    QComboBox* port = List(&window, {QStringLiteral("COM1")}, 72);
    auto* read = new QPushButton(QStringLiteral("Odczyt"), &window);
    read->setGeometry(88, 176, 75, 25);
    read->setEnabled(false);
    auto* write = new QPushButton(QStringLiteral("Zapis"), &window);
    write->setGeometry(176, 176, 75, 25);
    write->setEnabled(false);
    QComboBox* rate = List(&window, {QStringLiteral("1200"), QStringLiteral("2400"),
                                     QStringLiteral("4800"), QStringLiteral("9600")}, 104);
    rate->setCurrentIndex(-1);
    QStringList channels;
    for (int channel = 1; channel <= 81; ++channel)
        channels << QString::number(channel);
    QComboBox* channel = List(&window, channels, 136);
    channel->setCurrentIndex(-1);
    channel->setEnabled(false);
    port->setFocus();

    window.show();
    return application.exec();
}
