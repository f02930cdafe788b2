#include "adapter/SimulatedAdapter.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "adapter/AdapterCodes.h"
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"

using namespace adaptercodes;

namespace {

// Reads argument i as an integer within [lo, hi]; false when it is missing or does not fit.
bool intArg(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t lo, std::int32_t hi,
            std::int32_t& out) {
    if (i >= args.size() || !args[i].get().isInteger()) return false;
    out = args[i].get().toInt();
    return out >= lo && out <= hi;
}

bool isRef(const std::vector<AutomationArg>& args, std::size_t i) {
    return i < args.size() && args[i].isByRef();
}

// A 16-bit word in either of its spellings (signed, or the unsigned 16-bit pattern).
bool wordArg(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intArg(args, i, -32768, 65535, out);
}

bool byteArg(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intArg(args, i, 0, 255, out);
}

}  // namespace

SimulatedBoard::SimulatedBoard() {
    // A few registers with power-on values, so that a first read shows something.
    registers[0x14] = 0x0400;  // charge current, 1024 mA
    registers[0x15] = 0x3070;  // charge voltage, 12400 mV
    registers[0x3F] = 0x1000;  // input current, 4096 mA
    registers[0xFE] = 0x0054;  // manufacturer identification
    registers[0xFF] = 0x5830;  // device identification
    eeprom.fill(0xFF);         // an erased EEPROM
}

std::uint8_t SimulatedBoard::blockByte(std::uint8_t c, int i) const {
    const auto word = std::uint16_t(registers[std::uint8_t(c + i / 2)]);
    return std::uint8_t(i % 2 ? word >> 8 : word & 0xFF);
}

bool SimulatedBoard::setBlockByte(std::uint8_t c, int i, std::uint8_t byte) {
    const std::uint8_t command = std::uint8_t(c + i / 2);
    if (isReadOnly(command)) return false;
    auto word = std::uint16_t(registers[command]);
    word = i % 2 ? std::uint16_t((word & 0x00FF) | (byte << 8))
                 : std::uint16_t((word & 0xFF00) | byte);
    registers[command] = static_cast<std::int16_t>(word);
    return true;
}

SimulatedAdapter::SimulatedAdapter(std::shared_ptr<SimulatedBoard> board)
    : m_board(std::move(board)) {}

AdapterControlFactory SimulatedAdapter::factory(std::shared_ptr<SimulatedBoard> board) {
    return [board = std::move(board)] { return std::make_unique<SimulatedAdapter>(board); };
}

AutomationValue SimulatedAdapter::invoke(int dispId, std::vector<AutomationArg>& args) {
    switch (dispId) {
        case dispid::kListFree:
            if (!isRef(args, 1) || !isRef(args, 2)) return std::int16_t(kSimBadArgument);
            // The one adapter is free unless this control has it open.
            *args[1].ref = std::int32_t(m_open ? 0 : 1);
            *args[2].ref = m_open ? QString() : adapterName();
            return std::int16_t(0);
        case dispid::kOpenByName:
            if (args.empty() || args[0].get().toText() != adapterName()) return std::int16_t(-1);
            m_open = true;
            m_lastStatus = 0;
            return std::int16_t(0);
        case dispid::kClose:
            m_open = false;
            return std::int16_t(0);
        case dispid::kErrorStatus:
            return m_lastStatus;
        default: {
            m_acceptedStatus = 0;
            const std::int16_t result = transfer(dispId, args);
            m_lastStatus = result != 0 ? result : m_acceptedStatus;
            return result;
        }
    }
}

std::int16_t SimulatedAdapter::transfer(int dispId, std::vector<AutomationArg>& args) {
    using Op = std::int16_t (SimulatedAdapter::*)(std::vector<AutomationArg>&);
    static constexpr std::pair<int, Op> kEmulated[] = {
        {dispid::kReadWord, &SimulatedAdapter::readWord},
        {dispid::kWriteWord, &SimulatedAdapter::writeWord},
        {dispid::kI2CBlockReadWithCmd, &SimulatedAdapter::readBlockWithCmd},
        {dispid::kI2CBlockWriteWithCmd, &SimulatedAdapter::writeBlockWithCmd},
        {dispid::kI2CMulti, &SimulatedAdapter::i2cMulti},
        {dispid::kVersion, &SimulatedAdapter::version},
    };
    // An SMBus block holds at least one byte: a block write of none is refused as an argument
    // that does not fit, as the i2c-dev control refuses it, although the board takes no SMBus
    // block at all.
    std::int32_t count = 0;
    if (dispId == dispid::kSMBusBlockWrite && intArg(args, 2, 0, 0, count)) return kSimBadArgument;
    const auto* op = std::find_if(std::begin(kEmulated), std::end(kEmulated),
                                  [dispId](const auto& e) { return e.first == dispId; });
    if (op == std::end(kEmulated)) return kSimNotSupported;
    if (!m_open) return kSimNoAdapterOpen;
    return (this->*(op->second))(args);
}

