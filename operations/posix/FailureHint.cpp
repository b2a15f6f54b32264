#include "operations/FailureHint.h"

std::string MeaningHint(TSystemCodeMeaning meaning)
{
    switch (meaning) {
    case TSystemCodeMeaning::NoPermission:
        return "Brak uprawnień do portu: dodaj swoje konto do grupy dialout "
               "(sudo usermod -aG dialout $USER) i zaloguj się ponownie.";
    case TSystemCodeMeaning::PortBusy:
        return "Port jest zajęty przez inny program (np. program terminalowy, ModemManager "
               "lub brltty): zamknij go i spróbuj ponownie.";
    case TSystemCodeMeaning::NoSuchPort:
        return "Nie ma takiego portu: wybierz z listy port swojego adaptera "
               "(np. „ttyUSB0” lub „ttyACM0”).";
    default:
        return {};
    }
}
