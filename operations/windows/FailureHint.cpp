#include "operations/FailureHint.h"

#include <windows.h>

std::string SystemCodeHint(const EComPort& failure)
{
    // The same codes from any other call say nothing certain about the port.
    if (failure.ErrorNumber() != CE_OpenFailed)
        return {};
    switch (failure.SystemCode()) {
    case ERROR_ACCESS_DENIED:  // Windows opens a port for one program at a time
        return "Port jest zajęty przez inny program (np. program terminalowy, drugą kopię tego "
               "programu albo usługę modemu lub synchronizacji telefonu): zamknij go i spróbuj "
               "ponownie.";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "Nie ma takiego portu: wybierz z listy port swojego adaptera; jego numer podaje "
               "Menedżer urządzeń w gałęzi „Porty (COM i LPT)”.";
    default:
        return {};
    }
}
