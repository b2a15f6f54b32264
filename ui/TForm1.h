#pragma once

#include <QWidget>

#include "operations/FormHandlers.h"
#include "operations/FormView.h"
#include "serial/TComPort.h"
#include "serial/widgets/TComComboBox.h"
#include "serial/widgets/TDropDownList.h"
#include "ui/HandlerGuard.h"
#include "ui/QtComSyncTarget.h"
#include "ui/TButton.h"
#include "ui/TLabel.h"
#include "ui/TStatusLabel.h"

class TPortSource;

// The tool's only window: port, rate and channel selectors, "Odczyt" and "Zapis", the captions,
// the status label, and the port object. It builds the Qt controls and forwards their events to
// the handlers' rules (operations/FormHandlers.h), which reach the controls through TFormView.
class TForm1 : public QWidget, public TFormView {
public:
    // `showFailure` gets every failure that escapes a handler. `portSource` lists the ports for
    // the port selector (nullptr: the machine's list); not owned, and read again whenever the
    // list opens, so it must outlive the window.
    explicit TForm1(TFailureDisplay showFailure, TPortSource* portSource = nullptr);
    ~TForm1() override;

private:
    // Declared before the port object: the port's hand-offs run through them until it is closed.
    TFailureDisplay showFailure_;
    TQtComSyncTarget syncTarget_;

public:
    TComPort ComPort1;
    TComComboBox ComComboBox1;
    TButton Button1;
    TLabel Label1;
    TButton Button2;
    TDropDownList ComboBox1;
    TDropDownList ComboBox2;
    TLabel Label2;
    TLabel Label3;
    TStatusLabel Label4;

    // The event handlers; each ignores its sender.
    void Button1Click(QObject* sender);
    void ComComboBox1Change(QObject* sender);
    void Button2Click(QObject* sender);
    void ComboBox2Change(QObject* sender);
    void ComboBox1Change(QObject* sender);

    // TFormView
    void SetReadButtonEnabled(bool enabled) override;
    void SetStatusText(const std::string& text) override;
    void RepaintNow() override;
    int RateIndex() const override;
    int ChannelIndex() const override;
    void SetChannelIndex(int index) override;
    void SetChannelSelectorEnabled(bool enabled) override;
    void SetWriteButtonEnabled(bool enabled) override;

private:
    TFormHandlers handlers_{ComPort1, *this};

    void BuildPortSelector();
    void PlaceOnScreen();
    void PlaceControls();
    void BindEvents();
    void Guarded(const std::function<void()>& handler) const;
};
