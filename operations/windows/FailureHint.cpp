#include "operations/FailureHint.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kDriverRefusedSettings =
    "Sterownik adaptera odrzucił ustawienia linii (zdarza się to klonom CH340 i niektórym wersjom "
    "sterowników): zainstaluj inną wersję sterownika albo użyj innego adaptera.";
constexpr const char* kAdapterStalled =
    "Adapter albo jego sterownik przestał odpowiadać w trakcie przesyłania: odłącz adapter, podłącz "
    "go ponownie i ponów operację.";

// A code that means something certain only from one call: from another the same code says
// nothing (31 is also how working drivers refuse a request they do not support).
struct TCallHint {
    TComErrorNumber call;
    DWORD code;
    const char* hint;
};

constexpr TCallHint kCallHints[] = {
    {CE_SetStateFailed, ERROR_GEN_FAILURE, kDriverRefusedSettings},  // at open or on a speed change
    {CE_WriteFailed, ERROR_SEM_TIMEOUT, kAdapterStalled},
    {CE_ReadFailed, ERROR_SEM_TIMEOUT, kAdapterStalled},
};

}  // namespace

std::string PlatformHint(const EComPort& failure)
{
    const auto row = std::find_if(std::begin(kCallHints), std::end(kCallHints), [&failure](const TCallHint& hint) {
        return hint.call == failure.ErrorNumber() && static_cast<int>(hint.code) == failure.SystemCode();
    });
    if (row != std::end(kCallHints))
        return row->hint;
    // The open's codes, by what they mean there (serial/windows/SystemCodeMeaning.cpp).
    switch (SystemCodeMeaning(failure)) {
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

std::string AdapterProblemHint(const TAdapterProblem& problem)
{
    switch (problem.code.value_or(0)) {
    case 10:
        return "Sterownik nie uruchomił adaptera (tak nowe sterowniki Prolific odrzucają podróbki "
               "układu PL2303): zainstaluj starszą wersję sterownika albo użyj adaptera z innym "
               "układem.";
    case 28:
        return "Adapter nie ma sterownika: zainstaluj sterownik producenta jego układu (FTDI, "
               "Silicon Labs, WCH lub Prolific), a potem podłącz go ponownie.";
    case 22:
        return "Adapter jest wyłączony: włącz go w Menedżerze urządzeń.";
    default:
        return "Menedżer urządzeń zgłasza problem z adapterem: sprawdź jego stan we właściwościach "
               "urządzenia, zainstaluj sterownik ponownie albo podłącz adapter do innego gniazda USB.";
    }
}
