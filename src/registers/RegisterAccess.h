#pragma once
#include <QString>
#include <cstdint>
#include <optional>

#include "registers/RegisterContext.h"

// The chip access that the register row and the test-register column share: the command code
// check, the read with up to four attempts and the single write, each reporting its own failure
// to the user. The caller holds the hourglass, so that whatever it does after the access (an
// event to its host) still runs under it.
namespace regaccess {

// How many reads are tried before a failure is shown.
constexpr int kReadAttempts = 4;

// The command code of a register address, or nothing when no address was set or it does not fit
// one byte; then the user has been told, with `operation` ("Read" or "Write") leading the text.
std::optional<std::uint8_t> commandCode(std::optional<std::int16_t> address,
                                        const QString& operation);

// Reads the register at `code` and the current SMBus address of `chip`, up to four attempts one
// right after the other. True: `word` holds the register. False: the user has seen "Read ERROR "
// and the last code, or the description of a failure the adapter raised; `word` is then
// unspecified.
bool readWord(const RegisterContext& chip, std::uint8_t code, std::int16_t& word);

// Writes `word` once. False after the user has seen "Write ERROR " and the code, or the
// description of a failure the adapter raised.
bool writeWord(const RegisterContext& chip, std::uint8_t code, std::int16_t word);

}  // namespace regaccess