std::int16_t SimulatedAdapter::readWord(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, target = 0;
    if (args.size() != 3 || !byteArg(args, 0, cmd) || !isRef(args, 1) || !wordArg(args, 2, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    *args[1].ref = m_board->registers[std::size_t(cmd)];
    return 0;
}

std::int16_t SimulatedAdapter::writeWord(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, word = 0, target = 0;
    if (args.size() != 3 || !byteArg(args, 0, cmd) || !wordArg(args, 1, word) ||
        !wordArg(args, 2, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    if (SimulatedBoard::isReadOnly(std::uint8_t(cmd)))
        m_acceptedStatus = kSimReadOnlyRegister;
    else
        m_board->registers[std::size_t(cmd)] = static_cast<std::int16_t>(word & 0xFFFF);
    return 0;
}

std::int16_t SimulatedAdapter::readBlockWithCmd(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, count = 0, target = 0;
    if (args.size() != 4 || !byteArg(args, 0, cmd) || !isRef(args, 1) || !isRef(args, 2) ||
        !intArg(args, 2, 0, kBlockBufferSize, count) || !wordArg(args, 3, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    // Fill the caller's buffer in place when it can hold the block, else hand back one of ours.
    AutomationValue& buffer = *args[1].ref;
    auto* bytes = std::get_if<ByteArray>(&buffer.v);
    if (!bytes || bytes->size() < std::size_t(count)) {
        buffer = ByteArray(kBlockBufferSize, 0);
        bytes = std::get_if<ByteArray>(&buffer.v);
    }
    for (std::int32_t i = 0; i < count; ++i)
        (*bytes)[std::size_t(i)] = m_board->blockByte(std::uint8_t(cmd), i);
    *args[2].ref = std::int16_t(count);
    return 0;
}

std::int16_t SimulatedAdapter::writeBlockWithCmd(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, count = 0, target = 0;
    if (args.size() != 4 || !byteArg(args, 0, cmd) ||
        !intArg(args, 2, 0, kBlockBufferSize, count) || !wordArg(args, 3, target))
        return kSimBadArgument;
    const auto data = autoconv::bytesOf(args[1].get(), count);
    if (!data) return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!m_board->setBlockByte(std::uint8_t(cmd), i, (*data)[std::size_t(i)]))
            m_acceptedStatus = kSimReadOnlyRegister;
    }
    return 0;
}

std::int16_t SimulatedAdapter::i2cMulti(std::vector<AutomationArg>& args) {
    std::int32_t operation = 0;
    if (args.size() != 4 || !intArg(args, 0, INT32_MIN, INT32_MAX, operation))
        return kSimBadArgument;
    std::int32_t a = 0, b = 0, c = 0;
    switch (operation) {
        case dispid::kI2CPower:
        case dispid::kI2CWireControl:
            if (!byteArg(args, 1, a)) return kSimBadArgument;
            (operation == dispid::kI2CPower ? m_board->i2cPower : m_board->i2cWireControl) = a;
            return 0;
        case dispid::kI2CWriteByte:
            if (!wordArg(args, 1, a) || !byteArg(args, 2, b) || !byteArg(args, 3, c))
                return kSimBadArgument;
            if (a != SimulatedBoard::kEepromTarget) return kSimNoAnswer;
            m_board->eeprom[std::size_t(b)] = std::uint8_t(c);
            return 0;
        case dispid::kI2CReadByte:
            if (!wordArg(args, 1, a) || !byteArg(args, 2, b) || !isRef(args, 3))
                return kSimBadArgument;
            if (a != SimulatedBoard::kEepromTarget) return kSimNoAnswer;
            *args[3].ref = std::int16_t(m_board->eeprom[std::size_t(b)]);
            return 0;
        default:
            return kSimNotSupported;
    }
}

std::int16_t SimulatedAdapter::version(std::vector<AutomationArg>& args) {
    if (args.size() != 2 || !isRef(args, 0) || !isRef(args, 1)) return kSimBadArgument;
    *args[0].ref = kVersion;
    *args[1].ref = kRevision;
    return 0;
}
