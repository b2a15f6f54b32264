#include "operations/FailureHint.h"

#include <cerrno>

std::string SystemCodeHint(const EComPort& failure)
{
    switch (failure.SystemCode()) {
    case EACCES:
    case EPERM:
        return "Brak uprawnień do portu: dodaj swoje konto do grupy dialout "
               "(sudo usermod -aG dialout $USER) i zaloguj się ponownie.";
    case EBUSY:
        return "Port jest zajęty przez inny program (np. program terminalowy, ModemManager "
               "lub brltty): zamknij go i spróbuj ponownie.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "Nie ma takiego portu: wybierz z listy port swojego adaptera "
               "(np. „ttyUSB0” lub „ttyACM0”).";
    case EIO:
        // Only a transfer tells that the device went away; EIO elsewhere says nothing certain.
        if (failure.ErrorNumber() == CE_WriteFailed || failure.ErrorNumber() == CE_ReadFailed)
            return kDeviceGoneHint;
        return {};
    default:
        return {};
    }
}
