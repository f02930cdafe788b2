#include "registers/RegisterAccess.h"

#include "adapter/AdapterLink.h"
#include "adapter/frmUSB.h"
#include "platform/Dialogs.h"
#include "platform/ShownFailure.h"

namespace regaccess {

namespace {

// Runs one adapter access and gives its result code. A failure the adapter raises instead of
// returning a code is shown like a code, with its text, and gives nothing.
template <typename Access>
std::optional<std::int32_t> guarded(const QString& operation, Access access) {
    return resultOrShown(access, operation + QStringLiteral(" ERROR: "));
}

// True for the result 0; any other code is shown after `operation` ("Read ERROR 4").
bool succeeded(const QString& operation, std::optional<std::int32_t> result) {
    if (!result) return false;  // already shown
    if (*result == 0) return true;
    dialogs().message(operation + QStringLiteral(" ERROR ") + QString::number(*result));
    return false;
}

}  // namespace

std::optional<std::uint8_t> commandCode(std::optional<std::int16_t> address,
                                        const QString& operation) {
    if (!address) {
        dialogs().message(operation + QStringLiteral(" ERROR: the register address is not set"));
        return std::nullopt;
    }
    if (*address < 0 || *address > 255) {
        dialogs().message(operation + QStringLiteral(" ERROR: register address ") +
                          QString::number(*address) + QStringLiteral(" is outside 0..255"));
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*address);
}

bool readWord(const RegisterContext& chip, std::uint8_t code, std::int16_t& word) {
    word = 0;
    const auto attempts = [&] {
        std::int32_t result = 0;
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            // The address is read at each access; the copy keeps the setting safe from the
            // adapter, which gets it by reference.
            std::int16_t target = chip.smbAddress();
            result = chip.adapter.usb().ReadSMBusWord_(code, word, target);
            if (result == 0) break;
        }
        return result;
    };
    const QString operation = QStringLiteral("Read");
    return succeeded(operation, guarded(operation, attempts));
}

bool writeWord(const RegisterContext& chip, std::uint8_t code, std::int16_t word) {
    const auto write = [&] {
        return chip.adapter.usb().WriteSMBusWord_(code, word, chip.smbAddress());
    };
    const QString operation = QStringLiteral("Write");
    return succeeded(operation, guarded(operation, write));
}

}  // namespace regaccess
