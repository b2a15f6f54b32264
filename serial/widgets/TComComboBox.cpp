#include "serial/widgets/TComComboBox.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "serial/PortDescription.h"
#include "serial/PortListLine.h"
#include "serial/PortListRefresh.h"
#include "serial/PortListing.h"
#include "serial/posix/SysfsPortSource.h"
#include "serial/TComPort.h"

namespace {

// Each entry keeps the listed bytes, so that a pick hands the port object exactly the name that
// was listed, whatever the shown text makes of it.
constexpr int kPortNameRole = Qt::UserRole;
// The line the open list draws: the name and the device's description.
constexpr int kListLineRole = Qt::UserRole + 1;

constexpr int kVisibleEntries = 8;

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Draws an entry of the open list as its line, in the style's own way; the entry's text stays
// the name, which is what the closed field shows.
class TPortListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant line = index.data(kListLineRole);
        if (line.isValid())
            option->text = line.toString();
    }
};

}  // namespace

TComComboBox::TComComboBox(QWidget* parent, TPortSource* source)
    : TDropDownList(parent), source_(source) {
    setMaxVisibleItems(kVisibleEntries);
    setItemDelegate(new TPortListDelegate(this));
    connect(this, &TDropDownList::SelectionMoved, this, [this](int index) { ApplyPick(index); });
}

TComComboBox::~TComComboBox() = default;

void TComComboBox::SetPortDescriber(TPortDescriber* describer) {
    describer_ = describer;
    DescribeEntries();
}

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
    const int index = FindEntryIgnoringCase(EntryNames(), View(text.toUtf8()));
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

std::vector<std::string> TComComboBox::ReadPortList() const {
    TSysfsPortSource machinePorts;
    return ListPorts(source_ ? *source_ : machinePorts);
}

std::vector<std::string> TComComboBox::EntryNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < count(); ++i)
        names.emplace_back(View(itemData(i, kPortNameRole).toByteArray()));
    return names;
}

void TComComboBox::FillEntries(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
        addItem(QString::fromUtf8(bytes), bytes);
    }
}

// Read each time the list is, so that an adapter swapped under the same name is told apart.
void TComComboBox::DescribeEntries() {
    const std::vector<std::string> names = EntryNames();
    if (!describer_ && !machineDescriber_)
        machineDescriber_ = MachinePortDescriber();
    const std::vector<TPortDescription> described =
        (describer_ ? *describer_ : *machineDescriber_).Describe(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string line =
            PortListLine(names[i], i < described.size() ? described[i].description : std::string());
        const QString shown = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        setItemData(static_cast<int>(i), shown, kListLineRole);
        setItemData(static_cast<int>(i), shown, Qt::AccessibleTextRole);
    }
    FitOpenListWidth();
}

// The open list is as wide as its longest line needs (the field keeps its own width), within
// the screen.
void TComComboBox::FitOpenListWidth() {
    QAbstractItemView* list = view();
    int width = count() > 0 ? list->sizeHintForColumn(0) : 0;
    width += 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        width = std::min(width, shown->availableGeometry().width());
    list->setMinimumWidth(width);
}

void TComComboBox::ListPortsIntoEntries() {
    FillEntries(ReadPortList());
    DescribeEntries();
    if (comPort_)
        SelectPortName();
    else
        SetItemIndex(0);
}

void TComComboBox::showPopup() {
    if (comProperty_ == cpPort)
        RefreshEntries();
    TDropDownList::showPopup();
}

void TComComboBox::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (comProperty_ == cpPort && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        RefreshEntries();
    TDropDownList::focusInEvent(event);
}

void TComComboBox::RefreshEntries() {
    const TPortListState shown{EntryNames(), currentIndex()};
    const std::string portName = comPort_ ? comPort_->Port() : std::string();
    const TPortListState next = RefreshPortList(shown, ReadPortList(), comPort_ ? &portName : nullptr);
    if (next.Entries != shown.Entries) {
        clear();
        FillEntries(next.Entries);
    }
    DescribeEntries();
    setCurrentIndex(next.Selected);
}

// The entries hold kernel names (ttyS0) while the stored port name is COM1: compared by the
// device each opens, the entry shows where a read will go.
void TComComboBox::SelectPortName() {
    setCurrentIndex(FindEntryOfPort(EntryNames(), comPort_->Port()));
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
