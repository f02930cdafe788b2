#include "registers/RegisterAccess.h"

#include <exception>

#include "adapter/frmUSB.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "windows/modSettings.h"

namespace regaccess {

namespace {

// A failure the adapter raised instead of returning a code: shown like a code, with its text.
void showRaised(const QString& operation, const QString& description) {
    dialogs().message(operation + QStringLiteral(" ERROR: ") + description);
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

bool readWord(std::uint8_t code, std::int16_t& word) {
    word = 0;
    std::int32_t result = 0;
    try {
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            // The address is read at each access; the copy keeps the setting safe from the
            // adapter, which gets it by reference.
            std::int16_t target = modSettings::nSMBAddr;
            result = frmUSB::instance().ReadSMBusWord_(code, word, target);
            if (result == 0) return true;
        }
    } catch (const Failure& f) {
        showRaised(QStringLiteral("Read"), f.description());
        return false;
    } catch (const std::exception& e) {
        showRaised(QStringLiteral("Read"), QString::fromLocal8Bit(e.what()));
        return false;
    }
    dialogs().message(QStringLiteral("Read ERROR ") + QString::number(result));
    return false;
}

bool writeWord(std::uint8_t code, std::int16_t word) {
    std::int32_t result = 0;
    try {
        result = frmUSB::instance().WriteSMBusWord_(code, word, modSettings::nSMBAddr);
    } catch (const Failure& f) {
        showRaised(QStringLiteral("Write"), f.description());
        return false;
    } catch (const std::exception& e) {
        showRaised(QStringLiteral("Write"), QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (result == 0) return true;
    dialogs().message(QStringLiteral("Write ERROR ") + QString::number(result));
    return false;
}

}  // namespace regaccess
