#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What a screen reader finds of a drop-down list on the accessibility bus: a combo box named by
// its caption (the label relation) whose text is the entry it shows, with its open list as its
// child. Qt 6.4's AT-SPI bridge carries a custom interface's Text interface but no Selection
// interface, and the reader takes a combo box's value from either: so the shown entry is the
// text, all of it selected (it is the list's selected entry), and each change of the entry is
// told as that text replaced (a selected insertion is what the reader speaks as the new value).
QAccessibleInterface* DropDownListAccessibleFactory(const QString& className, QObject* object);
