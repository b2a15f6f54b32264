#pragma once

#include <QString>

// The status label's texts as a user reads them, written out here rather than taken from the
// code under test.
inline const QString kWait = QStringLiteral("Proszę czekać...");
inline const QString kReadOk = QStringLiteral("Odczyt udany.");
inline const QString kReadFailed = QStringLiteral("Odczyt nieudany!");
inline const QString kWriteOk = QStringLiteral("Zapis udany.");
inline const QString kWriteFailed = QStringLiteral("Zapis nieudany!");
