#include "operations/FailureHint.h"

std::string MeaningHint(TSystemCodeMeaning meaning, const EComPort& failure)
{
    switch (meaning) {
    case TSystemCodeMeaning::PortBusy:
        if (failure.HeldByItsDriver())
            return "Sterownik adaptera wciąż trzyma ten port (nie zakończył poprzedniej operacji): "
                   "odłącz adapter i podłącz go ponownie.";
        return "Port jest zajęty przez inny program (np. program terminalowy, drugą kopię tego "
               "programu albo usługę modemu lub synchronizacji telefonu): zamknij go i spróbuj "
               "ponownie.";
    case TSystemCodeMeaning::NoSuchPort:
        return "Nie ma takiego portu: wybierz z listy port swojego adaptera; jego numer podaje "
               "Menedżer urządzeń w gałęzi „Porty (COM i LPT)”.";
    default:
        return {};
    }
}
