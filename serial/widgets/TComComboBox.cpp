#include "serial/widgets/TComComboBox.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>
#include <string_view>

#include "serial/PortListing.h"
#include "serial/SysfsPortSource.h"
#include "serial/TComPort.h"

namespace {

// Each entry keeps the listed bytes, so that a pick hands the port object exactly the name that
// was listed, whatever the shown text makes of it.
constexpr int kPortNameRole = Qt::UserRole;

constexpr int kVisibleEntries = 8;

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

TComComboBox::TComComboBox(QWidget* parent, TPortSource* source)
    : TDropDownList(parent), source_(source) {
    setMaxVisibleItems(kVisibleEntries);
    connect(this, &TDropDownList::SelectionMoved, this, [this](int index) { ApplyPick(index); });
}

TComComboBox::~TComComboBox() = default;

void TComComboBox::SetComProperty(TComProperty property) {
    if (property == comProperty_)
        return;
    comProperty_ = property;
    clear();
    if (comProperty_ == cpPort)
        ListPortsIntoEntries();
}

void TComComboBox::SetAutoApply(bool on) {
    autoApply_ = on;
}

void TComComboBox::SetText(const QString& text) {
    const int index = FindEntryIgnoringCase(text.toUtf8());
    if (index >= 0)
        setCurrentIndex(index);
}

void TComComboBox::SetItemIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComComboBox::SetComPort(TComPort* port) {
    if (port == comPort_)
        return;
    comPort_ = port;
    if (comPort_)
        SelectPortName();
}

void TComComboBox::ListPortsIntoEntries() {
    TSysfsPortSource machinePorts;
    TPortSource& source = source_ ? *source_ : machinePorts;
    for (const std::string& name : ListPorts(source)) {
        const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
        addItem(QString::fromUtf8(bytes), bytes);
    }
    if (comPort_)
        SelectPortName();
    else
        SetItemIndex(0);
}

void TComComboBox::SelectPortName() {
    const std::string& name = comPort_->Port();
    setCurrentIndex(FindEntryIgnoringCase(QByteArray(name.data(), static_cast<qsizetype>(name.size()))));
}

int TComComboBox::FindEntryIgnoringCase(const QByteArray& name) const {
    for (int i = 0; i < count(); ++i) {
        if (PortNamesEqual(View(itemData(i, kPortNameRole).toByteArray()), View(name)))
            return i;
    }
    return -1;
}

void TComComboBox::ApplyPick(int index) {
    if (index < 0 || index >= count())
        return;
    const QByteArray name = itemData(index, kPortNameRole).toByteArray();
    try {
        if (autoApply_ && comPort_)
            comPort_->SetPort(std::string(View(name)));
        if (OnChange)
            OnChange(this);
    } catch (const std::exception& failure) {
        // Qt's event dispatch must not see an exception: the owner shows it.
        if (OnFailure)
            OnFailure(failure);
        else
            qWarning("TComComboBox: %s", failure.what());
    }
}
